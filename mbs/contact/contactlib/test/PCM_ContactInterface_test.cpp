#include <gtest/gtest.h>

#include <Eigen/Geometry>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <new>
#include <string>
#include <vector>

#include "PCM_ContactInterface.h"
#include "PCM_Core.h"
#include "PCM_IntersectionPolygons.h"
#include "PCM_TestMeshes.h"
#include "TV_FiniteDifference.h"
#include "TV_TempDir.h"

// operator new counts its calls while counting is on; kept out of line, so that the compiler
// does not pair the malloc and free of its inlined bodies, and not cloned, as memcheck pairs a
// clone of operator delete (a function of another name) with no operator new
#if defined(__clang__)
#define PCM_TEST_ALLOCATOR __attribute__((noinline))
#else
#define PCM_TEST_ALLOCATOR __attribute__((noinline, noclone))
#endif
namespace {
std::atomic<bool> countingAllocations{false};
std::atomic<long> allocations{0};
}  // namespace

PCM_TEST_ALLOCATOR void* operator new(std::size_t size) {
  if (countingAllocations) ++allocations;
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
PCM_TEST_ALLOCATOR void* operator new[](std::size_t size) { return operator new(size); }
PCM_TEST_ALLOCATOR void operator delete(void* p) noexcept { std::free(p); }
PCM_TEST_ALLOCATOR void operator delete[](void* p) noexcept { std::free(p); }
PCM_TEST_ALLOCATOR void operator delete(void* p, std::size_t) noexcept { std::free(p); }
PCM_TEST_ALLOCATOR void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

using Vec3 = Eigen::Vector3d;
using Mat3 = Eigen::Matrix3d;
using Mat37 = Eigen::Matrix<double, 3, 7>;

Mat3 rotation(double ax, double ay, double az) {
  return (Eigen::AngleAxisd(az, Vec3::UnitZ()) * Eigen::AngleAxisd(ay, Vec3::UnitY()) *
          Eigen::AngleAxisd(ax, Vec3::UnitX()))
      .toRotationMatrix();
}

// position and Euler parameters of a pose
std::vector<double> state(const Vec3& r, const Mat3& A) {
  Eigen::Quaterniond q(A);
  return {r[0], r[1], r[2], q.w(), q.x(), q.y(), q.z()};
}

// elastic foundation: k = E (1 - nu)/(1 + nu)/(1 - 2 nu)/b of each body, in series
const double young = 2.1e11, poisson = 0.3, layer = 0.01;
const double kBody = young * ((1 - poisson) / (1 + poisson)) / (1 - 2 * poisson) / layer;
const double kSeries = kBody / 2;

struct ContactSetup {
  int task = -2;
  std::string pathE, pathF;
  double penmax = 0.01, dcomp = 0, dexp = 0, transdepth = 0, mu = 0, vreg = 0.01;
  int transmode = 0;
  // reference poses of the bodies and poses of their surfaces, world axes
  Vec3 rE0 = Vec3::Zero(), rF0 = Vec3::Zero(), gE = Vec3::Zero(), gF = Vec3::Zero();
  Mat3 RE0 = Mat3::Identity(), RF0 = Mat3::Identity(), SE = Mat3::Identity(), SF = Mat3::Identity();
};

PCM_ContactHandle create(ContactSetup s, std::string* output = nullptr) {
  std::string name = "contact";
  ::testing::internal::CaptureStdout();
  PCM_ContactHandle h = PCM_Contact_Create(
      s.task, &name[0], &s.pathE[0], &s.pathF[0], young, young, poisson, poisson, layer, layer,
      s.penmax, s.dcomp, s.dexp, s.transmode, s.transdepth, s.mu, s.vreg, s.rE0.data(),
      s.RE0.data(), s.rF0.data(), s.RF0.data(), s.gE.data(), s.SE.data(), s.gF.data(), s.SF.data());
  std::string text = ::testing::internal::GetCapturedStdout();
  if (output) *output = text;
  return h;
}

Vec3 vec(const double* x) { return Vec3(x[0], x[1], x[2]); }

class ContactTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pcm_setroot(nullptr);
    cubeE = dir.write("e.obj", pcmtest::unitCubeObj());
    cubeF = dir.write("f.obj", pcmtest::unitCubeObj());
  }
  void TearDown() override { pcm_setroot(nullptr); }

  // unit cube F on the unit cube E, pressed 1 mm into it: surface F's frame at (0, 0, 0.999)
  // plus an in-plane shift; body F's reference point at the cube's centre
  ContactSetup pressedCubes(int task, double shiftX = 0) {
    ContactSetup s;
    s.task = task;
    s.pathE = cubeE;
    s.pathF = cubeF;
    s.gF = Vec3(shiftX, 0, 0.999);
    s.rF0 = s.gF + Vec3(0.5, 0.5, 0.5);
    return s;
  }

  bool update(PCM_ContactHandle h, std::vector<double> qE, std::vector<double> qF,
              std::vector<double> qdE = std::vector<double>(7, 0.0),
              std::vector<double> qdF = std::vector<double>(7, 0.0)) {
    ::testing::internal::CaptureStdout();
    int ok = PCM_Contact_UpdateContactForce(h, qE.data(), qF.data(), qdE.data(), qdF.data());
    lastOutput = ::testing::internal::GetCapturedStdout();
    return ok == 1;
  }

  tvtest::TempDir dir;
  std::string cubeE, cubeF, lastOutput;
};

