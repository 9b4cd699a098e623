#include "TIR_ContactPatch_CoSy.h"

#include <cmath>

#include "TIR_Road_CoSy.h"
#include "TIR_Tire_CoSy.h"

namespace {

// value and one directional derivative
struct Dual {
  double v = 0.0;
  double d = 0.0;
};
Dual operator+(Dual a, Dual b) { return {a.v + b.v, a.d + b.d}; }
Dual operator-(Dual a, Dual b) { return {a.v - b.v, a.d - b.d}; }
Dual operator*(Dual a, Dual b) { return {a.v * b.v, a.d * b.v + a.v * b.d}; }
Dual operator/(Dual a, Dual b) { return {a.v / b.v, (a.d * b.v - a.v * b.d) / (b.v * b.v)}; }
Dual sqrt(Dual a) {
  const double r = std::sqrt(a.v);
  return {r, a.d / (2.0 * r)};
}
Dual dot(const Dual* a, const Dual* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// axes and contact point from spin axis s, road normal n, wheel centre W and road point c
void geometry(const Dual* s, const Dual* n, const Dual* W, const Dual* c, Dual* x, Dual* y,
              Dual* P) {
  const Dual cross[3] = {n[1] * s[2] - n[2] * s[1], n[2] * s[0] - n[0] * s[2],
                         n[0] * s[1] - n[1] * s[0]};
  const Dual length = sqrt(dot(cross, cross));
  const Dual ns = dot(n, s);
  const Dual nn = dot(n, n);
  const Dual ss = dot(s, s);
  Dual d[3];
  Dual cw[3];
  for (int k = 0; k < 3; ++k) {
    x[k] = cross[k] / length;
    y[k] = (nn * s[k] - ns * n[k]) / length;
    d[k] = ss * n[k] - ns * s[k];
    cw[k] = c[k] - W[k];
  }
  const Dual t = dot(n, cw) / dot(n, d);
  for (int k = 0; k < 3; ++k) P[k] = W[k] + t * d[k];
}

}  // namespace

TIR_ContactPatch_CoSy::TIR_ContactPatch_CoSy(const TIR_Tire_CoSy* wheel, const TIR_Road_CoSy* road)
    : wheelFrame(wheel), roadFrame(road) {}

void TIR_ContactPatch_CoSy::update(const double* q, const double* /*road*/) {
  const double* s = wheelFrame->spinAxis();
  const double* W = wheelFrame->origin;
  const double* c = roadFrame->origin;
  for (int k = 0; k < 3; ++k) {
    spin[k] = s[k];
    normal[k] = roadFrame->rotation[6 + k];
  }
  Dual ds[3], dn[3], dW[3], dc[3], x[3], y[3], P[3];
  for (int k = 0; k < 3; ++k) {
    ds[k].v = s[k];
    dn[k].v = normal[k];
    dW[k].v = W[k];
    dc[k].v = c[k];
  }
  for (int k = 0; k < 3; ++k) originVelocity[k] = radiusRate[k] = 0.0;
  for (int i = 0; i < 7; ++i) {
    for (int k = 0; k < 3; ++k) {
      ds[k].d = wheelFrame->rotationDerivative[i][3 + k];
      dW[k].d = wheelFrame->positionDerivative[i][k];
      dc[k].d = roadFrame->positionDerivative[i][k];
    }
    geometry(ds, dn, dW, dc, x, y, P);
    for (int k = 0; k < 3; ++k) {
      rotationDerivative[i][k] = x[k].d;
      rotationDerivative[i][3 + k] = y[k].d;
      positionDerivative[i][k] = P[k].d;
      radiusDerivative[i][k] = P[k].d - dW[k].d;
      originVelocity[k] += q[7 + i] * P[k].d;
      radiusRate[k] += q[7 + i] * radiusDerivative[i][k];
    }
  }
  for (int k = 0; k < 3; ++k) {
    rotation[k] = x[k].v;
    rotation[3 + k] = y[k].v;
    rotation[6 + k] = -normal[k];
    origin[k] = P[k].v;
    radius[k] = P[k].v - W[k];
  }
}
