/*
 * Declares the tyre that owns one object for each force, moment and radius formula set. Fz feeds
 * the normalised load, both feed the two horizontal forces, and these feed back into Fz. The
 * moments and the effective radius hang off that loop, as no part takes them as an input.
 */
#pragma once

#include <memory>

#include "TIR_CoupledTire.h"
#include "TIR_PAC2002_AligningTorque.h"
#include "TIR_PAC2002_EffectiveRadius.h"
#include "TIR_PAC2002_LateralForce.h"
#include "TIR_PAC2002_LongitudinalForce.h"
#include "TIR_PAC2002_My.h"
#include "TIR_PAC2002_NormalLoad.h"
#include "TIR_PAC2002_NormedNormalLoad.h"
#include "TIR_PAC2002_OverturningCouple.h"

/// PAC2002 tyre: its parameter set and parts on the shared update and Jacobian.
class TIR_PAC2002Tire : public TIR_CoupledTire {
 public:
  explicit TIR_PAC2002Tire(IO_DataModelBlock* block);
  ~TIR_PAC2002Tire() override;
  std::string getClassName() const override { return "TIR_PAC2002Tire"; }

  // Needs Fx and Fy, which longitudinalForce and lateralForce derive from this part's Fz.
  std::unique_ptr<TIR_PAC2002_NormalLoad> normalLoad;
  std::unique_ptr<TIR_PAC2002_NormedNormalLoad> normedNormalLoad;
  std::unique_ptr<TIR_PAC2002_LongitudinalForce> longitudinalForce;
  std::unique_ptr<TIR_PAC2002_LateralForce> lateralForce;
  std::unique_ptr<TIR_PAC2002_OverturningCouple> overturningCouple;
  std::unique_ptr<TIR_PAC2002_My> rollingResistance;
  // Takes the most inputs of the parts: DfZ and all three forces.
  std::unique_ptr<TIR_PAC2002_AligningTorque> aligningTorque;
  std::unique_ptr<TIR_PAC2002_EffectiveRadius> effectiveRadius;
};
