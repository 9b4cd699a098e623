// The shipped vehicle example stepped in-process twice, its tyres' formula texts evaluated
// compiled and interpreted: both runs take the same steps to the same states.
#include <gtest/gtest.h>

#include <string>

#include "BenchStates.h"
#include "BenchVehicleExample.h"
#include "TIR_FunctionGroup.h"
#include "TV_TempDir.h"

// Braking in a left turn for 1 s: after every step both runs have the same time, positions
// and velocities to 1e-12 relative, each value measured against the largest magnitude of its
// kind in the state (translations, Euler parameters, velocities, Euler-parameter rates), so
// that values near zero are not judged on their own.
TEST(VehicleExample, CompiledTyresStepAsInterpretedOnes) {
  tvtest::TempDir dir;
  const std::string path = bench::writeVehicleExample(dir, TALVERO_SOURCE_DIR, "1");
  ASSERT_FALSE(path.empty());
  const bench::StateRecord compiled = bench::recordRun(path, 1.0);
  TIR_FunctionGroup::compiledEvaluation = false;
  const bench::StateRecord interpreted = bench::recordRun(path, 1.0);
  TIR_FunctionGroup::compiledEvaluation = true;
  ASSERT_TRUE(compiled.ok) << compiled.errorText;
  ASSERT_TRUE(interpreted.ok) << interpreted.errorText;
  ASSERT_EQ(compiled.labels.size(), 70u);  // five bodies, q and qd

  const bench::StateComparison c = bench::compareRecords(compiled, interpreted, 1e-12);
  EXPECT_GT(c.stepsA, 100u);
  EXPECT_EQ(c.stepsA, c.stepsB);
  EXPECT_FALSE(c.parted) << "compiled and interpreted part first at " << c.first.text()
                         << "\nlargest difference: " << c.largest.text()
                         << "\nat the last step: " << c.atEnd.text();
}
