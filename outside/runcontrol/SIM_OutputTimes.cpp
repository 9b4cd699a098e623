/*
 * Derives output times from a whole number of steps instead of summing steps, so rounding errors
 * do not pile up.
 */
#include "SIM_OutputTimes.h"

#include <cmath>

SIM_OutputTimes::SIM_OutputTimes() : begin(0.0), step(1.0) {}

SIM_OutputTimes::SIM_OutputTimes(double outputBegin, double outputStep)
    : begin(outputBegin), step(outputStep) {}

bool SIM_OutputTimes::isOutputDue(double t) const { return t >= begin - tolerance(); }

bool SIM_OutputTimes::getNextTime(double t, double end, double* next) const {
  const double tol = tolerance();
  if (!(end > t + tol)) return false;
  double candidate = begin;
  if (t >= begin - tol) {
    // t_k = begin + k * step, first k with t_k beyond t
    double k = std::floor((t - begin) / step) + 1.0;
    candidate = begin + k * step;
    // With begin 0, step 0.1 and t = 0.3 the quotient rounds below 3, so candidate is 0.3 again;
    // one step more gives 0.4.
    if (candidate <= t + tol) candidate = begin + (k + 1.0) * step;
  }
  if (candidate >= end - tol) candidate = end;
  if (next != nullptr) *next = candidate;
  return true;
}
