// The shipped vehicle example stepped in-process twice, its tyres' formula texts evaluated
// compiled and interpreted: both runs take the same steps to the same states, bit for bit.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <sstream>
#include <string>

#include "BenchStates.h"
#include "BenchVehicleExample.h"
#include "MBS_SingleRiBoTireForce.h"
#include "TIR_FunctionGroup.h"
#include "TIR_MF61Tire.h"
#include "TIR_PAC2002Tire.h"
#include "TV_TempDir.h"

namespace {

// How many of a run's tyre formula groups run compiled and interpreted.
struct GroupCount {
  int tyres = 0, compiled = 0, interpreted = 0;
};

template <class Tyre>
bool countGroups(const TIR_ExportTire* tire, GroupCount* count) {
  const auto* tyre = dynamic_cast<const Tyre*>(tire);
  if (tyre == nullptr) return false;
  for (const TIR_FunctionGroup* g : {&tyre->normalLoad->nodes, &tyre->normedNormalLoad->nodes,
                                     &tyre->effectiveRadius->nodes, &tyre->longitudinalForce->nodes,
                                     &tyre->lateralForce->nodes, &tyre->overturningCouple->nodes,
                                     &tyre->rollingResistance->nodes, &tyre->aligningTorque->nodes})
    ++(g->isCompiled() ? count->compiled : count->interpreted);
  return true;
}

std::function<void(const MBS_InternalModel&)> counter(GroupCount* count) {
  return [count](const MBS_InternalModel& model) {
    for (const MBS_Force* force : model.forces)
      if (const auto* t = dynamic_cast<const MBS_SingleRiBoTireForce*>(force))
        if (countGroups<TIR_MF61Tire>(t->tire, count) ||
            countGroups<TIR_PAC2002Tire>(t->tire, count))
          ++count->tyres;
  };
}

}  // namespace

// Braking in a left turn for 1 s, stepped to every output time as the solver program steps:
// both runs take the same steps, and at every output time they have the same time, positions
// and velocities. (A difference is reported relative to the largest magnitude of its kind in
// the state: translations, Euler parameters, velocities, Euler-parameter rates.) The first run's
// four tyres run every formula group compiled, the second's every one interpreted.
TEST(VehicleExample, CompiledTyresRunAsInterpretedOnes) {
  tvtest::TempDir dir;
  const std::string path = bench::writeVehicleExample(dir, TALVERO_SOURCE_DIR, "1");
  ASSERT_FALSE(path.empty());
  GroupCount compiledGroups, interpretedGroups;
  const bench::StateRecord compiled = bench::recordRun(path, 1.0, 0.01, counter(&compiledGroups));
  TIR_FunctionGroup::compiledEvaluation = false;
  const bench::StateRecord interpreted =
      bench::recordRun(path, 1.0, 0.01, counter(&interpretedGroups));
  TIR_FunctionGroup::compiledEvaluation = true;
  ASSERT_TRUE(compiled.ok) << compiled.errorText;
  ASSERT_TRUE(interpreted.ok) << interpreted.errorText;
  EXPECT_EQ(compiledGroups.tyres, 4);
  EXPECT_EQ(compiledGroups.compiled, 8 * compiledGroups.tyres);
  EXPECT_EQ(interpretedGroups.tyres, 4);
  EXPECT_EQ(interpretedGroups.interpreted, 8 * interpretedGroups.tyres);
  ASSERT_EQ(compiled.labels.size(), 70u);  // five bodies, q and qd
  ASSERT_EQ(compiled.states.size(), 100u);

  const bench::StateComparison c = bench::compareRecords(compiled, interpreted, 0.0);
  EXPECT_EQ(c.outputsA, c.outputsB);
  EXPECT_EQ(c.stepsA, c.stepsB);
  EXPECT_EQ(c.firstStepApart, c.stepsA);
  std::ostringstream steps;
  steps.precision(17);
  if (c.firstStepApart < std::min(c.stepsA, c.stepsB))
    steps << "\nthe steps part first at step " << c.firstStepApart << ": t = " << c.stepTimeA
          << " and " << c.stepTimeB;
  steps << "\n" << c.stepsA << " and " << c.stepsB << " steps";
  EXPECT_FALSE(c.parted) << "compiled and interpreted part first at " << c.first.text()
                         << "\nlargest difference: " << c.largest.text()
                         << "\nat the end: " << c.atEnd.text() << steps.str();
}
