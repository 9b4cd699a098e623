#pragma once

#include <string>

#include "MBM_DenseStandAloneVector.h"
#include "MBS_SingleBodyForce.h"

class IO_DataModelBlock;
class MBS_3DUnitVector;
class MBS_FunctionExpression;
class MBS_Model;

/// A torque on one rigid body, the ground on the other side, whose magnitude T is a formula of
/// time, parameters, splines, step functions and measures and whose axis a is fixed in space
/// or in the body ("AxisType"). On the Euler parameters Q_p = T (2 G)^T a, with 2 G of the
/// body's last update; the translational rows stay untouched. Pieces as the single-body
/// force: one per model body k at position k.
class MBS_SingleRiBoTorqueVector : public MBS_SingleBodyForce {
 public:
  /// Reads "TorqueExpression", "Axis" and "AxisType". A failed body lookup ends the
  /// construction before any key is read.
  MBS_SingleRiBoTorqueVector(IO_DataModelBlock* block, MBS_Model* owner);
  std::string getClassName() const override { return "MBS_SingleRiBoTorqueVector"; }
  /// Deletes the pieces, the axis object and the expression.
  ~MBS_SingleRiBoTorqueVector() override;

  /// Evaluates T and dT/dmea, takes a (the last valid one when the axis object has none) and
  /// adds Q_p to out.
  void addExternalForces(double t, MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
                         MBS_ModelPhysicalDofVector* qdd, MBS_ModelPhysicalDofVector* out) override;
  /// updateForColumnBody(i) of every piece i.
  void updateMatricesForJacobian(double t, MBS_ModelPhysicalDofVector* q,
                                 MBS_ModelPhysicalDofVector* qd,
                                 MBS_ModelPhysicalDofVector* qdd) override;
  /// Point and reference point r, zero force, torque 0.25 A (2 Gbar) Q_p; the second side
  /// zero.
  void getForceResults(MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
                       MBS_ModelPhysicalDofVector* qdd, MBS_ModelConstraintDofVector* lambda,
                       MBM_DenseVector* pointOfApplication1, MBM_DenseVector* force1,
                       MBM_DenseVector* referencePosition1, MBM_DenseVector* torque1,
                       MBM_DenseVector* pointOfApplication2, MBM_DenseVector* force2,
                       MBM_DenseVector* referencePosition2, MBM_DenseVector* torque2) override;
  /// out += dQ/dpar for the parameter called name (axis held fixed); nothing when the
  /// expression has no such parameter. The torque's own state is left as it was.
  void getForceDPar(double t, MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
                    MBS_ModelPhysicalDofVector* qdd, const std::string& name,
                    MBS_ModelPhysicalDofVector* out) override;

  /// entries of Qe_qPieces (and of Qe_qdPieces): one per model body
  unsigned pieceCount;
  /// T of the last addExternalForces
  double torqueValue;
  /// dT/dmea_i and dT/dpar_j of the expression; not owned, null when there are none
  MBM_DenseStandAloneVector* measureDerivativeValues;
  MBM_DenseStandAloneVector* parameterDerivativeValues;
  /// "TorqueExpression"; null when the construction stopped before it
  MBS_FunctionExpression* expression;
  /// Q_p of the last addExternalForces (4)
  MBM_DenseStandAloneVector eulerForce1;
  /// a as the pieces evaluate it; read by the pieces only
  MBM_DenseStandAloneVector axisScratch;
  /// the axis object; null when the type is not known
  MBS_3DUnitVector* axis;
  /// a of the last addExternalForces; zero before the first valid axis
  MBM_DenseStandAloneVector axisVector;
};
