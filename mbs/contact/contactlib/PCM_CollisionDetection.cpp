// Collision detection of the penetration-line method: the tree of E and the tree of F, F's boxes
// carried into E by the current pose, walked together; overlapping leaf pairs run the line test.

#include <cmath>

#include "PCM_Core.h"
#include "PCM_IntersectionPolygons.h"

namespace {

// State shared by one recursive walk. The counters belong to the caller and are only incremented
// here, so they must be initialised before the search.
struct Search {
  tcont* cont;
  int pass;
  int* npairs;
  int* nprim;
  bool stop = false;
  pcm_intersections* data = nullptr;  // pass 2: the segments found
};

// boolean triangle test of a face of E and a face of F
int faceFaceTest(Search& s, int ie, int jf) {
  ++*s.nprim;
  const tcosu& se = *s.cont->cosue;
  const tcosu& sf = *s.cont->cosuf;
  pcm_vec3 ve[3], vf[3];
  for (int k = 0; k < 3; ++k) {
    ve[k] = se.vert[se.face[ie][k] - 1];
    pcm_fvert(s.cont, sf.face[jf][k] - 1, vf[k].data());
  }
  if (s.pass != 2) return pcm_tritri(ve, vf, 1e-32);
  int coplanar = 0;
  tisli line;
  if (!pcm_tritri_segment(ve, vf, 1e-32, &coplanar, &line.covp, &line.covn)) return 0;
  if (coplanar) {
    pcm_print(4, "** Warning from %s: Coplanar faces %ld and %ld detected.\n", s.cont->name.c_str(),
              static_cast<long>(ie) + 1, static_cast<long>(jf) + 1);
    // A coplanar pair counts as a hit but stores no line, so in pass 2 the hit count can exceed
    // the number of lines added.
    return 1;
  }
  line.idfe = ie + 1;
  line.idff = jf + 1;
  s.data->lines.push_back(line);
  return 1;
}

// the element of the line's face takes the nearest crossing
void updateElement(std::vector<int>& active, tacel& el, int result, double depth, const pcm_vec3& c,
                   const pcm_vec3& n, double shift, const pcm_vec3& nrme, const pcm_vec3& nrmf,
                   double area, double areae, int idf, int idfo, bool ofE) {
  // State 0 marks an element not yet hit, which is listed as active just once. Later hits replace
  // it only when strictly shallower: after 0.03, a depth of 0.01 wins, and a second 0.01 changes
  // nothing.
  if (el.state != 0 && !(el.depth > depth)) return;
  if (el.state == 0) active.push_back(idf);
  el.state = static_cast<std::int16_t>(result);
  for (int i = 0; i < 3; ++i) {
    el.dir[i] = ofE ? -n[i] : n[i];
    // With depth 0.02 and share 0.25, E's point moves back 0.005 and F's 0.015 along their own
    // normals. For directly opposed faces both land on the same plane between them.
    el.pos[i] = c[i] - shift * depth * n[i];
    // the point of the line on the other face's plane
    el.pend[i] = c[i] - depth * n[i];
  }
  el.nrme = nrme;
  el.nrmf = nrmf;
  el.depth = depth;
  el.area = area;
  el.areae = areae;
  el.fn = 0;
  el.idf = idf;
  el.idfo = idfo;
}

// Pass 3 sends the line from the centre of E's face, the other pass from F's. Both work in E's
// frame, and the face indices stored are zero-based, unlike those of the pass 2 segments.
int lineFaceTest(Search& s, int ie, int jf) {
  ++*s.nprim;
  tcont* cont = s.cont;
  const tcosu& se = *cont->cosue;
  const tcosu& sf = *cont->cosuf;
  pcm_vec3 ve[3], vf[3], cf, nf;
  for (int k = 0; k < 3; ++k) {
    ve[k] = se.vert[se.face[ie][k] - 1];
    pcm_fvert(cont, sf.face[jf][k] - 1, vf[k].data());
  }
  pcm_fcent(cont, jf, cf.data());
  pcm_fnorm(cont, jf, nf.data());
  const pcm_vec3& ce = se.cent[ie];
  const pcm_vec3& ne = se.norm[ie];
  double depth = 0;
  if (s.pass == 3) {
    int result = pcm_linedepth(ve, ce, ne, vf, cf, nf, cont->penmax, &depth);
    if (result == 0) return 0;
    updateElement(cont->work->activee, cont->work->acele[ie], result, depth, ce, ne, cont->share,
                  ne, nf, se.area[ie], se.area[ie], ie, jf, true);
  } else {
    int result = pcm_linedepth(vf, cf, nf, ve, ce, ne, cont->penmax, &depth);
    if (result == 0) return 0;
    updateElement(cont->work->activef, cont->work->acelf[jf], result, depth, cf, nf,
                  1.0 - cont->share, ne, nf, sf.area[jf], se.area[ie], jf, ie, false);
  }
  return 1;
}

int walk(Search& s, const tbvtr* e, const tbvtr* f) {
  if (s.stop) return 1;
  ++*s.npairs;
  const double* rot = s.cont->work->rot;
  const double* pos = s.cont->work->pos;
  const double fmin[3] = {f->xmin, f->ymin, f->zmin}, fmax[3] = {f->xmax, f->ymax, f->zmax};
  const double emin[3] = {e->xmin, e->ymin, e->zmin}, emax[3] = {e->xmax, e->ymax, e->zmax};
  // bounds of F's box along each axis of E; touching boxes are separated
  for (int i = 0; i < 3; ++i) {
    // Each rotation term picks the box end that extends the bound. For a row (0.6, -0.8, 0),
    // position 1 and F's box from 0 to 1, the interval is 0.2 to 1.6.
    double upper = pos[i], lower = pos[i];
    for (int j = 0; j < 3; ++j) {
      double r = rot[3 * i + j];
      upper += r > 0 ? r * fmax[j] : r * fmin[j];
      lower += r > 0 ? r * fmin[j] : r * fmax[j];
    }
    if (emax[i] <= lower || emin[i] >= upper) return 0;
  }
  // A leaf holds its one-based face number in idp, and 0 marks an inner node.
  const bool eInner = e->idp == 0, fInner = f->idp == 0;
  int hits = 0;
  if (eInner && fInner)
    hits = walk(s, e->left, f->left) + walk(s, e->right, f->left) + walk(s, e->left, f->right) +
           walk(s, e->right, f->right);
  else if (eInner)
    hits = walk(s, e->left, f) + walk(s, e->right, f);
  else if (fInner)
    hits = walk(s, e, f->left) + walk(s, e, f->right);
  else if (s.pass == 3 || s.pass == 4)
    hits = lineFaceTest(s, e->idp - 1, f->idp - 1);
  else if (s.pass == 2)
    hits = faceFaceTest(s, e->idp - 1, f->idp - 1);
  else if (faceFaceTest(s, e->idp - 1, f->idp - 1)) {
    // detection only: the first intersecting face pair ends the search
    s.stop = true;
    return 1;
  }
  // Once stopped, the sums collapse to 1, so a detection pass returns 0 or 1 while the other
  // passes return the number of hits.
  return s.stop ? 1 : hits;
}

}  // namespace

