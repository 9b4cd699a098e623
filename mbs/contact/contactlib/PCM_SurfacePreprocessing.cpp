// Surface pre-processing: per-face centroids, unit normals and areas, and bounding-volume trees
// over the faces (depth 0) or over their penetration lines (depth penmax).

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <future>

#include "PCM_Core.h"

namespace {

struct Box {
  double lo[3], hi[3];
  double volume() const { return (hi[0] - lo[0]) * (hi[1] - lo[1]) * (hi[2] - lo[2]); }
  void add(const Box& b) {
    for (int i = 0; i < 3; ++i) {
      lo[i] = std::min(lo[i], b.lo[i]);
      hi[i] = std::max(hi[i], b.hi[i]);
    }
  }
};

Box pointBox(const pcm_vec3& p) { return Box{{p[0], p[1], p[2]}, {p[0], p[1], p[2]}}; }

// box of a face's triangle (depth 0) or of its penetration line from c to c - depth n
Box faceBox(const tcosu& s, int f, double depth) {
  if (depth == 0) {
    Box box = pointBox(s.vert[s.face[f][0] - 1]);
    box.add(pointBox(s.vert[s.face[f][1] - 1]));
    box.add(pointBox(s.vert[s.face[f][2] - 1]));
    return box;
  }
  const pcm_vec3& c = s.cent[f];
  const pcm_vec3& n = s.norm[f];
  Box box = pointBox(c);
  box.add(pointBox({c[0] - depth * n[0], c[1] - depth * n[1], c[2] - depth * n[2]}));
  return box;
}

// unsigned integer in the order of the finite double x; -0 and 0 alike
std::uint64_t orderKey(double x) {
  if (x == 0) x = 0;
  std::uint64_t bits = 0;
  std::memcpy(&bits, &x, sizeof bits);
  const std::uint64_t sign = std::uint64_t{1} << 63;
  return (bits & sign) ? ~bits : bits | sign;
}

// sorts by ascending key, equal keys kept in their order: radix sort by 16-bit digits, lowest
// first, skipping digits that all keys share
void sortByKey(std::vector<std::pair<std::uint64_t, int>>& items,
               std::vector<std::pair<std::uint64_t, int>>& scratch) {
  constexpr int digits = 4, buckets = 1 << 16;
  std::vector<std::size_t> counts(static_cast<std::size_t>(digits) * buckets, 0);
  for (const auto& item : items)
    for (int d = 0; d < digits; ++d) ++counts[d * buckets + ((item.first >> (16 * d)) & 0xffff)];
  scratch.resize(items.size());
  for (int d = 0; d < digits; ++d) {
    std::size_t* count = counts.data() + static_cast<std::size_t>(d) * buckets;
    if (count[(items.front().first >> (16 * d)) & 0xffff] == items.size()) continue;
    std::size_t offset = 0;
    for (int b = 0; b < buckets; ++b) {
      const std::size_t c = count[b];
      count[b] = offset;
      offset += c;
    }
    for (const auto& item : items) scratch[count[(item.first >> (16 * d)) & 0xffff]++] = item;
    items.swap(scratch);
  }
}

// Builds the tree top-down. At each node the faces are sorted by their centroids along the axis
// of the centroids' largest extent; faces taken alternately from both ends of that order join the
// group whose box grows less in volume. The faces are sorted once per axis: a node's faces are one
// range of each of the three orders, and a split partitions each range stably, so that every
// child's range is again in order. The nodes are in preorder, a node's left subtree after it and
// its right subtree after the left one; the subtrees of the upper levels are built on their own
// threads, each in its own ranges of the nodes and the orders.
class TreeBuilder {
 public:
  TreeBuilder(const tcosu& s, double depth)
      : cent(s.cent), boxes(static_cast<std::size_t>(s.nface)), right(boxes.size(), 0) {
    const std::size_t n = boxes.size();
    for (std::size_t f = 0; f < n; ++f) boxes[f] = faceBox(s, static_cast<int>(f), depth);
    // ascending centroid coordinate; equal coordinates by face index
    std::vector<std::pair<std::uint64_t, int>> keyed(n), sortScratch;
    for (int axis = 0; axis < 3; ++axis) {
      keyed.resize(n);
      for (std::size_t f = 0; f < n; ++f) keyed[f] = {orderKey(cent[f][axis]), static_cast<int>(f)};
      sortByKey(keyed, sortScratch);
      order[axis].resize(n);
      for (std::size_t k = 0; k < n; ++k) order[axis][k] = keyed[k].second;
    }
    scratch.resize(n);
  }

