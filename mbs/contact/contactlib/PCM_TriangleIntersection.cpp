// Fast triangle-triangle intersection test of Moeller (1997): each triangle against the other's
// plane, then the overlap of the two intervals on the line where the planes meet; coplanar
// triangles are tested in the projection plane of the normal's largest component. Signed plane
// distances below epsilon in magnitude count as 0.

#include <cmath>

#include "PCM_Core.h"

namespace {

using V3 = pcm_vec3;

V3 sub(const V3& a, const V3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
V3 cross(const V3& a, const V3& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
double dot(const V3& a, const V3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// interval ends on the line and their points, vertex 0 alone on its side of the other plane
void isect2(const V3& v0, const V3& v1, const V3& v2, double p0, double p1, double p2, double d0,
            double d1, double d2, double* t0, double* t1, V3* x0, V3* x1) {
  double s = d0 / (d0 - d1);
  *t0 = p0 + (p1 - p0) * s;
  for (int i = 0; i < 3; ++i) (*x0)[i] = v0[i] + (v1[i] - v0[i]) * s;
  s = d0 / (d0 - d2);
  *t1 = p0 + (p2 - p0) * s;
  for (int i = 0; i < 3; ++i) (*x1)[i] = v0[i] + (v2[i] - v0[i]) * s;
}

// true when the triangle lies in the other's plane
bool intervals(const V3& v0, const V3& v1, const V3& v2, double p0, double p1, double p2, double d0,
               double d1, double d2, double* t0, double* t1, V3* x0, V3* x1) {
  // the cases d1 != 0 and d2 != 0 repeat the vertex orders of the first two for other signs
  // NOLINTBEGIN(bugprone-branch-clone)
  if (d0 * d1 > 0)
    isect2(v2, v0, v1, p2, p0, p1, d2, d0, d1, t0, t1, x0, x1);
  else if (d0 * d2 > 0)
    isect2(v1, v0, v2, p1, p0, p2, d1, d0, d2, t0, t1, x0, x1);
  else if (d1 * d2 > 0 || d0 != 0)
    isect2(v0, v1, v2, p0, p1, p2, d0, d1, d2, t0, t1, x0, x1);
  else if (d1 != 0)
    isect2(v1, v0, v2, p1, p0, p2, d1, d0, d2, t0, t1, x0, x1);
  else if (d2 != 0)
    isect2(v2, v0, v1, p2, p0, p1, d2, d0, d1, t0, t1, x0, x1);
  else
    return true;
  // NOLINTEND(bugprone-branch-clone)
  return false;
}

bool edgeEdge(const double* p0, const double* p1, const double* q0, const double* q1) {
  double ax = p1[0] - p0[0], ay = p1[1] - p0[1];
  double bx = q0[0] - q1[0], by = q0[1] - q1[1];
  double cx = p0[0] - q0[0], cy = p0[1] - q0[1];
  double f = ay * bx - ax * by, d = by * cx - bx * cy;
  if ((f > 0 && d >= 0 && d <= f) || (f < 0 && d <= 0 && d >= f)) {
    double e = ax * cy - ay * cx;
    if (f > 0) return e >= 0 && e <= f;
    return e <= 0 && e >= f;
  }
  return false;
}

bool pointInTriangle(const double* p, const double (*u)[2]) {
  double d[3];
  for (int k = 0; k < 3; ++k) {
    const double* a = u[k];
    const double* b = u[(k + 1) % 3];
    double nx = b[1] - a[1], ny = -(b[0] - a[0]);
    d[k] = nx * p[0] + ny * p[1] - (nx * a[0] + ny * a[1]);
  }
  return d[0] * d[1] > 0 && d[0] * d[2] > 0;
}

bool coplanar(const V3& n, const V3* v, const V3* u) {
  // project onto the axis plane in which the triangles are largest
  const double ax = std::fabs(n[0]), ay = std::fabs(n[1]), az = std::fabs(n[2]);
  int i0, i1;
  if (ax > ay) {
    if (ax > az)
      i0 = 1, i1 = 2;
    else
      i0 = 0, i1 = 1;
  } else {
    if (az > ay)
      i0 = 0, i1 = 1;
    else
      i0 = 0, i1 = 2;
  }
  double pv[3][2], pu[3][2];
  for (int k = 0; k < 3; ++k) {
    pv[k][0] = v[k][i0], pv[k][1] = v[k][i1];
    pu[k][0] = u[k][i0], pu[k][1] = u[k][i1];
  }
  for (int a = 0; a < 3; ++a)
    for (int b = 0; b < 3; ++b)
      if (edgeEdge(pv[a], pv[(a + 1) % 3], pu[b], pu[(b + 1) % 3])) return true;
  return pointInTriangle(pv[0], pu) || pointInTriangle(pu[0], pv);
}

void planeDistances(const V3* t, const V3* other, double eps, V3* n, double d[3]) {
  *n = cross(sub(t[1], t[0]), sub(t[2], t[0]));
  const double offset = -dot(*n, t[0]);
  for (int k = 0; k < 3; ++k) {
    d[k] = dot(*n, other[k]) + offset;
    if (std::fabs(d[k]) < eps) d[k] = 0.0;
  }
}

}  // namespace

int pcm_tritri_segment(const pcm_vec3* v, const pcm_vec3* u, double eps, int* coplanarFlag,
                       pcm_vec3* x1, pcm_vec3* x2) {
  *coplanarFlag = 0;
  V3 n1, n2;
  double du[3], dv[3];
  planeDistances(v, u, eps, &n1, du);
  if (du[0] * du[1] > 0 && du[0] * du[2] > 0) return 0;
  planeDistances(u, v, eps, &n2, dv);
  if (dv[0] * dv[1] > 0 && dv[0] * dv[2] > 0) return 0;
  // project onto the largest component of the line direction
  const V3 D = cross(n1, n2);
  int index = 0;
  double largest = std::fabs(D[0]);
  if (std::fabs(D[1]) > largest) largest = std::fabs(D[1]), index = 1;
  if (std::fabs(D[2]) > largest) index = 2;
  double s1[2], s2[2];
  V3 a1, a2, b1, b2;
  // Either triangle may lie in the other's plane: distances scale with the other's normal, so
  // a sliver nearly coplanar with a larger triangle has all of its plane's distances below
  // epsilon while the other test does not. Both then count as coplanar, projected along the
  // longer normal (the sliver's may be too short to give a direction).
  if (intervals(v[0], v[1], v[2], v[0][index], v[1][index], v[2][index], dv[0], dv[1], dv[2],
                &s1[0], &s1[1], &a1, &a2) ||
      intervals(u[0], u[1], u[2], u[0][index], u[1][index], u[2][index], du[0], du[1], du[2],
                &s2[0], &s2[1], &b1, &b2)) {
    *coplanarFlag = 1;
    return coplanar(dot(n1, n1) >= dot(n2, n2) ? n1 : n2, v, u) ? 1 : 0;
  }
  int smallest1 = 0, smallest2 = 0;
  if (s1[0] > s1[1]) std::swap(s1[0], s1[1]), smallest1 = 1;
  if (s2[0] > s2[1]) std::swap(s2[0], s2[1]), smallest2 = 1;
  if (s1[1] < s2[0] || s2[1] < s1[0]) return 0;
  // the segment: the larger of the two interval starts to the smaller of the two ends
  if (s2[0] < s1[0]) {
    *x1 = smallest1 == 0 ? a1 : a2;
    if (s2[1] < s1[1])
      *x2 = smallest2 == 0 ? b2 : b1;
    else
      *x2 = smallest1 == 0 ? a2 : a1;
  } else {
    *x1 = smallest2 == 0 ? b1 : b2;
    if (s2[1] > s1[1])
      *x2 = smallest1 == 0 ? a2 : a1;
    else
      *x2 = smallest2 == 0 ? b2 : b1;
  }
  return 1;
}

int pcm_tritri(const pcm_vec3* v, const pcm_vec3* u, double eps) {
  int coplanarFlag = 0;
  pcm_vec3 x1, x2;
  return pcm_tritri_segment(v, u, eps, &coplanarFlag, &x1, &x2);
}
