/*
 * Sets up a body with rigid motion plus modal coordinates and evaluates its velocity-dependent,
 * elastic and damping forces. The constructor turns the block into a parameter object, derives the
 * initial state from it, then creates the commons and matrix pieces that the force methods read. A
 * failed read leaves the body without them, which is why those methods test for null after
 * clearing their output. Each force method overwrites this body's part of the output vector, so
 * summing the terms is left to the caller.
 */
#include "MBS_FlexBody_Full.h"

#include <algorithm>

#include "IO_DataModelBlock.h"
#include "MBM_DenseSubVector.h"
#include "MBS_FlexBody_Full_Commons.h"
#include "MBS_FlexBody_Full_Matrix.h"
#include "MBS_FlexBody_Full_Parameter.h"
#include "MBS_Model.h"
#include "MBS_ModelPhysicalDofVector.h"

namespace {

void setToZero(MBM_DenseVector* v) {
  if (v == nullptr || v->data == nullptr) return;
  std::fill(v->data, v->data + v->size, 0.0);
}

}  // namespace

// The mode count 1 given to the base is provisional; the count from the parameter object replaces
// it before the state vectors are sized here.
MBS_FlexBody_Full::MBS_FlexBody_Full(IO_DataModelBlock* block, MBS_Model* owner, unsigned bodyIndex)
    : MBS_Body(block, owner, bodyIndex, 1), flexParameter(nullptr), innerConstraintValue(nullptr) {
  if (block == nullptr) return;
  auto* p = new MBS_FlexBody_Full_Parameter(block);
  // The error text is copied before the object is deleted, and the parameter pointers are set only
  // after this check, so neither can dangle.
  if (!p->getErrorString().empty()) {
    appendErrorString(p->getErrorString());
    delete p;
    return;
  }
  flexParameter = p;
  parameter = p;
  numFlexDof = p->numModes;
  // With 2 modes this gives 9 entries, the modes at 7 and 8. Only the first seven are filled
  // below, so the modes start undeformed and at rest.
  initialPositions.allocate(7 + numFlexDof, 0.0);
  initialVelocities.allocate(7 + numFlexDof, 0.0);
  // the centre-of-mass note of the conversion reaches the status output
  if (!p->warningText.empty() && owner != nullptr)
    static_cast<MBS_Item*>(owner)->appendErrorString(block->getErrorString() + p->warningText +
                                                     "\n");

  std::copy(p->locationCenterMass.data, p->locationCenterMass.data + 3, initialPositions.data);
  std::copy(p->initialVelocity.data, p->initialVelocity.data + 3, initialVelocities.data);
  MBM_DenseSubVector eView(4, 3, initialPositions);
  const double* A = p->orientation.data;
  MBS_KinematicsScratch::eulerParametersFromRotationMatrix(3, A, &eView);
  const double* e = eView.data;
  // Whatever the start values miss of unit length becomes c0, so the inner constraint holds
  // exactly at the start; e = (1, 0, 0, 0) gives 0.
  normalizationOffset = (((-1.0 + e[0] * e[0]) + e[1] * e[1]) + e[2] * e[2]) + e[3] * e[3];
  const double* wg = p->initialOmega.data;
  double omegaBody[3];
  // Column j of A times the global vector, that is A^T wg: for a quarter turn about z, wg = (1, 0,
  // 0) becomes (0, -1, 0) in body axes.
  for (unsigned j = 0; j < 3; ++j)
    omegaBody[j] = A[3 * j] * wg[0] + A[3 * j + 1] * wg[1] + A[3 * j + 2] * wg[2];
  MBM_DenseSubVector edView(4, 3, initialVelocities);
  kinematics.eulerParameterRatesFromAngularVelocity(omegaBody, e, &edView);
  if (isErrorOccured()) return;

  commons = new MBS_FlexBody_Full_Commons(this, p);
  stiffnessMatrix = new MBS_FlexBody_Full_StiffMatrix(this);
  dampingMatrix = new MBS_FlexBody_Full_DampingMatrix(this);
  // the piece list order is read by position: 101, 102, 103, 104, 105, 106, 107
  massMatrix = new MBS_FlexBody_Full_MassMatrix(this);
  MQdd_q = new MBS_FlexBody_Full_MQdd_q(this);
  Qvv_q = new MBS_FlexBody_Full_Qvv_q(this);
  Qvv_qd = new MBS_FlexBody_Full_Qvv_qd(this);
  CqLi_q = new MBS_FlexBody_Full_CqLi_q(this);
  Kq_q = new MBS_FlexBody_Full_Kq_q(this);
  Dqd_qd = new MBS_FlexBody_Full_Dqd_qd(this);
  pieceList = {massMatrix, MQdd_q, Qvv_q, Qvv_qd, CqLi_q, Kq_q, Dqd_qd};
  innerCqT = new MBS_FlexBody_Full_CqT(this);
  innerCqTdT = new MBS_FlexBody_Full_CqTdT(this);
  innerConstraintValue = new MBM_DenseStandAloneVector(numInnerConstraintDof, 0.0);
  updateFrameFromState();
}