TEST_F(ContactTest, PressedCubesGiveTheFoundationForce) {
  // F = k A depth on the unit face; all element forces along -z through the face centre
  const double force = kSeries * 1.0 * 0.001;
  struct Pose {
    Mat3 Q;
    Vec3 t;
  };
  const Pose poses[] = {{Mat3::Identity(), Vec3::Zero()},
                        {rotation(0.3, -0.7, 1.1), Vec3(2.0, -1.0, 0.5)}};
  for (int task : {-1, -2, -3}) {
    for (const Pose& pose : poses) {
      SetUp();
      ContactSetup s = pressedCubes(task);
      PCM_ContactHandle h = create(s);
      ASSERT_NE(h, nullptr);
      // both bodies moved rigidly by (Q, t) from their reference poses
      const Vec3 rE = pose.Q * s.rE0 + pose.t, rF = pose.Q * s.rF0 + pose.t;
      ASSERT_TRUE(update(h, state(rE, pose.Q * s.RE0), state(rF, pose.Q * s.RF0))) << lastOutput;
      ASSERT_TRUE(PCM_Contact_IsInContact(h));
      const Vec3 F = pose.Q * Vec3(0, 0, -force);
      const Vec3 mean = pose.Q * Vec3(0.5, 0.5, 1 - 0.5 * 0.001) + pose.t;
      const double tol = 1e-9 * force;
      EXPECT_LT((vec(PCM_Contact_GetContactForce(h)) - F).norm(), tol) << task;
      EXPECT_LT((vec(PCM_Contact_GetWeightedContactPosition(h)) - mean).norm(), 1e-12) << task;
      EXPECT_LT(
          (vec(PCM_Contact_GetWeightedContactNormalVector(h)) - pose.Q * Vec3(0, 0, -1)).norm(),
          1e-12);
      // torques about the bodies' reference points
      EXPECT_LT((vec(PCM_Contact_GetContactTorque_E(h)) - (mean - rE).cross(F)).norm(), tol);
      EXPECT_LT((vec(PCM_Contact_GetContactTorque_F(h)) + (mean - rF).cross(F)).norm(), tol);
      PCM_Contact_Destroy(h);
    }
  }
}

TEST_F(ContactTest, SphereOnPlaneGivesTheFoundationClosedForm) {
  const double R = 0.1, depth = 0.005;
  struct Case {
    int task;
    std::string plane;
    double expected;  // pi k R depth^2 along the normals of the sphere, pi k (R d^2 - d^3/3)
                      // along the plane's normal
  };
  const Case cases[] = {
      {-3, pcmtest::planeObj(1.0, 1), M_PI * kSeries * R * depth * depth},
      {-2, pcmtest::planeObj(0.05, 100),
       M_PI * kSeries * (R * depth * depth - depth * depth * depth / 3)},
  };
  const std::string cap = dir.write("cap.obj", pcmtest::sphereObj(R, 40, 120, 0.6));
  for (const Case& c : cases) {
    SetUp();
    ContactSetup s;
    s.task = c.task;
    s.penmax = 0.02;
    s.pathE = dir.write("plane.obj", c.plane);
    s.pathF = cap;
    // sphere centre at R - depth above the plane
    s.gF = s.rF0 = Vec3(0, 0, R - depth);
    PCM_ContactHandle h = create(s);
    ASSERT_NE(h, nullptr);
    ASSERT_TRUE(update(h, state(s.rE0, s.RE0), state(s.rF0, s.RF0)));
    const Vec3 F = vec(PCM_Contact_GetContactForce(h));
    EXPECT_NEAR(F[2], -c.expected, 0.01 * c.expected) << c.task;
    EXPECT_NEAR(F[0], 0.0, 1e-9 * c.expected);
    EXPECT_NEAR(F[1], 0.0, 1e-9 * c.expected);
    const Vec3 mean = vec(PCM_Contact_GetWeightedContactPosition(h));
    EXPECT_NEAR(mean[0], 0.0, 1e-12);
    EXPECT_NEAR(mean[1], 0.0, 1e-12);
    PCM_Contact_Destroy(h);
  }
}

