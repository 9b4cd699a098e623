#include "MBS_RiBo_RiBo_RotFix.h"

#include "IO_DataModelBlock.h"
#include "MBS_Body.h"
#include "MBS_EulerParameterForms.h"
#include "MBS_LockForms.h"
#include "MBS_RiBo_RiBo_RotFix_CqT_1.h"
#include "MBS_RiBo_RiBo_RotFix_CqT_2.h"
#include "MBS_RiBo_RiBo_RotFix_CqTLe_q_11.h"
#include "MBS_RiBo_RiBo_RotFix_CqTLe_q_12.h"
#include "MBS_RiBo_RiBo_RotFix_CqTLe_q_21.h"
#include "MBS_RiBo_RiBo_RotFix_CqTLe_q_22.h"
#include "MBS_RiBo_RiBo_RotFix_CqTdT_1.h"
#include "MBS_RiBo_RiBo_RotFix_CqTdT_2.h"

using Forms = MBS_LockForms;

MBS_RiBo_RiBo_RotFix::MBS_RiBo_RiBo_RotFix(IO_DataModelBlock* block, MBS_Model* model,
                                           unsigned constraintIndex, unsigned axisIndex)
    : MBS_BodyBodyConstraint(block, model, constraintIndex, 1),
      localAxisBody1(3, nullptr),
      localAxisBody2(3, nullptr),
      axisBody1(3, nullptr),
      axisBody2(3, nullptr),
      localPointBody1(3, outputTerms),
      localPointBody2(3, outputTerms + 3),
      initialAxisProduct(0.0),
      ownTerms(new ResidualTerms{}),
      last(ownTerms.get()),
      outputTerms{} {
  pointViewsAtTerms();
  if (block == nullptr || !errorString.empty() || axisIndex > 2) return;
  const MBS_Body* body1 = bodies[0];
  const MBS_Body* body2 = bodies[1];
  const double* L = location.data;
  const double* r1 = body1->r0.data;
  const double* A1 = body1->A0.data;
  const double* r2 = body2->r0.data;
  const double* A2 = body2->A0.data;

  // s1 = A1^T (L - r1), s2 = A2^T (L - r2)
  Forms::toBodyFrame(r1, A1, L, localPointBody1.data);
  Forms::toBodyFrame(r2, A2, L, localPointBody2.data);

  // the two constraint axes other than the locked one: body 1 carries the first, body 2 the
  // second
  Forms::freeAxes(orientation.data, axisIndex, axisBody1.data, axisBody2.data);
  // u1 = A1^T u, w2 = A2^T w; c0 = (A1 u1) . (A2 w2)
  Forms::rotateTransposed(A1, axisBody1.data, localAxisBody1.data);
  Forms::rotateTransposed(A2, axisBody2.data, localAxisBody2.data);
  Forms::rotate(A1, localAxisBody1.data, axisBody1.data);
  Forms::rotate(A2, localAxisBody2.data, axisBody2.data);
  initialAxisProduct = Forms::dot(axisBody1.data, axisBody2.data);
  last->bodyIndex1 = bodyIndex1;
  last->bodyIndex2 = bodyIndex2;
  last->constraintIndex = constraintIndex;
  last->c0 = initialAxisProduct;

  // the 21 piece transposes the blocks of the 12 piece
  auto* piece12 = new MBS_RiBo_RiBo_RotFix_CqTLe_q_12(this);
  setPieces(new MBS_RiBo_RiBo_RotFix_CqT_1(this), new MBS_RiBo_RiBo_RotFix_CqT_2(this),
            new MBS_RiBo_RiBo_RotFix_CqTdT_1(this), new MBS_RiBo_RiBo_RotFix_CqTdT_2(this),
            new MBS_RiBo_RiBo_RotFix_CqTLe_q_11(this), piece12,
            new MBS_RiBo_RiBo_RotFix_CqTLe_q_21(this, piece12),
            new MBS_RiBo_RiBo_RotFix_CqTLe_q_22(this));
  // the C_q^T blocks of rigid bodies beside the residual terms, formed with the row
  Forms::placeRigidColumn(CqT_1, last->CqT1, false);
  Forms::placeRigidColumn(CqT_2, last->CqT2, false);
}

MBS_RiBo_RiBo_RotFix::~MBS_RiBo_RiBo_RotFix() { deletePieces(); }

void MBS_RiBo_RiBo_RotFix::pointViewsAtTerms() {
  localAxisBody1.data = last->u1;
  localAxisBody2.data = last->w2;
  axisBody1.data = last->u;
  axisBody2.data = last->w;
}

