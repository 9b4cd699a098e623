/*
 * Builds the contact-patch frame from the wheel and road frames, which must both be up to date
 * before update runs. Values and derivatives come out of the same templates, run on numbers that
 * carry seven derivatives. The axis derivatives are left to a separate call, so an evaluation that
 * needs no Jacobian does not pay for them.
 */
#include "TIR_ContactPatch_CoSy.h"

#include <cmath>

#include "TIR_Dual.h"
#include "TIR_Road_CoSy.h"
#include "TIR_Tire_CoSy.h"

namespace {
// the value and its derivatives by the first seven coordinates
using Dual = TIR_Duals<7>;
}  // namespace

TIR_ContactPatch_CoSy::TIR_ContactPatch_CoSy(const TIR_Tire_CoSy* wheel, const TIR_Road_CoSy* road)
    : wheelFrame(wheel), roadFrame(road) {}

// every dual operation inlined: the update runs once per tyre evaluation
__attribute__((flatten)) void TIR_ContactPatch_CoSy::update(const double* q,
                                                            const double* /*road*/) {
  const double* s = wheelFrame->spinAxis();
  const double* W = wheelFrame->origin;
  const double* c = roadFrame->origin;
  for (int k = 0; k < 3; ++k) {
    spin[k] = s[k];
    normal[k] = roadFrame->rotation[6 + k];
  }
  double x[3], y[3];
  contactAxes(spin, normal, x, y);
  Dual ds[3], dn[3], dW[3], dc[3], P[3];
  for (int k = 0; k < 3; ++k) {
    ds[k].v = s[k];
    // The derivatives of the normal stay zero: the road plane keeps its direction while the wheel
    // coordinates vary.
    dn[k].v = normal[k];
    dW[k].v = W[k];
    dc[k].v = c[k];
    for (int i = 0; i < 7; ++i) {
      // Offset 3 picks the second column of the rotation, the spin axis.
      ds[k].d[i] = wheelFrame->rotationDerivative[i][3 + k];
      dW[k].d[i] = wheelFrame->positionDerivative[i][k];
      dc[k].d[i] = roadFrame->positionDerivative[i][k];
    }
  }
  contactPoint(ds, dn, dW, dc, P);
  for (int k = 0; k < 3; ++k) originVelocity[k] = radiusRate[k] = 0.0;
  for (int i = 0; i < 7; ++i) {
    for (int k = 0; k < 3; ++k) {
      positionDerivative[i][k] = P[k].d[i];
      radiusDerivative[i][k] = P[k].d[i] - dW[k].d[i];
      // Chain rule: q[7 + i] is the rate of coordinate i, so the sum over i is the velocity of the
      // contact point.
      originVelocity[k] += q[7 + i] * P[k].d[i];
      radiusRate[k] += q[7 + i] * radiusDerivative[i][k];
    }
  }
  for (int k = 0; k < 3; ++k) {
    rotation[k] = x[k];
    rotation[3 + k] = y[k];
    // Minus n makes the frame right-handed: n = (0,0,1) and s = (0,1,0) give x = (-1,0,0), y =
    // (0,1,0) and x cross y = (0,0,-1).
    rotation[6 + k] = -normal[k];
    origin[k] = P[k].v;
    radius[k] = P[k].v - W[k];
  }
}

// Reads the normal stored by update, so update must have run first for the same wheel state. The
// third axis is not written, since its derivatives are zero.
void TIR_ContactPatch_CoSy::updateRotationDerivative() {
  const double* s = wheelFrame->spinAxis();
  Dual ds[3], dn[3], x[3], y[3];
  for (int k = 0; k < 3; ++k) {
    ds[k].v = s[k];
    dn[k].v = normal[k];
    for (int i = 0; i < 7; ++i) ds[k].d[i] = wheelFrame->rotationDerivative[i][3 + k];
  }
  contactAxes(ds, dn, x, y);
  for (int i = 0; i < 7; ++i) {
    for (int k = 0; k < 3; ++k) {
      rotationDerivative[i][k] = x[k].d[i];
      rotationDerivative[i][3 + k] = y[k].d[i];
    }
  }
}
