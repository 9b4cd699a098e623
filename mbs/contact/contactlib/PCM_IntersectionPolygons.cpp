#include "PCM_IntersectionPolygons.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

double dist2(const pcm_vec3& a, const pcm_vec3& b) {
  const double x = a[0] - b[0], y = a[1] - b[1], z = a[2] - b[2];
  return x * x + y * y + z * z;
}

// End points of the lines sorted along a fixed direction u: every end point Q with
// |P - Q|^2 < 1e-26 lies in the window of P's projection
const double kAlong[3] = {0.8017837257372732, 0.5345224838248488, 0.2672612419124244};

double along(const pcm_vec3& p) { return kAlong[0] * p[0] + kAlong[1] * p[1] + kAlong[2] * p[2]; }

double window(const pcm_vec3& p) {
  // the gap of 1e-13, and the rounding of the projections
  return 1e-12 + 1e-14 * (std::fabs(p[0]) + std::fabs(p[1]) + std::fabs(p[2]));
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
void forPairs(const pcm_intersections& data, const tispo& p, F&& f) {
  const int n = p.lines.size();
  const int pairs = p.closed ? n : n - 1;
  const int* lines = data.polyLines.data() + p.lines.begin;
  for (int k = 0; k < pairs; ++k) f(lines[k], lines[(k + 1) % n]);
}

bool byFaces(const tpair& a, const tpair& b) {
  return a.from < b.from || (a.from == b.from && a.to < b.to);
}

// the 1-based id joins the list of the current area unless it is there already
bool take(std::vector<unsigned>& mark, std::vector<int>& list, int id, unsigned serial) {
  if (mark[id - 1] == serial) return false;
  mark[id - 1] = serial;
  list.push_back(id);
  return true;
}

void addPolyElems(AreaSearch& s, const tispo& p) {
  const tcosu& se = *s.cont->cosue;
  const tcosu& sf = *s.cont->cosuf;
  pcm_intersections& d = *s.data;
  for (int k = p.lines.begin; k < p.lines.end; ++k) {
    const tisli& line = d.lines[d.polyLines[k]];
    take(d.markFaceE, d.facesE, line.idfe, d.serial);
    take(d.markFaceF, d.facesF, line.idff, d.serial);
    for (int v : se.face[line.idfe - 1]) take(d.markVertE, d.vertsE, v, d.serial);
    for (int v : sf.face[line.idff - 1]) take(d.markVertF, d.vertsF, v, d.serial);
  }
}

// smallest distance from X to a crossing of polygon p from face c into face b of surface ics
// (from b into c for the flood over F, mode 2) with X on its inner side; -1 when none
double polyDist(AreaSearch& s, int b, int c, pcm_vec3 X, int mode, const tispo& p) {
  if (b == c || b == 0 || c == 0) return -1;
  if (p.lines.size() == 0 || (!p.closed && p.lines.size() < 2)) {
    pcm_print(4, "** Warning from %s: Degenerated intersection polygon detected.\n",
              s.cont->name.c_str());
    return -1;
  }
  const int from = mode == 2 ? b : c, to = mode == 2 ? c : b;
  const tspan span = s.ics == 1 ? p.pairsE : p.pairsF;
  const tpair* first = s.data->pairs.data() + span.begin;
  const auto range = std::equal_range(first, first + span.size(), tpair{from, to, 0, 0},
                                      [](const tpair& a, const tpair& b) { return byFaces(a, b); });
  if (range.first == range.second) return -1;
  const twork& w = *s.cont->work;
  if (mode == 2) {
    pcm_vec3 y;
    for (int i = 0; i < 3; ++i)
      y[i] = w.rot[3 * i] * X[0] + w.rot[3 * i + 1] * X[1] + w.rot[3 * i + 2] * X[2] + w.pos[i];
    X = y;
  }
  double best = -1;
  for (const tpair* pair = range.first; pair != range.second; ++pair) {
    const tisli& La = s.data->lines[pair->ia];
    const tisli& Lb = s.data->lines[pair->ib];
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
  }
  return best;
}

// 1 when a polygon of the area or of the free list crosses between faces b and c with X on its
// inner side; the nearest such free polygon joins the area
int nearestPoly(AreaSearch& s, int b, int c, const pcm_vec3& X, int mode) {
  double smallest = -1;
  for (std::size_t k = s.area->ispo.begin; k < s.data->areaPolys.size(); ++k) {
    double d = polyDist(s, b, c, X, mode, s.data->polys[s.data->areaPolys[k]]);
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
    s.data->areaPolys.push_back(pi);
    addPolyElems(s, s.data->polys[pi]);
  }
  return found ? 1 : 0;
}

const tcosu& surfaceOf(const AreaSearch& s) { return s.ics == 1 ? *s.cont->cosue : *s.cont->cosuf; }

// flood from vertex v of surface ics over the edges no polygon crosses (depth first)
bool floodArea(AreaSearch& s, int v0) {
  const tcosu& surf = surfaceOf(s);
  pcm_intersections& d = *s.data;
  std::vector<int>& faces = s.ics == 1 ? d.facesE : d.facesF;
  std::vector<int>& verts = s.ics == 1 ? d.vertsE : d.vertsF;
  std::vector<unsigned>& faceMark = s.ics == 1 ? d.markFaceE : d.markFaceF;
  std::vector<unsigned>& vertMark = s.ics == 1 ? d.markVertE : d.markVertF;
  // vertex and the position of its next edge
  std::vector<std::pair<int, std::size_t>>& stack = d.stack;
  stack.assign(1, {v0, 0});
  while (!stack.empty()) {
    const int v = stack.back().first;
    const pcm_fans::fan list = surf.dcel[v - 1];
    if (stack.back().second >= list.size()) {
      stack.pop_back();
      continue;
    }
    const tedge* edge = list[stack.back().second++];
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
    if (left != 0) take(faceMark, faces, left, d.serial);
    if (take(vertMark, verts, other, d.serial)) stack.emplace_back(other, 0);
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
  data->polyLines.clear();
  data->pairs.clear();
  if (lines.empty()) return 0;
  // the lines in their order of use: the valid ones, then the degenerate ones; rank[line] its
  // place in that order, -1 once the line is in a polygon
  const int n = static_cast<int>(lines.size());
  std::vector<int>& order = data->remaining;
  std::vector<int>& degenerate = data->degenerate;
  std::vector<int>& rank = data->rank;
  order.clear();
  degenerate.clear();
  for (int k = 0; k < n; ++k) {
    lines[k].state = dist2(lines[k].covp, lines[k].covn) < 1e-28 ? 1 : 2;
    (lines[k].state == 2 ? order : degenerate).push_back(k);
  }
  order.insert(order.end(), degenerate.begin(), degenerate.end());
  rank.resize(n);
  for (int k = 0; k < n; ++k) rank[order[k]] = k;
  // the end points of the lines; they do not change while their line is free. A point that is
  // not finite is never near another (and would break the sort's order)
  std::vector<tlineend>& ends = data->ends;
  ends.clear();
  for (int k = 0; k < n; ++k) {
    const double keyP = along(lines[k].covp), keyN = along(lines[k].covn);
    if (std::isfinite(keyP)) ends.push_back({keyP, k, 0});
    if (std::isfinite(keyN)) ends.push_back({keyN, k, 1});
  }
  std::sort(ends.begin(), ends.end(),
            [](const tlineend& a, const tlineend& b) { return a.key < b.key; });
  // The free line with an end point nearest to the chain's head (its covn: how 1, its covp: 2)
  // or tail (covp: 3, covn: 4), below 1e-13; of equal distances the latest line in the order,
  // then the smallest how.
  auto nearest = [&](const pcm_vec3& head, const pcm_vec3& tail, int* how) {
    double best = 1e-26;
    int winner = -1;
    for (int side = 0; side < 2; ++side) {
      const pcm_vec3& p = side == 0 ? head : tail;
      const double key = along(p), w = window(p);
      auto it = std::lower_bound(ends.begin(), ends.end(), key - w,
                                 [](const tlineend& e, double k) { return e.key < k; });
      for (; it != ends.end() && it->key <= key + w; ++it) {
        if (rank[it->line] < 0) continue;
        const tisli& c = lines[it->line];
        const double d = dist2(p, it->end == 0 ? c.covp : c.covn);
        // head-covn 1, head-covp 2, tail-covp 3, tail-covn 4
        const int m = side == 0 ? (it->end == 1 ? 1 : 2) : (it->end == 0 ? 3 : 4);
        if (d < best ||
            (d == best && winner >= 0 &&
             (rank[it->line] > rank[winner] || (rank[it->line] == rank[winner] && m < *how)))) {
          best = d;
          winner = it->line;
          *how = m;
        }
      }
    }
    return winner;
  };
  // a chain: the lines put before its first, in reverse, and the first and those put after it
  std::vector<int>& front = data->front;
  std::vector<int>& back = data->back;
  int next = 0;  // the first free line in the order
  for (;;) {
    while (next < n && rank[order[next]] < 0) ++next;
    if (next == n || lines[order[next]].state != 2) break;
    const int first = order[next];
    rank[first] = -1;
    // along nE x nF
    tisli& start = lines[first];
    double nf[3], dir[3], d[3];
    pcm_fnorm(cont, start.idff - 1, nf);
    pcm_cross(cont->cosue->norm[start.idfe - 1].data(), nf, dir);
    pcm_sub(start.covn.data(), start.covp.data(), d);
    if (pcm_dot(d, dir) < 0) std::swap(start.covp, start.covn);
    front.clear();
    back.assign(1, first);
    for (;;) {
      const pcm_vec3& head = lines[front.empty() ? back.front() : front.back()].covp;
      const pcm_vec3& tail = lines[back.back()].covn;
      int how = 0;
      const int li = nearest(head, tail, &how);
      if (li < 0) break;
      rank[li] = -1;
      if (how == 2 || how == 4) std::swap(lines[li].covp, lines[li].covn);
      (how <= 2 ? front : back).push_back(li);
    }
    std::vector<int>& polyLines = data->polyLines;
    tispo poly;
    poly.lines.begin = static_cast<int>(polyLines.size());
    polyLines.insert(polyLines.end(), front.rbegin(), front.rend());
    polyLines.insert(polyLines.end(), back.begin(), back.end());
    poly.lines.end = static_cast<int>(polyLines.size());
    if (dist2(lines[polyLines.back()].covn, lines[polyLines[poly.lines.begin]].covp) < 1e-26)
      poly.closed = true;
    else
      pcm_print(4,
                "** Warning from %s:\n   Cannot close intersection polygon.\n   Please check for "
                "surface borders within contact patch.\n",
                cont->name.c_str());
    data->polys.push_back(poly);
  }
  // the line pairs of every polygon by the faces they cross, at least one line valid
  std::vector<tpair>& pairs = data->pairs;
  for (tispo& poly : data->polys)
    for (int ics = 1; ics <= 2; ++ics) {
      tspan& span = ics == 1 ? poly.pairsE : poly.pairsF;
      span.begin = static_cast<int>(pairs.size());
      forPairs(*data, poly, [&](int ia, int ib) {
        const tisli& La = lines[ia];
        const tisli& Lb = lines[ib];
        if (La.state != 2 && Lb.state != 2) return;
        const int fa = ics == 1 ? La.idfe : La.idff, fb = ics == 1 ? Lb.idfe : Lb.idff;
        if (fa != fb) pairs.push_back({fa, fb, ia, ib});
      });
      span.end = static_cast<int>(pairs.size());
      std::sort(pairs.begin() + span.begin, pairs.end(),
                [](const tpair& a, const tpair& b) { return byFaces(a, b); });
    }
  return static_cast<int>(data->polys.size());
}

int pcm_findactiveareas(tcont* cont, pcm_intersections* data) {
  data->areas.clear();
  for (std::vector<int>* v :
       {&data->areaPolys, &data->facesE, &data->facesF, &data->vertsE, &data->vertsF})
    v->clear();
  const struct {
    std::vector<unsigned>* mark;
    int size;
  } marks[4] = {{&data->markFaceE, cont->cosue->nface},
                {&data->markFaceF, cont->cosuf->nface},
                {&data->markVertE, cont->cosue->nvert},
                {&data->markVertF, cont->cosuf->nvert}};
  for (const auto& m : marks)
    if (static_cast<int>(m.mark->size()) != m.size) m.mark->assign(m.size, 0);
  std::vector<int>& freePolys = data->freePolys;
  freePolys.clear();
  for (int k = 0; k < static_cast<int>(data->polys.size()); ++k) freePolys.push_back(k);
  while (!freePolys.empty()) {
    // a new serial leaves every face and vertex outside the new area
    if (++data->serial == 0) {
      for (const auto& m : marks) std::fill(m.mark->begin(), m.mark->end(), 0);
      data->serial = 1;
    }
    data->areas.emplace_back();
    tacar& area = data->areas.back();
    std::vector<int>* lists[5] = {&data->areaPolys, &data->facesE, &data->facesF, &data->vertsE,
                                  &data->vertsF};
    tspan* spans[5] = {&area.ispo, &area.facesE, &area.facesF, &area.vertsE, &area.vertsF};
    for (int k = 0; k < 5; ++k) spans[k]->begin = static_cast<int>(lists[k]->size());
    AreaSearch s{cont, data, &area, &freePolys};
    data->areaPolys.push_back(freePolys.front());
    freePolys.erase(freePolys.begin());
    addPolyElems(s, data->polys[data->areaPolys[area.ispo.begin]]);
    for (std::size_t pi = area.ispo.begin; pi < data->areaPolys.size(); ++pi) {
      const tispo poly = data->polys[data->areaPolys[pi]];
      s.closed = poly.closed;
      bool failed = false;
      forPairs(*data, poly, [&](int in, int ix) {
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
    for (int k = 0; k < 5; ++k) {
      spans[k]->end = static_cast<int>(lists[k]->size());
      if (k > 0) std::sort(lists[k]->begin() + spans[k]->begin, lists[k]->end());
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
    } sides[2] = {{se.name.c_str(), static_cast<std::size_t>(area.facesE.size()),
                   static_cast<std::size_t>(area.vertsE.size())},
                  {sf.name.c_str(), static_cast<std::size_t>(area.facesF.size()),
                   static_cast<std::size_t>(area.vertsF.size())}};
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
      const tspan own = ofE ? area.facesE : area.facesF;
      const tspan others = ofE ? area.facesF : area.facesE;
      const std::vector<int>& ownIds = ofE ? data->facesE : data->facesF;
      const std::vector<int>& otherIds = ofE ? data->facesF : data->facesE;
      std::vector<tfacegeo>& faces = data->faces;
      faces.resize(others.size());
      for (int m = 0; m < others.size(); ++m) {
        tfacegeo& g = faces[m];
        faceOf(!ofE, otherIds[others.begin + m] - 1, g.v, &g.c, &g.n);
        g.offset = pcm_dot(g.n.data(), g.c.data());
      }
      for (int k = own.begin; k < own.end; ++k) {
        const int id = ownIds[k];
        pcm_vec3 va[3], ca, na;
        faceOf(ofE, id - 1, va, &ca, &na);
        double u[3], v[3];
        pcm_lineframe(va, na, u, v);
        // the nearest crossing of the face's line with a face of the other surface
        int result = 0;
        double depth = 0;
        int nearest = 0;
        for (int m = 0; m < others.size(); ++m) {
          const tfacegeo& g = faces[m];
          double d = 0;
          int r = pcm_linedepth_in(u, v, ca, na, g.v, g.n, g.offset, limit, &d);
          if (r != 0 && (result == 0 || d <= depth))
            result = r, depth = d, nearest = otherIds[others.begin + m];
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
