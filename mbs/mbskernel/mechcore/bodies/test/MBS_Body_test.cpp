/*
 * Checks the general body class and its commons against values worked out by hand or by finite
 * differences. The parameterised cases feed data blocks to the constructor and read back name,
 * flag and error text; further tests look at layout, mass and initial data. The piece tests hang a
 * hand-filled block matrix on a body and compare its products with a plain loop. The commons tests
 * write e and ed into dof vectors, call update, then formLaterTerms where later terms are read,
 * and compare with formulas written out in place. Matrix data are read as column-major.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "IO_DataModelBlock.h"
#include "MBM_DenseSubVector.h"
#include "MBS_Body.h"
#include "MBS_BodyCommons.h"
#include "MBS_BodyParameter.h"
#include "MBS_GeneralBodyBodyMatrix.h"
#include "MBS_ModelPhysicalDofVector.h"
#include "TV_FiniteDifference.h"

namespace {

// Block row and column index of the translational, rotational and flexible coordinate groups.
enum { T = 0, R = 1, F = 2 };

IO_DataModelBlock bodyBlock() { return IO_DataModelBlock("Body", "body-1", "Body1", ""); }

// Column-major access: entry (1, 2) of a 3 x 4 matrix is data[1 + 2 * 3] = data[7]. The indices
// are not range-checked.
double& at(MBM_DenseMatrix* M, unsigned i, unsigned j) { return M->data[i + j * M->numRows]; }

// sub-vector values of a dof vector
std::vector<double> values(const MBM_DenseVector* v) {
  // A null vector gives an empty result, so a comparison with expected values fails instead of
  // dereferencing null.
  return v ? std::vector<double>(v->data, v->data + v->size) : std::vector<double>();
}

// Covers the values of the whole model, not of one body: first 0.5 and step 0.25 give 0.5, 0.75,
// 1.0 and so on; step 0 gives a constant.
void fillWhole(MBS_ModelPhysicalDofVector& v, double first, double step) {
  for (unsigned i = 0; i < v.getNumOfDof(); ++i) v.wholeVector->data[i] = first + step * i;
}

// rotational sub-vector of body 0 := x
void setRot(MBS_ModelPhysicalDofVector& v, const double* x) {
  for (unsigned i = 0; i < 4; ++i) v.rotationalViews[0]->data[i] = x[i];
}

}  // namespace

// ---- keys and construction ----

struct BodyKeyCase {
  // Becomes the suffix of the test name, so it has to be unique and made of letters, digits or
  // underscores.
  const char* label;
  std::string blockName;
  std::vector<std::pair<std::string, std::string>> keys;
  std::string name;
  bool regard;
  bool error;
};

class BodyKeys : public ::testing::TestWithParam<BodyKeyCase> {};

// Builds a block from the case, constructs a body from it and compares what the constructor took
// over. A rejected flag value must leave the default true in place and must not lose the name,
// which the last case shows with "maybe" and "b".
TEST_P(BodyKeys, NameRegardFlagAndErrors) {
  const BodyKeyCase& c = GetParam();
  IO_DataModelBlock block("Body", "body-1", c.blockName, "");
  for (const auto& kv : c.keys) block.addKeyValue(kv.first, kv.second);
  MBS_Body body(&block, nullptr, 0, 0);
  EXPECT_EQ(body.name, c.name);
  EXPECT_EQ(body.regardVelocityInertiaForcesInsideJacobian, c.regard);
  if (c.error) {
    // the block's whole error report: header, then the reader's text
    EXPECT_EQ(body.errorString, block.getErrorString());
    EXPECT_NE(body.errorString.find("RegardVelocityInertiaForcesInsideJacobian"),
              std::string::npos);
  } else {
    EXPECT_EQ(body.errorString, "");
  }
}

INSTANTIATE_TEST_SUITE_P(
    MBS_Body, BodyKeys,
    ::testing::Values(BodyKeyCase{"defaults", "", {}, "noName", true, false},
                      // the reader has moved the "BodyName" line into the block's name
                      BodyKeyCase{"blockName", "Wheel Left", {}, "Wheel Left", true, false},
                      // a "Label" line before it named the block; the key stays and names the body
                      BodyKeyCase{"keyOverLabel", "lbl", {{"BodyName", "Hub"}}, "Hub", true, false},
                      BodyKeyCase{"regardNo",
                                  "",
                                  {{"RegardVelocityInertiaForcesInsideJacobian", "no"}},
                                  "noName",
                                  false,
                                  false},
                      BodyKeyCase{"regardYesUpper",
                                  "",
                                  {{"RegardVelocityInertiaForcesInsideJacobian", "YES"}},
                                  "noName",
                                  true,
                                  false},
                      BodyKeyCase{"regardInvalid",
                                  "",
                                  {{"BodyName", "b"},
                                   {"RegardVelocityInertiaForcesInsideJacobian", "maybe"}},
                                  "b",
                                  true,
                                  true}),
    [](const ::testing::TestParamInfo<BodyKeyCase>& info) {
      return std::string(info.param.label);
    });

// Body index 5 with two flexible coordinates: the initial vectors hold 3 + 4 + 2 = 9 zeros, and
// the pointers to parameter, commons and pieces start out null.
TEST(MBS_Body, LayoutAfterConstruction) {
  IO_DataModelBlock block = bodyBlock();
  MBS_Body body(&block, nullptr, 5, 2);
  EXPECT_EQ(body.getClassName(), "MBS_Body");
  EXPECT_EQ(body.bodyIndex, 5u);
  EXPECT_EQ(body.numTransDof, 3u);
  EXPECT_EQ(body.numRotDof, 4u);
  EXPECT_EQ(body.numFlexDof, 2u);
  EXPECT_EQ(body.numInnerConstraintDof, 1u);
  EXPECT_EQ(body.normalizationOffset, 0.0);
  EXPECT_EQ(values(&body.initialPositions), std::vector<double>(9, 0.0));
  EXPECT_EQ(values(&body.initialVelocities), std::vector<double>(9, 0.0));
  EXPECT_EQ(body.parameter, nullptr);
  EXPECT_EQ(body.commons, nullptr);
  EXPECT_EQ(body.massMatrix, nullptr);
  EXPECT_EQ(body.innerCqT, nullptr);
  EXPECT_TRUE(body.pieceList.empty());
  // actor registry: 200 slots, none used
  EXPECT_EQ(body.actorCapacity, 200u);
  EXPECT_TRUE(body.actors.empty());
  ASSERT_EQ(body.actorIDs.size(), 200u);
  for (std::size_t i = 0; i < 200; ++i) EXPECT_EQ(body.actorIDs[i], "-1");
  // Rigidity does not follow from the number of flexible coordinates here: this body has two and
  // still reports rigid.
  EXPECT_TRUE(body.isRigidBody());
  EXPECT_FALSE(body.isZeroInertiaRigidBody());
  body.setTimeOfLastSuccessfulStep(0.25);
  EXPECT_EQ(body.timeOfLastSuccessfulStep, 0.25);
}

// The body does not pass on its parameter's mass of 7 when its own class is the plain base class;
// getMass then gives 0.
TEST(MBS_Body, MassOnlyForTheKnownBodyClasses) {
  // a parameter that reports a mass, attached to a body of class "MBS_Body"
  struct HeavyParameter : MBS_BodyParameter {
    double getMass() const override { return 7.0; }
  };
  IO_DataModelBlock block = bodyBlock();
  MBS_Body body(&block, nullptr, 0, 0);
  HeavyParameter parameter;
  body.parameter = &parameter;
  EXPECT_EQ(body.getMass(), 0.0);
  // The parameter is declared after the body and so destroyed first; detaching it keeps the body
  // from holding a dangling pointer.
  body.parameter = nullptr;

  MBS_BodyParameter base;
  EXPECT_EQ(base.getClassName(), "MBS_BodyParameter");
  EXPECT_EQ(base.getMass(), 0.0);
  double out[6] = {1, 2, 3, 4, 5, 6};
  // The base version leaves the output array as it was, so the preset values survive.
  base.getInertiaComponents(out);
  EXPECT_EQ(out[0], 1.0);
  EXPECT_EQ(out[5], 6.0);
}

// Fills the initial state by hand, derives the frame from it and copies it into the model vectors.
// updateFrameFromState has to follow the filling because r0 and A0 are taken from the initial
// positions.
TEST(MBS_Body, InitialDataAndFrame) {
  IO_DataModelBlock block = bodyBlock();
  MBS_Body body(&block, nullptr, 1, 0);
  // r = (1, 2, 3), e = (1, 1, 0, 0) (not normalised), rates 10..16
  const double x[7] = {1, 2, 3, 1, 1, 0, 0};
  for (unsigned i = 0; i < 7; ++i) {
    body.initialPositions.data[i] = x[i];
    body.initialVelocities.data[i] = 10.0 + i;
  }
  body.updateFrameFromState();
  EXPECT_EQ(values(&body.r0), std::vector<double>({1, 2, 3}));
  // A(1, 1, 0, 0) with the 1 - 2(...) diagonal: [1, 0, 0; 0, -1, -2; 0, 2, -1]
  const double expectedA[9] = {1, 0, 0, 0, -1, 2, 0, -2, -1};
  // Normalising e first would give 0 on the last two diagonal places instead of -1, so these
  // values show that e is used as stored.
  for (unsigned k = 0; k < 9; ++k) EXPECT_EQ(body.A0.data[k], expectedA[k]) << k;

  // two rigid bodies: only body 1's part changes
  MBS_ModelPhysicalDofVector q({3, 3}, {4, 4}, {0, 0}), qd({3, 3}, {4, 4}, {0, 0});
  fillWhole(q, -1.0, 0.0);
  fillWhole(qd, -2.0, 0.0);
  body.copyInitialDataIntoPhysicalDofVector(&q, &qd);
  EXPECT_EQ(values(q.bodyViews[0]), std::vector<double>(7, -1.0));
  EXPECT_EQ(values(qd.bodyViews[0]), std::vector<double>(7, -2.0));
  EXPECT_EQ(values(q.bodyViews[1]), std::vector<double>(x, x + 7));
  EXPECT_EQ(values(qd.bodyViews[1]), std::vector<double>({10, 11, 12, 13, 14, 15, 16}));
}

// ---- body operations on the pieces ----

// A flexible-shaped body (n = 2) at index 1 behind a rigid one, with hand-filled pieces.
class BodyPieceProducts : public ::testing::Test {
 protected:
  // block must be initialised before body, which takes its address, so the member order matters. x
  // and out hold 7 values for body 0 and 9 for the body under test.
  BodyPieceProducts()
      : block(bodyBlock()),
        body(&block, nullptr, 1, 2),
        piece(3, 4, 2, 3, 4, 2),
        x({3, 3}, {4, 4}, {0, 2}),
        out({3, 3}, {4, 4}, {0, 2}) {
    // every block entry distinct: block k, entry (i, j) = k + 0.1 i + 0.01 j
    for (unsigned k = 0; k < 9; ++k) {
      // Block 4, row 2, column 1 gets 1 + 4 + 0.2 + 0.01 = 5.21; a swapped index or a wrong block
      // therefore changes the product.
      MBM_DenseStandAloneMatrix* B = piece.blockList[k];
      for (unsigned i = 0; i < B->numRows; ++i)
        for (unsigned j = 0; j < B->numCols; ++j) at(B, i, j) = 1.0 + k + 0.1 * i + 0.01 * j;
    }
    // The body's own values start at index 7, that is at 0.5 + 7 * 0.25 = 2.25. The 99 in out
    // exposes entries that are left unwritten or written outside the body.
    fillWhole(x, 0.5, 0.25);
    fillWhole(out, 99.0, 0.0);
  }

  // the body's 9 values of op(P) x with the blocks a body operation uses
  std::vector<double> expected(bool transposed, const std::vector<std::pair<int, int>>& used) {
    const unsigned offset[3] = {0, 3, 7};
    std::vector<double> y(9, 0.0);
    const double* xb = x.bodyViews[1]->data;
    for (const auto& rc : used) {
      const MBM_DenseStandAloneMatrix* B = piece.blocks[rc.first][rc.second];
      // An absent block counts as zero, so the same reference serves after deleteBlock.
      if (B == nullptr) continue;
      for (unsigned i = 0; i < B->numRows; ++i)
        for (unsigned j = 0; j < B->numCols; ++j) {
          const double b = B->data[i + j * B->numRows];
          // Transposed, block (F, R) takes x from 7 + i and adds to y at 3 + j; untransposed it
          // takes x from 3 + j and adds to y at 7 + i.
          if (transposed)
            y[offset[rc.second] + j] += b * xb[offset[rc.first] + i];
          else
            y[offset[rc.first] + i] += b * xb[offset[rc.second] + j];
        }
    }
    return y;
  }

  IO_DataModelBlock block;
  MBS_Body body;
  // Declared after body and therefore destroyed before it, which is why the tests that attach it
  // reset the body's pointer at their end.
  MBS_GeneralBodyBodyMatrix piece;
  MBS_ModelPhysicalDofVector x, out;
};

// The mass matrix is applied to x as it stands, with five of the nine blocks taking part; body 0's
// values must stay at 99.
TEST_F(BodyPieceProducts, AccInertiaForcesUseTheDiagonalAndRotFlexBlocks) {
  body.massMatrix = &piece;
  body.getAccInertiaForces(&x, &out);
  // tr, tf, rt, ft are not used
  const std::vector<std::pair<int, int>> used = {{T, T}, {R, R}, {R, F}, {F, F}, {F, R}};
  std::vector<double> y = values(out.bodyViews[1]);
  std::vector<double> e = expected(false, used);
  for (unsigned i = 0; i < 9; ++i) EXPECT_NEAR(y[i], e[i], 1e-12) << i;
  EXPECT_EQ(values(out.bodyViews[0]), std::vector<double>(7, 99.0));

  // without the rr block the rotational part is M_rf x_f alone
  piece.deleteBlock(R, R);
  // out still holds the first result, so agreement also shows that the call overwrites and does
  // not add.
  body.getAccInertiaForces(&x, &out);
  y = values(out.bodyViews[1]);
  e = expected(false, used);
  for (unsigned i = 0; i < 9; ++i) EXPECT_NEAR(y[i], e[i], 1e-12) << i;
  body.massMatrix = nullptr;
}

// For w in x this forms MQdd_q^T w: the rotational result sums rr^T w_r and fr^T w_f, the flexible
// one ff^T w_f and rf^T w_r.
TEST_F(BodyPieceProducts, MqddDqTimesWIsTheTransposedProduct) {
  body.MQdd_q = &piece;
  body.getMqddDqTimesW(&x, &out);
  // translational part stays zero; tt, tr, tf, rt, ft are not used
  const std::vector<std::pair<int, int>> used = {{R, R}, {F, R}, {F, F}, {R, F}};
  std::vector<double> y = values(out.bodyViews[1]);
  std::vector<double> e = expected(true, used);
  for (unsigned i = 0; i < 9; ++i) EXPECT_NEAR(y[i], e[i], 1e-12) << i;
  EXPECT_EQ(y[0], 0.0);
  EXPECT_EQ(values(out.bodyViews[0]), std::vector<double>(7, 99.0));
  body.MQdd_q = nullptr;
}

TEST_F(BodyPieceProducts, MissingPiecesGiveZeros) {
  // a body without pieces (a zero-mass rigid body has no mass blocks) writes zeros only
  body.getAccInertiaForces(&x, &out);
  EXPECT_EQ(values(out.bodyViews[1]), std::vector<double>(9, 0.0));
  fillWhole(out, 99.0, 0.0);
  body.getMqddDqTimesW(&x, &out);
  EXPECT_EQ(values(out.bodyViews[1]), std::vector<double>(9, 0.0));
  EXPECT_EQ(values(out.bodyViews[0]), std::vector<double>(7, 99.0));
}

TEST_F(BodyPieceProducts, KinematicRightHandSideWithoutActors) {
  // null bbar changes nothing; without actors the body's part is zeroed
  body.updateForKinematicSolver(&x, nullptr);
  body.updateForKinematicSolver(&x, &out);
  EXPECT_EQ(values(out.bodyViews[1]), std::vector<double>(9, 0.0));
  EXPECT_EQ(values(out.bodyViews[0]), std::vector<double>(7, 99.0));
}

// ---- commons ----

class Commons : public ::testing::Test {
 protected:
  Commons() : block(bodyBlock()), body(&block, nullptr, 0, 0), commons(&body) {}

  // Puts e and ed into body 0 and runs the full update. Parameter and qdd are passed as null,
  // since the terms tested here depend on e and ed alone.
  void update(const double* e, const double* ed) {
    setRot(q, e);
    setRot(qd, ed);
    commons.update(nullptr, 0.0, &q, &qd, nullptr);
  }

  IO_DataModelBlock block;
  MBS_Body body;
  MBS_BodyCommons commons;
  MBS_ModelPhysicalDofVector q, qd;
};

TEST_F(Commons, IdentityOrientation) {
  const double e[4] = {1, 0, 0, 0}, ed[4] = {0, 0.5, 0, 0};
  update(e, ed);
  commons.formLaterTerms();
  EXPECT_EQ(commons.getClassName(), "MBS_BodyCommons");
  EXPECT_TRUE(commons.A.isIdentityMatrix());
  EXPECT_TRUE(commons.AT.isIdentityMatrix());
  // Gbar(1, 0, 0, 0) = [0, 1, 0, 0; 0, 0, 1, 0; 0, 0, 0, 1]
  for (unsigned i = 0; i < 3; ++i)
    for (unsigned j = 0; j < 4; ++j)
      EXPECT_EQ(at(&commons.Gbar2, i, j), j == i + 1 ? 2.0 : 0.0) << i << j;
  // omegaBar = 2 Gbar(e) ed, here 2 * 0.5 = 1 about the first axis.
  EXPECT_EQ(values(&commons.omegaBar), std::vector<double>({1, 0, 0}));
}

// The references are written out entry by entry, so the sign patterns of the matrices are tested
// too. e has squared length 0.87, so a hidden normalisation would show up.
TEST_F(Commons, TermsOfAGeneralState) {
  // e not normalised: the forms hold as written, without normalisation
  const double e[4] = {0.7, -0.3, 0.5, 0.2}, ed[4] = {0.4, 1.1, -0.6, 0.9};
  update(e, ed);
  commons.formLaterTerms();
  EXPECT_EQ(commons.e2, 0.5);
  EXPECT_EQ(commons.e1e3, -0.3 * 0.2);
  EXPECT_EQ(commons.ed3x2, 1.8);
  const double Gbar[3][4] = {
      {-e[1], e[0], e[3], -e[2]}, {-e[2], -e[3], e[0], e[1]}, {-e[3], e[2], -e[1], e[0]}};
  const double G[3][4] = {
      {-e[1], e[0], -e[3], e[2]}, {-e[2], e[3], e[0], -e[1]}, {-e[3], -e[2], e[1], e[0]}};
  const double GbarEd[3][4] = {{-ed[1], ed[0], ed[3], -ed[2]},
                               {-ed[2], -ed[3], ed[0], ed[1]},
                               {-ed[3], ed[2], -ed[1], ed[0]}};
  double w[3] = {0, 0, 0};
  for (unsigned i = 0; i < 3; ++i)
    for (unsigned j = 0; j < 4; ++j) {
      EXPECT_DOUBLE_EQ(at(&commons.Gbar2, i, j), 2 * Gbar[i][j]);
      EXPECT_DOUBLE_EQ(at(&commons.Gbar2T, j, i), 2 * Gbar[i][j]);
      EXPECT_DOUBLE_EQ(at(&commons.G2, i, j), 2 * G[i][j]);
      EXPECT_DOUBLE_EQ(at(&commons.GbarEd2, i, j), 2 * GbarEd[i][j]);
      EXPECT_DOUBLE_EQ(at(&commons.GbarEd2T, j, i), 2 * GbarEd[i][j]);
      // Summed up along the way as the reference for omegaBar: w[0] = 2 * (0.12 + 0.77 - 0.12 -
      // 0.45) = 0.64.
      w[i] += 2 * Gbar[i][j] * ed[j];
    }
  for (unsigned i = 0; i < 3; ++i) EXPECT_NEAR(commons.omegaBar.data[i], w[i], 1e-15);
  // omegaBarTilde v = omegaBar x v, zero diagonal
  const double W[3][3] = {{0, -w[2], w[1]}, {w[2], 0, -w[0]}, {-w[1], w[0], 0}};
  for (unsigned i = 0; i < 3; ++i)
    for (unsigned j = 0; j < 3; ++j) EXPECT_NEAR(at(&commons.omegaBarTilde, i, j), W[i][j], 1e-15);
  for (unsigned i = 0; i < 4; ++i)
    for (unsigned j = 0; j < 3; ++j) {
      double s = 0.0;
      for (unsigned k = 0; k < 3; ++k) s += 2 * Gbar[k][i] * W[k][j];
      EXPECT_NEAR(at(&commons.Gbar2TOmegaBarTilde, i, j), s, 1e-14) << i << j;
    }
  // A with the 1 - 2(...) diagonal, and its transpose
  const double A[3][3] = {{1 - 2 * (e[2] * e[2] + e[3] * e[3]), 2 * (e[1] * e[2] - e[0] * e[3]),
                           2 * (e[1] * e[3] + e[0] * e[2])},
                          {2 * (e[1] * e[2] + e[0] * e[3]), 1 - 2 * (e[1] * e[1] + e[3] * e[3]),
                           2 * (e[2] * e[3] - e[0] * e[1])},
                          {2 * (e[1] * e[3] - e[0] * e[2]), 2 * (e[2] * e[3] + e[0] * e[1]),
                           1 - 2 * (e[1] * e[1] + e[2] * e[2])}};
  for (unsigned i = 0; i < 3; ++i)
    for (unsigned j = 0; j < 3; ++j) {
      EXPECT_DOUBLE_EQ(at(&commons.A, i, j), A[i][j]);
      EXPECT_DOUBLE_EQ(at(&commons.AT, j, i), A[i][j]);
    }
}

// An angular velocity known in advance is checked in both frames. n has unit length, (4 + 9 + 36)
// / 49 = 1, and a turn about n leaves n unchanged, so both frames see phidot n.
TEST_F(Commons, AngularVelocityOfARotationAboutAFixedAxis) {
  // e(t) = (cos(phi/2), sin(phi/2) n) turning at phidot about n: omegaBar = phidot n in body
  // axes and, globally, 2 G(e) ed = A omegaBar = phidot n as well
  const double n[3] = {2.0 / 7.0, -3.0 / 7.0, 6.0 / 7.0};
  const double phi = 1.1, phidot = 0.8;
  const double c = std::cos(phi / 2), s = std::sin(phi / 2);
  const double e[4] = {c, s * n[0], s * n[1], s * n[2]};
  const double ed[4] = {-s * phidot / 2, c * phidot / 2 * n[0], c * phidot / 2 * n[1],
                        c * phidot / 2 * n[2]};
  update(e, ed);
  commons.formLaterTerms();
  for (unsigned i = 0; i < 3; ++i) {
    EXPECT_NEAR(commons.omegaBar.data[i], phidot * n[i], 1e-15);
    double global = 0.0;
    for (unsigned j = 0; j < 4; ++j) global += at(&commons.G2, i, j) * ed[j];
    EXPECT_NEAR(global, phidot * n[i], 1e-15);
  }
  // A is a proper rotation here: A^T A = I
  for (unsigned i = 0; i < 3; ++i)
    for (unsigned j = 0; j < 3; ++j) {
      double s2 = 0.0;
      for (unsigned k = 0; k < 3; ++k) s2 += at(&commons.A, k, i) * at(&commons.A, k, j);
      EXPECT_NEAR(s2, i == j ? 1.0 : 0.0, 1e-15);
    }
}

// omegaBar is linear in e and in ed, so central differences have no truncation error and tight
// tolerances hold.
TEST_F(Commons, AngularVelocityDerivatives) {
  // d(omegaBar)/d(ed) = 2 Gbar(e), d(omegaBar)/de = -2 Gbar(ed)
  const std::vector<double> e = {0.6, 0.2, -0.7, 0.4}, ed = {-0.3, 0.8, 0.1, 0.5};
  update(e.data(), ed.data());
  commons.formLaterTerms();
  // Copied before the differences start, because omegaOf calls update and overwrites the commons.
  std::vector<double> byEd(commons.Gbar2.data, commons.Gbar2.data + 12);
  std::vector<double> byE(commons.GbarEd2.data, commons.GbarEd2.data + 12);
  // Gbar(e) ed = -Gbar(ed) e, hence the minus sign.
  for (double& v : byE) v = -v;

  auto omegaOf = [this](const double* ee, const double* eed, double* w) {
    update(ee, eed);
    for (unsigned i = 0; i < 3; ++i) w[i] = commons.omegaBar.data[i];
  };
  EXPECT_TRUE(tvtest::compareJacobian(
      byEd,
      tvtest::centralJacobian([&](const double* v, double* w) { omegaOf(e.data(), v, w); }, ed, 3),
      3, 4, 1e-8, 1e-10));
  EXPECT_TRUE(tvtest::compareJacobian(
      byE,
      tvtest::centralJacobian([&](const double* v, double* w) { omegaOf(v, ed.data(), w); }, e, 3),
      3, 4, 1e-8, 1e-10));
}

// The second pass fails if formLaterTerms keeps results of the first state instead of noticing the
// new update.
TEST_F(Commons, LaterTermsAreFormedAgainAfterEveryFullUpdate) {
  // asked for at one state, then at another that the update wrote since
  const double e[2][4] = {{0.6, 0.2, -0.7, 0.4}, {0.1, 0.7, -0.2, 0.6}};
  const double ed[2][4] = {{-0.3, 0.8, 0.1, 0.5}, {0.3, 0.2, -0.9, 0.5}};
  for (unsigned s = 0; s < 2; ++s) {
    SCOPED_TRACE(s);
    update(e[s], ed[s]);
    commons.formLaterTerms();
    const double* x = e[s];
    const double* y = ed[s];
    const double G[3][4] = {
        {-x[1], x[0], -x[3], x[2]}, {-x[2], x[3], x[0], -x[1]}, {-x[3], -x[2], x[1], x[0]}};
    const double GbarEd[3][4] = {
        {-y[1], y[0], y[3], -y[2]}, {-y[2], -y[3], y[0], y[1]}, {-y[3], y[2], -y[1], y[0]}};
    for (unsigned i = 0; i < 3; ++i)
      for (unsigned j = 0; j < 4; ++j) {
        EXPECT_EQ(at(&commons.G2, i, j), 2 * G[i][j]);
        EXPECT_EQ(at(&commons.GbarEd2, i, j), 2 * GbarEd[i][j]);
        EXPECT_EQ(at(&commons.GbarEd2T, j, i), 2 * GbarEd[i][j]);
      }
  }
}

// A, e0 and e2e3 follow the new q, while omegaBar and the later terms stay with the last full
// update. After this call A and AT can therefore belong to different states.
TEST_F(Commons, RotationMatrixUpdateTouchesOnlyA) {
  const double e[4] = {0.6, 0.2, -0.7, 0.4}, ed[4] = {-0.3, 0.8, 0.1, 0.5};
  update(e, ed);
  const std::vector<double> omega = values(&commons.omegaBar);
  std::vector<double> AT(9);
  // The expected AT is formed from A now, because updateRotationMatrix is about to overwrite A.
  for (unsigned i = 0; i < 3; ++i)
    for (unsigned j = 0; j < 3; ++j) AT[j + 3 * i] = commons.A.data[i + 3 * j];
  const std::vector<double> B(commons.Gbar2.data, commons.Gbar2.data + 12);
  const double e1[4] = {1, 0, 0, 0};
  setRot(q, e1);
  commons.updateRotationMatrix(&q);
  EXPECT_TRUE(commons.A.isIdentityMatrix());
  EXPECT_EQ(commons.e0, 1.0);
  EXPECT_EQ(commons.e2e3, 0.0);
  EXPECT_EQ(values(&commons.omegaBar), omega);
  // the later terms, asked for only now, are still those of the full update
  commons.formLaterTerms();
  EXPECT_EQ(std::vector<double>(commons.AT.data, commons.AT.data + 9), AT);
  EXPECT_EQ(std::vector<double>(commons.Gbar2.data, commons.Gbar2.data + 12), B);
}
