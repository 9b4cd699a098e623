#include <gtest/gtest.h>

#include <string>

#include "IO_DataModelBlock.h"
#include "SOL_SimTimeManagerHHT.h"
#include "SOL_SolverParameter.h"

namespace {

struct TimeManagerFixture {
  TimeManagerFixture(double hMax, double hMin, bool enforced) : block("Solver", "", "s", "") {
    block.addKeyValue("SolverMaxTimeStep", std::to_string(hMax));
    block.addKeyValue("SolverMinTimeStep", std::to_string(hMin));
    parameter = new SOL_SolverParameter(&block);
    parameter->endTimeEnforced = enforced;
    manager = new SOL_SimTimeManagerHHT(parameter);
  }
  ~TimeManagerFixture() {
    delete manager;
    delete parameter;
  }
  IO_DataModelBlock block;
  SOL_SolverParameter* parameter;
  SOL_SimTimeManagerHHT* manager;
};

struct AdvanceCase {
  const char* name;
  double hMax, hMin;
  bool enforced;
  double tEnd, t, h, errorEstimate, request;
  double expectedH, expectedT;
  bool expectedEnd;
};

}  // namespace

TEST(SOL_SimTimeManagerHHT, ConstructedState) {
  TimeManagerFixture f(0.5, 1e-6, false);
  EXPECT_EQ(f.manager->getClassName(), "SOL_SimTimeManagerHHT");
  EXPECT_FALSE(f.manager->endReached);
  EXPECT_EQ(f.manager->t, 0.0);
  EXPECT_EQ(f.manager->h, 0.5);
  EXPECT_EQ(f.manager->tStart, 0.0);
  EXPECT_EQ(f.manager->tEnd, 0.0);
  EXPECT_EQ(f.manager->safetyFactor, 0.9);
  EXPECT_EQ(f.manager->errorEstimate, 1.0);
}

TEST(SOL_SimTimeManagerHHT, AdvanceDecisions) {
  const AdvanceCase cases[] = {
      // h = est^(-1/6) * 0.9 * h; est 1 shrinks by 0.9
      {"first step after construction", 1.0, 1e-6, false, 10.0, 0.0, 1.0, 1.0, -1.0, 0.9, 0.9,
       false},
      {"estimate 0 gives hMax", 1.0, 1e-6, false, 10.0, 2.0, 0.1, 0.0, -1.0, 1.0, 3.0, false},
      {"estimate 1/64 doubles times 0.9", 1.0, 1e-6, false, 10.0, 2.0, 0.1, 1.0 / 64.0, -1.0,
       0.18, 2.18, false},
      {"growth capped at hMax", 1.0, 1e-6, false, 10.0, 0.0, 0.5, 1e-12, -1.0, 1.0, 1.0, false},
      {"retry takes the request", 1.0, 1e-6, false, 10.0, 0.0, 0.1, 1.0, 0.05, 0.05, 0.05,
       false},
      {"retry above hMax is cut", 1.0, 1e-6, false, 10.0, 0.0, 0.1, 1.0, 5.0, 1.0, 1.0, false},
      // landing rule: 1.1 h > tEnd - t gives h = tEnd - t
      {"landing stretches the last step", 1.0, 1e-6, true, 1.05, 0.0, 1.0, 1e-12, -1.0, 1.05,
       1.05, true},
      {"no landing while 1.1 h <= tEnd - t", 1.0, 1e-6, true, 1.2, 0.0, 1.0, 1e-12, -1.0, 1.0,
       1.0, false},
      {"landing shortens the last step", 1.0, 1e-6, true, 1.2, 1.0, 1.0, 1e-12, -1.0, 0.2, 1.2,
       true},
      {"landing below hMin takes hMin", 1.0, 1e-6, true, 1.0 + 1e-9, 1.0, 1.0, 1.0, -1.0, 1e-6,
       1.0 + 1e-6, true},
      {"without enforcement the end is passed", 1.0, 1e-6, false, 1.0, 0.5, 1.0, 1.0, 0.9, 0.9,
       1.4, true},
  };
  for (const AdvanceCase& c : cases) {
    SCOPED_TRACE(c.name);
    TimeManagerFixture f(c.hMax, c.hMin, c.enforced);
    f.manager->tEnd = c.tEnd;
    f.manager->t = c.t;
    f.manager->h = c.h;
    f.manager->errorEstimate = c.errorEstimate;
    const double t = f.manager->advance(c.request);
    EXPECT_NEAR(f.manager->h, c.expectedH, 1e-14);
    EXPECT_NEAR(f.manager->t, c.expectedT, 1e-14);
    EXPECT_EQ(t, f.manager->t);
    EXPECT_EQ(f.manager->endReached, c.expectedEnd);
  }
}

TEST(SOL_SimTimeManagerHHT, StepBackKeepsSizeAndClearsEnd) {
  TimeManagerFixture f(1.0, 1e-6, true);
  f.manager->tEnd = 0.5;
  f.manager->advance(-1.0);
  ASSERT_TRUE(f.manager->endReached);
  EXPECT_EQ(f.manager->stepBack(), 0.0);
  EXPECT_EQ(f.manager->h, 0.5);
  // a rejected attempt has not reached the end
  EXPECT_FALSE(f.manager->endReached);
  f.manager->advance(0.25);
  EXPECT_EQ(f.manager->t, 0.25);
}

TEST(SOL_SimTimeManagerHHT, ResetKeepsEstimateAndLosesEndTime) {
  TimeManagerFixture f(1.0, 1e-6, false);
  f.manager->tEnd = 5.0;
  f.manager->tStart = 2.0;
  f.manager->errorEstimate = 0.5;
  f.manager->advance(0.3);
  f.manager->reset();
  EXPECT_FALSE(f.manager->endReached);
  EXPECT_EQ(f.manager->t, 0.0);
  EXPECT_EQ(f.manager->tStart, 0.0);
  EXPECT_EQ(f.manager->tEnd, 0.0);
  EXPECT_EQ(f.manager->h, 1.0);
  EXPECT_EQ(f.manager->errorEstimate, 0.5);
  // without a new end time the first step already ends the run
  f.manager->advance(-1.0);
  EXPECT_TRUE(f.manager->endReached);
}