// With na of unit length and normal to the edge, u, w and na form a right-handed frame, on which
// the sign of the side test relies.
void pcm_lineframe(const pcm_vec3* va, const pcm_vec3& na, double u[3], double w[3]) {
  pcm_sub(va[1].data(), va[0].data(), u);
  pcm_normalize(u);
  pcm_cross(na.data(), u, w);
}

// The offset is nB times any point of B's plane. For cA at the origin, nA = (0,0,1), nB = (0,0,-1)
// and B's plane at z = -0.02, offset is 0.02, b is -1 and t is -0.02, giving depth 0.02 and result
// 1 if penmax allows it.
int pcm_linedepth_in(const double* u, const double* w, const pcm_vec3& ca, const pcm_vec3& na,
                     const pcm_vec3* vb, const pcm_vec3& nb, double offset, double penmax,
                     double* depth) {
  const double b = pcm_dot(nb.data(), na.data());
  // The negated comparison rejects NaN as well as lines nearly parallel to B's plane, before the
  // division by b.
  if (!(std::fabs(b) > 1e-12)) return 0;
  // t: signed distance from cA along nA to B's plane
  const double t = (offset - pcm_dot(nb.data(), ca.data())) / b;
  if (!(t < 0 && t >= -penmax)) return 0;
  double px[3], py[3];
  for (int k = 0; k < 3; ++k) {
    double r[3];
    pcm_sub(vb[k].data(), ca.data(), r);
    px[k] = pcm_dot(u, r);
    py[k] = pcm_dot(w, r);
  }
  // the point cA inside the projected triangle, edges included
  for (int k = 0; k < 3; ++k) {
    int q = (k + 1) % 3;
    double side = px[k] * (py[q] - py[k]) - py[k] * (px[q] - px[k]);
    // Seen along nA, B's projected corners run counterclockwise when b is positive and clockwise
    // when negative, so the accepted sign flips with b.
    if (b >= 0 ? side < -1e-12 : side > 1e-12) return 0;
  }
  *depth = -t;
  return b < 0 ? 1 : 2;
}

int pcm_linedepth(const pcm_vec3* va, const pcm_vec3& ca, const pcm_vec3& na, const pcm_vec3* vb,
                  const pcm_vec3& cb, const pcm_vec3& nb, double penmax, double* depth) {
  // B's plane first: the frame is the costly part
  const double b = pcm_dot(nb.data(), na.data());
  if (!(std::fabs(b) > 1e-12)) return 0;
  double u[3], w[3];
  pcm_lineframe(va, na, u, w);
  return pcm_linedepth_in(u, w, ca, na, vb, nb, pcm_dot(nb.data(), cb.data()), penmax, depth);
}

// Passes 3 and 4 replace the tree on the line's side with the contact's own pentre or pentrf; the
// other side keeps its surface's full tree. A missing tree gives -1, distinct from 0 for no hit.
int pcm_coldet(tcont* cont, int pass, int* npairs, int* nprim) {
  const tbvtr* e = pass == 3 ? cont->pentre : cont->cosue->bvtr.get();
  const tbvtr* f = pass == 4 ? cont->pentrf : cont->cosuf->bvtr.get();
  if (!e || !f) {
    pcm_print(6,
              "\n** FATAL ERROR in %s (pcm_coldet):\n   Bounding volume tree is not defined.\n\n",
              cont->name.c_str());
    return -1;
  }
  Search s{cont, pass, npairs, nprim};
  return walk(s, e, f);
}

// Segments are appended to the caller's data, which is not cleared here.
int pcm_coldet_segments(tcont* cont, pcm_intersections* data, int* npairs, int* nprim) {
  const tbvtr* e = cont->cosue->bvtr.get();
  const tbvtr* f = cont->cosuf->bvtr.get();
  if (!e || !f) {
    pcm_print(6,
              "\n** FATAL ERROR in %s (pcm_coldet):\n   Bounding volume tree is not defined.\n\n",
              cont->name.c_str());
    return -1;
  }
  Search s{cont, 2, npairs, nprim};
  s.data = data;
  return walk(s, e, f);
}
