/*
 * Checks the flexible body with modal coordinates by comparing its Jacobian pieces with central
 * differences of its own force vectors. A small beam file is written once and shared by the tests;
 * Bench builds a body from it, owns the state vectors and fixes the order of calls: commons first,
 * then the mass matrix, and for the Jacobian updateForJacobian before the pieces. Helper functions
 * spread the blocks of a piece over one column-major matrix of size 7 + n and compare it group by
 * group. The remaining tests look at the parameter keys and at the block pattern that the two
 * flags select.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "IO_DataModelBlock.h"
#include "MBM_DenseSubVector.h"
#include "MBS_FlexBody_Full.h"
#include "MBS_FlexBody_Full_Commons.h"
#include "MBS_FlexBody_Full_Parameter.h"
#include "MBS_GeneralBodyBodyMatrix.h"
#include "MBS_General_CqT.h"
#include "MBS_ModelConstraintDofVector.h"
#include "MBS_ModelPhysicalDofVector.h"
#include "TV_BeamMtx.h"
#include "TV_FiniteDifference.h"
#include "TV_TempDir.h"

namespace {

struct Flags {
  const char* label;
  bool itf, quadratic;
};

// gtest finds this overload by argument-dependent lookup and prints the label instead of the raw
// bytes.
void PrintTo(const Flags& f, std::ostream* os) { *os << f.label; }

std::unique_ptr<IO_DataModelBlock> flexBlock(const std::string& path, bool itf, bool quadratic,
                                             const std::string& damping = "0.02") {
  auto block = std::make_unique<IO_DataModelBlock>("Body", "body-1", "Body1", "");
  block->setSubName("MBS_FlexBody_Full");
  block->addKeyValue("Is_Itf_active", itf ? "yes" : "no");
  block->addKeyValue("Is_QuadraticTermOF_Itt_active", quadratic ? "Yes" : "no");
  block->addKeyValue("Path2MtxFile", path);
  block->addKeyValue("LocationCenterMass", "0.5, -0.2, 1.0");
  block->addKeyValue("OrientationPAI", "0, 1, 0, -1, 0, 0, 0, 0, 1");
  block->addKeyValue("InitialVelocityVector", "1.0, 2.0, 3.0");
  block->addKeyValue("InitialOmegaVector", "0.0, 0.0, 2.0");
  block->addKeyValue("GlobalDampingFactor", damping);
  return block;
}

// a short free-free beam, four modes; cached per process
const std::string& beamFile() {
  // dir is static as path is and is constructed first, so it outlives the cached name that points
  // into it.
  static tvtest::TempDir dir;
  static std::string path;
  // An empty path marks the first call; later calls return the name without writing the file
  // again.
  if (path.empty()) {
    tvtest::BeamSpec spec;
    spec.elements = 8;
    spec.lumpedMass = true;
    path = dir.file("beam.mtx");
    tvtest::writeBeamMtx(tvtest::buildBeamModel(spec), path, tvtest::MtxStorage::FullRows, false);
  }
  return path;
}

// the whole (7 + n) x (7 + n) matrix of a piece, column-major; absent blocks are zero
std::vector<double> dense(const MBS_GeneralBodyBodyMatrix* piece, unsigned n) {
  // With n = 4, N is 11: entry (1, 2) of the rr block lands in row 4, column 5, at index 4 + 11 *
  // 5 = 59.
  const unsigned N = 7 + n, offset[3] = {0, 3, 7};
  std::vector<double> out(N * N, 0.0);
  for (unsigned r = 0; r < 3; ++r)
    for (unsigned c = 0; c < 3; ++c) {
      const MBM_DenseStandAloneMatrix* B = piece->blocks[r][c];
      if (B == nullptr) continue;
      // Entries are read through getValue because a block may be of a diagonal or symmetric matrix
      // class, whose data layout need not be the dense one.
      for (unsigned j = 0; j < B->numCols; ++j)
        for (unsigned i = 0; i < B->numRows; ++i)
          out[(offset[r] + i) + N * (offset[c] + j)] = B->getValue(i, j);
    }
  return out;
}

// compares block by block (groups t, r, f of rows and columns), each block with an absolute
// tolerance relative to its own largest entry, so that small modal blocks are checked too
::testing::AssertionResult compareBlocks(const std::vector<double>& analytic,
                                         const std::vector<double>& numeric, unsigned n,
                                         unsigned cols) {
  // The fourth offset closes the last group. With cols equal to 1 the arrays are force vectors,
  // split by rows alone; otherwise N columns are expected.
  const unsigned N = 7 + n, offset[4] = {0, 3, 7, 7 + n};
  const unsigned colGroups = cols == 1 ? 1 : 3;
  for (unsigned r = 0; r < 3; ++r)
    for (unsigned c = 0; c < colGroups; ++c) {
      const unsigned c0 = cols == 1 ? 0 : offset[c], c1 = cols == 1 ? 1 : offset[c + 1];
      std::vector<double> a, x;
      double scale = 0.0;
      for (unsigned j = c0; j < c1; ++j)
        for (unsigned i = offset[r]; i < offset[r + 1]; ++i) {
          a.push_back(analytic[i + N * j]);
          x.push_back(numeric[i + N * j]);
          scale = std::max(scale, std::fabs(numeric[i + N * j]));
        }
      // The tiny addend keeps the tolerance above zero for a block whose numeric entries are all
      // zero.
      auto result = tvtest::compareJacobian(a.data(), x, offset[r + 1] - offset[r], c1 - c0, 1e-6,
                                            1e-6 * scale + 1e-300);
      if (!result) return result << " in block (" << r << ", " << c << ")";
    }
  return ::testing::AssertionSuccess();
}

// A body with its own data block, dof vectors and multiplier. The number of modes is read from the
// constructed body, so the vectors can be sized after the body exists and not before.
struct Bench {
  explicit Bench(const Flags& f) : block(flexBlock(beamFile(), f.itf, f.quadratic)) {
    body = std::make_unique<MBS_FlexBody_Full>(block.get(), nullptr, 0);
    n = body->numFlexDof;
    const std::vector<unsigned> t{3}, r{4}, fl{n};
    q = std::make_unique<MBS_ModelPhysicalDofVector>(t, r, fl);
    qd = std::make_unique<MBS_ModelPhysicalDofVector>(t, r, fl);
    qdd = std::make_unique<MBS_ModelPhysicalDofVector>(t, r, fl);
    out = std::make_unique<MBS_ModelPhysicalDofVector>(t, r, fl);
  }
  // a state with Euler parameters away from unit length and modal coordinates that change the
  // inertia tensor by some per cent
  void setState() {
    // The squared length of e is 0.81 + 0.09 + 0.25 + 0.04 = 1.19, so a formula that holds for
    // unit length alone shows up in the comparisons.
    const double e[4] = {0.9, -0.3, 0.5, 0.2}, ed[4] = {0.4, 0.7, -0.5, 0.3},
                 edd[4] = {-0.6, 0.2, 0.8, -0.1};
    for (unsigned i = 0; i < 3; ++i) {
      q->wholeVector->data[i] = 0.1 * (i + 1);
      qd->wholeVector->data[i] = -0.3 * i;
      qdd->wholeVector->data[i] = 0.2;
    }
    for (unsigned k = 0; k < 4; ++k) {
      q->wholeVector->data[3 + k] = e[k];
      qd->wholeVector->data[3 + k] = ed[k];
      qdd->wholeVector->data[3 + k] = edd[k];
    }
    const double scale = modalScale();
    for (unsigned i = 0; i < n; ++i) {
      q->wholeVector->data[7 + i] = scale * (0.8 - 0.5 * i);
      qd->wholeVector->data[7 + i] = scale * (0.6 + 0.3 * i) * 20.0;
      qdd->wholeVector->data[7 + i] = scale * (-0.4 + 0.7 * i) * 50.0;
    }
  }
  // modal amplitude of a tip deflection of about 2 % of the length: .Mred = diag(1/omega^2)
  // after the conversion, so the coordinates are omega times the mass-normalised ones
  double modalScale() const {
    const auto& p = *body->flexParameter;
    // With Mred(0,0) = 1/omega^2 the root equals omega times sqrt(mass).
    return 0.02 * std::sqrt(p.mass / p.Mred->getValue(0, 0));
  }
  // Commons come first, then the mass matrix; the inertia forces are asked for after both.
  void evaluate() {
    body->commons->update(body->parameter, 0.0, q.get(), qd.get(), qdd.get());
    body->massMatrix->update(0.0, q.get(), qd.get(), qdd.get(), nullptr);
  }
  // The pieces are updated after updateForJacobian, in the order of pieceList, which starts with
  // the mass matrix again. lambda must be set beforehand, since it is passed on to the pieces.
  void evaluateForJacobian() {
    evaluate();
    body->commons->updateForJacobian(body->parameter, 0.0, q.get(), qd.get(), qdd.get());
    for (MBS_GeneralBodyBodyMatrix* piece : body->pieceList)
      piece->update(0.0, q.get(), qd.get(), qdd.get(), &lambda);
  }
  std::vector<double> get(const MBS_ModelPhysicalDofVector& v) const {
    return std::vector<double>(v.wholeVector->data, v.wholeVector->data + 7 + n);
  }
  void set(MBS_ModelPhysicalDofVector& v, const double* x) {
    std::copy(x, x + 7 + n, v.wholeVector->data);
  }

  std::unique_ptr<IO_DataModelBlock> block;
  std::unique_ptr<MBS_FlexBody_Full> body;
  unsigned n = 0;
  std::unique_ptr<MBS_ModelPhysicalDofVector> q, qd, qdd, out;
  // A single multiplier for the one normalisation constraint of the body.
  MBS_ModelConstraintDofVector lambda{std::vector<unsigned>{1}, std::vector<unsigned>{}};
};

// The block pattern test picks the first three by index, so their order matters.
const Flags flagSets[] = {{"plain", false, false},
                          {"itf", true, false},
                          {"quadratic", false, true},
                          {"both", true, true}};

}  // namespace

class FlexPiecesByDifferences : public ::testing::TestWithParam<Flags> {};

// every piece against central differences of the body's own quantities, and the
// velocity-inertia vector against the kinetic energy T = 1/2 qd^T M(q) qd:
// Qv = dT/dq - (d(M qd)/dq) qd
TEST_P(FlexPiecesByDifferences, PiecesMatchDerivatives) {
  Bench b(GetParam());
  // Stops here if the body was refused, since the code below uses its parameter and pieces.
  ASSERT_EQ(b.body->errorString, "");
  ASSERT_EQ(b.n, 4u);
  b.setState();
  const unsigned N = 7 + b.n;
  // Copies of the base state: the lambdas below write their arguments into the bench and leave its
  // vectors at the last difference point.
  const std::vector<double> q0 = b.get(*b.q), qd0 = b.get(*b.qd), qdd0 = b.get(*b.qdd);

  // y = M(x) v: the inertia force function is given v in the place of the accelerations.
  auto massTimes = [&](const double* x, const std::vector<double>& v, double* y) {
    b.set(*b.q, x);
    b.evaluate();
    MBS_ModelPhysicalDofVector vv(*b.qd);
    std::copy(v.begin(), v.end(), vv.wholeVector->data);
    b.body->getAccInertiaForces(&vv, b.out.get());
    std::copy(b.out->wholeVector->data, b.out->wholeVector->data + N, y);
  };
  auto Qv = [&](const double* x, const double* xd, double* y) {
    b.set(*b.q, x);
    b.set(*b.qd, xd);
    b.evaluate();
    b.body->getVelInertiaForces(b.q.get(), b.qd.get(), b.out.get());
    std::copy(b.out->wholeVector->data, b.out->wholeVector->data + N, y);
  };

  // Qv from the kinetic energy
  auto kinetic = [&](const double* x, double* y) {
    std::vector<double> Mv(N);
    massTimes(x, qd0, Mv.data());
    y[0] = 0.0;
    for (unsigned i = 0; i < N; ++i) y[0] += 0.5 * qd0[i] * Mv[i];
  };
  const std::vector<double> dT = tvtest::centralJacobian(kinetic, q0, 1);
  const std::vector<double> dMqd =
      tvtest::centralJacobian([&](const double* x, double* y) { massTimes(x, qd0, y); }, q0, N);
  // One coordinate as an example, M = q^2: dT/dq = q v^2 and (d(M v)/dq) v = 2 q v^2, so Qv = -q
  // v^2; at q = 3, v = 2 that is 12 - 24 = -12.
  std::vector<double> expected(N), qv(N);
  for (unsigned i = 0; i < N; ++i) {
    expected[i] = dT[i];
    for (unsigned j = 0; j < N; ++j) expected[i] -= dMqd[i + N * j] * qd0[j];
  }
  Qv(q0.data(), qd0.data(), qv.data());
  EXPECT_TRUE(compareBlocks(qv, expected, b.n, 1));

  // Restores the base state before the pieces are evaluated, as the difference runs write to it.
  b.set(*b.q, q0.data());
  b.set(*b.qd, qd0.data());
  b.lambda.wholeVector->data[0] = 0.7;
  b.evaluateForJacobian();
  // Dense copies are taken at once, because the difference runs that follow evaluate the body
  // again at other states.
  const auto MQdd = dense(b.body->MQdd_q, b.n), Qq = dense(b.body->Qvv_q, b.n),
             Qqd = dense(b.body->Qvv_qd, b.n), CqLi = dense(b.body->CqLi_q, b.n),
             K = dense(b.body->Kq_q, b.n), D = dense(b.body->Dqd_qd, b.n);
  EXPECT_TRUE(compareBlocks(
      MQdd,
      tvtest::centralJacobian([&](const double* x, double* y) { massTimes(x, qdd0, y); }, q0, N),
      b.n, N));
  EXPECT_TRUE(compareBlocks(
      Qq, tvtest::centralJacobian([&](const double* x, double* y) { Qv(x, qd0.data(), y); }, q0, N),
      b.n, N));
  EXPECT_TRUE(compareBlocks(
      Qqd,
      tvtest::centralJacobian([&](const double* x, double* y) { Qv(q0.data(), x, y); }, qd0, N),
      b.n, N));

  // elastic and damping forces and their Jacobian pieces
  b.set(*b.q, q0.data());
  b.set(*b.qd, qd0.data());
  // These two forces are read without evaluate: the elastic ones are computed from q, the damping
  // ones from qd.
  auto elastic = [&](const double* x, double* y) {
    b.set(*b.q, x);
    b.body->getElasticForces(b.q.get(), b.out.get());
    std::copy(b.out->wholeVector->data, b.out->wholeVector->data + N, y);
  };
  auto damping = [&](const double* x, double* y) {
    b.set(*b.qd, x);
    b.body->getDampingForces(b.qd.get(), b.out.get());
    std::copy(b.out->wholeVector->data, b.out->wholeVector->data + N, y);
  };
  EXPECT_TRUE(
      tvtest::compareJacobian(K.data(), tvtest::centralJacobian(elastic, q0, N), N, N, 1e-9, 1e-9));
  EXPECT_TRUE(tvtest::compareJacobian(D.data(), tvtest::centralJacobian(damping, qd0, N), N, N,
                                      1e-9, 1e-9));

  // normalisation constraint: C_q^T = 2 e, its rate 2 ed, d(C_q^T lambda)/dq = 2 lambda I
  b.set(*b.q, q0.data());
  b.body->innerCqT->update(0.0, b.q.get(), b.qd.get(), b.qdd.get());
  b.body->innerCqTdT->update(0.0, b.q.get(), b.qd.get(), b.qdd.get());
  for (unsigned k = 0; k < 4; ++k) {
    EXPECT_DOUBLE_EQ(b.body->innerCqT->blocks[1]->data[k], 2.0 * q0[3 + k]);
    EXPECT_DOUBLE_EQ(b.body->innerCqTdT->blocks[1]->data[k], 2.0 * qd0[3 + k]);
    // (3 + k) * (N + 1) is the index of the diagonal entry in row 3 + k, 36 for k = 0 and N = 11;
    // its value is 2 * 0.7 = 1.4.
    EXPECT_DOUBLE_EQ(CqLi[(3 + k) * (N + 1)], 1.4);
  }
  // The constraint involves e alone, so there are no translational and flexible blocks.
  EXPECT_EQ(b.body->innerCqT->blocks[0], nullptr);
  EXPECT_EQ(b.body->innerCqT->blocks[2], nullptr);
}

INSTANTIATE_TEST_SUITE_P(MBS_FlexBody_Full, FlexPiecesByDifferences, ::testing::ValuesIn(flagSets),
                         [](const ::testing::TestParamInfo<Flags>& info) {
                           return info.param.label;
                         });

// the keys of the parameter: damping lists, flags, the key that stops the reading early, and
// what the loaded data hold
TEST(MBS_FlexBody_Full_Parameter, KeysAndLoadedData) {
  struct Case {
    const char* title;
    std::string key, value;       // one key changed ("" value: removed)
    std::vector<double> damping;  // expected factors of modes 0..3; empty: refused
    std::string text;             // part of the error text when refused
  } cases[] = {
      {"one factor for all modes", "GlobalDampingFactor", "0.05", {0.05, 0.05, 0.05, 0.05}, ""},
      {"the last factor repeats", "GlobalDampingFactor", "0.01,0.02", {0.01, 0.02, 0.02, 0.02}, ""},
      {"blanks around factors",
       "GlobalDampingFactor",
       " 0.02, 0.03,0.05",
       {0.02, 0.03, 0.05, 0.05},
       ""},
      {"an empty factor",
       "GlobalDampingFactor",
       "0.02,,0.03",
       {},
       "ERROR: GlobalDampingFactor <0.02,,0.03> is not a list of numbers!\n"},
      {"a flag in another case", "Is_Itf_active", "YES", {0.02, 0.02, 0.02, 0.02}, ""},
      {"a flag that is no boolean", "Is_Itf_active", "true", {}, "Is_Itf_active"},
      {"no file key", "Path2MtxFile", "", {}, "Path2MtxFile"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    auto block = flexBlock(beamFile(), false, false);
    if (c.key == "Path2MtxFile") {
      // the location is missing as well, and not reported: the reading stopped before it
      block = std::make_unique<IO_DataModelBlock>("Body", "body-1", "Body1", "");
      block->addKeyValue("Is_Itf_active", "no");
      block->addKeyValue("Is_QuadraticTermOF_Itt_active", "no");
    } else {
      block->setValue(c.key, c.value);
    }
    MBS_FlexBody_Full body(block.get(), nullptr, 0);
    // A refused block leaves parameter and mass matrix null, so the case has to end before the
    // parameter is dereferenced.
    if (c.damping.empty()) {
      EXPECT_NE(body.errorString.find(c.text), std::string::npos) << body.errorString;
      EXPECT_EQ(body.errorString.find("LocationCenterMass"), std::string::npos);
      EXPECT_EQ(body.parameter, nullptr);
      EXPECT_EQ(body.massMatrix, nullptr);
      continue;
    }
    ASSERT_EQ(body.errorString, "");
    const MBS_FlexBody_Full_Parameter& p = *body.flexParameter;
    ASSERT_EQ(p.numModes, 4u);
    for (unsigned i = 0; i < 4; ++i) {
      // D_ii = 2 zeta_i omega_i M_ii
      const double omega = p.angularFrequencies->data[i];
      EXPECT_NEAR(p.Dred->getValue(i, i) / (2.0 * omega * p.Mred->getValue(i, i)), c.damping[i],
                  1e-12);
      EXPECT_DOUBLE_EQ(omega, 6.283185307179586 * p.mtxContent->modes->frequencies->data[i]);
    }
    // The quadratic switch is "no" in these cases, and both Wff matrices are expected to be null;
    // Wtf follows the other switch.
    EXPECT_EQ(p.Wff, nullptr);
    EXPECT_EQ(p.Wff2, nullptr);
    EXPECT_EQ(p.Wtf != nullptr, p.isItfActive);
    // the beam's mass, rho A L, is the mass gravity and the mass piece take
    EXPECT_NEAR(body.getMass(), 7850.0 * 2.0e-4 * 1.0, 1e-9);
    EXPECT_DOUBLE_EQ(body.massMatrix->blocks[0][0]->getValue(1, 1), body.getMass());
  }
}

// the piece list and the blocks each piece holds, by flags
TEST(MBS_FlexBody_Full, PieceListAndBlocks) {
  const char* names[7] = {"MBS_FlexBody_Full_MassMatrix", "MBS_FlexBody_Full_MQdd_q",
                          "MBS_FlexBody_Full_Qvv_q",      "MBS_FlexBody_Full_Qvv_qd",
                          "MBS_FlexBody_Full_CqLi_q",     "MBS_FlexBody_Full_Kq_q",
                          "MBS_FlexBody_Full_Dqd_qd"};
  // present blocks, row-major tt, tr, tf, rt, rr, rf, ft, fr, ff; per flag set
  struct Case {
    Flags flags;
    // Character k stands for block row k / 3 and column k % 3: "000011010" has rr, rf and fr. The
    // strings come in the order of names.
    const char* present[7];
  } cases[] = {
      {flagSets[0],
       {"100010001", "000011000", "000011010", "000011010", "000010000", "000001011", "000001011"}},
      {flagSets[1],
       {"100011011", "000011011", "000011010", "000011011", "000010000", "000001011", "000001011"}},
      {flagSets[2],
       {"100010001", "000011000", "000011011", "000011010", "000010000", "000001011", "000001011"}},
  };
  // Against the plain set, itf adds rf and fr to the mass matrix, and quadratic adds ff to Qvv_q.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags.label);
    // The bench is used as constructed, with no state and no update: the block pattern is already
    // there once the body is built.
    Bench b(c.flags);
    ASSERT_EQ(b.body->pieceList.size(), 7u);
    for (unsigned p = 0; p < 7; ++p) {
      EXPECT_EQ(b.body->pieceList[p]->getClassName(), names[p]);
      for (unsigned k = 0; k < 9; ++k)
        EXPECT_EQ(b.body->pieceList[p]->blockList[k] != nullptr, c.present[p][k] == '1')
            << p << " " << k;
    }
    // The modal mass and stiffness blocks are of a diagonal class and the rotational mass block of
    // a symmetric one, so code that reads them cannot assume a general dense block.
    EXPECT_EQ(b.body->massMatrix->blocks[2][2]->getClassName(), "MBM_DiagonalDenseMatrix");
    EXPECT_EQ(b.body->massMatrix->blocks[1][1]->getClassName(), "MBM_SymmetricDenseMatrix");
    EXPECT_EQ(b.body->Kq_q->blocks[2][2]->getClassName(), "MBM_DiagonalDenseMatrix");
    EXPECT_EQ(b.body->stiffnessMatrix->blocks[2][2]->getClassName(), "MBM_DiagonalDenseMatrix");
    EXPECT_EQ(b.body->isRigidBody(), false);
  }
}
