#pragma once

class MBM_DenseMatrix;

// Scratch of the dense matrix-matrix product, owned by whoever multiplies, so that products
// never allocate. Plain data, copied bitwise; its contents between calls mean nothing.
struct MBM_MatMultWorkspace {
  /// C := alpha*op(A)*op(B) + beta*C; beta == 0 does not read C. 3x3 products use Laderman's
  /// 23 multiplications, 4x3 times 3x4 and the 3x3 diagonal cases are written out.
  void matMatMult(const MBM_DenseMatrix& A, const MBM_DenseMatrix& B, MBM_DenseMatrix& C,
                  bool transA, bool transB, double alpha, double beta);

  /// the 23 intermediate products of the 3x3 scheme
  double m[23];
};
