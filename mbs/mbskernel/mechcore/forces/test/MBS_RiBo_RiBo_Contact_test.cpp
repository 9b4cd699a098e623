#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "MBM_DenseStandAloneVector.h"
#include "MBS_EulerParameterForms.h"
#include "MBS_ExpressionForceBench.h"
#include "MBS_RiBo_RiBo_Contact.h"
#include "PCM_ContactInterface.h"
#include "PCM_TestMeshes.h"
#include "TV_TempDir.h"

using namespace expression_force_test;

namespace {

// elastic foundation of each body k = E (1 - nu)/((1 + nu)(1 - 2 nu) b), in series
const double young = 2.0e7, poisson = 0.25, layer = 0.02;
const double kSeries = 0.5 * young * (1 - poisson) / ((1 + poisson) * (1 - 2 * poisson)) / layer;

// unit cube of body 1 at [0, 1]^3; unit cube of body 2 written at the origin and placed 1 mm
// into it by its surface pose
std::string twoCubes() {
  return bodyBlock("1", "0.5, 0.5, 0.5", "1, 0, 0, 0, 1, 0, 0, 0, 1") +
         bodyBlock("2", "0.5, 0.5, 1.499", "1, 0, 0, 0, 1, 0, 0, 0, 1");
}

Keys contactKeys(const std::string& cube, const std::string& jacobian,
                 const std::string& pose2 = "0, 0, 0.999") {
  return {{"BodyIDs", "1, 2"},
          {"Path2ContactSurface1", cube},
          {"Path2ContactSurface2", cube},
          {"YoungsModulus1", "2.0e7"},
          {"YoungsModulus2", "2.0e7"},
          {"PoissonsRatio1", "0.25"},
          {"PoissonsRatio2", "0.25"},
          {"LayerThickness1", "0.02"},
          {"LayerThickness2", "0.02"},
          {"IsNumericJacobiRequired", jacobian},
          {"Task", "-2"},
          {"MaxPenetration", "0.01"},
          {"DampingCompression", "0"},
          {"DampingExpansion", "0"},
          {"ModeOfDampingTransition", "0"},
          {"DepthOfDampingTransition", "0"},
          {"SlidingFrictionCoeff", "0"},
          {"FrictionRegularizationVelocity", "0.01"},
          {"PositionContactGraphics2", pose2}};
}

Keys without(Keys keys, const std::string& key) {
  for (auto it = keys.begin(); it != keys.end(); ++it)
    if (it->first == key) {
      keys.erase(it);
      break;
    }
  return keys;
}

// e = a (x) b, Euler parameters as quaternions
void multiply(const double* a, const double* b, double* e) {
  e[0] = a[0] * b[0] - a[1] * b[1] - a[2] * b[2] - a[3] * b[3];
  e[1] = a[0] * b[1] + a[1] * b[0] + a[2] * b[3] - a[3] * b[2];
  e[2] = a[0] * b[2] - a[1] * b[3] + a[2] * b[0] + a[3] * b[1];
  e[3] = a[0] * b[3] + a[1] * b[2] - a[2] * b[1] + a[3] * b[0];
}

// value of a key set or replaced
Keys with(Keys keys, const std::string& key, const std::string& value) {
  keys = without(keys, key);
  keys.emplace_back(key, value);
  return keys;
}

class ContactBench : public ::testing::Test {
 protected:
  explicit ContactBench(const std::string& tvs = twoCubes()) : bench(tvs) {
    cube = dir.write("cube.obj", pcmtest::unitCubeObj());
  }

  std::unique_ptr<MBS_RiBo_RiBo_Contact> make(const Keys& keys) {
    block = forceBlock("RigidContact", keys);
    testing::internal::CaptureStdout();
    auto element = std::make_unique<MBS_RiBo_RiBo_Contact>(block.get(), bench.model);
    contactOutput = testing::internal::GetCapturedStdout();
    return element;
  }

  // both bodies moved rigidly by the rotation e and the shift s, body 2 tilted by tilt
  // about x in addition
  void movePair(const double* e, const double* s, double tilt) {
    const double tiltE[4] = {std::cos(tilt / 2), std::sin(tilt / 2), 0, 0};
    double A[9];
    MBS_EulerParameterForms::rotationMatrix(e, A);
    for (unsigned b = 0; b < 2; ++b) {
      double* r = bench.q.translationalViews[b]->data;
      const double r0[3] = {r[0], r[1], r[2]};
      for (unsigned i = 0; i < 3; ++i)
        r[i] = A[i] * r0[0] + A[i + 3] * r0[1] + A[i + 6] * r0[2] + s[i];
      double* p = bench.q.rotationalViews[b]->data;
      if (b == 0)
        for (unsigned k = 0; k < 4; ++k) p[k] = e[k];
      else
        multiply(e, tiltE, p);
    }
    bench.refresh();
  }

