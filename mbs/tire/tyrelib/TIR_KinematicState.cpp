#include "TIR_KinematicState.h"

#include <cmath>

namespace {

double dot(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
double norm(const double* a) { return std::sqrt(dot(a, a)); }
void cross(const double* a, const double* b, double* out) {
  out[0] = a[1] * b[2] - a[2] * b[1];
  out[1] = a[2] * b[0] - a[0] * b[2];
  out[2] = a[0] * b[1] - a[1] * b[0];
}
double sign(double v) { return v > 0.0 ? 1.0 : v < 0.0 ? -1.0 : 0.0; }

}  // namespace

TIR_KinematicState::TIR_KinematicState(double initialOmega, double timeConstant)
    : lastOmega(initialOmega),
      quantityNames{"KAPPA", "ALPHA", "ALPHASTAR", "GAMMA", "GAMMASTAR", "VX",
                    "VC",    "VCX",   "OMEGA",     "PSIDOT", "RL",       "RLDOT"},
      contactFrame(&wheelFrame, &roadFrame),
      lonSlip(timeConstant),
      sideSlip(timeConstant) {
  cells[OMEGA] = initialOmega;
  for (double& c : cells) quantityCells.push_back(&c);
}

void TIR_KinematicState::updateGeometry(const double* q, const double* road) {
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
  cells[VC] = norm(contactFrame.originVelocity);
  cells[VCX] = dot(contactFrame.originVelocity, xc);
  cells[OMEGA] = dot(wheelFrame.angularVelocity, spin);
  cells[PSIDOT] = dot(wheelFrame.angularVelocity, Ac + 6);
  camber.gammaStar = -dot(normal, spin);
  camber.gamma = std::asin(camber.gammaStar);
  cells[GAMMASTAR] = camber.gammaStar;
  cells[GAMMA] = camber.gamma;
}

void TIR_KinematicState::updateSlips(double t, double Re) {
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
  lon.kappaInstant = -lon.slipSpeed / lon.effectiveSpeed;
  lon.kappa = lon.lastKappa + lon.weight(t) * (lon.kappaInstant - lon.lastKappa);
  cells[KAPPA] = lon.kappa;

  TIR_SideSlipAngle& side = sideSlip;
  side.lateralSpeed = dot(contactFrame.originVelocity, yc);
  side.speed = dot(effectiveVelocity, xc);
  side.tangentInstant = -side.lateralSpeed / side.speed;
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
  for (int k = 0; k < 3; ++k) {
    const double dKappaDvs = -w * xc[k] / lon.effectiveSpeed;
    const double dKappaDv = w * lon.slipSpeed * xc[k] / (lon.effectiveSpeed * lon.effectiveSpeed);
    kappaRe += dKappaDvs * slipVelocityRe[k] + dKappaDv * effectiveVelocityRe[k];
    const double dAlphaStar = sign(vx) * (side.lateralSpeed / (vx * vx)) * xc[k];
    const double dAlpha = (side.lateralSpeed / (vx * vx)) * xc[k] / (1.0 + side.tangent * side.tangent);
    alphaRe += dAlpha * effectiveVelocityRe[k];
    alphaStarRe += dAlphaStar * effectiveVelocityRe[k];
  }
  for (double& s : radiusSensitivity) s = 0.0;
  radiusSensitivity[KAPPA] = kappaRe;
  radiusSensitivity[ALPHA] = alphaRe;
  radiusSensitivity[ALPHASTAR] = alphaStarRe;
}

void TIR_KinematicState::setOmega(double value) {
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
