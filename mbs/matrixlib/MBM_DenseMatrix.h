#pragma once

#include <string>

#include "MBM_Matrix.h"

class MBM_DenseVector;

// Dense matrix over a column-major array: element (i, j) at data[i + j*getLeadingDimension()].
// The arithmetic checks no dimensions: conforming operands are the caller's duty. Every
// operation that writes a target mirrors it into a symmetric base when the target is an
// off-diagonal block of one (assignScaled alone does not).
class MBM_DenseMatrix : public MBM_Matrix {
 public:
  MBM_DenseMatrix(unsigned numRows, unsigned numCols);
  /// Header copy: dimensions, zeroTolerance and errorCode of other; data null.
  MBM_DenseMatrix(const MBM_DenseMatrix& other);
  MBM_DenseMatrix& operator=(const MBM_DenseMatrix&) = delete;
  ~MBM_DenseMatrix() override = default;

  std::string getClassName() const override { return "MBM_DenseMatrix"; }
  virtual unsigned getLeadingDimension() const { return numRows; }
  /// "Random" (values in [-1, 1]) or "Unit" (1.0 on the main diagonal); other texts change
  /// nothing. Reseeds the calling thread's generator for every pattern.
  virtual void fill(const std::string& pattern);

  /// Square and within zeroTolerance of the identity.
  bool isIdentityMatrix() const;

  /// y := alpha*op(A)*x + beta*y with A = *this; beta == 0 does not read y.
  void matVecMult(const MBM_DenseVector& x, MBM_DenseVector& y, bool transposed, double alpha,
                  double beta) const;
  /// C := alpha*op(A) + beta*op(B) with A = *this; op(A), op(B) and C of one shape.
  void matMatAdd(const MBM_DenseMatrix& B, MBM_DenseMatrix& C, bool transA, bool transB,
                 double alpha, double beta) const;
  /// D := alpha*op(S) with S = *this; not mirrored.
  void assignScaled(MBM_DenseMatrix& D, double alpha, bool transposed) const;
  /// D := S^T with S = *this.
  void assignTransposed(MBM_DenseMatrix& D) const;
  /// A := alpha*A; nothing at all when alpha == 1.
  void scaleInPlace(double alpha);

  /// When this is an off-diagonal block of a symmetric base, copies every window entry (i, j)
  /// unchanged to base (colOffset + j, rowOffset + i); otherwise nothing.
  void mirrorIntoSymmetricBase();

  double* data;
};