  // destroying any contact object releases contactlib's whole core: later evaluations fail
  void releaseCore(MBS_RiBo_RiBo_Contact* element) {
    std::string name = "other";
    double r[3] = {0, 0, 0}, R[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    PCM_ContactHandle other = PCM_Contact_Create(
        -2, &name[0], element->pathContactSurface1, element->pathContactSurface2, 2e7, 2e7, 0.25,
        0.25, 0.02, 0.02, 0.01, 0, 0, 0, 0, 0, 0.01, r, R, r, R, r, R, r, R);
    ASSERT_NE(other, nullptr);
    PCM_Contact_Destroy(other);
  }

  static void expectZeroBlocks(const MBS_GeneralBodyBodyMatrix* piece) {
    for (const auto* block : piece->blockList) {
      if (block == nullptr) continue;
      for (unsigned i = 0; i < block->numRows * block->numCols; ++i) EXPECT_EQ(block->data[i], 0.0);
    }
  }

  const std::string failureText =
      "ERROR in MBS_RiBo_RiBo_Contact: evaluation of contact <60> failed, contactlib status 0!\n";

  ForceBench bench;
  tvtest::TempDir dir;
  std::string cube, contactOutput;
  std::unique_ptr<IO_DataModelBlock> block;
};

}  // namespace

TEST_F(ContactBench, ConstructionFailuresLeaveNoContact) {
  struct Case {
    Keys keys;
    std::string message;
  };
  const std::vector<Case> cases = {
      {without(contactKeys(cube, "yes"), "Task"),
       std::string(heading) +
           "ERROR: Key <Task> not found in read list of keys! Please check your input file!\n"},
      {contactKeys(dir.file("missing.obj"), "yes"), "ERROR: definition of contact not possible!"},
  };
  for (const Case& c : cases) {
    auto element = make(c.keys);
    EXPECT_EQ(element->contact, nullptr);
    EXPECT_NE(element->getErrorString().find(c.message), std::string::npos)
        << element->getErrorString();
    for (auto* piece : element->Qe_qPieces) EXPECT_EQ(piece, nullptr);
  }
}

TEST_F(ContactBench, PressedCubesLoadBothBodiesWithTheFoundationForce) {
  for (const std::string jacobian : {"yes", "no"}) {
    SCOPED_TRACE(jacobian);
    auto element = make(contactKeys(cube, jacobian));
    ASSERT_NE(element->contact, nullptr) << element->getErrorString() << contactOutput;
    EXPECT_EQ(element->Qe_qPieces.size(), 4u);
    EXPECT_EQ(element->Qe_qPieces[0] != nullptr, jacobian == "yes");

    const std::vector<double> Q = bench.generalizedForce(element.get());
    // body 1 below: pushed down by k A d on the unit face, body 2 up; the moment about each
    // reference point of the force through the face centre (0.5, 0.5, 0.9995)
    const double N = kSeries * 1.0 * 0.001;
    const unsigned t1 = bench.offset(0, 0), t2 = bench.offset(1, 0);
    EXPECT_NEAR(Q[t1 + 2], -N, 1e-9 * N);
    for (unsigned i = 0; i < 3; ++i) EXPECT_EQ(Q[t1 + i], -Q[t2 + i]);
    // identity Euler parameters: (2 G)^T T = (0, 2 T); T = 0 for a central force
    for (unsigned b = 0; b < 2; ++b)
      for (unsigned k = 0; k < 4; ++k) EXPECT_NEAR(Q[bench.offset(b, 1) + k], 0.0, 1e-9 * N);

    std::vector<MBM_DenseStandAloneVector> v(8, MBM_DenseStandAloneVector(3, 7.0));
    element->getForceResults(&bench.q, &bench.qd, &bench.qdd, &bench.lambda, &v[0], &v[1], &v[2],
                             &v[3], &v[4], &v[5], &v[6], &v[7]);
    const double expected[8][3] = {{0.5, 0.5, 0.9995}, {0, 0, -N}, {0, 0, 0}, {0, 0, 0},
                                   {0.5, 0.5, 0.9995}, {0, 0, N},  {0, 0, 0}, {0, 0, 0}};
    for (unsigned r = 0; r < 8; ++r)
      for (unsigned i = 0; i < 3; ++i)
        EXPECT_NEAR(v[r].data[i], expected[r][i], 1e-9 * std::max(1.0, N)) << r << " " << i;

    // lifted clear: nothing added, a row of zeros
    bench.q.translationalViews[1]->data[2] += 0.01;
    const std::vector<double> free = bench.generalizedForce(element.get());
    for (double x : free) EXPECT_EQ(x, 0.0);
    element->getForceResults(&bench.q, &bench.qd, &bench.qdd, &bench.lambda, &v[0], &v[1], &v[2],
                             &v[3], &v[4], &v[5], &v[6], &v[7]);
    for (unsigned r = 0; r < 8; ++r)
      for (unsigned i = 0; i < 3; ++i) EXPECT_EQ(v[r].data[i], 0.0);
    bench.q.translationalViews[1]->data[2] -= 0.01;
  }
}

// body 1 a plane at z = 0 (its reference point below it), body 2 a unit box above it whose
// surface file is written in world coordinates; both moving
std::string planeAndBox(const std::string& boxCentre) {
  return bodyBlock("1", "0.02, 0.03, -0.05", "1, 0, 0, 0, 1, 0, 0, 0, 1") +
         bodyBlock("2", boxCentre, "1, 0, 0, 0, 1, 0, 0, 0, 1");
}

// the vertices of a Wavefront text turned by the angle a about x through the origin, then
// shifted by t
std::string movedObj(const std::string& obj, double a, const double* t) {
  std::istringstream in(obj);
  std::ostringstream o;
  o.precision(17);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("v ", 0) != 0) {
      o << line << '\n';
      continue;
    }
    std::istringstream words(line.substr(2));
    double x, y, z;
    words >> x >> y >> z;
    o << "v " << x + t[0] << ' ' << std::cos(a) * y - std::sin(a) * z + t[1] << ' '
      << std::sin(a) * y + std::cos(a) * z + t[2] << '\n';
  }
  return o.str();
}

