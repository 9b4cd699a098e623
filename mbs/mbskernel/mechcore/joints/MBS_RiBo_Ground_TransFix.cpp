/*
 * Holds one coordinate of a body's attachment point, measured along an axis fixed in space, at its
 * initial value. The constructor converts the global location to body coordinates, stores the axis
 * and the starting residual, and then creates the three matrix pieces, which read these members
 * through the lock pointer. Each residual evaluation rebuilds the point from q and leaves it in
 * the lock's members, while the result output computes a point of its own and does not touch them.
 */
#include "MBS_RiBo_Ground_TransFix.h"

#include "IO_DataModelBlock.h"
#include "MBS_Body.h"
#include "MBS_EulerParameterForms.h"
#include "MBS_LockForms.h"
#include "MBS_RiBo_Ground_TransFix_CqT.h"
#include "MBS_RiBo_Ground_TransFix_CqTLe_q.h"
#include "MBS_RiBo_Ground_TransFix_CqTdT.h"

using Forms = MBS_LockForms;

namespace {

// A1 u1 and rP1 = r1 + A1 u1 into the lock's members; returns g . rP1 - gL
double updatePointTerms(MBS_RiBo_Ground_TransFix* lock, const double* r1, const double* A1) {
  // The rotated vector has to be stored first because the next line builds the point from it.
  Forms::rotate(A1, lock->localPointBody1.data, lock->rotatedPointBody1.data);
  for (int i = 0; i < 3; ++i) lock->pointBody1.data[i] = r1[i] + lock->rotatedPointBody1.data[i];
  return Forms::dot(lock->groundAxis.data, lock->pointBody1.data) - lock->axisDotLocation;
}

}  // namespace

MBS_RiBo_Ground_TransFix::MBS_RiBo_Ground_TransFix(IO_DataModelBlock* block, MBS_Model* model,
                                                   unsigned constraintIndex, unsigned direction,
                                                   const MBS_ExtConstraint* sameBlock)
    : MBS_SingleBodyConstraint(block, model, constraintIndex, sameBlock),
      axisDotLocation(0.0),
      initialResidual(0.0),
      groundAxis(3, 0.0),
      localPointBody1(3, 0.0),
      pointBody1(3, 0.0),
      rotatedPointBody1(3, 0.0),
      outputPointBody1(3, 0.0) {
  // Direction 2 already takes entries 6 to 8 of the orientation, so a larger one is turned away
  // before it is used as an index. A lock that returns here has no pieces.
  if (block == nullptr || !errorString.empty() || direction > 2) return;
  if (!hasRequiredLocation(block)) return;

  const MBS_Body* body1 = bodies[0];
  const double* L = location.data;
  const double* r1 = body1->r0.data;
  const double* A1 = body1->A0.data;

  // u1 = A1^T (L - r1); g = column k; gL = L . g
  Forms::toBodyFrame(r1, A1, L, localPointBody1.data);
  for (int i = 0; i < 3; ++i) {
    outputPointBody1.data[i] = localPointBody1.data[i];
    // Each axis is three consecutive entries, so direction 1 takes entries 3, 4 and 5.
    groundAxis.data[i] = orientation.data[3 * direction + i];
  }
  // Must be set before updatePointTerms runs, which subtracts it. As the point starts at L, c0
  // then holds little more than rounding error.
  axisDotLocation = Forms::dot(L, groundAxis.data);
  // c0 = g . (r1 + A1 u1) - gL
  initialResidual = updatePointTerms(this, r1, A1);

  // The pieces come last because the constructor of the CqTLe_q piece already reads u1 and g.
  setPieces(new MBS_RiBo_Ground_TransFix_CqT(this), new MBS_RiBo_Ground_TransFix_CqTdT(this),
            new MBS_RiBo_Ground_TransFix_CqTLe_q(this));
}

MBS_RiBo_Ground_TransFix::~MBS_RiBo_Ground_TransFix() { deletePieces(); }

void MBS_RiBo_Ground_TransFix::getAndUpdateConstraints(double /*t*/, MBS_ModelPhysicalDofVector* q,
                                                       MBS_ModelPhysicalDofVector* /*qd*/,
                                                       MBS_ModelPhysicalDofVector* /*qdd*/,
                                                       MBS_ModelConstraintDofVector* c) {
  double* row = Forms::rows(c, constraintIndex);
  const double* r1 = Forms::group(q, bodyIndex, 0);
  const double* p1 = Forms::group(q, bodyIndex, 1);
  // With a group or the row missing, both c and the stored point keep their earlier values.
  if (row == nullptr || r1 == nullptr || p1 == nullptr) return;

  // C = g . rP1 - gL - c0, rP1 = r1 + A1 u1
  double A1[9];
  MBS_EulerParameterForms::rotationMatrix(p1, A1);
  // With g = (0, 0, 1), a location at height 2 and the point now at height 2.5, the row is 0.5 -
  // c0.
  row[0] = updatePointTerms(this, r1, A1) - initialResidual;
}

void MBS_RiBo_Ground_TransFix::getConstraintForcesAndTorques4ResultFile(
    MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector*, MBS_ModelPhysicalDofVector*,
    MBS_ModelConstraintDofVector* lambda, MBM_DenseVector* b1, MBM_DenseVector* b2,
    MBM_DenseVector* b3, MBM_DenseVector* b4, MBM_DenseVector*, MBM_DenseVector*, MBM_DenseVector*,
    MBM_DenseVector*) {
  const double* r1 = Forms::group(q, bodyIndex, 0);
  const double* p1 = Forms::group(q, bodyIndex, 1);
  if (r1 == nullptr || p1 == nullptr) return;
  const double lambdaL = Forms::multiplier(lambda, constraintIndex);
  const double* g = groundAxis.data;
  const double* u = outputPointBody1.data;

  // point = r1 + A(p1) u; F = -g lambda
  double point[3], force[3];
  Forms::bodyPoint(r1, p1, u, point);
  // The sign is opposite to the block g in C_q^T: for g = (1, 0, 0) and a multiplier of 3 the
  // force is (-3, 0, 0).
  for (int i = 0; i < 3; ++i) force[i] = -g[i] * lambdaL;
  // N = 1/2 G(p1) (M(p1, u) g - P) lambda with P = M(p1, u1) g, the rotation block of C_q^T
  double P[4], N[3];
  Forms::mTimes(p1, localPointBody1.data, g, P);
  // u and u1 are set to the same coordinates in the constructor, so M(p1, u) g and P cancel; a
  // moment would appear only if the output point were moved away from the attachment point.
  Forms::pointMoment(p1, u, g, P, lambdaL, N);

  MBM_DenseVector* outputs[4] = {b1, b2, b3, b4};
  Forms::writeReaction(point, force, N, outputs);
}
