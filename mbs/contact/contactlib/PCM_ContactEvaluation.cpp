// One evaluation of a contact: detection of the active elements and the elastic-foundation force
// law with damping and regularised friction, summed over the elements of state 1.

#include <algorithm>
#include <cmath>

#include "PCM_Core.h"
#include "PCM_IntersectionPolygons.h"

void pcm_calcont(int id, const double rot[9], const double pos[3], const double omega[3],
                 const double vel[3], double force[3], double torque[3], double stat[PCM_NSTAT],
                 int* status) {
  for (int i = 0; i < 3; ++i) force[i] = torque[i] = 0.0;
  for (int i = 0; i < PCM_NSTAT; ++i) stat[i] = 0.0;
  *status = 0;
  if (id < 1) {
    pcm_print(6, "\n** FATAL ERROR in pcm_calcont:\n   Invalid contact ID %d.\n\n", id);
    *status = 11;
    return;
  }
  troot* root = pcm_getroot();
  if (!root) {
    pcm_print(6, "\n** FATAL ERROR in pcm_calcont:\n   Cannot access root pointers.\n\n");
    *status = 12;
    return;
  }
  if (root->conts.empty()) {
    pcm_print(6, "\n** FATAL ERROR in pcm_calcont:\n   Contact %d is not defined.\n\n", id);
    *status = 13;
    return;
  }
  tcont* cont = pcm_findcont(id);
  if (!cont) {
    pcm_print(6, "\n** FATAL ERROR in pcm_calcont:\n   Cannot find contact %d.\n\n", id);
    *status = 14;
    return;
  }
  // a pose that is not finite would make every pair of boxes overlap and every face pair meet
  bool finite = true;
  for (int i = 0; i < 9; ++i) finite = finite && std::isfinite(rot[i]);
  for (int i = 0; i < 3; ++i)
    finite = finite && std::isfinite(pos[i]) && std::isfinite(omega[i]) && std::isfinite(vel[i]);
  if (!finite) {
    pcm_print(6, "\n** FATAL ERROR in %s:\n   Pose or velocity of contact surface F is not finite.\n\n",
              cont->name.c_str());
    *status = 1;
    return;
  }
  twork& w = *cont->work;
  std::copy(rot, rot + 9, w.rot);
  std::copy(pos, pos + 3, w.pos);
  std::copy(omega, omega + 3, w.omega);
  std::copy(vel, vel + 3, w.vel);
  std::fill(w.fvertok.begin(), w.fvertok.end(), 0);
  std::fill(w.fcentok.begin(), w.fcentok.end(), 0);
  std::fill(w.fnormok.begin(), w.fnormok.end(), 0);
  // every element starts inactive, so that no state of an earlier evaluation blocks a hit; only
  // the elements that the last evaluation made active can be set
  for (int f : w.activee) w.acele[f].state = 0;
  for (int f : w.activef) w.acelf[f].state = 0;
  w.activee.clear();
  w.activef.clear();

  int npairs = 0, nprim = 0, hits = 0;
  if (cont->penmode == 0) {
    // intersection polygons; task 0 stops at the first intersecting face pair
    pcm_intersections data;
    int result = cont->task == 0 ? pcm_coldet(cont, 0, &npairs, &nprim)
                                 : pcm_coldet_segments(cont, &data, &npairs, &nprim);
    if (result < 0) {
      *status = 1;
      return;
    }
    stat[0] = npairs;
    stat[1] = nprim;
    stat[2] = result;
    if (cont->task == 0) return;
    int polys = pcm_creaispo(cont, &data);
    if (polys < 0) {
      *status = 2;
      return;
    }
    stat[3] = polys;
    int areas = pcm_findactiveareas(cont, &data);
    if (areas < 0) {
      *status = 3;
      return;
    }
    stat[4] = areas;
    if (areas > 0) {
      int elements = pcm_calcactiveelements(cont, &data);
      if (elements < 0) {
        *status = 4;
        return;
      }
      stat[5] = elements;
      pcm_sumforces(cont, force, torque, stat + 6);
    }
    return;
  }
  const bool linesE = cont->task == 1 || cont->task == 2;
  const bool linesF = cont->task == 1 || cont->task == 3;
  if (linesE) {
    int result = pcm_coldet(cont, 3, &npairs, &nprim);
    if (result < 0)
      *status = 1;
    else
      hits += result;
  }
  if (linesF) {
    int result = pcm_coldet(cont, 4, &npairs, &nprim);
    if (result < 0)
      *status = 1;
    else
      hits += result;
  }
  stat[0] = npairs;
  stat[1] = nprim;
  stat[2] = hits;
  if (hits > 0) stat[5] = pcm_sumforces(cont, force, torque, stat + 6);
}