  pcm_bvtree build() {
    const std::size_t n = boxes.size();
    tree.reset(new tbvtr[2 * n - 1]);
    build(0, 0, n, threadLevels);
    return std::move(tree);
  }

 private:
  // node `index` over the faces in [begin, end) of the orders; the subtrees of the next `levels`
  // levels (of enough faces) each on a thread of its own
  void build(std::size_t index, std::size_t begin, std::size_t end, int levels) {
    tbvtr* node = &tree[index];
    const std::size_t n = end - begin;
    Box box{};
    if (n == 1) {
      const int f = order[0][begin];
      node->idp = f + 1;
      node->left = node->right = nullptr;
      box = boxes[f];
    } else {
      // sort axis: the largest extent of the centroids' box, ties to the later axis
      double extent[3];
      for (int i = 0; i < 3; ++i) extent[i] = cent[order[i][end - 1]][i] - cent[order[i][begin]][i];
      const double ex = extent[0], ey = extent[1], ez = extent[2];
      const int axis = (ex > ey && ex > ez) ? 0 : (ey > ez ? 1 : 2);
      const int* faces = order[axis].data() + begin;
      // faces taken alternately from both ends; each joins the group whose volume grows less,
      // on a tie the smaller group
      Box lbox = boxes[faces[0]], rbox = boxes[faces[n - 1]];
      double lvolume = lbox.volume(), rvolume = rbox.volume();
      right[faces[0]] = 0;
      right[faces[n - 1]] = 1;
      std::size_t nleft = 1;
      for (std::size_t k = 2; k < n; ++k) {
        const int f = (k % 2 == 0) ? faces[k / 2] : faces[n - 1 - k / 2];
        // the faces' boxes are scattered in memory: ask for those a few steps ahead
        if (k + prefetchAhead < n) {
          const std::size_t ahead = k + prefetchAhead;
          __builtin_prefetch(
              &boxes[(ahead % 2 == 0) ? faces[ahead / 2] : faces[n - 1 - ahead / 2]]);
        }
        const Box& fb = boxes[f];
        Box lgrown = lbox, rgrown = rbox;
        lgrown.add(fb);
        rgrown.add(fb);
        const double lgrownVolume = lgrown.volume(), rgrownVolume = rgrown.volume();
        const double lgrowth = lgrownVolume - lvolume, rgrowth = rgrownVolume - rvolume;
        const bool toRight = rgrowth < lgrowth || (rgrowth == lgrowth && k - nleft < nleft);
        if (toRight) {
          rbox = rgrown;
          rvolume = rgrownVolume;
        } else {
          lbox = lgrown;
          lvolume = lgrownVolume;
          ++nleft;
        }
        right[f] = toRight;
      }
      // a split that leaves almost every face on one side (one face boxing all others) would
      // make the tree as deep as the face count: such a split becomes a median split
      if (n >= 32 && std::min(nleft, n - nleft) < n / 16) {
        nleft = n / 2;
        for (std::size_t k = 0; k < n; ++k) right[faces[k]] = k >= nleft;
        lbox = boxes[faces[0]];
        for (std::size_t k = 1; k < nleft; ++k) lbox.add(boxes[faces[k]]);
        rbox = boxes[faces[nleft]];
        for (std::size_t k = nleft + 1; k < n; ++k) rbox.add(boxes[faces[k]]);
      }
      for (std::vector<int>& o : order) partition(o, begin, end);
      const std::size_t mid = begin + nleft, leftIndex = index + 1, rightIndex = index + 2 * nleft;
      if (levels > 0 && n >= threadFaces) {
        // the default policy falls back to a deferred call where no thread can be started
        std::future<void> left = std::async(
            [this, leftIndex, begin, mid, levels] { build(leftIndex, begin, mid, levels - 1); });
        build(rightIndex, mid, end, levels - 1);
        left.get();
      } else {
        build(leftIndex, begin, mid, 0);
        build(rightIndex, mid, end, 0);
      }
      node->idp = 0;
      node->left = &tree[leftIndex];
      node->right = &tree[rightIndex];
      box = lbox;
      box.add(rbox);
    }
    // extents below 1e-6 widened about their middle
    for (int i = 0; i < 3; ++i) {
      if (box.hi[i] - box.lo[i] < 1e-6) {
        double mid = 0.5 * (box.lo[i] + box.hi[i]);
        box.lo[i] = mid - 0.5e-6;
        box.hi[i] = mid + 0.5e-6;
      }
    }
    node->xmin = box.lo[0];
    node->xmax = box.hi[0];
    node->ymin = box.lo[1];
    node->ymax = box.hi[1];
    node->zmin = box.lo[2];
    node->zmax = box.hi[2];
  }

