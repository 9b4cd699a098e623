#include "SIM_OutputTimes.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The times a run from start to end writes after its start row.
std::vector<double> timesAfter(const SIM_OutputTimes& times, double start, double end) {
  std::vector<double> result;
  double t = start;
  double next = 0.0;
  while (times.getNextTime(t, end, &next) && result.size() < 10000) {
    result.push_back(next);
    t = next;
  }
  return result;
}

struct ScheduleCase {
  double begin, step, start, end;
  std::vector<double> expected;
};

TEST(SIM_OutputTimes, TimesUpToTheEndOfARun) {
  const ScheduleCase cases[] = {
      // 3 * 0.1 is just above 0.3: no extra row, the last lands on the end
      {0.0, 0.1, 0.0, 0.3, {0.1, 0.2, 0.3}},
      {0.0, 0.3, 0.0, 1.0, {0.3, 0.6, 0.9, 1.0}},
      // output begins later than the run
      {0.5, 0.25, 0.0, 1.0, {0.5, 0.75, 1.0}},
      // a run that continues from an earlier end
      {0.0, 0.1, 0.3, 0.45, {0.4, 0.45}},
      // a solver time that passed an output time (end time not enforced)
      {0.0, 0.1, 0.1234, 0.3, {0.2, 0.3}},
      // a time a rounding error below an output time counts as that time
      {0.0, 0.1, 0.2 - 1e-13, 0.3, {0.3}},
      // nothing left to do
      {0.0, 0.1, 0.3, 0.3, {}},
      {0.0, 0.1, 0.31, 0.3, {}},
  };
  for (const ScheduleCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "begin " << c.begin << " step " << c.step << " start "
                                    << c.start << " end " << c.end);
    const std::vector<double> times = timesAfter(SIM_OutputTimes(c.begin, c.step), c.start, c.end);
    ASSERT_EQ(times.size(), c.expected.size());
    for (std::size_t i = 0; i < times.size(); ++i) EXPECT_NEAR(times[i], c.expected[i], 1e-12);
    if (!times.empty()) {
      EXPECT_EQ(times.back(), c.end);
    }
  }
}

TEST(SIM_OutputTimes, ManyStepsStayOnTheGrid) {
  const std::vector<double> times = timesAfter(SIM_OutputTimes(0.0, 0.01), 0.0, 2.0);
  ASSERT_EQ(times.size(), 200u);
  for (std::size_t k = 0; k < times.size(); ++k)
    EXPECT_NEAR(times[k], 0.01 * static_cast<double>(k + 1), 1e-12);
  EXPECT_EQ(times.back(), 2.0);
}

TEST(SIM_OutputTimes, StartRowOnlyFromTheOutputBegin) {
  EXPECT_TRUE(SIM_OutputTimes(0.0, 0.1).isOutputDue(0.0));
  EXPECT_FALSE(SIM_OutputTimes(0.5, 0.1).isOutputDue(0.0));
  EXPECT_TRUE(SIM_OutputTimes(0.5, 0.1).isOutputDue(0.5 - 1e-13));
}

}  // namespace
