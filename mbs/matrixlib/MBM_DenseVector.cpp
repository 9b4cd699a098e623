/*
 * Holds the arithmetic on contiguous vectors that the derived vector kinds share, whoever owns the
 * array. Sums, differences and plain scaling go to the mathshim routines, the rest are simple
 * loops. Lengths are not compared, so callers must pass vectors that are long enough.
 */
#include "MBM_DenseVector.h"

#include <cmath>

#include "MBM_Util.h"
#include "MathShim.h"

MBM_DenseVector::MBM_DenseVector(unsigned n) : MBM_Vector(n), data(nullptr) {}

MBM_DenseVector::MBM_DenseVector(const MBM_DenseVector& other) : MBM_Vector(other), data(nullptr) {}

void MBM_DenseVector::fill(const std::string& pattern) {
  // Reseeds before the array check, so the generator is reset even when there is nothing to fill.
  MBM_reseedRandom();
  if (!data) return;
  if (pattern == "Random") {
    for (unsigned i = 0; i < size; ++i) {
      // value = s*r1/32767 with the sign s from the parity of r2
      int r1 = MBM_drawRandom();
      int r2 = MBM_drawRandom();
      double s = (r2 % 2 == 1) ? 1.0 : -1.0;
      // For r1 = 16384, an odd r2 gives about 0.5 and an even one about -0.5. Both draws are taken
      // for each element, so their order determines the values.
      data[i] = s * r1 / 32767.0;
    }
  } else if (pattern == "Unit") {
    for (unsigned i = 0; i < size; ++i) data[i] = 1.0;
  }
}

void MBM_DenseVector::scaleAndAddVector(MBM_DenseVector& y, double a, double b) const {
  const mathshim::MKL_INT one = 1;
  if (a == 1.0 && b == 1.0) {
    // y = x + y
    mathshim::vdAdd(static_cast<mathshim::MKL_INT>(size), data, y.data, y.data);
  } else if (a == 0.0 && b == 0.0) {
    // The two branches with a == 0 run over y's own length, the others over the length of x.
    for (unsigned i = 0; i < y.size; ++i) y.data[i] = 0.0;
  } else if (a == 0.0) {
    // y = b*y
    const mathshim::MKL_INT n = static_cast<mathshim::MKL_INT>(y.size);
    mathshim::dscal(&n, &b, y.data, &one);
  } else {
    // y = a*x + b*y; b == 0 leaves y unread
    const double* x = data;
    double* out = y.data;
    // Multiplying by zero would not do here, since 0 * NaN is NaN and old contents of y would leak
    // into the result.
    if (b == 0.0) {
      for (unsigned i = 0; i < size; ++i) out[i] = a * x[i];
    } else {
      for (unsigned i = 0; i < size; ++i) out[i] = a * x[i] + b * out[i];
    }
  }
}

void MBM_DenseVector::setAllValues(double value) {
  if (!data) return;
  for (unsigned i = 0; i < size; ++i) data[i] = value;
}

void MBM_DenseVector::addVectors(unsigned n, const MBM_DenseVector* a, const MBM_DenseVector* b,
                                 MBM_DenseVector* y) {
  if (!a->data || !b->data || !y->data) return;
  // y = a + b
  mathshim::vdAdd(static_cast<mathshim::MKL_INT>(n), a->data, b->data, y->data);
}

void MBM_DenseVector::subtractVectors(unsigned n, const MBM_DenseVector* a,
                                      const MBM_DenseVector* b, MBM_DenseVector* y) {
  if (!a->data || !b->data || !y->data) return;
  // y = a - b
  mathshim::vdSub(static_cast<mathshim::MKL_INT>(n), a->data, b->data, y->data);
}

double MBM_DenseVector::euclideanNorm(const MBM_DenseVector* x, double* out) {
  // ||x||_2 = scale*sqrt(ssq), rescaled on the way so that no square overflows or underflows
  double scale = 0.0;
  double ssq = 1.0;
  const unsigned n = x->data ? x->size : 0u;
  for (unsigned i = 0; i < n; ++i) {
    // A leading zero would otherwise reach the division below with scale still 0 and turn the sum
    // into NaN.
    if (x->data[i] == 0.0) continue;
    const double a = std::fabs(x->data[i]);
    if (scale < a) {
      // A new largest magnitude rescales the sum so far. For (3, 4), ssq is 1 at scale 3, then 1 +
      // 9/16 = 1.5625 at scale 4, and the norm is 4 * 1.25 = 5.
      ssq = 1.0 + ssq * (scale / a) * (scale / a);
      scale = a;
    } else {
      // NaN also lands here, because the comparison above is false for it, and so it reaches the
      // result.
      ssq += (a / scale) * (a / scale);
    }
  }
  const double norm = scale * std::sqrt(ssq);
  if (out) *out = norm;
  return norm;
}

double MBM_DenseVector::dotProduct(const MBM_DenseVector* x, const MBM_DenseVector* y,
                                   double* out) {
  // x . y
  double sum = 0.0;
  // A missing array gives 0; y must have at least as many elements as x.
  const unsigned n = x->data && y->data ? x->size : 0u;
  for (unsigned i = 0; i < n; ++i) sum += x->data[i] * y->data[i];
  if (out) *out = sum;
  return sum;
}

void scaleArray(int n, double* values, double factor) {
  const mathshim::MKL_INT one = 1;
  mathshim::dscal(&n, &factor, values, &one);
}