  // the range's left faces before its right ones, each group in its order
  void partition(std::vector<int>& o, std::size_t begin, std::size_t end) {
    std::size_t l = begin, r = begin;
    for (std::size_t k = begin; k < end; ++k) {
      const int f = o[k];
      const std::size_t toRight = right[f];
      o[l] = f;
      scratch[r] = f;
      l += 1 - toRight;
      r += toRight;
    }
    std::copy(scratch.begin() + static_cast<std::ptrdiff_t>(begin),
              scratch.begin() + static_cast<std::ptrdiff_t>(r),
              o.begin() + static_cast<std::ptrdiff_t>(l));
  }

  static constexpr std::size_t prefetchAhead = 16;
  // subtrees on threads of their own: up to 2^threadLevels, each of at least threadFaces / 2
  static constexpr int threadLevels = 3;
  static constexpr std::size_t threadFaces = 1 << 15;
  const std::vector<pcm_vec3>& cent;
  std::vector<Box> boxes;            // per face
  std::vector<unsigned char> right;  // per face: in the right group of the current split
  std::vector<int> order[3];         // the faces by ascending centroid coordinate per axis
  std::vector<int> scratch;          // the right group of a partition, in the range's places
  pcm_bvtree tree;
};

}  // namespace

int pcm_calcsgeo(tcosu* surf) {
  if (!surf) {
    pcm_print(6, "\n** FATAL ERROR in pcm_calcsgeo:\n   Contact surface is not allocated.\n\n");
    return 1;
  }
  surf->cent.resize(surf->nface);
  surf->norm.resize(surf->nface);
  surf->area.resize(surf->nface);
  for (int f = 0; f < surf->nface; ++f) {
    const double* p0 = surf->vert[surf->face[f][0] - 1].data();
    const double* p1 = surf->vert[surf->face[f][1] - 1].data();
    const double* p2 = surf->vert[surf->face[f][2] - 1].data();
    double e1[3], e2[3], n[3];
    pcm_sub(p1, p0, e1);
    pcm_sub(p2, p0, e2);
    pcm_cross(e1, e2, n);
    for (int i = 0; i < 3; ++i) surf->cent[f][i] = (p0[i] + p1[i] + p2[i]) / 3.0;
    surf->area[f] = 0.5 * pcm_normalize(n);
    surf->norm[f] = {n[0], n[1], n[2]};
  }
  return 0;
}

pcm_bvtree pcm_creabvtr(tcosu* surf, double depth) {
  if (!surf) {
    pcm_print(6, "\n** FATAL ERROR in pcm_creabvtr:\n Contact surface is not allocated.\n\n");
    return nullptr;
  }
  if (surf->nface < 1) {
    pcm_print(6,
              "\n** FATAL ERROR in creating bounding volume tree of surface %s:\n   Number of "
              "polygons %ld is out of range.\n   Tree level = %d\n\n",
              surf->name.c_str(), static_cast<long>(surf->nface), 0);
    return nullptr;
  }
  TreeBuilder builder(*surf, depth);
  return builder.build();
}

