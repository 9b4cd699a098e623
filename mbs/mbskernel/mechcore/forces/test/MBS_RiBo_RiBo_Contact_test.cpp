#include <gtest/gtest.h>

#include <cmath>
#include <memory>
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

class ContactBench : public ::testing::Test {
 protected:
  ContactBench() : bench(twoCubes()) { cube = dir.write("cube.obj", pcmtest::unitCubeObj()); }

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

// J P: the columns of an n x n Jacobian J along the translations and, for each body, the
// Euler-parameter directions Gbar(e)^T theta that keep e on the unit sphere
std::vector<double> tangentColumns(const std::vector<double>& J, ForceBench& bench) {
  const unsigned n = bench.dofs(), bodies = static_cast<unsigned>(bench.model->bodies.size());
  std::vector<double> P(n * 6 * bodies, 0.0);
  for (unsigned b = 0; b < bodies; ++b) {
    for (unsigned i = 0; i < 3; ++i) P[bench.offset(b, 0) + i + (6 * b + i) * n] = 1.0;
    const double* e = bench.q.rotationalViews[b]->data;
    double Gb[12];
    MBS_EulerParameterForms::gBar(e, Gb);
    for (unsigned k = 0; k < 4; ++k)
      for (unsigned j = 0; j < 3; ++j) P[bench.offset(b, 1) + k + (6 * b + 3 + j) * n] = Gb[j + 3 * k];
  }
  const unsigned m = 6 * bodies;
  std::vector<double> JP(n * m, 0.0);
  for (unsigned c = 0; c < m; ++c)
    for (unsigned k = 0; k < n; ++k)
      for (unsigned r = 0; r < n; ++r) JP[r + c * n] += J[r + k * n] * P[k + c * n];
  return JP;
}

TEST_F(ContactBench, PiecesMatchFiniteDifferencesOfTheGeneralizedForce) {
  const double n = std::sqrt(0.25 + 0.36 + 0.01);
  const double e[4] = {std::cos(0.4), std::sin(0.4) * 0.5 / n, std::sin(0.4) * -0.6 / n,
                       std::sin(0.4) * 0.1 / n};
  const double s[3] = {0.3, -1.2, 0.7};
  const double identity[4] = {1, 0, 0, 0}, zero[3] = {0, 0, 0};
  struct Case {
    std::string pose2;
    const double* e;
    const double* s;
    double tilt;
  };
  // body 2's cube shifted in the plane so that no edges meet, level or tilted, in place or
  // moved rigidly with body 1
  const std::vector<Case> cases = {{"0.3, 0.2, 0.999", identity, zero, 0.0},
                                   {"0.3, 0.2, 0.999", e, s, 3e-4},
                                   {"0.5, 0.02, 0.999", e, s, -2e-4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pose2 + " tilt " + std::to_string(c.tilt));
    bench.model->copyInitialDataIntoPhysicalDofVector(&bench.q, &bench.qd);
    auto element = make(contactKeys(cube, "yes", c.pose2));
    ASSERT_NE(element->contact, nullptr) << element->getErrorString() << contactOutput;
    movePair(c.e, c.s, c.tilt);
    const unsigned m = bench.dofs();
    const std::vector<double> J = bench.assembledJacobian(element.get(), false);
    ASSERT_TRUE(element->isInContact());
    const double scale = kSeries;
    std::vector<double> JP = tangentColumns(J, bench);
    std::vector<double> NP = tangentColumns(bench.numericJacobian(element.get(), false), bench);
    std::vector<double> a, b;
    for (unsigned c2 = 0; c2 < 12; ++c2)
      for (unsigned bb = 0; bb < 2; ++bb)
        for (unsigned i = 0; i < 3; ++i) {
          a.push_back(JP[bench.offset(bb, 0) + i + c2 * m]);
          b.push_back(NP[bench.offset(bb, 0) + i + c2 * m]);
        }
    EXPECT_TRUE(tvtest::compareJacobian(a, b, 6, 12, 1e-5, 1e-6 * scale));

    // (the differences above left contactlib at a perturbed state)
    const std::vector<double> Jagain = bench.assembledJacobian(element.get(), false);
    ASSERT_EQ(Jagain, J);
    // Euler-parameter rows: contactlib's torque block M of the row body R by body C turned by
    // (2 G_R)^T, plus, by R's own parameters, d((2 G(e))^T T_R)/de at fixed T_R by differences
    for (unsigned R = 0; R < 2; ++R) {
      const double* e = bench.q.rotationalViews[R]->data;
      const double* T = R == 0 ? PCM_Contact_GetContactTorque_E(element->contact)
                               : PCM_Contact_GetContactTorque_F(element->contact);
      auto eulerLoad = [&](const double* x, double* y) {
        double G[12];
        MBS_EulerParameterForms::g(x, G);
        for (unsigned k = 0; k < 4; ++k)
          y[k] = 2.0 * (G[0 + 3 * k] * T[0] + G[1 + 3 * k] * T[1] + G[2 + 3 * k] * T[2]);
      };
      const std::vector<double> turn = tvtest::centralJacobian(eulerLoad, std::vector<double>(e, e + 4), 4);
      for (unsigned C = 0; C < 2; ++C) {
        const double* M = R == 0 ? PCM_Contact_GetContactTorque_E_Jac(element->contact, C + 1, 1)
                                 : PCM_Contact_GetContactTorque_F_Jac(element->contact, C + 1, 1);
        double G[12];
        MBS_EulerParameterForms::g(e, G);
        std::vector<double> expected(28), assembled(28);
        for (unsigned j = 0; j < 7; ++j) {
          const unsigned col = j < 3 ? bench.offset(C, 0) + j : bench.offset(C, 1) + j - 3;
          for (unsigned k = 0; k < 4; ++k) {
            double v = 0.0;
            for (unsigned i = 0; i < 3; ++i) v += 2.0 * G[i + 3 * k] * M[i + 3 * j];
            if (C == R && j >= 3) v += turn[k + 4 * (j - 3)];
            expected[k + 4 * j] = v;
            assembled[k + 4 * j] = J[bench.offset(R, 1) + k + col * m];
          }
        }
        EXPECT_TRUE(tvtest::compareJacobian(assembled, expected, 4, 7, 1e-8, 1e-9 * scale))
            << "rows of body " << R + 1 << " by body " << C + 1;
      }
    }
    // no damping and no friction: nothing depends on the rates
    const std::vector<double> Jd = bench.assembledJacobian(element.get(), true);
    for (double x : Jd) EXPECT_EQ(x, 0.0);
    EXPECT_TRUE(tvtest::compareJacobian(Jd, bench.numericJacobian(element.get(), true), m, m, 0.0,
                                        1e-6 * scale));
  }
}

TEST_F(ContactBench, FailedEvaluationIsReportedOnceAndNothingOfItApplied) {
  auto element = make(contactKeys(cube, "yes"));
  ASSERT_NE(element->contact, nullptr) << element->getErrorString() << contactOutput;
  ASSERT_NE(bench.generalizedForce(element.get())[bench.offset(0, 0) + 2], 0.0);
  // destroying any contact object releases contactlib's whole core: later updates fail
  std::string name = "other";
  double r[3] = {0, 0, 0}, R[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  testing::internal::CaptureStdout();
  PCM_ContactHandle other = PCM_Contact_Create(
      -2, &name[0], element->pathContactSurface1, element->pathContactSurface2, 2e7, 2e7, 0.25,
      0.25, 0.02, 0.02, 0.01, 0, 0, 0, 0, 0, 0.01, r, R, r, R, r, R, r, R);
  ASSERT_NE(other, nullptr);
  PCM_Contact_Destroy(other);
  for (int k = 0; k < 2; ++k) {
    for (double x : bench.generalizedForce(element.get())) EXPECT_EQ(x, 0.0);
    EXPECT_FALSE(element->isInContact());
    for (MBS_GeneralBodyBodyMatrix* piece : element->Qe_qPieces) {
      piece->update(bench.t, &bench.q, &bench.qd, &bench.qdd, nullptr);
      for (const auto* block : piece->blockList)
        if (block != nullptr)
          for (unsigned i = 0; i < block->numRows * block->numCols; ++i) EXPECT_EQ(block->data[i], 0.0);
    }
  }
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(element->getErrorString(),
            "ERROR in MBS_RiBo_RiBo_Contact: evaluation of contact <60> failed, contactlib status "
            "0!\n");
}
