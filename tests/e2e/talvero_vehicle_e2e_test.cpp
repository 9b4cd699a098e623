// The shipped vehicle example stepped in-process twice, its tyres' formula texts evaluated
// compiled and interpreted: both runs take the same steps to the same states, bit for bit.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>

#include "BenchStates.h"
#include "BenchVehicleExample.h"
#include "TIR_FunctionGroup.h"
#include "TV_TempDir.h"

// Braking in a left turn for 1 s, stepped to every output time as the solver program steps:
// both runs take the same steps, and at every output time they have the same time, positions
// and velocities. (A difference is reported relative to the largest magnitude of its kind in
// the state: translations, Euler parameters, velocities, Euler-parameter rates.)
TEST(VehicleExample, CompiledTyresRunAsInterpretedOnes) {
  tvtest::TempDir dir;
  const std::string path = bench::writeVehicleExample(dir, TALVERO_SOURCE_DIR, "1");
  ASSERT_FALSE(path.empty());
  const bench::StateRecord compiled = bench::recordRun(path, 1.0, 0.01);
  TIR_FunctionGroup::compiledEvaluation = false;
  const bench::StateRecord interpreted = bench::recordRun(path, 1.0, 0.01);
  TIR_FunctionGroup::compiledEvaluation = true;
  ASSERT_TRUE(compiled.ok) << compiled.errorText;
  ASSERT_TRUE(interpreted.ok) << interpreted.errorText;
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