struct PlaneCase {
  std::string name;
  std::string boxCentre;  // world position of body 2's reference point, the box's centre
  double edgeAngle;       // the box turned about x: 0 on its face, pi/4 on an edge
  std::string plane;
  int task;
  double tilt;  // body 2 tilted about its x axis in addition
};

void PrintTo(const PlaneCase& c, std::ostream* os) { *os << c.name; }

class PlaneContactBench : public ContactBench, public ::testing::WithParamInterface<PlaneCase> {
 protected:
  PlaneContactBench() : ContactBench(planeAndBox(GetParam().boxCentre)) {}
};

// Full derivatives by both bodies' coordinates and rates, damping and friction on, both bodies
// moved rigidly to a general pose with body 2 tilted on body 1
TEST_P(PlaneContactBench, PiecesMatchFiniteDifferencesOfTheGeneralizedForce) {
  const PlaneCase& c = GetParam();
  double centre[3];
  std::sscanf(c.boxCentre.c_str(), "%lf, %lf, %lf", &centre[0], &centre[1], &centre[2]);
  const std::string box = dir.write(
      "box.obj", movedObj(pcmtest::boxObj(-0.5, 0.5, -0.5, 0.5, -0.5, 0.5), c.edgeAngle, centre));
  const std::string plane = dir.write("plane.obj", c.plane);
  Keys keys = without(contactKeys(plane, "yes"), "PositionContactGraphics2");
  keys = with(with(with(keys, "Path2ContactSurface2", box), "Task", std::to_string(c.task)),
              "MaxPenetration", "0.01");
  for (const auto& key :
       {std::make_pair("DampingCompression", "2e4"), std::make_pair("DampingExpansion", "2e4"),
        std::make_pair("SlidingFrictionCoeff", "0.3")})
    keys = with(keys, key.first, key.second);
  auto element = make(keys);
  ASSERT_NE(element->contact, nullptr) << element->getErrorString() << contactOutput;

  const double n = std::sqrt(0.25 + 0.36 + 0.01);
  const double e[4] = {std::cos(0.4), std::sin(0.4) * 0.5 / n, std::sin(0.4) * -0.6 / n,
                       std::sin(0.4) * 0.1 / n};
  const double s[3] = {0.3, -1.2, 0.7};
  movePair(e, s, c.tilt);
  const unsigned m = bench.dofs();
  const std::vector<double> J = bench.assembledJacobian(element.get(), false);
  ASSERT_TRUE(element->isInContact());
  const std::vector<double> Jd = bench.assembledJacobian(element.get(), true);
  const std::vector<double> N = bench.numericJacobian(element.get(), false);
  const std::vector<double> Nd = bench.numericJacobian(element.get(), true);
  for (const std::vector<double>* X : {&J, &Jd}) {
    double scale = 0.0;
    for (double x : *X) scale = std::max(scale, std::fabs(x));
    ASSERT_GT(scale, 0.0);
    EXPECT_TRUE(tvtest::compareJacobian(*X, X == &J ? N : Nd, m, m, 1e-6, 1e-8 * scale))
        << (X == &J ? "by q" : "by qd");
  }
  // the differences left contactlib at another state; the pieces take the current one
  EXPECT_EQ(bench.assembledJacobian(element.get(), false), J);
}

