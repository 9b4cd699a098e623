#include "MBS_RiBo_RiBo_GearJoint.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "MBM_DenseStandAloneVector.h"
#include "MBS_GearAngle.h"
#include "MBS_LockTestBench.h"

using namespace locktest;

namespace {

const double kPi = 3.141592653589793;

using Quaternion = std::vector<double>;

// p (x) m, so that A(p (x) m) = A(p) A(m)
Quaternion product(const Quaternion& p, const Quaternion& m) {
  return {p[0] * m[0] - p[1] * m[1] - p[2] * m[2] - p[3] * m[3],
          p[0] * m[1] + m[0] * p[1] + p[2] * m[3] - p[3] * m[2],
          p[0] * m[2] + m[0] * p[2] + p[3] * m[1] - p[1] * m[3],
          p[0] * m[3] + m[0] * p[3] + p[1] * m[2] - p[2] * m[1]};
}

// the turn by angle about the unit axis n
Quaternion turn(const std::vector<double>& n, double angle) {
  return {std::cos(0.5 * angle), std::sin(0.5 * angle) * n[0], std::sin(0.5 * angle) * n[1],
          std::sin(0.5 * angle) * n[2]};
}

Quaternion normalised(Quaternion p) {
  const double length = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2] + p[3] * p[3]);
  for (double& x : p) x /= length;
  return p;
}

std::string gearBlock(const std::vector<std::string>& keys) {
  std::string text = "Constraint Gear\nConstraintID = g\n";
  for (const std::string& key : keys) text += key + "\n";
  return text + "EndConstraint\n";
}

std::string gearModel(const std::vector<double>& axes1, const std::vector<double>& axes2,
                      const std::string& vector1, const std::string& vector2,
                      const std::string& multipliers) {
  return body("1", {0.0, 0.0, 0.0}, axes1) + body("2", {1.0, 0.5, 0.0}, axes2) +
         gearBlock({"BodyIDs = 1, 2", "LocationBody1 = 0.1, 0.2, 0.3",
                    "LocationBody2 = 1.2, 0.4, -0.1", "VectorBody1 = " + vector1,
                    "VectorBody2 = " + vector2, "Multiplier = " + multipliers});
}

MBS_RiBo_RiBo_GearJoint* gearOf(LockBench& b) {
  return static_cast<MBS_RiBo_RiBo_GearJoint*>(b.model->externalConstraints.at(0));
}

void setEulerParameters(LockBench& b, unsigned body, const Quaternion& e) {
  std::copy(e.begin(), e.end(), LockBench::part(b.q, body, 1));
}

Quaternion initialEulerParameters(LockBench& b, unsigned body) {
  const double* e = b.model->bodies[body]->initialPositions.data + 3;
  return {e[0], e[1], e[2], e[3]};
}

// columns of M (3 x 3) given by rows
std::vector<double> byRows(const std::vector<double>& rows) {
  std::vector<double> M(9);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) M[i + 3 * j] = rows[3 * i + j];
  return M;
}

}  // namespace

