/*
 * Tests the contact core below its handle interface: definitions with their messages and derived
 * stiffness, evaluation by contact id, and the geometric routines for triangle pairs and
 * penetration lines. The fixture's tests take a valid pair of overlapping boxes, change a few
 * fields of a Definition and pass it to define, which returns the id and error together with the
 * captured console text. Definitions live in a core reached through one global root, so the
 * fixture clears that root before and after a test, and an id means something only while its root
 * exists. The triangle and line tests work on literal coordinates and need no root.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "PCM_Core.h"
#include "PCM_TestMeshes.h"
#include "TV_TempDir.h"

namespace {

// arguments of a contact definition, with valid defaults
struct Definition {
  int task = -2;
  std::string name = "cnt";
  std::string pathE, pathF;
  // Both bodies have the same material and depth, so the series stiffness is half that of one
  // layer and the share is 0.5 unless a test changes one side.
  double penmax = 0.01, ee = 2.1e11, ef = 2.1e11, nue = 0.3, nuf = 0.3, be = 0.01, bf = 0.01;
  int dampmode = 0;
  double dcomp = 0, dexp = 0;
  int transmode = 0;
  double transdepth = 0, mu = 0.2, vreg = 0.01;
};

// A refused definition leaves id at 0 and sets error to 1; an accepted one has error 0 and an id
// that pcm_findcont resolves.
struct Defined {
  int id = 0, error = 0;
  std::string output;
};

Defined define(const Definition& d) {
  const int kind = 0, orient = 0;
  const double scale = 1.0, reserved = 0.0;
  Defined out;
  ::testing::internal::CaptureStdout();
  // The core takes its numbers by address, so one kind, orient, scale and reserved variable can
  // serve both bodies. The id and error come back through the last two pointers.
  pcm_defcont(&d.task, d.name.c_str(), &kind, &kind, &orient, &orient, &scale, &scale,
              d.pathE.c_str(), d.pathF.c_str(), &reserved, &reserved, &d.penmax, &d.ee, &d.ef,
              &d.nue, &d.nuf, &d.be, &d.bf, &d.dampmode, &d.dcomp, &d.dexp, &d.transmode,
              &d.transdepth, &d.mu, &d.vreg, &out.id, &out.error);
  out.output = ::testing::internal::GetCapturedStdout();
  return out;
}

class CoreTest : public ::testing::Test {
 protected:
  // Starting without a root keeps surface counts independent of the tests that ran before.
  void SetUp() override {
    pcm_setroot(nullptr);
    base.pathE = dir.write("e.obj", pcmtest::unitCubeObj());
    // F starts at z = 0.999 and E ends at z = 1, an overlap of 1 mm, well inside penmax = 0.01.
    // The two meshes differ, so one definition gives two surfaces.
    base.pathF = dir.write("f.obj", pcmtest::boxObj(0, 1, 0, 1, 0.999, 1.999));
  }
  void TearDown() override { pcm_setroot(nullptr); }
  tvtest::TempDir dir;
  Definition base;
};

TEST_F(CoreTest, BadDefinitionsGiveTheirMessages) {
  struct Case {
    void (*change)(Definition&);
    const char* message;
  };
  // The task decides the wording for penmax: with -2 a value of 0 is already refused as not
  // positive, with 2 the message speaks of a negative value. Poisson's ratio meets two limits: 0.6
  // fails the general range, while 0.5 and 0.46 pass that and fail the foundation model's upper
  // bound of 0.45.
  const Case cases[] = {
      {[](Definition& d) { d.task = 4; },
       "\n** FATAL ERROR in cnt: Invalid task flag:\n   task = 4\n\n"},
      {[](Definition& d) { d.task = -4; },
       "\n** FATAL ERROR in cnt: Invalid task flag:\n   task = -4\n\n"},
      {[](Definition& d) { d.penmax = 0; },
       "\n** FATAL ERROR in cnt: Max. penetration penmax = 0 [m] is not positive.\n\n"},
      {[](Definition& d) { d.task = 2, d.penmax = -1; },
       "\n** FATAL ERROR in cnt: Max. penetration penmax = -1 [m] is negative.\n\n"},
      {[](Definition& d) { d.ee = -1; },
       "\n** FATAL ERROR in cnt: Young's moduli out of range:\n   Body E: E = -1 [Pa]\n   Body F: "
       "E = "
       "2.1e+11 [Pa]\n\n"},
      {[](Definition& d) { d.ee = d.ef = 0; },
       "Young's moduli out of range:\n   Body E: E = 0 [Pa]"},
      {[](Definition& d) { d.nuf = 0.6; },
       "\n** FATAL ERROR in cnt: Poisson's ratios are out of range:\n   Body E: nu = 0.3\n   Body "
       "F: "
       "nu = 0.6\n\n"},
      {[](Definition& d) { d.be = d.bf = 0; },
       "\n** FATAL ERROR in cnt: Layer depths are out of range:\n   Body E: b = 0 [m]\n   Body F: "
       "b = "
       "0 [m]\n\n"},
      {[](Definition& d) { d.nue = 0.5; },
       "\n** FATAL ERROR in cnt: Poisson's ratio of body E\n   nu = 0.5\n   is out of range "
       "[0;0.45] "
       "of elastic foundation model.\n\n"},
      {[](Definition& d) { d.nuf = 0.46; },
       "\n** FATAL ERROR in cnt: Poisson's ratio of body F\n   nu = 0.46\n   is out of range "
       "[0;0.45] of elastic foundation model.\n\n"},
      {[](Definition& d) { d.mu = -0.1; },
       "\n** FATAL ERROR in cnt: Friction coefficient is negative:\n   mu = -0.1\n\n"},
      {[](Definition& d) { d.pathF = "/nonexistent/f.obj"; },
       "\n** FATAL ERROR in loading contact surface:\n   Cannot open file /nonexistent/f.obj.\n\n"},
      // a name is text, never a format
      {[](Definition& d) { d.name = "%s%n%d", d.task = 9; },
       "\n** FATAL ERROR in %s%n%d: Invalid task flag:\n   task = 9\n\n"},
  };
  for (const Case& c : cases) {
    // Changing a copy keeps one case's bad value out of the next, so the message found belongs to
    // this change.
    Definition d = base;
    c.change(d);
    Defined result = define(d);
    EXPECT_EQ(result.error, 1) << c.message;
    EXPECT_EQ(result.id, 0);
    EXPECT_NE(result.output.find(c.message), std::string::npos) << result.output;
  }
}

// These values do not stop the definition: error stays 0 and the notice is the sign that the core
// uses another value than the one given.
TEST_F(CoreTest, CorrectedParametersAreReported) {
  struct Case {
    void (*change)(Definition&);
    const char* message;
  };
  // The first three cases flip a sign. The last two put a default in place: transdepth left at 0
  // with transmode 1 becomes 0.001, and a vreg of -1 becomes 0.001 rather than 1.
  const Case cases[] = {
      {[](Definition& d) { d.dcomp = -3; },
       "** Warning from cnt:\n   Change sign of negative compression areal damping factor -3 "
       "[Ns/m].\n"},
      {[](Definition& d) { d.dexp = -4; },
       "** Warning from cnt:\n   Change sign of negative expansion areal damping factor -4 "
       "[Ns/m].\n"},
      {[](Definition& d) { d.transmode = 1, d.transdepth = -0.002; },
       "** Warning from cnt:\n   Change sign of negative damping transition -0.002 [m].\n"},
      {[](Definition& d) { d.transmode = 1; }, " * cnt: Set damping transition 0.001 [m].\n"},
      {[](Definition& d) { d.vreg = -1; },
       " * cnt: Set friction regularisation velocity := 0.001 [m/s].\n"},
  };
  for (const Case& c : cases) {
    pcm_setroot(nullptr);
    Definition d = base;
    c.change(d);
    Defined result = define(d);
    EXPECT_EQ(result.error, 0) << result.output;
    EXPECT_NE(result.output.find(c.message), std::string::npos) << result.output;
  }
  // expansion damping is not read in damping mode 1
  Definition d = base;
  // The same dexp of -4 that draws a warning in damping mode 0 must pass silently here and be
  // stored as 0.
  d.dampmode = 1;
  d.dexp = -4;
  Defined result = define(d);
  EXPECT_EQ(result.output.find("expansion"), std::string::npos);
  EXPECT_EQ(pcm_findcont(result.id)->dexp, 0.0);
}

TEST_F(CoreTest, StiffnessIsTheSeriesOfBothLayers) {
  struct Case {
    double ee, ef, nue, nuf, stiff, share;
  };
  // k = E (1 - nu)/(1 + nu)/(1 - 2 nu)/b with b = 0.01
  const double k = 2.1e11 * (0.7 / 1.3) / 0.4 / 0.01;
  // With k about 2.83e13, the series is kE kF / (kE + kF) and the share kF / (kE + kF). For kF =
  // k/3 this gives (k²/3) / (4k/3) = k/4 and (1/3) / (4/3) = 0.25. A modulus of 0 takes that
  // body's layer out of the series, so the other layer's k remains whole and the share is 1.
  const Case cases[] = {
      {2.1e11, 2.1e11, 0.3, 0.3, k / 2, 0.5},
      {0, 2.1e11, 0.5, 0.3, k, 1.0},  // no modulus: nu = 0.5 passes
      {2.1e11, 2.1e11 / 3, 0.3, 0.3, k / 4, 0.25},
  };
  for (const Case& c : cases) {
    Definition d = base;
    d.ee = c.ee, d.ef = c.ef, d.nue = c.nue, d.nuf = c.nuf;
    Defined result = define(d);
    ASSERT_EQ(result.error, 0) << result.output;
    tcont* cont = pcm_findcont(result.id);
    EXPECT_NEAR(cont->stiff, c.stiff, 1e-12 * c.stiff);
    EXPECT_NEAR(cont->share, c.share, 1e-15);
  }
}

TEST_F(CoreTest, ContactsShareSurfacesAndIdsAreNeverReused) {
  Defined first = define(base);
  Defined second = define(base);
  ASSERT_EQ(first.error, 0);
  ASSERT_EQ(second.id, first.id + 1);
  EXPECT_EQ(pcm_getroot()->nsurf(), 2);
  // The second contact has the same parameters as the first, so it adds neither a surface nor to
  // npen.
  EXPECT_EQ(pcm_getroot()->surfs[0]->npen, 1);
  EXPECT_EQ(pcm_findcont(first.id)->cosue, pcm_findcont(second.id)->cosue);

  int status = -1;
  ::testing::internal::CaptureStdout();
  // Releases both contacts and the root at once and reports the largest penetration of a contact,
  // here zero as none was evaluated. The status starts at -1 so that a call that leaves it
  // unwritten is noticed.
  pcm_freemem(&status);
  std::string output = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(status, 0);
  EXPECT_EQ(pcm_getroot(), nullptr);
  EXPECT_NE(output.find(" * Max. penetration of cnt = 0.00e+00 [m].\n"), std::string::npos);
  // a contact defined after the release does not take an old id
  Defined third = define(base);
  // The id counter outlives the root. Were it to start again, an id kept from before the release
  // would silently address the new contact.
  EXPECT_GT(third.id, second.id);
  EXPECT_EQ(pcm_findcont(first.id), nullptr);
}

TEST_F(CoreTest, EvaluationOfAMissingContactFails) {
  const double rot[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1}, zero[3] = {0, 0, 0};
  // Left uninitialised on purpose of the later checks: the zeros found there must have been
  // written by pcm_calcont itself, although it failed.
  double force[3], torque[3], stat[PCM_NSTAT];
  auto evaluate = [&](int id, std::string* output) {
    int status = -1;
    ::testing::internal::CaptureStdout();
    pcm_calcont(id, rot, zero, zero, zero, force, torque, stat, &status);
    *output = ::testing::internal::GetCapturedStdout();
    return status;
  };
  std::string output;
  // This has to run before the first definition, since status 12 stands for a core without a root.
  // With a root, an id of 0 gives 11 and an unknown id gives 14.
  EXPECT_EQ(evaluate(1, &output), 12);
  EXPECT_EQ(output, "\n** FATAL ERROR in pcm_calcont:\n   Cannot access root pointers.\n\n");
  Defined a = define(base);
  // The second contact takes a.id + 1, so a.id + 2 is the first id not in use.
  define(base);
  EXPECT_EQ(evaluate(0, &output), 11);
  EXPECT_EQ(output, "\n** FATAL ERROR in pcm_calcont:\n   Invalid contact ID 0.\n\n");
  EXPECT_EQ(evaluate(a.id + 2, &output), 14);
  EXPECT_EQ(output, "\n** FATAL ERROR in pcm_calcont:\n   Cannot find contact " +
                        std::to_string(a.id + 2) + ".\n\n");
  EXPECT_EQ(force[0], 0.0);
  EXPECT_EQ(stat[0], 0.0);
  // a pose that is not finite is refused before any test
  for (int task : {-2, 1}) {
    Definition d = base;
    d.task = task;
    const int id = define(d).id;
    const double nan[3] = {std::nan(""), 0, 0};
    // The finite pose succeeds on the same contact, so the failure below comes from the NaN alone.
    // Both a line task and a polygon task are tried.
    EXPECT_EQ(evaluate(id, &output), 0);
    int status = -1;
    ::testing::internal::CaptureStdout();
    pcm_calcont(id, rot, nan, zero, zero, force, torque, stat, &status);
    output = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(status, 1);
    EXPECT_EQ(
        output,
        "\n** FATAL ERROR in cnt:\n   Pose or velocity of contact surface F is not finite.\n\n");
    EXPECT_EQ(stat[1], 0.0);
  }
}

TEST_F(CoreTest, DetectionOnlyStopsAtTheFirstIntersectingPair) {
  // task 0 takes no material parameters
  Definition d = base;
  // A modulus of -5 and a layer depth of 0 would be suspect in a force task; here they must
  // neither stop the definition nor reach the stiffness, which stays 0 with the share at 0.5.
  d.task = 0;
  d.ee = -5;
  d.be = 0;
  // F spans x from 0.5 to 1.5 and is narrower than E in y and z, so its four long sides pierce E's
  // face x = 1. Several triangle pairs intersect, yet one hit is expected, as the search ends
  // there.
  d.pathF = dir.write("box.obj", pcmtest::boxObj(0.5, 1.5, 0.25, 0.75, 0.25, 0.75));
  Defined result = define(d);
  ASSERT_EQ(result.error, 0) << result.output;
  EXPECT_EQ(pcm_findcont(result.id)->stiff, 0.0);
  EXPECT_EQ(pcm_findcont(result.id)->share, 0.5);
  const double rot[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1}, zero[3] = {0, 0, 0};
  struct Case {
    double x;  // shift of F along x
    double hits;
  };
  // through the face x = 1 of E; touching it exactly; clear of it
  const Case cases[] = {{0.0, 1}, {0.5, 0}, {0.6, 0}};
  // A shift of 0.5 brings F's end face to x = 1, into the plane of E's face, and this touch counts
  // as no hit; 0.6 leaves a gap of 0.1.
  for (const Case& c : cases) {
    const double pos[3] = {c.x, 0, 0};
    double force[3], torque[3], stat[PCM_NSTAT];
    int status = -1;
    pcm_calcont(result.id, rot, pos, zero, zero, force, torque, stat, &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(stat[2], c.hits) << c.x;
    EXPECT_EQ(pcm_norm(force), 0.0);
    if (c.hits > 0) {
      EXPECT_GT(stat[1], 0);
    }
  }
}

TEST(TriangleTest, IntersectionSegmentsAndCoplanarFaces) {
  struct Case {
    pcm_vec3 u[3];
    int hit, coplanar;
    pcm_vec3 a, b;  // segment end points, in either order
  };
  // In the first case u meets z = 0 from y = -0.25 to 1.25 and v covers y from 0 to 1.5 at x =
  // 0.5, so the common segment runs from 0 to 1.25.
  const pcm_vec3 v[3] = {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}};
  const Case cases[] = {
      // a vertical triangle through the plane z = 0 along x = 0.5 for y in [-0.25, 1.25]
      {{{0.5, -1, -1}, {0.5, 2, -1}, {0.5, 0.5, 1}}, 1, 0, {0.5, 0, 0}, {0.5, 1.25, 0}},
      // above the plane
      {{{0.5, 0, 0.1}, {1, 0, 1}, {0.5, 1, 1}}, 0, 0, {}, {}},
      // crossing the plane outside the triangle
      {{{3, 3, -1}, {4, 3, -1}, {3, 4, 1}}, 0, 0, {}, {}},
      // in the same plane, overlapping and apart
      {{{0.5, 0.5, 0}, {3, 0.5, 0}, {0.5, 3, 0}}, 1, 1, {}, {}},
      {{{3, 3, 0}, {4, 3, 0}, {3, 4, 0}}, 0, 1, {}, {}},
  };
  for (const Case& c : cases) {
    int coplanar = -1;
    pcm_vec3 a{}, b{};
    EXPECT_EQ(pcm_tritri_segment(v, c.u, 1e-32, &coplanar, &a, &b), c.hit);
    // The variant without a segment has to agree with the one that returns it, for hits and misses
    // alike.
    EXPECT_EQ(pcm_tritri(v, c.u, 1e-32), c.hit);
    // A coplanar overlap is an area, not a segment, so the end points are compared for crossing
    // pairs only.
    if (c.hit && !c.coplanar) {
      EXPECT_EQ(coplanar, 0);
      if (a[1] > b[1]) std::swap(a, b);
      for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(a[i], c.a[i], 1e-15);
        EXPECT_NEAR(b[i], c.b[i], 1e-15);
      }
    }
    // The flag tells of the planes, not of a hit: it is set for the pair lying apart in z = 0 too.
    if (c.coplanar) {
      EXPECT_EQ(coplanar, 1);
    }
  }
}

TEST(TriangleTest, SliverNearlyCoplanarWithAFaceCountsAsCoplanar) {
  // u in z = 0; v a sliver tilted by 2e-3 out of it, with a normal so short that every distance
  // from v's plane is below epsilon, while v's own distances from u's plane are not
  const pcm_vec3 u[3] = {{-1, -1, 0}, {1, -1, 0}, {0, 1, 0}};
  struct Case {
    double shiftX;
    int hit;
  };
  // Unshifted, the sliver lies across the middle of u; moved by 5 along x it is clear of u but
  // still counts as coplanar.
  const Case cases[] = {{0.0, 1}, {5.0, 0}};
  for (const Case& c : cases) {
    // The cross product of v's edges is about 5e-35 long, so unscaled distances of u's corners
    // fall below 1e-32. Measured with u's normal, of length 4, v's first two corners are 4e-3
    // away, so the two argument orders reach the decision from different sides and must still
    // agree.
    const pcm_vec3 v[3] = {
        {-0.25 + c.shiftX, 0, -1e-3}, {0.25 + c.shiftX, 0, 1e-3}, {c.shiftX, 1e-34, 0}};
    int coplanar = -1;
    pcm_vec3 a{}, b{};
    EXPECT_EQ(pcm_tritri_segment(v, u, 1e-32, &coplanar, &a, &b), c.hit) << c.shiftX;
    EXPECT_EQ(coplanar, 1) << c.shiftX;
    EXPECT_EQ(pcm_tritri(v, u, 1e-32), c.hit) << c.shiftX;
    // the same pair the other way round
    EXPECT_EQ(pcm_tritri_segment(u, v, 1e-32, &coplanar, &a, &b), c.hit) << c.shiftX;
    EXPECT_EQ(coplanar, 1) << c.shiftX;
  }
}

// The result is 0 for no hit, 1 where the normals oppose each other and 2 where they point the
// same way. The limit is inclusive: a depth of 0.01 counts, 0.0100001 does not.
TEST(LineDepthTest, HitsUpToTheMaximumPenetration) {
  // line of A from (0.25, 0.25, 0) along -z; B a triangle in the plane z = -depth
  const pcm_vec3 va[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  const pcm_vec3 ca{0.25, 0.25, 0}, na{0, 0, 1};
  struct Case {
    double z;
    pcm_vec3 nb;
    int result;
    double depth;
  };
  const Case cases[] = {
      {-0.01, {0, 0, -1}, 1, 0.01},    // exactly penmax deep
      {-0.0100001, {0, 0, -1}, 0, 0},  // slightly deeper
      {-0.005, {0, 0, 1}, 2, 0.005},   // normals of the same direction
      {0.005, {0, 0, -1}, 0, 0},       // in front of the face
      {-0.005, {1, 0, 0}, 0, 0},       // parallel
  };
  for (const Case& c : cases) {
    // The point (0.25, 0.25) lies inside this triangle, as x + y = 0.5 is below the 1 of its
    // slanted edge, so a miss is due to depth, side or normal and not to the outline.
    pcm_vec3 vb[3] = {{-1, -1, c.z}, {2, -1, c.z}, {-1, 2, c.z}};
    // In the order given the corners turn about +z; swapping two makes them agree with a normal
    // along -z. The parallel case keeps its horizontal triangle and differs just in the normal
    // passed.
    if (c.nb[2] < 0) std::swap(vb[1], vb[2]);
    const pcm_vec3 cb{0, 0, c.z};
    double depth = 0;
    EXPECT_EQ(pcm_linedepth(va, ca, na, vb, cb, c.nb, 0.01, &depth), c.result) << c.z;
    if (c.result) {
      EXPECT_NEAR(depth, c.depth, 1e-15);
    }
  }
}

}  // namespace
