#include "FL_XYCubicAkimaSpline.h"

#include <algorithm>
#include <cmath>

void FL_XYCubicAkimaSpline::setNewXAndYData(std::size_t n, const double* x, const double* y) {
  if (n <= 2) {
    errorText =
        "ERROR in function FL_XYCubicAkimaSpline::setNewXAndYData. Minimum number of data "
        "points is 3!";
    return;
  }
  if (!x || !y) return;
  FL_XYSpline::setNewXAndYData(n, x, y);
  computeCoefficients();
}

void FL_XYCubicAkimaSpline::computeCoefficients() {
  b.clear();
  c.clear();
  d.clear();
  const std::size_t n = std::min<std::size_t>({pointCount, xValues.size(), yValues.size()});
  if (n < 2) {
    errorText =
        "ERROR in function FL_XYCubicAkimaSpline::computeCoefficients. Minimum number of data "
        "points is 2!";
    return;
  }
  const std::vector<double>& x = xValues;
  const std::vector<double>& y = yValues;

  // w(i) = x(i+1) - x(i),  m(i) = (y(i+1) - y(i)) / w(i)
  std::vector<double> w(n - 1), m(n - 1);
  for (std::size_t i = 0; i + 1 < n; ++i) {
    w[i] = x[i + 1] - x[i];
    m[i] = (y[i + 1] - y[i]) / w[i];
  }
  // secant slopes extended at both ends by repetition
  const long last = static_cast<long>(n) - 2;
  auto slope = [&](long i) { return m[static_cast<std::size_t>(std::clamp(i, 0L, last))]; };

  b.resize(n);
  for (std::size_t k = 0; k < n; ++k) {
    const long kk = static_cast<long>(k);
    const double s1 = slope(kk - 2), s2 = slope(kk - 1), s3 = slope(kk), s4 = slope(kk + 1);
    // NOLINTBEGIN(bugprone-branch-clone): the method's cases in its order
    if (s2 == s3)
      b[k] = s3;
    else if (s1 == s2 && s3 != s4)
      b[k] = s2;
    else if (s1 != s2 && s3 == s4)
      b[k] = s3;
    else if (s1 == s2 && s3 == s4)
      b[k] = (s2 + s3) * 0.5;
    else
      // b = (|s4 - s3| s2 + |s2 - s1| s3) / (|s4 - s3| + |s2 - s1|)
      b[k] = (std::fabs(s4 - s3) * s2 + std::fabs(s2 - s1) * s3) /
             (std::fabs(s4 - s3) + std::fabs(s2 - s1));
    // NOLINTEND(bugprone-branch-clone)
  }

  c.resize(n, 0.0);
  d.resize(n, 0.0);
  for (std::size_t i = 0; i + 1 < n; ++i) {
    // c = (3m - 2b(i) - b(i+1)) / w,  d = (b(i) + b(i+1) - 2m) / w^2
    c[i] = (3.0 * m[i] - 2.0 * b[i] - b[i + 1]) / w[i];
    d[i] = (b[i] + b[i + 1] - 2.0 * m[i]) / (w[i] * w[i]);
  }
}

std::size_t FL_XYCubicAkimaSpline::evaluablePoints() const {
  const std::size_t n = static_cast<std::size_t>(pointCount);
  if (xValues.size() < n || yValues.size() < n || b.size() < n || c.size() < n || d.size() < n)
    return 0;
  return n;
}

std::size_t FL_XYCubicAkimaSpline::findInterval(double x, std::size_t n) {
  std::size_t i = std::min<std::size_t>(static_cast<std::size_t>(cachedInterval), n - 1);
  if (x >= xValues[i]) {
    // up while x lies at or beyond the next point; an argument on a point takes the interval
    // that starts there
    while (i + 1 < n && !(x < xValues[i + 1])) {
      ++i;
      if (x == xValues[i]) break;
    }
  } else {
    while (i > 0 && x < xValues[i]) --i;
  }
  // the search only ever moves one way, so it ends also for unordered or NaN data
  cachedInterval = i;
  return i;
}

double FL_XYCubicAkimaSpline::getValue(double x) {
  const std::size_t n = evaluablePoints();
  if (n == 0) return 0.0;
  const std::size_t i = findInterval(x, n);
  const double h = x - xValues[i];
  // y + b h + c h^2 + d h^3
  return yValues[i] + h * (b[i] + h * (c[i] + h * d[i]));
}

double FL_XYCubicAkimaSpline::getFirstDerivative(double x) {
  const std::size_t n = evaluablePoints();
  if (n == 0) return 0.0;
  const std::size_t i = findInterval(x, n);
  const double h = x - xValues[i];
  // b + 2c h + 3d h^2
  return b[i] + h * (2.0 * c[i] + 3.0 * d[i] * h);
}

double FL_XYCubicAkimaSpline::getSecondDerivative(double x) {
  const std::size_t n = evaluablePoints();
  if (n == 0) return 0.0;
  const std::size_t i = findInterval(x, n);
  const double h = x - xValues[i];
  // 2c + 6d h
  return 2.0 * c[i] + 6.0 * d[i] * h;
}
