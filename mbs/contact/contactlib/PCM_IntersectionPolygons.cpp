#include "PCM_IntersectionPolygons.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

double dist2(const pcm_vec3& a, const pcm_vec3& b) {
  double d[3];
  pcm_sub(a.data(), b.data(), d);
  return pcm_dot(d, d);
}

// search state of one active area
struct AreaSearch {
  tcont* cont;
  pcm_intersections* data;
  tacar* area;
  std::vector<int>* freePolys;
  int ics = 1;          // 1 surface E, 2 surface F
  bool closed = false;  // the polygon being walked is closed
  bool failed = false;
};

// consecutive line pairs of a polygon: once around when closed, first to last when open
template <class F>
void forPairs(const tispo& p, F&& f) {
  const int n = static_cast<int>(p.lines.size());
  const int pairs = p.closed ? n : n - 1;
  for (int k = 0; k < pairs; ++k) f(p.lines[k], p.lines[(k + 1) % n]);
}

void addPolyElems(AreaSearch& s, const tispo& p) {
  const tcosu& se = *s.cont->cosue;
  const tcosu& sf = *s.cont->cosuf;
  const int n = static_cast<int>(p.lines.size());
  for (int k = 0; k < n; ++k) {
    const tisli& line = s.data->lines[p.lines[k]];
    s.area->facesE.insert(line.idfe);
    s.area->facesF.insert(line.idff);
    for (int v : se.face[line.idfe - 1]) s.area->vertsE.insert(v);
    for (int v : sf.face[line.idff - 1]) s.area->vertsF.insert(v);
  }
}

// smallest distance from X to a crossing of polygon p from face c into face b of surface ics
// (from b into c for the flood over F, mode 2) with X on its inner side; -1 when none
double polyDist(AreaSearch& s, int b, int c, pcm_vec3 X, int mode, const tispo& p) {
  if (b == c || b == 0 || c == 0) return -1;
  if (p.lines.empty() || (!p.closed && p.lines.size() < 2)) {
    pcm_print(4, "** Warning from %s: Degenerated intersection polygon detected.\n",
              s.cont->name.c_str());
    return -1;
  }
  const twork& w = *s.cont->work;
  if (mode == 2) {
    pcm_vec3 y;
    for (int i = 0; i < 3; ++i)
      y[i] = w.rot[3 * i] * X[0] + w.rot[3 * i + 1] * X[1] + w.rot[3 * i + 2] * X[2] + w.pos[i];
    X = y;
  }
  const int from = mode == 2 ? b : c, to = mode == 2 ? c : b;
  double best = -1;
  forPairs(p, [&](int ia, int ib) {
    const tisli& La = s.data->lines[ia];
    const tisli& Lb = s.data->lines[ib];
    if (La.state != 2 && Lb.state != 2) return;
    const int fa = s.ics == 1 ? La.idfe : La.idff, fb = s.ics == 1 ? Lb.idfe : Lb.idff;
    if (fa != from || fb != to) return;
    const tisli& L = Lb.state == 2 ? Lb : La;
    double d[3], inner[3], e[3];
    pcm_sub(L.covn.data(), L.covp.data(), d);
    if (s.ics == 1) {
      pcm_cross(s.cont->cosue->norm[b - 1].data(), d, inner);
    } else {
      double nf[3];
      pcm_fnorm(s.cont, b - 1, nf);
      pcm_cross(d, nf, inner);
    }
    pcm_sub(X.data(), La.covn.data(), e);
    if (pcm_dot(inner, e) > 0) {
      double distance = pcm_norm(e);
      if (best < 0 || distance < best) best = distance;
    }
  });
  return best;
}