int pcm_creadcel(tcosu* surf) {
  const char* name = surf->name.c_str();
  const std::size_t nvert = static_cast<std::size_t>(surf->nvert);
  // edges by index while they are made, linked to the edge before them in each face (-1: none)
  std::vector<tedge> edges;
  std::vector<int> nextl, nextr;
  // a manifold mesh has (3 faces + boundary edges) / 2 edges, and no more boundary edges than
  // vertices
  const std::size_t expected = (3 * static_cast<std::size_t>(surf->nface) + nvert) / 2 + 3;
  edges.reserve(expected);
  nextl.reserve(expected);
  nextr.reserve(expected);
  // per vertex (id - 1) its edges in the order they were made, in slots of at most two per face
  // corner at the vertex: the edges of vertex v are edgesAt[first[v], first[v] + count[v])
  std::vector<std::size_t> first(nvert + 1, 0);
  for (const std::array<int, 3>& face : surf->face)
    for (int v : face) first[v] += 2;
  for (std::size_t v = 0; v < nvert; ++v) first[v + 1] += first[v];
  std::vector<int> edgesAt(first[nvert]), count(nvert, 0);
  auto addAt = [&](int v, int edge) {
    edgesAt[first[v - 1] + static_cast<std::size_t>(count[v - 1]++)] = edge;
  };
  for (int i = 1; i <= surf->nface; ++i) {
    const std::array<int, 3>& face = surf->face[i - 1];
    int faceEdges[3] = {-1, -1, -1};
    for (int k = 0; k < 3; ++k) {
      const int a = face[k], b = face[(k + 1) % 3];
      if (a == b) {
        pcm_print(6,
                  "\n** FATAL ERROR in contact surface %s:\n   Vertex %ld of face %ld is adjacent "
                  "to itself.\n\n",
                  name, static_cast<long>(a), static_cast<long>(i));
        return 1;
      }
      const int lo = std::min(a, b), hi = std::max(a, b);
      int e = -1;
      const int* at = edgesAt.data() + first[lo - 1];
      for (int c = 0; c < count[lo - 1] && e < 0; ++c)
        if (edges[at[c]].vfrom == hi || edges[at[c]].vto == hi) e = at[c];
      if (e >= 0) {
        tedge& edge = edges[e];
        if (edge.idfr != 0) {
          pcm_print(6,
                    "\n** FATAL ERROR in pcm_creadcel: 3-manifold edge detected\n   between vertex "
                    "IDs %ld and %ld of surface %s.\n\n",
                    static_cast<long>(lo), static_cast<long>(hi), name);
          return 1;
        }
        if (edge.vfrom == a) {
          pcm_print(6,
                    "\n** FATAL ERROR in pcm_creadcel: Differently orientated polygons\n   %ld and "
                    "%ld of surface %s detected.\n\n",
                    static_cast<long>(edge.idfl), static_cast<long>(i), name);
          return 1;
        }
        edge.idfr = i;
      } else {
        e = static_cast<int>(edges.size());
        tedge edge;
        edge.vfrom = a;
        edge.vto = b;
        edge.idfl = i;
        edges.push_back(edge);
        nextl.push_back(-1);
        nextr.push_back(-1);
        addAt(a, e);
        addAt(b, e);
      }
      faceEdges[k] = e;
      // each edge links to the edge before it in this face
      if (k > 0) (edges[e].idfl == i ? nextl : nextr)[e] = faceEdges[k - 1];
    }
    const tedge& firstEdge = edges[faceEdges[0]];
    if (firstEdge.vfrom != face[0] && firstEdge.vto != face[0]) {
      pcm_print(6,
                "\n** FATAL ERROR in pcm_creadcel:\n   Cannot close polygon %ld of surface %s.\n\n",
                static_cast<long>(i), name);
      return 1;
    }
    (firstEdge.idfl == i ? nextl : nextr)[faceEdges[0]] = faceEdges[2];
  }
  // each vertex's edges in rotational order: runs along the faces around it
  pcm_fans fans;
  fans.edges.reserve(2 * edges.size());
  fans.start.reserve(nvert + 1);
  std::vector<int> unsorted, sorted;
  for (int j = 1; j <= surf->nvert; ++j) {
    const int* at = edgesAt.data() + first[j - 1];
    unsorted.assign(at, at + count[j - 1]);
    sorted.clear();
    while (!unsorted.empty()) {
      std::size_t start = 0;
      for (std::size_t e = 0; e < unsorted.size(); ++e)
        if (edges[unsorted[e]].vfrom == j && nextr[unsorted[e]] < 0) {
          start = e;
          break;
        }
      int current = unsorted[start];
      unsorted.erase(unsorted.begin() + static_cast<std::ptrdiff_t>(start));
      for (;;) {
        sorted.push_back(current);
        const tedge& edge = edges[current];
        if ((edge.vto == j && nextr[current] < 0) || unsorted.empty()) break;
        int linked = -1;
        if (edge.vfrom == j)
          linked = nextl[current];
        else if (edge.vto == j)
          linked = nextr[current];
        else {
          pcm_print(6,
                    "\n** FATAL ERROR in sorting DCELs of surface %s:\n   Cannot find vertex in "
                    "its DCEL.\n\n",
                    name);
          return 1;
        }
        auto found = std::find(unsorted.begin(), unsorted.end(), linked);
        if (found == unsorted.end()) {
          pcm_print(6,
                    "\n** FATAL ERROR in sorting DCELs of surface %s:\n   Cannot find required "
                    "edge in stack.\n\n",
                    name);
          return 1;
        }
        current = *found;
        unsorted.erase(found);
      }
    }
    fans.start.push_back(fans.edges.size());
    for (int e : sorted) fans.edges.push_back(&edges[e]);
  }
  fans.start.push_back(fans.edges.size());
  for (std::size_t e = 0; e < edges.size(); ++e) {
    if (nextl[e] >= 0) edges[e].nextl = &edges[nextl[e]];
    if (nextr[e] >= 0) edges[e].nextr = &edges[nextr[e]];
  }
  surf->edges = std::move(edges);
  surf->dcel = std::move(fans);
  return 0;
}

