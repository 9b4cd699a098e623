/*
 * Stores the spline's points; null arrays with n > 0 change nothing.
 */
#include "FL_XYSpline.h"

void FL_XYSpline::setNewXAndYData(std::size_t n, const double* x, const double* y) {
  if (n > 0 && (!x || !y)) return;
  xValues.assign(x, x + n);
  yValues.assign(y, y + n);
  pointCount = n;
  cachedInterval = 0;
}
