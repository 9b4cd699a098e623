/*
 * Locks one rotation of a body against the ground with a single row: an axis carried by the body
 * must keep its initial dot product with an axis fixed in space. The constructor stores both axes,
 * the reference product and the joint point in the body frame. Each residual call turns the body
 * axis with the current Euler parameters, and the result output derives the torque from the same
 * axes and the row's multiplier.
 */
#include "MBS_RiBo_Ground_RotFix.h"

#include "IO_DataModelBlock.h"
#include "MBS_Body.h"
#include "MBS_EulerParameterForms.h"
#include "MBS_LockForms.h"
#include "MBS_RiBo_Ground_RotFix_CqT.h"
#include "MBS_RiBo_Ground_RotFix_CqTLe_q.h"
#include "MBS_RiBo_Ground_RotFix_CqTdT.h"

using Forms = MBS_LockForms;

MBS_RiBo_Ground_RotFix::MBS_RiBo_Ground_RotFix(IO_DataModelBlock* block, MBS_Model* model,
                                               unsigned constraintIndex, unsigned axisIndex,
                                               const MBS_ExtConstraint* sameBlock)
    : MBS_SingleBodyConstraint(block, model, constraintIndex, sameBlock),
      localAxisBody1(3, 0.0),
      axisBody1(3, 0.0),
      groundAxis(3, 0.0),
      localPointBody1(3, 0.0),
      initialAxisProduct(0.0) {
  // On these returns no pieces are set and the axes stay zero.
  if (block == nullptr || !errorString.empty() || axisIndex > 2) return;
  const MBS_Body* body1 = bodies[0];
  const double* L = location.data;
  const double* r1 = body1->r0.data;
  const double* A1 = body1->A0.data;

  // s1 = A1^T (L - r1)
  Forms::toBodyFrame(r1, A1, L, localPointBody1.data);

  // the two constraint axes other than the locked one: the body carries the first, space the
  // second
  Forms::freeAxes(orientation.data, axisIndex, axisBody1.data, groundAxis.data);
  // u1 = A1^T u; c0 = (A1 u1) . w0
  Forms::rotateTransposed(A1, axisBody1.data, localAxisBody1.data);
  // axisBody1 is formed again from the stored local axis, so that c0 comes from the same product
  // as the residual and the row starts at zero.
  Forms::rotate(A1, localAxisBody1.data, axisBody1.data);
  initialAxisProduct = Forms::dot(axisBody1.data, groundAxis.data);

  setPieces(new MBS_RiBo_Ground_RotFix_CqT(this), new MBS_RiBo_Ground_RotFix_CqTdT(this),
            new MBS_RiBo_Ground_RotFix_CqTLe_q(this));
}

MBS_RiBo_Ground_RotFix::~MBS_RiBo_Ground_RotFix() { deletePieces(); }

void MBS_RiBo_Ground_RotFix::getAndUpdateConstraints(double /*t*/, MBS_ModelPhysicalDofVector* q,
                                                     MBS_ModelPhysicalDofVector* /*qd*/,
                                                     MBS_ModelPhysicalDofVector* /*qdd*/,
                                                     MBS_ModelConstraintDofVector* c) {
  double* row = Forms::rows(c, constraintIndex);
  const double* p1 = Forms::group(q, bodyIndex, 1);
  if (row == nullptr || p1 == nullptr) return;
  // u = A1 u1; C = u . w0 - c0
  double A1[9];
  MBS_EulerParameterForms::rotationMatrix(p1, A1);
  Forms::rotate(A1, localAxisBody1.data, axisBody1.data);
  // Example with u along x, w0 along y and c0 = 0: turning the body 0.1 rad about z gives C = sin
  // 0.1, about 0.0998, while turning it about x or y alone leaves C at 0.
  row[0] = Forms::dot(axisBody1.data, groundAxis.data) - initialAxisProduct;
}

// Only the first four vectors are filled, since the other side of the joint is the ground.
void MBS_RiBo_Ground_RotFix::getConstraintForcesAndTorques4ResultFile(
    MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector*, MBS_ModelPhysicalDofVector*,
    MBS_ModelConstraintDofVector* lambda, MBM_DenseVector* b1, MBM_DenseVector* b2,
    MBM_DenseVector* b3, MBM_DenseVector* b4, MBM_DenseVector*, MBM_DenseVector*, MBM_DenseVector*,
    MBM_DenseVector*) {
  const double* r1 = Forms::group(q, bodyIndex, 0);
  const double* p1 = Forms::group(q, bodyIndex, 1);
  if (r1 == nullptr || p1 == nullptr) return;
  const double lambdaL = Forms::multiplier(lambda, constraintIndex);

  // point = r1 + A(p1) s1
  double point[3];
  Forms::bodyPoint(r1, p1, localPointBody1.data, point);
  // N = -1/2 G(p1) B lambda, B = M(p1, u1) w0
  double B[4], N[3];
  // B is the gradient of the row by the Euler parameters; the constant c0 does not contribute.
  Forms::mTimes(p1, localAxisBody1.data, groundAxis.data, B);
  Forms::rotationTorque(p1, B, lambdaL, N);

  // The row does not depend on the body's position, so the joint transmits a torque and no force.
  const double zero[3] = {0.0, 0.0, 0.0};
  MBM_DenseVector* outputs[4] = {b1, b2, b3, b4};
  Forms::writeReaction(point, zero, N, outputs);
}
