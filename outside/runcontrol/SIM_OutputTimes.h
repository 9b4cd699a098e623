#pragma once

/// The output times of a time-stepping run: begin + k * step for k = 0, 1, 2, ..., the last one
/// before the end of a run replaced by that end time. Two times closer than a billionth of the
/// step count as equal, so that rounding in begin + k * step neither adds nor loses a row.
class SIM_OutputTimes {
 public:
  /// begin 0, step 1
  SIM_OutputTimes();
  /// The step must be positive and finite.
  SIM_OutputTimes(double begin, double step);

  /// True when a row belongs at time t: t is not before the first output time.
  bool isOutputDue(double t) const;
  /// The first output time after t, where end (the end of the run) is the last one; false and
  /// nothing written when t has reached end.
  bool getNextTime(double t, double end, double* next) const;

  double begin;
  double step;

 private:
  double tolerance() const { return 1e-9 * step; }
};
