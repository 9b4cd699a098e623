#pragma once

// Contact core: one process-wide root record that owns every contact surface and every contact,
// and the plain functions over it. Surfaces, faces, vertices and contacts are numbered from 1;
// element arrays are indexed by the 0-based face index. Not re-entrant: one call at a time.

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

using pcm_vec3 = std::array<double, 3>;

// node of a bounding-volume tree; a leaf holds one face (idp, 1-based) and no children, an inner
// node (idp 0) two. No defaults: a tree's nodes are allocated uninitialised, the builder writes
// every field
struct tbvtr {
  double xmin, xmax, ymin, ymax, zmin, zmax;
  int idp;
  const tbvtr* left;
  const tbvtr* right;
};
// a tree's nodes in one array, the root first
using pcm_bvtree = std::unique_ptr<tbvtr[]>;

// edge of a surface, in the direction in which its first face runs along it
struct tedge {
  int vfrom = 0, vto = 0;
  int idfl = 0;            // first face, 1-based
  int idfr = 0;            // second face, running from vto to vfrom; 0 for a boundary edge
  tedge* nextl = nullptr;  // edge before this one in the first face's vertex order
  tedge* nextr = nullptr;  // edge before this one in the second face's vertex order
};

// the edges around each vertex of a surface, fan by fan in one list
struct pcm_fans {
  // the edges of one vertex
  struct fan {
    tedge* const* first;
    tedge* const* last;
    std::size_t size() const { return static_cast<std::size_t>(last - first); }
    tedge* operator[](std::size_t k) const { return first[k]; }
    tedge* const* begin() const { return first; }
    tedge* const* end() const { return last; }
  };
  std::vector<tedge*> edges;       // the fans in vertex order
  std::vector<std::size_t> start;  // per vertex where its fan begins, and the end of the last
  fan operator[](std::size_t v) const {
    return {edges.data() + start[v], edges.data() + start[v + 1]};
  }
  bool empty() const { return start.empty(); }
};

// contact surface: a triangle mesh in its body frame
struct tcosu {
  std::string name;  // file path, the surface's name in messages
  std::string path;  // file path, compared when the surface is requested again
  double scale = 1.0;
  int orient = 0;  // 1: vertex order of every face reversed on reading
  int nvert = 0;
  std::vector<pcm_vec3> vert;
  int nface = 0;
  std::vector<std::array<int, 3>> face;  // 1-based vertex ids, counter-clockwise seen from outside
  // accessory geometry per face (empty until pre-processed)
  std::vector<pcm_vec3> cent, norm;
  std::vector<double> area;
  // edge lists: the edges, and per vertex (id - 1) its edges in rotational order, each fan
  // starting at its boundary edge; empty until built
  std::vector<tedge> edges;
  pcm_fans dcel;
  pcm_bvtree bvtr;  // face tree
  // penetration trees, one per penmax value
  int npen = 0;
  std::vector<double> penval;
  std::vector<pcm_bvtree> pentr;
};

// active element, one per face
struct tacel {
  std::int16_t state = 0;  // 0 inactive; 1 active, opposed normals; 2 active, same direction
  pcm_vec3 pos{};          // contact point
  pcm_vec3 dir{};          // unit direction of the normal force on body E
  pcm_vec3 tdir{};         // unit direction of the tangential relative velocity
  double depth = 0, area = 0, fn = 0, ft = 0;
  int idf = 0;      // 0-based face index
  int idfo = 0;     // 0-based face of the other surface whose plane gives the depth
  pcm_vec3 nrme{};  // normal of the face of E involved
  pcm_vec3 nrmf{};  // normal of the face of F involved, in E
  pcm_vec3 pend{};  // point where the element's penetration line meets the other face's plane
  double vn = 0;    // normal relative velocity, positive when the surfaces approach
  double areae = 0;
};

// the elements of one surface in storage that calloc hands out zeroed: a large mesh's pages are
// touched only where elements become active, not all at definition
class pcm_elements {
 public:
  static_assert(std::is_trivially_copyable<tacel>::value &&
                    std::is_trivially_destructible<tacel>::value,
                "elements are made by zeroing their storage");
  // n inactive elements
  void assign(std::size_t n) {
    data.reset(static_cast<tacel*>(std::calloc(n, sizeof(tacel))));
    if (n > 0 && !data) throw std::bad_alloc();
  }
  tacel& operator[](std::size_t i) { return data.get()[i]; }
  const tacel& operator[](std::size_t i) const { return data.get()[i]; }

 private:
  struct Free {
    void operator()(tacel* p) const { std::free(p); }
  };
  std::unique_ptr<tacel, Free> data;
};