TEST_F(ContactTest, IntersectionPolygonsFindThePenetrationLineElements) {
  // bodies pressed into a plane: each patch is bounded by closed polygons; the areas hold the
  // patches, and their elements are those that the penetration lines find
  const std::string plane = dir.write("plane.obj", pcmtest::planeObj(0.08, 64));
  const std::string sphere = pcmtest::sphereObj(0.03, 30, 40);
  struct Case {
    std::string mesh;
    double height;  // of surface F's origin above the plane
    std::vector<int> tasks;
    double polygons, areas;
  };
  const Case cases[] = {
      {pcmtest::sphereObj(0.1, 30, 40), 0.1 - 0.002, {1, 2, 3}, 1, 1},
      // two patches
      {pcmtest::mergeObj(sphere, sphere, 0.08), 0.03 - 0.001, {1}, 2, 2},
      // an annulus: outer and inner boundary
      {pcmtest::torusObj(0.05, 0.02, 60, 24), 0.02 - 0.001, {1, 3}, 2, 1},
  };
  int file = 0;
  for (const Case& c : cases) {
    const std::string body = dir.write("body" + std::to_string(++file) + ".obj", c.mesh);
    for (int task : c.tasks) {
      Vec3 forces[2];
      for (int method = 0; method < 2; ++method) {
        SetUp();
        ContactSetup s;
        s.task = method == 0 ? task : -task;
        s.penmax = 0.02;
        s.pathE = plane;
        s.pathF = body;
        s.gF = s.rF0 = Vec3(-0.04 * (file == 2) + 0.001, -0.002, c.height);
        PCM_ContactHandle h = create(s);
        ASSERT_NE(h, nullptr);
        ASSERT_TRUE(update(h, state(s.rE0, s.RE0), state(s.rF0, s.RF0))) << lastOutput;
        forces[method] = vec(PCM_Contact_GetContactForce(h));
        if (method == 0) {
          // the polygons and areas of the pose just evaluated hold the patches, not the whole
          // surfaces
          tcont* cont = pcm_getroot()->conts.back().get();
          pcm_intersections data;
          int npairs = 0, nprim = 0;
          ASSERT_GT(pcm_coldet_segments(cont, &data, &npairs, &nprim), 0);
          ASSERT_EQ(pcm_creaispo(cont, &data), c.polygons) << "mesh " << file << " task " << task;
          ASSERT_EQ(pcm_findactiveareas(cont, &data), c.areas)
              << "mesh " << file << " task " << task;
          for (const tacar& area : data.areas) {
            EXPECT_LT(area.facesE.size(), cont->cosue->nface / 5);
            EXPECT_LT(area.facesF.size(), cont->cosuf->nface / 5);
          }
          for (const tispo& poly : data.polys) EXPECT_TRUE(poly.closed);
          // the areas again, the serial of their marks running over: the same faces
          const std::vector<int> facesE = data.facesE, facesF = data.facesF;
          data.serial = std::numeric_limits<unsigned>::max();
          ASSERT_EQ(pcm_findactiveareas(cont, &data), c.areas);
          EXPECT_EQ(data.facesE, facesE);
          EXPECT_EQ(data.facesF, facesF);
        }
        PCM_Contact_Destroy(h);
      }
      EXPECT_GT(forces[1].norm(), 0.0);
      EXPECT_LT((forces[0] - forces[1]).norm(), 1e-9 * forces[1].norm())
          << "mesh " << file << " task " << task;
    }
  }
}

