#pragma once

// The step arithmetic of the postprocessing dialog, without window code: the selected range of
// output steps, the frame increment and delay, and the mapping between the time-step slider
// (at most 1500 positions) and the output steps.
#include <string>
#include <vector>

/// The leading number of a field's text (blanks skipped, the rest ignored); 0 without one.
double GUI_leadingNumber(const std::string& text);
long GUI_leadingInteger(const std::string& text);

struct GUI_Playback {
  static constexpr int kSliderPositions = 1500;

  /// Takes the output times (ascending): the whole range, step 0 shown.
  void reset(const std::vector<double>& outputTimes);
  /// Time of a step, the nearest stored step for one outside them; 0 without steps.
  double timeOf(int step) const;
  /// The first step whose time is not below t, the last step when t lies above them all.
  int stepAtOrAfter(double t) const;

  /// Start field: limited to the stored times; returns the time of the new start step.
  double readStart(double value);
  /// End field, not below the start field's value; returns the time of the new end step.
  double readEnd(double value, double startField);
  /// "frame inc:": 1 for values below 1, at most the step count.
  int readIncrement(long value);
  /// "frame delay [ms]:": within [1, 1000].
  int readDelay(long value);

  /// Slider range and scale from the selection and the increment.
  void updateRange();
  /// The slider position that shows the current step, given the two time fields' values.
  int positionOfCurrent(double t0, double t1) const;
  /// The output step a slider position shows (within the selection).
  int stepAt(int position) const;
  /// Slider position of time t while playing from t0 in steps of timePerUnit.
  int positionWhilePlaying(double t, double t0, double timePerUnit) const;

  std::vector<double> times;
  int stepCount = 0, startStep = 0, endStep = 0, currentStep = 0;
  int frameIncrement = 1, frameDelay = 40;
  int sliderMaximum = 0;
  double sliderScale = 1.0;
};
