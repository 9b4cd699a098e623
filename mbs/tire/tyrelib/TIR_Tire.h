#pragma once

#include <memory>

#include "TIR_ExportTire.h"
#include "TIR_KinematicState.h"
#include "TIR_TireParameters.h"

/// Common base of the tyre models: block keys UseReducedMode, UnitSystem, InitialOmega and
/// TimeConstantSlipStates, unit factors, results in contact-patch and global terms, the
/// standstill law.
class TIR_Tire : public TIR_ExportTire {
 public:
  explicit TIR_Tire(IO_DataModelBlock* block);
  std::string getClassName() const override { return "TIR_Tire"; }
  void setTimeOfLastSuccessfulStep(double t) override;
  void getForce(MBM_DenseVector* out, bool tyreFrame) override;
  void getTorque(MBM_DenseVector* out, bool tyreFrame) override;
  void getContactPatchPosition(MBM_DenseVector* out) override;
  double getLongitudinalSlip() override { return state->cells[TIR_KinematicState::KAPPA]; }
  double getLateralSlip() override { return state->cells[TIR_KinematicState::ALPHA]; }
  double getCamberAngle() override { return state->cells[TIR_KinematicState::GAMMA]; }
  double getLengthFactor() const override { return lengthFactor; }
  double getTorqueFactor() const override { return torqueFactor; }

  /// F = A_c F_c, M = A_c M_c + r x F; in reduced mode also the spin torque and the torque
  /// without its spin-axis component.
  void transformResults();
  void computeStandstillForce();
  /// J_F and J_M, the derivatives of F and M, from the contact-patch Jacobians.
  void assembleJacobians();
  /// Contact-patch Jacobians of the standstill law.
  void standstillJacobians();
  /// Length and torque factors from the unit code.
  void setUnitFactors();
  /// Stores q with lengths scaled; on the first call decides standstill: at rest on the road.
  void storeCoordinates(const double* q, const double* road);
  /// R0 less the wheel centre's height above the road of that height (working units).
  double standstillDeflection(double roadHeight) const;

  bool firstCall = true;
  bool standstill = true;
  bool reducedMode = false;
  double lengthFactor = 1.0;
  double torqueFactor = 1.0;
  double startPosition[3] = {};
  double coordinates[14] = {};
  std::unique_ptr<TIR_TireParameters> parameters;
  std::unique_ptr<TIR_KinematicState> state;
  /// Derivatives of the contact-patch force F_c and torque M_c (as getForce and getTorque give
  /// them with tyreFrame true) with respect to the 14 wheel coordinates in working units.
  double forceJacobianCP[3][14] = {};
  double torqueJacobianCP[3][14] = {};
  double forceCP[3] = {};
  double torqueCP[3] = {};
  double spinTorqueVector[3] = {};
  int unitCode = 2;
  double force[3] = {};
  double torque[3] = {};
  double reducedTorque[3] = {};
  /// Derivatives of the global force F and the wheel-centre torque M (working units).
  double forceJacobian[3][14] = {};
  double torqueJacobian[3][14] = {};
};
