/*
 * Computes tyre forces and moments that depend on one another, and their derivatives. An update
 * starts from the iterates of the last accepted step, repeats the force, load and radius parts
 * until they settle, then evaluates the moments. Outside reduced mode the moments feed nothing
 * back into the loop. updateJac works on the values and node inputs that update left behind, so it
 * has to follow an update of the same state; it linearises the settled loop and solves a 5 x 5
 * system. setTimeOfLastSuccessfulStep commits the iterates as the next starting point.
 */
#include "TIR_CoupledTire.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <set>
#include <utility>

void TIR_CoupledTire::bindParts(Part fx, Part fy, Part fz, Part dfz, Part reff, Part mx, Part my,
                                Part mz) {
  fxPart = fx, fyPart = fy, fzPart = fz, dfzPart = dfz, reffPart = reff;
  mxPart = mx, myPart = my, mzPart = mz;
  // Looked up once here because update tests the deflection in each pass; the load part's nodes
  // must therefore exist before binding.
  deflection = fz.nodes->find("RhoZ");
}

std::string TIR_CoupledTire::partErrors() const {
  std::string text;
  for (const Part* p : {&fzPart, &dfzPart, &fxPart, &fyPart, &mxPart, &myPart, &mzPart, &reffPart})
    text += p->nodes->errorText;
  return text;
}

std::string TIR_CoupledTire::refusalText() const {
  // the names that the value formulas read
  std::set<std::string> symbols;
  for (const Part* p : {&fzPart, &dfzPart, &fxPart, &fyPart, &mxPart, &myPart, &mzPart, &reffPart})
    for (const auto& node : p->nodes->nodes) {
      const std::string& f = node->formula;
      // Cuts the formula into identifiers: "A1*B_2 + 3" yields A1 and B_2. Function names land in
      // the set too, which does no harm because it is only asked for missing keys.
      for (std::size_t i = 0; i < f.size();) {
        const auto c = static_cast<unsigned char>(f[i]);
        if (!(std::isalpha(c) || c == '_')) {
          ++i;
          continue;
        }
        std::size_t j = i;
        while (j < f.size() && (std::isalnum(static_cast<unsigned char>(f[j])) || f[j] == '_')) ++j;
        symbols.insert(f.substr(i, j - i));
        i = j;
      }
    }
  const TIR_TireParameters& p = *parameters;
  std::string text;
  // problems other than missing keys: values that are no numbers, coefficients refused
  std::size_t at = 0;
  while (at < p.warningText.size()) {
    std::size_t end = p.warningText.find('\n', at);
    // The end index includes the newline, so a copied line keeps its own line break; the last line
    // may lack one.
    end = end == std::string::npos ? p.warningText.size() : end + 1;
    const std::string line = p.warningText.substr(at, end - at);
    // Missing-key lines are dropped here because the loop below decides anew, key by key, which of
    // them matter.
    if (line.rfind("WARNING: Key <", 0) != 0) text += line;
    at = end;
  }
  // a missing key counts only where a formula needs it and there is no default
  for (const std::string& key : p.missingKeys) {
    const bool valued =
        std::find(p.parameterNames.begin(), p.parameterNames.end(), key) != p.parameterNames.end();
    // Bad keys are left out of the missing-key text; they are a separate kind of problem from a
    // key that is absent.
    const bool bad = std::find(p.badKeys.begin(), p.badKeys.end(), key) != p.badKeys.end();
    if (!valued && !bad && symbols.count(key))
      text += "WARNING: Key <" + key + "> not found in tyre property file <" +
              TIR_TireParameters::tirPath(p.tyreBlock) + ">, and the tyre model needs it!\n";
  }
  return text;
}

void TIR_CoupledTire::unloadedIterates() {
  *fxPart.value = *fyPart.value = *mxPart.value = *myPart.value = *mzPart.value = 0.0;
  // DfZ and Reff are not simply zero without load, so their formulas are evaluated at Fz = 0.
  dfzPart.nodes->setInput(0, 0.0);
  reffPart.nodes->setInput(0, 0.0);
  const double next[5] = {0.0, 0.0, 0.0, dfzPart.nodes->evaluate(), reffPart.nodes->evaluate()};
  for (int i = 0; i < 5; ++i) iterates[i] = next[i];
  *dfzPart.value = next[DFZ];
  *reffPart.value = next[REFF];
}

