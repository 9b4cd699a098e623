/*
 * Couples the turning of two bodies, each about its own axis, in one constraint row weighted by
 * two multipliers. The constructor checks and normalises the axes, converts the gear points to
 * body coordinates and sets both angle functions before it creates the pieces. Each residual
 * evaluation computes the two reduced angles, advances their wrap counters and combines both into
 * the row, which therefore depends on earlier calls as well as on q. The result output turns the
 * multiplier into one torque per body and leaves the counters alone.
 */
#include "MBS_RiBo_RiBo_GearJoint.h"

#include <cmath>

#include "IO_DataModelBlock.h"
#include "IO_OutputManager.h"
#include "IO_StatusOutput.h"
#include "MBS_Body.h"
#include "MBS_LockForms.h"
#include "MBS_Model.h"
#include "MBS_RiBo_RiBo_GearJoint_CqTLe_q_11.h"
#include "MBS_RiBo_RiBo_GearJoint_CqTLe_q_22.h"
#include "MBS_RiBo_RiBo_GearJoint_CqT_1.h"
#include "MBS_RiBo_RiBo_GearJoint_CqT_2.h"
#include "MBS_RiBo_RiBo_GearJoint_CqTdT_1.h"
#include "MBS_RiBo_RiBo_GearJoint_CqTdT_2.h"

using Forms = MBS_LockForms;

namespace {

const double kPi = 3.141592653589793;

// One body's wrap state after an evaluation with angle a; a NaN angle leaves it
// as it was.
void advanceWrap(double a, double tolerance, double* angle, double* previous, bool* wasNonNegative,
                 int* count) {
  // A stored NaN would also spoil the next call, whose jump would be NaN and never count as a
  // wrap. The row of the present call still becomes NaN.
  if (std::isnan(a)) return;
  *previous = *angle;
  *angle = a;
  // The angle lies in [-pi/2, pi/2], so passing the limit shows as a jump of nearly pi, while a
  // sign change around zero is a small step. With a tolerance of pi/20 the threshold is 0.95 pi,
  // about 2.98: going from 1.55 to -1.55 jumps by 3.1 and counts, going from 0.1 to -0.1 jumps by
  // 0.2 and does not.
  const bool wrapped = std::fabs(*previous - a) > kPi - tolerance;
  // Falling through -pi/2 brings the angle back near +pi/2, and the lower count keeps the sum
  // continuous: from -1.56 to 1.56 the total goes from -1.56 to 1.56 - 3.14 = -1.58.
  if (a >= 0.0 && !*wasNonNegative && wrapped) --*count;
  // The mirror case at +pi/2. Both tests need the sign of the previous call, so the flag is
  // updated after them.
  if (a < 0.0 && *wasNonNegative && wrapped) ++*count;
  *wasNonNegative = a >= 0.0;
}

}  // namespace