TEST_F(ContactTest, DampingAndRegularisedFriction) {
  const double N0 = kSeries * 0.001, mu = 0.3, vreg = 0.01, c = 1e12;
  struct Case {
    double vx, vz;  // velocity of body F
    int transmode;
    double transdepth;
    double fx, fz;  // expected force on E
  };
  const Case cases[] = {
      {0.5 * vreg, 0, 0, 0, 0.75 * mu * N0, -N0},
      {2 * vreg, 0, 0, 0, mu * N0, -N0},
      {-vreg, 0, 0, 0, -mu * N0, -N0},
      // approaching at 0.01: compression damping c A vn
      {0, -0.01, 0, 0, 0, -(N0 + c * 0.01)},
      // damping scaled by depth/transdepth inside the transition
      {0, -0.01, 1, 0.004, 0, -(N0 + 0.25 * c * 0.01)},
      // separating fast: the expansion damping pulls, clamped at zero force
      {0, 1.0, 0, 0, 0, 0},
  };
  for (const Case& k : cases) {
    SetUp();
    ContactSetup s = pressedCubes(-2);
    s.mu = mu;
    s.vreg = vreg;
    s.dcomp = s.dexp = c;
    s.transmode = k.transmode;
    s.transdepth = k.transdepth;
    PCM_ContactHandle h = create(s);
    ASSERT_NE(h, nullptr);
    std::vector<double> qdF = {k.vx, 0, k.vz, 0, 0, 0, 0};
    ASSERT_TRUE(
        update(h, state(s.rE0, s.RE0), state(s.rF0, s.RF0), std::vector<double>(7, 0.0), qdF));
    const Vec3 F = vec(PCM_Contact_GetContactForce(h));
    EXPECT_NEAR(F[0], k.fx, 1e-9 * N0) << k.vx << " " << k.vz;
    EXPECT_NEAR(F[1], 0.0, 1e-9 * N0);
    EXPECT_NEAR(F[2], k.fz, 1e-9 * N0) << k.vx << " " << k.vz;
    EXPECT_EQ(PCM_Contact_IsInContact(h), k.fz != 0);
    PCM_Contact_Destroy(h);
  }
}

// surfaces and bodies in general poses; F tilted slightly on E and shifted in its plane
ContactSetup generalPoses(const std::string& cubeE, const std::string& cubeF, int task,
                          double shiftX) {
  ContactSetup s;
  s.task = task;
  s.pathE = cubeE;
  s.pathF = cubeF;
  s.SE = rotation(0.2, 0.1, 0.3);
  s.gE = Vec3(0.4, -0.2, 0.1);
  s.rE0 = s.gE + Vec3(0.2, -0.1, 0.3);
  s.RE0 = rotation(0, 0.4, 0);
  // F's surface in E's surface axes: x_E = Rt x_F + tF
  const Mat3 Rt = rotation(0.0008, -0.0006, 0.01);
  const Vec3 tF = Vec3(0.5 + shiftX, 0.48, 0.999) - Rt * Vec3(0.5, 0.5, 0);
  s.SF = s.SE * Rt;
  s.gF = s.gE + s.SE * tF;
  s.rF0 = s.gF + Vec3(-0.3, 0.1, 0.2);
  s.RF0 = rotation(0.1, 0, -0.5);
  return s;
}

// the 12 blocks (force, torque on E, torque on F by qE, qF, qdE, qdF) as one 9 x 28 matrix
Eigen::Matrix<double, 9, 28> allBlocks(PCM_ContactHandle h) {
  Eigen::Matrix<double, 9, 28> J;
  double* (*const getters[3])(PCM_ContactHandle, int, int) = {PCM_Contact_GetContactForce_Jac,
                                                              PCM_Contact_GetContactTorque_E_Jac,
                                                              PCM_Contact_GetContactTorque_F_Jac};
  int m = 0;
  for (auto* getter : getters) {
    for (int k = 0; k < 4; ++k)
      J.block<3, 7>(3 * m, 7 * k) = Eigen::Map<const Mat37>(getter(h, k % 2 + 1, k / 2 + 1));
    ++m;
  }
  return J;
}

