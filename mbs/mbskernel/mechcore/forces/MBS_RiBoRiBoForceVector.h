#pragma once

#include <string>

#include "MBM_DenseStandAloneVector.h"
#include "MBM_GeneralDenseMatrix.h"
#include "MBS_BodyBodyForce.h"

class IO_DataModelBlock;
class MBS_3DUnitVector;
class MBS_3DUnitVector_BodyBody;
class MBS_FunctionExpression;
class MBS_Model;

/// A force between a point of body 1 and a point of body 2 whose magnitude f is a formula of
/// time, parameters and measures and whose direction e comes from a direction object
/// ("ForceDirectionType": "SpaceFixed", "BodyFixed" or "In-line-of-sight", the last from the
/// point of body 1 to the point of body 2). Body 1 receives F = f e, body 2 -F:
///   Q_1 = (F, M(p_1, u_1) F),  Q_2 = (-F, -M(p_2, u_2) F),  M(p, u) = (d(A(p) u)/dp)^T.
/// Jacobian pieces: two per model body k, at positions 2k (rows of body 1) and 2k + 1 (rows of
/// body 2), against the coordinates (kind 108) or velocities (kind 109) of body k; null where
/// the force does not depend on body k.
class MBS_RiBoRiBoForceVector : public MBS_BodyBodyForce {
 public:
  /// Reads "ForceExpression", "PointOfApplication_Body1", "PointOfApplication_Body2",
  /// "ForceDirectionType" and, unless it is "In-line-of-sight", "ForceDirection". A failed
  /// body lookup ends the construction before any key is read.
  MBS_RiBoRiBoForceVector(IO_DataModelBlock* block, MBS_Model* owner);
  std::string getClassName() const override { return "MBS_RiBoRiBoForceVector"; }
  /// Deletes the pieces, the direction object and the expression; the measures belong to the
  /// model.
  ~MBS_RiBoRiBoForceVector() override;

  /// Evaluates f and df/dmea, takes e (the last valid one when the direction object has none)
  /// and adds Q_1 and Q_2 to out. Reads q (Euler parameters) and the measures' values.
  void addExternalForces(double t, MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
                         MBS_ModelPhysicalDofVector* qdd, MBS_ModelPhysicalDofVector* out) override;
  /// updateForColumnBody(i / 2) of every piece i; uses f and df/dmea of the last
  /// addExternalForces.
  void updateMatricesForJacobian(double t, MBS_ModelPhysicalDofVector* q,
                                 MBS_ModelPhysicalDofVector* qd,
                                 MBS_ModelPhysicalDofVector* qdd) override;
  /// Points r_i + A_i u_i, forces F and -F, reference points r_i and the torques
  /// 0.25 A_i (2 Gbar_i) Q_p,i about them.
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

  /// entries of Qe_qPieces (and of Qe_qdPieces): two per model body
  unsigned pieceCount;
  /// f of the last addExternalForces
  double forceValue;
  /// df/dmea_i of the expression, one per entry of measures; not owned, null without measures
  MBM_DenseStandAloneVector* measureDerivativeValues;
  /// df/dpar_j of the expression; not owned, null without parameters
  MBM_DenseStandAloneVector* parameterDerivativeValues;
  /// "ForceExpression"; null when the construction stopped before it
  MBS_FunctionExpression* expression;
  /// F = f e, global coordinates, of the last addExternalForces
  MBM_DenseStandAloneVector forceVector;
  /// generalized force on the Euler parameters of body 1 (4) and of body 2 (4)
  MBM_DenseStandAloneVector eulerForce1;
  MBM_DenseStandAloneVector eulerForce2;
  /// 4 x 3 work: M(p, u)
  MBM_GeneralDenseMatrix pointMap;
  /// e as the pieces evaluate it; read by the pieces only
  MBM_DenseStandAloneVector directionScratch;
  /// the direction object; null when the type is not known
  MBS_3DUnitVector* direction;
  /// e of the last addExternalForces; zero before the first valid direction
  MBM_DenseStandAloneVector directionVector;
  /// u_1, u_2: the points of application in body-1 and body-2 coordinates
  MBM_DenseStandAloneVector localPoint1;
  MBM_DenseStandAloneVector localPoint2;
  /// direction when it is the line of sight, else null; not owned
  MBS_3DUnitVector_BodyBody* lineOfSight = nullptr;
  /// true once the coincidence of the points has been reported
  bool coincidenceReported = false;
};
