#pragma once

#include <string>
#include <vector>

#include "MBM_DenseStandAloneVector.h"
#include "MBS_SingleBodyForce.h"

class IO_DataModelBlock;
class MBS_Measure;
class MBS_Model;
class TIR_ExportTire;

/// The force and torque of a tyre on one rigid body, the wheel, rolling on a flat road (height
/// and slopes 0). The tyre is tyrelib's, made from the element's own block; 14 internal
/// measures give it the wheel's position, Euler parameters, velocity and rates. The force acts
/// at the wheel's reference point, the torque about it loads the Euler parameters with
/// (2 G)^T M. Pieces: one by q and one by qd on the wheel's own block, from the tyre's own
/// derivatives where it has them, else by central differences of the tyre.
class MBS_SingleRiBoTireForce : public MBS_SingleBodyForce {
 public:
  MBS_SingleRiBoTireForce(IO_DataModelBlock* block, MBS_Model* owner);
  std::string getClassName() const override { return "MBS_SingleRiBoTireForce"; }
  ~MBS_SingleRiBoTireForce() override;

  /// The 14 internal measures, outside the model's lists; an error text of the model's keeps
  /// them unbuilt.
  void createTireStateMeasures(IO_DataModelBlock* block);

  void addExternalForces(double t, MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
                         MBS_ModelPhysicalDofVector* qdd, MBS_ModelPhysicalDofVector* out) override;
  /// The tyre commits its slip states.
  void setTimeOfLastSuccessfulStep(double t) override;
  /// The position piece, then the velocity piece.
  void updateMatricesForJacobian(double t, MBS_ModelPhysicalDofVector* q,
                                 MBS_ModelPhysicalDofVector* qd,
                                 MBS_ModelPhysicalDofVector* qdd) override;
  /// The tyre's latest results in its contact-patch frame: the patch position in model
  /// lengths, the force, zero, the patch torque in model torque units; zeros for the ground.
  void getForceResults(MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
                       MBS_ModelPhysicalDofVector* qdd, MBS_ModelConstraintDofVector* lambda,
                       MBM_DenseVector* pointOfApplication1, MBM_DenseVector* force1,
                       MBM_DenseVector* referencePosition1, MBM_DenseVector* torque1,
                       MBM_DenseVector* pointOfApplication2, MBM_DenseVector* force2,
                       MBM_DenseVector* referencePosition2, MBM_DenseVector* torque2) override;

  /// The tyre's global force and torque at the 14 inputs v (road flat) into F and M.
  void evaluateTire(double t, double* v, MBM_DenseVector* F, MBM_DenseVector* M);
  /// The tyre's derivatives at time t and inputs v into tireForceJacobian and
  /// tireTorqueJacobian, and its torque there into tireTorque; once per state between commits.
  /// False when the tyre has none.
  bool evaluateTireJacobians(double t, const double* v);

  /// tyre input of the latest evaluation; zeros before the first
  std::vector<double> measureValues;
  double roadValues[3];
  MBM_DenseStandAloneVector forceVector;
  MBM_DenseStandAloneVector torqueVector;
  MBM_DenseStandAloneVector eulerParameterForce;
  /// null until made
  TIR_ExportTire* tire;
  /// derivatives of the global force and torque by the 14 inputs, entry (k, j) at [k + 3 j]
  double tireForceJacobian[42];
  double tireTorqueJacobian[42];
  double tireTorque[3];
  /// the internal measures, owned
  std::vector<MBS_Measure*> tireStateMeasures;
  /// the tyre's length factor (model lengths to tyre lengths) and torque factor (tyre torques
  /// to model torques)
  double tireLengthFactor;
  double tireTorqueFactor;

 private:
  /// the state of the derivatives held: time and inputs; invalid after a commit
  bool jacobianHeld = false;
  double jacobianTime = 0.0;
  double jacobianInput[14] = {};
  /// the state of the tyre's latest update: time and inputs; invalid after a commit
  bool tireHeld = false;
  double tireTime = 0.0;
  double tireInput[14] = {};
  MBM_DenseStandAloneVector scratchForce;
  MBM_DenseStandAloneVector scratchTorque;
};