TEST_F(ContactTest, JacobianBlocksMatchFiniteDifferencesOfTheForce) {
  const std::string plane = dir.write("plane.obj", pcmtest::planeObj(0.08, 32));
  const std::string sphere = dir.write("sphere.obj", pcmtest::sphereObj(0.1, 30, 40));
  const std::string ball = dir.write("ball.obj", pcmtest::sphereObj(0.1, 22, 23));
  enum Scene { cubes, sphereOnPlane, spheres };
  struct Case {
    int task;
    double shiftX;  // cubes: F shifted so that one edge of it lies on E's face
    Scene scene;    // or a sphere pressed 2 mm into a plane's many faces, or two spheres
  };
  const Case cases[] = {{-1, 0, cubes},         {-2, 0, cubes},   {-3, 0, cubes},  {-2, 0.5, cubes},
                        {-3, 0.5, cubes},       {1, 0, cubes},    {2, 0.5, cubes}, {3, 0.5, cubes},
                        {-2, 0, sphereOnPlane}, {-1, 0, spheres}, {1, 0, spheres}};
  for (const Case& c : cases) {
    SCOPED_TRACE("task " + std::to_string(c.task) + " shift " + std::to_string(c.shiftX) +
                 " scene " + std::to_string(c.scene));
    SetUp();
    ContactSetup s = generalPoses(cubeE, cubeF, c.task, c.shiftX);
    if (c.scene != cubes) {
      s = ContactSetup();
      s.task = c.task;
      s.penmax = 0.02;
      s.pathE = c.scene == spheres ? ball : plane;
      s.pathF = c.scene == spheres ? ball : sphere;
      s.RE0 = rotation(0.1, 0.2, 0);
      s.SE = s.RE0;
      s.rF0 = s.RE0 * Vec3(0.003, -0.002, c.scene == spheres ? 0.198 : 0.098);
      s.gF = s.rF0 + Vec3(0.001, 0.0, -0.002);
      s.RF0 = rotation(-0.3, 0.2, 0.4);
    }
    // equal damping factors and a slow slide, so that the law is smooth at this state
    s.dcomp = s.dexp = 1e9;
    s.mu = 0.3;
    PCM_ContactHandle h = create(s);
    ASSERT_NE(h, nullptr);
    std::vector<double> x[4] = {state(s.rE0, s.RE0),
                                state(s.rF0, s.RF0),
                                {0.002, -0.001, 0.001, 0.01, -0.02, 0.03, 0.01},
                                {-0.003, 0.002, -0.004, -0.02, 0.01, 0.02, -0.03}};
    ASSERT_TRUE(update(h, x[0], x[1], x[2], x[3])) << lastOutput;
    ASSERT_TRUE(PCM_Contact_IsInContact(h));
    std::vector<double> before(9);
    for (int i = 0; i < 3; ++i) {
      before[i] = PCM_Contact_GetContactForce(h)[i];
      before[3 + i] = PCM_Contact_GetContactTorque_E(h)[i];
      before[6 + i] = PCM_Contact_GetContactTorque_F(h)[i];
    }
    ::testing::internal::CaptureStdout();
    ASSERT_EQ(PCM_Contact_UpdateContactForceJacobian(h, nullptr, nullptr, nullptr, nullptr), 1);
    ::testing::internal::GetCapturedStdout();
    // the results are those of the state differentiated
    EXPECT_TRUE(PCM_Contact_IsInContact(h));
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(PCM_Contact_GetContactForce(h)[i], before[i]);
      EXPECT_EQ(PCM_Contact_GetContactTorque_E(h)[i], before[3 + i]);
      EXPECT_EQ(PCM_Contact_GetContactTorque_F(h)[i], before[6 + i]);
    }
    const Eigen::Matrix<double, 9, 28> blocks = allBlocks(h);
    std::vector<double> all;
    for (const auto& v : x) all.insert(all.end(), v.begin(), v.end());
    auto results = [&](const double* y, double* out) {
      std::vector<double> v[4];
      for (int k = 0; k < 4; ++k) v[k].assign(y + 7 * k, y + 7 * k + 7);
      ASSERT_TRUE(update(h, v[0], v[1], v[2], v[3]));
      for (int i = 0; i < 3; ++i) {
        out[i] = PCM_Contact_GetContactForce(h)[i];
        out[3 + i] = PCM_Contact_GetContactTorque_E(h)[i];
        out[6 + i] = PCM_Contact_GetContactTorque_F(h)[i];
      }
    };
    // the mesh makes the force piecewise smooth, with a kink where an element enters: both
    // steps are small beside the elements' spacing across the patch's boundary
    const std::vector<double> numeric = tvtest::centralJacobian(results, all, 9, 1e-7);
    const double scale = blocks.cwiseAbs().maxCoeff();
    ASSERT_GT(scale, 0.0);
    EXPECT_TRUE(tvtest::compareJacobian(blocks.data(), numeric, 9, 28, 1e-6, 1e-8 * scale));
    // the velocity blocks carry damping and friction
    EXPECT_GT(blocks.rightCols<14>().cwiseAbs().maxCoeff(), 1e-6 * scale);
    PCM_Contact_Destroy(h);
  }
}

