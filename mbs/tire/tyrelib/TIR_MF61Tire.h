#pragma once

#include <memory>

#include "TIR_MF61_AligningTorque.h"
#include "TIR_MF61_EffectiveRadius.h"
#include "TIR_MF61_LateralForce.h"
#include "TIR_MF61_LongitudinalForce.h"
#include "TIR_MF61_My.h"
#include "TIR_MF61_NormalLoad.h"
#include "TIR_MF61_NormedNormalLoad.h"
#include "TIR_MF61_OverturningCouple.h"
#include "TIR_Tire.h"

/// MF 6.1 tyre: the coupled values Fx, Fy, Fz, DfZ and Reff by fixed-point iteration from the
/// values of the last converged step, then the moments; contact-patch force (Fx, -Fy, -Fz) and
/// torque (Mx, My, -Mz).
class TIR_MF61Tire : public TIR_Tire {
 public:
  enum Iterate { FX, FY, FZ, DFZ, REFF };

  explicit TIR_MF61Tire(IO_DataModelBlock* block);
  ~TIR_MF61Tire() override;
  std::string getClassName() const override { return "TIR_MF61Tire"; }
  void update(double t, double* const q, double* const road) override;
  void updateJac(double t) override;
  void setTimeOfLastSuccessfulStep(double t) override;
  /// Texts of the formula parts that the differentiator could not read; empty normally.
  std::string partErrors() const;

  double lastIterates[5] = {};
  double iterates[5] = {};
  /// passes of the last update's fixed-point loop
  int passes = 0;

  std::unique_ptr<TIR_MF61_NormalLoad> normalLoad;
  std::unique_ptr<TIR_MF61_NormedNormalLoad> normedNormalLoad;
  std::unique_ptr<TIR_MF61_LongitudinalForce> longitudinalForce;
  std::unique_ptr<TIR_MF61_LateralForce> lateralForce;
  std::unique_ptr<TIR_MF61_OverturningCouple> overturningCouple;
  std::unique_ptr<TIR_MF61_My> rollingResistance;
  std::unique_ptr<TIR_MF61_AligningTorque> aligningTorque;
  std::unique_ptr<TIR_MF61_EffectiveRadius> effectiveRadius;

 private:
  void integrateSpin(double t);
};