// pieceList and flexParameter only repeat pointers deleted here, so they must not be deleted as
// well.
MBS_FlexBody_Full::~MBS_FlexBody_Full() {
  delete commons;
  delete massMatrix;
  delete stiffnessMatrix;
  delete dampingMatrix;
  delete MQdd_q;
  delete Qvv_q;
  delete Qvv_qd;
  delete CqLi_q;
  delete Kq_q;
  delete Dqd_qd;
  delete innerCqT;
  delete innerCqTdT;
  delete innerConstraintValue;
  delete parameter;
}

// Both state arguments go unread: the result belongs to the state the commons were last updated
// for. The translational entries keep the zeros written first.
void MBS_FlexBody_Full::getVelInertiaForces(MBS_ModelPhysicalDofVector*,
                                            MBS_ModelPhysicalDofVector*,
                                            MBS_ModelPhysicalDofVector* out) {
  if (out == nullptr || bodyIndex >= out->bodyViews.size()) return;
  setToZero(out->bodyViews[bodyIndex]);
  if (commons == nullptr) return;
  const auto& c = *static_cast<const MBS_FlexBody_Full_Commons*>(commons);
  double* r = out->rotationalViews[bodyIndex]->data;
  double* f = out->flexibleViews[bodyIndex]->data;
  const double* w = c.omegaBar.data;
  double s[3];
  for (unsigned i = 0; i < 3; ++i) s[i] = c.Jomega.data[i] + (c.itf ? c.ItfQd.data[i] : 0.0);
  // r = -B^T Jdot omega - 2 Bd^T s
  for (unsigned k = 0; k < 4; ++k) {
    double v = 0.0;
    for (unsigned i = 0; i < 3; ++i)
      v -= c.Gbar2.data[i + 3 * k] * c.Jdotomega.data[i] + 2.0 * c.GbarEd2.data[i + 3 * k] * s[i];
    r[k] = v;
  }
  // f = C omega - 2 Itfdot^T omega
  const unsigned n = c.n;
  // C is n x 3 by columns, so with n = 2 mode 1 reads entries 1, 3 and 5.
  for (unsigned j = 0; j < n; ++j) {
    double v = c.C.data[j] * w[0] + c.C.data[j + n] * w[1] + c.C.data[j + 2 * n] * w[2];
    if (c.itf)
      for (unsigned a = 0; a < 3; ++a) v -= 2.0 * c.wtf->Itfdot.data[a + 3 * j] * w[a];
    f[j] = v;
  }
}

void MBS_FlexBody_Full::getElasticForces(MBS_ModelPhysicalDofVector* q,
                                         MBS_ModelPhysicalDofVector* out) {
  if (out == nullptr || bodyIndex >= out->bodyViews.size()) return;
  setToZero(out->bodyViews[bodyIndex]);
  if (q == nullptr || stiffnessMatrix == nullptr) return;
  const MBM_DenseStandAloneMatrix* K = stiffnessMatrix->blocks[2][2];
  const double* x = q->flexibleViews[bodyIndex]->data;
  double* y = out->flexibleViews[bodyIndex]->data;
  // Only the diagonal of K is used, at stride n + 1: entries 0, 4 and 8 for three modes.
  // Off-diagonal stiffness would be ignored.
  for (unsigned i = 0; i < numFlexDof; ++i) y[i] = K->data[i * (numFlexDof + 1)] * x[i];
}

void MBS_FlexBody_Full::getDampingForces(MBS_ModelPhysicalDofVector* qd,
                                         MBS_ModelPhysicalDofVector* out) {
  if (out == nullptr || bodyIndex >= out->bodyViews.size()) return;
  setToZero(out->bodyViews[bodyIndex]);
  if (qd == nullptr || dampingMatrix == nullptr) return;
  const MBM_DenseStandAloneMatrix* D = dampingMatrix->blocks[2][2];
  const double* x = qd->flexibleViews[bodyIndex]->data;
  double* y = out->flexibleViews[bodyIndex]->data;
  // D is likewise taken as diagonal, so each modal rate damps only its own mode.
  for (unsigned i = 0; i < numFlexDof; ++i) y[i] = D->data[i * (numFlexDof + 1)] * x[i];
}