TEST_F(ContactTest, JacobianOfPressedCubesIsTheFoundationStiffnessAndDamping) {
  // F pressed 1 mm into E and approaching at 1 cm/s: the force on E is -(k d + c v) A e_z; no
  // sliding, where friction grows as 2 mu N / vreg times the sliding speed
  const double c = 1e9, mu = 0.3;
  for (int task : {-2, -3, 2}) {
    SetUp();
    ContactSetup s = pressedCubes(task);
    s.dcomp = c;
    s.mu = mu;
    PCM_ContactHandle h = create(s);
    ASSERT_NE(h, nullptr);
    ASSERT_TRUE(update(h, state(s.rE0, s.RE0), state(s.rF0, s.RF0), std::vector<double>(7, 0.0),
                       {0, 0, -0.01, 0, 0, 0, 0}));
    ASSERT_EQ(PCM_Contact_UpdateContactForceJacobian(h, nullptr, nullptr, nullptr, nullptr), 1);
    const Eigen::Matrix<double, 9, 28> J = allBlocks(h);
    EXPECT_NEAR(J(2, 2), -kSeries, 1e-6 * kSeries) << task;
    EXPECT_NEAR(J(2, 7 + 2), kSeries, 1e-6 * kSeries) << task;
    EXPECT_NEAR(J(2, 14 + 2), -c, 1e-6 * c) << task;
    EXPECT_NEAR(J(2, 21 + 2), c, 1e-6 * c) << task;
    // lifting F by the depth's change leaves the in-plane force rows zero
    EXPECT_NEAR(J(0, 7 + 2), 0.0, 1e-9 * kSeries) << task;
    const double grip = 2 * mu * std::fabs(PCM_Contact_GetContactForce(h)[2]) / s.vreg;
    ASSERT_GT(grip, 0.0);
    EXPECT_NEAR(J(0, 21 + 0), grip, 1e-9 * grip) << task;
    EXPECT_NEAR(J(1, 14 + 1), -grip, 1e-9 * grip) << task;
    PCM_Contact_Destroy(h);
  }
}

TEST_F(ContactTest, JacobianOfASphereOnAPlaneIsTheDerivativeOfTheClosedForm) {
  // F(d) = pi k R d^2 along the sphere's normals, pi k (R d^2 - d^3/3) along the plane's normal:
  // lowering the sphere by dz deepens it by dz, so dF_z/dz_F = F'(d) on E and -F'(d) on F
  const double R = 0.1;
  struct Case {
    int task;
    std::string plane;
    double depth;
    double tolerance;  // relative: the cap's facets make the contact area a polygon's
  };
  const Case cases[] = {{-3, pcmtest::planeObj(1.0, 1), 0.01, 0.01},
                        {-2, pcmtest::planeObj(0.05, 100), 0.005, 0.002}};
  const std::string cap = dir.write("cap.obj", pcmtest::sphereObj(R, 40, 120, 0.6));
  for (const Case& c : cases) {
    SCOPED_TRACE("task " + std::to_string(c.task) + " depth " + std::to_string(c.depth));
    SetUp();
    ContactSetup s;
    s.task = c.task;
    s.penmax = 0.02;
    s.pathE = dir.write("plane.obj", c.plane);
    s.pathF = cap;
    s.gF = s.rF0 = Vec3(0, 0, R - c.depth);
    PCM_ContactHandle h = create(s);
    ASSERT_NE(h, nullptr);
    ASSERT_TRUE(update(h, state(s.rE0, s.RE0), state(s.rF0, s.RF0)));
    ::testing::internal::CaptureStdout();
    ASSERT_EQ(PCM_Contact_UpdateContactForceJacobian(h, nullptr, nullptr, nullptr, nullptr), 1);
    ::testing::internal::GetCapturedStdout();
    const Eigen::Matrix<double, 9, 28> J = allBlocks(h);
    const double d = c.depth;
    const double slope =
        c.task == -3 ? 2 * M_PI * kSeries * R * d : M_PI * kSeries * (2 * R * d - d * d);
    EXPECT_NEAR(J(2, 7 + 2), slope, c.tolerance * slope);
    EXPECT_NEAR(J(2, 2), -slope, c.tolerance * slope);
    // the force on E lies along z, whatever way the sphere moves sideways
    EXPECT_NEAR(J(0, 7 + 0), 0.0, 1e-6 * slope);
    EXPECT_NEAR(J(1, 7 + 1), 0.0, 1e-6 * slope);
    PCM_Contact_Destroy(h);
  }
}

