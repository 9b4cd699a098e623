/*
 * Maps a selected range of output steps onto a slider of limited length. reset supplies the times
 * the other methods read; the start, end and increment readers then change the selection and call
 * updateRange, whose results the position methods use. Each reader returns the corrected value for
 * its field.
 */
#include "GUI_Playback.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <locale>
#include <sstream>

// The classic locale fixes the decimal point: "2.5 ms" gives 2.5 on any system, "abc" gives 0.
double GUI_leadingNumber(const std::string& text) {
  std::istringstream in(text);
  in.imbue(std::locale::classic());
  double value = 0;
  if (!(in >> value) || !std::isfinite(value)) return 0;
  return value;
}

long GUI_leadingInteger(const std::string& text) {
  std::istringstream in(text);
  in.imbue(std::locale::classic());
  long value = 0;
  if (!(in >> value)) return 0;
  return value;
}

void GUI_Playback::reset(const std::vector<double>& outputTimes) {
  times = outputTimes;
  stepCount = static_cast<int>(times.size());
  startStep = 0;
  endStep = std::max(0, stepCount - 1);
  currentStep = 0;
  // The increment survives a reload, cut to the new step count.
  frameIncrement = std::max(1, std::min(frameIncrement, std::max(1, stepCount)));
  updateRange();
}

double GUI_Playback::timeOf(int step) const {
  if (times.empty()) return 0;
  return times[std::clamp(step, 0, stepCount - 1)];
}

int GUI_Playback::stepAtOrAfter(double t) const {
  for (int k = 0; k < stepCount; ++k)
    if (times[k] >= t) return k;
  return std::max(0, stepCount - 1);
}

// With times 0, 0.1 and 0.2, a value of 0.15 selects step 2 and returns 0.2.
double GUI_Playback::readStart(double value) {
  const double first = timeOf(0), last = timeOf(stepCount - 1);
  const double t = value < first ? first : std::min(value, last);
  startStep = stepAtOrAfter(t);
  endStep = std::max(endStep, startStep);
  updateRange();
  return timeOf(startStep);
}

double GUI_Playback::readEnd(double value, double startField) {
  const double t = value < startField ? startField : std::min(value, timeOf(stepCount - 1));
  endStep = std::max(stepAtOrAfter(t), startStep);
  updateRange();
  return timeOf(endStep);
}

int GUI_Playback::readIncrement(long value) {
  frameIncrement = value < 1 ? 1 : static_cast<int>(std::min<long>(value, std::max(1, stepCount)));
  updateRange();
  return frameIncrement;
}

int GUI_Playback::readDelay(long value) {
  value = std::min<long>(value, 1000);
  frameDelay = value < 2 ? 1 : static_cast<int>(value);
  return frameDelay;
}

void GUI_Playback::updateRange() {
  // Steps 0 to 6000 with increment 2 give n = 3000, so 1500 positions at scale 2; position 750
  // then shows step 750 * 2 * 2 = 3000.
  const int n = (endStep - startStep) / frameIncrement;
  if (n <= kSliderPositions) {
    sliderMaximum = n;
    sliderScale = 1.0;
  } else {
    sliderMaximum = kSliderPositions;
    sliderScale = static_cast<double>(n) / kSliderPositions;
  }
}

int GUI_Playback::positionOfCurrent(double t0, double t1) const {
  double t = timeOf(currentStep);
  t = t < t0 ? t0 : std::min(t, t1);
  const double q = std::fabs((t - t0) * sliderMaximum / (t1 - t0));
  // Equal start and end times divide by zero, which ends here as position 0.
  if (!std::isfinite(q)) return 0;
  return std::min(static_cast<int>(q), sliderMaximum);
}

int GUI_Playback::stepAt(int position) const {
  const int s = startStep + static_cast<int>((position * frameIncrement) * sliderScale);
  return std::clamp(s, startStep, endStep);
}

int GUI_Playback::positionWhilePlaying(double t, double t0, double timePerUnit) const {
  const double q = std::fabs(t - t0) / timePerUnit;
  if (!std::isfinite(q)) return 0;
  return std::min(static_cast<int>(q), sliderMaximum);
}
