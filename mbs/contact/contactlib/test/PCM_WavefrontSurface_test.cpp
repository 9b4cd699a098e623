/*
 * Exercises the reading of Wavefront text into contact surfaces and the edge lists and bounding
 * volume trees made from them. Mesh text is written to a temporary file, loaded by pcm_creacosu
 * into the current root and then inspected through the 1-based number that the load returned. The
 * root is shared state: surfaces gather in it in load order, so the numbers a test expects hold
 * only from a fresh root. Edge lists and trees need a loaded surface and are requested through
 * pcm_creadcel or pcm_cosupre. Expected trees are either checked for their general properties or
 * compared bound by bound with a slow reference construction.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "PCM_Core.h"
#include "PCM_TestMeshes.h"
#include "TV_TempDir.h"

namespace {

using Faces = std::vector<std::array<int, 3>>;

class WavefrontTest : public ::testing::Test {
 protected:
  // Also called by hand inside loops: a new root starts the surface numbers at 1 again and forgets
  // the paths already loaded. Without it a second load of s.obj with the same scale and
  // orientation would not read the rewritten file.
  void SetUp() override { pcm_setroot(std::make_unique<troot>()); }
  void TearDown() override { pcm_setroot(nullptr); }

  // loads the text as a file; returns the result and the printed messages
  int load(const std::string& text, int orient = 0, double scale = 1.0,
           const std::string& file = "s.obj") {
    // With the default name, each load overwrites s.obj, so a test that keeps several surfaces in
    // one root has to pass a different file name for each.
    std::string path = dir.write(file, text);
    ::testing::internal::CaptureStdout();
    // Only the load itself runs under the capture, so output holds its messages and nothing else.
    // The result is positive for a new surface, 0 for a failure and negative when the surface was
    // already there.
    int result = pcm_creacosu(pcm_getroot(), 0, orient, scale, path.c_str());
    output = ::testing::internal::GetCapturedStdout();
    return result;
  }
  // The id must be a positive load result; 0 or -1 would index outside surfs, which is why callers
  // assert on the id first.
  tcosu& surface(int id) { return *pcm_getroot()->surfs[id - 1]; }

  tvtest::TempDir dir;
  std::string output;
};

const char* const square = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 0.5 0.5 1\n";

TEST_F(WavefrontTest, FaceLinesBecomeFanTriangles) {
  struct Case {
    const char* faces;
    int orient;
    Faces expected;
  };
  // A polygon is fanned from its first corner, so n corners give n - 2 triangles. With orient 1
  // the last two corners of each triangle change places: 1 2 3 4 gives (1, 3, 2) and (1, 4, 3),
  // which turns the normals round.
  const Case cases[] = {
      {"f 1 2 3 4\n", 0, {{1, 2, 3}, {1, 3, 4}}},
      {"f 1 2 3 4\n", 1, {{1, 3, 2}, {1, 4, 3}}},
      {"f 1 2 3 4 5\n", 0, {{1, 2, 3}, {1, 3, 4}, {1, 4, 5}}},
      // texture and normal indices after the vertex id; other lines ignored
      {"vn 0 0 1\nvt 0 0\ng top\n# comment\n\nf 2/1/1 3//1 4/7\n", 0, {{2, 3, 4}}},
      // carriage returns; last line without a line break
      {"f 1 2 3\r\nf 1 3 4", 0, {{1, 2, 3}, {1, 3, 4}}},
  };
  for (const Case& c : cases) {
    // Every case expects surface number 1 and reuses the same path, so each needs an empty root.
    SetUp();
    int id = load(std::string(square) + c.faces, c.orient);
    ASSERT_EQ(id, 1) << c.faces << output;
    EXPECT_EQ(surface(1).face, c.expected) << c.faces;
    EXPECT_EQ(surface(1).nface, static_cast<int>(c.expected.size()));
    EXPECT_EQ(surface(1).nvert, 5);
  }
}

TEST_F(WavefrontTest, ExponentLettersAndScale) {
  // The letters D and d are read as exponent marks, as Fortran programs write them. A scale of 0
  // is stored as 1 and leaves the coordinates as they are.
  ASSERT_EQ(load("v 1.0D-3 2.0d0 3\nv 0 0 0\nv 0 1 0\nf 1 2 3\n", 0, 0.0), 1) << output;
  EXPECT_EQ(surface(1).scale, 1.0);
  EXPECT_EQ(surface(1).vert[0], (pcm_vec3{0.001, 2, 3}));
  // The text is the same, but the scaled vertices differ: 1.0D-3 times 2 gives 0.002. The mesh
  // therefore counts as a new surface and not as a duplicate of the first.
  ASSERT_EQ(load("v 1.0D-3 2.0d0 3\nv 0 0 0\nv 0 1 0\nf 1 2 3\n", 0, 2.0, "t.obj"), 2);
  EXPECT_EQ(surface(2).vert[0], (pcm_vec3{0.002, 4, 6}));
}

TEST_F(WavefrontTest, SurfacesAreShared) {
  const std::string mesh = std::string(square) + "f 1 2 3 4\n";
  ASSERT_EQ(load(mesh), 1);
  // same path, scale and orientation: the file is not read again
  std::string path = dir.file("s.obj");
  // The result is -1 while the matching surface is number 1. A change of orientation alone is
  // enough for a new surface, as the next call shows.
  EXPECT_EQ(pcm_creacosu(pcm_getroot(), 0, 0, 1.0, path.c_str()), -1);
  EXPECT_EQ(pcm_creacosu(pcm_getroot(), 0, 1, 1.0, path.c_str()), 2);
  // the same mesh in another file is a duplicate
  EXPECT_EQ(load(mesh, 0, 1.0, "copy.obj"), -1);
  // The copy was read but not kept, so the count stays at the two orientations of s.obj.
  EXPECT_EQ(pcm_getroot()->nsurf(), 2);
  // meshes that differ in the first vertex or the first face are not
  EXPECT_EQ(load("v 0 0 1e-9\n" + mesh.substr(mesh.find('\n') + 1), 0, 1.0, "v.obj"), 3);
  // The vertices equal those of the first surface; only the fan differs, (1, 2, 4) and (1, 4, 3)
  // in place of (1, 2, 3) and (1, 3, 4).
  EXPECT_EQ(load(std::string(square) + "f 1 2 4 3\n", 0, 1.0, "f.obj"), 4);
}

TEST_F(WavefrontTest, MalformedFilesFailWithTheirLine) {
  // Both texts lie beyond a limit of the reader: the comment line has 302 characters against 255
  // allowed, and the token has 64 digits against 63. Even an ignored comment line must keep to the
  // line limit.
  const std::string longLine = "# " + std::string(300, 'x') + "\n";
  const std::string longToken = "f 1 2 " + std::string(64, '3') + "\n";
  // 14,641 vertices and 28,800 faces in 43,441 lines: read in runs of lines side by side, with
  // failures in the later runs; the first in the file is reported
  auto plane = [](const std::vector<std::pair<int, std::string>>& lines) {
    std::string text = pcmtest::planeObj(1.0, 120);
    for (const auto& [lineNo, line] : lines) {
      std::size_t at = 0;
      // Skips lineNo - 1 line breaks to reach the start of the line. The break itself is kept by
      // the replacement, so the numbers of later lines stay valid for further entries.
      for (int k = 1; k < lineNo; ++k) at = text.find('\n', at) + 1;
      text.replace(at, text.find('\n', at) - at, line);
    }
    return text;
  };
  struct Case {
    std::string text;
    std::string message;
  };
  // Five corners are the most that the cases here show being accepted; six fail. Unprintable bytes
  // appear as question marks in the message, and that literal is split because two question marks
  // followed by an apostrophe form a trigraph. In the last two cases the earlier line must win,
  // whatever kind of failure the later one has.
  const Case cases[] = {
      {std::string(square) + "f 1 2 3 4 5 1\n",
       "\n** FATAL ERROR in loading contact surface PATH:\n   Cannot read line 6 = 'f 1 2 3 4 5 "
       "1'.\n\n"},
      {std::string(square) + "f 1 2\n", "Cannot read line 6 = 'f 1 2'."},
      {std::string(square) + "f 1 2 3\nv 0 0 0\n",
       "\n** FATAL ERROR in loading contact surface PATH:\n   Vertex after face detected in line 7 "
       "= "
       "'v 0 0 0'.\n\n"},
      {"v 0 0 0\nv 1 0 0\nf 1 2 2\n",
       "\n** FATAL ERROR in loading contact surface PATH:\n   Contact surface dimensions are out "
       "of "
       "range:\n   Number of vertices = 2\n   Number of faces    = 1\n\n"},
      {square, "Number of faces    = 0"},
      {std::string(square) + longLine + "f 1 2 3\n", "Line 6 is longer than 255 characters."},
      {std::string(square) + longToken, "Face token longer than 63 characters in line 6."},
      {std::string(square) + "f 1 2 0\n", "Vertex ID 0 out of range 1..5 in line 6."},
      {std::string(square) + "f 1 2 6\n", "Vertex ID 6 out of range 1..5 in line 6."},
      {std::string(square) + "f 1 -2 3\n", "Vertex ID -2 out of range 1..5 in line 6."},
      {std::string(square) + "f 1 2 99999999999999999999999\n",
       "Vertex ID 99999999999999999999999 out of range 1..5 in line 6."},
      {std::string(square) + "f 1 2 x\n",
       "\n** ERROR in loading contact surface PATH:\n   Cannot read line 6 = 'f 1 2 x'.\n\n"},
      {"v 0 0\n" + std::string(square) + "f 1 2 3\n", "Cannot read line 1 = 'v 0 0'."},
      {"v 0 0 nan\n" + std::string(square) + "f 1 2 3\n", "Cannot read line 1 = 'v 0 0 nan'."},
      {"v 1e308 0 0\n" + std::string(square) + "f 1 2 3\n", "Cannot read line 1"},
      {std::string(square) + "f 1 2 \x01\x02\xff\n",
       "Cannot read line 6 = 'f 1 2 ??"
       "?'."},
      {plane({{40000, "f 1 2 x"}}), "Cannot read line 40000 = 'f 1 2 x'."},
      {plane({{20000, "f 1 2 99999"}, {40000, "f 1 2 x"}}),
       "Vertex ID 99999 out of range 1..14641 in line 20000."},
      {plane({{14641, "v 0 0 x"}, {20000, "f 1 2 99999"}}), "Cannot read line 14641 = 'v 0 0 x'."},
  };
  for (const Case& c : cases) {
    SetUp();
    // 1e308 is still a finite double, but ten times that exceeds the largest one, about 1.8e308.
    // The larger scale thus tests the scaled coordinate and not just the number as read.
    int id = load(c.text, 0, c.text.find("1e308") != std::string::npos ? 10.0 : 1.0);
    std::string expected = c.message;
    // PATH stands for the temporary path, known only at run time. Some cases hold just a part of
    // the message without it, hence the test for npos.
    std::size_t at = expected.find("PATH");
    if (at != std::string::npos) expected.replace(at, 4, dir.file("s.obj"));
    EXPECT_EQ(id, 0) << c.text;
    EXPECT_NE(output.find(expected), std::string::npos) << output;
    // A failed load must leave no half-filled surface behind in the root.
    EXPECT_EQ(pcm_getroot()->nsurf(), 0);
  }
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(pcm_creacosu(pcm_getroot(), 0, 0, 1.0, dir.file("none.obj").c_str()), 0);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "\n** FATAL ERROR in loading contact surface:\n   Cannot open file " +
                dir.file("none.obj") + ".\n\n");
}

TEST_F(WavefrontTest, MutatedFilesNeverBreakTheReader) {
  // Three rings of six vertices and two poles: 20 vertices, with both triangles and quads among
  // the faces, so edits hit either kind of line.
  const std::string base = pcmtest::sphereObj(1.0, 4, 6);
  // Fragments chosen to strike number parsing, token length and line ends. The null byte needs the
  // explicit length, since a literal "\0" would convert to an empty string.
  const std::string pieces[] = {"99999999999999999999",
                                "-1",
                                "0",
                                std::string(80, '7'),
                                "\n",
                                "f",
                                "v",
                                "/",
                                " ",
                                std::string(1, '\0'),
                                "\xff",
                                "1e400",
                                "\r"};
  const std::string boxPath =
      dir.write("box.obj", pcmtest::boxObj(-0.6, 0.7, -0.5, 0.8, -1.5, -0.3));
  // The fixed seed makes each run repeat the same edits. Plain remainders are used because the
  // generator's sequence is fixed by the standard, while that of the library's distributions is
  // not.
  std::mt19937 random(12345);
  for (int round = 0; round < 300; ++round) {
    std::string text = base;
    const int edits = 1 + static_cast<int>(random() % 4);
    for (int e = 0; e < edits; ++e) {
      // The position may equal the text size, which resize, insert and erase accept; only the
      // overwriting case has to exclude it. The added 1 also keeps the remainder defined once the
      // text has become empty.
      std::size_t at = random() % (text.size() + 1);
      switch (random() % 4) {
        case 0: text.resize(at); break;  // truncated
        case 1: text.insert(at, pieces[random() % (sizeof(pieces) / sizeof(pieces[0]))]); break;
        case 2:
          if (at < text.size()) text[at] = static_cast<char>(random() % 256);
          break;
        default: text.erase(at, random() % 8); break;
      }
    }
    SetUp();
    int id = load(text);
    // A rejected file ends the round; coming back with a result at all was what it had to show.
    if (id <= 0) continue;
    // a surface that loads is consistent and can be pre-processed
    tcosu& s = surface(id);
    for (const auto& f : s.face)
      for (int v : f) ASSERT_TRUE(v >= 1 && v <= s.nvert) << text;
    // The first flag is 0, so no edge lists are asked for. A mutated mesh may well have edges with
    // three faces or with clashing directions, and those would make the pre-processing fail.
    EXPECT_EQ(pcm_cosupre(&s, 0, 1, 1, 0.01), 0);
    // and it takes part in contacts of both methods against a box through its lower half
    const std::string path = dir.file("s.obj");
    const int kind = 0, orient = 0, dampmode = 0, transmode = 0;
    const double scale = 1.0, penmax = 0.5, young = 1e9, nu = 0.3, b = 0.01, zero = 0.0, mu = 0.1,
                 vreg = 0.01;
    const double rot[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1}, pos[3] = {0.1, 0.2, 0},
                 vel[3] = {0.1, 0, -0.1};
    for (int task : {1, -1}) {
      ::testing::internal::CaptureStdout();
      int cid = 0, error = 0;
      pcm_defcont(&task, "fuzz", &kind, &kind, &orient, &orient, &scale, &scale, path.c_str(),
                  boxPath.c_str(), &zero, &zero, &penmax, &young, &young, &nu, &nu, &b, &b,
                  &dampmode, &zero, &zero, &transmode, &zero, &mu, &vreg, &cid, &error);
      // A mutated mesh may be refused here, which is no failure of the test. Where the contact is
      // accepted, its force has to be finite.
      if (error == 0) {
        double force[3], torque[3], stat[PCM_NSTAT];
        int status = 0;
        pcm_calcont(cid, rot, pos, vel, vel, force, torque, stat, &status);
        for (double f : force) EXPECT_TRUE(std::isfinite(f));
      }
      ::testing::internal::GetCapturedStdout();
    }
  }
}

TEST_F(WavefrontTest, EdgeListsAroundEachVertex) {
  const std::string tetra =
      "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 0 0 1\nf 1 3 2\nf 1 2 4\nf 2 3 4\nf 1 4 3\n";
  ASSERT_EQ(load(tetra), 1);
  tcosu& closed = surface(1);
  ASSERT_EQ(pcm_creadcel(&closed), 0);
  // Four triangles have 12 sides and each edge is shared by two of them, which leaves 6 edges. As
  // the surface is closed, none may have 0, the mark for no neighbour, in idfr.
  EXPECT_EQ(closed.edges.size(), 6u);
  for (const auto& edge : closed.edges) EXPECT_NE(edge.idfr, 0);
  for (int v = 0; v < 4; ++v) {
    ASSERT_EQ(closed.dcel[v].size(), 3u);
    // consecutive edges of a vertex share a face
    for (int k = 0; k < 3; ++k) {
      const tedge* a = closed.dcel[v][k];
      // The remainder compares the last edge with the first as well, since the faces around a
      // vertex of a closed surface form a full ring.
      const tedge* b = closed.dcel[v][(k + 1) % 3];
      // All four pairings count, because the direction in which an edge is stored decides on which
      // side of it the common face lies.
      EXPECT_TRUE(a->idfl == b->idfl || a->idfl == b->idfr || a->idfr == b->idfl ||
                  a->idfr == b->idfr);
    }
  }
  ASSERT_EQ(load("v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n", 0, 1.0, "t.obj"), 2);
  ASSERT_EQ(pcm_creadcel(&surface(2)), 0);
  // An open triangle: each edge has a single face, so idfr is 0 for all three.
  EXPECT_EQ(surface(2).edges.size(), 3u);
  for (const auto& edge : surface(2).edges) EXPECT_EQ(edge.idfr, 0);
  // a fan of a boundary vertex starts at its boundary edge leaving it
  EXPECT_EQ(surface(2).dcel[0][0]->vfrom, 1);

  struct Case {
    const char* faces;
    const char* message;
  };
  // In the first case both faces run from 1 to 2, whereas neighbours of equal orientation pass a
  // common edge in opposite directions. In the second, faces 1 and 2 agree on that edge and the
  // third face uses it once more. The last has an edge from vertex 1 to itself.
  const Case cases[] = {
      {"f 1 2 3\nf 1 2 4\n",
       "\n** FATAL ERROR in pcm_creadcel: Differently orientated polygons\n   1 and 2 of surface "
       "PATH detected.\n\n"},
      {"f 1 2 3\nf 2 1 4\nf 1 2 4\n",
       "\n** FATAL ERROR in pcm_creadcel: 3-manifold edge detected\n   between vertex IDs 1 and 2 "
       "of surface PATH.\n\n"},
      {"f 1 1 2\n",
       "\n** FATAL ERROR in contact surface PATH:\n   Vertex 1 of face 1 is adjacent to "
       "itself.\n\n"},
  };
  // Surfaces 1 and 2 exist already, so the cases become 3, 4 and 5. The file name is made before
  // the increment and carries a number one lower.
  int id = 2;
  for (const Case& c : cases) {
    const std::string file = "bad" + std::to_string(id) + ".obj";
    ASSERT_EQ(load(std::string("v 0 0 0\nv 1 0 0\nv 0 1 0\nv 0 0 1\n") + c.faces, 0, 1.0, file),
              ++id);
    // the pre-processing makes the lists beside the trees, and keeps no tree when they fail
    ::testing::internal::CaptureStdout();
    // The first flag asks for the edge lists, which must fail for these meshes and make the whole
    // call return 1, although the trees alone could be built.
    EXPECT_EQ(pcm_cosupre(&surface(id), 1, 1, 1, 0.01), 1);
    std::string expected = c.message;
    expected.replace(expected.find("PATH"), 4, dir.file(file));
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), expected);
    EXPECT_FALSE(surface(id).bvtr);
    EXPECT_EQ(surface(id).npen, 0);
  }
}

int treeDepth(const tbvtr* node) {
  // A positive idp marks a leaf and holds its 1-based face number; inner nodes have 0. A tree of
  // one leaf has depth 1.
  return node->idp > 0 ? 1 : 1 + std::max(treeDepth(node->left), treeDepth(node->right));
}

// every face in exactly one leaf, every box inside its parent's
void checkTree(const tbvtr* node, std::vector<int>& seen, const tbvtr* parent = nullptr) {
  ASSERT_NE(node, nullptr);
  if (parent) {
    // One lower and one upper bound stand in for the six; the comparison with the reference trees
    // covers the others.
    EXPECT_GE(node->xmin, parent->xmin);
    EXPECT_LE(node->zmax, parent->zmax);
  }
  if (node->idp > 0) {
    EXPECT_EQ(node->left, nullptr);
    // Counts visits instead of setting a flag, so that a face held by two leaves shows up as 2 in
    // the comparison with a vector of ones.
    ++seen[node->idp - 1];
    return;
  }
  checkTree(node->left, seen, node);
  checkTree(node->right, seen, node);
}

TEST_F(WavefrontTest, TreesHoldEveryFaceOnce) {
  ASSERT_EQ(load("v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n"), 1);
  tcosu& triangle = surface(1);
  // The second flag asks for the tree over the faces and the third for one over penetration
  // segments, of which none is wanted here.
  ASSERT_EQ(pcm_cosupre(&triangle, 0, 1, 0, 0), 0);
  EXPECT_EQ(triangle.bvtr[0].idp, 1);
  // flat: z extent widened to exactly 1e-6 about 0
  EXPECT_DOUBLE_EQ(triangle.bvtr[0].zmax, 0.5e-6);
  EXPECT_DOUBLE_EQ(triangle.bvtr[0].zmin, -0.5e-6);
  EXPECT_DOUBLE_EQ(triangle.area[0], 0.5);
  EXPECT_EQ(triangle.norm[0], (pcm_vec3{0, 0, 1}));

  ASSERT_EQ(load(pcmtest::sphereObj(1.0, 12, 16), 0, 1.0, "sphere.obj"), 2);
  tcosu& sphere = surface(2);
  ASSERT_EQ(pcm_cosupre(&sphere, 0, 1, 1, 0.01), 0);
  // a second request within 1e-6 of the depth builds nothing new
  ASSERT_EQ(pcm_cosupre(&sphere, 0, 1, 1, 0.01 + 1e-10), 0);
  // Still one penetration tree after two requests, as depths of 0.01 and 0.01 + 1e-10 count as
  // equal.
  EXPECT_EQ(sphere.npen, 1);
  for (const tbvtr* root : {sphere.bvtr.get(), sphere.pentr[0].get()}) {
    std::vector<int> seen(sphere.nface, 0);
    checkTree(root, seen);
    EXPECT_EQ(seen, std::vector<int>(sphere.nface, 1));
  }
  EXPECT_DOUBLE_EQ(sphere.bvtr[0].zmin, -1.0);

  // one face boxing thousands of small ones keeps the tree shallow
  std::string mesh = "v -100 -100 -100\nv 100 -100 100\nv 0 100 0\n";
  // The large face's box encloses the small ones, so adding them to its group costs no volume.
  // Splitting by volume growth alone could then peel off very few faces per level and give a depth
  // near the number of faces.
  const int small = 4000;
  for (int k = 0; k < small; ++k)
    mesh += "v " + std::to_string(k * 1e-3) + " 0 0\nv " + std::to_string(k * 1e-3) +
            " 1e-3 0\nv " + std::to_string(k * 1e-3) + " 0 1e-3\n";
  mesh += "f 1 2 3\n";
  for (int k = 0; k < small; ++k)
    mesh += "f " + std::to_string(4 + 3 * k) + " " + std::to_string(5 + 3 * k) + " " +
            std::to_string(6 + 3 * k) + "\n";
  ASSERT_EQ(load(mesh, 0, 1.0, "mixed.obj"), 3);
  ASSERT_EQ(pcm_cosupre(&surface(3), 0, 1, 1, 0.01), 0);
  // By the median rule given below, a split of n >= 32 faces leaves each side at least n / 16.
  // Roughly 80 such levels bring 4001 faces under 32, and at most 31 more follow, so 200 leaves
  // room.
  EXPECT_LT(treeDepth(surface(3).bvtr.get()), 200);
  EXPECT_LT(treeDepth(surface(3).pentr[0].get()), 200);
}

// The tree as defined, built the plain way: at every node the faces fully sorted by centroid along
// the axis of the centroids' largest extent (ties to the later axis, equal coordinates by face
// index), taken alternately from both ends into the group whose box volume grows less (ties to
// the smaller group), a median split where one group would get under a sixteenth of 32 or more.
struct RefBox {
  double lo[3], hi[3];
  // Flat boxes have volume 0, so growth can tie between two groups; the group sizes decide then.
  double volume() const { return (hi[0] - lo[0]) * (hi[1] - lo[1]) * (hi[2] - lo[2]); }
  void add(const RefBox& b) {
    for (int i = 0; i < 3; ++i) lo[i] = std::min(lo[i], b.lo[i]), hi[i] = std::max(hi[i], b.hi[i]);
  }
};

RefBox refFaceBox(const tcosu& s, int f, double depth) {
  // At depth 0 the box spans the three corners. Otherwise it spans the segment from the centroid
  // to the point depth behind the face: with centroid z = 0, normal +z and depth 0.05, z runs from
  // -0.05 to 0 and the x and y extents are 0. Thin boxes stay thin here, since widening them would
  // change the volumes that steer the split.
  std::vector<pcm_vec3> points;
  if (depth == 0)
    for (int k = 0; k < 3; ++k) points.push_back(s.vert[s.face[f][k] - 1]);
  else
    points = {s.cent[f],
              {s.cent[f][0] - depth * s.norm[f][0], s.cent[f][1] - depth * s.norm[f][1],
               s.cent[f][2] - depth * s.norm[f][2]}};
  RefBox box{{points[0][0], points[0][1], points[0][2]},
             {points[0][0], points[0][1], points[0][2]}};
  for (const pcm_vec3& p : points) box.add(RefBox{{p[0], p[1], p[2]}, {p[0], p[1], p[2]}});
  return box;
}

// Takes its own copy of the face list because it sorts it. The list holds 0-based indices, while
// the idp of a leaf is one higher.
void expectReferenceTree(const tcosu& s, std::vector<int> faces, double depth, const tbvtr* node) {
  ASSERT_NE(node, nullptr);
  const std::size_t n = faces.size();
  RefBox box{};
  if (n == 1) {
    ASSERT_EQ(node->idp, faces[0] + 1);
    box = refFaceBox(s, faces[0], depth);
  } else {
    ASSERT_EQ(node->idp, 0);
    double lo[3], hi[3];
    for (int i = 0; i < 3; ++i) {
      lo[i] = hi[i] = s.cent[faces[0]][i];
      for (int f : faces)
        lo[i] = std::min(lo[i], s.cent[f][i]), hi[i] = std::max(hi[i], s.cent[f][i]);
    }
    const double ex = hi[0] - lo[0], ey = hi[1] - lo[1], ez = hi[2] - lo[2];
    // The strict comparisons send ties to the later axis: extents 2, 2, 1 choose y, and 2, 1, 2
    // choose z.
    const int axis = (ex > ey && ex > ez) ? 0 : (ey > ez ? 1 : 2);
    // The index as second key makes the order total, so std::sort, which is not stable, has just
    // one possible result. -0 and 0 compare equal, and the index decides between them too.
    std::sort(faces.begin(), faces.end(), [&](int a, int b) {
      return s.cent[a][axis] < s.cent[b][axis] || (s.cent[a][axis] == s.cent[b][axis] && a < b);
    });
    std::vector<int> left, right;
    RefBox lbox{}, rbox{};
    for (std::size_t k = 0; k < n; ++k) {
      // Takes faces from the low and high end in turn: for n = 5 the sorted positions come as 0,
      // 4, 1, 3, 2.
      const int f = (k % 2 == 0) ? faces[k / 2] : faces[n - 1 - k / 2];
      const RefBox fb = refFaceBox(s, f, depth);
      RefBox lgrown = lbox, rgrown = rbox;
      lgrown.add(fb);
      rgrown.add(fb);
      const double lgrowth = lgrown.volume() - lbox.volume();
      const double rgrowth = rgrown.volume() - rbox.volume();
      // The first face always goes left and the second right, so neither group can stay empty.
      // From the third on growth decides, then size; if both are equal the face goes left.
      const bool toRight =
          k == 1 ||
          (k > 1 && (rgrowth < lgrowth || (rgrowth == lgrowth && right.size() < left.size())));
      (toRight ? right : left).push_back(f);
      RefBox& group = toRight ? rbox : lbox;
      // The first two faces set their group's box outright. Growing the zero-filled start boxes
      // would wrongly include the origin.
      group = (k < 2) ? fb : (toRight ? rgrown : lgrown);
    }
    // For n = 40 the limit is 40 / 16 = 2 in whole numbers: a split of 1 and 39 is replaced by 20
    // and 20, while 2 and 38 stands. The halves are cut from the sorted list.
    if (n >= 32 && std::min(left.size(), right.size()) < n / 16) {
      left.assign(faces.begin(), faces.begin() + static_cast<std::ptrdiff_t>(n / 2));
      right.assign(faces.begin() + static_cast<std::ptrdiff_t>(n / 2), faces.end());
    }
    // Built anew from the face boxes, because after a median split lbox and rbox no longer match
    // the groups. The children's widened bounds must not enter either.
    box = refFaceBox(s, left[0], depth);
    for (const std::vector<int>* group : {&left, &right})
      for (int f : *group) box.add(refFaceBox(s, f, depth));
    expectReferenceTree(s, left, depth, node->left);
    expectReferenceTree(s, right, depth, node->right);
  }
  // Widening comes last and only for the comparison, so it has no influence on any split.
  for (int i = 0; i < 3; ++i)
    if (box.hi[i] - box.lo[i] < 1e-6) {
      const double mid = 0.5 * (box.lo[i] + box.hi[i]);
      box.lo[i] = mid - 0.5e-6;
      box.hi[i] = mid + 0.5e-6;
    }
  const double bounds[6] = {node->xmin, node->ymin, node->zmin, node->xmax, node->ymax, node->zmax};
  const double expected[6] = {box.lo[0], box.lo[1], box.lo[2], box.hi[0], box.hi[1], box.hi[2]};
  // Exact equality is intended, not a tolerance: both constructions have to arrive at the same
  // doubles. Signed zeros still compare equal.
  for (int i = 0; i < 6; ++i) ASSERT_EQ(bounds[i], expected[i]) << "bound " << i << " of " << n;
}

TEST_F(WavefrontTest, TreesAreTheTreesOfTheFullSortAtEveryNode) {
  // wavy planes, the larger one with subtrees built on threads of their own; triangles with
  // coordinates -0, 0, 1 and -1 (equal and signed-zero centroid coordinates); one face boxing 300
  // small ones (the median rule)
  auto wavy = [](int n) {
    std::string obj;
    for (int j = 0; j <= n; ++j)
      for (int i = 0; i <= n; ++i)
        obj += "v " + std::to_string(i) + " " + std::to_string(j) + " " +
               std::to_string(0.01 * std::sin(7.0 * i + 3.0 * j)) + "\n";
    for (int j = 0; j < n; ++j)
      for (int i = 0; i < n; ++i) {
        const int a = 1 + i + j * (n + 1), b = a + 1, c = a + n + 2, d = a + n + 1;
        obj += "f " + std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(c) + " " +
               std::to_string(d) + "\n";
      }
    return obj;
  };
  std::string zeros;
  // Kept as text so that the minus sign of -0 reaches the reader. With so few distinct values many
  // centroids coincide along an axis, and the order often rests on the face index alone.
  const char* const values[] = {"-0", "0", "1", "-1", "-0", "0.5", "0"};
  std::mt19937 random(5);
  for (int k = 0; k < 600; ++k)
    for (int c = 0; c < 3; ++c)
      zeros += std::string("v ") + values[random() % 7] + " " + values[random() % 7] + " " +
               values[random() % 7] + "\n";
  // Each triangle has three vertices of its own, and these may coincide, so faces without area can
  // occur as well.
  for (int k = 0; k < 600; ++k)
    zeros += "f " + std::to_string(3 * k + 1) + " " + std::to_string(3 * k + 2) + " " +
             std::to_string(3 * k + 3) + "\n";
  // 301 faces in all, enough for the median rule to apply near the root, where one box encloses
  // the rest.
  std::string mixed = "v -100 -100 -100\nv 100 -100 100\nv 0 100 0\n", mixedFaces = "f 1 2 3\n";
  for (int k = 0; k < 300; ++k) {
    const std::string x = std::to_string(k * 1e-3);
    for (const char* rest : {" 0 0\n", " 1e-3 0\n", " 0 1e-3\n"})
      mixed.append("v ").append(x).append(rest);
    mixedFaces += "f " + std::to_string(4 + 3 * k) + " " + std::to_string(5 + 3 * k) + " " +
                  std::to_string(6 + 3 * k) + "\n";
  }
  const std::string meshes[] = {pcmtest::sphereObj(1.0, 12, 16), wavy(24), wavy(130), zeros,
                                mixed + mixedFaces};
  int id = 0;
  for (const std::string& mesh : meshes) {
    ASSERT_EQ(load(mesh, 0, 1.0, "mesh" + std::to_string(++id) + ".obj"), id) << output;
    tcosu& s = surface(id);
    ASSERT_EQ(pcm_cosupre(&s, 0, 1, 1, 0.05), 0);
    std::vector<int> faces(static_cast<std::size_t>(s.nface));
    for (int f = 0; f < s.nface; ++f) faces[f] = f;
    // The assertions fail inside a recursive helper shared by all meshes; the trace adds which
    // mesh was being compared.
    SCOPED_TRACE("mesh " + std::to_string(id));
    expectReferenceTree(s, faces, 0.0, s.bvtr.get());
    expectReferenceTree(s, faces, 0.05, s.pentr[0].get());
  }
}

}  // namespace
