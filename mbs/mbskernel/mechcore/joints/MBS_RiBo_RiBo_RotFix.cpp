#include "MBS_RiBo_RiBo_RotFix.h"

#include "IO_DataModelBlock.h"
#include "MBS_Body.h"
#include "MBS_EulerParameterForms.h"
#include "MBS_LockForms.h"

using Forms = MBS_LockForms;

MBS_RiBo_RiBo_RotFix::MBS_RiBo_RiBo_RotFix(IO_DataModelBlock* block, MBS_Model* model,
                                           unsigned constraintIndex, unsigned axisIndex,
                                           const MBS_ExtConstraint* sameBlock,
                                           ResidualTerms* termsSlot, double* columnSlot)
    : MBS_BodyBodyConstraint(block, model, constraintIndex, 1, sameBlock),
      initialAxisProduct(0.0),
      own(termsSlot != nullptr && columnSlot != nullptr ? nullptr : new OwnTerms{}),
      last(own != nullptr ? &own->terms : termsSlot),
      columns(own != nullptr ? own->columns : columnSlot),
      outputTerms{} {
  if (block == nullptr || !errorString.empty() || axisIndex > 2) return;
  const MBS_Body* body1 = bodies[0];
  const MBS_Body* body2 = bodies[1];
  const double* L = location.data;
  const double* r1 = body1->r0.data;
  const double* A1 = body1->A0.data;
  const double* r2 = body2->r0.data;
  const double* A2 = body2->A0.data;

  // s1 = A1^T (L - r1), s2 = A2^T (L - r2)
  Forms::toBodyFrame(r1, A1, L, localPointBody1());
  Forms::toBodyFrame(r2, A2, L, localPointBody2());

  // the two constraint axes other than the locked one: body 1 carries the first, body 2 the
  // second
  Forms::freeAxes(orientation.data, axisIndex, axisBody1(), axisBody2());
  // u1 = A1^T u, w2 = A2^T w; c0 = (A1 u1) . (A2 w2)
  Forms::rotateTransposed(A1, axisBody1(), localAxisBody1());
  Forms::rotateTransposed(A2, axisBody2(), localAxisBody2());
  Forms::rotate(A1, localAxisBody1(), axisBody1());
  Forms::rotate(A2, localAxisBody2(), axisBody2());
  initialAxisProduct = Forms::dot(axisBody1(), axisBody2());
  last->bodyIndex1 = bodyIndex1;
  last->bodyIndex2 = bodyIndex2;
  last->constraintIndex = constraintIndex;
  last->c0 = initialAxisProduct;

  pieces.emplace(this);
  Pieces& p = *pieces;
  setPieces(&p.CqT_1, &p.CqT_2, &p.CqTdT_1, &p.CqTdT_2, &p.CqTLe_q_11, &p.CqTLe_q_12, &p.CqTLe_q_21,
            &p.CqTLe_q_22);
  // the C_q^T blocks of rigid bodies beside the residual terms, formed with the row
  Forms::placeRigidColumn(CqT_1, columns, false);
  Forms::placeRigidColumn(CqT_2, columns + 4, false);
}

// the base's piece members point into pieces, destroyed before the other members
MBS_RiBo_RiBo_RotFix::~MBS_RiBo_RiBo_RotFix() { pieces.reset(); }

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

void MBS_RiBo_RiBo_RotFix::formRow(ResidualTerms& __restrict T, const double* __restrict p1,
                                   const double* __restrict A1, const double* __restrict p2,
                                   const double* __restrict A2, double* __restrict row,
                                   double* __restrict CqT) {
  // u = A1 u1, w = A2 w2; C = u . w - c0
  Forms::rotate(A1, T.u1, T.u);
  Forms::rotate(A2, T.w2, T.w);
  if (row != nullptr) row[0] = Forms::dot(T.u, T.w) - T.c0;
  // C_q^T: r1 = M(p1, u1) w, r2 = M(p2, w2) u
  Forms::mTimes(p1, T.u1, T.w, CqT);
  Forms::mTimes(p2, T.w2, T.u, CqT + 4);
}

