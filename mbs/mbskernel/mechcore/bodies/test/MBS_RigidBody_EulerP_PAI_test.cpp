/*
 * Tests how a rigid body is built from its input block and which inertia and kinematic terms it
 * returns. Missing or malformed keys must leave an error text and no pieces, doubtful orientations
 * only a warning at the owner model, and good input the right initial Euler parameters and rates.
 * A fixture then holds one body at a state off the unit sphere, updates the commons before the
 * pieces, and compares forces and terms with written-out formulas or central differences. The last
 * tests change the state between updates to find terms left behind, and follow an actor from its
 * converted acting point to the right-hand side.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "IO_DataModelBlock.h"
#include "MBM_DenseSubVector.h"
#include "MBS_Actor.h"
#include "MBS_GeneralBodyBodyMatrix.h"
#include "MBS_General_CqT.h"
#include "MBS_Model.h"
#include "MBS_ModelConstraintDofVector.h"
#include "MBS_ModelPhysicalDofVector.h"
#include "MBS_RigidBody_EulerP_PAI.h"
#include "MBS_RigidBody_EulerP_PAI_Commons.h"
#include "MBS_RigidBody_EulerP_PAI_Parameter.h"
#include "TV_FiniteDifference.h"

namespace {

enum { T = 0, R = 1 };

// Sine and cosine of 45 degrees, the Euler parameters of a quarter turn. Values at file scope are
// initialised from top to bottom, so this stays above the test cases that use it.
const double s = std::sqrt(0.5);

// A "Body" block of a rigid body; keys of `set` replace the defaults, keys of `omit` are left out.
IO_DataModelBlock rigidBlock(const std::map<std::string, std::string>& set = {},
                             const std::vector<std::string>& omit = {}) {
  IO_DataModelBlock block("Body", "rb-7", "Crank", "");
  block.setSubName("Rigid_EulerParameter_PAI");
  const std::vector<std::pair<std::string, std::string>> defaults = {
      {"BodyName", "Crank"},
      {"Mass", "2.5"},
      {"Inertia", "0.3, 0.45, 0.6"},
      {"LocationCenterMass", "1.0, -2.0, 0.5"},
      {"OrientationPAI", "1,0,0, 0,1,0, 0,0,1"},
      {"InitialVelocityVector", "0.1, 0.2, -0.3"},
      {"InitialOmegaVector", "0, 0, 0"}};
  for (const auto& kv : defaults) {
    // Omitting wins over replacing: a key named in both lists is left out.
    bool omitted = false;
    for (const std::string& key : omit) omitted = omitted || key == kv.first;
    if (omitted) continue;
    // Only the default keys are looked up, so an entry of `set` under another name has no effect.
    auto it = set.find(kv.first);
    block.addKeyValue(kv.first, it == set.end() ? kv.second : it->second);
  }
  return block;
}

std::vector<double> values(const MBM_DenseVector* v) {
  return std::vector<double>(v->data, v->data + v->size);
}

// rotation matrix (column-major) of the unit Euler parameters e
void rotationOf(const double* e, double* A) {
  // The diagonal is written as sums and differences of squares, which matches the 1 - 2(...) form
  // only for unit e.
  const double e0 = e[0], e1 = e[1], e2 = e[2], e3 = e[3];
  const double rows[3][3] = {
      {e0 * e0 + e1 * e1 - e2 * e2 - e3 * e3, 2 * (e1 * e2 - e0 * e3), 2 * (e1 * e3 + e0 * e2)},
      {2 * (e1 * e2 + e0 * e3), e0 * e0 - e1 * e1 + e2 * e2 - e3 * e3, 2 * (e2 * e3 - e0 * e1)},
      {2 * (e1 * e3 - e0 * e2), 2 * (e2 * e3 + e0 * e1), e0 * e0 - e1 * e1 - e2 * e2 + e3 * e3}};
  // The rows are written out for reading and stored by columns, so rows[1][0] goes to A[1]. The
  // "OrientationPAI" key lists its nine numbers in that order too.
  for (unsigned i = 0; i < 3; ++i)
    for (unsigned j = 0; j < 3; ++j) A[i + 3 * j] = rows[i][j];
}

std::string numbers(const double* x, unsigned n) {
  std::string text;
  char buffer[40];
  for (unsigned i = 0; i < n; ++i) {
    // Seventeen significant digits bring back the same double when the text is read, so passing a
    // value through the block loses nothing. The longest such number takes 24 characters and fits
    // the buffer.
    std::snprintf(buffer, sizeof buffer, "%.17g", x[i]);
    text += (i ? ", " : "") + std::string(buffer);
  }
  return text;
}

}  // namespace

// ---- keys and missing-key texts ----

struct MissingKeyCase {
  // The key to leave out and the line of text its absence must produce, without the header naming
  // the block.
  const char* key;
  const char* text;
};

class RigidBodyMissingKey : public ::testing::TestWithParam<MissingKeyCase> {};

TEST_P(RigidBodyMissingKey, ReportsTheKeyAndBuildsNothing) {
  MBS_Model model(nullptr, nullptr);
  // All other keys keep their defaults, so the text can hold one message only.
  IO_DataModelBlock block = rigidBlock({}, {GetParam().key});
  MBS_RigidBody_EulerP_PAI body(&block, &model);
  EXPECT_EQ(body.errorString,
            std::string("In Block <Body> prior to line number 0:\n") + GetParam().text);
  // forwarded to the owner model
  EXPECT_NE(model.errorString.find(GetParam().text), std::string::npos);
  // After a failed read these pointers stay null, and the kinematic solver's piece cannot be made
  // on demand either. Code that uses a body has to look at errorString first.
  EXPECT_EQ(body.parameter, nullptr);
  EXPECT_EQ(body.commons, nullptr);
  EXPECT_EQ(body.massMatrix, nullptr);
  EXPECT_EQ(body.ABar4KinSolver, nullptr);
  EXPECT_EQ(body.kinematicSolverPiece(), nullptr);
  EXPECT_EQ(body.innerCqT, nullptr);
  EXPECT_EQ(body.innerCqTdT, nullptr);
  EXPECT_TRUE(body.pieceList.empty());
}

INSTANTIATE_TEST_SUITE_P(
    MBS_RigidBody_EulerP_PAI, RigidBodyMissingKey,
    ::testing::Values(
        MissingKeyCase{"Mass",
                       "ERROR: Key <Mass> not found in read list of keys! Please check "
                       "your input file!\n"},
        MissingKeyCase{"Inertia",
                       "ERROR: Key <Inertia> not found in read list of keys! Please "
                       "check your input file!\n"},
        MissingKeyCase{"LocationCenterMass",
                       "ERROR: Key <LocationCenterMass> not found in read "
                       "list of keys! Please check your input file!\n"},
        MissingKeyCase{"OrientationPAI",
                       "ERROR: Key <OrientationPAI> not found in read list of "
                       "keys! Please check your input file!\n"},
        MissingKeyCase{"InitialVelocityVector",
                       "ERROR: Key <InitialVelocityVector> not found in "
                       "read list of keys! Please check your input "
                       "file!\n"},
        MissingKeyCase{"InitialOmegaVector",
                       "ERROR: Key <InitialOmegaVector> not found in read "
                       "list of keys! Please check your input file!\n"}),
    [](const ::testing::TestParamInfo<MissingKeyCase>& info) {
      // The key doubles as the test's name, which works because these keys consist of letters
      // only.
      return std::string(info.param.key);
    });

TEST(MBS_RigidBody_EulerP_PAI, EveryMissingKeyInOneText) {
  // Reading does not stop at the first missing key: the six messages follow one another under a
  // single header, in the order in which the keys are expected.
  IO_DataModelBlock block =
      rigidBlock({}, {"Mass", "Inertia", "LocationCenterMass", "OrientationPAI",
                      "InitialVelocityVector", "InitialOmegaVector"});
  MBS_RigidBody_EulerP_PAI body(&block, nullptr);
  EXPECT_EQ(body.errorString,
            "In Block <Body> prior to line number 0:\n"
            "ERROR: Key <Mass> not found in read list of keys! Please check your input file!\n"
            "ERROR: Key <Inertia> not found in read list of keys! Please check your input file!\n"
            "ERROR: Key <LocationCenterMass> not found in read list of keys! Please check your "
            "input file!\n"
            "ERROR: Key <OrientationPAI> not found in read list of keys! Please check your input "
            "file!\n"
            "ERROR: Key <InitialVelocityVector> not found in read list of keys! Please check your "
            "input file!\n"
            "ERROR: Key <InitialOmegaVector> not found in read list of keys! Please check your "
            "input file!\n");
}

TEST(MBS_RigidBody_EulerP_PAI, WrongCountsAndTextsAreErrors) {
  // Too few numbers, eight of nine numbers, a word among numbers, and a word in place of a single
  // number.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"Inertia", "1, 2"},
      {"OrientationPAI", "1,0,0, 0,1,0, 0,0"},
      {"InitialOmegaVector", "0, zero, 0"},
      {"Mass", "heavy"}};
  for (const auto& c : cases) {
    IO_DataModelBlock block = rigidBlock({{c.first, c.second}});
    MBS_RigidBody_EulerP_PAI body(&block, nullptr);
    // The body takes over the block's own error text unchanged, and that text names the key at
    // fault.
    EXPECT_EQ(body.errorString, block.getErrorString()) << c.first;
    EXPECT_NE(body.errorString.find("<" + c.first + ">"), std::string::npos) << c.first;
    EXPECT_TRUE(body.pieceList.empty()) << c.first;
  }
}

TEST(MBS_RigidBody_EulerP_PAI, LayoutCountsAndPieces) {
  MBS_Model model(nullptr, nullptr);
  IO_DataModelBlock block = rigidBlock();
  MBS_RigidBody_EulerP_PAI body(&block, &model);
  ASSERT_EQ(body.errorString, "");
  EXPECT_EQ(body.getClassName(), "MBS_RigidBody_EulerP_PAI");
  EXPECT_EQ(body.name, "Crank");
  EXPECT_EQ(body.identifier, "rb-7");
  // No index is passed to this constructor call, and the body gets 0.
  EXPECT_EQ(body.bodyIndex, 0u);
  EXPECT_EQ(body.numTransDof, 3u);
  EXPECT_EQ(body.numRotDof, 4u);
  EXPECT_EQ(body.numFlexDof, 0u);
  EXPECT_EQ(body.numInnerConstraintDof, 1u);
  // Three translations and four Euler parameters: r in entries 0 to 2, e in entries 3 to 6.
  EXPECT_EQ(body.initialPositions.size, 7u);
  EXPECT_EQ(body.initialVelocities.size, 7u);
  EXPECT_TRUE(body.isRigidBody());
  EXPECT_FALSE(body.isZeroInertiaRigidBody());
  EXPECT_EQ(body.getMass(), 2.5);
  EXPECT_EQ(body.stiffnessMatrix, nullptr);
  EXPECT_EQ(body.Kq_q, nullptr);
  ASSERT_NE(body.innerConstraintValue, nullptr);
  // One entry for the one inner constraint, and it starts at zero.
  EXPECT_EQ(values(body.innerConstraintValue), std::vector<double>({0.0}));

  // the piece list by position: 101, 102, 103, 104, 105, 111 (made on demand)
  body.kinematicSolverPiece();
  const std::vector<std::pair<MBS_GeneralBodyBodyMatrix*, std::string>> pieces = {
      {body.massMatrix, "MBS_RigidBody_EulerP_PAI_MassMatrix"},
      {body.MQdd_q, "MBS_RigidBody_EulerP_PAI_MQdd_q"},
      {body.Qvv_q, "MBS_RigidBody_EulerP_PAI_Qvv_q"},
      {body.Qvv_qd, "MBS_RigidBody_EulerP_PAI_Qvv_qd"},
      {body.CqLi_q, "MBS_RigidBody_EulerP_PAI_CqLi_q"},
      {body.ABar4KinSolver, "MBS_RigidBody_EulerP_PAI_ABar4KinSolver"}};
  // The named members and the list entries must be the same objects. The model-style update walks
  // the list, while forces and tests reach the pieces by name.
  ASSERT_EQ(body.pieceList.size(), pieces.size());
  for (unsigned i = 0; i < pieces.size(); ++i) {
    ASSERT_NE(pieces[i].first, nullptr) << i;
    EXPECT_EQ(body.pieceList[i], pieces[i].first) << i;
    EXPECT_EQ(body.pieceList[i]->getClassName(), pieces[i].second) << i;
  }
  EXPECT_EQ(body.innerCqT->getClassName(), "MBS_RiBo_PAI_CqT");
  EXPECT_EQ(body.innerCqTdT->getClassName(), "MBS_RiBo_PAI_CqTdT");
  EXPECT_EQ(body.parameter->getClassName(), "MBS_RigidBody_EulerP_PAI_Parameter");
  EXPECT_EQ(body.commons->getClassName(), "MBS_RigidBody_EulerP_PAI_Commons");
  EXPECT_EQ(body.commons->body, &body);

  // principal inertia: Ixx, Iyy, Izz, then zero products
  double inertia[6] = {-1, -1, -1, -1, -1, -1};
  // The array starts at -1, so an entry that was not written would show.
  body.parameter->getInertiaComponents(inertia);
  EXPECT_EQ(std::vector<double>(inertia, inertia + 6),
            std::vector<double>({0.3, 0.45, 0.6, 0.0, 0.0, 0.0}));

  // explicit body index
  IO_DataModelBlock second = rigidBlock();
  MBS_RigidBody_EulerP_PAI third(&second, &model, 2);
  // A given index is taken over by the body and handed on to its commons.
  EXPECT_EQ(third.bodyIndex, 2u);
  EXPECT_EQ(third.commons->bodyIndex, 2u);
}

// ---- initial state ----

struct InitialStateCase {
  // One input and its expected result: the orientation is given column by column, omega in global
  // coordinates, and e and ed are what the body must derive from them.
  const char* label;
  const char* orientation;
  double omega[3];
  double e[4];
  double ed[4];
};

class RigidBodyInitialState : public ::testing::TestWithParam<InitialStateCase> {};

TEST_P(RigidBodyInitialState, EulerParametersAndRates) {
  const InitialStateCase& c = GetParam();
  IO_DataModelBlock block =
      rigidBlock({{"OrientationPAI", c.orientation}, {"InitialOmegaVector", numbers(c.omega, 3)}});
  MBS_RigidBody_EulerP_PAI body(&block, nullptr);
  ASSERT_EQ(body.errorString, "");
  const double* x = body.initialPositions.data;
  const double* v = body.initialVelocities.data;
  // Position and velocity are taken from the keys unchanged, so they compare exactly; e and ed are
  // computed and need a tolerance.
  EXPECT_EQ(std::vector<double>(x, x + 3), std::vector<double>({1.0, -2.0, 0.5}));
  EXPECT_EQ(std::vector<double>(v, v + 3), std::vector<double>({0.1, 0.2, -0.3}));
  for (unsigned i = 0; i < 4; ++i) {
    EXPECT_NEAR(x[3 + i], c.e[i], 1e-15) << "e" << i;
    EXPECT_NEAR(v[3 + i], c.ed[i], 1e-15) << "ed" << i;
  }
  // c0 makes the initial inner residual exactly zero
  const double* e = x + 3;
  // The sum is grouped as written, starting from -1. Floating-point addition depends on the
  // grouping, and another order could differ in the last bit and fail this exact comparison. For
  // halfTurnX it runs -1 + 0 + 1 + 0 + 0 = 0.
  EXPECT_EQ(body.normalizationOffset,
            (((-1.0 + e[0] * e[0]) + e[1] * e[1]) + e[2] * e[2]) + e[3] * e[3]);
  EXPECT_LT(std::fabs(body.normalizationOffset), 1e-15);
  // the initial frame
  EXPECT_EQ(values(&body.r0), std::vector<double>({1.0, -2.0, 0.5}));
  double A[9];
  // The initial frame must be the rotation of the expected e, even where the given columns were
  // scaled or skewed.
  rotationOf(c.e, A);
  for (unsigned k = 0; k < 9; ++k) EXPECT_NEAR(body.A0.data[k], A[k], 1e-15) << k;
}

// With e = (1, 0, 0, 0) the rate is ed = (0, omega / 2), so (2, -4, 6) gives (0, 1, -2, 3). In
// skewedColumns the first column points along y, the second loses its part along y and becomes -x,
// and the third loses its part along x and becomes z: a quarter turn about z.
INSTANTIATE_TEST_SUITE_P(
    MBS_RigidBody_EulerP_PAI, RigidBodyInitialState,
    ::testing::Values(
        InitialStateCase{"identity", "1,0,0,0,1,0,0,0,1", {0, 0, 0}, {1, 0, 0, 0}, {0, 0, 0, 0}},
        InitialStateCase{
            "identitySpinning", "1,0,0,0,1,0,0,0,1", {2, -4, 6}, {1, 0, 0, 0}, {0, 1, -2, 3}},
        // 90 degrees about global x, y, z; w = 2 about the same axis: ed = (w/2) Gbar(e)^T axis
        InitialStateCase{
            "quarterTurnX", "1,0,0, 0,0,1, 0,-1,0", {2, 0, 0}, {s, s, 0, 0}, {-s, s, 0, 0}},
        InitialStateCase{
            "quarterTurnY", "0,0,-1, 0,1,0, 1,0,0", {0, 2, 0}, {s, 0, s, 0}, {-s, 0, s, 0}},
        InitialStateCase{
            "quarterTurnZ", "0,1,0, -1,0,0, 0,0,1", {0, 0, 2}, {s, 0, 0, s}, {-s, 0, 0, s}},
        // a half turn about x takes the second branch of the conversion
        InitialStateCase{
            "halfTurnX", "1,0,0, 0,-1,0, 0,0,-1", {2, 0, 0}, {0, 1, 0, 0}, {-1, 0, 0, 0}},
        // columns neither unit nor orthogonal are orthonormalised first
        InitialStateCase{
            "scaledColumns", "2,0,0, 0,3,0, 0,0,4", {0, 0, 0}, {1, 0, 0, 0}, {0, 0, 0, 0}},
        InitialStateCase{
            "skewedColumns", "0,2,0, -3,1,0, 0.5,0,4", {0, 0, 0}, {s, 0, 0, s}, {0, 0, 0, 0}}),
    [](const ::testing::TestParamInfo<InitialStateCase>& info) {
      return std::string(info.param.label);
    });

TEST(MBS_RigidBody_EulerP_PAI, GeneralRotationAndItsAngularVelocity) {
  // 1.1 rad about n = (2, -3, 6)/7
  const double n[3] = {2.0 / 7.0, -3.0 / 7.0, 6.0 / 7.0};
  // Euler parameters take half the angle, 1.1 / 2 = 0.55. The axis has length 1 because 4 + 9 + 36
  // = 49, so e is a unit vector.
  const double c = std::cos(0.55), sn = std::sin(0.55);
  const double e[4] = {c, sn * n[0], sn * n[1], sn * n[2]};
  double A[9];
  rotationOf(e, A);
  const double omega[3] = {0.3, -1.2, 0.7};
  IO_DataModelBlock block =
      rigidBlock({{"OrientationPAI", numbers(A, 9)}, {"InitialOmegaVector", numbers(omega, 3)}});
  MBS_RigidBody_EulerP_PAI body(&block, nullptr);
  ASSERT_EQ(body.errorString, "");
  // -e would describe the same rotation; this comparison relies on the solution with positive e0 =
  // cos 0.55.
  for (unsigned i = 0; i < 4; ++i) EXPECT_NEAR(body.initialPositions.data[3 + i], e[i], 1e-15);

  // the commons at the initial state: omegaBar = B ed = A^T omega, and e.ed = 0
  MBS_ModelPhysicalDofVector q, qd;
  body.copyInitialDataIntoPhysicalDofVector(&q, &qd);
  // No accelerations are passed; omegaBar needs only q and qd.
  body.commons->update(body.parameter, 0.0, &q, &qd, nullptr);
  for (unsigned j = 0; j < 3; ++j) {
    // Column j of A times omega is entry j of A^T omega, the angular velocity seen in the body's
    // axes.
    const double body_j = A[3 * j] * omega[0] + A[3 * j + 1] * omega[1] + A[3 * j + 2] * omega[2];
    EXPECT_NEAR(body.commons->omegaBar.data[j], body_j, 1e-15) << j;
  }
  const double* ed = body.initialVelocities.data + 3;
  // A rate that comes from an angular velocity is perpendicular to e, so it does not change the
  // length of e to first order.
  EXPECT_NEAR(e[0] * ed[0] + e[1] * ed[1] + e[2] * ed[2] + e[3] * ed[3], 0.0, 1e-16);
}

// An "OrientationPAI" far from a proper rotation is only warned about: the body stays whole.
TEST(MBS_RigidBody_EulerP_PAI, ImproperOrientationIsAWarningOnly) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"leftHanded", "1,0,0, 0,1,0, 0,0,-1"},
      {"singular", "1,0,0, 0,1,0, 1,1,0"},
      {"zeroColumn", "1,0,0, 0,0,0, 0,0,1"},
      {"shrunk", "0.5,0,0, 0,0.5,0, 0,0,0.5"}};
  for (const auto& c : cases) {
    // Each case gets its own model, so a message found below belongs to that case.
    MBS_Model model(nullptr, nullptr);
    IO_DataModelBlock block = rigidBlock({{"OrientationPAI", c.second}});
    MBS_RigidBody_EulerP_PAI body(&block, &model);
    // The warning goes to the owner model only. The body's own text stays empty, which is what
    // these tests take as success.
    EXPECT_EQ(body.errorString, "") << c.first;
    EXPECT_EQ(body.pieceList.size(), 6u) << c.first;
    EXPECT_NE(model.errorString.find("WARNING: Key <OrientationPAI> of body <Crank>"),
              std::string::npos)
        << c.first;
    EXPECT_EQ(model.errorString.find("ERROR"), std::string::npos) << c.first;
  }
  // a proper rotation with slightly scaled columns says nothing
  MBS_Model model(nullptr, nullptr);
  IO_DataModelBlock block = rigidBlock({{"OrientationPAI", "0,1.01,0, -1,0,0, 0,0,0.99"}});
  MBS_RigidBody_EulerP_PAI body(&block, &model);
  // Column lengths 1 percent off 1 stay within what is accepted without a message.
  EXPECT_EQ(model.errorString, "");
  // numbers that are not finite do not even pass the reader: an error, no body
  IO_DataModelBlock infinite = rigidBlock({{"OrientationPAI", "1,0,0, 0,1,0, 0,0,1e999"}});
  // 1e999 lies beyond the largest double, about 1.8e308, so the key counts as malformed rather
  // than as a doubtful orientation.
  MBS_RigidBody_EulerP_PAI dropped(&infinite, nullptr);
  EXPECT_NE(dropped.errorString.find("ERROR: In definition of key <OrientationPAI>"),
            std::string::npos);
  EXPECT_EQ(dropped.errorString.find("WARNING"), std::string::npos);
}

// ---- mass and inertia terms ----

TEST(MBS_RigidBody_EulerP_PAI, ZeroMassMakesAZeroInertiaBody) {
  // The spin is not zero on purpose: with the default inertias w x Jw would be (0.9, -0.9, 0.3),
  // so the zero forces below come from the missing mass.
  IO_DataModelBlock block = rigidBlock({{"Mass", "0"}, {"InitialOmegaVector", "1, 2, 3"}});
  MBS_RigidBody_EulerP_PAI body(&block, nullptr);
  ASSERT_EQ(body.errorString, "");
  EXPECT_TRUE(body.isZeroInertiaRigidBody());
  EXPECT_EQ(body.getMass(), 0.0);
  // inner constraint and kinematic-solver piece stay; the inertia pieces hold no blocks
  EXPECT_EQ(body.pieceList.size(), 6u);
  for (MBS_GeneralBodyBodyMatrix* piece : {body.massMatrix, body.MQdd_q, body.Qvv_q, body.Qvv_qd})
    for (MBM_DenseStandAloneMatrix* b : piece->blockList) EXPECT_EQ(b, nullptr);

  MBS_ModelPhysicalDofVector q, qd, out;
  body.copyInitialDataIntoPhysicalDofVector(&q, &qd);
  body.commons->update(body.parameter, 0.0, &q, &qd, nullptr);
  // Filled with 5 first, to show that the method overwrites all seven entries instead of adding to
  // them or leaving some alone.
  for (unsigned i = 0; i < 7; ++i) out.wholeVector->data[i] = 5.0;
  body.getVelInertiaForces(&q, &qd, &out);
  EXPECT_EQ(values(out.wholeVector), std::vector<double>(7, 0.0));
  body.massMatrix->update(0.0, &q, &qd, nullptr, nullptr);
  for (unsigned i = 0; i < 7; ++i) out.wholeVector->data[i] = 5.0;
  // qd serves here as an arbitrary nonzero vector in the place of the accelerations.
  body.getAccInertiaForces(&qd, &out);
  EXPECT_EQ(values(out.wholeVector), std::vector<double>(7, 0.0));
}

// A body at a general, not normalised state; the pieces are updated as the model does.
class RigidBodyState : public ::testing::Test {
 protected:
  // All seven entries are zeroed first because set writes only the four rotational ones; the
  // translational parts of q, qd and qdd therefore start at zero.
  RigidBodyState() : block(rigidBlock()), body(&block, nullptr), lambda({1}, {}) {
    for (unsigned i = 0; i < 7; ++i) {
      q.wholeVector->data[i] = 0.0;
      qd.wholeVector->data[i] = 0.0;
      qdd.wholeVector->data[i] = 0.0;
    }
    lambda.wholeVector->data[0] = -0.35;
    set(q, e0);
    set(qd, ed0);
    set(qdd, edd0);
  }

  static void set(MBS_ModelPhysicalDofVector& v, const std::vector<double>& x) {
    for (unsigned i = 0; i < 4; ++i) v.rotationalViews[0]->data[i] = x[i];
  }

  // The kinematic solver's piece is left out: it is null until made on demand, and the actor test
  // updates it by itself with q alone.
  void updateAll() {
    body.commons->update(body.parameter, 0.0, &q, &qd, &qdd);
    for (MBS_GeneralBodyBodyMatrix* piece : body.pieceList)
      if (piece != nullptr && piece != body.ABar4KinSolver)
        piece->update(0.0, &q, &qd, &qdd, &lambda);
    body.innerCqT->update(0.0, &q, &qd, &qdd);
    body.innerCqTdT->update(0.0, &q, &qd, &qdd);
  }

  // The (R,R) block as 16 values stored by columns: entry (i, j) is at i + 4 * j.
  std::vector<double> rr(MBS_GeneralBodyBodyMatrix* piece) {
    MBM_DenseStandAloneMatrix* b = piece->blocks[R][R];
    return std::vector<double>(b->data, b->data + 16);
  }

  const std::vector<double> e0 = {0.8, -0.25, 0.4, 0.3};  // |e|^2 = 0.9225
  const std::vector<double> ed0 = {0.6, -1.3, 0.45, 0.9};
  const std::vector<double> edd0 = {-0.7, 0.2, 1.5, -0.4};
  // Has to agree with the default "Inertia" text of the block, from which the body takes its own
  // values.
  const double J[3] = {0.3, 0.45, 0.6};

  // The block is declared before the body because members are constructed in this order and the
  // body's constructor reads the block.
  IO_DataModelBlock block;
  MBS_RigidBody_EulerP_PAI body;
  MBS_ModelPhysicalDofVector q, qd, qdd, out;
  MBS_ModelConstraintDofVector lambda;
};

TEST_F(RigidBodyState, CommonsInertiaTermsAndQuadraticVelocityVector) {
  updateAll();
  // The cast is unchecked; it relies on the body having made commons of exactly this class, which
  // LayoutCountsAndPieces asserts by name.
  const auto* c = static_cast<MBS_RigidBody_EulerP_PAI_Commons*>(body.commons);
  const double* e = e0.data();
  // B = 2 Gbar(e), so that omegaBar = B ed also for an e that is not normalised. The first row is
  // (0.5, 1.6, 0.6, -0.8), which gives w[0] = 0.3 - 2.08 + 0.27 - 0.72 = -2.23 and Jw[0] = -0.669.
  const double B[3][4] = {{-2 * e[1], 2 * e[0], 2 * e[3], -2 * e[2]},
                          {-2 * e[2], -2 * e[3], 2 * e[0], 2 * e[1]},
                          {-2 * e[3], 2 * e[2], -2 * e[1], 2 * e[0]}};
  double w[3] = {0, 0, 0};
  for (unsigned i = 0; i < 3; ++i)
    for (unsigned j = 0; j < 4; ++j) w[i] += B[i][j] * ed0[j];
  const double Jw[3] = {J[0] * w[0], J[1] * w[1], J[2] * w[2]};
  // w x Jw and Qv.r = -B^T (w x Jw)
  const double wxJw[3] = {w[1] * Jw[2] - w[2] * Jw[1], w[2] * Jw[0] - w[0] * Jw[2],
                          w[0] * Jw[1] - w[1] * Jw[0]};
  // J is diagonal, so it scales row i of B by J[i].
  for (unsigned i = 0; i < 3; ++i) {
    EXPECT_NEAR(c->Jomega.data[i], Jw[i], 1e-15);
    for (unsigned j = 0; j < 4; ++j) EXPECT_NEAR(c->JB.data[i + 3 * j], J[i] * B[i][j], 1e-15);
  }
  // B^T Omega J
  const double W[3][3] = {{0, -w[2], w[1]}, {w[2], 0, -w[0]}, {-w[1], w[0], 0}};
  // W is the skew matrix with W a = w x a. J is diagonal and only scales column j, so one sum over
  // k is enough. The result times omegaBar, with its sign turned, is the quadratic-velocity vector
  // checked below.
  for (unsigned i = 0; i < 4; ++i)
    for (unsigned j = 0; j < 3; ++j) {
      double sum = 0.0;
      for (unsigned k = 0; k < 3; ++k) sum += B[k][i] * W[k][j] * J[j];
      EXPECT_NEAR(c->BTOmegaJ.data[i + 4 * j], sum, 1e-14) << i << j;
    }

  // The 9 in each entry must be gone afterwards. The translational part becomes 0 because r is the
  // centre of mass, where spin causes no net force.
  for (unsigned i = 0; i < 7; ++i) out.wholeVector->data[i] = 9.0;
  body.getVelInertiaForces(&q, &qd, &out);
  for (unsigned i = 0; i < 3; ++i) EXPECT_EQ(out.wholeVector->data[i], 0.0);
  for (unsigned j = 0; j < 4; ++j) {
    double qv = 0.0;
    for (unsigned k = 0; k < 3; ++k) qv -= B[k][j] * wxJw[k];
    EXPECT_NEAR(out.rotationalViews[0]->data[j], qv, 1e-14) << j;
  }

  // elastic and damping forces of a rigid body are zero in all 7 entries
  for (auto force :
       {&MBS_RigidBody_EulerP_PAI::getElasticForces, &MBS_RigidBody_EulerP_PAI::getDampingForces}) {
    // Filled again for each method, so the zeros of the first cannot hide a second one that writes
    // nothing.
    for (unsigned i = 0; i < 7; ++i) out.wholeVector->data[i] = 9.0;
    (body.*force)(&q, &out);
    EXPECT_EQ(values(out.wholeVector), std::vector<double>(7, 0.0));
  }
}

// The rotational mass block times ed is the gradient of T = 1/2 omega^T J omega by ed; the
// pieces' own derivatives are checked with the pieces.
TEST_F(RigidBodyState, AccInertiaForcesAreTheKineticEnergyGradient) {
  // Varies ed alone and reads omegaBar from freshly updated commons. The translational energy is
  // left out, as it does not depend on ed.
  auto kineticEnergy = [this](const double* ed, double* energy) {
    set(qd, std::vector<double>(ed, ed + 4));
    body.commons->update(body.parameter, 0.0, &q, &qd, &qdd);
    const double* w = body.commons->omegaBar.data;
    energy[0] = 0.5 * (J[0] * w[0] * w[0] + J[1] * w[1] * w[1] + J[2] * w[2] * w[2]);
  };
  // The energy is quadratic in ed, so a central difference has no truncation error and only
  // rounding remains; that allows the tighter bounds below.
  const std::vector<double> gradient = tvtest::centralJacobian(kineticEnergy, ed0, 1);
  set(qd, ed0);
  // The sweep has left the commons at a perturbed ed, and the mass piece has not been updated in
  // this test yet; this brings both to the fixture's state.
  updateAll();
  for (unsigned i = 0; i < 3; ++i) qd.translationalViews[0]->data[i] = 0.5 + i;
  // The method multiplies the mass matrix by whatever vector it is given; with qd the rotational
  // part is dT/d(ed). The translational part is 2.5 times (0.5, 1.5, 2.5), that is (1.25, 3.75,
  // 6.25).
  body.getAccInertiaForces(&qd, &out);
  EXPECT_TRUE(tvtest::compareJacobian(values(out.rotationalViews[0]), gradient, 1, 4, 1e-8, 1e-10));
  for (unsigned i = 0; i < 3; ++i)
    EXPECT_DOUBLE_EQ(out.translationalViews[0]->data[i], 2.5 * (0.5 + i));
}

TEST_F(RigidBodyState, MqddDqTimesWUsesTheTransposedPiece) {
  updateAll();
  const std::vector<double> P = rr(body.MQdd_q);
  for (unsigned i = 0; i < 7; ++i) out.wholeVector->data[i] = 9.0;
  // qd plays the part of the vector w here; the piece itself was formed with qdd in updateAll.
  body.getMqddDqTimesW(&qd, &out);
  for (unsigned i = 0; i < 3; ++i) EXPECT_EQ(out.translationalViews[0]->data[i], 0.0);
  for (unsigned j = 0; j < 4; ++j) {
    double sum = 0.0;
    // Runs down column j, which is row j of the transpose; P[j + 4 * i] would be the product
    // without transposing.
    for (unsigned i = 0; i < 4; ++i) sum += P[i + 4 * j] * ed0[i];
    EXPECT_NEAR(out.rotationalViews[0]->data[j], sum, 1e-13) << j;
  }
}

// Every term of the commons, the mass matrix and the inner C_q^T of a body, bit for bit.
std::vector<double> termsOf(MBS_RigidBody_EulerP_PAI& body) {
  // Called before anything is copied, as update alone is not relied on to have formed all the
  // terms read here.
  body.commons->formLaterTerms();
  const auto* c = static_cast<const MBS_RigidBody_EulerP_PAI_Commons*>(body.commons);
  std::vector<double> all;
  // Takes the matrix by its base class for the counts and its data separately, so one lambda
  // serves both matrix classes below.
  auto add = [&all](const MBM_Matrix& m, const double* data) {
    all.insert(all.end(), data, data + m.numRows * m.numCols);
  };
  for (const MBM_DenseMatrix* m :
       {&c->A, &c->Gbar2, &c->G2, &c->GbarEd2, &c->Gbar2T, &c->GbarEd2T, &c->omegaBarTilde,
        &c->Gbar2TOmegaBarTilde, &c->AT, &c->JB, &c->BTOmegaJ})
    add(*m, m->data);
  all.insert(all.end(), c->omegaBar.data, c->omegaBar.data + 3);
  all.insert(all.end(), c->Jomega.data, c->Jomega.data + 3);
  for (const MBM_DenseStandAloneMatrix* b :
       {body.massMatrix->blocks[T][T], body.massMatrix->blocks[R][R], body.innerCqT->blocks[R]})
    add(*b, b->data);
  return all;
}

// Updates that leave the terms at the state of the last one must not leave them after a
// change: of the state, of the rotation matrix alone or of the parameter passed.
TEST_F(RigidBodyState, TermsFollowEveryChangeAfterUpdatesThatLeaveThem) {
  // A second body from the same block supplies the reference terms; the fixture's body then goes
  // through the same states in other orders and must arrive at identical bits.
  MBS_RigidBody_EulerP_PAI fresh(&block, nullptr);
  // The parameter is an argument of its own so that a call without one can be tried. The commons
  // are updated before the mass matrix and the inner C_q^T.
  auto updateEoM = [](MBS_RigidBody_EulerP_PAI& b, MBS_BodyParameter* parameter,
                      MBS_ModelPhysicalDofVector* x, MBS_ModelPhysicalDofVector* xd) {
    b.commons->update(parameter, 0.0, x, xd, nullptr);
    b.massMatrix->update(0.0, x, xd, nullptr, nullptr);
    b.innerCqT->update(0.0, x, xd, nullptr);
  };
  updateEoM(fresh, fresh.parameter, &q, &qd);
  const std::vector<double> atState = termsOf(fresh);
  MBS_ModelPhysicalDofVector q2(q), qd2(qd);
  set(q2, {0.1, 0.7, -0.2, 0.6});
  set(qd2, {0.3, 0.2, -0.9, 0.5});
  updateEoM(fresh, fresh.parameter, &q2, &qd2);
  const std::vector<double> atOther = termsOf(fresh);
  // The other e with the first rates: the state reached further down after the rotation matrix
  // alone has been updated.
  updateEoM(fresh, fresh.parameter, &q2, &qd);
  const std::vector<double> atOtherE = termsOf(fresh);
  // If the two states gave equal terms, the comparisons below could not tell a kept term from a
  // fresh one.
  ASSERT_NE(atState, atOther);

  // The second call repeats the state exactly, so it may leave the terms as they are, but they
  // must still be right.
  updateEoM(body, body.parameter, &q, &qd);
  updateEoM(body, body.parameter, &q, &qd);
  EXPECT_EQ(termsOf(body), atState);
  // A of another e alone, then that e, then the first state again
  body.commons->updateRotationMatrix(&q2);
  // A already belongs to q2 here while the other terms are still those of q. Taking A as the sign
  // that nothing changed would leave Gbar2 and the terms built on it at the old e.
  updateEoM(body, body.parameter, &q2, &qd);
  EXPECT_EQ(termsOf(body), atOtherE);
  body.commons->updateRotationMatrix(&q2);
  // The reverse case: A alone has been updated for q2, and this call must bring it back to q.
  updateEoM(body, body.parameter, &q, &qd);
  EXPECT_EQ(termsOf(body), atState);
  // the rates alone, then back
  updateEoM(body, body.parameter, &q, &qd2);
  updateEoM(body, body.parameter, &q, &qd);
  EXPECT_EQ(termsOf(body), atState);
  // without a parameter the inertia terms stay those of the other state
  updateEoM(body, body.parameter, &q2, &qd2);
  // Moves the state to q and qd without a parameter, so the terms holding J cannot follow. The
  // next call sees the same state and must still form Jomega, JB and BTOmegaJ anew.
  updateEoM(body, nullptr, &q, &qd);
  updateEoM(body, body.parameter, &q, &qd);
  EXPECT_EQ(termsOf(body), atState);
}

// The kinematic right-hand side is the descent direction -d(phi)/d(r, e) of
// phi = 1/2 (target - p)^T W (target - p), p = r + A(e) u the actor's acting point.
TEST_F(RigidBodyState, KinematicSolverTermsOfAnActor) {
  MBS_Actor actor(nullptr, nullptr);
  actor.bodyIndex = 0;
  // The diagonal of W; three different gains show a mix-up of axes.
  const double gains[3] = {1.5, 0.5, 2.0};
  for (unsigned i = 0; i < 3; ++i) actor.scaleBMatrix.setValue(i, i, gains[i]);
  const double acting[3] = {1.4, -1.7, 0.9}, target[3] = {0.2, 0.8, -1.1};
  for (unsigned i = 0; i < 3; ++i) {
    actor.actingPoint[i] = acting[i];
    actor.targetPoint[i] = target[i];
  }
  body.actors.push_back(&actor);

  // the first update converts the acting point into body coordinates
  const double unit[4] = {0.6, 0.0, 0.8, 0.0};
  // e has length 1, since 0.36 + 0.64 = 1, so A^T is the inverse of A and the converted point
  // leads back to the given one, as checked below.
  std::vector<double> x = {1.0, -2.0, 0.5, unit[0], unit[1], unit[2], unit[3]};
  for (unsigned i = 0; i < 7; ++i) q.wholeVector->data[i] = x[i];
  body.kinematicSolverPiece()->update(0.0, &q, nullptr, nullptr, nullptr);
  ASSERT_TRUE(actor.actingPointConverted);
  // Copied after the update, because actingPoint now holds body coordinates; before it, the array
  // held the global point.
  const std::vector<double> u(actor.actingPoint, actor.actingPoint + 3);

  // p(r, e) = r + A(e) u and phi = 1/2 (target - p)^T W (target - p)
  auto point = [&](const double* y, double* p) {
    // The form of the diagonal matters once e is off the unit sphere, as it is after the move
    // below, where |e|^2 = 1.0119. A[0] is then 1 - 2 * 0.625 = -0.25, while the sum of signed
    // squares would give -0.2381 and another gradient.
    double A[9];
    const double* e = y + 3;
    // the 1 - 2(...) diagonal form, as the pieces use
    A[0] = 1 - 2 * (e[2] * e[2] + e[3] * e[3]);
    A[1] = 2 * (e[1] * e[2] + e[0] * e[3]);
    A[2] = 2 * (e[1] * e[3] - e[0] * e[2]);
    A[3] = 2 * (e[1] * e[2] - e[0] * e[3]);
    A[4] = 1 - 2 * (e[1] * e[1] + e[3] * e[3]);
    A[5] = 2 * (e[2] * e[3] + e[0] * e[1]);
    A[6] = 2 * (e[1] * e[3] + e[0] * e[2]);
    A[7] = 2 * (e[2] * e[3] - e[0] * e[1]);
    A[8] = 1 - 2 * (e[1] * e[1] + e[2] * e[2]);
    for (unsigned i = 0; i < 3; ++i) p[i] = y[i] + A[i] * u[0] + A[i + 3] * u[1] + A[i + 6] * u[2];
  };
  // Uses the local point function and not the body, so the gradient is independent of the code
  // under test.
  auto phi = [&](const double* y, double* value) {
    double p[3];
    point(y, p);
    value[0] = 0.0;
    for (unsigned i = 0; i < 3; ++i)
      value[0] += 0.5 * gains[i] * (target[i] - p[i]) * (target[i] - p[i]);
  };
  // the converted point is the original one at this state
  double p[3];
  point(x.data(), p);
  for (unsigned i = 0; i < 3; ++i) EXPECT_NEAR(p[i], acting[i], 1e-14);

  // move the body a little, update as the model does, compare
  x = {1.1, -1.9, 0.45, 0.62, 0.05, 0.79, -0.03};
  for (unsigned i = 0; i < 7; ++i) q.wholeVector->data[i] = x[i];
  // The right-hand side reads terms the actor keeps from this update, so the piece has to be
  // updated at the new q before updateForKinematicSolver is called.
  body.ABar4KinSolver->update(0.0, &q, nullptr, nullptr, nullptr);
  body.updateForKinematicSolver(&q, &out);
  std::vector<double> gradient = tvtest::centralJacobian(phi, x, 1);
  // The right-hand side points downhill, so the sign of the gradient is turned before the
  // comparison.
  for (double& g : gradient) g = -g;
  EXPECT_TRUE(tvtest::compareJacobian(values(out.bodyViews[0]), gradient, 1, 7, 1e-8, 1e-10));

  // an inactive actor adds nothing to the right-hand side
  actor.active = false;
  // The piece is not updated again: the right-hand side has to skip the inactive actor by itself
  // and also clear the values of the call before.
  body.updateForKinematicSolver(&q, &out);
  EXPECT_EQ(values(out.bodyViews[0]), std::vector<double>(7, 0.0));
  // The fixture's body outlives this local actor, so the pointer is taken out of the list before
  // the test returns.
  body.actors.clear();
}
