#include "TIR_MF61Tire.h"

#include <cmath>

#include "TIR_TireParameters_MF61.h"

TIR_MF61Tire::TIR_MF61Tire(IO_DataModelBlock* block) : TIR_Tire(block) {
  parameters = std::make_unique<TIR_TireParameters_MF61>(block);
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
  setUnitFactors();
}

// the parts go before the kinematic state and the parameters that their nodes read
TIR_MF61Tire::~TIR_MF61Tire() {
  longitudinalForce.reset();
  lateralForce.reset();
  normalLoad.reset();
  normedNormalLoad.reset();
  effectiveRadius.reset();
  aligningTorque.reset();
  overturningCouple.reset();
  rollingResistance.reset();
}

std::string TIR_MF61Tire::partErrors() const {
  return normalLoad->nodes.errorText + normedNormalLoad->nodes.errorText +
         longitudinalForce->nodes.errorText + lateralForce->nodes.errorText +
         overturningCouple->nodes.errorText + rollingResistance->nodes.errorText +
         aligningTorque->nodes.errorText + effectiveRadius->nodes.errorText;
}

void TIR_MF61Tire::integrateSpin(double t) {
  TIR_KinematicState& k = *state;
  const double omega =
      k.lastOmega + (t - k.lastTime) * (k.spinTorque + k.lastSpinTorque) / (2.0 * k.spinDivisor);
  k.setOmega(omega);
}

void TIR_MF61Tire::update(double t, double* const q, double* const road) {
  for (int i = 0; i < 5; ++i) iterates[i] = lastIterates[i];
  storeCoordinates(q);
  state->updateGeometry(coordinates, road);
  if (standstill) {
    computeStandstillForce();
    return;
  }
  if (reducedMode) {
    state->spinTorque = 0.0;
    integrateSpin(t);
  }
  TIR_FunctionGroup& fz = normalLoad->nodes;
  TIR_FunctionGroup& dfz = normedNormalLoad->nodes;
  TIR_FunctionGroup& reff = effectiveRadius->nodes;
  TIR_FunctionGroup& fx = longitudinalForce->nodes;
  TIR_FunctionGroup& fy = lateralForce->nodes;
  TIR_FunctionGroup& my = rollingResistance->nodes;
  passes = 0;
  for (int pass = 0; pass < 100; ++pass) {
    ++passes;
    fz.setInput(0, iterates[FX]);
    fz.setInput(1, iterates[FY]);
    normalLoad->value = fz.evaluate();
    dfz.setInput(0, iterates[FZ]);
    normedNormalLoad->value = dfz.evaluate();
    reff.setInput(0, iterates[FZ]);
    effectiveRadius->value = reff.evaluate();
    state->updateSlips(t, iterates[REFF]);
    if (!(normalLoad->value > 0.0)) break;
    for (TIR_FunctionGroup* g : {&fx, &fy}) {
      g->setInput(0, iterates[DFZ]);
      g->setInput(1, iterates[FZ]);
    }
    longitudinalForce->value = fx.evaluate();
    lateralForce->value = fy.evaluate();
    const double next[5] = {longitudinalForce->value, lateralForce->value, normalLoad->value,
                            normedNormalLoad->value, effectiveRadius->value};
    double change = 0.0;
    for (int i = 0; i < 5; ++i) change += (next[i] - iterates[i]) * (next[i] - iterates[i]);
    change = std::sqrt(change);
    if (reducedMode) {
      forceCP[0] = next[FX];
      forceCP[1] = -next[FY];
      forceCP[2] = -next[FZ];
      my.setInput(0, next[FX]);
      my.setInput(1, next[FZ]);
      rollingResistance->value = my.evaluate();
      // the spin torque of this call only: no moment left from an earlier call
      torqueCP[0] = 0.0;
      torqueCP[1] = rollingResistance->value;
      torqueCP[2] = 0.0;
      transformResults();
      state->spinTorque = spinTorqueVector[1];
      integrateSpin(t);
    }
    for (int i = 0; i < 5; ++i) iterates[i] = next[i];
    if (!(change > 0.1)) break;
  }
  const double Fz = normalLoad->value;
  if (Fz > 0.0) {
    TIR_FunctionGroup& mx = overturningCouple->nodes;
    mx.setInput(0, lateralForce->value);
    mx.setInput(1, Fz);
    overturningCouple->value = mx.evaluate();
    torqueCP[0] = overturningCouple->value;
    TIR_FunctionGroup& mz = aligningTorque->nodes;
    mz.setInput(0, normedNormalLoad->value);
    mz.setInput(1, longitudinalForce->value);
    mz.setInput(2, lateralForce->value);
    mz.setInput(3, Fz);
    aligningTorque->value = mz.evaluate();
    torqueCP[2] = -aligningTorque->value;
    if (!reducedMode) {
      forceCP[0] = longitudinalForce->value;
      forceCP[1] = -lateralForce->value;
      forceCP[2] = -Fz;
      my.setInput(0, longitudinalForce->value);
      my.setInput(1, Fz);
      rollingResistance->value = my.evaluate();
      torqueCP[1] = rollingResistance->value;
    }
  } else {
    for (int k = 0; k < 3; ++k) forceCP[k] = torqueCP[k] = 0.0;
  }
  transformResults();
}

void TIR_MF61Tire::updateJac(double /*t*/) {}

void TIR_MF61Tire::setTimeOfLastSuccessfulStep(double t) {
  TIR_Tire::setTimeOfLastSuccessfulStep(t);
  for (int i = 0; i < 5; ++i) lastIterates[i] = iterates[i];
}
