#include "MBS_RiBo_RiBo_TransFix.h"

#include "IO_DataModelBlock.h"
#include "MBS_Body.h"
#include "MBS_EulerParameterForms.h"
#include "MBS_LockForms.h"
#include "MBS_ModelPhysicalDofVector.h"

using Forms = MBS_LockForms;

namespace {

// a = A1 d1; b2 = A2 u2; rP2 = r2 + b2; w = rP2 - r1 into the lock's members; returns a . w - s1
double updateOffsetTerms(MBS_RiBo_RiBo_TransFix* lock, const double* r1, const double* A1,
                         const double* r2, const double* A2) {
  Forms::rotate(A1, lock->localAxisBody1(), lock->axisBody1());
  Forms::rotate(A2, lock->localPointBody2(), lock->rotatedPointBody2());
  for (int i = 0; i < 3; ++i) {
    lock->pointBody2()[i] = r2[i] + lock->rotatedPointBody2()[i];
    lock->pointOffset()[i] = lock->pointBody2()[i] - r1[i];
  }
  return Forms::dot(lock->axisBody1(), lock->pointOffset()) - lock->axisOffsetBody1;
}

}  // namespace

MBS_RiBo_RiBo_TransFix::MBS_RiBo_RiBo_TransFix(IO_DataModelBlock* block, MBS_Model* model,
                                               unsigned constraintIndex, unsigned direction,
                                               const MBS_ExtConstraint* sameBlock,
                                               ResidualTerms* termsSlot, double* columnSlot)
    : MBS_BodyBodyConstraint(block, model, constraintIndex, 1, sameBlock),
      initialResidual(0.0),
      axisOffsetBody1(0.0),
      own(termsSlot != nullptr && columnSlot != nullptr ? nullptr : new OwnTerms{}),
      last(own != nullptr ? &own->terms : termsSlot),
      columns(own != nullptr ? own->columns : columnSlot),
      outputTerms{} {
  if (block == nullptr || !errorString.empty() || direction > 2) return;
  if (!hasRequiredLocation(block)) return;

  const MBS_Body* body1 = bodies[0];
  const MBS_Body* body2 = bodies[1];
  const double* L = location.data;
  const double* r1 = body1->r0.data;
  const double* A1 = body1->A0.data;
  const double* r2 = body2->r0.data;
  const double* A2 = body2->A0.data;
  const double* ok = orientation.data + 3 * direction;

  // u1 = A1^T (L - r1), u2 = A2^T (L - r2), d1 = A1^T o_k, s1 = d1 . u1
  Forms::toBodyFrame(r1, A1, L, localPointBody1());
  Forms::toBodyFrame(r2, A2, L, localPointBody2());
  Forms::rotateTransposed(A1, ok, localAxisBody1());
  axisOffsetBody1 = Forms::dot(localAxisBody1(), localPointBody1());

  // c0 = a . w - s1 with a = A1 d1, w = r2 + A2 u2 - r1
  initialResidual = updateOffsetTerms(this, r1, A1, r2, A2);
  last->bodyIndex1 = bodyIndex1;
  last->bodyIndex2 = bodyIndex2;
  last->constraintIndex = constraintIndex;
  last->s1 = axisOffsetBody1;
  last->c0 = initialResidual;

  pieces.emplace(this);
  Pieces& p = *pieces;
  setPieces(&p.CqT_1, &p.CqT_2, &p.CqTdT_1, &p.CqTdT_2, &p.CqTLe_q_11, &p.CqTLe_q_12, &p.CqTLe_q_21,
            &p.CqTLe_q_22);
  // the C_q^T blocks of rigid bodies beside the residual terms, formed with the row
  Forms::placeRigidColumn(CqT_1, columns, true);
  Forms::placeRigidColumn(CqT_2, columns + 7, true);
}

// the base's piece members point into pieces, destroyed before the other members
MBS_RiBo_RiBo_TransFix::~MBS_RiBo_RiBo_TransFix() { pieces.reset(); }

bool MBS_RiBo_RiBo_TransFix::formAxisAndOffset(const MBS_ModelPhysicalDofVector* q, double* a,
                                               double* w) const {
  const double* x4[4];
  if (!bodyCoordinates(q, x4)) return false;
  const double *r1 = x4[0], *p1 = x4[1], *r2 = x4[2], *p2 = x4[3];
  double A1[9], A2[9], b2[3];
  MBS_EulerParameterForms::rotationMatrix(p1, A1);
  MBS_EulerParameterForms::rotationMatrix(p2, A2);
  // a = A1 d1, w = r2 + A2 u2 - r1
  Forms::rotate(A1, last->d1, a);
  Forms::rotate(A2, last->u2, b2);
  for (int i = 0; i < 3; ++i) w[i] = r2[i] + b2[i] - r1[i];
  return true;
}