// 1 when a polygon of the area or of the free list crosses between faces b and c with X on its
// inner side; the nearest such free polygon joins the area
int nearestPoly(AreaSearch& s, int b, int c, const pcm_vec3& X, int mode) {
  double smallest = -1;
  for (int pi : s.area->ispo) {
    double d = polyDist(s, b, c, X, mode, s.data->polys[pi]);
    if (d > 0 && (smallest < 0 || d < smallest)) smallest = d;
  }
  bool found = smallest > 0;
  int nearest = -1;
  for (std::size_t k = 0; k < s.freePolys->size(); ++k) {
    double d = polyDist(s, b, c, X, mode, s.data->polys[(*s.freePolys)[k]]);
    if (d > 0 && (smallest < 0 || d < smallest)) {
      smallest = d;
      nearest = static_cast<int>(k);
      found = true;
    }
  }
  if (nearest >= 0) {
    const int pi = (*s.freePolys)[nearest];
    s.freePolys->erase(s.freePolys->begin() + nearest);
    s.area->ispo.push_back(pi);
    addPolyElems(s, s.data->polys[pi]);
  }
  return found ? 1 : 0;
}

const tcosu& surfaceOf(const AreaSearch& s) { return s.ics == 1 ? *s.cont->cosue : *s.cont->cosuf; }

// flood from vertex v of surface ics over the edges no polygon crosses (depth first)
bool floodArea(AreaSearch& s, int v0) {
  const tcosu& surf = surfaceOf(s);
  std::set<int>& faces = s.ics == 1 ? s.area->facesE : s.area->facesF;
  std::set<int>& verts = s.ics == 1 ? s.area->vertsE : s.area->vertsF;
  struct Frame {
    int v;
    std::size_t next;
  };
  std::vector<Frame> stack{{v0, 0}};
  while (!stack.empty()) {
    Frame& frame = stack.back();
    const std::vector<tedge*>& list = surf.dcel[frame.v - 1];
    if (frame.next >= list.size()) {
      stack.pop_back();
      continue;
    }
    const int v = frame.v;
    const tedge* edge = list[frame.next++];
    int left, right, other;
    if (edge->vfrom == v) {
      left = edge->idfl, right = edge->idfr, other = edge->vto;
    } else if (edge->vto == v) {
      left = edge->idfr, right = edge->idfl, other = edge->vfrom;
    } else {
      pcm_print(
          6, "\n** FATAL ERROR in %s:\n   Error in DCEL of vertex %ld of contact surface %s.\n\n",
          s.cont->name.c_str(), static_cast<long>(v), surf.name.c_str());
      return false;
    }
    if (s.closed && left == 0) {
      pcm_print(6,
                "\n** FATAL ERROR in %s:\n   Boundary face %ld in active area of contact surface "
                "%s detected.\n   This might be caused by wrong surface orientation or "
                "cracks.\n\n",
                s.cont->name.c_str(), static_cast<long>(right), surf.name.c_str());
      return false;
    }
    if (nearestPoly(s, left, right, surf.vert[v - 1], s.ics) == 1) continue;
    if (left != 0) faces.insert(left);
    if (verts.insert(other).second) stack.push_back({other, 0});
  }
  return true;
}

// the end point of the edge shared by faces p and n that lies inside the patch, or 0
int innerVertex(const AreaSearch& s, int p, int n) {
  const tcosu& surf = surfaceOf(s);
  for (int v : surf.face[p - 1])
    for (const tedge* edge : surf.dcel[v - 1]) {
      if (edge->idfl == n && edge->idfr == p) return s.ics == 1 ? edge->vfrom : edge->vto;
      if (edge->idfl == p && edge->idfr == n) return s.ics == 1 ? edge->vto : edge->vfrom;
    }
  return 0;
}

}  // namespace

