#include "FeLib_MtxConverter.h"

#include <gtest/gtest.h>

#include <cmath>

#include "FeLib_AdamsMtxFileReader.h"
#include "PointMassMotion.h"
#include "TV_BeamMtx.h"
#include "TV_TempDir.h"

namespace {

const double twoPi = 6.283185307179586;

std::unique_ptr<MBM_GeneralDenseMatrix> filled(unsigned rows, unsigned cols,
                                               const std::vector<double>& rowMajor) {
  auto m = std::make_unique<MBM_GeneralDenseMatrix>(rows, cols, 0.0);
  for (unsigned i = 0; i < rows; ++i)
    for (unsigned j = 0; j < cols; ++j)
      if (i * cols + j < rowMajor.size()) m->setValue(i, j, rowMajor[i * cols + j]);
  return m;
}

std::unique_ptr<MBM_GeneralDenseMatrix> diagonal(const std::vector<double>& d) {
  auto m = std::make_unique<MBM_GeneralDenseMatrix>(static_cast<unsigned>(d.size()),
                                                    static_cast<unsigned>(d.size()), 0.0);
  for (unsigned i = 0; i < d.size(); ++i) m->setValue(i, i, d[i]);
  return m;
}

// content of one node and M modes with frequencies f; invariants 5 to 9 with counting entries,
// Mred = mred, GENSTIFF = kred
std::unique_ptr<FeLib_MtxContent> makeContent(const std::vector<double>& f,
                                              const std::vector<double>& mred,
                                              const std::vector<double>& kred) {
  const unsigned M = static_cast<unsigned>(f.size());
  auto c = std::make_unique<FeLib_MtxContent>();
  auto* node = new FeLib_FeNode();
  for (bool& flag : node->dofFlags) flag = true;
  node->numActiveDofs = 6;
  c->nodeContainer->addNode(node);
  MBM_GeneralDenseMatrix S(M, 1), T(3, M, 1.0), R(3, M, 2.0);
  std::vector<int32_t> numbers;
  for (unsigned j = 0; j < M; ++j) {
    S.setValue(j, 0, f[j]);
    numbers.push_back(static_cast<int32_t>(7 + j));
  }
  c->buildModeShapes(S, T, R, numbers);
  std::vector<double> count(9 * M * M * 3);
  for (std::size_t k = 0; k < count.size(); ++k) count[k] = static_cast<double>(k + 1);
  c->mass = 4.0;
  c->invariants[4] = filled(3 * M, M, count);
  c->invariants[5] = diagonal(mred);
  c->invariants[6] = filled(3, 3, {5, 1, 2, 1, 6, 3, 2, 3, 7});
  c->invariants[7] = filled(M, 9, count);
  c->invariants[8] = filled(3 * M * M, 3, count);
  c->stiffness = diagonal(kred);
  return c;
}

TEST(FeLib_MtxConverter, blockLayoutsAndDamping) {
  auto c = makeContent({1, 2}, {2, 3}, {5, 7});  // neither Mred nor Kred the identity
  FeLib_MtxConverter converter(c.get(), {0.01, 0.05});
  EXPECT_TRUE(converter.convert(true, true));
  EXPECT_EQ(converter.itemText,
            "FeLib_MtxConverter: Could not perform Renormalization, please supply Mred or Kred "
            "as Identitymatrix!");
  const auto& out = converter.outputs;
  EXPECT_EQ(out[FeLib_FlexBodyConverter::Mass]->getValue(0, 0), 4.0);
  // Wtf rows 0-5 are INVAR5 rows 0, 3, 1, 4, 2, 5
  const unsigned wtfRows[6] = {0, 3, 1, 4, 2, 5};
  for (unsigned r = 0; r < 6; ++r)
    for (unsigned j = 0; j < 2; ++j)
      EXPECT_EQ(out[1]->getValue(r, j), c->invariants[4]->getValue(wtfRows[r], j));
  // Wff (k*M + i, l*M + w) = -INVAR9(3(i*M + w) + k, l)
  for (unsigned i = 0; i < 2; ++i)
    for (unsigned w = 0; w < 2; ++w)
      for (unsigned k = 0; k < 3; ++k)
        for (unsigned l = 0; l < 3; ++l)
          EXPECT_EQ(out[2]->getValue(k * 2 + i, l * 2 + w),
                    -c->invariants[8]->getValue(3 * (i * 2 + w) + k, l));
  // INVAR8 row 0 = 1..9: Z = -[[2, 6, 10], [6, 10, 14], [10, 14, 18]] at columns k*M + 0
  const double z[3][3] = {{-2, -6, -10}, {-6, -10, -14}, {-10, -14, -18}};
  for (unsigned r = 0; r < 3; ++r)
    for (unsigned k = 0; k < 3; ++k) EXPECT_EQ(out[3]->getValue(r, 2 * k), z[r][k]);
  EXPECT_EQ(out[5]->getValue(1, 2), 3.0);
  EXPECT_EQ(out[6]->getValue(1, 1), 7.0);
  // D = diag(2 omega zeta); the last ratio stands in for every further mode
  struct Case {
    std::vector<double> ratios;
    std::vector<double> zeta;
  };
  const Case cases[] = {{{0.02}, {0.02, 0.02, 0.02}}, {{0.01, 0.05}, {0.01, 0.05, 0.05}}};
  for (const Case& d : cases) {
    auto three = makeContent({1, 2, 3}, {2, 3, 4}, {1, 1, 1});
    FeLib_MtxConverter damped(three.get(), d.ratios);
    EXPECT_TRUE(damped.convert(false, false));
    EXPECT_EQ(damped.itemText, "");  // Kred is the identity: nothing to rescale
    for (unsigned i = 0; i < 3; ++i)
      EXPECT_DOUBLE_EQ(damped.outputs[7]->getValue(i, i), 2 * twoPi * (i + 1) * d.zeta[i]);
    EXPECT_EQ(damped.outputs[1], nullptr);  // both flags off: no Wtf, no Wff, Wrf still built
    EXPECT_EQ(damped.outputs[2], nullptr);
    EXPECT_NE(damped.outputs[3], nullptr);
    EXPECT_EQ(damped.outputs[4]->getValue(2, 2), 4.0);
  }
}

TEST(FeLib_MtxConverter, massNormalisedModesAreRescaled) {
  const std::vector<double> f = {1, 2, 3};
  std::vector<double> omega2;
  omega2.reserve(f.size());
  for (double fi : f) omega2.push_back(twoPi * twoPi * fi * fi);
  auto c = makeContent(f, {1, 1, 1}, omega2);
  const MBM_GeneralDenseMatrix wtfBefore(*c->invariants[4]);
  FeLib_MtxConverter converter(c.get(), {0.02});
  EXPECT_TRUE(converter.convert(true, true));
  EXPECT_EQ(converter.itemText, "");
  const auto& out = converter.outputs;
  for (unsigned i = 0; i < 3; ++i) {
    const double w = twoPi * f[i];
    EXPECT_NEAR(out[6]->getValue(i, i), 1.0, 1e-14);
    EXPECT_DOUBLE_EQ(out[4]->getValue(i, i), 1 / (w * w));
    EXPECT_DOUBLE_EQ(out[7]->getValue(i, i), 0.04 / w);
    EXPECT_DOUBLE_EQ(c->modes->shapeMatrix->getValue(0, i), 1.0 / w);
    EXPECT_DOUBLE_EQ(c->modes->shapeMatrix->getValue(3, i), 2.0 / w);
    for (unsigned j = 0; j < 3; ++j)
      EXPECT_DOUBLE_EQ(out[1]->getValue(3 + i, j),
                       wtfBefore.getValue(3 * i + 1, j) / (w * twoPi * f[j]));
  }
  // the upper blocks of Wff are the transposes of the lower ones
  for (unsigned r = 0; r < 9; ++r)
    for (unsigned s = 0; s < 9; ++s)
      if (r / 3 != s / 3) {
        EXPECT_EQ(out[2]->getValue(r, s), out[2]->getValue(s, r));
      }

  MBM_GeneralDenseMatrix mred(2, 2, 0.0);
  mred.setValue(0, 0, 1.0);
  mred.setValue(1, 1, 1.0);
  auto wrongSize = makeContent({1, 2, 3}, {1, 1, 1}, omega2);
  wrongSize->invariants[5] = std::make_unique<MBM_GeneralDenseMatrix>(mred);
  FeLib_MtxConverter mismatch(wrongSize.get(), {0.02});
  mismatch.convert(false, false);
  EXPECT_EQ(mismatch.itemText,
            "FeLib_MtxConverter: Could not renormalize Mred, invalid dimensions!");
  EXPECT_EQ(mismatch.outputs[4]->getValue(0, 0), 1.0);
  EXPECT_NEAR(mismatch.outputs[6]->getValue(2, 2), 1.0, 1e-14);
}

TEST(FeLib_MtxConverter, missingAndWrongInputs) {
  struct Case {
    const char* name;
    void (*edit)(FeLib_MtxContent&);
    bool result;
    std::string text;
  };
  const Case cases[] = {
      {"invariant 5 missing", [](FeLib_MtxContent& c) { c.invariants[4].reset(); }, true,
       "FeLib_MtxConverter: Invariant 5 missing!"},
      {"invariant 5 size", [](FeLib_MtxContent& c) { c.invariants[4] = filled(2, 2, {}); }, true,
       "FeLib_MtxConverter: Invariant 5 has wrong dimensions!"},
      {"invariant 9 missing", [](FeLib_MtxContent& c) { c.invariants[8].reset(); }, true,
       "FeLib_MtxConverter: Invariant 9 missing!"},
      {"invariant 9 size", [](FeLib_MtxContent& c) { c.invariants[8] = filled(12, 2, {}); }, true,
       "FeLib_MtxConverter: Invariant 9 has wrong dimensions!"},
      {"invariant 8 missing", [](FeLib_MtxContent& c) { c.invariants[7].reset(); }, true,
       "FeLib_MtxConverter: Invariant 8 missing!"},
      {"invariant 8 size", [](FeLib_MtxContent& c) { c.invariants[7] = filled(2, 8, {}); }, true,
       "FeLib_MtxConverter: Invariant 8 has wrong dimensions!"},
      {"invariant 6 missing", [](FeLib_MtxContent& c) { c.invariants[5].reset(); }, false,
       "FeLib_MtxConverter: Invariant 6 missing!"},
      {"invariant 7 missing", [](FeLib_MtxContent& c) { c.invariants[6].reset(); }, false,
       "FeLib_MtxConverter: Invariant 7 missing!"},
      {"stiffness missing", [](FeLib_MtxContent& c) { c.stiffness.reset(); }, false,
       "FeLib_MtxConverter: GENSTIFF missing!"},
      {"no modes", [](FeLib_MtxContent& c) { c.modes.reset(); }, false,
       "FeLib_MtxConverter: MTX content without modes!"},
      {"frequency zero", [](FeLib_MtxContent& c) { c.modes->frequencies->data[1] = 0.0; }, false,
       "FeLib_MtxConverter: frequency of mode 8 is not positive!"},
      {"frequency too small", [](FeLib_MtxContent& c) { c.modes->frequencies->data[0] = 1e-200; },
       false, "FeLib_MtxConverter: frequency of mode 7 is out of range!"},
  };
  for (const Case& k : cases) {
    auto c = makeContent({1, 2}, {1, 1}, {1, 1});
    k.edit(*c);
    const bool shapes = c->modes && c->modes->shapeMatrix;
    const double before = shapes ? c->modes->shapeMatrix->getValue(0, 0) : 0.0;
    FeLib_MtxConverter converter(c.get(), {0.02});
    EXPECT_EQ(converter.convert(true, true), k.result) << k.name;
    EXPECT_EQ(converter.itemText, k.text) << k.name;
    if (!k.result && shapes) {  // refused before any rescaling
      EXPECT_EQ(c->modes->shapeMatrix->getValue(0, 0), before) << k.name;
    }
  }
}

TEST(FeLib_MtxConverter, centreOfMassNoteIsAWarning) {
  const std::pair<double, bool> cases[] = {{0.0005, false}, {-0.002, true}, {0.001, false}};
  for (const auto& k : cases) {
    auto c = makeContent({1, 2}, {1, 1}, {1, 1});
    c->firstMassMoment[1] = k.first;
    FeLib_MtxConverter converter(c.get(), {0.02});
    converter.convert(false, false);
    EXPECT_TRUE(converter.checkConversion());
    EXPECT_EQ(converter.itemText,
              k.second ? "WARNING: FeLib_MtxConverter: Center of mass is not in the origin! "
                         "Converting continued!"
                       : "")
        << k.first;
  }
  // .Mred with a matrix-library error fails the check with its text
  auto c = makeContent({1, 2}, {1, 1}, {1, 1});
  FeLib_MtxConverter converter(c.get(), {0.02});
  converter.convert(false, false);
  converter.outputs[4]->setError(MBM_MatrixDimensionZero);
  EXPECT_FALSE(converter.checkConversion());
  EXPECT_EQ(converter.itemText, MBM_errorText(MBM_MatrixDimensionZero));
}

// the beam written in the layout and read back into a fresh content
bool readBeam(const tvtest::BeamModel& m, tvtest::MtxStorage storage, bool crlf,
              FeLib_MtxContent* content) {
  tvtest::TempDir dir;
  tvtest::writeBeamMtx(m, dir.file("beam.mtx"), storage, crlf);
  FeLib_AdamsMtxFileReader reader(dir.file("beam.mtx"));
  return reader.readMtxContent(content) && reader.errorText.empty();
}

TEST(FeLib_MtxConverter, beamMatricesHoldTheBeamPhysics) {
  // a beam of point masses: after conversion, .Kred/.Mred are its squared eigenfrequencies and
  // the inertia of the deformed beam and the rotation-mode coupling in the rescaled modal
  // coordinates follow from .Itt_tt, .Wrf, .Wff and .Wtf as the flexible body forms them
  tvtest::BeamSpec s;
  s.lumpedMass = true;
  s.elements = 6;
  s.modes = 4;
  const tvtest::BeamModel m = tvtest::buildBeamModel(s);
  FeLib_MtxContent c;
  ASSERT_TRUE(readBeam(m, tvtest::MtxStorage::Sparse, true, &c));
  FeLib_MtxConverter converter(&c, {0.02});
  ASSERT_TRUE(converter.convert(true, true));
  ASSERT_TRUE(converter.checkConversion());
  EXPECT_EQ(converter.itemText, "");
  const auto& out = converter.outputs;
  const unsigned M = 4;
  for (unsigned i = 0; i < M; ++i) {
    const double omega = twoPi * m.frequencies[i];
    EXPECT_NEAR(out[6]->getValue(i, i), 1.0, 1e-9);
    EXPECT_NEAR(out[6]->getValue(i, i) / out[4]->getValue(i, i), omega * omega,
                1e-9 * omega * omega);
    EXPECT_NEAR(out[7]->getValue(i, i) * omega, 0.04, 1e-12);
  }

  // the content's mode shapes are the rescaled ones now
  const double q[4] = {0.3, -0.2, 0.15, 0.4}, qd[4] = {20.0, 10.0, -15.0, 35.0};
  const PointMassMotion direct = pointMassMotion(c, m.nodeMass, q, qd);
  const double* J = direct.J;
  const double* coupling = direct.coupling;

  const double scale = out[5]->getValue(1, 1) * 1e-2;
  for (unsigned a = 0; a < 3; ++a) {
    for (unsigned b = 0; b < 3; ++b) {
      // J1(a, b) = Wrf_ab q, J2(a, b) = q^T Wff_ab q
      double j1 = 0.0, j2 = 0.0;
      for (unsigned i = 0; i < M; ++i) {
        j1 += out[3]->getValue(a, b * M + i) * q[i];
        for (unsigned w = 0; w < M; ++w) j2 += q[i] * out[2]->getValue(a * M + i, b * M + w) * q[w];
      }
      EXPECT_NEAR(j1 + j2, J[3 * a + b], 1e-12 * scale) << a << b;
    }
    // I_tf row a = q^T Wtf_a; the coupling is I_tf qd
    double itf = 0.0;
    for (unsigned w = 0; w < M; ++w)
      for (unsigned j = 0; j < M; ++j) itf += q[w] * out[1]->getValue(a * M + w, j) * qd[j];
    EXPECT_NEAR(itf, coupling[a], 1e-12 * scale) << a;
  }
  EXPECT_GT(std::fabs(J[0]) + std::fabs(J[4]) + std::fabs(J[1]), 1e-4 * scale);
  // Wff is exactly symmetric, every Wtf block skew-symmetric
  for (unsigned r = 0; r < 3 * M; ++r)
    for (unsigned k = 0; k < 3 * M; ++k) EXPECT_EQ(out[2]->getValue(r, k), out[2]->getValue(k, r));
  for (unsigned a = 0; a < 3; ++a)
    for (unsigned i = 0; i < M; ++i)
      for (unsigned j = 0; j < M; ++j)
        EXPECT_NEAR(out[1]->getValue(a * M + i, j), -out[1]->getValue(a * M + j, i), 1e-15);
}

// Clamps the converted beam at its node at x = -L/2 in the linearised floating-frame model
// (frame translation x, rotation theta, modal coordinates q; mean-axis modes decouple them):
// the clamp gives theta = -Phi_r q and x = -x_p~ Phi_r q - Phi_t q. Returns the first bending
// frequency in Hz and the tip deflection under gravity g in -y.
struct Cantilever {
  double frequency;
  double tipDeflection;
};

Cantilever clampAtFirstNode(const FeLib_MtxContent& c, const FeLib_MtxConverter& converter,
                            double g) {
  const auto& out = converter.outputs;
  const unsigned M = out[6]->numRows;
  const MBM_GeneralDenseMatrix& phi = *c.modes->shapeMatrix;
  const unsigned tip = static_cast<unsigned>(c.nodeContainer->nodes.size()) - 1;
  const double xp = c.nodeContainer->nodes[0]->x, xt = c.nodeContainer->nodes[tip]->x;
  const double m = out[0]->getValue(0, 0);
  // per mode j, rows d of 3 x M: frame translation and rotation the clamp forces
  std::vector<double> tx(3 * M), rot(3 * M);
  for (unsigned j = 0; j < M; ++j) {
    double r[3], t[3];
    for (unsigned d = 0; d < 3; ++d) {
      r[d] = phi.getValue(3 + d, j);
      t[d] = phi.getValue(d, j);
    }
    // x_p~ r = (0, -xp r_z, xp r_y) for x_p = (xp, 0, 0)
    const double xr[3] = {0.0, -xp * r[2], xp * r[1]};
    for (unsigned d = 0; d < 3; ++d) {
      tx[d * M + j] = -xr[d] - t[d];
      rot[d * M + j] = -r[d];
    }
  }
  // reduced mass A = m tx^T tx + rot^T Itt rot + Mred; the stiffness Kred is the identity
  std::vector<double> A(M * M);
  for (unsigned i = 0; i < M; ++i)
    for (unsigned j = 0; j < M; ++j) {
      double a = out[4]->getValue(i, j);
      for (unsigned d = 0; d < 3; ++d) {
        a += m * tx[d * M + i] * tx[d * M + j];
        for (unsigned e = 0; e < 3; ++e)
          a += rot[d * M + i] * out[5]->getValue(d, e) * rot[e * M + j];
      }
      A[i * M + j] = a;
    }
  // K = I: the largest eigenvalue of A is 1/omega_1^2 (power iteration)
  std::vector<double> y(M, 1.0), z(M);
  double mu = 0.0;
  for (int it = 0; it < 2000; ++it) {
    double norm = 0.0;
    for (unsigned i = 0; i < M; ++i) {
      z[i] = 0.0;
      for (unsigned j = 0; j < M; ++j) z[i] += A[i * M + j] * y[j];
      norm += z[i] * z[i];
    }
    norm = std::sqrt(norm);
    mu = norm;
    for (unsigned i = 0; i < M; ++i) y[i] = z[i] / norm;
  }
  // statics: q = tx_y^T (-m g)
  double deflection = 0.0;
  for (unsigned j = 0; j < M; ++j) {
    const double q = -m * g * tx[1 * M + j];
    // tip: x + theta x x_tip + Phi_t,tip q in y
    const double theta_z = rot[2 * M + j];
    deflection += (tx[1 * M + j] + theta_z * xt + phi.getValue(6 * tip + 1, j)) * q;
  }
  return {1.0 / std::sqrt(mu) / twoPi, deflection};
}

TEST(FeLib_MtxConverter, clampedBeamApproachesTheCantilever) {
  // Rayleigh-Ritz: every mode set gives an upper bound of the cantilever frequency that falls as
  // modes are added. Free-free modes converge slowly at the clamp; the interface-node set holds
  // the clamped modes and gives the frequency at once and the static deflection within the
  // truncation of the static load's modal sum.
  tvtest::BeamSpec s;
  s.elements = 20;
  const double g = 9.81;
  const double rhoA = s.density * s.area, EI = s.youngsModulus * s.Iz;
  const double beta = 1.8751040687119611 / s.length;
  const double frequency = beta * beta * std::sqrt(EI / rhoA) / twoPi;
  const double deflection = -rhoA * g * std::pow(s.length, 4) / (8 * EI);
  struct Case {
    int interfaceNode;
    unsigned modes;
    double frequencyError;   // bound of f/f_exact - 1
    double deflectionError;  // bound of |d/d_exact - 1|
  };
  const Case cases[] = {
      {-1, 4, 0.3, 0.4},   {-1, 8, 0.16, 0.26},  {-1, 16, 0.09, 0.16},
      {0, 2, 1e-6, 0.014}, {0, 4, 1e-6, 1.5e-3}, {0, 8, 1e-6, 5e-5},
  };
  double previous = 0.0;
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << "interface " << k.interfaceNode << ", modes " << k.modes);
    s.modes = k.modes;
    s.interfaceNode = k.interfaceNode;
    const tvtest::BeamModel m = tvtest::buildBeamModel(s);
    for (unsigned i = 0; i < k.modes; ++i) {
      for (unsigned a = 0; a < 3; ++a) {
        EXPECT_NEAR(m.invariants[2](a, i), 0.0, 1e-9);
        EXPECT_NEAR(m.invariants[3](a, i), 0.0, 1e-9);
      }
      for (unsigned j = 0; j < k.modes; ++j)
        EXPECT_NEAR(m.invariants[5](i, j), i == j ? 1.0 : 0.0, 1e-12);
    }
    FeLib_MtxContent c;
    ASSERT_TRUE(readBeam(m, tvtest::MtxStorage::FullRows, false, &c));
    FeLib_MtxConverter converter(&c, {0.0});
    ASSERT_TRUE(converter.convert(true, true));
    const Cantilever clamped = clampAtFirstNode(c, converter, g);
    const double error = clamped.frequency / frequency - 1;
    EXPECT_GT(error, -1e-9);
    EXPECT_LT(error, k.frequencyError);
    if (k.interfaceNode < 0 && previous > 0.0) {
      EXPECT_LT(clamped.frequency, previous);
    }
    previous = clamped.frequency;
    EXPECT_LT(std::fabs(clamped.tipDeflection / deflection - 1), k.deflectionError);
  }
}

}  // namespace
