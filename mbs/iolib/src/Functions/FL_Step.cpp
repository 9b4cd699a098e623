#include "FL_Step.h"

#include <cmath>

FL_Step::FL_Step(double x0, double y0, double x1, double y1, const std::string& stepMode)
    : smooth(stepMode == "polynomial" || stepMode == "cosine"),
      begin(x0),
      initialValue(y0),
      end(x1),
      finalValue(y1),
      mode(stepMode) {}

double FL_Step::getValue(double x) {
  if (x < begin) return initialValue;
  if (!smooth || x >= end) return finalValue;
  const double dy = finalValue - initialValue;
  const double t = (x - begin) / (end - begin);
  if (isPolynomial()) {
    // y0 + dy (126t^5 - 420t^6 + 540t^7 - 315t^8 + 70t^9)
    const double t5 = t * t * t * t * t;
    return initialValue + dy * t5 * (126.0 + t * (-420.0 + t * (540.0 + t * (-315.0 + t * 70.0))));
  }
  // y0 + dy 0.5 (1 - cos(pi t))
  return initialValue + dy * 0.5 * (1.0 - std::cos(pi * t));
}

double FL_Step::getFirstDerivative(double x) {
  if (!smooth || !(end > begin) || x < begin || x > end) return 0.0;
  const double dy = finalValue - initialValue;
  const double L = end - begin;
  if (isPolynomial()) {
    // dy 630 (x - x0)^4 (x1 - x)^4 / L^9
    const double u = (x - begin) / L, v = (end - x) / L;
    return dy * 630.0 * (u * u * u * u) * (v * v * v * v) / L;
  }
  // dy pi sin(pi t) / (2L)
  return dy * pi * std::sin(pi * (x - begin) / L) / (2.0 * L);
}

double FL_Step::getSecondDerivative(double x) {
  if (!smooth || !(end > begin) || x < begin || x > end) return 0.0;
  const double dy = finalValue - initialValue;
  const double L = end - begin;
  if (isPolynomial()) {
    // dy 2520 (x - x0)^3 (x1 - x)^3 (x0 + x1 - 2x) / L^9
    const double u = (x - begin) / L, v = (end - x) / L;
    return dy * 2520.0 * (u * u * u) * (v * v * v) * ((begin + end - 2.0 * x) / L) / (L * L);
  }
  // dy pi^2 cos(pi t) / (2L^2)
  return dy * pi * pi * std::cos(pi * (x - begin) / L) / (2.0 * L * L);
}
