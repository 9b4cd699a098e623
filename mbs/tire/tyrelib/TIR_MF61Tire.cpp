/*
 * Assembles the MF 6.1 tyre on the shared base. The constructor loads the parameters, seeds the
 * iterates, builds eight parts on one state and one parameter set, and hands the base the address
 * of each part's value and nodes.
 */
#include "TIR_MF61Tire.h"

#include "TIR_TireParameters_MF61.h"

TIR_MF61Tire::TIR_MF61Tire(IO_DataModelBlock* block) : TIR_CoupledTire(block) {
  parameters = std::make_unique<TIR_TireParameters_MF61>(block);
  // Current and last iterates both start from the nominal load and the unloaded radius, so the
  // parameters must be loaded before this.
  iterates[FZ] = lastIterates[FZ] = parameters->getParameter("FNOMIN");
  iterates[REFF] = lastIterates[REFF] = parameters->getParameter("UNLOADED_RADIUS");
  TIR_KinematicState* s = state.get();
  TIR_TireParameters* p = parameters.get();
  normalLoad = std::make_unique<TIR_MF61_NormalLoad>(s, p);
  normedNormalLoad = std::make_unique<TIR_MF61_NormedNormalLoad>(s, p);
  longitudinalForce = std::make_unique<TIR_MF61_LongitudinalForce>(s, p);
  lateralForce = std::make_unique<TIR_MF61_LateralForce>(s, p);
  overturningCouple = std::make_unique<TIR_MF61_OverturningCouple>(s, p);
  rollingResistance = std::make_unique<TIR_MF61_My>(s, p);
  aligningTorque = std::make_unique<TIR_MF61_AligningTorque>(s, p);
  effectiveRadius = std::make_unique<TIR_MF61_EffectiveRadius>(s, p);
  // The pairs are told apart by position alone, and this order differs from the order of creation
  // above.
  bindParts({&longitudinalForce->value, &longitudinalForce->nodes},
            {&lateralForce->value, &lateralForce->nodes}, {&normalLoad->value, &normalLoad->nodes},
            {&normedNormalLoad->value, &normedNormalLoad->nodes},
            {&effectiveRadius->value, &effectiveRadius->nodes},
            {&overturningCouple->value, &overturningCouple->nodes},
            {&rollingResistance->value, &rollingResistance->nodes},
            {&aligningTorque->value, &aligningTorque->nodes});
  setUnitFactors();
}

// the parts go before the kinematic state and the parameters that their nodes read
TIR_MF61Tire::~TIR_MF61Tire() {
  // The state and the parameters are members of a base class, so they are destroyed only after
  // this body.
  longitudinalForce.reset();
  lateralForce.reset();
  normalLoad.reset();
  normedNormalLoad.reset();
  effectiveRadius.reset();
  aligningTorque.reset();
  overturningCouple.reset();
  rollingResistance.reset();
}
