#include "SOL_SimTimeManagerHHT.h"

#include <algorithm>
#include <cmath>

#include "SOL_SolverParameter.h"

SOL_SimTimeManagerHHT::SOL_SimTimeManagerHHT(SOL_SolverParameter* parameter) {
  this->parameter = parameter;
  h = maxStep();
}

double SOL_SimTimeManagerHHT::stepBack() {
  t -= h;
  // the retry starts before tEnd again, so a rejected attempt never reads as the end
  endReached = false;
  return t;
}

double SOL_SimTimeManagerHHT::advance(double hRequest) {
  const double hMax = maxStep();
  if (hRequest < 0.0) {
    if (errorEstimate > 0.0) {
      // The estimate of the accepted step is c h^6. The next step takes c at its middle, one
      // step on along the trend of the last steps, so that the step follows where the motion
      // is rather than where it was: a step size that lags the motion lets the steps' errors
      // accumulate where at constant steps they cancel over a cycle. A step shortened onto the
      // end time has an estimate too small to tell c from the remainder of the corrector and
      // of the projection; the steps before it tell c.
      double logC = std::log(errorEstimate) - 6.0 * std::log(h);
      if (shortenedOntoEnd && errorConstantCount > 0)
        logC = logErrorConstants[errorConstantCount - 1];
      else
        rememberErrorConstant(logC);
      const double hEstimate = safetyFactor * std::exp(-(logC + errorConstantTrend()) / 6.0);
      // hMax joins the estimate as a further error of the same order, 1/h^6 = 1/hEstimate^6 +
      // 1/hMax^6, so that the step meets the cap smoothly and not at a kink
      h = std::pow(std::pow(hEstimate, -6.0) + std::pow(hMax, -6.0), -1.0 / 6.0);
    } else {
      h = hMax;
    }
  } else {
    h = hRequest;
    // a rejected step breaks the trend
    errorConstantCount = 0;
  }
  if (h > hMax) h = hMax;
  // land the last step on tEnd instead of leaving a sliver shorter than 0.1 h; with
  // splitLastTwoSteps less than two steps to go (not two to round-off) are two halves
  shortenedOntoEnd = false;
  if (parameter != nullptr && parameter->endTimeEnforced) {
    const double rest = tEnd - t;
    if (1.1 * h > rest) {
      shortenedOntoEnd = rest < h;
      h = rest;
      if (h < minStep()) h = minStep();
    } else if (splitLastTwoSteps && 2.0 * h > rest * (1.0 + 1e-9)) {
      h = 0.5 * rest;
      if (h < minStep()) h = minStep();
    }
  }
  t += h;
  endReached = (t >= tEnd);
  return t;
}

void SOL_SimTimeManagerHHT::rememberErrorConstant(double logC) {
  if (errorConstantCount == kTrendSteps + 1) {
    std::copy(logErrorConstants + 1, logErrorConstants + kTrendSteps + 1, logErrorConstants);
    --errorConstantCount;
  }
  logErrorConstants[errorConstantCount++] = logC;
}

double SOL_SimTimeManagerHHT::errorConstantTrend() const {
  if (errorConstantCount < kTrendSteps + 1) return 0.0;
  const double perStep =
      (logErrorConstants[kTrendSteps] - logErrorConstants[0]) / static_cast<double>(kTrendSteps);
  // at most a factor 2 per step, so that an event (contact, a switched force) is not
  // extrapolated
  const double limit = std::log(2.0);
  return std::max(-limit, std::min(limit, perStep));
}

void SOL_SimTimeManagerHHT::reset() {
  errorConstantCount = 0;
  shortenedOntoEnd = false;
  endReached = false;
  tStart = 0.0;
  tEnd = 0.0;
  h = maxStep();
  t = 0.0;
}

double SOL_SimTimeManagerHHT::maxStep() const {
  return parameter != nullptr ? parameter->solverMaxTimeStep : 0.0;
}

double SOL_SimTimeManagerHHT::minStep() const {
  return parameter != nullptr ? parameter->solverMinTimeStep : 0.0;
}