bool MBS_RiBo_RiBo_RotFix::jacobianBlocks(JacobianBlocks* B) const {
  if (CqTLe_q_11 == nullptr || CqTLe_q_12 == nullptr || CqTLe_q_21 == nullptr ||
      CqTLe_q_22 == nullptr || CqTdT_1 == nullptr || CqTdT_2 == nullptr || commons != nullptr)
    return false;
  const JacobianBlocks found{Forms::blockValues(CqTLe_q_11->blocks[1][1], 4, 4),
                             Forms::blockValues(CqTLe_q_12->blocks[1][1], 4, 4),
                             Forms::blockValues(CqTLe_q_21->blocks[1][1], 4, 4),
                             Forms::blockValues(CqTLe_q_22->blocks[1][1], 4, 4),
                             Forms::blockValues(CqTdT_1->blocks[1], 4, 1),
                             Forms::blockValues(CqTdT_2->blocks[1], 4, 1)};
  for (double* values : {found.rr11, found.rr12, found.rr21, found.rr22, found.r1, found.r2})
    if (values == nullptr) return false;
  *B = found;
  return true;
}

void MBS_RiBo_RiBo_RotFix::formJacobian(const ResidualTerms& T, const double* p1, const double* A1,
                                        const double* p2, const double* A2, const double* pd1,
                                        const double* pd2, double l, const JacobianBlocks& B) {
  // u = A1 u1, w = A2 w2
  double u[3], w[3];
  Forms::rotate(A1, T.u1, u);
  Forms::rotate(A2, T.w2, w);
  // 11: rr = lambda H(u1, w); 22: rr = lambda H(w2, u)
  Forms::scaledHMatrix(l, T.u1, w, B.rr11);
  Forms::scaledHMatrix(l, T.w2, u, B.rr22);
  // 12: rr = lambda M(p1, u1) M(p2, w2)^T; 21: its transpose
  double M1[12], M2[12];
  Forms::mMatrix(p1, T.u1, M1);
  Forms::mMatrix(p2, T.w2, M2);
  for (int k = 0; k < 4; ++k)
    for (int m = 0; m < 4; ++m)
      B.rr12[k + 4 * m] = l * (M1[k] * M2[m] + M1[k + 4] * M2[m + 4] + M1[k + 8] * M2[m + 8]);
  Forms::transpose<4, 4>(B.rr12, B.rr21);
  // C_q^T-dot: r1 = M(p1, u1) (M(p2, w2)^T pd2) + M(pd1, u1) w,
  // r2 = M(p2, w2) (M(p1, u1)^T pd1) + M(pd2, w2) u
  double wd[3], first[4], second[4];
  Forms::mTransposedProduct(M2, pd2, wd);
  Forms::mProduct(M1, wd, first);
  Forms::mTimes(pd1, T.u1, w, second);
  for (int k = 0; k < 4; ++k) B.r1[k] = first[k] + second[k];
  Forms::mTransposedProduct(M1, pd1, wd);
  Forms::mProduct(M2, wd, first);
  Forms::mTimes(pd2, T.w2, u, second);
  for (int k = 0; k < 4; ++k) B.r2[k] = first[k] + second[k];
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
  formRow(*last, p1, A1, p2, A2, row, columns);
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
  const double* localPoints[2] = {localPointBody1(), localPointBody2()};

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
      Forms::mTimes(p, localAxisBody1(), w, B);
    else
      Forms::mTimes(p, localAxisBody2(), u, B);
    Forms::rotationTorque(p, B, lambdaL, N);

    const double zero[3] = {0.0, 0.0, 0.0};
    Forms::writeReaction(point, zero, N, outputs[k]);
  }
}