int pcm_creaispo(tcont* cont, pcm_intersections* data) {
  if (!cont) {
    pcm_print(6, "\n** FATAL ERROR in pcm_creaispo: Contact is not defined.\n\n");
    return -1;
  }
  std::vector<tisli>& lines = data->lines;
  data->polys.clear();
  if (lines.empty()) return 0;
  // degenerate lines behind the valid ones
  std::vector<int> remaining, degenerate;
  for (int k = 0; k < static_cast<int>(lines.size()); ++k) {
    lines[k].state = dist2(lines[k].covp, lines[k].covn) < 1e-28 ? 1 : 2;
    (lines[k].state == 2 ? remaining : degenerate).push_back(k);
  }
  remaining.insert(remaining.end(), degenerate.begin(), degenerate.end());
  while (!remaining.empty() && lines[remaining.front()].state == 2) {
    tispo poly;
    const int first = remaining.front();
    remaining.erase(remaining.begin());
    // along nE x nF
    tisli& start = lines[first];
    double nf[3], dir[3], d[3];
    pcm_fnorm(cont, start.idff - 1, nf);
    pcm_cross(cont->cosue->norm[start.idfe - 1].data(), nf, dir);
    pcm_sub(start.covn.data(), start.covp.data(), d);
    if (pcm_dot(d, dir) < 0) std::swap(start.covp, start.covn);
    poly.lines.push_back(first);
    for (;;) {
      const pcm_vec3& head = lines[poly.lines.front()].covp;
      const pcm_vec3& tail = lines[poly.lines.back()].covn;
      double best = 1e-26;
      int winner = -1, how = 0;  // 1 start-covn, 2 start-covp, 3 end-covp, 4 end-covn
      for (int k = static_cast<int>(remaining.size()) - 1; k >= 0; --k) {
        const tisli& c = lines[remaining[k]];
        const double candidates[4] = {dist2(head, c.covn), dist2(head, c.covp), dist2(tail, c.covp),
                                      dist2(tail, c.covn)};
        for (int m = 0; m < 4; ++m)
          if (candidates[m] < best) best = candidates[m], winner = k, how = m + 1;
      }
      if (winner < 0) break;
      const int li = remaining[winner];
      remaining.erase(remaining.begin() + winner);
      if (how == 2 || how == 4) std::swap(lines[li].covp, lines[li].covn);
      if (how <= 2)
        poly.lines.insert(poly.lines.begin(), li);
      else
        poly.lines.push_back(li);
    }
    if (dist2(lines[poly.lines.back()].covn, lines[poly.lines.front()].covp) < 1e-26)
      poly.closed = true;
    else
      pcm_print(4,
                "** Warning from %s:\n   Cannot close intersection polygon.\n   Please check for "
                "surface borders within contact patch.\n",
                cont->name.c_str());
    data->polys.push_back(std::move(poly));
  }
  return static_cast<int>(data->polys.size());
}

int pcm_findactiveareas(tcont* cont, pcm_intersections* data) {
  data->areas.clear();
  std::vector<int> freePolys;
  for (int k = 0; k < static_cast<int>(data->polys.size()); ++k) freePolys.push_back(k);
  while (!freePolys.empty()) {
    data->areas.emplace_back();
    tacar& area = data->areas.back();
    AreaSearch s{cont, data, &area, &freePolys};
    area.ispo.push_back(freePolys.front());
    freePolys.erase(freePolys.begin());
    addPolyElems(s, data->polys[area.ispo[0]]);
    for (std::size_t pi = 0; pi < area.ispo.size(); ++pi) {
      const tispo poly = data->polys[area.ispo[pi]];
      s.closed = poly.closed;
      bool failed = false;
      forPairs(poly, [&](int in, int ix) {
        if (failed) return;
        const tisli node = data->lines[in], next = data->lines[ix];
        if (node.state != 2 || next.state != 2) return;
        for (int ics = 1; ics <= 2 && !failed; ++ics) {
          s.ics = ics;
          const int idfp = ics == 1 ? node.idfe : node.idff;
          const int idfn = ics == 1 ? next.idfe : next.idff;
          if (idfp == idfn) continue;
          if (nearestPoly(s, idfp, idfn, node.covn, 1) == 1) continue;
          const int v = innerVertex(s, idfp, idfn);
          if (v == 0) {
            pcm_print(5, "\n** ERROR in %s: Cannot find inner vertex of surface %s.\n\n",
                      cont->name.c_str(), surfaceOf(s).name.c_str());
            continue;
          }
          if (!floodArea(s, v)) failed = true;
        }
      });
      if (failed) return -1;
    }
  }
  return static_cast<int>(data->areas.size());
}

