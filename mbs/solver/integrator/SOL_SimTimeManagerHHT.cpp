#include "SOL_SimTimeManagerHHT.h"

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
    // h = errorEstimate^(-1/6) * (h * safetyFactor)
    if (errorEstimate > 0.0)
      h = std::pow(errorEstimate, -1.0 / 6.0) * (h * safetyFactor);
    else
      h = hMax;
  } else {
    h = hRequest;
  }
  if (h > hMax) h = hMax;
  // land the last step on tEnd instead of leaving a sliver shorter than 0.1 h
  if (parameter != nullptr && parameter->endTimeEnforced && 1.1 * h > tEnd - t) {
    h = tEnd - t;
    if (h < minStep()) h = minStep();
  }
  t += h;
  endReached = (t >= tEnd);
  return t;
}

void SOL_SimTimeManagerHHT::reset() {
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