// range [begin, end) of one of the flat lists of the intersection data
struct tspan {
  int begin = 0, end = 0;
  int size() const { return end - begin; }
};

// intersection segment of a face of E and a face of F
struct tisli {
  int state = 0;           // 0 new, 1 degenerate, 2 valid
  int idfe = 0, idff = 0;  // 1-based faces
  pcm_vec3 covp{}, covn{};
};

// consecutive line pair of a polygon, one of them valid, that crosses from face `from` into face
// `to` of one surface (1-based); ia, ib the lines
struct tpair {
  int from = 0, to = 0, ia = 0, ib = 0;
};

// end point of a line (end 0 covp, 1 covn) by its projection on a fixed direction
struct tlineend {
  double key = 0;
  int line = 0, end = 0;
};

// a face in E's frame: vertices, centre, normal and the plane's offset n.c
struct tfacegeo {
  pcm_vec3 v[3], c, n;
  double offset = 0;
};

// chain of lines; a closed polygon's last line is followed by its first. Its line pairs by the
// faces of E and of F, each sorted by (from, to)
struct tispo {
  tspan lines, pairsE, pairsF;
  bool closed = false;
};

// active area: its polygons, and the 1-based faces and vertices of E and F in it, ascending once
// the area is complete
struct tacar {
  tspan ispo, facesE, facesF, vertsE, vertsF;
};

// intersection data of one evaluation, in flat lists that keep their capacity from one
// evaluation to the next
struct pcm_intersections {
  std::vector<tisli> lines;
  std::vector<int> polyLines;  // the lines of every polygon, polygon by polygon
  std::vector<tispo> polys;
  std::vector<tpair> pairs;
  std::vector<tacar> areas;
  std::vector<int> areaPolys, facesE, facesF, vertsE, vertsF;
  // scratch of the chaining and the flood
  std::vector<int> remaining, degenerate, rank, front, back, freePolys;
  std::vector<tlineend> ends;
  std::vector<tfacegeo> faces;  // the other surface's faces of an area
  std::vector<std::pair<int, std::size_t>> stack;
  // per face and vertex of E and F, the serial of the last area that took it
  std::vector<unsigned> markFaceE, markFaceF, markVertE, markVertF;
  unsigned serial = 0;
  void clear() {
    lines.clear();
    polyLines.clear();
    polys.clear();
    pairs.clear();
    areas.clear();
    for (std::vector<int>* v : {&areaPolys, &facesE, &facesF, &vertsE, &vertsF}) v->clear();
  }
};

// evaluation state of a contact; all vectors in the frame of surface E
struct twork {
  double rot[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};  // rotation of F into E, row-major
  double pos[3] = {0, 0, 0};                    // origin of F in E
  double omega[3] = {0, 0, 0};                  // angular velocity of F relative to E
  double vel[3] = {0, 0, 0};                    // velocity of the origin of F relative to E
  std::vector<pcm_vec3> fvert, fcent, fnorm;    // F geometry in E, cached per evaluation
  std::vector<std::uint16_t> fvertok, fcentok, fnormok;
  pcm_elements acele, acelf;  // elements of E and F (none when the task uses none)
  // 0-based faces whose elements the current evaluation made active, ascending once summed
  std::vector<int> activee, activef;
  double penact = 0;       // largest element depth since definition
  pcm_intersections isec;  // buffers of the intersection-polygon method
};

struct tcont {
  int id = 0;       // contact id; never reused in the process
  int task = 0;     // magnitude of the task flag
  int penmode = 0;  // 1 penetration lines, 0 intersection polygons
  std::string name;
  int idse = 0, idsf = 0;
  double penmax = 0, stiff = 0, share = 0.5;
  int dampmode = 0;
  double dcomp = 0, dexp = 0;
  int transmode = 0;
  double transdepth = 0, mu = 0, vreg = 0;
  tcosu* cosue = nullptr;
  tcosu* cosuf = nullptr;
  const tbvtr* pentre = nullptr;
  const tbvtr* pentrf = nullptr;
  std::unique_ptr<twork> work;
};

struct troot {
  std::vector<std::unique_ptr<tcosu>> surfs;  // surface id = position + 1
  std::vector<std::unique_ptr<tcont>> conts;  // in definition order
  int nsurf() const { return static_cast<int>(surfs.size()); }
};

// statistics record written by every evaluation
enum { PCM_NSTAT = 25 };

// messages: levels below 3 are discarded; 4 warnings, 5 errors, 6 fatal errors
void pcm_print(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));
// the errors and fatal errors printed since the last clear, their blank lines left out
const std::string& pcm_errors();
void pcm_clearerrors();
troot* pcm_getroot();
void pcm_setroot(std::unique_ptr<troot> root);
// contact record of an id, or null
tcont* pcm_findcont(int id);

