#pragma once

#include <string>

#include "MBM_DenseStandAloneVector.h"
#include "MBS_BodyBodyConstraint.h"
#include "MBS_GearAngle.h"

class IO_DataModelBlock;
class MBM_DenseVector;
class MBS_Model;
class MBS_ModelConstraintDofVector;
class MBS_ModelPhysicalDofVector;

/// Gear between two rigid bodies, one row:
///   C = m1 (k1 pi + a1) - m2 (k2 pi + a2)
/// with a1, a2 the gear angles of the bodies (MBS_GearAngle; half the turn
/// about a unit axis since the initial configuration, reduced into [-pi/2,
/// pi/2]) and k1, k2 the wrap counts that keep k pi + a continuous over half
/// turns. Keys "LocationBody1", "LocationBody2", "VectorBody1", "VectorBody2"
/// (global, initial configuration; the axes used as read) and "Multiplier" (m1,
/// m2). An axis whose component sum is zero or not finite is refused. Pieces:
/// C_q^T, C_q^T-dot and (C_q^T lambda)_q 11 and 22, Euler parameters only.
class MBS_RiBo_RiBo_GearJoint : public MBS_BodyBodyConstraint {
 public:
  MBS_RiBo_RiBo_GearJoint(IO_DataModelBlock* block, MBS_Model* model, unsigned constraintIndex);
  MBS_RiBo_RiBo_GearJoint(const MBS_RiBo_RiBo_GearJoint&) = delete;
  MBS_RiBo_RiBo_GearJoint& operator=(const MBS_RiBo_RiBo_GearJoint&) = delete;
  ~MBS_RiBo_RiBo_GearJoint() override;

  std::string getClassName() const override { return "MBS_RiBo_RiBo_GearJoint"; }
  /// The row from q alone; advances the wrap counting at every call.
  void getAndUpdateConstraints(double t, MBS_ModelPhysicalDofVector* q,
                               MBS_ModelPhysicalDofVector* qd, MBS_ModelPhysicalDofVector* qdd,
                               MBS_ModelConstraintDofVector* c) override;
  /// Per body: gear point r + A s, zero force, the point again, torque -1/2
  /// G(e) C_e^T lambda with the row at q.
  void getConstraintForcesAndTorques4ResultFile(
      MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
      MBS_ModelPhysicalDofVector* qdd, MBS_ModelConstraintDofVector* lambda, MBM_DenseVector* b1,
      MBM_DenseVector* b2, MBM_DenseVector* b3, MBM_DenseVector* b4, MBM_DenseVector* b5,
      MBM_DenseVector* b6, MBM_DenseVector* b7, MBM_DenseVector* b8) override;

  double multiplier1;
  double multiplier2;
  /// "VectorBody1" and "VectorBody2" as read
  MBM_DenseStandAloneVector gearAxis1;
  MBM_DenseStandAloneVector gearAxis2;
  /// gear points in body coordinates: A(0)^T (L - r(0))
  MBM_DenseStandAloneVector gearPointInBody1;
  MBM_DenseStandAloneVector gearPointInBody2;
  /// the body's initial rotation matrix is exactly the identity
  bool initialRotationIsIdentity1;
  bool initialRotationIsIdentity2;
  /// wrap counting: angles of the latest and the previous evaluation with a
  /// finite angle, the sign of the latest, the net wraps
  double gearAngle1;
  double gearAngle2;
  double previousGearAngle1;
  double previousGearAngle2;
  bool angleWasNonNegative1;
  bool angleWasNonNegative2;
  int wrapCount1;
  int wrapCount2;
  /// a jump of the angle by more than pi - wrapTolerance between two
  /// evaluations is a wrap
  double wrapTolerance;
  /// the gear angles with their factors +m1 and -m2; the pieces take copies
  MBS_GearAngle angleFunction1;
  MBS_GearAngle angleFunction2;
  /// Euler parameters of the relative rotations (4 each)
  MBM_DenseStandAloneVector relativeEulerParameters1;
  MBM_DenseStandAloneVector relativeEulerParameters2;

 private:
  /// False (with the text) when the component sum of the axis is zero or not
  /// finite.
  bool checkAxis(IO_DataModelBlock* block, const MBM_DenseStandAloneVector& axis, const char* key);
  // scales the axis (checked before: finite, not summing to zero) to unit length, with a
  // warning on the status output when it was not of unit length
  void normalizeAxis(IO_DataModelBlock* block, MBM_DenseStandAloneVector* axis, const char* key);
};