bool MBS_RiBo_RiBo_TransFix::bodyCoordinates(const MBS_ModelPhysicalDofVector* v,
                                             const double** x) const {
  if (v == nullptr) return false;
  const MBM_DenseStandAloneVector* whole = v->wholeVector;
  const double* values = whole != nullptr ? whole->data : nullptr;
  if (values != nullptr && last->wholeSize != 0 && whole->size == last->wholeSize &&
      v->bodyViews.size() == last->bodyCount) {
    x[0] = values + last->first1;
    x[1] = x[0] + 3;
    x[2] = values + last->first2;
    x[3] = x[2] + 3;
    return true;
  }
  x[0] = Forms::group(v, last->bodyIndex1, 0);
  x[1] = Forms::group(v, last->bodyIndex1, 1);
  x[2] = Forms::group(v, last->bodyIndex2, 0);
  x[3] = Forms::group(v, last->bodyIndex2, 1);
  if (x[0] == nullptr || x[1] == nullptr || x[2] == nullptr || x[3] == nullptr) return false;
  // the views are windows into the whole vector; the first indices hold for vectors of its
  // layout when each body's translations are followed by its Euler parameters
  if (values != nullptr && x[1] == x[0] + 3 && x[3] == x[2] + 3) {
    last->first1 = static_cast<unsigned>(x[0] - values);
    last->first2 = static_cast<unsigned>(x[2] - values);
    last->wholeSize = whole->size;
    last->bodyCount = static_cast<unsigned>(v->bodyViews.size());
  }
  return true;
}

void MBS_RiBo_RiBo_TransFix::formRow(ResidualTerms& __restrict T, const double* __restrict r1,
                                     const double* __restrict p1, const double* __restrict A1,
                                     const double* __restrict r2, const double* __restrict p2,
                                     const double* __restrict A2, double* __restrict row,
                                     double* __restrict CqT) {
  // a = A1 d1; b2 = A2 u2; rP2 = r2 + b2; w = rP2 - r1; C = a . w - s1 - c0
  double* a = T.a;
  double* w = T.w;
  double* b2 = T.b2;
  double* rP2 = T.rP2;
  Forms::rotate(A1, T.d1, a);
  Forms::rotate(A2, T.u2, b2);
  for (int i = 0; i < 3; ++i) {
    rP2[i] = r2[i] + b2[i];
    w[i] = rP2[i] - r1[i];
  }
  if (row != nullptr) row[0] = Forms::dot(a, w) - T.s1 - T.c0;
  // C_q^T: t1 = -a, r1 = M(p1, d1) w; t2 = a, r2 = M(p2, u2) a
  for (int i = 0; i < 3; ++i) {
    CqT[i] = -a[i];
    CqT[7 + i] = a[i];
  }
  Forms::mTimes(p1, T.d1, w, CqT + 3);
  Forms::mTimes(p2, T.u2, a, CqT + 10);
}

bool MBS_RiBo_RiBo_TransFix::jacobianBlocks(JacobianBlocks* B) const {
  if (CqTLe_q_11 == nullptr || CqTLe_q_12 == nullptr || CqTLe_q_21 == nullptr ||
      CqTLe_q_22 == nullptr || CqTdT_1 == nullptr || CqTdT_2 == nullptr || commons != nullptr)
    return false;
  const JacobianBlocks found{Forms::blockValues(CqTLe_q_11->blocks[0][1], 3, 4),
                             Forms::blockValues(CqTLe_q_11->blocks[1][0], 4, 3),
                             Forms::blockValues(CqTLe_q_11->blocks[1][1], 4, 4),
                             Forms::blockValues(CqTLe_q_12->blocks[1][0], 4, 3),
                             Forms::blockValues(CqTLe_q_12->blocks[1][1], 4, 4),
                             Forms::blockValues(CqTLe_q_21->blocks[0][1], 3, 4),
                             Forms::blockValues(CqTLe_q_21->blocks[1][1], 4, 4),
                             Forms::blockValues(CqTLe_q_22->blocks[1][1], 4, 4),
                             Forms::blockValues(CqTdT_1->blocks[0], 3, 1),
                             Forms::blockValues(CqTdT_1->blocks[1], 4, 1),
                             Forms::blockValues(CqTdT_2->blocks[0], 3, 1),
                             Forms::blockValues(CqTdT_2->blocks[1], 4, 1)};
  for (double* values : {found.tr11, found.rt11, found.rr11, found.rt12, found.rr12, found.tr21,
                         found.rr21, found.rr22, found.t1, found.r1, found.t2, found.r2})
    if (values == nullptr) return false;
  *B = found;
  return true;
}

