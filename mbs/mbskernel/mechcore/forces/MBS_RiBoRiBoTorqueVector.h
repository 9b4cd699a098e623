#pragma once

#include <string>

#include "MBM_DenseStandAloneVector.h"
#include "MBS_BodyBodyForce.h"

class IO_DataModelBlock;
class MBS_3DUnitVector;
class MBS_FunctionExpression;
class MBS_Model;

/// A torque between two rigid bodies whose magnitude tau is a formula of time, parameters and
/// measures and whose axis a is fixed in space or in body 1 ("AxisType"). Body 1 receives
/// tau a, body 2 -tau a; on the Euler parameters
///   Q_p,1 = tau (2 G_1)^T a,  Q_p,2 = -tau (2 G_2)^T a,
/// with 2 G_i of the bodies' last update. Pieces as the two-body force: positions 2k (rows of
/// body 1) and 2k + 1 (rows of body 2) against body k.
class MBS_RiBoRiBoTorqueVector : public MBS_BodyBodyForce {
 public:
  /// Reads "TorqueExpression", "Axis" and "AxisType". A failed body lookup ends the
  /// construction before any key is read.
  MBS_RiBoRiBoTorqueVector(IO_DataModelBlock* block, MBS_Model* owner);
  std::string getClassName() const override { return "MBS_RiBoRiBoTorqueVector"; }
  /// Deletes the pieces, the axis object and the expression.
  ~MBS_RiBoRiBoTorqueVector() override;

  /// Evaluates tau and dtau/dmea, takes a (the last valid one when the axis object has none)
  /// and adds Q_p,1 and Q_p,2 to out; the translational rows stay untouched.
  void addExternalForces(double t, MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
                         MBS_ModelPhysicalDofVector* qdd, MBS_ModelPhysicalDofVector* out) override;
  /// updateForColumnBody(i / 2) of every piece i.
  void updateMatricesForJacobian(double t, MBS_ModelPhysicalDofVector* q,
                                 MBS_ModelPhysicalDofVector* qd,
                                 MBS_ModelPhysicalDofVector* qdd) override;
  /// Points and reference points r_i, zero forces, torques 0.25 A_i (2 Gbar_i) Q_p,i.
  void getForceResults(MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
                       MBS_ModelPhysicalDofVector* qdd, MBS_ModelConstraintDofVector* lambda,
                       MBM_DenseVector* pointOfApplication1, MBM_DenseVector* force1,
                       MBM_DenseVector* referencePosition1, MBM_DenseVector* torque1,
                       MBM_DenseVector* pointOfApplication2, MBM_DenseVector* force2,
                       MBM_DenseVector* referencePosition2, MBM_DenseVector* torque2) override;

  /// entries of Qe_qPieces (and of Qe_qdPieces): two per model body
  unsigned pieceCount;
  /// tau of the last addExternalForces
  double torqueValue;
  /// dtau/dmea_i of the expression; not owned, null without measures
  MBM_DenseStandAloneVector* measureDerivativeValues;
  /// "TorqueExpression"; null when the construction stopped before it
  MBS_FunctionExpression* expression;
  /// generalized torque on the Euler parameters of body 1 (4) and of body 2 (4)
  MBM_DenseStandAloneVector eulerForce1;
  MBM_DenseStandAloneVector eulerForce2;
  /// a as the pieces evaluate it; read by the pieces only
  MBM_DenseStandAloneVector axisScratch;
  /// the axis object; null when the type is not known
  MBS_3DUnitVector* axis;
  /// a of the last addExternalForces; zero before the first valid axis
  MBM_DenseStandAloneVector axisVector;
};