MBS_RiBo_RiBo_GearJoint::MBS_RiBo_RiBo_GearJoint(IO_DataModelBlock* block, MBS_Model* model,
                                                 unsigned constraintIndex)
    : MBS_BodyBodyConstraint(block, model, constraintIndex, 1),
      multiplier1(1.0),
      multiplier2(1.0),
      gearAxis1(3, 0.0),
      gearAxis2(3, 0.0),
      gearPointInBody1(3, 0.0),
      gearPointInBody2(3, 0.0),
      initialRotationIsIdentity1(false),
      initialRotationIsIdentity2(false),
      gearAngle1(0.0),
      gearAngle2(0.0),
      previousGearAngle1(0.0),
      previousGearAngle2(0.0),
      angleWasNonNegative1(true),
      angleWasNonNegative2(true),
      wrapCount1(0),
      wrapCount2(0),
      wrapTolerance(kPi / 20.0),
      relativeEulerParameters1(4, 0.0),
      relativeEulerParameters2(4, 0.0) {
  if (block == nullptr || !errorString.empty()) return;
  // every key is read, whatever happened to the ones before
  double location1[3] = {0.0, 0.0, 0.0}, location2[3] = {0.0, 0.0, 0.0};
  double multipliers[2] = {1.0, 1.0};
  block->getValue("LocationBody1", location1, IO_DOUBLE_VECTOR_3);
  block->getValue("LocationBody2", location2, IO_DOUBLE_VECTOR_3);
  block->getValue("VectorBody1", gearAxis1.data, IO_DOUBLE_VECTOR_3);
  block->getValue("VectorBody2", gearAxis2.data, IO_DOUBLE_VECTOR_3);
  block->getValue("Multiplier", multipliers, IO_DOUBLE_VECTOR_2);
  if (block->isErrorOccured()) {
    appendErrorString(block->getErrorString());
    return;
  }
  // Both axes are checked before either result is acted on, so a block with two bad axes gets a
  // text for each.
  const bool axis1Valid = checkAxis(block, gearAxis1, "VectorBody1");
  const bool axis2Valid = checkAxis(block, gearAxis2, "VectorBody2");
  if (!axis1Valid || !axis2Valid) return;
  // Relies on the check above, and has to come before the angle functions are set so that they
  // receive unit axes.
  normalizeAxis(block, &gearAxis1, "VectorBody1");
  normalizeAxis(block, &gearAxis2, "VectorBody2");

  const MBS_Body* body1 = bodies[0];
  const MBS_Body* body2 = bodies[1];
  // The row does not use these points; the result output places the reaction there.
  Forms::toBodyFrame(body1->r0.data, body1->A0.data, location1, gearPointInBody1.data);
  Forms::toBodyFrame(body2->r0.data, body2->A0.data, location2, gearPointInBody2.data);
  multiplier1 = multipliers[0];
  multiplier2 = multipliers[1];
  angleFunction1.set(gearAxis1.data, multiplier1, body1->A0.data);
  // The minus sign of the second term goes into the factor, so the result output can treat both
  // bodies with the same formula. The residual writes out its multipliers and the minus itself.
  angleFunction2.set(gearAxis2.data, -multiplier2, body2->A0.data);
  initialRotationIsIdentity1 = angleFunction1.initialRotationIsIdentity;
  initialRotationIsIdentity2 = angleFunction2.initialRotationIsIdentity;

  // The angle functions must be set by now, because the 11 piece copies its function on
  // construction. The two null entries are the mixed second derivatives, which vanish since each
  // term of the row depends on one body only.
  setPieces(new MBS_RiBo_RiBo_GearJoint_CqT_1(this), new MBS_RiBo_RiBo_GearJoint_CqT_2(this),
            new MBS_RiBo_RiBo_GearJoint_CqTdT_1(this), new MBS_RiBo_RiBo_GearJoint_CqTdT_2(this),
            new MBS_RiBo_RiBo_GearJoint_CqTLe_q_11(this), nullptr, nullptr,
            new MBS_RiBo_RiBo_GearJoint_CqTLe_q_22(this));
}

MBS_RiBo_RiBo_GearJoint::~MBS_RiBo_RiBo_GearJoint() { deletePieces(); }

bool MBS_RiBo_RiBo_GearJoint::checkAxis(IO_DataModelBlock* block,
                                        const MBM_DenseStandAloneVector& axis, const char* key) {
  const double* v = axis.data;
  // The rule is about the sum, not the length: (0, 0, 2) passes and is normalised later, the zero
  // vector is refused, and so is (1, -1, 0).
  const double sum = (v[0] + v[1]) + v[2];
  // the sum is not finite when a component is not
  if (std::isfinite(sum) && sum != 0.0) return true;
  appendErrorString(block->getErrorString() + "ERROR: Gear-Constraint <" + identifier +
                    ">: the components of " + key + " must be finite and must not sum to zero!\n");
  return false;
}

