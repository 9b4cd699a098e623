/*
 * Computes the acceleration of a rigid-body point in body axes, with a constant added along global
 * z, and the rows of its derivatives. The constructor fixes the point in body coordinates;
 * evaluateComponent sums the velocity and, if given, acceleration terms in global axes, then
 * rotates the sum with the shared body state, which must match q. The three row methods stay in
 * global axes and use local Jacobians, so they leave the work data of the last evaluation alone.
 */
#include "MBS_RefFrameMeasureRiBo_Acc.h"

#include "IO_DataModelBlock.h"
#include "MBM_DenseMatrix.h"
#include "MBS_BodyCommons.h"
#include "MBS_EulerParameterForms.h"

namespace {
// added along global +z before the rotation into body axes
const double fixedVerticalAcceleration = 9810.0;
}  // namespace

MBS_RefFrameMeasureRiBo_Acc::MBS_RefFrameMeasureRiBo_Acc(IO_DataModelBlock* block, MBS_Model* owner)
    : MBS_RefFrameMeasureRiBo(block, owner),
      measureLocation1(3, 0.0),
      localPoint1(3, 0.0),
      pointAcc(3, 0.0),
      work3a(3, 0.0),
      rateJacobian(3, 4, 0.0),
      jacobian(3, 4, 0.0) {
  if (block == nullptr) return;
  block->getValue("MeasureLocation_Body1", measureLocation1.data, IO_DOUBLE_VECTOR_3);
  if (block->isErrorOccured()) appendErrorString(block->getErrorString());
  // derivativeLevel is raised only for a usable measure; after an error or without a body it stays
  // as the base set it.
  if (isErrorOccured() || body() == nullptr) return;
  derivativeLevel = 2;
  toLocalPoint(body(), measureLocation1.data, localPoint1.data);
}

MBS_RefFrameMeasureRiBo_Acc::~MBS_RefFrameMeasureRiBo_Acc() = default;

double MBS_RefFrameMeasureRiBo_Acc::evaluateComponent(unsigned k, MBS_ModelPhysicalDofVector* q,
                                                      MBS_ModelPhysicalDofVector* qd,
                                                      MBS_ModelPhysicalDofVector* qdd) {
  unsigned b = 0;
  if (!bodyIndexOf(&b) || bodyCommons[0] == nullptr) return value;
  const double* p = rotationalData(q, b);
  const double* pd = rotationalData(qd, b);
  if (p == nullptr || pd == nullptr) return value;
  const double* u = localPoint1.data;
  double* a = pointAcc.data;
  // a = J(pd, u) pd
  double* Jd = rateJacobian.data;
  MBS_EulerParameterForms::rotatedVectorDerivative(pd, u, Jd);
  for (unsigned i = 0; i < 3; ++i)
    a[i] = Jd[i] * pd[0] + Jd[i + 3] * pd[1] + Jd[i + 6] * pd[2] + Jd[i + 9] * pd[3];
  // a += J(p, u) pdd + rdd when accelerations are given
  const double* rdd = translationalData(qdd, b);
  const double* pdd = rotationalData(qdd, b);
  double* w = work3a.data;
  // Both parts must be present; with just one of them neither is added.
  if (rdd != nullptr && pdd != nullptr) {
    double* J = jacobian.data;
    MBS_EulerParameterForms::rotatedVectorDerivative(p, u, J);
    for (unsigned i = 0; i < 3; ++i) {
      w[i] = J[i] * pdd[0] + J[i + 3] * pdd[1] + J[i + 6] * pdd[2] + J[i + 9] * pdd[3];
      a[i] += w[i] + rdd[i];
    }
  }
  // Stands outside the branch above, so it is also added without qdd: a point at rest reports 9810
  // along a body z axis that is aligned with global z.
  a[2] += fixedVerticalAcceleration;
  // value = (A^T a)_k
  bodyCommons[0]->formLaterTerms();
  const double* AT = bodyCommons[0]->AT.data;
  // a and w must be different arrays, since each component of w needs all three of a.
  for (unsigned i = 0; i < 3; ++i) w[i] = AT[i] * a[0] + AT[i + 3] * a[1] + AT[i + 6] * a[2];
  value = w[k];
  return value;
}

void MBS_RefFrameMeasureRiBo_Acc::componentRow_q(unsigned k, MBS_ModelPhysicalDofVector* qdd,
                                                 unsigned bodyIndex, MBM_DenseMatrix* out) const {
  if (!beginOwnRow(bodyIndex, out)) return;
  const double* pdd = rotationalData(qdd, bodyIndex);
  if (pdd == nullptr) return;
  // d(J(p, u) pdd)/dp = J(pdd, u)
  double J[12];
  // J is linear in its first argument and J(p, u) pdd is symmetric in p and pdd, so the two may
  // swap. In a scalar picture with J(p) = 2p, the product 2p pdd has the derivative 2 pdd =
  // J(pdd).
  MBS_EulerParameterForms::rotatedVectorDerivative(pdd, localPoint1.data, J);
  for (unsigned j = 0; j < 4; ++j) setRowEntry(out, 3 + j, J[k + 3 * j]);
}

void MBS_RefFrameMeasureRiBo_Acc::componentRow_qd(unsigned k, MBS_ModelPhysicalDofVector* qd,
                                                  unsigned bodyIndex, MBM_DenseMatrix* out) const {
  if (!beginOwnRow(bodyIndex, out)) return;
  const double* pd = rotationalData(qd, bodyIndex);
  if (pd == nullptr) return;
  // d(J(pd, u) pd)/dpd = 2 J(pd, u)
  double J[12];
  // pd enters twice, hence the factor 2: for the scalar J(pd) = 2 pd the product is 2 pd^2 and its
  // derivative 4 pd.
  MBS_EulerParameterForms::rotatedVectorDerivative(pd, localPoint1.data, J);
  for (unsigned j = 0; j < 4; ++j) setRowEntry(out, 3 + j, 2.0 * J[k + 3 * j]);
}

void MBS_RefFrameMeasureRiBo_Acc::componentRow_qdd(unsigned k, MBS_ModelPhysicalDofVector* q,
                                                   unsigned bodyIndex, MBM_DenseMatrix* out) const {
  if (!beginOwnRow(bodyIndex, out)) return;
  setRowEntry(out, k, 1.0);
  const double* p = rotationalData(q, bodyIndex);
  if (p == nullptr) return;
  double J[12];
  MBS_EulerParameterForms::rotatedVectorDerivative(p, localPoint1.data, J);
  for (unsigned j = 0; j < 4; ++j) setRowEntry(out, 3 + j, J[k + 3 * j]);
}