// Once an evaluation and its Jacobian have run at the states of a stretch of steps, running them
// again there takes nothing from operator new, for lines and for polygons.
TEST_F(ContactTest, EvaluationsAndJacobiansAllocateNothingOnceWarm) {
  const std::string ball = dir.write("ball.obj", pcmtest::sphereObj(0.1, 22, 23));
  const std::string plane = dir.write("plane.obj", pcmtest::planeObj(0.08, 16));
  for (int task : {-1, 1, 2}) {
    SCOPED_TRACE(task);
    SetUp();
    ContactSetup s;
    s.task = task;
    s.penmax = 0.02;
    s.pathE = task == 2 ? plane : ball;
    s.pathF = ball;
    s.rF0 = s.gF = Vec3(0.003, -0.002, task == 2 ? 0.098 : 0.198);
    s.dcomp = s.dexp = 1e9;
    s.mu = 0.3;
    PCM_ContactHandle h = create(s);
    ASSERT_NE(h, nullptr);
    double qE[7], qF[2][7], qdE[7] = {}, qdF[7] = {0.01, 0, -0.001, 0, 0, 0, 0};
    const std::vector<double> e = state(s.rE0, s.RE0);
    std::copy(e.begin(), e.end(), qE);
    for (int k = 0; k < 2; ++k) {
      const std::vector<double> f =
          state(s.rF0 + Vec3(0.0003 * k, 0, -0.0005 * k), rotation(0.01 * k, 0, 0.02 * k));
      std::copy(f.begin(), f.end(), qF[k]);
    }
    long counted = 0;
    for (int round = 0; round < 2; ++round) {
      countingAllocations = round == 1;
      for (auto& q : qF) {
        EXPECT_EQ(PCM_Contact_UpdateContactForce(h, qE, q, qdE, qdF), 1);
        EXPECT_EQ(PCM_Contact_UpdateContactForceJacobian(h, qE, q, qdE, qdF), 1);
      }
      countingAllocations = false;
      counted = allocations.exchange(0);
    }
    EXPECT_TRUE(PCM_Contact_IsInContact(h));
    EXPECT_EQ(counted, 0);
    PCM_Contact_Destroy(h);
  }
}

TEST_F(ContactTest, LeavingContactClearsForcesAndKeepsTheLastMean) {
  ContactSetup s = pressedCubes(-2);
  PCM_ContactHandle h = create(s);
  ASSERT_NE(h, nullptr);
  double* force = PCM_Contact_GetContactForce(h);
  EXPECT_EQ(PCM_Contact_GetContactForce_Jac(h, 3, 1), nullptr);
  EXPECT_EQ(PCM_Contact_GetContactForce_Jac(h, 1, 0), nullptr);
  const std::vector<double> qE = state(s.rE0, s.RE0);
  ASSERT_TRUE(update(h, qE, state(s.rF0, s.RF0)));
  std::vector<double> qd(7, 0.0);
  PCM_Contact_UpdateContactForceJacobian(h, nullptr, nullptr, qd.data(), qd.data());
  const Vec3 mean = vec(PCM_Contact_GetWeightedContactPosition(h));
  // lifted clear of E
  ASSERT_TRUE(update(h, qE, state(s.rF0 + Vec3(0, 0, 0.01), s.RF0)));
  EXPECT_FALSE(PCM_Contact_IsInContact(h));
  EXPECT_EQ(force, PCM_Contact_GetContactForce(h));
  EXPECT_EQ(vec(force).norm(), 0.0);
  EXPECT_EQ(vec(PCM_Contact_GetContactTorque_E(h)).norm(), 0.0);
  EXPECT_EQ(Eigen::Map<Mat37>(PCM_Contact_GetContactForce_Jac(h, 2, 1)).norm(), 0.0);
  EXPECT_EQ(vec(PCM_Contact_GetWeightedContactPosition(h)), mean);
  PCM_Contact_Destroy(h);
}

