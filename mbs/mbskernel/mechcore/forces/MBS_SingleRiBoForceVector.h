#pragma once

#include <string>

#include "MBM_DenseStandAloneVector.h"
#include "MBM_GeneralDenseMatrix.h"
#include "MBS_SingleBodyForce.h"

class IO_DataModelBlock;
class MBS_3DUnitVector;
class MBS_FunctionExpression;
class MBS_Model;

/// A force on one point of a rigid body, the ground on the other side. Its magnitude F is a
/// formula of time, parameters, splines, step functions and measures; its direction d comes
/// from a direction object ("ForceDirectionType": "SpaceFixed", "BodyFixed" or
/// "In-line-of-sight" from the ground point "PointOfApplication_Body2" to the body point).
///   Q = (F d, F M(e, u) d),  M(e, u) = (d(A(e) u)/de)^T.
/// Jacobian pieces: one per model body k at position k, against the coordinates (kind 108) or
/// velocities (kind 109) of body k; null where the force does not depend on body k.
class MBS_SingleRiBoForceVector : public MBS_SingleBodyForce {
 public:
  /// Reads "ForceExpression", "PointOfApplication_Body1", "PointOfApplication_Body2",
  /// "ForceDirectionType" and, unless it is "In-line-of-sight", "ForceDirection". A failed
  /// body lookup ends the construction before any key is read.
  MBS_SingleRiBoForceVector(IO_DataModelBlock* block, MBS_Model* owner);
  std::string getClassName() const override { return "MBS_SingleRiBoForceVector"; }
  /// Deletes the pieces, the direction object and the expression.
  ~MBS_SingleRiBoForceVector() override;

  /// Evaluates F and dF/dmea, takes d (the last valid one when the direction object has
  /// none) and adds Q to out.
  void addExternalForces(double t, MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
                         MBS_ModelPhysicalDofVector* qdd, MBS_ModelPhysicalDofVector* out) override;
  /// updateForColumnBody(i) of every piece i; uses F and dF/dmea of the last
  /// addExternalForces.
  void updateMatricesForJacobian(double t, MBS_ModelPhysicalDofVector* q,
                                 MBS_ModelPhysicalDofVector* qd,
                                 MBS_ModelPhysicalDofVector* qdd) override;
  /// Point A u + r, force f, reference point r, torque 0.25 A (2 Gbar) Q_p; for a line of
  /// sight the ground side (P2, -f, P2, -torque1), otherwise zeros.
  void getForceResults(MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
                       MBS_ModelPhysicalDofVector* qdd, MBS_ModelConstraintDofVector* lambda,
                       MBM_DenseVector* pointOfApplication1, MBM_DenseVector* force1,
                       MBM_DenseVector* referencePosition1, MBM_DenseVector* torque1,
                       MBM_DenseVector* pointOfApplication2, MBM_DenseVector* force2,
                       MBM_DenseVector* referencePosition2, MBM_DenseVector* torque2) override;
  /// out += dQ/dpar for the parameter called name (direction held fixed); nothing when the
  /// expression has no such parameter. The force's own state is left as it was.
  void getForceDPar(double t, MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
                    MBS_ModelPhysicalDofVector* qdd, const std::string& name,
                    MBS_ModelPhysicalDofVector* out) override;

  /// entries of Qe_qPieces (and of Qe_qdPieces): one per model body
  unsigned pieceCount;
  /// F of the last addExternalForces
  double forceValue;
  /// dF/dmea_i of the expression; not owned, null without measures
  MBM_DenseStandAloneVector* measureDerivativeValues;
  /// dF/dpar_j of the expression; not owned, null without parameters
  MBM_DenseStandAloneVector* parameterDerivativeValues;
  /// "ForceExpression"; null when the construction stopped before it
  MBS_FunctionExpression* expression;
  /// u: the point of application in body coordinates
  MBM_DenseStandAloneVector localPoint1;
  /// f = F d, global coordinates, of the last addExternalForces
  MBM_DenseStandAloneVector forceVector;
  /// Q_p = F M d, the Euler-parameter part of the last addExternalForces (4)
  MBM_DenseStandAloneVector eulerForce1;
  /// 4 x 3: M(e, u) of the last addExternalForces
  MBM_GeneralDenseMatrix pointMap;
  /// d as the pieces evaluate it; read by the pieces only
  MBM_DenseStandAloneVector directionScratch;
  /// the direction object; null when the type is not known
  MBS_3DUnitVector* direction;
  /// d of the last addExternalForces; zero before the first valid direction
  MBM_DenseStandAloneVector directionVector;
  /// P2, "PointOfApplication_Body2", global coordinates (the ground point of a line of sight)
  MBM_DenseStandAloneVector groundPoint;
};