int pcm_sumforces(tcont* cont, double force[3], double torque[3], double* stat) {
  for (int i = 0; i < 3; ++i) force[i] = torque[i] = 0.0;
  for (int i = 0; i < PCM_NSTAT - 6; ++i) stat[i] = 0.0;
  twork& w = *cont->work;
  const bool halve = cont->task == 1;
  double sumA = 0, sumDepthA = 0, maxDepth = 0, sumVnA = 0, minVn = 0, maxVn = 0, minS = 0,
         sumSA = 0, maxS = 0, sumN = 0, sumFf = 0, maxP = 0, maxTau = 0, weight = 0;
  double wpos[3] = {0, 0, 0}, wdir[3] = {0, 0, 0};
  int count = 0;
  // elements of E, then of F, in face order
  std::sort(w.activee.begin(), w.activee.end());
  std::sort(w.activef.begin(), w.activef.end());
  for (int surface = 0; surface < 2; ++surface) {
    for (int f : surface == 0 ? w.activee : w.activef) {
      tacel& el = surface == 0 ? w.acele[f] : w.acelf[f];
      if (el.state != 1) continue;
      // relative velocity at the contact point: v = vel + omega x r
      double r[3], v[3];
      pcm_sub(el.pos.data(), w.pos, r);
      pcm_cross(w.omega, r, v);
      for (int i = 0; i < 3; ++i) v[i] += w.vel[i];
      el.vn = pcm_dot(el.dir.data(), v);
      double vt[3];
      for (int i = 0; i < 3; ++i) vt[i] = v[i] - el.vn * el.dir[i];
      const double s = pcm_normalize(vt);
      el.tdir = {vt[0], vt[1], vt[2]};
      const double A = el.area;
      // damping: compression factor when approaching, expansion factor otherwise
      double c = el.vn > 0 ? cont->dcomp : (cont->dampmode == 1 ? 0.0 : cont->dexp);
      double D = c * A * el.vn;
      if (cont->transmode == 1 && el.depth < cont->transdepth) D *= el.depth / cont->transdepth;
      // N = k A depth + D, not negative unless the damping mode allows pull
      double N = cont->stiff * A * el.depth + D;
      if (cont->dampmode == 0) N = std::max(N, 0.0);
      el.ft = cont->mu * N;
      // friction mu N, regularised below vreg
      double Ff = s >= cont->vreg ? cont->mu * N
                                  : (2.0 - s / cont->vreg) * (s / cont->vreg) * cont->mu * N;
      double F[3], m[3];
      for (int i = 0; i < 3; ++i) F[i] = N * el.dir[i] + Ff * el.tdir[i];
      pcm_cross(r, F, m);
      for (int i = 0; i < 3; ++i) {
        force[i] += F[i];
        torque[i] += m[i];
      }
      const double p = pcm_norm(F);
      for (int i = 0; i < 3; ++i) {
        wpos[i] += p * el.pos[i];
        wdir[i] += p * el.dir[i];
      }
      weight += p;
      el.fn = halve ? 0.5 * N : N;
      if (count == 0) {
        maxDepth = el.depth;
        minVn = maxVn = el.vn;
        minS = maxS = s;
        maxP = N / A;
        maxTau = Ff / A;
      }
      sumA += A;
      sumDepthA += el.depth * A;
      maxDepth = std::max(maxDepth, el.depth);
      sumVnA += el.vn * A;
      minVn = std::min(minVn, el.vn);
      maxVn = std::max(maxVn, el.vn);
      minS = std::min(minS, s);
      sumSA += s * A;
      maxS = std::max(maxS, s);
      sumN += N;
      sumFf += Ff;
      maxP = std::max(maxP, N / A);
      maxTau = std::max(maxTau, Ff / A);
      ++count;
    }
  }
  if (sumA > 1e-37 && weight > 1e-37) {
    const double values[13] = {sumA,         sumDepthA / sumA, maxDepth, minVn, sumVnA / sumA,
                               maxVn,        minS,             sumSA / sumA, maxS, sumN / sumA,
                               maxP,         sumFf / sumA,     maxTau};
    std::copy(values, values + 13, stat);
    for (int i = 0; i < 3; ++i) {
      stat[13 + i] = wpos[i] / weight;
      stat[16 + i] = wdir[i] / weight;
    }
  }
  if (maxDepth > w.penact) w.penact = maxDepth;
  if (halve) {
    for (int i = 0; i < 3; ++i) {
      force[i] *= 0.5;
      torque[i] *= 0.5;
    }
    stat[0] *= 0.5;
  }
  return count;
}
