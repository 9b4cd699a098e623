/*
 * Checks the playback state that turns typed times, increments and delays into stored steps and
 * maps slider positions onto those steps. Each test builds its own GUI_Playback, hands it evenly
 * spaced times through reset and then changes it call by call, so an expectation rests on the
 * calls above it.
 */
#include "GUI_Playback.h"

#include <gtest/gtest.h>

namespace {

// Multiplied rather than summed, so that rounding does not build up: timesOf(1001, 0.01) ends at
// 10.
std::vector<double> timesOf(int steps, double dt) {
  std::vector<double> times;
  times.reserve(steps);
  for (int k = 0; k < steps; ++k) times.push_back(k * dt);
  return times;
}

}  // namespace

TEST(GUI_Playback, FieldsSnapToStoredStepsAndLimits) {
  GUI_Playback p;
  p.reset(timesOf(1001, 0.01));
  EXPECT_EQ(p.sliderMaximum, 1000);
  EXPECT_EQ(p.positionOfCurrent(0, 10), 0);
  EXPECT_DOUBLE_EQ(p.readStart(0.015), 0.02);
  EXPECT_EQ(p.startStep, 2);
  EXPECT_DOUBLE_EQ(p.readStart(-4), 0.0);
  EXPECT_DOUBLE_EQ(p.readStart(99), 10.0);
  EXPECT_EQ(p.endStep, 1000);  // the start never passes the end
  p.readStart(2.0);
  EXPECT_DOUBLE_EQ(p.readEnd(1.0, 2.0), 2.0);  // below the start: the start's step
  EXPECT_DOUBLE_EQ(p.readEnd(0, 2.0), 2.0);    // a text without digits reads 0
  EXPECT_EQ(p.sliderMaximum, 0);
  EXPECT_EQ(p.positionOfCurrent(2.0, 2.0), 0);  // t1 = t0: no division
  EXPECT_DOUBLE_EQ(p.readEnd(50, 2.0), 10.0);
  // Pairs of typed and taken values; an increment stays between 1 and the 1001 stored steps.
  const std::pair<long, int> increments[] = {{0, 1}, {-3, 1}, {7, 7}, {5000, 1001}};
  for (const auto& [typed, taken] : increments) EXPECT_EQ(p.readIncrement(typed), taken) << typed;
  const std::pair<long, int> delays[] = {{0, 1}, {1, 1}, {-5, 1}, {2, 2}, {5000, 1000}};
  for (const auto& [typed, taken] : delays) EXPECT_EQ(p.readDelay(typed), taken) << typed;
  EXPECT_EQ(GUI_leadingNumber("  0.25 s"), 0.25);
  EXPECT_EQ(GUI_leadingNumber("abc"), 0.0);
  EXPECT_EQ(GUI_leadingNumber("nan"), 0.0);
  EXPECT_EQ(GUI_leadingInteger("12ms"), 12);
}

TEST(GUI_Playback, SliderMapsPositionsOntoSteps) {
  GUI_Playback p;
  p.reset(timesOf(3001, 0.01));
  EXPECT_EQ(p.sliderMaximum, 1500);
  EXPECT_DOUBLE_EQ(p.sliderScale, 2.0);
  EXPECT_EQ(p.stepAt(750), 1500);
  EXPECT_EQ(p.stepAt(1500), 3000);
  p.reset(timesOf(11, 1));
  p.readStart(5);
  EXPECT_EQ(p.stepAt(0), 5);  // Rewind shows the start step
  p.readStart(0);
  p.readIncrement(3);
  EXPECT_EQ(p.sliderMaximum, 3);
  EXPECT_EQ(p.stepAt(3), 9);
  // A position beyond the slider is held at the last step.
  EXPECT_EQ(p.stepAt(99), 10);
  p.currentStep = 6;
  // Step 6 of 10 lies at 1.8 of the 3 slider positions; the fraction is dropped.
  EXPECT_EQ(p.positionOfCurrent(0, 10), 1);
  // 9 / (10 / 3) = 2.7, again cut to 2.
  EXPECT_EQ(p.positionWhilePlaying(9, 0, 10.0 / 3), 2);
  p.reset({});  // no steps: nothing looked up, the increment stays 1
  EXPECT_EQ(p.timeOf(3), 0.0);
  EXPECT_EQ(p.readIncrement(4), 1);
  EXPECT_EQ(p.sliderMaximum, 0);
}
