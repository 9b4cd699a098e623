// MTX files of a finite-element beam: physics of the modal data against closed forms, and the
// same content from every layout.
#include <gtest/gtest.h>

#include <cmath>

#include "FeLib_AdamsMtxFileReader.h"
#include "PointMassMotion.h"
#include "TV_BeamMtx.h"
#include "TV_TempDir.h"

namespace {

using tvtest::BeamModel;
using tvtest::BeamSpec;
using tvtest::MtxStorage;

// free-free bending: beta_n*L of the first three modes
const double betaL[3] = {4.7300407448627040, 7.8532046240958376, 10.995607838001671};

double bendingFrequency(const BeamSpec& s, int n, double I) {
  const double b = betaL[n] / s.length;
  return b * b * std::sqrt(s.youngsModulus * I / (s.density * s.area)) / (2 * M_PI);
}

TEST(FeLib_BeamMtx, modalDataAgainstClosedForms) {
  for (bool lumped : {false, true}) {
    SCOPED_TRACE(lumped ? "lumped" : "consistent");
    BeamSpec s;
    s.lumpedMass = lumped;
    s.modes = 5;
    const BeamModel m = tvtest::buildBeamModel(s);
    const double mass = s.density * s.area * s.length;
    const double bending = mass * s.length * s.length / 12;  // rho*A*L^3/12
    const double torsion = s.density * (s.Iy + s.Iz) * s.length;
    // lumped masses take the beam's second moment at the nodes: O(1/N^2) off
    const double inertiaTolerance = lumped ? 1e-2 : 1e-12;
    EXPECT_NEAR(m.invariants[0](0, 0), mass, 1e-14 * mass);
    for (unsigned a = 0; a < 3; ++a) EXPECT_NEAR(m.invariants[1](0, a), 0.0, 1e-15 * mass);
    const double inertia[3] = {torsion, bending, bending};
    for (unsigned a = 0; a < 3; ++a)
      for (unsigned b = 0; b < 3; ++b)
        EXPECT_NEAR(m.invariants[6](a, b), a == b ? inertia[a] : 0.0,
                    inertiaTolerance * inertia[a]);

    // first modes: x-y bending (Iz), x-z bending (Iy = 4 Iz, twice the frequency), x-y, x-y, x-z.
    // Consistent masses converge from above with h^4, lumped ones from below with h^2: halving
    // the elements divides the error by 16 or by 4.
    const double expected[5] = {bendingFrequency(s, 0, s.Iz), bendingFrequency(s, 0, s.Iy),
                                bendingFrequency(s, 1, s.Iz), bendingFrequency(s, 2, s.Iz),
                                bendingFrequency(s, 1, s.Iy)};
    BeamSpec coarse = s;
    coarse.elements = s.elements / 2;
    const BeamModel c = tvtest::buildBeamModel(coarse);
    for (unsigned j = 0; j < 5; ++j) {
      const double error = m.frequencies[j] / expected[j] - 1;
      const double coarseError = c.frequencies[j] / expected[j] - 1;
      EXPECT_LT(std::fabs(error), lumped ? 3e-2 : 1e-4) << "mode " << j;
      EXPECT_GT(lumped ? -error : error, 0.0) << "mode " << j;
      EXPECT_NEAR(coarseError / error, lumped ? 4.0 : 16.0, lumped ? 0.5 : 2.0) << "mode " << j;
    }

    // mass-normalised, mean-axis modes
    for (unsigned i = 0; i < 5; ++i) {
      const double omega2 = std::pow(2 * M_PI * m.frequencies[i], 2);
      for (unsigned j = 0; j < 5; ++j) {
        EXPECT_NEAR(m.invariants[5](i, j), i == j ? 1.0 : 0.0, 1e-12);
        EXPECT_NEAR(m.genstiff(i, j), i == j ? omega2 : 0.0, 1e-9 * omega2);
      }
      for (unsigned a = 0; a < 3; ++a) {
        EXPECT_NEAR(m.invariants[2](a, i), 0.0, 1e-9 * std::sqrt(mass));
        EXPECT_NEAR(m.invariants[3](a, i), 0.0, 1e-9 * std::sqrt(mass) * s.length);
      }
    }
  }
}

TEST(FeLib_BeamMtx, invariantsGiveTheInertiaOfTheDeformedBeam) {
  // lumped masses: the beam is a set of point masses at its nodes, and the inertia tensor of
  // the deformed beam and the rotation-mode coupling follow directly from them
  BeamSpec s;
  s.lumpedMass = true;
  s.modes = 4;
  s.elements = 6;
  const BeamModel m = tvtest::buildBeamModel(s);
  tvtest::TempDir dir;
  const std::string path = dir.file("beam.mtx");
  tvtest::writeBeamMtx(m, path, MtxStorage::FullRows, false);
  FeLib_AdamsMtxFileReader reader(path);
  FeLib_MtxContent c;
  ASSERT_TRUE(reader.readMtxContent(&c)) << reader.errorText;
  const unsigned M = 4;
  const double q[4] = {3e-3, -2e-3, 1.5e-3, 4e-3}, qd[4] = {0.3, 0.1, -0.2, 0.5};

  const PointMassMotion direct = pointMassMotion(c, m.nodeMass, q, qd);
  const double* J = direct.J;
  const double* coupling = direct.coupling;

  // from the invariants: J1 = sum_i q_i*(-(X_i + X_i^T)), J2 = -sum_iw q_i q_w*I9_iw,
  // coupling_a = sum_wj q_w*I5(3w + a, j)*qd_j
  const MBM_GeneralDenseMatrix& I5 = *c.invariants[4];
  const MBM_GeneralDenseMatrix& I8 = *c.invariants[7];
  const MBM_GeneralDenseMatrix& I9 = *c.invariants[8];
  const double scale = m.invariants[6](1, 1) * 1e-2;
  for (unsigned a = 0; a < 3; ++a) {
    for (unsigned b = 0; b < 3; ++b) {
      double fromInvariants = 0.0;
      for (unsigned i = 0; i < M; ++i) {
        fromInvariants -= q[i] * (I8.getValue(i, 3 * a + b) + I8.getValue(i, 3 * b + a));
        for (unsigned w = 0; w < M; ++w)
          fromInvariants -= q[i] * q[w] * I9.getValue(3 * (i * M + w) + a, b);
      }
      EXPECT_NEAR(fromInvariants, J[3 * a + b], 1e-12 * scale) << a << b;
    }
    double fromInvariants = 0.0;
    for (unsigned w = 0; w < M; ++w)
      for (unsigned j = 0; j < M; ++j) fromInvariants += q[w] * I5.getValue(3 * w + a, j) * qd[j];
    EXPECT_NEAR(fromInvariants, coupling[a], 1e-12 * scale) << a;
  }
  // the bending modes do change the inertia: the check is not about zeros
  EXPECT_GT(std::fabs(J[0]) + std::fabs(J[4]) + std::fabs(J[1]), 1e-4 * scale);
}

TEST(FeLib_BeamMtx, everyLayoutReadsTheSameContent) {
  BeamSpec s;
  s.elements = 8;
  s.modes = 3;
  const BeamModel m = tvtest::buildBeamModel(s);
  tvtest::TempDir dir;
  std::vector<std::unique_ptr<FeLib_MtxContent>> contents;
  for (MtxStorage storage : {MtxStorage::FullRows, MtxStorage::FullColumns, MtxStorage::Sparse})
    for (bool crlf : {false, true}) {
      const std::string path = dir.file("beam.mtx");
      tvtest::writeBeamMtx(m, path, storage, crlf);
      FeLib_AdamsMtxFileReader reader(path);
      contents.push_back(std::make_unique<FeLib_MtxContent>());
      EXPECT_TRUE(reader.readMtxContent(contents.back().get()));
      EXPECT_EQ(reader.errorText, "");
    }
  const auto sameMatrix = [](const MBM_GeneralDenseMatrix* a, const tvtest::TV_Block& b) {
    if (!a || a->numRows != b.rows || a->numCols != b.cols) return false;
    for (unsigned i = 0; i < b.rows; ++i)
      for (unsigned j = 0; j < b.cols; ++j)
        if (a->getValue(i, j) != b(i, j)) return false;
    return true;
  };
  for (std::size_t k = 0; k < contents.size(); ++k) {
    SCOPED_TRACE(k);
    const FeLib_MtxContent& c = *contents[k];
    EXPECT_EQ(c.unitNames, (std::vector<std::string>{"KILOGRAM", "METER", "SECOND", "NEWTON"}));
    for (unsigned i = 0; i < 9; ++i)
      EXPECT_TRUE(sameMatrix(c.invariants[i].get(), m.invariants[i])) << i;
    EXPECT_TRUE(sameMatrix(c.stiffness.get(), m.genstiff));
    ASSERT_NE(c.modes, nullptr);
    EXPECT_TRUE(sameMatrix(c.modes->shapeMatrix.get(), m.phi));
    EXPECT_EQ(c.modes->shapeNumbers, m.modeNumbers);
    for (unsigned j = 0; j < 3; ++j) EXPECT_EQ(c.modes->frequencies->data[j], m.frequencies[j]);
    EXPECT_EQ(c.mass, m.invariants[0](0, 0));
    ASSERT_EQ(c.nodeContainer->nodes.size(), m.nodeX.size());
    EXPECT_EQ(c.nodeContainer->nodes[8]->label, 180u);
    EXPECT_EQ(c.nodeContainer->nodes[8]->x, m.nodeX[8]);
  }
}

}  // namespace