// Closed-form rows and time derivatives of the angle function, identity start
// and extraction branch 1 (also on a tie of branches 1 and 2), for both signs
// of the factor.
TEST(MBS_GearAngle, MatchesClosedFormRowsAndRates) {
  const Quaternion e = normalised({0.9, 0.1, 0.2, 0.3});
  const std::vector<double> quarterAboutX = byRows({1, 0, 0, 0, 0, -1, 0, 1, 0});
  const std::vector<double> quarterAboutZ = byRows({0, -1, 0, 1, 0, 0, 0, 0, 1});
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* what;
    std::vector<double> axis;
    double factor;
    std::vector<double> M;  // empty: identity start; I given: the general path with M = I
    Quaternion e, ed;
    unsigned branch;
    std::vector<double> row, rate;  // rate empty: not checked
  };
  const std::vector<double>& I = identity();
  const Case cases[] = {
      {"identity start",
       {0, 0, 1},
       2.0,
       {},
       e,
       {0, 0, 0, 0},
       0,
       {-0.99967121, 1.49950682, 1.49950682, 1.49950682},
       {0, 0, 0, 0}},
      {"identity start at a half turn",
       {0, 0, 1},
       1.0,
       {},
       {0, 0.6, 0.8, 0},
       {},
       0,
       {-1 / 1.4, 0, 0, 0},
       {}},
      {"identity start, second body, e0 = 0",
       {0, 0, 1},
       -2.0,
       {},
       {0, 0.6, 0.8, 0},
       {},
       0,
       {2 / 1.4, 0, 0, 0},
       {}},
      {"identity start, rates",
       {0.3, 0.5, 0.8},
       1.0,
       {},
       {1, 0, 0, 0},
       {0.1, -0.2, 0.3, 0.05},
       0,
       {0, 1 / 1.6, 1 / 1.6, 1 / 1.6},
       {-0.09375, -0.0625, -0.0625, -0.0625}},
      {"general path with M = I, branch 1",
       {0, 0, 1},
       2.0,
       I,
       e,
       {},
       1,
       {0.99967121, 1.72165598, 1.94380514, 2.16595430},
       {}},
      {"second body, M a quarter turn about z",
       {0, 0, 1},
       -2.0,
       quarterAboutZ,
       e,
       {},
       1,
       {-0.48733972, -3.08648488, -0.32489314, -2.43669859},
       {}},
      {"tie of branches 1 and 2",
       {0, 0, 1},
       1.0,
       quarterAboutX,
       {1, 0, 0, 0},
       {0, 1, 0, 0},
       1,
       {0, 1, 1, 0},
       {1, 0, 1, 0}},
      {"tie, axis sum 3",
       {1, 1, 1},
       2.0,
       quarterAboutX,
       {1, 0, 0, 0},
       {0, 1, 0, 0},
       1,
       {},
       {6.0 / 5, -48.0 / 25, -18.0 / 25, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MBS_GearAngle f;
    f.set(c.axis.data(), c.factor, c.M.empty() ? I.data() : c.M.data());
    if (!c.M.empty() && c.M == I) {
      f.initialRotationIsIdentity = false;
      std::copy(I.begin(), I.end(), f.initialRotation);
    }
    EXPECT_EQ(f.initialRotationIsIdentity, c.M.empty());
    MBM_DenseStandAloneVector extracted(4, nan);
    EXPECT_EQ(f.branchAt(c.e.data(), &extracted), c.branch);
    double row[4], rate[4];
    const Quaternion ed = c.ed.empty() ? Quaternion{0, 0, 0, 0} : c.ed;
    f.rowAndRate(c.e.data(), ed.data(), c.branch, row, rate);
    for (int k = 0; k < 4; ++k) {
      if (!c.row.empty()) {
        EXPECT_NEAR(row[k], c.row[k], 5e-9) << k;
      }
      if (!c.rate.empty()) {
        EXPECT_NEAR(rate[k], c.rate[k], 1e-12) << k;
      }
    }
  }
}

// With an identity start the Hessian at the initial orientation has -factor/s
// in the first row and column off the corner and zeros elsewhere; at a half
// turn (e0 = 0) the row stays finite.
TEST(MBS_GearAngle, HessianAtTheStartAndFiniteRowAtAHalfTurn) {
  const double axis[3] = {0.2, 0.3, 0.5}, I[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  MBS_GearAngle f;
  f.set(axis, 3.0, I);
  const double e[4] = {1, 0, 0, 0};
  double H[16];
  f.hessian(e, 0, H);
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      EXPECT_NEAR(H[i + 4 * j], (i == 0) != (j == 0) ? -3.0 : 0.0, 1e-15) << i << ", " << j;

  // general path: a relative half turn about x (branch 2, p0 = 0) gives m s
  // grad p0 / N
  const double M[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  MBS_GearAngle g;
  g.set(axis, 1.0, M);
  g.initialRotationIsIdentity = false;
  std::copy(M, M + 9, g.initialRotation);
  const double half[4] = {0, 1, 0, 0}, ed[4] = {0.3, 0.1, -0.2, 0.4};
  MBM_DenseStandAloneVector extracted(4, 0.0);
  ASSERT_EQ(g.branchAt(half, &extracted), 2u);
  double row[4], rate[4];
  g.rowAndRate(half, ed, 2, row, rate);
  for (int k = 0; k < 4; ++k) {
    EXPECT_TRUE(std::isfinite(row[k])) << k;
    EXPECT_TRUE(std::isfinite(rate[k])) << k;
  }
  // p0 = (R21 - R12) / (2w) with w = 2 at the half turn: grad p0 = (1, 0, 0,
  // 0), N = 1, so the row is -s grad p0 / N
  EXPECT_NEAR(row[0], -1.0, 1e-15);
  for (int k = 1; k < 4; ++k) EXPECT_NEAR(row[k], 0.0, 1e-15);
}

// Every piece against central differences of the residual at random
// orientations: identity starts, and rotated starts with each body's relative
// rotation in every extraction branch, on and off unit length.
TEST(MBS_RiBo_RiBo_GearJoint, PiecesMatchFiniteDifferencesInEveryCase) {
  {
    SCOPED_TRACE("identity starts");
    LockBench b(gearModel(identity(), identity(), "0.2, 0.3, 0.9", "1, 0.5, 0", "1.5, -0.7"));
    MBS_RiBo_RiBo_GearJoint* gear = gearOf(b);
    ASSERT_TRUE(gear->initialRotationIsIdentity1 && gear->initialRotationIsIdentity2);
    b.scramble(0.3);
    checkPieces(b, gear);
  }

  LockBench b(gearModel(rotation({1, 2, 3}, 0.7), rotation({-1, 0.5, 2}, 2.1), "0.2, 0.3, 0.9",
                        "1, 0.5, 0", "1.5, -0.7"));
  ASSERT_EQ(b.model->getNumOfExternalConstraints(), 1u) << b.model->errorString;
  MBS_RiBo_RiBo_GearJoint* gear = gearOf(b);
  ASSERT_FALSE(gear->initialRotationIsIdentity1 || gear->initialRotationIsIdentity2);
  b.scramble(0.0);
  const Quaternion start[2] = {initialEulerParameters(b, 0), initialEulerParameters(b, 1)};
  const MBS_GearAngle* functions[2] = {&gear->angleFunction1, &gear->angleFunction2};
  std::mt19937 random(7);
  std::uniform_real_distribution<double> uniform(-0.5, 0.5);
  std::set<unsigned> branches[2];
  for (unsigned branch = 1; branch <= 4; ++branch)
    for (double scale : {1.0, 0.8, 1.25}) {
      SCOPED_TRACE(testing::Message() << "branch " << branch << ", scale " << scale);
      for (unsigned k = 0; k < 2; ++k) {
        // a relative rotation whose component branch - 1 dominates, for body 2
        // the next branch
        Quaternion p = {uniform(random), uniform(random), uniform(random), uniform(random)};
        p[(branch - 1 + k) % 4] = 1.2;
        Quaternion e = product(normalised(p), start[k]);
        for (double& x : e) x *= scale;
        setEulerParameters(b, k, e);
        MBM_DenseStandAloneVector extracted(4, 0.0);
        const unsigned taken = functions[k]->branchAt(e.data(), &extracted);
        if (scale == 1.0) {
          EXPECT_EQ(taken, (branch - 1 + k) % 4 + 1);
        }
        branches[k].insert(taken);
      }
      b.residual(gear);
      checkPieces(b, gear, false);
      // the Hessian is kept for identity starts only
      updatePieces(gear, b);
      for (MBS_GeneralBodyBodyMatrix* piece : {gear->CqTLe_q_11, gear->CqTLe_q_22})
        for (int k = 0; k < 16; ++k) EXPECT_EQ(piece->blocks[1][1]->data[k], 0.0);
    }
  EXPECT_EQ(branches[0].size(), 4u);
  EXPECT_EQ(branches[1].size(), 4u);

  // pieces and slots
  EXPECT_EQ(gear->CqTLe_q_12, nullptr);
  EXPECT_EQ(gear->CqTLe_q_21, nullptr);
  const decltype(gear->CqTBodyIndices) order = {gear->bodyIndex1, gear->bodyIndex2};
  EXPECT_EQ(gear->CqTBodyIndices, order);
  EXPECT_EQ(gear->CqTPieces[0]->getClassName(), "MBS_RiBo_RiBo_GearJoint_CqT_1");
  EXPECT_EQ(gear->CqTdTPieces[1]->getClassName(), "MBS_RiBo_RiBo_GearJoint_CqTdT_2");
  EXPECT_EQ(gear->CqTLe_q_22->getClassName(), "MBS_RiBo_RiBo_GearJoint_CqTLe_q_22");
  for (MBS_General_CqT* piece : gear->CqTPieces) EXPECT_EQ(piece->blocks[0], nullptr);
}

// theta1 = k1 pi + a1 follows half the turn of body 1 (identity start, axis z)
// while each evaluation turns it by less than pi/10; larger steps, turns
// through 0 and NaN angles count nothing.
TEST(MBS_RiBo_RiBo_GearJoint, WrapCountingFollowsTheHalfAngle) {
  struct Case {
    const char* what;
    std::vector<double> degrees;  // turn of body 1 at each evaluation; NaN: e = 0
    std::vector<int> wraps;       // wrapCount1 after each
    std::vector<double> theta;    // expected theta1 in degrees (NaN: residual NaN)
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Case cases[] = {
      {"on through a half turn and back in steps of 10 degrees",
       {170, 180, 190, 200, 190, 180, 170},
       {0, 0, 1, 1, 1, 0, 0},
       {85, 90, 95, 100, 95, 90, 85}},
      {"the other way round",
       {-170, -180, -190, -200, -190, -180, -170},
       {0, 0, -1, -1, -1, 0, 0},
       {-85, -90, -95, -100, -95, -90, -85}},
      {"steps of 40 degrees are not counted",
       {0, 40, 80, 120, 160, 200},
       {0, 0, 0, 0, 0, 0},
       {0, 20, 40, 60, 80, -80}},
      {"through 0 in both directions", {10, -10, 10, -10}, {0, 0, 0, 0}, {5, -5, 5, -5}},
      {"a NaN angle keeps the state",
       {20, nan, 30, -10, nan, -20},
       {0, 0, 0, 0, 0, 0},
       {10, nan, 15, -5, nan, -10}},
      {"a NaN angle next to a wrap",
       {190, nan, 200, 190, 180, 170},
       {1, 1, 1, 1, 0, 0},
       {95, nan, 100, 95, 90, 85}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LockBench b(gearModel(identity(), identity(), "0, 0, 1", "0, 0, 1", "1, 1"));
    MBS_RiBo_RiBo_GearJoint* gear = gearOf(b);
    // the first evaluation never counts
    EXPECT_EQ(b.residual(gear), 0.0);
    // start at the first turn, reached in small steps
    for (double phi = 0.0; std::fabs(phi) < std::fabs(c.degrees[0]); phi += c.degrees[0] / 20) {
      setEulerParameters(b, 0, turn({0, 0, 1}, phi * kPi / 180));
      b.residual(gear);
    }
    for (std::size_t i = 0; i < c.degrees.size(); ++i) {
      SCOPED_TRACE(i);
      const double phi = c.degrees[i] * kPi / 180;
      setEulerParameters(b, 0, std::isnan(phi) ? Quaternion{0, 0, 0, 0} : turn({0, 0, 1}, phi));
      const double theta = b.residual(gear);
      EXPECT_EQ(gear->wrapCount1, c.wraps[i]);
      if (std::isnan(c.theta[i])) {
        EXPECT_TRUE(std::isnan(theta));
      } else {
        EXPECT_NEAR(theta, c.theta[i] * kPi / 180, 1e-12);
      }
    }
  }
}

// m1 phi1 = m2 phi2 over several turns in both directions: body 1 from an
// identity start about z, body 2 from a rotated start about an axis given in
// global coordinates (general path).
TEST(MBS_RiBo_RiBo_GearJoint, KeepsTheRatioOverSeveralTurns) {
  const std::vector<double> n2 = {1.0 / 3, 2.0 / 3, 2.0 / 3};
  struct Case {
    double m1, m2;
  };
  for (const Case& c : {Case{2.0, 1.0}, Case{1.0, -0.5}, Case{-3.0, 2.0}}) {
    SCOPED_TRACE(testing::Message() << "multipliers " << c.m1 << ", " << c.m2);
    LockBench b(gearModel(identity(), rotation({-1, 0.5, 2}, 2.1), "0, 0, 1", numbers(n2),
                          numbers({c.m1, c.m2})));
    MBS_RiBo_RiBo_GearJoint* gear = gearOf(b);
    const Quaternion start2 = initialEulerParameters(b, 1);
    const double ratio = c.m1 / c.m2, step = 5.0 * kPi / 180;
    // three turns of body 1 forwards and back again
    double largest = 0.0;
    int steps = 0;
    for (int direction : {1, -1})
      for (int i = 0; i < 216; ++i) {
        const double phi1 = step * (direction > 0 ? i + 1 : 215 - i);
        setEulerParameters(b, 0, turn({0, 0, 1}, phi1));
        setEulerParameters(b, 1, product(turn(n2, ratio * phi1), start2));
        largest = std::max(largest, std::fabs(b.residual(gear)));
        ++steps;
      }
    EXPECT_LT(largest, 1e-12) << steps;
    EXPECT_EQ(gear->wrapCount1, 0);
    EXPECT_EQ(gear->wrapCount2, 0);
  }
}

// A result row holds the gear points, zero forces and the torques -1/2 G(e)
// C_e^T lambda, whose components about the axes are -m1 lambda / 2 and m2
// lambda / 2 for unit axes.
TEST(MBS_RiBo_RiBo_GearJoint, ResultRowHoldsGearPointsAndTorques) {
  LockBench b(gearModel(identity(), rotation({1, 0, 0}, 0.4), "0, 0, 1", "0, 0.6, 0.8", "2, 3"));
  MBS_RiBo_RiBo_GearJoint* gear = gearOf(b);
  const Quaternion start2 = initialEulerParameters(b, 1);
  setEulerParameters(b, 0, turn({0, 0, 1}, 1.1));
  setEulerParameters(b, 1, product(turn({0, 0.6, 0.8}, 0.9), start2));
  const double lambda = 0.7;
  b.lambda.externalViews[gear->constraintIndex]->data[0] = lambda;
  std::vector<MBM_DenseStandAloneVector> out(8, MBM_DenseStandAloneVector(3, -1.0));
  gear->getConstraintForcesAndTorques4ResultFile(&b.q, &b.qd, nullptr, &b.lambda, &out[0], &out[1],
                                                 &out[2], &out[3], &out[4], &out[5], &out[6],
                                                 &out[7]);
  for (int k = 0; k < 2; ++k) {
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(out[4 * k + 1].data[i], 0.0);
      EXPECT_EQ(out[4 * k + 2].data[i], out[4 * k].data[i]);
    }
  }
  // the gear point of body 1 turns about z with it: (0.1, 0.2, 0.3) by 1.1 rad
  EXPECT_NEAR(out[0].data[0], 0.1 * std::cos(1.1) - 0.2 * std::sin(1.1), 1e-15);
  EXPECT_NEAR(out[0].data[2], 0.3, 1e-15);
  const double* torque1 = out[3].data;
  const double* torque2 = out[7].data;
  EXPECT_NEAR(torque1[2], -2.0 * lambda / 2, 1e-14);
  EXPECT_NEAR(0.6 * torque2[1] + 0.8 * torque2[2], 3.0 * lambda / 2, 1e-14);
}

// Refused blocks: the model keeps the text and no element.
TEST(MBS_RiBo_RiBo_GearJoint, RefusesBadInputWithItsText) {
  const std::vector<std::string> keys = {"BodyIDs = 1, 2",          "LocationBody1 = 0, 0, 0",
                                         "LocationBody2 = 1, 0, 0", "VectorBody1 = 0, 0, 1",
                                         "VectorBody2 = 0, 0, 1",   "Multiplier = 1, 2"};
  auto with = [&](int index, const std::string& key) {
    std::vector<std::string> changed = keys;
    if (key.empty())
      changed.erase(changed.begin() + index);
    else
      changed[index] = key;
    return changed;
  };
  struct Case {
    const char* what;
    std::vector<std::string> keys;
    std::string text;
  };
  const std::string axisText = "ERROR: Gear-Constraint <g>: the components of ";
  const Case cases[] = {
      {"no Multiplier", with(5, ""),
       "ERROR: Key <Multiplier> not found in read list of keys! Please check "
       "your input file!\n"},
      {"an axis summing to zero", with(3, "VectorBody1 = 1, -1, 0"),
       axisText + "VectorBody1 must be finite and must not sum to zero!\n"},
      {"an axis whose sum is not finite", with(4, "VectorBody2 = 1e308, 1e308, 0"),
       axisText + "VectorBody2 must be finite and must not sum to zero!\n"},
      {"an unknown body", with(0, "BodyIDs = 1, 7"),
       "ERROR: Body2 not found using bodyID: 7 of <g>!\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LockBench b(body("1", {0, 0, 0}) + body("2", {1, 0, 0}) + gearBlock(c.keys));
    EXPECT_EQ(b.model->getNumOfExternalConstraints(), 0u);
    EXPECT_TRUE(b.model->constraintStates.empty());
    EXPECT_NE(b.model->errorString.find(c.text), std::string::npos) << b.model->errorString;
  }
}
