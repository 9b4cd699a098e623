// One evaluation of a contact: detection of the active elements and the elastic-foundation force
// law with damping and regularised friction, summed over the elements of state 1.

#include <algorithm>
#include <cmath>

#include "PCM_Core.h"
#include "PCM_ElementLaw.h"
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
      pcm_elforce<double> e;
      pcm_elementlaw(*cont, el.pos.data(), el.dir.data(), el.depth, el.area, w.pos, w.omega,
                     w.vel, e);
      el.vn = e.vn;
      const double s = e.s;
      el.tdir = {e.tdir[0], e.tdir[1], e.tdir[2]};
      const double A = el.area;
      const double N = e.N, Ff = e.Ff;
      const double* F = e.F;
      el.ft = cont->mu * N;
      for (int i = 0; i < 3; ++i) {
        force[i] += F[i];
        torque[i] += e.m[i];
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

void pcm_sumforces_jac(tcont* cont, double force[3], double torque[3],
                       double jac[6][PCM_NJAC]) {
  using D = PCM_Dual<PCM_NJAC>;
  twork& w = *cont->work;
  const tcosu& se = *cont->cosue;
  const tcosu& sf = *cont->cosuf;
  // the pose and motion of F as variables: rot (0..8), pos (9..11), omega (12..14), vel (15..17)
  D wpos[3], omega[3], vel[3];
  for (int i = 0; i < 3; ++i) {
    wpos[i] = D(w.pos[i]);
    wpos[i].d[9 + i] = 1;
    omega[i] = D(w.omega[i]);
    omega[i].d[12 + i] = 1;
    vel[i] = D(w.vel[i]);
    vel[i].d[15 + i] = 1;
  }
  // rot x (+ pos for a point) for a vector x of F's frame
  auto carry = [&](const pcm_vec3& x, bool point, D* out) {
    for (int i = 0; i < 3; ++i) {
      out[i] = point ? wpos[i] : D(0.0);
      out[i].v += w.rot[3 * i] * x[0] + w.rot[3 * i + 1] * x[1] + w.rot[3 * i + 2] * x[2];
      for (int j = 0; j < 3; ++j) out[i].d[3 * i + j] = x[j];
    }
  };
  D sumF[3], sumM[3];
  for (int surface = 0; surface < 2; ++surface) {
    const bool ofE = surface == 0;
    for (int f : ofE ? w.activee : w.activef) {
      const tacel& el = ofE ? w.acele[f] : w.acelf[f];
      if (el.state != 1) continue;
      // the element's face A and the face B whose plane gives the depth
      D ca[3], na[3], cb[3], nb[3];
      if (ofE) {
        for (int i = 0; i < 3; ++i) ca[i] = se.cent[el.idf][i], na[i] = se.norm[el.idf][i];
        carry(sf.cent[el.idfo], true, cb);
        carry(sf.norm[el.idfo], false, nb);
      } else {
        carry(sf.cent[el.idf], true, ca);
        carry(sf.norm[el.idf], false, na);
        for (int i = 0; i < 3; ++i) cb[i] = se.cent[el.idfo][i], nb[i] = se.norm[el.idfo][i];
      }
      const D depth = (pcm_tdot(nb, ca) - pcm_tdot(nb, cb)) / pcm_tdot(nb, na);
      const double shift = ofE ? cont->share : 1.0 - cont->share;
      D pos[3], dir[3];
      for (int i = 0; i < 3; ++i) {
        dir[i] = ofE ? -na[i] : na[i];
        pos[i] = ca[i] - shift * depth * na[i];
      }
      pcm_elforce<D> e;
      pcm_elementlaw(*cont, pos, dir, depth, el.area, wpos, omega, vel, e);
      for (int i = 0; i < 3; ++i) {
        sumF[i] += e.F[i];
        sumM[i] += e.m[i];
      }
    }
  }
  const double factor = cont->task == 1 ? 0.5 : 1.0;
  for (int i = 0; i < 3; ++i) {
    force[i] = factor * sumF[i].v;
    torque[i] = factor * sumM[i].v;
    for (int j = 0; j < PCM_NJAC; ++j) {
      jac[i][j] = factor * sumF[i].d[j];
      jac[3 + i][j] = factor * sumM[i].d[j];
    }
  }
}