// Trapezoidal rule from the last step to t, with the mean of the old and the current spin torque.
// With lastOmega 10, a step of 0.01, torques 4 and 6 and divisor 1, omega becomes 10 + 0.01 * 10 /
// 2 = 10.05. It starts from the last step's values, so repeated calls within a pass loop do not
// accumulate.
void TIR_CoupledTire::integrateSpin(double t) {
  TIR_KinematicState& k = *state;
  const double omega =
      k.lastOmega + (t - k.lastTime) * (k.spinTorque + k.lastSpinTorque) / (2.0 * k.spinDivisor);
  k.setOmega(omega);
}

void TIR_CoupledTire::update(double t, double* const q, double* const road) {
  // Starting from the committed iterates rather than those of the previous call keeps a rejected
  // trial step from influencing this one.
  for (int i = 0; i < 5; ++i) iterates[i] = lastIterates[i];
  storeCoordinates(q, road);
  state->updateGeometry(coordinates, road);
  // Standstill bypasses the loop, so the iterates stay those of the last step.
  if (standstill) {
    computeStandstillForce();
    return;
  }
  if (reducedMode) {
    // The spin torque depends on forces not yet known, so the first pass uses a speed predicted
    // with zero current torque; later passes correct it.
    state->spinTorque = 0.0;
    integrateSpin(t);
  }
  TIR_FunctionGroup& fz = *fzPart.nodes;
  TIR_FunctionGroup& dfz = *dfzPart.nodes;
  TIR_FunctionGroup& reff = *reffPart.nodes;
  TIR_FunctionGroup& fx = *fxPart.nodes;
  TIR_FunctionGroup& fy = *fyPart.nodes;
  TIR_FunctionGroup& my = *myPart.nodes;
  passes = 0;
  // The cap of 100 bounds the work; when it is reached, the values of the last pass are used as
  // they are.
  for (int pass = 0; pass < 100; ++pass) {
    ++passes;
    // The load is evaluated with the forces of the previous pass. The inputs are numbered by
    // position, 0 for Fx and 1 for Fy, and updateJac relies on the same numbering.
    fz.setInput(0, iterates[FX]);
    fz.setInput(1, iterates[FY]);
    *fzPart.value = fz.evaluate();
    // no deflection, no load: the damping term alone carries no force off the road
    if (!(deflection->value > 0.0)) *fzPart.value = 0.0;
    dfz.setInput(0, iterates[FZ]);
    *dfzPart.value = dfz.evaluate();
    reff.setInput(0, iterates[FZ]);
    *reffPart.value = reff.evaluate();
    // For example, with a stored load of 0 and a new load of 300, Fx and Fy in this very pass are
    // evaluated at 300, with DfZ and Reff recomputed to match.
    if (!(iterates[FZ] > 0.0) && *fzPart.value > 0.0) {
      // touching down from the unloaded tyre: the slip forces start from this load
      iterates[FZ] = *fzPart.value;
      dfz.setInput(0, iterates[FZ]);
      iterates[DFZ] = *dfzPart.value = dfz.evaluate();
      reff.setInput(0, iterates[FZ]);
      iterates[REFF] = *reffPart.value = reff.evaluate();
    }
    // The slips depend on the effective radius, so they must be refreshed before Fx and Fy are
    // evaluated below.
    state->updateSlips(t, iterates[REFF]);
    // Written as a negated comparison so that a load that is not a number also ends here, as an
    // unloaded tyre.
    if (!(*fzPart.value > 0.0)) {
      // off the road: the next contact starts from the unloaded tyre
      *fzPart.value = 0.0;
      unloadedIterates();
      break;
    }
    for (TIR_FunctionGroup* g : {&fx, &fy}) {
      // Both forces see the iterates, not the part values just computed, so the five new values
      // belong to one common starting point.
      g->setInput(0, iterates[DFZ]);
      g->setInput(1, iterates[FZ]);
    }
    *fxPart.value = fx.evaluate();
    *fyPart.value = fy.evaluate();
    const double next[5] = {*fxPart.value, *fyPart.value, *fzPart.value, *dfzPart.value,
                            *reffPart.value};
    // Euclidean distance between new and old iterates. The limit scales with the nominal load: at
    // 4000 it is 4e-7, and a nominal load below 1 counts as 1.
    double change = 0.0;
    for (int i = 0; i < 5; ++i) change += (next[i] - iterates[i]) * (next[i] - iterates[i]);
    change = std::sqrt(change);
    // In reduced mode the spin speed is an unknown of the loop as well: this pass's forces give a
    // spin torque, which gives the speed for the next pass.
    if (reducedMode) {
      forceCP[0] = next[FX];
      forceCP[1] = -next[FY];
      forceCP[2] = -next[FZ];
      my.setInput(0, next[FX]);
      my.setInput(1, next[FZ]);
      *myPart.value = my.evaluate();
      // the spin torque of this call only: no moment left from an earlier call
      torqueCP[0] = 0.0;
      torqueCP[1] = *myPart.value;
      torqueCP[2] = 0.0;
      transformResults();
      // Taken after transformResults, because the contact-patch force and torque set above have to
      // be transformed first.
      state->spinTorque = spinTorqueVector[1];
      integrateSpin(t);
    }
    for (int i = 0; i < 5; ++i) iterates[i] = next[i];
    // converged to the state of this call, not only near the start values of the last step
    if (!(change > 1e-10 * std::fmax(parameters->nominalLoad, 1.0))) break;
  }
  const double Fz = *fzPart.value;
  // These moments depend on the settled forces and do not alter them, so one evaluation after the
  // loop is enough.
  if (Fz > 0.0) {
    TIR_FunctionGroup& mx = *mxPart.nodes;
    mx.setInput(0, *fyPart.value);
    mx.setInput(1, Fz);
    *mxPart.value = mx.evaluate();
    torqueCP[0] = *mxPart.value;
    TIR_FunctionGroup& mz = *mzPart.nodes;
    mz.setInput(0, *dfzPart.value);
    mz.setInput(1, *fxPart.value);
    mz.setInput(2, *fyPart.value);
    mz.setInput(3, Fz);
    *mzPart.value = mz.evaluate();
    torqueCP[2] = -*mzPart.value;
    // Reduced mode has already set the forces and My in its last pass; here the other mode catches
    // up.
    if (!reducedMode) {
      forceCP[0] = *fxPart.value;
      forceCP[1] = -*fyPart.value;
      forceCP[2] = -Fz;
      my.setInput(0, *fxPart.value);
      my.setInput(1, Fz);
      *myPart.value = my.evaluate();
      torqueCP[1] = *myPart.value;
    }
  } else {
    // Clears the results of an earlier call with contact, so nothing lingers once the tyre has
    // left the road.
    for (int k = 0; k < 3; ++k) forceCP[k] = torqueCP[k] = 0.0;
  }
  transformResults();
}

