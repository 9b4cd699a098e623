/*
 * Declares a tyre that adds its eight formula parts to the shared base, which reaches them through
 * addresses bound in the constructor.
 */
#pragma once

#include <memory>

#include "TIR_CoupledTire.h"
#include "TIR_MF61_AligningTorque.h"
#include "TIR_MF61_EffectiveRadius.h"
#include "TIR_MF61_LateralForce.h"
#include "TIR_MF61_LongitudinalForce.h"
#include "TIR_MF61_My.h"
#include "TIR_MF61_NormalLoad.h"
#include "TIR_MF61_NormedNormalLoad.h"
#include "TIR_MF61_OverturningCouple.h"

/// MF 6.1 tyre: its parameter set and parts on the shared update and Jacobian.
class TIR_MF61Tire : public TIR_CoupledTire {
 public:
  explicit TIR_MF61Tire(IO_DataModelBlock* block);
  ~TIR_MF61Tire() override;
  std::string getClassName() const override { return "TIR_MF61Tire"; }

  // Each part is held by pointer and built in the constructor body, once the parameters exist.
  // Replacing a part later would require binding its addresses again.
  std::unique_ptr<TIR_MF61_NormalLoad> normalLoad;
  std::unique_ptr<TIR_MF61_NormedNormalLoad> normedNormalLoad;
  std::unique_ptr<TIR_MF61_LongitudinalForce> longitudinalForce;
  std::unique_ptr<TIR_MF61_LateralForce> lateralForce;
  std::unique_ptr<TIR_MF61_OverturningCouple> overturningCouple;
  std::unique_ptr<TIR_MF61_My> rollingResistance;
  std::unique_ptr<TIR_MF61_AligningTorque> aligningTorque;
  std::unique_ptr<TIR_MF61_EffectiveRadius> effectiveRadius;
};
