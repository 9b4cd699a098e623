#pragma once

// Force law of one active element, for plain values and for dual numbers alike.

#include <cmath>
#include <type_traits>

#include "PCM_Core.h"
#include "PCM_Dual.h"

template <class T>
T pcm_tdot(const T* a, const T* b) {
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}
template <class T>
void pcm_tcross(const T* a, const T* b, T* out) {
  T x = a[1] * b[2] - a[2] * b[1];
  T y = a[2] * b[0] - a[0] * b[2];
  T z = a[0] * b[1] - a[1] * b[0];
  out[0] = x;
  out[1] = y;
  out[2] = z;
}

template <class T>
struct pcm_elforce {
  T r[3], vn, tdir[3], s, N, Ff, F[3], m[3];
};

// element at pos with the force direction dir on E, depth and area A; the motion of F relative
// to E is the rotation centre wpos, its angular velocity omega and velocity vel
template <class T>
void pcm_elementlaw(const tcont& cont, const T* pos, const T* dir, const T& depth, double A,
                    const T* wpos, const T* omega, const T* vel, pcm_elforce<T>& e) {
  // relative velocity at the contact point: v = vel + omega x r
  T v[3], vt[3];
  for (int i = 0; i < 3; ++i) e.r[i] = pos[i] - wpos[i];
  pcm_tcross(omega, e.r, v);
  for (int i = 0; i < 3; ++i) v[i] += vel[i];
  e.vn = pcm_tdot(dir, v);
  for (int i = 0; i < 3; ++i) vt[i] = v[i] - e.vn * dir[i];
  using std::sqrt;
  T length = sqrt(pcm_tdot(vt, vt));
  const bool sliding = pcm_val(length) > 1e-37;
  if (sliding) {
    for (int i = 0; i < 3; ++i) e.tdir[i] = vt[i] / length;
    e.s = length;
  } else {
    for (int i = 0; i < 3; ++i) e.tdir[i] = T(0.0);
    e.s = T(0.0);
  }
  // damping: compression factor when approaching, expansion factor otherwise
  const double c = pcm_val(e.vn) > 0 ? cont.dcomp : (cont.dampmode == 1 ? 0.0 : cont.dexp);
  T D = c * A * e.vn;
  if (cont.transmode == 1 && pcm_val(depth) < cont.transdepth) D *= depth / cont.transdepth;
  // N = k A depth + D, not negative unless the damping mode allows pull
  e.N = cont.stiff * A * depth + D;
  if (cont.dampmode == 0 && pcm_val(e.N) < 0.0) e.N = T(0.0);
  // friction mu N, regularised below vreg
  const T& s = e.s;
  e.Ff = pcm_val(s) >= cont.vreg ? cont.mu * e.N
                                 : (2.0 - s / cont.vreg) * (s / cont.vreg) * cont.mu * e.N;
  for (int i = 0; i < 3; ++i) e.F[i] = e.N * dir[i] + e.Ff * e.tdir[i];
  // at rest the friction force is 2 mu N / vreg times the sliding velocity to first order
  if (!std::is_same<T, double>::value && !sliding && pcm_val(s) < cont.vreg)
    for (int i = 0; i < 3; ++i) e.F[i] = e.F[i] + (2.0 * cont.mu / cont.vreg) * e.N * vt[i];
  pcm_tcross(e.r, e.F, e.m);
}

// derivatives of the force and torque sums of the last evaluation, with its elements held
// fixed, by the rotation (row-major), position, angular velocity and velocity of F in E
enum { PCM_NJAC = 18 };
void pcm_sumforces_jac(tcont* cont, double force[3], double torque[3], double jac[6][PCM_NJAC]);
