#pragma once

#include "MBM_DenseMatrix_ExternalDatas.h"
#include "MBM_DenseStandAloneVector.h"
#include "MBM_GeneralDenseMatrix.h"

class MBM_DenseMatrix;
class MBM_DenseVector;

/// Euler-parameter workspace embedded by value in every kernel object that works with
/// rotations. e = (e0, e1, e2, e3), e0 the scalar part; matrices column-major. All storage is
/// allocated by the constructor; no operation allocates, and every operation writes the
/// members it uses before reading them. One object serves one call at a time.
class MBS_KinematicsScratch {
 public:
  MBS_KinematicsScratch();
  MBS_KinematicsScratch(const MBS_KinematicsScratch&) = delete;
  MBS_KinematicsScratch& operator=(const MBS_KinematicsScratch&) = delete;
  ~MBS_KinematicsScratch();

  /// The one workspace of the objects whose calls on it never overlap: the matrix pieces,
  /// which compute their blocks without it, and the external constraints, which use it while
  /// the model is built. One instance per thread serves them all instead of one per object, so
  /// models built in different threads at once never share it.
  static MBS_KinematicsScratch& shared();

  /// e0..e3 of the rotation matrix R (3 x 3, R(i, j) = R[i + j*ld]) into out->data[0..3].
  static void eulerParametersFromRotationMatrix(unsigned ld, const double* R, MBM_DenseVector* out);
  /// The same; *branch = 1..4, the component computed from the square root (e0, e1, e2, e3).
  static void eulerParametersFromRotationMatrixWithCase(unsigned ld, const double* R,
                                                        MBM_DenseStandAloneVector* out,
                                                        unsigned* branch);

  /// ed = Gbar(e)^T omega / (2 N), N = e.e: the rates of body-fixed angular velocity omega (3)
  /// that keep N unchanged; out has 4 values.
  void eulerParameterRatesFromAngularVelocity(const double* omega, const double* e,
                                              MBM_DenseVector* out);
  /// target (3 x 4) = d(A(e)^T v)/de with v = (a, b, c); a view into a symmetric matrix also
  /// gets the mirrored entries.
  void multiplyGMatrixDerivative(const double* e, double a, double b, double c,
                                 MBM_DenseMatrix* target);
  /// out = A^T (x - y) over n = 3 values (n is clipped to 3; values beyond n count as 0).
  void transformVector(int n, const double* x, const double* y, MBM_DenseMatrix* A,
                       MBM_DenseVector* out);

  MBM_DenseMatrix_ExternalDatas externalData1;
  MBM_DenseMatrix_ExternalDatas externalData2;
  MBM_GeneralDenseMatrix matrix3x3;   ///< 3 x 3
  MBM_DenseStandAloneVector vector4;  ///< 4: (omega, 0) of the rate conversion
  MBM_GeneralDenseMatrix matrix4x4;   ///< 4 x 4: inverse of [2 Gbar(e); e^T]
  MBM_GeneralDenseMatrix matrix3x3b;  ///< 3 x 3
  MBM_DenseStandAloneVector vector3;  ///< 3: x - y of transformVector
  MBM_GeneralDenseMatrix matrix4x3;   ///< 4 x 3: W(k, i) = d(A^T v)_i/de_k
};
