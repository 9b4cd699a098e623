#pragma once

#include "MBS_ModelPhysicalDofVector.h"

class MBS_Body;
class MBS_Force;
class MBS_GeneralBodyBodyMatrix;
class MBS_Model;
class MBS_ModelConstraintDofVector;

/// Finite-difference Jacobian of one force's generalized forces on the row body with respect
/// to the column body's coordinates q (position mode) or velocities qd, written column by
/// column into the owner's piece. The state vectors are those of each call: a coordinate is
/// perturbed in place and restored exactly before the call returns.
class MBS_NumJacPhysDof {
 public:
  /// Force, piece and model are not owned; the accumulator is sized from the model. The
  /// creator sets the bodies (setBodies) and may change the mode and the step factor.
  MBS_NumJacPhysDof(MBS_GeneralBodyBodyMatrix* piece, MBS_Model* model, MBS_Force* force);
  MBS_NumJacPhysDof(const MBS_NumJacPhysDof&) = delete;
  MBS_NumJacPhysDof& operator=(const MBS_NumJacPhysDof&) = delete;
  virtual ~MBS_NumJacPhysDof();

  /// Row body (whose generalized forces are the rows) and column body (perturbed), with their
  /// indices and coordinate counts.
  void setBodies(MBS_Body* rowBody, MBS_Body* columnBody);
  /// The force's measures at (t, q, qd, qdd), then the force's generalized forces added into
  /// the accumulator.
  void evaluateForce(double t, MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
                     MBS_ModelPhysicalDofVector* qdd);
  /// F(x+) - F(x-) into the row body's view of the accumulator, with coordinate i of the
  /// column body set to lowerValue and upperValue in turn and restored afterwards.
  void computeJacobianColumn(unsigned i, double t, MBS_ModelPhysicalDofVector* q,
                             MBS_ModelPhysicalDofVector* qd, MBS_ModelPhysicalDofVector* qdd,
                             MBS_ModelConstraintDofVector* lambda);
  /// Every column of the piece: step c = |reference_i| h with h = stepFactor (t - t_last),
  /// h/10 when c < 1e-10, and c = sqrt(eps) max(1, |x_i|) when h is not positive (t_last the
  /// column body's last successful step); a forward difference while t - h <= 0 (t - c in the
  /// fallback), central otherwise. Ends with one more evaluation at the unperturbed state.
  void computeJacobian(double t, MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
                       MBS_ModelPhysicalDofVector* qdd, MBS_ModelConstraintDofVector* lambda);

  MBS_Force* force;
  MBS_GeneralBodyBodyMatrix* piece;
  MBS_Model* model;
  /// true: perturbs q, steps scaled by qd; false: perturbs qd, steps scaled by qdd
  bool positionMode;
  /// the two states of the current column and the divisor of its difference quotient
  double lowerValue;
  double upperValue;
  double divisor;
  /// generalized forces of the force; the row body's view holds the column being formed
  MBS_ModelPhysicalDofVector accumulator;
  MBS_Body* rowBody;
  unsigned rowBodyIndex;
  unsigned rowNumOfDof;
  unsigned rowNumOfTransDof;
  unsigned rowNumOfRotDof;
  unsigned rowNumOfFlexDof;
  MBS_Body* columnBody;
  unsigned columnBodyIndex;
  unsigned columnNumOfDof;
  unsigned columnNumOfTransDof;
  unsigned columnNumOfRotDof;
  unsigned columnNumOfFlexDof;
  /// h = stepFactor (t - t_last)
  double stepFactor;

 private:
  // the coordinate vector perturbed in the current mode, or null
  MBS_ModelPhysicalDofVector* perturbedVector(MBS_ModelPhysicalDofVector* q,
                                              MBS_ModelPhysicalDofVector* qd) const;
  // commons, mass matrix and inner C_q^T of the row body and (when another) the column body
  void refreshBodies(double t, MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
                     MBS_ModelPhysicalDofVector* qdd);
  // true when v has views of both bodies with their coordinate counts
  bool fitsBodies(const MBS_ModelPhysicalDofVector* v) const;
};
