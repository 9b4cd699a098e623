/*
 * Supplies the neutral defaults of a unit vector and the arithmetic shared by line-of-sight kinds.
 * The default evaluation reports success without writing, and the default velocity derivative is
 * zero. The helpers build on each other: bodyPoint places a body-fixed point in global
 * coordinates, the difference of two such points is normalised by unitLineOfSight, and
 * lineOfSightDerivative differentiates that result. Both of the latter apply the same minimum
 * length, so a direction that is refused also gets no derivative.
 */
#include "MBS_3DUnitVector.h"

#include <cmath>

#include "MBM_DenseMatrix.h"
#include "MBM_GeneralDenseMatrix.h"
#include "MBS_Body.h"
#include "MBS_EulerParameterForms.h"

MBS_3DUnitVector::MBS_3DUnitVector() : direction(3, 0.0), norm(0.0), productWorkspace() {}

MBS_3DUnitVector::~MBS_3DUnitVector() = default;

bool MBS_3DUnitVector::getUnitVector(MBS_ModelPhysicalDofVector*, MBS_ModelPhysicalDofVector*,
                                     MBM_DenseVector*) {
  return true;
}

void MBS_3DUnitVector::getUnitVector_q(MBS_ModelPhysicalDofVector*, MBS_ModelPhysicalDofVector*,
                                       unsigned, MBM_DenseMatrix*) {}

void MBS_3DUnitVector::getUnitVector_qd(MBS_ModelPhysicalDofVector*, MBS_ModelPhysicalDofVector*,
                                        unsigned, MBM_DenseMatrix* out) {
  setZero(out);
}

// Rejects a norm of NaN too, since the comparison is then false; the constructor's norm of 0 gives
// |1 - 0| = 1 and fails.
bool MBS_3DUnitVector::isUnitNorm() const { return std::fabs(1.0 - norm) < 1e-5; }

void MBS_3DUnitVector::setZero(MBM_DenseMatrix* out) {
  if (out == nullptr) return;
  for (unsigned j = 0; j < out->numCols; ++j)
    for (unsigned i = 0; i < out->numRows; ++i) out->setValue(i, j, 0.0);
}

void MBS_3DUnitVector::bodyPoint(const double* r, const double* p, const double* u, double* A,
                                 double* P) {
  MBS_EulerParameterForms::rotationMatrix(p, A);
  // A is stored by columns, so u = (1, 0, 0) adds its first column, A[0..2], to r.
  for (unsigned i = 0; i < 3; ++i) P[i] = r[i] + A[i] * u[0] + A[i + 3] * u[1] + A[i + 6] * u[2];
}

bool MBS_3DUnitVector::unitLineOfSight(const MBM_DenseStandAloneVector& d, double minLength,
                                       MBM_DenseVector* out) {
  const double l = MBM_DenseVector::euclideanNorm(&d, nullptr);
  // The negated test also catches a NaN length; for minLength >= 0 it keeps the division below
  // away from zero.
  if (!(l > minLength)) return false;
  // out = d / l
  d.scaleAndAddVector(*out, 1.0 / l, 0.0);
  return true;
}

void MBS_3DUnitVector::lineOfSightDerivative(
    const MBM_DenseStandAloneVector& lineOfSight, double minLength, double s, const double* p,
    const double* u, MBM_GeneralDenseMatrix* pointDerivative, MBM_GeneralDenseMatrix* inverseLength,
    MBM_GeneralDenseMatrix* outerProduct, MBM_GeneralDenseMatrix* projection,
    MBM_GeneralDenseMatrix* pointJacobian, MBM_DenseMatrix* out) {
  // coincident points keep the previous direction, whose derivative is zero
  const double l = MBM_DenseVector::euclideanNorm(&lineOfSight, nullptr);
  if (!(l > minLength)) return;
  MBS_EulerParameterForms::rotatedVectorDerivative(p, u, pointDerivative->data);
  const double* Ju = pointDerivative->data;
  const double* d = lineOfSight.data;
  // For d = (3, 0, 4), l2 = 25, inv = 0.2 and inv3 = 0.008, so P[0] = 0.2 - 9 * 0.008 = 0.128.
  const double l2 = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
  const double inv = std::pow(l2, -0.5);
  const double inv3 = std::pow(l2, -1.5);
  double* I = inverseLength->data;
  double* O = outerProduct->data;
  double* P = projection->data;
  double* J = pointJacobian->data;
  // projection = I/l - d d^T/l^3 = (I - e e^T)/l
  for (unsigned i = 0; i < 3; ++i) I[i + 3 * i] = inv;
  for (unsigned j = 0; j < 3; ++j) {
    for (unsigned i = 0; i < 3; ++i) {
      O[i + 3 * j] = d[i] * d[j] * inv3;
      P[i + 3 * j] = I[i + 3 * j] - O[i + 3 * j];
    }
  }
  // pointJacobian = s [I | Ju]
  for (unsigned i = 0; i < 3; ++i) J[i + 3 * i] = s;
  // Offset 9 skips the three translation columns of three rows; the 12 entries of Ju fill columns
  // 3 to 6.
  for (unsigned k = 0; k < 12; ++k) J[9 + k] = s * Ju[k];
  // out = projection * pointJacobian
  for (unsigned j = 0; j < 7; ++j) {
    for (unsigned i = 0; i < 3; ++i) {
      const double x = P[i] * J[3 * j] + P[i + 3] * J[3 * j + 1] + P[i + 6] * J[3 * j + 2];
      out->setValue(i, j, x);
    }
  }
}