// defines a contact; every argument by address; id 0 and error 1 on failure
void pcm_defcont(const int* task, const char* name, const int* kinde, const int* kindf,
                 const int* oriente, const int* orientf, const double* scalee, const double* scalef,
                 const char* pathe, const char* pathf, const void* reservede, const void* reservedf,
                 const double* penmax, const double* ee, const double* ef, const double* nue,
                 const double* nuf, const double* be, const double* bf, const int* dampmode,
                 const double* dcomp, const double* dexp, const int* transmode,
                 const double* transdepth, const double* mu, const double* vreg, int* id,
                 int* error);
int pcm_addcont(troot* root, int task, int penmode, const char* name, int idse, int idsf,
                double penmax, double stiff, double share, int dampmode, double dcomp, double dexp,
                int transmode, double transdepth, double mu, double vreg);
// releases the whole core; writes 0 to status
void pcm_freemem(int* status);
// releases one contact, and the surfaces that no other contact uses (the whole core with the
// last contact); writes 0 to status, or 1 when no contact has the id
void pcm_freecont(int id, int* status);

// surface from a Wavefront file: new id, minus the id of a surface used instead, or 0
int pcm_creacosu(troot* root, int kind, int orient, double scale, const char* path);
// pre-processing: 0 on success, 1 on failure
int pcm_cosupre(tcosu* surf, int edgeLists, int faceTree, int penTree, double penmax);
int pcm_calcsgeo(tcosu* surf);
int pcm_creadcel(tcosu* surf);
// tree over all faces; depth 0 boxes the faces, otherwise their penetration lines
pcm_bvtree pcm_creabvtr(tcosu* surf, double depth);

// triangles E (v) and F (u): 1 when they intersect; the segment variant also gives the end
// points of the intersection segment, or sets the coplanar flag
int pcm_tritri(const pcm_vec3* v, const pcm_vec3* u, double eps);
int pcm_tritri_segment(const pcm_vec3* v, const pcm_vec3* u, double eps, int* coplanarFlag,
                       pcm_vec3* x1, pcm_vec3* x2);

// collision detection of one pass (0: faces until the first hit; 3: lines of E; 4: lines of F):
// hits, or -1
int pcm_coldet(tcont* cont, int pass, int* npairs, int* nprim);
// line of face A against triangle B: 0 no hit, 1 opposed normals, 2 same direction
int pcm_linedepth(const pcm_vec3* va, const pcm_vec3& ca, const pcm_vec3& na, const pcm_vec3* vb,
                  const pcm_vec3& cb, const pcm_vec3& nb, double penmax, double* depth);
// the same test in two parts: the frame of A in its plane (u along its first edge, w = nA x u),
// and the test of one B with its plane's offset nB.cB
void pcm_lineframe(const pcm_vec3* va, const pcm_vec3& na, double u[3], double w[3]);
int pcm_linedepth_in(const double* u, const double* w, const pcm_vec3& ca, const pcm_vec3& na,
                     const pcm_vec3* vb, const pcm_vec3& nb, double offset, double penmax,
                     double* depth);

// evaluates a contact for the pose and motion of F relative to E, in E
void pcm_calcont(int id, const double rot[9], const double pos[3], const double omega[3],
                 const double vel[3], double force[3], double torque[3], double stat[PCM_NSTAT],
                 int* status);
int pcm_sumforces(tcont* cont, double force[3], double torque[3], double* stat);

// 3-vectors; an output may be one of the inputs
inline void pcm_cross(const double* a, const double* b, double* out) {
  const double x = a[1] * b[2] - a[2] * b[1];
  const double y = a[2] * b[0] - a[0] * b[2];
  const double z = a[0] * b[1] - a[1] * b[0];
  out[0] = x;
  out[1] = y;
  out[2] = z;
}
inline double pcm_dot(const double* a, const double* b) {
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}
inline void pcm_sub(const double* a, const double* b, double* out) {
  for (int i = 0; i < 3; ++i) out[i] = a[i] - b[i];
}
inline double pcm_norm(const double* a) { return std::sqrt(pcm_dot(a, a)); }
// the length before; a vector of length up to 1e-37 becomes 0
inline double pcm_normalize(double* a) {
  const double length = pcm_norm(a);
  if (!(length > 1e-37)) {
    a[0] = a[1] = a[2] = 0.0;
    return 0.0;
  }
  for (int i = 0; i < 3; ++i) a[i] /= length;
  return length;
}
// F geometry in E, cached per evaluation (0-based indices)
void pcm_fvert(tcont* cont, int i, double* out);
void pcm_fcent(tcont* cont, int i, double* out);
void pcm_fnorm(tcont* cont, int i, double* out);