// the plane: 10 x 10 cells of 1 cm, all under the box; 3 x 3 cells of 2/3 m, under the
// centroids of the box's two bottom triangles; 50 x 50 cells of 2 mm, two rows of centroids
// within the 2 mm wide strip that the box's edge presses 1 mm deep, the others 0.67 mm off;
// body 1 a box whose top face has one triangle's centroid under body 2's box, whose bottom edge
// crosses that face
INSTANTIATE_TEST_SUITE_P(
    TiltedBoxAndBoxEdge, PlaneContactBench,
    ::testing::Values(PlaneCase{"LinesOfThePlane", "0.1, -0.2, 0.499", 0.0,
                                pcmtest::planeObj(0.05, 10), -2, 1e-3},
                      PlaneCase{"LinesOfTheBox", "0.1, -0.2, 0.499", 0.0, pcmtest::planeObj(1.0, 3),
                                -3, 1e-3},
                      PlaneCase{"BoxEdge", "0.03, 0.001, 0.70610678118654752", M_PI / 4,
                                pcmtest::planeObj(0.05, 50), -2, 1e-4},
                      PlaneCase{"BoxEdgeOnBoxFace", "0.5, 0.02, 0.499", 0.0,
                                pcmtest::boxObj(-0.5, 0.5, -0.5, 0.5, -1, 0), -2, 2e-4}),
    [](const ::testing::TestParamInfo<PlaneCase>& info) { return info.param.name; });

TEST_F(ContactBench, FailedEvaluationIsReportedOnceAndNothingOfItApplied) {
  auto element = make(contactKeys(cube, "yes"));
  ASSERT_NE(element->contact, nullptr) << element->getErrorString() << contactOutput;
  ASSERT_NE(bench.generalizedForce(element.get())[bench.offset(0, 0) + 2], 0.0);
  testing::internal::CaptureStdout();
  releaseCore(element.get());
  for (int k = 0; k < 2; ++k) {
    for (double x : bench.generalizedForce(element.get())) EXPECT_EQ(x, 0.0);
    EXPECT_FALSE(element->isInContact());
    for (MBS_GeneralBodyBodyMatrix* piece : element->Qe_qPieces) {
      piece->update(bench.t, &bench.q, &bench.qd, &bench.qdd, nullptr);
      expectZeroBlocks(piece);
    }
  }
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(element->getErrorString(), failureText);
}

// the Jacobian blocks come from evaluations of the contact too
TEST_F(ContactBench, FailedJacobianEvaluationIsReportedAndNothingOfItApplied) {
  auto element = make(contactKeys(cube, "yes"));
  ASSERT_NE(element->contact, nullptr) << element->getErrorString() << contactOutput;
  bench.generalizedForce(element.get());
  ASSERT_TRUE(element->isInContact());
  testing::internal::CaptureStdout();
  releaseCore(element.get());
  for (int k = 0; k < 2; ++k) {
    element->updateMatricesForJacobian(bench.t, &bench.q, &bench.qd, &bench.qdd);
    EXPECT_FALSE(element->isInContact());
    for (auto* pieces : {&element->Qe_qPieces, &element->Qe_qdPieces})
      for (MBS_GeneralBodyBodyMatrix* piece : *pieces) expectZeroBlocks(piece);
  }
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(element->getErrorString(), failureText);
}
