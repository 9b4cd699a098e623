#include "CC_ModalForceCalculator.h"

#include <gtest/gtest.h>
#include <omp.h>
#include <sys/stat.h>

#include <cmath>
#include <map>
#include <sstream>
#include <vector>

#include "TV_FiniteDifference.h"
#include "TV_TempDir.h"

namespace {

using Files = std::map<std::string, std::string>;

std::string denseText(unsigned rows, unsigned cols, const std::vector<double>& rowMajor) {
  std::ostringstream s;
  s.precision(17);
  s << rows << " " << cols << "\n";
  for (double v : rowMajor) s << v << " ";
  return s.str();
}

std::string vectorText(const std::vector<double>& v) {
  std::ostringstream s;
  s.precision(17);
  s << v.size() << "\n";
  for (double x : v) s << x << " ";
  return s.str();
}

std::string identityText(unsigned n) {
  std::ostringstream s;
  s << n << " " << n << " " << n << "\n";
  for (unsigned i = 1; i <= n; ++i) s << i << " " << i << " 1\n";
  return s.str();
}

// Data set of n points and m modes with Q = A = I and no master coupling, so that
// P = Phi_S^T: S and phiSlave are 3n x m, row-major.
Files simpleSet(unsigned n, unsigned m, const std::vector<double>& S,
                const std::vector<double>& phiSlave, const std::vector<double>& gap0) {
  std::vector<double> labels(n, 1.0);
  return {{".gap0", vectorText(gap0)},
          {".PhiPS", denseText(3 * n, m, S)},
          {".SlaveLabels", vectorText(labels)},
          {".A", identityText(3 * n)},
          {".Q", identityText(3 * n)},
          {".PhiSlave", denseText(3 * n, m, phiSlave)},
          {".N", std::to_string(3 * n) + " 1 0\n"},
          {".PhiMaster", denseText(1, m, std::vector<double>(m, 0.0))}};
}

// Two points, one mode; Q = 2I + e_2 e_0^T and one master dof coupled to point 0's normal, so
// P = (Phi_S^T - Phi_M^T N^T) Q A = (1.5, 0, -1, 0, 0, 2).
Files handMadeSet() {
  return {{".gap0", "2\n0.001 -0.003\n"},
          {".PhiPS", "6 1\n1 2 3 4 5 6\n"},
          {".SlaveLabels", "3\n12.9 -3.7 99\n"},
          {".A", identityText(6)},
          {".Q", "6 6 7\n1 1 2\n2 2 2\n3 3 2\n4 4 2\n5 5 2\n6 6 2\n3 1 1\n"},
          {".PhiSlave", "6 1\n1 0 0 0 0 1\n"},
          {".N", "6 1 1\n3 1 1\n"},
          {".PhiMaster", "1 1\n0.5\n"}};
}

// Writes the set as folder/ContactData/<name><suffix>; returns the path to hand over.
std::string writeSet(const tvtest::TempDir& dir, const Files& files,
                     const std::string& name = "/joint") {
  mkdir(dir.file("ContactData").c_str(), 0755);
  for (const auto& [suffix, content] : files)
    dir.write(std::string("ContactData").append(name).append(suffix), content);
  return dir.path + name;
}

TEST(CC_ModalForceCalculator, readsAndCombinesHandMadeFolder) {
  // a backslash before the data-set name and a name-less set read the same files
  for (std::string name : {"/joint", "\\joint", "/"}) {
    tvtest::TempDir dir;
    const std::string path = writeSet(dir, handMadeSet(), name == "\\joint" ? "/joint" : name);
    CC_ModalForceCalculator calc;
    calc.readContactData(name == "\\joint" ? dir.path + "\\joint" : path);
    SCOPED_TRACE(name);
    ASSERT_TRUE(calc.isDataRead) << calc.errorText;
    EXPECT_EQ(calc.errorText, "");
    ASSERT_EQ(calc.numOfSlavePoints, 2u);
    ASSERT_EQ(calc.numOfModes, 1u);
    EXPECT_EQ(calc.slaveLabels, (std::vector<int>{12, -3}));
    EXPECT_EQ(calc.gapInitial->data[0], 0.001);
    EXPECT_EQ(calc.gapInitial->data[1], 0.0);
    const double phiN[] = {3, 6}, phiN2[] = {3, 3, 6, 6}, phiT[] = {1, 2, 4, 5};
    const double pN[] = {-1, 2}, pT[] = {1.5, 0, 0, 0};
    for (unsigned i = 0; i < 2; ++i) {
      EXPECT_DOUBLE_EQ(calc.modeShapesNormal->getValue(i, 0), phiN[i]);
      EXPECT_DOUBLE_EQ(calc.projectionNormal->getValue(0, i), pN[i]);
    }
    for (unsigned k = 0; k < 4; ++k) {
      EXPECT_DOUBLE_EQ(calc.modeShapesNormalTwice->getValue(k, 0), phiN2[k]);
      EXPECT_DOUBLE_EQ(calc.modeShapesTangential->getValue(k, 0), phiT[k]);
      EXPECT_DOUBLE_EQ(calc.projectionTangential->getValue(0, k), pT[k]);
    }
    EXPECT_EQ(calc.pressureSlopes, std::vector<double>(2, 1.0));
    EXPECT_EQ(calc.tangentialStress->size, 4u);
  }
}

TEST(CC_ModalForceCalculator, refusesBadFoldersWithTheirText) {
  struct Case {
    const char* what;
    const char* suffix;  // file replaced (or removed when content is null)
    const char* content;
    const char* text;
  };
  const Case cases[] = {
      {"missing gap file", ".gap0", nullptr, "Could not read lap-joint contact data file"},
      {"missing Q", ".Q", nullptr, "ContactData/joint.Q"},
      {"garbage master modes", ".PhiMaster", "x y", "ContactData/joint.PhiMaster"},
      {"mode shapes of 5 rows", ".PhiPS", "5 1\n1 2 3 4 5\n", "holds 5 x 1, expected 6 x 1"},
      {"slave modes of 2 columns", ".PhiSlave", "6 2\n1 0 0 0 0 1 1 0 0 0 0 1\n",
       "holds 6 x 2, expected 6 x 1"},
      {"A of 5 columns", ".A", "6 5 1\n1 1 1\n", "holds 6 x 5, expected 6 x 6"},
      {"Q not fitting A", ".Q", "6 4 1\n1 1 1\n", "holds 6 x 4, expected 6 x 6"},
      {"N of 5 rows", ".N", "5 1 0\n", "holds 5 x 1, expected 6 x 1"},
      {"master modes of 2 rows", ".PhiMaster", "2 1\n0.5 0.5\n", "holds 2 x 1, expected 1 x 1"},
      {"too few labels", ".SlaveLabels", "1\n4\n", "holds 1 labels, expected at least 2"},
      {"label beyond int", ".SlaveLabels", "2\n4 1e82\n", "not an integer label"},
      {"label NaN", ".SlaveLabels", "2\nnan 4\n",
       "joint.SlaveLabels\" holds the value \"nan\" in line 2, which is not finite"},
      {"mode shapes one row short", ".PhiPS", "6 1\n1 2 3 4 5\n",
       "joint.PhiPS\" ends in line 3 after 5 of the 6 values its header declares"},
      {"gap file cut in half", ".gap0", "2\n0.001", "after 1 of the 2 values"},
      {"a triplet short", ".Q", "6 6 7\n1 1 2\n2 2 2\n3 3 2\n4 4 2\n5 5 2\n6 6 2\n3 1\n",
       "joint.Q\" ends in line 9 after 20 of the 21 values"},
      {"an extra value", ".PhiMaster", "1 1\n0.5\n0.7\n",
       "joint.PhiMaster\" holds more values than its header declares (1), from line 3 on"},
      {"infinite mode shape", ".PhiPS", "6 1\n1 2 -inf 4 5 6\n",
       "\"-inf\" in line 2, which is not finite"},
      {"overflowing master mode", ".PhiMaster", "1 1\n1e400\n",
       "\"1e400\" in line 2, which is not finite"},
      {"a word among the values", ".N", "6 1 1\n3 one 1\n",
       "\"one\" in line 2, which is no number"},
      {"no slave point", ".gap0", "0\n", "holds no slave point"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tvtest::TempDir dir;
    Files files = handMadeSet();
    if (c.content)
      files[c.suffix] = c.content;
    else
      files.erase(c.suffix);
    CC_ModalForceCalculator calc;
    calc.readContactData(writeSet(dir, files));
    EXPECT_FALSE(calc.isDataRead);
    EXPECT_NE(calc.errorText.find(c.text), std::string::npos) << calc.errorText;
    EXPECT_EQ(calc.numOfSlavePoints, 0u);
    EXPECT_EQ(calc.gap, nullptr);
  }
  for (const char* path : {"", "joint"}) {
    CC_ModalForceCalculator calc;
    calc.readContactData(path);
    EXPECT_EQ(calc.errorText, "Folder Path not valid!");
    EXPECT_FALSE(calc.isDataRead);
  }
}

TEST(CC_ModalForceCalculator, largeFreeStressDimensionNeedsNoDenseIntermediate) {
  // k = 16 million stress components, only the last coupled: Q A = 3 e_2 e_2^T, so P is
  // 3 Phi_S^T e_2 e_2^T; an m x k intermediate would take 128 MB per mode
  const std::string k = "16000000";
  tvtest::TempDir dir;
  Files files = simpleSet(1, 1, {1, 2, 3}, {1, 0, 1}, {0.0});
  files[".A"] = k + " 3 1\n" + k + " 3 2\n";
  files[".Q"] = "3 " + k + " 1\n3 " + k + " 1.5\n";
  CC_ModalForceCalculator calc;
  calc.readContactData(writeSet(dir, files));
  ASSERT_TRUE(calc.isDataRead) << calc.errorText;
  EXPECT_EQ(calc.projectionNormal->getValue(0, 0), 3.0);
  EXPECT_EQ(calc.projectionTangential->getValue(0, 0), 0.0);
  EXPECT_EQ(calc.projectionTangential->getValue(0, 1), 0.0);
}

// One point, one mode: S = (t1, t2, n), P = (pt1, pt2, pn).
struct OnePoint {
  tvtest::TempDir dir;
  CC_ModalForceCalculator calc;
  OnePoint(const std::vector<double>& S, const std::vector<double>& P, double gap0 = 0.0) {
    calc.readContactData(writeSet(dir, simpleSet(1, 1, S, P, {gap0})));
  }
  double force(double q) {
    MBM_DenseStandAloneVector x(1, q), f(1, 0.0);
    calc.computeModalContactForces(x, f);
    return f.data[0];
  }
};

TEST(CC_ModalForceCalculator, contactLawsInClosedForm) {
  const double gLim = -1e-10;
  struct Case {
    const char* what;
    int code;
    double c0, c1, g, p;
  };
  const Case cases[] = {
      {"linear", 0, 100, 0, -0.5, -50},
      {"linear at the gap limit", 0, 100, 0, gLim, 0},
      {"exponential at the gap limit", 1, 1, 10, gLim, 0},
      {"quadratic-linear at the gap limit", 2, 2, -0.01, gLim, 0},
      {"exponential", 1, 1, 10, -0.1, -0.1 * (std::exp(1.0) - 1.0)},
      {"quadratic-linear where branches meet", 2, 2, -0.01, -0.01, -0.01 + 1e-10},
      {"quadratic-linear, linear branch", 2, 2, -0.01, -0.02, -0.03 + 1e-10},
      {"quadratic-linear, quadratic branch", 2, 2, -0.01, -0.005,
       (1.0 / (-0.01 - gLim)) * (-0.005 - gLim) * (-0.005 - gLim)},
      {"separated", 0, 100, 0, 0.3, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OnePoint j({0, 0, 1}, {0, 0, 3});
    ASSERT_TRUE(j.calc.isDataRead) << j.calc.errorText;
    j.calc.setContactModel(c.code, c.c0, {c.c0, c.c1});
    const double f = j.force(c.g);
    EXPECT_EQ(j.calc.gap->data[0], c.g);
    EXPECT_NEAR(j.calc.pressure->data[0], c.p, 1e-15);
    EXPECT_NEAR(f, 3 * c.p, 1e-14);
  }
}

TEST(CC_ModalForceCalculator, frictionLawsInClosedForm) {
  // c0 = 100 at the normal gap -0.1 gives p = -10
  struct Case {
    const char* what;
    int code;
    std::vector<double> f;  // f0..f3
    double ut1, ut2;        // tangential displacements at q = 1
    double tau1, tau2;
  };
  const Case cases[] = {
      {"Coulomb, clamped and not", 0, {0.2, 1000, 0, 0}, 0.005, -0.001, 2, -1},
      {"Coulomb with viscous part", 0, {0.2, 1000, 10, 0}, 0.005, -0.001, 2.05, -1.01},
      {"Dahl", 1, {0.1, 100, 0, 0}, 0.01, -0.01, 0.5, -0.5},
      {"Valanis without step", 2, {0.1, 100, 1, 0.5}, 0, 0, 0, 0},
      {"no law", 100, {0.2, 1000, 0, 0}, 0.005, -0.001, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OnePoint j({c.ut1, c.ut2, -0.1}, {2, 5, 3});
    j.calc.setContactModel(0, 100, {100});
    j.calc.setFrictionModel(c.code, c.f);
    EXPECT_EQ(j.calc.errorText, "");
    const double f = j.force(1.0);
    EXPECT_DOUBLE_EQ(j.calc.pressure->data[0], -10);
    EXPECT_EQ(j.calc.tangentialDisplacement->data[0], c.ut1);
    EXPECT_EQ(j.calc.elasticDisplacement->data[1], c.ut2);
    EXPECT_NEAR(j.calc.tangentialStress->data[0], c.tau1, 1e-12);
    EXPECT_NEAR(j.calc.tangentialStress->data[1], c.tau2, 1e-12);
    EXPECT_NEAR(f, 3 * -10 + 2 * c.tau1 + 5 * c.tau2, 1e-11);
  }
  // friction off: the tangential state is not touched
  OnePoint off({0.005, -0.001, -0.1}, {2, 5, 3});
  off.calc.setContactModel(0, 100, {100});
  EXPECT_DOUBLE_EQ(off.force(1.0), -30);
  EXPECT_EQ(off.calc.tangentialDisplacement->data[0], 0.0);
  // Valanis parameters without a defined law are refused and give no stress, never NaN
  OnePoint bad({0.005, -0.001, -0.1}, {2, 5, 3});
  bad.calc.setContactModel(0, 100, {100});
  bad.calc.setFrictionModel(2, {0.1, 100, 100, 0.5});
  EXPECT_NE(bad.calc.errorText.find("Valanis"), std::string::npos);
  EXPECT_DOUBLE_EQ(bad.force(1.0), -30);
}

TEST(CC_ModalForceCalculator, committedSlipMakesFrictionHysteretic) {
  // p = -10 at q = 1 (and -5 at q = 0.5), d = 2; u_t1 = 0.005 q
  OnePoint j({0.005, 0, -0.1}, {2, 5, 3});
  j.calc.setContactModel(0, 100, {100});
  j.calc.setFrictionModel(0, {0.2, 1000, 0, 0});
  j.force(1.0);
  EXPECT_DOUBLE_EQ(j.calc.tangentialStress->data[0], 2);
  // the sides slid by 0.003: at the same state the stress stays at its limit, and going back
  // unloads along the stiffness instead of retracing the way out
  j.calc.commitFrictionState();
  EXPECT_NEAR(j.calc.slipDisplacement->data[0], 0.003, 1e-15);
  j.force(1.0);
  EXPECT_NEAR(j.calc.tangentialStress->data[0], 2, 1e-12);
  j.force(0.9);
  EXPECT_NEAR(j.calc.tangentialStress->data[0], 1000 * (0.0045 - 0.003), 1e-12);
  // out of contact the sides are free: the slip follows them and no stress is stored
  j.force(-1.0);
  j.calc.commitFrictionState();
  EXPECT_EQ(j.calc.slipDisplacement->data[0], -0.005);
  j.force(1.0);
  EXPECT_NEAR(j.calc.tangentialStress->data[0], 2, 1e-12);

  // Dahl keeps the displacement and its stress without the elastic part
  OnePoint dahl({0.01, 0, -0.1}, {2, 5, 3});
  dahl.calc.setContactModel(0, 100, {100});
  dahl.calc.setFrictionModel(1, {0.1, 100, 10, 0});
  dahl.force(1.0);
  const double tau = dahl.calc.tangentialStress->data[0];
  dahl.calc.commitFrictionState();
  EXPECT_EQ(dahl.calc.previousTangentialDisplacement->data[0], 0.01);
  EXPECT_NEAR(dahl.calc.previousTangentialStress->data[0], tau - 10 * 0.01, 1e-15);
  dahl.force(1.0);
  EXPECT_NEAR(dahl.calc.tangentialStress->data[0], tau, 1e-12);
}

TEST(CC_ModalForceCalculator, parallelLoopsMatchSerial) {
  // a team from this many points, two modes, a mix of contact, stick and slip
  const unsigned n = 100000, m = 2;
  std::vector<double> S(3 * n * m), P(3 * n * m), g0(n);
  for (unsigned r = 0; r < 3 * n * m; ++r) {
    S[r] = 0.01 * std::sin(0.37 * r);
    P[r] = std::cos(0.11 * r);
  }
  for (unsigned i = 0; i < n; ++i) g0[i] = 0.002 * (1 + std::sin(0.7 * i));
  tvtest::TempDir dir;
  const std::string path = writeSet(dir, simpleSet(n, m, S, P, g0));
  // per team, the results of the three laws; the data are read once per team
  std::vector<std::vector<std::vector<double>>> results;
  for (int threads : {1, 4}) {
    omp_set_num_threads(threads);
    CC_ModalForceCalculator calc;
    calc.parallelMinPoints = static_cast<int>(n);
    // a full team however loaded the machine is
    omp_set_dynamic(0);
    calc.readContactData(path);
    ASSERT_TRUE(calc.isDataRead) << calc.errorText;
    results.emplace_back();
    for (int law = 0; law < 3; ++law) {
      calc.setContactModel(law, 1e4, {1e4, law == 2 ? -1e-3 : 50});
      calc.setFrictionModel(0, {0.3, 1e5, 1, 0});
      MBM_DenseStandAloneVector q(m, 0.0), f(m, 0.0);
      q.data[0] = -0.7;
      q.data[1] = 0.4;
      calc.computeModalContactForces(q, f);
      std::vector<double> all(f.data, f.data + m);
      all.insert(all.end(), calc.pressure->data, calc.pressure->data + n);
      all.insert(all.end(), calc.tangentialStress->data, calc.tangentialStress->data + 2 * n);
      results.back().push_back(all);
    }
  }
  for (int law = 0; law < 3; ++law) EXPECT_EQ(results[0][law], results[1][law]) << "law " << law;
  omp_set_num_threads(omp_get_num_procs());
  omp_set_dynamic(1);
}

TEST(CC_ModalForceCalculator, jacobianInClosedForm) {
  // linear law, one point in contact: J = P_N c0 Phi_N = 3 c0 2
  OnePoint normal({0, 0, 2}, {0, 0, 3});
  normal.calc.setContactModel(0, 7, {7});
  normal.force(-1.0);
  double J = 0;
  normal.calc.computeNormalJacobian(&J);
  EXPECT_DOUBLE_EQ(J, 6 * 7);
  normal.force(1.0);  // out of contact
  normal.calc.computeNormalJacobian(&J);
  EXPECT_EQ(J, 0.0);

  // Coulomb at p = -10 (c0 = 100, gap -0.1), f0 = 0.2, f1 = 1000, f2 = 10: d = 2
  struct Case {
    const char* what;
    int code;
    double ut1, ut2;
    double J;
  };
  const double c0 = 100, f0 = 0.2, f1 = 1000, f2 = 10;
  const Case cases[] = {
      // both directions stick: each adds (f1 + f2) P_T Phi_T
      {"stick", 0, 0.001, -0.001, 3 * c0 * -0.1 + (f1 + f2) * (2 * 0.001 + 5 * -0.001)},
      // both slide: f2 P_T Phi_T and the limit's slope f0 sign(trial) sign(p) c0 through Phi_N
      {"slide", 0, 0.005, -0.004,
       3 * c0 * -0.1 + f2 * (2 * 0.005 + 5 * -0.004) +
           (2 * f0 * 1 * -1 * c0 * -0.1 + 5 * f0 * -1 * -1 * c0 * -0.1)},
      {"no law", 100, 0.005, -0.004, 3 * c0 * -0.1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OnePoint j({c.ut1, c.ut2, -0.1}, {2, 5, 3});
    j.calc.setContactModel(0, c0, {c0});
    j.calc.setFrictionModel(c.code, {f0, f1, f2, 0});
    j.force(1.0);
    j.calc.computeNormalJacobian(&J);
    EXPECT_NEAR(J, c.J, 1e-10);
  }
}

TEST(CC_ModalForceCalculator, jacobianMatchesFiniteDifferences) {
  // three points, two modes, away from the kinks of the laws
  const unsigned n = 3, m = 2;
  const std::vector<double> S = {0.004,  -0.002, 0.003,  0.001,  -0.05, 0.02,   //
                                 -0.003, 0.005,  0.002,  -0.001, -0.04, -0.03,  //
                                 0.002,  0.001,  -0.004, 0.006,  -0.06, 0.01};
  const std::vector<double> P = {1.0, -0.5, 0.3,  2.0, -1.5, 0.7,  0.2, 1.1, -0.8,
                                 0.4, 1.3,  -0.6, 0.9, 0.5,  -1.2, 0.8, 2.2, -0.3};
  struct Case {
    const char* what;
    int contact, friction;
    double c1;
  };
  const Case cases[] = {{"linear, no friction", 0, -1, 0},
                        {"exponential, Coulomb", 1, 0, 20},
                        {"quadratic-linear, Coulomb", 2, 0, -0.02},
                        {"linear, no law", 0, 100, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tvtest::TempDir dir;
    CC_ModalForceCalculator calc;
    calc.readContactData(writeSet(dir, simpleSet(n, m, S, P, {0.001, 0.0, 0.002})));
    ASSERT_TRUE(calc.isDataRead) << calc.errorText;
    calc.setContactModel(c.contact, 1e3, {1e3, c.c1});
    if (c.friction >= 0) calc.setFrictionModel(c.friction, {0.3, 2e3, 5, 0});
    auto force = [&](const double* x, double* y) {
      MBM_DenseStandAloneVector q(m), f(m);
      for (unsigned r = 0; r < m; ++r) q.data[r] = x[r];
      calc.computeModalContactForces(q, f);
      for (unsigned r = 0; r < m; ++r) y[r] = f.data[r];
    };
    const std::vector<double> q0 = {0.8, 0.6};
    const std::vector<double> numeric = tvtest::centralJacobian(force, q0, m, 1e-6);
    std::vector<double> y(m), J(m * m);
    force(q0.data(), y.data());
    // the state of this evaluation: two points in contact, one sliding direction at least
    ASSERT_LT(calc.gap->data[0], 0.0);
    ASSERT_LT(calc.gap->data[1], 0.0);
    calc.computeNormalJacobian(J.data());
    EXPECT_TRUE(tvtest::compareJacobian(J.data(), numeric, m, m, 1e-6, 1e-6));
  }
}

}  // namespace
