#include "TIR_MF61Tire.h"

#include <cmath>
#include <utility>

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

namespace {

// x := A^-1 b for the 5 x 5 matrix A (row by row) by elimination with partial pivoting; the
// columns of b are the 14 coordinates.
void solve5(double A[5][5], double b[5][14]) {
  for (int c = 0; c < 5; ++c) {
    int pivot = c;
    for (int r = c + 1; r < 5; ++r)
      if (std::fabs(A[r][c]) > std::fabs(A[pivot][c])) pivot = r;
    std::swap(A[c], A[pivot]);
    std::swap(b[c], b[pivot]);
    for (int r = c + 1; r < 5; ++r) {
      const double factor = A[r][c] / A[c][c];
      for (int k = c; k < 5; ++k) A[r][k] -= factor * A[c][k];
      for (int i = 0; i < 14; ++i) b[r][i] -= factor * b[c][i];
    }
  }
  for (int c = 4; c >= 0; --c) {
    for (int i = 0; i < 14; ++i) {
      double sum = b[c][i];
      for (int k = c + 1; k < 5; ++k) sum -= A[c][k] * b[k][i];
      b[c][i] = sum / A[c][c];
    }
  }
}

}  // namespace

// The coupled values as functions of the wheel coordinates: the loop's fixed point
//   Fx = Fx(Fz, DfZ, q, Reff), Fy = Fy(Fz, DfZ, q, Reff), Fz = Fz(Fx, Fy, q, Reff),
//   DfZ = DfZ(Fz), Reff = Reff(Fz, q)
// linearised and solved for the 14 columns at once; then the moments of their inputs.
void TIR_MF61Tire::updateJac(double t) {
  if (standstill) {
    standstillJacobians();
    return;
  }
  for (int r = 0; r < 3; ++r)
    for (int i = 0; i < 14; ++i) forceJacobianCP[r][i] = torqueJacobianCP[r][i] = 0.0;
  if (!(normalLoad->value > 0.0)) {
    assembleJacobians();
    return;
  }
  state->slipDerivatives(t);
  state->kinematicJacobian(t);
  TIR_FunctionGroup* groups[] = {&longitudinalForce->nodes, &lateralForce->nodes,
                                 &normalLoad->nodes,        &normedNormalLoad->nodes,
                                 &effectiveRadius->nodes,   &aligningTorque->nodes,
                                 &overturningCouple->nodes, &rollingResistance->nodes};
  for (TIR_FunctionGroup* g : groups) g->updateJac();

  // gradient over the coordinates and radius sensitivity of a part's output
  auto coordinateGradient = [&](const TIR_FunctionGroup& g, double* out) {
    const double* grad = g.output->gradient;
    for (int i = 0; i < 14; ++i) {
      double sum = 0.0;
      for (int k = 0; k < TIR_KinematicState::numQuantities; ++k) sum += state->jacobian[k][i] * grad[k];
      out[i] = sum;
    }
  };
  auto radiusSensitivity = [&](const TIR_FunctionGroup& g) {
    double sum = 0.0;
    for (int k = 0; k < TIR_KinematicState::numQuantities; ++k)
      sum += g.output->gradient[k] * state->radiusSensitivity[k];
    return sum;
  };
  auto d = [](const TIR_FunctionGroup& g, int input) { return *g.inputDerivatives[static_cast<std::size_t>(input)]; };
  const TIR_FunctionGroup &fx = longitudinalForce->nodes, &fy = lateralForce->nodes,
                          &fz = normalLoad->nodes, &dfz = normedNormalLoad->nodes,
                          &reff = effectiveRadius->nodes, &mx = overturningCouple->nodes,
                          &my = rollingResistance->nodes, &mz = aligningTorque->nodes;
  // unknowns Fx, Fy, Fz, DfZ, Reff
  double A[5][5] = {{1, 0, -d(fx, 1), -d(fx, 0), -radiusSensitivity(fx)},
                    {0, 1, -d(fy, 1), -d(fy, 0), -radiusSensitivity(fy)},
                    {-d(fz, 0), -d(fz, 1), 1, 0, -radiusSensitivity(fz)},
                    {0, 0, -d(dfz, 0), 1, -radiusSensitivity(dfz)},
                    {0, 0, -d(reff, 0), 0, 1 - radiusSensitivity(reff)}};
  double x[5][14];
  coordinateGradient(fx, x[FX]);
  coordinateGradient(fy, x[FY]);
  coordinateGradient(fz, x[FZ]);
  coordinateGradient(dfz, x[DFZ]);
  coordinateGradient(reff, x[REFF]);
  solve5(A, x);
  double gMx[14], gMy[14], gMz[14];
  coordinateGradient(mx, gMx);
  coordinateGradient(my, gMy);
  coordinateGradient(mz, gMz);
  const double pMx = radiusSensitivity(mx), pMy = radiusSensitivity(my), pMz = radiusSensitivity(mz);
  for (int i = 0; i < 14; ++i) {
    const double dMx = d(mx, 0) * x[FY][i] + d(mx, 1) * x[FZ][i] + pMx * x[REFF][i] + gMx[i];
    const double dMy = d(my, 0) * x[FX][i] + d(my, 1) * x[FZ][i] + pMy * x[REFF][i] + gMy[i];
    const double dMz = d(mz, 0) * x[DFZ][i] + d(mz, 1) * x[FX][i] + d(mz, 2) * x[FY][i] +
                       d(mz, 3) * x[FZ][i] + pMz * x[REFF][i] + gMz[i];
    forceJacobianCP[0][i] = x[FX][i];
    forceJacobianCP[1][i] = -x[FY][i];
    forceJacobianCP[2][i] = -x[FZ][i];
    torqueJacobianCP[0][i] = dMx;
    torqueJacobianCP[1][i] = dMy;
    torqueJacobianCP[2][i] = -dMz;
  }
  assembleJacobians();
}

void TIR_MF61Tire::setTimeOfLastSuccessfulStep(double t) {
  TIR_Tire::setTimeOfLastSuccessfulStep(t);
  for (int i = 0; i < 5; ++i) lastIterates[i] = iterates[i];
}