void MBS_RiBo_RiBo_RotFix::placeTerms(ResidualTerms* slot) {
  if (slot == nullptr || slot == last) return;
  *slot = *last;
  last = slot;
  pointViewsAtTerms();
  if (CqT_1 != nullptr && CqT_1->formedWithRows) Forms::placeRigidColumn(CqT_1, last->CqT1, false);
  if (CqT_2 != nullptr && CqT_2->formedWithRows) Forms::placeRigidColumn(CqT_2, last->CqT2, false);
  ownTerms.reset();
}

bool MBS_RiBo_RiBo_RotFix::formAxes(const MBS_ModelPhysicalDofVector* q, double* u,
                                    double* w) const {
  const double* p1 = Forms::group(q, last->bodyIndex1, 1);
  const double* p2 = Forms::group(q, last->bodyIndex2, 1);
  if (p1 == nullptr || p2 == nullptr) return false;
  // u = A1 u1, w = A2 w2
  Forms::rotateBy(p1, last->u1, u);
  Forms::rotateBy(p2, last->w2, w);
  return true;
}

void MBS_RiBo_RiBo_RotFix::formRow(ResidualTerms& T, const double* p1, const double* A1,
                                   const double* p2, const double* A2, double* row) {
  // u = A1 u1, w = A2 w2; C = u . w - c0
  Forms::rotate(A1, T.u1, T.u);
  Forms::rotate(A2, T.w2, T.w);
  if (row != nullptr) row[0] = Forms::dot(T.u, T.w) - T.c0;
  // C_q^T: r1 = M(p1, u1) w, r2 = M(p2, w2) u
  Forms::mTimes(p1, T.u1, T.w, T.CqT1);
  Forms::mTimes(p2, T.w2, T.u, T.CqT2);
}

void MBS_RiBo_RiBo_RotFix::getAndUpdateConstraints(double /*t*/, MBS_ModelPhysicalDofVector* q,
                                                   MBS_ModelPhysicalDofVector* /*qd*/,
                                                   MBS_ModelPhysicalDofVector* /*qdd*/,
                                                   MBS_ModelConstraintDofVector* c) {
  double* row = Forms::rows(c, last->constraintIndex);
  const double* p1 = Forms::group(q, last->bodyIndex1, 1);
  const double* p2 = Forms::group(q, last->bodyIndex2, 1);
  if (p1 == nullptr || p2 == nullptr) return;
  double A1[9], A2[9];
  MBS_EulerParameterForms::rotationMatrix(p1, A1);
  MBS_EulerParameterForms::rotationMatrix(p2, A2);
  formRow(*last, p1, A1, p2, A2, row);
}

void MBS_RiBo_RiBo_RotFix::getConstraintForcesAndTorques4ResultFile(
    MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector*, MBS_ModelPhysicalDofVector*,
    MBS_ModelConstraintDofVector* lambda, MBM_DenseVector* b1, MBM_DenseVector* b2,
    MBM_DenseVector* b3, MBM_DenseVector* b4, MBM_DenseVector* b5, MBM_DenseVector* b6,
    MBM_DenseVector* b7, MBM_DenseVector* b8) {
  double u[3], w[3];
  if (!formAxes(q, u, w)) return;
  const double lambdaL = Forms::multiplier(lambda, constraintIndex);
  MBM_DenseVector* outputs[2][4] = {{b1, b2, b3, b4}, {b5, b6, b7, b8}};
  const unsigned indices[2] = {bodyIndex1, bodyIndex2};
  const double* localPoints[2] = {localPointBody1.data, localPointBody2.data};

  for (int k = 0; k < 2; ++k) {
    const double* r = Forms::group(q, indices[k], 0);
    const double* p = Forms::group(q, indices[k], 1);
    if (r == nullptr) continue;
    // point = r + A(p) s
    double point[3];
    Forms::bodyPoint(r, p, localPoints[k], point);
    // B = C_p^T: M(p1, u1) w for body 1, M(p2, w2) u for body 2; N = -1/2 G(p) B lambda
    double B[4], N[3];
    if (k == 0)
      Forms::mTimes(p, localAxisBody1.data, w, B);
    else
      Forms::mTimes(p, localAxisBody2.data, u, B);
    Forms::rotationTorque(p, B, lambdaL, N);

    const double zero[3] = {0.0, 0.0, 0.0};
    Forms::writeReaction(point, zero, N, outputs[k]);
  }
}