void MBS_RiBo_RiBo_TransFix::formJacobian(const ResidualTerms& T, const double* r1,
                                          const double* p1, const double* A1, const double* r2,
                                          const double* p2, const double* A2, const double* rd1,
                                          const double* pd1, const double* rd2, const double* pd2,
                                          double l, const JacobianBlocks& B) {
  // a = A1 d1, w = r2 + A2 u2 - r1
  double a[3], w[3], b2[3];
  Forms::rotate(A1, T.d1, a);
  Forms::rotate(A2, T.u2, b2);
  for (int i = 0; i < 3; ++i) w[i] = r2[i] + b2[i] - r1[i];
  double M1[12], M2[12];
  Forms::mMatrix(p1, T.d1, M1);
  Forms::mMatrix(p2, T.u2, M2);
  // 11: tr = -lambda M(p1, d1)^T, rt = -lambda M(p1, d1), rr = lambda H(d1, w)
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 4; ++k) {
      B.tr11[i + 3 * k] = -l * M1[k + 4 * i];
      B.rt11[k + 4 * i] = -l * M1[k + 4 * i];
    }
  Forms::scaledHMatrix(l, T.d1, w, B.rr11);
  // 12: rt = lambda M(p1, d1), rr = (lambda M(p1, d1)) M(p2, u2)^T; 21: their transposes
  double* rt = B.rt12;
  for (int k = 0; k < 12; ++k) rt[k] = l * M1[k];
  for (int k = 0; k < 4; ++k)
    for (int m = 0; m < 4; ++m)
      B.rr12[k + 4 * m] = rt[k] * M2[m] + rt[k + 4] * M2[m + 4] + rt[k + 8] * M2[m + 8];
  Forms::transpose<4, 3>(B.rt12, B.tr21);
  Forms::transpose<4, 4>(B.rr12, B.rr21);
  // 22: rr = lambda H(u2, a)
  Forms::scaledHMatrix(l, T.u2, a, B.rr22);
  // C_q^T-dot: t1 = -ad, t2 = ad, ad = M(p1, d1)^T pd1;
  // r1 = M(pd1, d1) w + M(p1, d1) wd, wd = rd2 + M(p2, u2)^T pd2 - rd1;
  // r2 = M(pd2, u2) a + M(p2, u2) ad
  double ad[3], wd[3], first[4], second[4];
  Forms::mTransposedProduct(M1, pd1, ad);
  for (int i = 0; i < 3; ++i) B.t1[i] = -ad[i];
  Forms::mTransposedProduct(M2, pd2, wd);
  for (int i = 0; i < 3; ++i) wd[i] += rd2[i] - rd1[i];
  Forms::mTimes(pd1, T.d1, w, first);
  Forms::mProduct(M1, wd, second);
  for (int k = 0; k < 4; ++k) B.r1[k] = first[k] + second[k];
  for (int i = 0; i < 3; ++i) B.t2[i] = ad[i];
  Forms::mTimes(pd2, T.u2, a, first);
  Forms::mProduct(M2, ad, second);
  for (int k = 0; k < 4; ++k) B.r2[k] = first[k] + second[k];
}

void MBS_RiBo_RiBo_TransFix::getAndUpdateConstraints(double /*t*/, MBS_ModelPhysicalDofVector* q,
                                                     MBS_ModelPhysicalDofVector* /*qd*/,
                                                     MBS_ModelPhysicalDofVector* /*qdd*/,
                                                     MBS_ModelConstraintDofVector* c) {
  double* row = Forms::rows(c, last->constraintIndex);
  const double* x4[4];
  if (!bodyCoordinates(q, x4)) return;
  double A1[9], A2[9];
  MBS_EulerParameterForms::rotationMatrix(x4[1], A1);
  MBS_EulerParameterForms::rotationMatrix(x4[3], A2);
  formRow(*last, x4[0], x4[1], A1, x4[2], x4[3], A2, row, columns);
}

void MBS_RiBo_RiBo_TransFix::getConstraintForcesAndTorques4ResultFile(
    MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector*, MBS_ModelPhysicalDofVector*,
    MBS_ModelConstraintDofVector* lambda, MBM_DenseVector* b1, MBM_DenseVector* b2,
    MBM_DenseVector* b3, MBM_DenseVector* b4, MBM_DenseVector* b5, MBM_DenseVector* b6,
    MBM_DenseVector* b7, MBM_DenseVector* b8) {
  double a[3], w[3];
  if (!formAxisAndOffset(q, a, w)) return;
  const double lambdaL = Forms::multiplier(lambda, constraintIndex);
  MBM_DenseVector* outputs[2][4] = {{b1, b2, b3, b4}, {b5, b6, b7, b8}};
  const unsigned indices[2] = {bodyIndex1, bodyIndex2};
  const double* localPoints[2] = {outputPointBody1(), outputPointBody2()};

  for (int k = 0; k < 2; ++k) {
    const double* r = Forms::group(q, indices[k], 0);
    const double* p = Forms::group(q, indices[k], 1);
    const double* u = localPoints[k];
    // C_q^T blocks of the body: T = -a, P = M(p1, d1) w (body 1); T = a, P = M(p2, u2) a
    double T[3], P[4];
    for (int i = 0; i < 3; ++i) T[i] = k == 0 ? -a[i] : a[i];
    if (k == 0)
      Forms::mTimes(p, localAxisBody1(), w, P);
    else
      Forms::mTimes(p, localPointBody2(), a, P);

    // point = r + A(p) u; F = -T lambda; N = 1/2 G(p) (M(p, u) T - P) lambda
    double point[3], force[3], N[3];
    Forms::bodyPoint(r, p, u, point);
    for (int i = 0; i < 3; ++i) force[i] = -T[i] * lambdaL;
    Forms::pointMoment(p, u, T, P, lambdaL, N);
    Forms::writeReaction(point, force, N, outputs[k]);
  }
}
