#include "TIR_KinematicState.h"

#include <cmath>

#include "TIR_Dual.h"
#include "TIR_NodeTable.h"

namespace {

double dot(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
double norm(const double* a) { return std::sqrt(dot(a, a)); }
void cross(const double* a, const double* b, double* out) {
  out[0] = a[1] * b[2] - a[2] * b[1];
  out[1] = a[2] * b[0] - a[0] * b[2];
  out[2] = a[0] * b[1] - a[1] * b[0];
}
double sign(double v) { return v > 0.0 ? 1.0 : v < 0.0 ? -1.0 : 0.0; }
// a divisor speed kept at least the low speed in magnitude, with its sign (+ for 0)
double guarded(double v) {
  const double low = TIR_KinematicState::lowSpeed;
  return v <= -low || v >= low ? v : v < 0.0 ? -low : low;
}

}  // namespace

TIR_KinematicState::TIR_KinematicState(double initialOmega, double timeConstant)
    : lastOmega(initialOmega),
      quantityNames(TIR_quantityNames, TIR_quantityNames + numQuantities),
      contactFrame(&wheelFrame, &roadFrame),
      lonSlip(timeConstant),
      sideSlip(timeConstant) {
  cells[OMEGA] = initialOmega;
  for (double& c : cells) quantityCells.push_back(&c);
}

void TIR_KinematicState::updateGeometry(const double* q, const double* roadValues) {
  for (int i = 0; i < 14; ++i) coordinates[i] = q[i];
  for (int i = 0; i < 3; ++i) road[i] = roadValues[i];
  spinSet = false;
  wheelFrame.update(q, road);
  roadFrame.update(q, road);
  contactFrame.update(q, road);
  const double* Ac = contactFrame.rotation;
  for (int k = 0; k < 3; ++k) {
    xc[k] = Ac[k];
    yc[k] = Ac[3 + k];
    spin[k] = wheelFrame.rotation[3 + k];
    normal[k] = roadFrame.rotation[6 + k];
  }
  cells[RL] = norm(contactFrame.radius);
  cells[RLDOT] = dot(contactFrame.radiusRate, normal);
  cells[VX] = dot(wheelFrame.originVelocity, xc);
  cells[VC] = std::fmax(norm(contactFrame.originVelocity), lowSpeed);
  cells[VCX] = dot(contactFrame.originVelocity, xc);
  cells[OMEGA] = dot(wheelFrame.angularVelocity, spin);
  cells[PSIDOT] = dot(wheelFrame.angularVelocity, Ac + 6);
  camber.gammaStar = -dot(normal, spin);
  camber.gamma = std::asin(camber.gammaStar);
  cells[GAMMASTAR] = camber.gammaStar;
  cells[GAMMA] = camber.gamma;
}

void TIR_KinematicState::updateSlips(double t, double Re) {
  lastRe = Re;
  const double* vW = wheelFrame.originVelocity;
  const double* rdot = contactFrame.radiusRate;
  const double RLvalue = cells[RL];
  double spinVelocity[3];
  cross(wheelFrame.angularVelocity, contactFrame.radius, spinVelocity);
  for (int k = 0; k < 3; ++k) {
    effectiveVelocity[k] = vW[k] + Re / RLvalue * rdot[k];
    effectiveVelocityRe[k] = rdot[k] / RLvalue;
    slipVelocity[k] = vW[k] + Re / RLvalue * spinVelocity[k];
    slipVelocityRe[k] = spinVelocity[k] / RLvalue;
  }
  TIR_LonSlip& lon = lonSlip;
  lon.slipSpeed = dot(slipVelocity, xc);
  lon.effectiveSpeed = dot(effectiveVelocity, xc);
  // slip relative to the speed magnitude, so that the force opposes the patch's slip also
  // when the wheel rolls backwards (V_x' < 0); below the low speed relative to that, so that
  // the force stays finite and damps the slip out as the wheel comes to rest
  lon.kappaInstant = -lon.slipSpeed / std::fabs(guarded(lon.effectiveSpeed));
  lon.kappa = lon.lastKappa + lon.weight(t) * (lon.kappaInstant - lon.lastKappa);
  cells[KAPPA] = lon.kappa;

  TIR_SideSlipAngle& side = sideSlip;
  side.lateralSpeed = dot(contactFrame.originVelocity, yc);
  side.speed = dot(effectiveVelocity, xc);
  side.tangentInstant = -side.lateralSpeed / guarded(side.speed);
  side.tangent = side.lastTangent + side.weight(t) * (side.tangentInstant - side.lastTangent);
  side.alpha = std::atan(side.tangent);
  side.alphaStar = sign(side.speed) * side.tangent;
  cells[ALPHA] = side.alpha;
  cells[ALPHASTAR] = side.alphaStar;
}

void TIR_KinematicState::slipDerivatives(double t) {
  const TIR_LonSlip& lon = lonSlip;
  const TIR_SideSlipAngle& side = sideSlip;
  const double w = lon.weight(t);
  double kappaRe = 0.0;
  double alphaRe = 0.0;
  double alphaStarRe = 0.0;
  const double vx = side.speed;
  // below the low speed the side slip's divisor is a constant
  const double sideRate = guarded(vx) != vx ? 0.0 : side.weight(t) * side.lateralSpeed / (vx * vx);
  for (int k = 0; k < 3; ++k) {
    const double lonSpeed = guarded(lon.effectiveSpeed);
    const double dKappaDvs = -w * xc[k] / std::fabs(lonSpeed);
    const double dKappaDv = lonSpeed != lon.effectiveSpeed ? 0.0
                                                           : w * sign(lonSpeed) * lon.slipSpeed *
                                                                 xc[k] / (lonSpeed * lonSpeed);
    kappaRe += dKappaDvs * slipVelocityRe[k] + dKappaDv * effectiveVelocityRe[k];
    const double dAlphaStar = sign(vx) * sideRate * xc[k];
    const double dAlpha = sideRate * xc[k] / (1.0 + side.tangent * side.tangent);
    alphaRe += dAlpha * effectiveVelocityRe[k];
    alphaStarRe += dAlphaStar * effectiveVelocityRe[k];
  }
  for (double& s : radiusSensitivity) s = 0.0;
  radiusSensitivity[KAPPA] = kappaRe;
  radiusSensitivity[ALPHA] = alphaRe;
  radiusSensitivity[ALPHASTAR] = alphaStarRe;
}

void TIR_KinematicState::setOmega(double value) {
  spinSet = true;
  cells[OMEGA] = value;
  for (int k = 0; k < 3; ++k) wheelFrame.angularVelocity[k] = value * spin[k];
}

void TIR_KinematicState::commit(double t) {
  lonSlip.lastKappa = lonSlip.kappa;
  lonSlip.lastTime = t;
  sideSlip.lastTangent = sideSlip.tangent;
  sideSlip.lastTime = t;
  lastOmega = cells[OMEGA];
  lastSpinTorque = spinTorque;
  lastTime = t;
}

namespace {

using D1 = TIR_Duals<14>;  // value and derivatives with respect to the coordinates
using D2 = TIR_Dual<D1>;   // that and its time derivative

D1 constant(double v) {
  D1 r;
  r.v = v;
  return r;
}

D1 cross0(const D1* a, const D1* b, int k) {
  const int i = (k + 1) % 3, j = (k + 2) % 3;
  return a[i] * b[j] - a[j] * b[i];
}

}  // namespace

// The quantities as functions of the coordinates, through the same expressions as the frames
// and the slip update, with forward-mode dual numbers: the outer part differentiates with
// respect to the coordinates, the inner part carries the time derivative along the rates.
void TIR_KinematicState::kinematicJacobian(double t) {
  const double* q = coordinates;
  const double Re = lastRe;
  const double wLon = lonSlip.weight(t);
  const double wSide = sideSlip.weight(t);
  auto var = [&](int i) {
    D1 r = constant(q[i]);
    r.d[i] = 1.0;
    return r;
  };
  // position and Euler parameters with their time derivatives
  D2 x[7];
  for (int i = 0; i < 7; ++i) x[i] = D2{var(i), var(7 + i)};
  const D2 &e0 = x[3], &e1 = x[4], &e2 = x[5], &e3 = x[6];
  const D2 s[3] = {2.0 * (e1 * e2 - e0 * e3), 1.0 - 2.0 * (e1 * e1 + e3 * e3),
                   2.0 * (e2 * e3 + e0 * e1)};
  const D2 n[3] = {D2{}, D2{}, D2{constant(1.0), D1{}}};
  const D2 W[3] = {x[0], x[1], x[2]};
  // the road plane through the road point below the wheel centre
  D1 roadHeight = constant(road[0]);
  for (int j = 0; j < 14; ++j) roadHeight.d[j] = road[1] * (j == 0) + road[2] * (j == 1);
  const D2 c[3] = {x[0], x[1], D2{roadHeight, road[1] * var(7) + road[2] * var(8)}};
  D2 xc2[3], yc2[3], P[3];
  contactGeometry(s, n, W, c, xc2, yc2, P);
  D1 xcj[3], ycj[3], sj[3], r[3], rdot[3], Pdot[3], vW[3], normal1[3];
  for (int k = 0; k < 3; ++k) {
    xcj[k] = xc2[k].v;
    ycj[k] = yc2[k].v;
    sj[k] = s[k].v;
    r[k] = P[k].v - W[k].v;
    Pdot[k] = P[k].d;
    vW[k] = var(7 + k);
    rdot[k] = P[k].d - vW[k];
    normal1[k] = n[k].v;
  }
  const D1 ed[4] = {var(10), var(11), var(12), var(13)};
  const D1 f0 = e0.v, f1 = e1.v, f2 = e2.v, f3 = e3.v;
  D1 omega[3] = {2.0 * (-(f1 * ed[0]) + f0 * ed[1] - f3 * ed[2] + f2 * ed[3]),
                 2.0 * (-(f2 * ed[0]) + f3 * ed[1] + f0 * ed[2] - f1 * ed[3]),
                 2.0 * (-(f3 * ed[0]) - f2 * ed[1] + f1 * ed[2] + f0 * ed[3])};
  const D1 zc[3] = {-normal1[0], -normal1[1], -normal1[2]};
  const D1 psiDot = dot3(omega, zc);  // of the geometry update, also when the spin is set
  D1 omegaValue = dot3(omega, sj);
  if (spinSet) {
    omegaValue = constant(cells[OMEGA]);
    for (int k = 0; k < 3; ++k) omega[k] = omegaValue * sj[k];
  }
  D1 value[numQuantities];
  value[RL] = sqrt(dot3(r, r));
  value[RLDOT] = dot3(rdot, normal1);
  value[VX] = dot3(vW, xcj);
  const D1 vcSquared = dot3(Pdot, Pdot);
  value[VC] = vcSquared.v < lowSpeed * lowSpeed ? constant(lowSpeed) : sqrt(vcSquared);
  value[VCX] = dot3(Pdot, xcj);
  value[OMEGA] = omegaValue;
  value[PSIDOT] = psiDot;
  value[GAMMASTAR] = -dot3(normal1, sj);
  value[GAMMA] = asin(value[GAMMASTAR]);
  D1 vEff[3], vSlip[3];
  for (int k = 0; k < 3; ++k) {
    vEff[k] = vW[k] + (Re / value[RL]) * rdot[k];
    vSlip[k] = vW[k] + (Re / value[RL]) * cross0(omega, r, k);
  }
  // the divisors as in the slip update: at least the low speed in magnitude
  auto guardedSpeed = [](const D1& v) {
    return v.v <= -lowSpeed || v.v >= lowSpeed ? v : constant(v.v < 0.0 ? -lowSpeed : lowSpeed);
  };
  const D1 lonSpeed = guardedSpeed(dot3(vEff, xcj));
  const D1 kappaInstant = -dot3(vSlip, xcj) / (lonSpeed.v < 0.0 ? -lonSpeed : lonSpeed);
  // the relaxed slips as far as their derivatives go: the committed values are constants
  value[KAPPA] = wLon * kappaInstant;
  const D1 vx = dot3(vEff, xcj);
  // the relaxed tangent, committed value included, with the derivative of its new part
  D1 tangent = wSide * (-dot3(Pdot, ycj) / guardedSpeed(vx));
  tangent.v = sideSlip.tangent;
  value[ALPHA] = atan(tangent);
  value[ALPHASTAR] = (vx.v > 0.0 ? 1.0 : vx.v < 0.0 ? -1.0 : 0.0) * tangent;
  for (int k = 0; k < numQuantities; ++k)
    for (int j = 0; j < 14; ++j) jacobian[k][j] = value[k].d[j];
}
