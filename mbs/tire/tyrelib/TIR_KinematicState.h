#pragma once

#include <memory>
#include <string>
#include <vector>

#include "TIR_CamberAngle.h"
#include "TIR_ContactPatch_CoSy.h"
#include "TIR_Item.h"
#include "TIR_LonSlip.h"
#include "TIR_Road_CoSy.h"
#include "TIR_SideSlipAngle.h"
#include "TIR_Tire_CoSy.h"

/// The twelve kinematic quantities of a wheel, in this fixed order, each in a cell at a fixed
/// address: KAPPA, ALPHA, ALPHASTAR, GAMMA, GAMMASTAR, VX, VC, VCX, OMEGA, PSIDOT, RL, RLDOT.
/// Owns the wheel, road and contact-patch frames and the slip items.
class TIR_KinematicState : public TIR_Item {
 public:
  enum Quantity {
    KAPPA,
    ALPHA,
    ALPHASTAR,
    GAMMA,
    GAMMASTAR,
    VX,
    VC,
    VCX,
    OMEGA,
    PSIDOT,
    RL,
    RLDOT
  };
  static const int numQuantities = 12;
  /// Speed (m/s) below which the slips divide by this speed instead of V_x', and the floor of
  /// VC, so that a wheel coming to rest keeps finite slips.
  static constexpr double lowSpeed = 1.0;

  TIR_KinematicState(double initialOmega, double timeConstant);
  std::string getClassName() const override { return "TIR_KinematicState"; }

  /// Frames and the ten geometric quantities from the 14 wheel coordinates and the road.
  void updateGeometry(const double* q, const double* road);
  /// v', v_s, KAPPA, ALPHA, ALPHASTAR at time t for the effective rolling radius Re.
  void updateSlips(double t, double Re);
  /// d(quantity)/dRe from the last slip update, into radiusSensitivity.
  void slipDerivatives(double t);
  /// Reduced mode: OMEGA = value and the wheel spins about s at that rate only.
  void setOmega(double value);
  /// Fills jacobian: row k the derivatives of quantity k with respect to the 14 wheel
  /// coordinates at the last geometry update and the effective radius of the last slip update
  /// (slips with the relaxation weight of time t, OMEGA fixed after setOmega).
  void kinematicJacobian(double t);
  /// Step acceptance: slips, OMEGA and spin torque of the step ending at t.
  void commit(double t);

  double lastTime = 0.0;
  double spinTorque = 0.0;
  double lastSpinTorque = 0.0;
  double lastOmega = 0.0;
  double spinDivisor = 1.0;
  double cells[numQuantities] = {};
  std::vector<std::string> quantityNames;
  std::vector<double*> quantityCells;

  double effectiveVelocity[3] = {};    // v'
  double effectiveVelocityRe[3] = {};  // dv'/dRe
  double slipVelocity[3] = {};         // v_s
  double slipVelocityRe[3] = {};       // dv_s/dRe
  double xc[3] = {}, yc[3] = {}, spin[3] = {}, normal[3] = {};
  double radiusSensitivity[numQuantities] = {};
  double jacobian[numQuantities][14] = {};
  double coordinates[14] = {};
  double road[3] = {};
  double lastRe = 0.0;
  bool spinSet = false;

  TIR_Tire_CoSy wheelFrame;
  TIR_Road_CoSy roadFrame;
  TIR_ContactPatch_CoSy contactFrame;
  TIR_LonSlip lonSlip;
  TIR_SideSlipAngle sideSlip;
  TIR_CamberAngle camber;
};