int pcm_calcactiveelements(tcont* cont, pcm_intersections* data) {
  const tcosu& se = *cont->cosue;
  const tcosu& sf = *cont->cosuf;
  twork& w = *cont->work;
  const double limit = cont->penmax > 0 ? cont->penmax : std::numeric_limits<double>::infinity();
  int count = 0;
  for (const tacar& area : data->areas) {
    const struct {
      const char* name;
      std::size_t faces, verts;
    } sides[2] = {{se.name.c_str(), area.facesE.size(), area.vertsE.size()},
                  {sf.name.c_str(), area.facesF.size(), area.vertsF.size()}};
    for (const auto& side : sides)
      if (side.faces == 0 || side.verts == 0) {
        pcm_print(6,
                  "\n** FATAL ERROR in %s:\n   Error in dimensions of active contact surface %s:\n"
                  "   Number of faces = %ld\n   Number of vertices = %ld\n\n",
                  cont->name.c_str(), side.name, static_cast<long>(side.faces),
                  static_cast<long>(side.verts));
        return -1;
      }
    // faces of E and of F in E's frame
    auto faceOf = [&](bool ofE, int f, pcm_vec3* v, pcm_vec3* c, pcm_vec3* n) {
      const tcosu& s = ofE ? se : sf;
      for (int k = 0; k < 3; ++k) {
        if (ofE)
          v[k] = s.vert[s.face[f][k] - 1];
        else
          pcm_fvert(cont, s.face[f][k] - 1, v[k].data());
      }
      if (ofE) {
        *c = s.cent[f];
        *n = s.norm[f];
      } else {
        pcm_fcent(cont, f, c->data());
        pcm_fnorm(cont, f, n->data());
      }
    };
    for (int surface = 0; surface < 2; ++surface) {
      const bool ofE = surface == 0;
      if (ofE ? cont->task == 3 : cont->task == 2) continue;
      const std::set<int>& own = ofE ? area.facesE : area.facesF;
      const std::set<int>& others = ofE ? area.facesF : area.facesE;
      for (int id : own) {
        pcm_vec3 va[3], ca, na;
        faceOf(ofE, id - 1, va, &ca, &na);
        // the nearest crossing of the face's line with a face of the other surface
        int result = 0;
        double depth = 0;
        int nearest = 0;
        for (int other : others) {
          pcm_vec3 vb[3], cb, nb;
          faceOf(!ofE, other - 1, vb, &cb, &nb);
          double d = 0;
          int r = pcm_linedepth(va, ca, na, vb, cb, nb, limit, &d);
          if (r != 0 && (result == 0 || d <= depth)) result = r, depth = d, nearest = other;
        }
        if (result == 0) continue;
        tacel& el = ofE ? w.acele[id - 1] : w.acelf[id - 1];
        if (el.state == 0) (ofE ? w.activee : w.activef).push_back(id - 1);
        const double shift = ofE ? cont->share : 1.0 - cont->share;
        el.state = static_cast<std::int16_t>(result);
        for (int i = 0; i < 3; ++i) {
          el.dir[i] = ofE ? -na[i] : na[i];
          el.pos[i] = ca[i] - shift * depth * na[i];
        }
        el.depth = depth;
        el.area = ofE ? se.area[id - 1] : sf.area[id - 1];
        el.fn = 0;
        el.idf = id - 1;
        el.idfo = nearest - 1;
        ++count;
      }
    }
  }
  return count;
}