int pcm_cosupre(tcosu* surf, int edgeLists, int faceTree, int penTree, double penmax) {
  std::clock_t start = std::clock();
  pcm_print(2, " * Pre-processing for PCM contact surface %s with %ld polygons.\n",
            surf->name.c_str(), static_cast<long>(surf->nface));
  if (surf->cent.empty()) {
    pcm_print(2, "   - Calculate accessory geometry for PCM contact surface %s.\n",
              surf->name.c_str());
    if (int result = pcm_calcsgeo(surf)) return result;
  }
  // the edge lists are made on a thread of their own beside the trees; the trees are kept only
  // when the lists could be made. Of the two, only the lists print as they go (a tree fails only
  // on a surface without faces, which has no edges either)
  std::future<int> lists;
  if (edgeLists && surf->dcel.empty()) {
    pcm_print(2, "   - Create doubly connected edge lists for PCM contact surface %s.\n",
              surf->name.c_str());
    lists = std::async([surf] { return pcm_creadcel(surf); });
  }
  auto listsResult = [&lists] { return lists.valid() ? lists.get() : 0; };
  pcm_bvtree faces;
  if (faceTree && !surf->bvtr) {
    pcm_print(2, "   - Create face bounding volume tree for PCM contact surface %s.\n",
              surf->name.c_str());
    faces = pcm_creabvtr(surf, 0.0);
    if (!faces) {
      listsResult();
      return 1;
    }
  }
  bool present = !penTree;
  for (double value : surf->penval)
    if (std::fabs(value - penmax) < 1e-6) present = true;
  pcm_bvtree lines;
  if (!present) {
    pcm_print(2,
              "   - Create penetration %g [m] bounding volume tree for PCM contact surface %s.\n",
              penmax, surf->name.c_str());
    lines = pcm_creabvtr(surf, penmax);
  }
  if (int result = listsResult()) return result;
  if (faces) surf->bvtr = std::move(faces);
  if (!present) {
    if (!lines) return 1;
    surf->pentr.push_back(std::move(lines));
    surf->penval.push_back(penmax);
    ++surf->npen;
  }
  pcm_print(2, " * Done in CPU-time = %.2f [s].\n",
            static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC);
  return 0;
}