void MBS_RiBo_RiBo_GearJoint::normalizeAxis(IO_DataModelBlock* block,
                                            MBM_DenseStandAloneVector* axis, const char* key) {
  double* v = axis->data;
  const double length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  // The squares of very small components can underflow to zero; the axis then stays as read
  // instead of being divided by zero.
  if (!(length > 0.0)) return;
  for (unsigned i = 0; i < 3; ++i) v[i] /= length;
  // Small deviations are scaled away silently: a length of 1.000001 gives no message, 1.01 does.
  if (std::fabs(1.0 - length) < 1e-5) return;
  // straight to the status output: any text of the gear's, even in the model's error text,
  // drops the gear
  if (owner == nullptr || owner->outputManager == nullptr ||
      owner->outputManager->statusOutput == nullptr)
    return;
  owner->outputManager->statusOutput->writeStatusMessage(
      block->getErrorString() + "WARNING: Key <" + key + "> of Gear-Constraint <" + identifier +
      "> is not a unit vector (its length differs from 1 by 1e-5 or more), so the gear uses it "
      "normalised! Please check your input file!\n");
}

void MBS_RiBo_RiBo_GearJoint::getAndUpdateConstraints(double /*t*/, MBS_ModelPhysicalDofVector* q,
                                                      MBS_ModelPhysicalDofVector* /*qd*/,
                                                      MBS_ModelPhysicalDofVector* /*qdd*/,
                                                      MBS_ModelConstraintDofVector* c) {
  double* row = Forms::rows(c, constraintIndex);
  const double* e1 = Forms::group(q, bodyIndex1, 1);
  const double* e2 = Forms::group(q, bodyIndex2, 1);
  // Returning before advanceWrap keeps a call without coordinates from counting as an evaluation.
  if (row == nullptr || e1 == nullptr || e2 == nullptr) return;
  const double a1 = angleFunction1.angle(e1, &relativeEulerParameters1);
  const double a2 = angleFunction2.angle(e2, &relativeEulerParameters2);
  advanceWrap(a1, wrapTolerance, &gearAngle1, &previousGearAngle1, &angleWasNonNegative1,
              &wrapCount1);
  advanceWrap(a2, wrapTolerance, &gearAngle2, &previousGearAngle2, &angleWasNonNegative2,
              &wrapCount2);
  // The counts must already belong to a1 and a2. With multipliers 1 and 2, counts 1 and 0, a1 =
  // -1.5 and a2 = 0.82, the row is (3.1416 - 1.5) - 1.64, about 0.0016.
  row[0] = (wrapCount1 * kPi + a1) * multiplier1 - (wrapCount2 * kPi + a2) * multiplier2;
}

void MBS_RiBo_RiBo_GearJoint::getConstraintForcesAndTorques4ResultFile(
    MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector*, MBS_ModelPhysicalDofVector*,
    MBS_ModelConstraintDofVector* lambda, MBM_DenseVector* b1, MBM_DenseVector* b2,
    MBM_DenseVector* b3, MBM_DenseVector* b4, MBM_DenseVector* b5, MBM_DenseVector* b6,
    MBM_DenseVector* b7, MBM_DenseVector* b8) {
  const double lambdaG = Forms::multiplier(lambda, constraintIndex);
  MBM_DenseVector* outputs[2][4] = {{b1, b2, b3, b4}, {b5, b6, b7, b8}};
  const unsigned indices[2] = {bodyIndex1, bodyIndex2};
  const double* localPoints[2] = {gearPointInBody1.data, gearPointInBody2.data};
  const MBS_GearAngle* functions[2] = {&angleFunction1, &angleFunction2};
  MBM_DenseStandAloneVector* extracted[2] = {&relativeEulerParameters1, &relativeEulerParameters2};

  for (int k = 0; k < 2; ++k) {
    const double* r = Forms::group(q, indices[k], 0);
    const double* e = Forms::group(q, indices[k], 1);
    // Each body is skipped on its own, so the other one still gets its four outputs.
    if (r == nullptr || e == nullptr) continue;
    double point[3], row[4], torque[3];
    Forms::bodyPoint(r, e, localPoints[k], point);
    // The branch is requested for this e, so the row belongs to the q passed in and not to the
    // last residual; the null arguments leave out the rate.
    functions[k]->rowAndRate(e, nullptr, functions[k]->branchAt(e, extracted[k]), row, nullptr);
    Forms::rotationTorque(e, row, lambdaG, torque);
    // The gear row does not depend on the positions of the bodies, so it transmits no force.
    const double zero[3] = {0.0, 0.0, 0.0};
    Forms::writeReaction(point, zero, torque, outputs[k]);
  }
}
