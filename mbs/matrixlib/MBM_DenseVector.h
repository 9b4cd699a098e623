#pragma once

#include <string>

#include "MBM_Vector.h"

// Vector over a contiguous array of doubles: element i at data[i], stride 1.
class MBM_DenseVector : public MBM_Vector {
 public:
  explicit MBM_DenseVector(unsigned size);
  /// Header copy: size and errorCode of other; data null.
  MBM_DenseVector(const MBM_DenseVector& other);
  MBM_DenseVector& operator=(const MBM_DenseVector&) = delete;
  ~MBM_DenseVector() override = default;

  std::string getClassName() const override { return "MBM_DenseVector"; }
  /// "Random" (values in [-1, 1]) or "Unit" (all 1.0); other texts change nothing.
  virtual void fill(const std::string& pattern);

  /// y := a*x + b*y with x = *this; b == 0 does not read y, a == b == 0 does not read x.
  void scaleAndAddVector(MBM_DenseVector& y, double a, double b) const;

  // Operations of the solvers: unit stride, no size checks (the caller keeps the lengths).

  /// Every element := value; nothing for length 0.
  void setAllValues(double value);
  /// y[i] := a[i] + b[i] for i < n; y may be a or b.
  static void addVectors(unsigned n, const MBM_DenseVector* a, const MBM_DenseVector* b,
                         MBM_DenseVector* y);
  /// y[i] := a[i] - b[i] for i < n; y may be a or b.
  static void subtractVectors(unsigned n, const MBM_DenseVector* a, const MBM_DenseVector* b,
                              MBM_DenseVector* y);
  /// ||x||_2, also written to out when it is given; NaN in x gives NaN.
  static double euclideanNorm(const MBM_DenseVector* x, double* out);
  /// x . y over the length of x, also written to out when it is given.
  static double dotProduct(const MBM_DenseVector* x, const MBM_DenseVector* y, double* out);

  double* data;
};

/// values[0..n) := factor*values[0..n)
void scaleArray(int n, double* values, double factor);