TEST_F(ContactTest, ReleasedCoreFailsEveryUpdateAndHandlesAreNotReused) {
  ContactSetup s = pressedCubes(-2);
  PCM_ContactHandle first = create(s);
  PCM_ContactHandle second = create(s);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  const std::vector<double> qE = state(s.rE0, s.RE0), qF = state(s.rF0, s.RF0);
  ASSERT_TRUE(update(second, qE, qF));
  // destroying one contact releases the whole core: the other fails on every update, with no
  // force left over
  PCM_Contact_Destroy(first);
  for (int round = 0; round < 2; ++round) {
    EXPECT_FALSE(update(second, qE, qF));
    EXPECT_NE(lastOutput.find("Cannot access root pointers."), std::string::npos);
    EXPECT_EQ(vec(PCM_Contact_GetContactForce(second)).norm(), 0.0);
    EXPECT_FALSE(PCM_Contact_IsInContact(second));
  }
  // a new contact has neither the destroyed contact's handle nor the survivor's core contact
  PCM_ContactHandle third = create(s);
  ASSERT_NE(third, nullptr);
  EXPECT_NE(third, first);
  EXPECT_FALSE(update(second, qE, qF));
  EXPECT_NE(lastOutput.find("Cannot find contact"), std::string::npos);
  EXPECT_TRUE(update(third, qE, qF));
  PCM_Contact_Destroy(third);
  PCM_Contact_Destroy(second);
  PCM_Contact_Destroy(nullptr);
}

// Releasing one contact leaves the others defined and their forces unchanged; a surface goes
// with the last contact that uses it, the core with the last contact.
TEST_F(ContactTest, ReleasingOneContactKeepsTheOthers) {
  const ContactSetup cubes = pressedCubes(-2);
  ContactSetup ballOnPlane;
  ballOnPlane.pathE = dir.write("plane.obj", pcmtest::planeObj(0.08, 16));
  ballOnPlane.pathF = dir.write("ball.obj", pcmtest::sphereObj(0.1, 10, 11));
  ballOnPlane.rF0 = ballOnPlane.gF = Vec3(0, 0, 0.099);
  PCM_ContactHandle first = create(cubes);
  PCM_ContactHandle second = create(cubes);
  PCM_ContactHandle ball = create(ballOnPlane);
  ASSERT_TRUE(first != nullptr && second != nullptr && ball != nullptr);
  // the two cube files hold the same mesh: one surface serves all four cube sides
  ASSERT_EQ(pcm_getroot()->nsurf(), 3);
  const std::vector<double> qE = state(cubes.rE0, cubes.RE0), qF = state(cubes.rF0, cubes.RF0);
  const std::vector<double> qPlane = state(ballOnPlane.rE0, ballOnPlane.RE0);
  const std::vector<double> qBall = state(ballOnPlane.rF0, ballOnPlane.RF0);
  ASSERT_TRUE(update(second, qE, qF));
  const Vec3 cubeForce = vec(PCM_Contact_GetContactForce(second));
  ASSERT_TRUE(update(ball, qPlane, qBall));
  const Vec3 ballForce = vec(PCM_Contact_GetContactForce(ball));
  ASSERT_GT(cubeForce.norm(), 0.0);
  ASSERT_GT(ballForce.norm(), 0.0);

  ::testing::internal::CaptureStdout();
  PCM_Contact_Release(first);
  const std::string report = ::testing::internal::GetCapturedStdout();
  EXPECT_NE(report.find(" * Max. penetration of contact = "), std::string::npos) << report;
  EXPECT_EQ(pcm_getroot()->nsurf(), 3);
  ASSERT_TRUE(update(second, qE, qF));
  EXPECT_EQ(vec(PCM_Contact_GetContactForce(second)), cubeForce);

  ::testing::internal::CaptureStdout();
  PCM_Contact_Release(second);
  ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(pcm_getroot()->nsurf(), 2);
  ASSERT_TRUE(update(ball, qPlane, qBall));
  EXPECT_EQ(vec(PCM_Contact_GetContactForce(ball)), ballForce);
  // a new contact reads the released surface anew
  PCM_ContactHandle again = create(cubes);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(pcm_getroot()->nsurf(), 3);
  ASSERT_TRUE(update(again, qE, qF));
  EXPECT_EQ(vec(PCM_Contact_GetContactForce(again)), cubeForce);

  ::testing::internal::CaptureStdout();
  PCM_Contact_Release(ball);
  PCM_Contact_Release(again);
  PCM_Contact_Release(nullptr);
  ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(pcm_getroot(), nullptr);
}

TEST_F(ContactTest, LongPathsAreCutAndFailedDefinitionsGiveNoHandle) {
  ContactSetup s = pressedCubes(-2);
  s.pathF = dir.path + "/" + std::string(1100, 'p');
  std::string output;
  EXPECT_EQ(create(s, &output), nullptr);
  const std::string cut = s.pathF.substr(0, 1023);
  EXPECT_NE(output.find("Cannot open file " + cut + ".\n\n"), std::string::npos);
}

}  // namespace
