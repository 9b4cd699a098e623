#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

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
      // without a trend h_e = est^(-1/6) * 0.9 * h, joined with hMax as
      // h = (h_e^-6 + hMax^-6)^(-1/6): est 1 at hMax gives (0.9^-6 + 1)^(-1/6) hMax
      {"first step after construction", 1.0, 1e-6, false, 10.0, 0.0, 1.0, 1.0, -1.0,
       0.8382864850163572, 0.8382864850163572, false},
      {"estimate 0 gives hMax", 1.0, 1e-6, false, 10.0, 2.0, 0.1, 0.0, -1.0, 1.0, 3.0, false},
      {"estimate 1/64 doubles times 0.9, joined with hMax", 1.0, 1e-6, false, 10.0, 2.0, 0.1,
       1.0 / 64.0, -1.0, 0.17999897965352407, 2.17999897965352407, false},
      {"growth meets hMax", 1.0, 1e-6, false, 10.0, 0.0, 0.5, 1e-12, -1.0, 0.9999999999799288,
       0.9999999999799288, false},
      {"retry takes the request", 1.0, 1e-6, false, 10.0, 0.0, 0.1, 1.0, 0.05, 0.05, 0.05, false},
      {"retry above hMax is cut", 1.0, 1e-6, false, 10.0, 0.0, 0.1, 1.0, 5.0, 1.0, 1.0, false},
      // landing rule: 1.1 h > tEnd - t gives h = tEnd - t
      {"landing stretches the last step", 1.0, 1e-6, true, 1.05, 0.0, 1.0, 1e-12, -1.0, 1.05, 1.05,
       true},
      {"no landing while 1.1 h <= tEnd - t", 1.0, 1e-6, true, 1.2, 0.0, 1.0, 1e-12, -1.0,
       0.9999999999996864, 0.9999999999996864, false},
      {"landing shortens the last step", 1.0, 1e-6, true, 1.2, 1.0, 1.0, 1e-12, -1.0, 0.2, 1.2,
       true},
      {"landing below hMin takes hMin", 1.0, 1e-6, true, 1.0 + 1e-9, 1.0, 1.0, 1.0, -1.0, 1e-6,
       1.0 + 1e-6, true},
      {"without enforcement the end is passed", 1.0, 1e-6, false, 1.0, 0.5, 1.0, 1.0, 0.9, 0.9, 1.4,
       true},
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

namespace {

// Accepts steps whose estimates are c h^6 with c growing by the given factor from step to
// step, starting at h = 1e-3; returns the last c.
double acceptSteps(SOL_SimTimeManagerHHT* manager, int count, double c, double growth) {
  for (int k = 0; k < count; ++k) {
    if (k > 0) c *= growth;
    manager->errorEstimate = c * std::pow(manager->h, 6.0);
    manager->advance(-1.0);
  }
  return c;
}

// the step for an error constant c, hMax 100 (its share below 1e-18 at steps below 0.1)
double stepFor(double c) { return 0.9 * std::pow(c, -1.0 / 6.0); }

}  // namespace

TEST(SOL_SimTimeManagerHHT, StepTakesTheErrorConstantOneStepOnAlongItsTrend) {
  const struct {
    const char* name;
    double growth, expectedGrowth;
  } cases[] = {
      {"constant", 1.0, 1.0},
      {"growing", 1.5, 1.5},
      {"falling", 1.0 / 1.5, 1.0 / 1.5},
      {"a jump is taken as a factor 2", 8.0, 2.0},
      {"a drop is taken as a factor 1/2", 1.0 / 8.0, 0.5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TimeManagerFixture f(100.0, 1e-9, false);
    f.manager->tEnd = 100.0;
    f.manager->h = 1e-3;
    // six steps tell no trend yet
    double last = acceptSteps(f.manager, 6, 1e12, c.growth);
    EXPECT_NEAR(f.manager->h, stepFor(last), 1e-11 * f.manager->h);
    // the seventh does: the change of ln c per step over the last six
    last = acceptSteps(f.manager, 1, last * c.growth, 1.0);
    EXPECT_NEAR(f.manager->h, stepFor(last * c.expectedGrowth), 1e-11 * f.manager->h);
  }
}

TEST(SOL_SimTimeManagerHHT, RejectionAndLandingStepsLeaveNoTrend) {
  {
    SCOPED_TRACE("a rejection starts the trend again");
    TimeManagerFixture f(100.0, 1e-9, false);
    f.manager->tEnd = 100.0;
    f.manager->h = 1e-3;
    acceptSteps(f.manager, 7, 1e12, 1.5);
    f.manager->stepBack();
    f.manager->advance(0.5 * f.manager->h);
    acceptSteps(f.manager, 1, 3e12, 1.0);
    EXPECT_NEAR(f.manager->h, stepFor(3e12), 1e-11 * f.manager->h);
  }
  {
    SCOPED_TRACE("a step shortened onto the end time does not tell c");
    TimeManagerFixture f(100.0, 1e-9, true);
    f.manager->tEnd = 100.0;
    f.manager->h = 1e-3;
    acceptSteps(f.manager, 7, 1e12, 1.0);
    // steps of stepFor(1e12) = 9e-3: one and a half of them are left to the end time
    const double h = stepFor(1e12);
    f.manager->tEnd = f.manager->t + h + 0.5 * h;
    acceptSteps(f.manager, 2, 1e12, 1.0);
    ASSERT_TRUE(f.manager->endReached);
    ASSERT_NEAR(f.manager->h, 0.5 * h, 1e-11 * h);
    // its estimate is at the level of the corrector's remainder, far from c h^6
    f.manager->tEnd = 100.0;
    f.manager->errorEstimate = 1e-30;
    f.manager->advance(-1.0);
    EXPECT_NEAR(f.manager->h, h, 1e-11 * h);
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

TEST(SOL_SimTimeManagerHHT, SplitLastTwoStepsTakesTwoHalvesOntoTheEnd) {
  // steps of 1 (requested, hMax 1) from t = 0 to tEnd: the sizes until the end is reached
  const struct {
    const char* name;
    bool split, enforced;
    double tEnd;
    std::vector<double> steps;
  } cases[] = {
      {"one and a half steps: two halves", true, true, 1.5, {0.75, 0.75}},
      {"just below two steps: two halves", true, true, 1.99, {0.995, 0.995}},
      {"two steps to round-off: whole steps", true, true, 2.0 * (1.0 - 1e-12), {1.0, 1.0}},
      {"two and a half steps: a whole step first", true, true, 2.5, {1.0, 0.75, 0.75}},
      {"within 1.1 steps: one stretched step", true, true, 1.05, {1.05}},
      {"not split: a step and the remainder", false, true, 1.5, {1.0, 0.5}},
      {"without enforcement nothing lands", true, false, 1.5, {1.0, 1.0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TimeManagerFixture f(1.0, 1e-6, c.enforced);
    f.manager->splitLastTwoSteps = c.split;
    f.manager->tEnd = c.tEnd;
    std::vector<double> steps;
    while (!f.manager->endReached && steps.size() < 5) {
      f.manager->advance(1.0);
      steps.push_back(f.manager->h);
    }
    ASSERT_EQ(steps.size(), c.steps.size());
    for (std::size_t k = 0; k < steps.size(); ++k) EXPECT_NEAR(steps[k], c.steps[k], 1e-11);
  }
}