namespace {

// x := A^-1 b for the 5 x 5 matrix A (row by row) by elimination with partial pivoting; the
// columns of b are the 14 coordinates.
void solve5(double A[5][5], double b[5][14]) {
  // Both arguments are overwritten: A is reduced to upper triangular form and b ends up holding
  // the solution.
  for (int c = 0; c < 5; ++c) {
    int pivot = c;
    for (int r = c + 1; r < 5; ++r)
      if (std::fabs(A[r][c]) > std::fabs(A[pivot][c])) pivot = r;
    // Matching rows of A and b are swapped together, which keeps the equations intact; taking the
    // largest entry as pivot limits rounding errors.
    std::swap(A[c], A[pivot]);
    std::swap(b[c], b[pivot]);
    for (int r = c + 1; r < 5; ++r) {
      const double factor = A[r][c] / A[c][c];
      for (int k = c; k < 5; ++k) A[r][k] -= factor * A[c][k];
      for (int i = 0; i < 14; ++i) b[r][i] -= factor * b[c][i];
    }
  }
  // Back substitution from the last unknown upwards, since row c needs the solved rows below it.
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
void TIR_CoupledTire::updateJac(double t) {
  if (standstill) {
    standstillJacobians();
    return;
  }
  // Cleared first, so the early return for an unloaded tyre assembles zero contact-patch
  // derivatives.
  for (int r = 0; r < 3; ++r)
    for (int i = 0; i < 14; ++i) forceJacobianCP[r][i] = torqueJacobianCP[r][i] = 0.0;
  if (!(*fzPart.value > 0.0)) {
    assembleJacobians();
    return;
  }
  state->slipDerivatives(t);
  state->kinematicJacobian(t);
  TIR_FunctionGroup* groups[] = {fxPart.nodes,   fyPart.nodes, fzPart.nodes, dfzPart.nodes,
                                 reffPart.nodes, mzPart.nodes, mxPart.nodes, myPart.nodes};
  // The gradients are taken at the inputs that the last update set, which is why update has to
  // come first.
  for (TIR_FunctionGroup* g : groups) g->updateJac();

  // gradient over the coordinates and radius sensitivity of a part's output
  auto coordinateGradient = [&](const TIR_FunctionGroup& g, double* out) {
    const double* grad = g.output->gradient;
    for (int i = 0; i < 14; ++i) {
      double sum = 0.0;
      for (int k = 0; k < TIR_KinematicState::numQuantities; ++k)
        sum += state->jacobian[k][i] * grad[k];
      out[i] = sum;
    }
  };
  // How the output changes with Reff through the kinematic quantities. It is kept apart from the
  // coordinate gradient because Reff is itself an unknown of the system.
  auto radiusSensitivity = [&](const TIR_FunctionGroup& g) {
    double sum = 0.0;
    for (int k = 0; k < TIR_KinematicState::numQuantities; ++k)
      sum += g.output->gradient[k] * state->radiusSensitivity[k];
    return sum;
  };
  // The input index is the one used with setInput in update: for fx, 0 is DfZ and 1 is Fz.
  auto d = [](const TIR_FunctionGroup& g, int input) {
    return *g.inputDerivatives[static_cast<std::size_t>(input)];
  };
  const TIR_FunctionGroup &fx = *fxPart.nodes, &fy = *fyPart.nodes, &fz = *fzPart.nodes,
                          &dfz = *dfzPart.nodes, &reff = *reffPart.nodes, &mx = *mxPart.nodes,
                          &my = *myPart.nodes, &mz = *mzPart.nodes;
  // unknowns Fx, Fy, Fz, DfZ, Reff
  double A[5][5] = {{1, 0, -d(fx, 1), -d(fx, 0), -radiusSensitivity(fx)},
                    {0, 1, -d(fy, 1), -d(fy, 0), -radiusSensitivity(fy)},
                    {-d(fz, 0), -d(fz, 1), 1, 0, -radiusSensitivity(fz)},
                    {0, 0, -d(dfz, 0), 1, -radiusSensitivity(dfz)},
                    {0, 0, -d(reff, 0), 0, 1 - radiusSensitivity(reff)}};
  // Holds the right-hand sides first and the total derivatives after solve5. The matrix is the
  // identity minus the loop's partial derivatives; its first row reads dFx - Fx_Fz dFz - Fx_DfZ
  // dDfZ - Fx_Reff dReff = direct gradient of Fx.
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
  const double pMx = radiusSensitivity(mx), pMy = radiusSensitivity(my),
               pMz = radiusSensitivity(mz);
  for (int i = 0; i < 14; ++i) {
    // Chain rule with total derivatives: the x columns already contain the coupling, and gMx adds
    // the direct dependence on the coordinates.
    const double dMx = d(mx, 0) * x[FY][i] + d(mx, 1) * x[FZ][i] + pMx * x[REFF][i] + gMx[i];
    const double dMy = d(my, 0) * x[FX][i] + d(my, 1) * x[FZ][i] + pMy * x[REFF][i] + gMy[i];
    const double dMz = d(mz, 0) * x[DFZ][i] + d(mz, 1) * x[FX][i] + d(mz, 2) * x[FY][i] +
                       d(mz, 3) * x[FZ][i] + pMz * x[REFF][i] + gMz[i];
    forceJacobianCP[0][i] = x[FX][i];
    // The signs repeat those of the contact-patch force (Fx, -Fy, -Fz) and torque (Mx, My, -Mz).
    forceJacobianCP[1][i] = -x[FY][i];
    forceJacobianCP[2][i] = -x[FZ][i];
    torqueJacobianCP[0][i] = dMx;
    torqueJacobianCP[1][i] = dMy;
    torqueJacobianCP[2][i] = -dMz;
  }
  assembleJacobians();
}

// Call this for an accepted step, after its update: whatever that update left in the iterates
// becomes the start of later ones.
void TIR_CoupledTire::setTimeOfLastSuccessfulStep(double t) {
  TIR_Tire::setTimeOfLastSuccessfulStep(t);
  for (int i = 0; i < 5; ++i) lastIterates[i] = iterates[i];
}
