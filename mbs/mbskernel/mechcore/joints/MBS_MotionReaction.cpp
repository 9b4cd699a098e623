/*
 * Turns the gradient of a one-row motion constraint into Jacobian blocks, and such blocks together
 * with the row's multiplier into the joint force and torque on one body. Both functions are static
 * and keep no state between calls. The blocks follow one layout throughout: three translation
 * entries in block 0 and four Euler parameter entries in block 1.
 */
#include "MBS_MotionReaction.h"

#include "MBM_DenseStandAloneMatrix.h"
#include "MBM_DenseVector.h"
#include "MBM_GeneralDenseMatrix.h"
#include "MBS_EulerParameterForms.h"
#include "MBS_General_CqT.h"
#include "MBS_LockForms.h"
#include "MBS_ModelPhysicalDofVector.h"

void MBS_MotionReaction::copyMeasureRow(const MBM_GeneralDenseMatrix& row, MBS_General_CqT* piece) {
  MBM_DenseStandAloneMatrix* const* blocks = piece->blocks;
  if (blocks[0] != nullptr && blocks[0]->numRows >= 3)
    for (unsigned i = 0; i < 3; ++i) blocks[0]->data[i] = row.data[i];
  // Entries 3 to 6 of the row belong to the Euler parameters, so the block's entry 0 comes from
  // row.data[3].
  if (blocks[1] != nullptr && blocks[1]->numRows >= 4)
    for (unsigned i = 0; i < 4; ++i) blocks[1]->data[i] = row.data[3 + i];
}

void MBS_MotionReaction::bodyReaction(MBS_ModelPhysicalDofVector* q, unsigned bodyIndex,
                                      const double* u, const MBS_General_CqT* CqT, double lambda,
                                      MBM_DenseVector* point, MBM_DenseVector* force,
                                      MBM_DenseVector* torquePoint, MBM_DenseVector* torque) {
  const double* r = MBS_LockForms::group(q, bodyIndex, 0);
  const double* p = MBS_LockForms::group(q, bodyIndex, 1);
  if (r == nullptr || p == nullptr) return;

  // x = r + A(p) u
  double A[9], x[3];
  MBS_EulerParameterForms::rotationMatrix(p, A);
  for (int i = 0; i < 3; ++i) x[i] = r[i] + A[i] * u[0] + A[i + 3] * u[1] + A[i + 6] * u[2];

  const double* Cr = nullptr;
  const double* Cp = nullptr;
  // Without a piece both pointers stay null; F and N then come out as zero but are still written
  // with the point.
  if (CqT != nullptr) {
    if (CqT->blocks[0] != nullptr && CqT->blocks[0]->numRows >= 3) Cr = CqT->blocks[0]->data;
    if (CqT->blocks[1] != nullptr && CqT->blocks[1]->numRows >= 4) Cp = CqT->blocks[1]->data;
  }

  // F = -lambda Cr
  double F[3] = {0.0, 0.0, 0.0};
  if (Cr != nullptr)
    for (int i = 0; i < 3; ++i) F[i] = -lambda * Cr[i];

  // N = 1/4 (2G(p)) (B^T Cr - Cp) lambda = 1/2 G(p) (B^T Cr - Cp) lambda
  double y[4] = {0.0, 0.0, 0.0, 0.0};
  // B^T Cr is the share of the p-gradient that a force at x produces by itself. If Cp equals it, y
  // vanishes and N is zero: only a couple beyond that force remains.
  if (Cr != nullptr) {
    double B[12];
    MBS_EulerParameterForms::rotatedVectorDerivative(p, u, B);
    for (int k = 0; k < 4; ++k)
      y[k] = B[3 * k] * Cr[0] + B[3 * k + 1] * Cr[1] + B[3 * k + 2] * Cr[2];
  }
  if (Cp != nullptr)
    for (int k = 0; k < 4; ++k) y[k] -= Cp[k];
  for (int k = 0; k < 4; ++k) y[k] *= 0.5 * lambda;
  double N[3];
  MBS_EulerParameterForms::gTimes(p, y, N);

  MBM_DenseVector* outputs[4] = {point, force, torquePoint, torque};
  MBS_LockForms::writeReaction(x, F, N, outputs);
}
