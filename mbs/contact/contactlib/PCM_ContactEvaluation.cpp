// One evaluation of a contact: detection of the active elements and the elastic-foundation force
// law with damping and regularised friction, summed over the elements of state 1.

#include <algorithm>
#include <cmath>

#include "PCM_Core.h"
#include "PCM_ElementLaw.h"
#include "PCM_IntersectionPolygons.h"

// Evaluates one contact for a given pose and motion of surface F relative to E. It copies them
// into the contact's work area, drops the elements of the last evaluation, and finds new active
// elements either by intersection polygons (penmode 0) or by one or two detection passes. Both
// ways end in pcm_sumforces, which applies the element law to the elements in state 1 and fills
// force, torque and statistics. pcm_sumforces_jac runs the same law on dual numbers over the pose
// and elements left in the work area, so it has to follow an evaluation of that contact.
void pcm_calcont(int id, const double rot[9], const double pos[3], const double omega[3],
                 const double vel[3], double force[3], double torque[3], double stat[PCM_NSTAT],
                 int* status) {
  // Zeroed before the first check, so that the error returns below hand back zero force and
  // torque.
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
    pcm_print(
        6, "\n** FATAL ERROR in %s:\n   Pose or velocity of contact surface F is not finite.\n\n",
        cont->name.c_str());
    *status = 1;
    return;
  }
  twork& w = *cont->work;
  // The pose is kept, rot row by row, because the element law and pcm_sumforces_jac read it from
  // the work area and not from these arguments.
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
  // Emptied only now, since the loops above need the old lists to find the states to reset.
  w.activee.clear();
  w.activef.clear();

  int npairs = 0, nprim = 0, hits = 0;
  if (cont->penmode == 0) {
    // intersection polygons; task 0 stops at the first intersecting face pair
    pcm_intersections& data = w.isec;
    data.clear();
    int result = cont->task == 0 ? pcm_coldet(cont, 0, &npairs, &nprim)
                                 : pcm_coldet_segments(cont, &data, &npairs, &nprim);
    if (result < 0) {
      *status = 1;
      return;
    }
    stat[0] = npairs;
    stat[1] = nprim;
    stat[2] = result;
    // Task 0 ends with the pair counts and the detection result; force and torque stay zero.
    if (cont->task == 0) return;
    // Each later stage has its own status (2 polygons, 3 areas, 4 elements), and counts already
    // written to stat survive a failure.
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
  // Task 1 runs both passes, 2 and 3 one each. pcm_sumforces halves the result of task 1, where
  // both surfaces carry the load.
  const bool linesE = cont->task == 1 || cont->task == 2;
  const bool linesF = cont->task == 1 || cont->task == 3;
  if (linesE) {
    int result = pcm_coldet(cont, 3, &npairs, &nprim);
    // A failed pass sets the status without returning, so the other pass can still produce a
    // force; a caller has to test status first.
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

// Sums the law over both element lists and returns the number of elements used. stat is the
// caller's array from index 6 on: area at 0, mean and largest depth at 1 and 2, load-weighted
// position at 13 to 15 and direction at 16 to 18, which a caller of pcm_calcont finds at 19 and
// 22.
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
  // A floating-point sum depends on its order; sorting frees the result from the order in which
  // detection found the elements.
  std::sort(w.activef.begin(), w.activef.end());
  for (int surface = 0; surface < 2; ++surface) {
    for (int f : surface == 0 ? w.activee : w.activef) {
      tacel& el = surface == 0 ? w.acele[f] : w.acelf[f];
      // pcm_sumforces_jac makes the same test, so force and derivatives cover the same elements.
      if (el.state != 1) continue;
      pcm_elforce<double> e;
      pcm_elementlaw(*cont, el.pos.data(), el.dir.data(), el.depth, el.area, w.pos, w.omega, w.vel,
                     e);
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
      // Weighting by the size of the element force draws the mean point to the loaded elements:
      // forces 1 and 3 at x = 0 and x = 4 give 12 / 4 = 3.
      const double p = pcm_norm(F);
      for (int i = 0; i < 3; ++i) {
        wpos[i] += p * el.pos[i];
        wdir[i] += p * el.dir[i];
      }
      weight += p;
      el.fn = halve ? 0.5 * N : N;
      // The extremes start from the first element, not from zero: with vn of -2 and -1 a maximum
      // started at zero would stay 0 instead of -1.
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
  // Guards the divisions. Otherwise the statistics stay zero, and the zero area makes
  // updateContactForce report no contact.
  if (sumA > 1e-37 && weight > 1e-37) {
    const double values[13] = {
        sumA, sumDepthA / sumA, maxDepth, minVn,        sumVnA / sumA, maxVn, minS, sumSA / sumA,
        maxS, sumN / sumA,      maxP,     sumFf / sumA, maxTau};
    std::copy(values, values + 13, stat);
    for (int i = 0; i < 3; ++i) {
      stat[13 + i] = wpos[i] / weight;
      stat[16 + i] = wdir[i] / weight;
    }
  }
  // penact holds the largest depth over the evaluations so far, so an evaluation can raise it but
  // not lower it.
  if (maxDepth > w.penact) w.penact = maxDepth;
  // With task 1 each surface yields a full force: 3 from E and 5 from F give 4. Means, maxima and
  // weighted positions need no halving.
  if (halve) {
    for (int i = 0; i < 3; ++i) {
      force[i] *= 0.5;
      torque[i] *= 0.5;
    }
    stat[0] *= 0.5;
  }
  return count;
}

namespace {

// adds the outputs of one element: derivatives by its own variables turned into those by the
// rotation and position of F by the map, where the angular velocity and velocity come last
template <int N, class Map>
void addElement(const pcm_elforce<PCM_Dual<N>>& e, double value[6], double jac[6][PCM_NJAC],
                Map map) {
  for (int o = 0; o < 6; ++o) {
    const PCM_Dual<N>& y = o < 3 ? e.F[o] : e.m[o - 3];
    value[o] += y.v;
    map(y.d, jac[o]);
    // The last six slots are angular velocity and velocity in both layouts, 4 to 9 of 10 and 9 to
    // 14 of 15, and go straight to columns 12 to 17.
    for (int i = 0; i < 6; ++i) jac[o][12 + i] += y.d[N - 6 + i];
  }
}

// the position, angular velocity and velocity of F as the variables first to first + 8
template <int N>
void seedMotion(const twork& w, int first, PCM_Dual<N>* wpos, PCM_Dual<N>* omega,
                PCM_Dual<N>* vel) {
  for (int i = 0; i < 3; ++i) {
    wpos[i] = PCM_Dual<N>(w.pos[i]);
    wpos[i].d[first + i] = 1;
    omega[i] = PCM_Dual<N>(w.omega[i]);
    omega[i].d[first + 3 + i] = 1;
    vel[i] = PCM_Dual<N>(w.vel[i]);
    vel[i].d[first + 6 + i] = 1;
  }
}

}  // namespace

// Rows are force, then torque; columns are rot row by row (0 to 8), position (9 to 11), angular
// velocity (12 to 14) and velocity (15 to 17). Area and partner face enter as constants.
void pcm_sumforces_jac(tcont* cont, double force[3], double torque[3], double jac[6][PCM_NJAC]) {
  twork& w = *cont->work;
  const tcosu& se = *cont->cosue;
  const tcosu& sf = *cont->cosuf;
  double value[6] = {0, 0, 0, 0, 0, 0};
  for (int o = 0; o < 6; ++o)
    for (int c = 0; c < PCM_NJAC; ++c) jac[o][c] = 0.0;
  // element of E: its depth (variable 0) and its derivatives by rot and pos of F in closed form;
  // then pos (1..3), omega and vel
  {
    using D = PCM_Dual<10>;
    D wpos[3], omega[3], vel[3];
    seedMotion(w, 1, wpos, omega, vel);
    for (int f : w.activee) {
      const tacel& el = w.acele[f];
      if (el.state != 1) continue;
      const double* ca = se.cent[el.idf].data();
      const double* na = se.norm[el.idf].data();
      const double* cF = sf.cent[el.idfo].data();
      const double* nF = sf.norm[el.idfo].data();
      double cb[3], nb[3], gap[3];
      pcm_fcent(cont, el.idfo, cb);
      pcm_fnorm(cont, el.idfo, nb);
      pcm_sub(ca, cb, gap);
      // depth = nb.(ca - cb) / nb.na with nb = rot nF, cb = rot cF + pos
      const double b = pcm_dot(nb, na), depth = pcm_dot(nb, gap) / b;
      double dR[9], dp[3];
      for (int i = 0; i < 3; ++i) {
        // Quotient rule: rot entry (i, j) changes nb[i] by nF[j] and cb[i] by cF[j], while pos
        // moves only cb.
        dp[i] = -nb[i] / b;
        for (int j = 0; j < 3; ++j)
          dR[3 * i + j] = (nF[j] * gap[i] - nb[i] * cF[j] - depth * nF[j] * na[i]) / b;
      }
      D dep(depth);
      // The rotation reaches this element through the depth alone, so one variable and the factors
      // dR replace nine rotation variables.
      dep.d[0] = 1;
      D pos[3], dir[3];
      for (int i = 0; i < 3; ++i) {
        dir[i] = D(-na[i]);
        pos[i] = ca[i] - cont->share * dep * na[i];
      }
      pcm_elforce<D> e;
      pcm_elementlaw(*cont, pos, dir, dep, el.area, wpos, omega, vel, e);
      addElement(e, value, jac, [&](const double* d, double* row) {
        for (int c = 0; c < 9; ++c) row[c] += d[0] * dR[c];
        // The position acts twice, directly in the law and through the depth.
        for (int i = 0; i < 3; ++i) row[9 + i] += d[1 + i] + d[0] * dp[i];
      });
    }
  }
  // element of F: u = rot cF (variables 0..2), n = rot nF (3..5), pos (6..8), omega, vel
  {
    using D = PCM_Dual<15>;
    D wpos[3], omega[3], vel[3];
    seedMotion(w, 6, wpos, omega, vel);
    for (int f : w.activef) {
      const tacel& el = w.acelf[f];
      if (el.state != 1) continue;
      const double* cF = sf.cent[el.idf].data();
      const double* nF = sf.norm[el.idf].data();
      const double* cb = se.cent[el.idfo].data();
      const double* nb = se.norm[el.idfo].data();
      D ca[3], na[3];
      for (int i = 0; i < 3; ++i) {
        const double* r = w.rot + 3 * i;
        ca[i] = D(r[0] * cF[0] + r[1] * cF[1] + r[2] * cF[2]);
        ca[i].d[i] = 1;
        ca[i] = ca[i] + wpos[i];
        na[i] = D(r[0] * nF[0] + r[1] * nF[1] + r[2] * nF[2]);
        na[i].d[3 + i] = 1;
      }
      D nbd[3] = {D(nb[0]), D(nb[1]), D(nb[2])};
      const D dep = (pcm_tdot(nbd, ca) - pcm_dot(nb, cb)) / pcm_tdot(nbd, na);
      // Complement of the share used for E, so opposite elements meet at one point: faces at z =
      // 0.2 and 0.1 with share 0.3 give 0.2 - 0.03 and 0.1 + 0.07, both 0.17.
      const double shift = 1.0 - cont->share;
      D pos[3];
      for (int i = 0; i < 3; ++i) pos[i] = ca[i] - shift * dep * na[i];
      pcm_elforce<D> e;
      pcm_elementlaw(*cont, pos, na, dep, el.area, wpos, omega, vel, e);
      addElement(e, value, jac, [&](const double* d, double* row) {
        for (int i = 0; i < 3; ++i) {
          // Component i of u and n depends only on row i of rot, with factors cF[j] and nF[j].
          for (int j = 0; j < 3; ++j) row[3 * i + j] += d[i] * cF[j] + d[3 + i] * nF[j];
          row[9 + i] += d[6 + i];
        }
      });
    }
  }
  // Has to match the halving in pcm_sumforces, or the derivatives belong to another force.
  const double factor = cont->task == 1 ? 0.5 : 1.0;
  for (int i = 0; i < 3; ++i) {
    force[i] = factor * value[i];
    torque[i] = factor * value[3 + i];
  }
  for (int o = 0; o < 6; ++o)
    for (int c = 0; c < PCM_NJAC; ++c) jac[o][c] *= factor;
}
