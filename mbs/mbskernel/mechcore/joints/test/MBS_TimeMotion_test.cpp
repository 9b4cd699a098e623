/*
 * Checks constraints that drive a measured distance, coordinate or angle along a function of time,
 * and the law that leads from the initial measure value into the given expression. A Bench builds
 * the model from text; motions made from key lists join it only if they report no error. The
 * derivative tests depend on an order: set the state, evaluate the measure, update the pieces,
 * then read them. Analytic rows and matrices are compared with central differences, which change
 * the bench's q in place and restore it. The last test builds its motions through the model input
 * instead.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "IO_DataModelBlock.h"
#include "MBM_DenseStandAloneVector.h"
#include "MBM_DenseSubVector.h"
#include "MBS_Body.h"
#include "MBS_EulerParameterForms.h"
#include "MBS_FunctionExpression.h"
#include "MBS_GeneralBodyBodyMatrix.h"
#include "MBS_General_CqT.h"
#include "MBS_Measure.h"
#include "MBS_ModelConstraintDofVector.h"
#include "MBS_ModelPhysicalDofVector.h"
#include "MBS_ModelTestFiles.h"
#include "MBS_MotionLaw.h"
#include "MBS_RiBo_RiBo_Time_Motion.h"
#include "MBS_RiBo_Time_Motion.h"
#include "TV_FiniteDifference.h"

namespace {

using Keys = std::vector<std::pair<std::string, std::string>>;

// Every refusal message of a motion starts with this text. The blocks are put together in memory
// by Bench::make, and the line number in their messages is 0.
const std::string prefix = "In Block <Constraint> prior to line number 0:\n";

std::string body(const std::string& id, const std::string& location,
                 const std::string& orientation) {
  return "Body Rigid_EulerParameter_PAI\nBodyName = Body_" + id + "\nBodyID = " + id +
         "\nMass = 2.0\nInertia = 1, 2, 3\nLocationCenterMass = " + location +
         "\nOrientationPAI = " + orientation +
         "\nInitialVelocityVector = 0, 0, 0\nInitialOmegaVector = 0, 0, 0\nEndBody\n";
}

// The name serves as ID and as name, which is what the Measure key of a motion refers to. All
// measures share the same points and vectors, so they differ only in type, bodies, mode and
// coordinate. The points are global: (1.4, 1.7, 3.6) less the position (1, 2, 3) of body 1 gives
// (0.4, -0.3, 0.6), the local point that the reaction test uses.
std::string measure(const std::string& name, const std::string& subName, const std::string& ids,
                    const std::string& mode, const std::string& coordinate) {
  return "Measure " + subName + "\nMeasureID = " + name + "\nMeasureName = " + name +
         "\nBodyIDs = " + ids + "\nMeasureMode = " + mode + "\nMeasureCoordinate = " + coordinate +
         "\nMeasureLocation_Body1 = 1.4, 1.7, 3.6\nMeasureLocation_Body2 = -0.2, 0.9, 1.1\n"
         "MeasureVec = 0.6, 0.8, 0\nMeasurePlaneVec1 = 1, 0, 0\nMeasurePlaneVec2 = 0, 1, 0\n"
         "IsStateMeasure = yes\nEndMeasure\n";
}

// Body "1" at (1, 2, 3), body "2" at (-1, 0.5, 2) turned about z, body "3" unused; the
// measures the motions may name.
std::string modelText() {
  // DX is built with coordinate Y, whatever its name suggests. Measures with the ids "1, 0" or "2,
  // 0" involve a single body, with 0 standing for the ground.
  return body("1", "1, 2, 3", "1, 0, 0, 0, 1, 0, 0, 0, 1") +
         body("2", "-1, 0.5, 2", "0, 1, 0, -1, 0, 0, 0, 0, 1") +
         body("3", "0, 0, 0", "1, 0, 0, 0, 1, 0, 0, 0, 1") +
         measure("DX", "Translational", "1, 2", "disp", "Y") +
         measure("Dist", "Translational", "1, 2", "disp", "XYZ") +
         measure("Rel", "Rotational", "1, 2", "disp", "Angle") +
         measure("Vel", "Translational", "1, 2", "vel", "XYZ") +
         measure("X1", "Translational", "1, 0", "disp", "X") +
         measure("Z1", "Translational", "1, 0", "disp", "Z") +
         measure("A1", "Rotational", "1, 0", "disp", "Angle") +
         measure("X2", "Translational", "2, 0", "disp", "X");
}

// A complete, valid key list. The refusal tests change one thing at a time, so that each message
// can be traced to that change.
Keys twoBodyKeys(const std::string& measureName,
                 const std::string& expression = "0.5 * simtime[]") {
  return {{"BodyIDs", "1, 2"},
          {"PointOfApplication_Body1", "1.2, 2.1, 2.9"},
          {"PointOfApplication_Body2", "-0.5, 0.3, 2.4"},
          {"Measure", measureName},
          {"MotionExpression", expression}};
}

Keys singleKeys(const std::string& measureName, const std::string& expression = "0.5 * simtime[]") {
  return {{"BodyIDs", "1, 0"},
          {"PointOfApplication_Body1", "1.2, 2.1, 2.9"},
          {"Measure", measureName},
          {"MotionExpression", expression}};
}

// Works on its own copy of the list. A key that is present keeps its place and gets the new value,
// as BodyIDs does; one that is absent, such as ActivationPeriod, is appended.
Keys with(Keys keys, const std::string& key, const std::string& value) {
  for (auto& k : keys)
    if (k.first == key) {
      k.second = value;
      return keys;
    }
  keys.push_back({key, value});
  return keys;
}

Keys without(Keys keys, const std::string& key) {
  for (auto it = keys.begin(); it != keys.end(); ++it)
    if (it->first == key) {
      // erase invalidates the iterator, so the loop has to end here. Only the first match goes,
      // and a list without the key comes back unchanged.
      keys.erase(it);
      break;
    }
  return keys;
}

// The model with state vectors; motions made here join the model's constraints, so that the
// constraint vectors have their rows (the model deletes them).
struct Bench {
  // The initialisers follow the order of the member declarations: built has to exist before model
  // points into it, and model before the vectors take their sizes from it. The accelerations get
  // no initial data and are set to zero.
  Bench() : built(modelText()), model(built.internal()), q(model), qd(model), qdd(model) {
    model->copyInitialDataIntoPhysicalDofVector(&q, &qd);
    for (unsigned i = 0; i < qdd.getNumOfDof(); ++i) qdd.wholeVector->data[i] = 0.0;
  }

  template <class Motion>
  Motion* make(const Keys& keys) {
    // The block is kept in blocks for the life of the Bench, so it outlives the constructor call
    // that reads it.
    blocks.emplace_back(new IO_DataModelBlock("Constraint", "c1", "Drive", "/tmp"));
    IO_DataModelBlock* block = blocks.back().get();
    block->setSubName("TimeMotion");
    for (const auto& k : keys) block->addKeyValue(k.first, k.second);
    // The index passed in is the position that push_back gives the motion below, so nothing may be
    // added to the list in between.
    auto* motion =
        new Motion(block, model, static_cast<unsigned>(model->externalConstraints.size()));
    if (!motion->errorString.empty()) {
      // A refused motion is owned here and not by the model. It takes up no constraint row, and
      // the next motion gets the same index.
      errors.emplace_back(motion);
      return motion;
    }
    model->externalConstraints.push_back(motion);
    // The new row has to be counted before lambda and c take their structure from the model.
    // Without this, externalViews would have no entry for the motion.
    model->countModelDofs();
    lambda.adaptStructureToModel(model);
    c.adaptStructureToModel(model);
    return motion;
  }

  // random coordinates and rates, Euler parameters normalised
  void randomState(unsigned seed) {
    // A fixed seed gives the same state on each run with the same library.
    std::mt19937 generator(seed);
    std::uniform_real_distribution<double> uniform(-1.0, 1.0);
    for (MBS_ModelPhysicalDofVector* v : {&q, &qd, &qdd})
      for (unsigned i = 0; i < v->getNumOfDof(); ++i) v->wholeVector->data[i] = uniform(generator);
    for (unsigned b = 0; b < model->bodies.size(); ++b) {
      double* p = q.rotationalViews[b]->data;
      const double n = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2] + p[3] * p[3]);
      // The parameters have to be of unit length before the rates are projected: subtracting (p .
      // pd) p leaves p . pd = 0 only if p . p = 1.
      for (int k = 0; k < 4; ++k) p[k] /= n;
      // rates tangent to the unit sphere, as the normalisation constraint keeps them
      double* pd = qd.rotationalViews[b]->data;
      const double pp = p[0] * pd[0] + p[1] * pd[1] + p[2] * pd[2] + p[3] * pd[3];
      for (int k = 0; k < 4; ++k) pd[k] -= pp * p[k];
    }
  }

  // Rotations about z only: a unit vector in the x-y plane stays in it, where the angle
  // measures' rows (the angle's gradient times c^2 + s^2) are the angle's gradient.
  void planarRotations() {
    // One entry for each of the three bodies in modelText; a fourth body would read past both
    // arrays. The translations keep the values from randomState.
    const double angles[3] = {0.7, -2.1, 1.3}, rates[3] = {0.4, -0.9, 1.1};
    for (unsigned b = 0; b < model->bodies.size(); ++b) {
      double* p = q.rotationalViews[b]->data;
      double* pd = qd.rotationalViews[b]->data;
      const double c = std::cos(0.5 * angles[b]), s = std::sin(0.5 * angles[b]);
      p[0] = c, p[1] = 0.0, p[2] = 0.0, p[3] = s;
      // The time derivative of the line above for a turn at rates[b]. It is tangent to the unit
      // sphere by itself, since p . pd = -0.5 w s c + 0.5 w c s = 0.
      pd[0] = -0.5 * rates[b] * s, pd[1] = 0.0, pd[2] = 0.0, pd[3] = 0.5 * rates[b] * c;
    }
  }

  // Declaration order is also construction order, and destruction runs the other way: the vectors
  // go before the model they were laid out for.
  MBS_TestModel built;
  MBS_InternalModel* model;
  MBS_ModelPhysicalDofVector q, qd, qdd;
  MBS_ModelConstraintDofVector lambda, c;
  std::vector<std::unique_ptr<IO_DataModelBlock>> blocks;
  std::vector<std::unique_ptr<MBS_ExtConstraint>> errors;
};

// entries of a C_q^T piece: 3 translations, 4 Euler parameters
std::vector<double> column(const MBS_General_CqT* piece) {
  std::vector<double> x(7, 0.0);
  for (unsigned i = 0; i < 3; ++i) x[i] = piece->blocks[0]->data[i];
  for (unsigned i = 0; i < 4; ++i) x[3 + i] = piece->blocks[1]->data[i];
  return x;
}

// the 7 x 7 translational and rotational part of a (C_q^T lambda)_q piece, column-major
std::vector<double> square(const MBS_GeneralBodyBodyMatrix* piece) {
  std::vector<double> x(49, 0.0);
  const unsigned start[2] = {0, 3}, size[2] = {3, 4};
  for (unsigned r = 0; r < 2; ++r)
    for (unsigned k = 0; k < 2; ++k) {
      const MBM_DenseStandAloneMatrix* block = piece->blocks[r][k];
      // A missing block means zeros, which x already holds.
      if (block == nullptr) continue;
      // The offsets put a block's local indices into the full matrix. For the rotational row i = 1
      // and the translational column j = 2 the position is (3 + 1) + 7 * 2 = 18.
      for (unsigned i = 0; i < size[r]; ++i)
        for (unsigned j = 0; j < size[k]; ++j)
          x[(start[r] + i) + 7 * (start[k] + j)] = block->getValue(i, j);
    }
  return x;
}

// central differences of y(q) (m values) by the 7 coordinates of body b
std::vector<double> byBody(Bench& bench, unsigned b, std::size_t m,
                           const std::function<std::vector<double>()>& y) {
  // y takes no arguments and has to read bench.q itself, because the perturbed coordinates are
  // written straight into that vector. The copy x is both the point of differentiation and the
  // state to put back.
  MBM_DenseSubVector* view = bench.q.bodyViews[b];
  std::vector<double> x(view->data, view->data + 7);
  auto f = [&](const double* xs, double* out) {
    for (unsigned i = 0; i < 7; ++i) view->data[i] = xs[i];
    const std::vector<double> v = y();
    for (std::size_t i = 0; i < m; ++i) out[i] = v[i];
  };
  std::vector<double> J = tvtest::centralJacobian(f, x, m);
  // Only q is restored. A measure or piece that y refreshed still holds its numbers from the last
  // perturbed point, so callers evaluate and update again where they need those of q.
  for (unsigned i = 0; i < 7; ++i) view->data[i] = x[i];
  return J;
}

// d/de of y(q + e qd) at e = 0
std::vector<double> alongRates(Bench& bench, std::size_t m,
                               const std::function<std::vector<double>()>& y) {
  // The whole vector moves along qd at once, with a single variable e, so the result has m
  // entries. qd stays fixed, which means that terms with accelerations do not appear in the
  // derivative.
  MBM_DenseStandAloneVector* q = bench.q.wholeVector;
  const std::vector<double> q0(q->data, q->data + q->size);
  auto f = [&](const double* e, double* out) {
    for (unsigned i = 0; i < q->size; ++i)
      q->data[i] = q0[i] + e[0] * bench.qd.wholeVector->data[i];
    const std::vector<double> v = y();
    for (std::size_t i = 0; i < m; ++i) out[i] = v[i];
  };
  std::vector<double> J = tvtest::centralJacobian(f, {0.0}, m);
  for (unsigned i = 0; i < q->size; ++i) q->data[i] = q0[i];
  return J;
}

// The measures' rows are gradients of forms that equal m for unit Euler parameters only, so
// the value row is compared on the unit sphere: numerically through m(r, p / |p|), and the
// analytic row with its Euler-parameter part projected by I - p p^T.
::testing::AssertionResult valueRowAgrees(Bench& bench, MBS_Measure* m, unsigned b,
                                          std::vector<double> row) {
  const double* p = bench.q.rotationalViews[b]->data;
  // Takes away the part of the gradient along p. The derivative of m(p / |p|) at |p| = 1 has no
  // such part, so both sides then describe the same tangent directions.
  const double pr = p[0] * row[3] + p[1] * row[4] + p[2] * row[5] + p[3] * row[6];
  for (unsigned k = 0; k < 4; ++k) row[3 + k] -= pr * p[k];
  double* e = bench.q.rotationalViews[b]->data;
  const std::vector<double> numeric = byBody(bench, b, 1, [&] {
    // byBody moves one parameter at a time and so leaves the unit sphere. The parameters are
    // normalised just for the evaluation, and the perturbed values are put back afterwards.
    const double saved[4] = {e[0], e[1], e[2], e[3]};
    const double n = std::sqrt(e[0] * e[0] + e[1] * e[1] + e[2] * e[2] + e[3] * e[3]);
    for (unsigned k = 0; k < 4; ++k) e[k] /= n;
    const double value = m->evaluate(0.0, &bench.q, &bench.qd, &bench.qdd, nullptr);
    for (unsigned k = 0; k < 4; ++k) e[k] = saved[k];
    return std::vector<double>{value};
  });
  return tvtest::compareJacobian(row.data(), numeric, 7, 1, 1e-7, 1e-8);
}

std::vector<double> cross(const double* a, const double* b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

}  // namespace

// ---- the law ----

TEST(MBS_MotionLaw, RunInMeetsTheExpressionToSecondOrder) {
  // No block and no model are needed here: the law reads the start value from the measure, and
  // that is written directly.
  MBS_Measure m(nullptr, nullptr);
  m.value = 1.2;
  MBS_MotionLaw law;
  law.T = 0.5;
  law.measure = &m;
  // An empty text means that the expression was accepted. Period, measure and expression all have
  // to be set before the coefficients are computed.
  ASSERT_EQ(law.createExpression(nullptr, "0.3 + sin(2 * simtime[])"), "");
  law.computeRunInCoefficients();
  EXPECT_EQ(law.d0, 1.2);

  // at rest at the start
  EXPECT_DOUBLE_EQ(law.value(0.0), 1.2);
  EXPECT_EQ(law.rate(0.0), 0.0);
  EXPECT_EQ(law.acceleration(0.0), 0.0);
  // continuous position, rate and acceleration at the end of the run-in
  const double T = 0.5, before = T * (1.0 - 1e-13);
  const double f = 0.3 + std::sin(2 * T), f1 = 2 * std::cos(2 * T), f2 = -4 * std::sin(2 * T);
  EXPECT_NEAR(law.value(before), f, 1e-11);
  EXPECT_NEAR(law.rate(before), f1, 1e-7);
  EXPECT_NEAR(law.acceleration(before), f2, 1e-4);
  EXPECT_NEAR(law.value(T), f, 1e-12);
  EXPECT_NEAR(law.rate(T), f1, 1e-7);
  EXPECT_NEAR(law.acceleration(T), f2, 1e-4);
  // inside the run-in the rate and the acceleration are the derivatives of the value
  for (double t : {0.05, 0.21, 0.37, 0.49}) {
    EXPECT_NEAR(law.rate(t), tvtest::centralDerivative([&](double x) { return law.value(x); }, t),
                1e-8)
        << t;
    EXPECT_NEAR(law.acceleration(t),
                tvtest::centralDerivative([&](double x) { return law.rate(x); }, t), 1e-7)
        << t;
  }
  // after the run-in: the expression
  EXPECT_NEAR(law.value(1.3), 0.3 + std::sin(2.6), 1e-14);

  // no run-in: the expression from t = 0, coefficients from the difference alone
  MBS_MotionLaw direct;
  direct.T = 0.0;
  direct.measure = &m;
  ASSERT_EQ(direct.createExpression(nullptr, "2 + 3 * simtime[]"), "");
  direct.computeRunInCoefficients();
  // The expression starts at 2 and the measure stands at 1.2, a difference of 0.8. The three
  // values are 16.8, -28 and 12, and they add up to 0.8 again. The slope 3 of the expression does
  // not enter them.
  EXPECT_DOUBLE_EQ(direct.c5, 21 * 0.8);
  EXPECT_DOUBLE_EQ(direct.c6, -35 * 0.8);
  EXPECT_DOUBLE_EQ(direct.c7, 15 * 0.8);
  EXPECT_DOUBLE_EQ(direct.value(0.0), 2.0);
  EXPECT_NEAR(direct.rate(0.0), 3.0, 1e-8);
}

// ---- construction and messages ----

TEST(MBS_RiBo_RiBo_Time_Motion, RefusesWithTheExactTexts) {
  const std::string notFound = "> not found in read list of keys! Please check your input file!\n";
  const std::string typeText =
      "Given Measure for Motion must be of type Translational or Rotational!\n";
  // Measure names appear in lower case in the messages, so NoSuch is expected as nosuch. The
  // factor 0 before meaval does not help an expression: naming a measure is enough to be refused.
  // The ids "2, 1" fail for their order and "1, 3" for a body that the measure does not use.
  struct Case {
    Keys keys;
    std::string text;  // after the prefix
  } cases[] = {
      {without(twoBodyKeys("DX"), "Measure"), "ERROR: Key <Measure" + notFound},
      {without(twoBodyKeys("DX"), "PointOfApplication_Body2"),
       "ERROR: Key <PointOfApplication_Body2" + notFound},
      {twoBodyKeys("NoSuch"), "Given Measure for Motion <nosuch> does not exist!\n"},
      {twoBodyKeys("Vel"), typeText},
      {twoBodyKeys("X1"), typeText},
      {with(twoBodyKeys("DX"), "BodyIDs", "2, 1"),
       "Given Measure for Motion must depend on same Bodies and same order as Constraint "
       "BodyIDs!\n"},
      {with(twoBodyKeys("DX"), "BodyIDs", "1, 3"),
       "Given Measure for Motion must depend on same Bodies and same order as Constraint "
       "BodyIDs!\n"},
      {twoBodyKeys("DX", "simtime[] + 0 * meaval[dist]"),
       "Given Expression for Motion must not depend on Measures (only time)!\n"},
      {with(twoBodyKeys("DX"), "ActivationPeriod", "-0.01"),
       "Value for ActivationPeriod must not be negative!\n"},
  };
  Bench bench;
  for (const Case& c : cases) {
    MBS_RiBo_RiBo_Time_Motion* motion = bench.make<MBS_RiBo_RiBo_Time_Motion>(c.keys);
    EXPECT_EQ(motion->errorString, prefix + c.text);
    // A refused motion must not have built its pieces, so nothing can be assembled from it.
    EXPECT_EQ(motion->CqT_1, nullptr);
    EXPECT_TRUE(motion->CqTLe_qPieces.empty());
  }
  // the expression's own text after the prefix
  MBS_RiBo_RiBo_Time_Motion* bad = bench.make<MBS_RiBo_RiBo_Time_Motion>(twoBodyKeys("DX", "sin("));
  ASSERT_NE(bad->law.expression, nullptr);
  EXPECT_NE(bad->law.expression->errorString, "");
  EXPECT_EQ(bad->errorString, prefix + bad->law.expression->errorString);
}

TEST(MBS_RiBo_RiBo_Time_Motion, ValidMotionOwnsItsPiecesInOrder) {
  Bench bench;
  // the measure named in another letter case, no ActivationPeriod
  auto* motion = bench.make<MBS_RiBo_RiBo_Time_Motion>(twoBodyKeys("dIsT"));
  ASSERT_EQ(motion->errorString, "");
  EXPECT_EQ(motion->getClassName(), "MBS_RiBo_RiBo_Time_Motion");
  EXPECT_FALSE(motion->isSingleBodyConstraint());
  // The period that applies when the key is absent.
  EXPECT_EQ(motion->law.T, 0.1);
  const std::vector<std::string> le = {
      "MBS_RiBo_RiBo_Time_Motion_CqTLe_q_11", "MBS_RiBo_RiBo_Time_Motion_CqTLe_q_12",
      "MBS_RiBo_RiBo_Time_Motion_CqTLe_q_21", "MBS_RiBo_RiBo_Time_Motion_CqTLe_q_22"};
  ASSERT_EQ(motion->CqTLe_qPieces.size(), 4u);
  for (unsigned k = 0; k < 4; ++k) EXPECT_EQ(motion->CqTLe_qPieces[k]->getClassName(), le[k]);
  // Entry k of the row and column lists belongs to piece k: k = 1 has row body 0 and column body
  // 1, which is the piece named 12. The three lists must keep the same order.
  EXPECT_EQ(motion->CqTLe_qRowBodyIndices, (decltype(motion->CqTLe_qRowBodyIndices){0, 0, 1, 1}));
  EXPECT_EQ(motion->CqTLe_qColBodyIndices, (decltype(motion->CqTLe_qColBodyIndices){0, 1, 0, 1}));
  ASSERT_EQ(motion->CqTPieces.size(), 2u);
  EXPECT_EQ(motion->CqTPieces[0]->getClassName(), "MBS_RiBo_RiBo_Time_Motion_CqT_1");
  EXPECT_EQ(motion->CqTPieces[1]->getClassName(), "MBS_RiBo_RiBo_Time_Motion_CqT_2");
  EXPECT_EQ(motion->CqTdTPieces[0]->getClassName(), "MBS_RiBo_RiBo_Time_Motion_CqTdT_1");
  EXPECT_EQ(motion->CqTdTPieces[1]->getClassName(), "MBS_RiBo_RiBo_Time_Motion_CqTdT_2");
  EXPECT_EQ(motion->CqTBodyIndices, (decltype(motion->CqTBodyIndices){0, 1}));
  // points of application in body coordinates: body 2 is turned by 90 degrees about z
  EXPECT_NEAR(motion->u1[0], 0.2, 1e-15);
  EXPECT_NEAR(motion->u1[2], -0.1, 1e-15);
  EXPECT_NEAR(motion->u2[0], -0.2, 1e-15);
  EXPECT_NEAR(motion->u2[1], -0.5, 1e-15);
  EXPECT_NEAR(motion->u2[2], 0.4, 1e-15);

  // an activation period of 0 is accepted
  auto* at0 =
      bench.make<MBS_RiBo_RiBo_Time_Motion>(with(twoBodyKeys("Rel"), "ActivationPeriod", "0"));
  EXPECT_EQ(at0->errorString, "");
}

TEST(MBS_RiBo_Time_Motion, RefusesWithTheExactTexts) {
  Bench bench;
  // The same measure can be right for one kind of motion and wrong for the other: DX suits two
  // bodies and is refused here, while X1 is the valid choice. X2 has the right type but follows
  // another body, which gives a message of its own.
  struct Case {
    Keys keys;
    std::string text;
  } cases[] = {
      {singleKeys("DX"), "Given Measure for Motion must be of type Translational or Rotational!\n"},
      {singleKeys("Vel"),
       "Given Measure for Motion must be of type Translational or Rotational!\n"},
      {singleKeys("X2"),
       "Given Measure for Motion must not depend on Bodies different from Constraint BodyIDs!\n"},
      {singleKeys("Ghost"), "Given Measure for Motion <ghost> does not exist!\n"},
      {singleKeys("X1", "meaval[x1]"),
       "Given Expression for Motion must not depend on Measures (only time)!\n"},
      {with(singleKeys("X1"), "ActivationPeriod", "-1"),
       "Value for ActivationPeriod must not be negative!\n"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(bench.make<MBS_RiBo_Time_Motion>(c.keys)->errorString, prefix + c.text);

  auto* motion = bench.make<MBS_RiBo_Time_Motion>(singleKeys("x1"));
  ASSERT_EQ(motion->errorString, "");
  EXPECT_TRUE(motion->isSingleBodyConstraint());
  EXPECT_EQ(motion->CqTLe_q->getClassName(), "MBS_RiBo_Time_Motion_CqTLe_q");
  EXPECT_EQ(motion->CqT->getClassName(), "MBS_RiBo_Time_Motion_CqT");
  EXPECT_EQ(motion->CqTdT->getClassName(), "MBS_RiBo_Time_Motion_CqTdT");
  EXPECT_EQ(motion->CqTPieces.size(), 1u);
  EXPECT_EQ(motion->CqTLe_qPieces.size(), 1u);
}

// ---- residual and run-in start ----

TEST(MBS_RiBo_RiBo_Time_Motion, StartsSatisfiedFromTheInitialMeasureValue) {
  Bench bench;
  // the coordinate difference leaves 0 in its value after construction, although its
  // initial value is not 0: the motion takes d0 from the initial configuration
  auto* motion = bench.make<MBS_RiBo_RiBo_Time_Motion>(
      with(twoBodyKeys("DX", "2 + sin(simtime[])"), "ActivationPeriod", "0.4"));
  ASSERT_EQ(motion->errorString, "");
  MBS_Measure* m = motion->measure;
  // Evaluating also stores the result in the measure, and the residual check at t = 0 below relies
  // on that stored value.
  const double initial = m->evaluate(0.0, &bench.q, &bench.qd, &bench.qdd, nullptr);
  ASSERT_GT(std::fabs(initial), 0.1);
  EXPECT_DOUBLE_EQ(motion->law.d0, initial);

  motion->getAndUpdateConstraints(0.0, &bench.q, &bench.qd, &bench.qdd, &bench.c);
  // The pointer is taken once and read after each call, since all of these calls overwrite the
  // same row.
  const double* row = bench.c.externalViews[motion->constraintIndex]->data;
  EXPECT_NEAR(row[0], 0.0, 1e-15);

  // C = m - s(t) with the stored value, C_t = -s', C_tt = -s''
  m->value = 5.0;
  motion->getAndUpdateConstraints(0.7, &bench.q, &bench.qd, &bench.qdd, &bench.c);
  EXPECT_NEAR(row[0], 5.0 - (2 + std::sin(0.7)), 1e-14);
  motion->get_C_t(0.7, &bench.q, &bench.qd, &bench.qdd, &bench.c);
  EXPECT_NEAR(row[0], -std::cos(0.7), 1e-7);
  motion->get_C_t_order2(0.7, &bench.q, &bench.qd, &bench.qdd, &bench.c);
  EXPECT_NEAR(row[0], std::sin(0.7), 1e-4);
  // The time 0.2 lies inside the run-in, where the rate comes from the blend and not from the
  // expression.
  motion->get_C_t(0.2, &bench.q, &bench.qd, &bench.qdd, &bench.c);
  EXPECT_DOUBLE_EQ(row[0], -motion->law.rate(0.2));
  // the model's walks, which call only the constraints that depend on time, reach the rows
  bench.model->get_C_t_order2(0.7, &bench.q, &bench.qd, &bench.qdd, &bench.c);
  EXPECT_NEAR(row[0], std::sin(0.7), 1e-4);
  bench.model->get_C_t(0.2, &bench.q, &bench.qd, &bench.qdd, &bench.c);
  EXPECT_DOUBLE_EQ(row[0], -motion->law.rate(0.2));

  // the model's reset takes the start value from the initial configuration again
  motion->law.d0 = 0.0;
  bench.model->resetModel();
  EXPECT_DOUBLE_EQ(motion->law.d0, initial);
}

// ---- pieces against differences ----

TEST(MBS_RiBo_RiBo_Time_Motion, PiecesMatchDifferences) {
  for (const char* name : {"DX", "Dist", "Rel"}) {
    SCOPED_TRACE(name);
    Bench bench;
    auto* motion = bench.make<MBS_RiBo_RiBo_Time_Motion>(twoBodyKeys(name));
    ASSERT_EQ(motion->errorString, "");
    MBS_Measure* m = motion->measure;
    const double l = 0.7;
    bench.lambda.externalViews[motion->constraintIndex]->data[0] = l;
    MBS_General_CqT* CqT[2] = {motion->CqT_1, motion->CqT_2};
    MBS_General_CqT* CqTdT[2] = {motion->CqTdT_1, motion->CqTdT_2};
    // Row a is the body whose column is differentiated, column b the body whose coordinates are
    // varied.
    MBS_GeneralBodyBodyMatrix* Le[2][2] = {{motion->CqTLe_q_11, motion->CqTLe_q_12},
                                           {motion->CqTLe_q_21, motion->CqTLe_q_22}};
    const bool angle = std::string(name) == "Rel";
    for (unsigned seed : {3u, 8u}) {
      bench.randomState(seed);
      if (angle) bench.planarRotations();
      // the C_q^T column of body a at the current q, after the model's measure pass
      auto columnAt = [&](unsigned a) {
        m->evaluate(0.0, &bench.q, &bench.qd, &bench.qdd, nullptr);
        CqT[a]->update(0.0, &bench.q, &bench.qd, &bench.qdd);
        return column(CqT[a]);
      };
      for (unsigned a = 0; a < 2; ++a) {
        EXPECT_TRUE(valueRowAgrees(bench, m, a, columnAt(a))) << "CqT " << a;

        // the rate row of a distance or coordinate difference is the row's time derivative
        if (!angle) {
          CqTdT[a]->update(0.0, &bench.q, &bench.qd, &bench.qdd);
          const std::vector<double> rate = column(CqTdT[a]);
          const std::vector<double> numericRate = alongRates(bench, 7, [&] { return columnAt(a); });
          EXPECT_TRUE(tvtest::compareJacobian(rate.data(), numericRate, 7, 1, 1e-7, 1e-8))
              << "CqTdT " << a;
        }

        for (unsigned b = 0; b < 2; ++b) {
          // The differences before this line left the measure at a perturbed point, so it is
          // evaluated again at the restored q.
          m->evaluate(0.0, &bench.q, &bench.qd, &bench.qdd, nullptr);
          Le[a][b]->update(0.0, &bench.q, &bench.qd, &bench.qdd, &bench.lambda);
          const std::vector<double> analytic = square(Le[a][b]);
          std::vector<double> numeric = byBody(bench, b, 7, [&] { return columnAt(a); });
          // The piece is the derivative of lambda times the column, while columnAt leaves lambda
          // out; hence the factor.
          for (double& x : numeric) x *= l;
          EXPECT_TRUE(tvtest::compareJacobian(analytic.data(), numeric, 7, 7, 1e-6, 1e-7))
              << "CqTLe_q " << a + 1 << b + 1;
        }
      }
      // C_q-dot qd through both rate pieces: d/dt (C_q qd) at fixed rates
      motion->getCqdT_Mult_Qd(&bench.q, &bench.qd, &bench.qdd, &bench.c);
      const double product = bench.c.externalViews[motion->constraintIndex]->data[0];
      const std::vector<double> numeric = alongRates(bench, 1, [&] {
        double sum = 0.0;
        for (unsigned a = 0; a < 2; ++a) {
          // The sum over both bodies is C_q qd. Only the columns change along the path because qd
          // is held, so the derivative is exactly C_q-dot qd. The tolerance below grows with the
          // size of the result.
          const std::vector<double> x = columnAt(a);
          for (unsigned i = 0; i < 7; ++i) sum += x[i] * bench.qd.bodyViews[a]->data[i];
        }
        return std::vector<double>{sum};
      });
      EXPECT_NEAR(product, numeric[0], 1e-7 * (1.0 + std::fabs(numeric[0])));
    }
  }
}

TEST(MBS_RiBo_Time_Motion, PiecesMatchDifferences) {
  for (const char* name : {"X1", "Z1", "A1"}) {
    SCOPED_TRACE(name);
    Bench bench;
    auto* motion = bench.make<MBS_RiBo_Time_Motion>(singleKeys(name));
    ASSERT_EQ(motion->errorString, "");
    MBS_Measure* m = motion->measure;
    const double l = -1.3;
    // A negative multiplier, so that a lost sign in the matrix shows.
    bench.lambda.externalViews[motion->constraintIndex]->data[0] = l;
    bench.randomState(11);
    if (std::string(name) == "A1") bench.planarRotations();
    auto columnAt = [&] {
      m->evaluate(0.0, &bench.q, &bench.qd, &bench.qdd, nullptr);
      motion->CqT->update(0.0, &bench.q, &bench.qd, &bench.qdd);
      return column(motion->CqT);
    };
    EXPECT_TRUE(valueRowAgrees(bench, m, 0, columnAt()));

    // C_q-dot qd: d/dt (C_q qd) at fixed rates
    motion->getCqdT_Mult_Qd(&bench.q, &bench.qd, &bench.qdd, &bench.c);
    const double product = bench.c.externalViews[motion->constraintIndex]->data[0];
    const std::vector<double> numericRate = alongRates(bench, 1, [&] {
      const std::vector<double> x = columnAt();
      double sum = 0.0;
      for (unsigned i = 0; i < 7; ++i) sum += x[i] * bench.qd.bodyViews[0]->data[i];
      return std::vector<double>{sum};
    });
    EXPECT_NEAR(product, numericRate[0], 1e-7 * (1.0 + std::fabs(numericRate[0])));

    // Brings the measure back to the unperturbed state after alongRates, before the matrix piece
    // reads it.
    m->evaluate(0.0, &bench.q, &bench.qd, &bench.qdd, nullptr);
    motion->CqTLe_q->update(0.0, &bench.q, &bench.qd, &bench.qdd, &bench.lambda);
    const std::vector<double> analytic = square(motion->CqTLe_q);
    // Index 0 is the body with the id 1, the one that singleKeys names.
    std::vector<double> numeric = byBody(bench, 0, 7, columnAt);
    for (double& x : numeric) x *= l;
    EXPECT_TRUE(tvtest::compareJacobian(analytic.data(), numeric, 7, 7, 1e-6, 1e-7));
  }
}

// ---- reactions ----

TEST(MBS_RiBo_RiBo_Time_Motion, ReactionsActAtThePointsOfApplication) {
  Bench bench;
  auto* motion = bench.make<MBS_RiBo_RiBo_Time_Motion>(twoBodyKeys("Dist"));
  ASSERT_EQ(motion->errorString, "");
  bench.randomState(5);
  MBS_Measure* m = motion->measure;
  // The reactions are checked against the state set above, so measure and both C_q^T pieces are
  // brought up to it before anything is reported.
  m->evaluate(0.0, &bench.q, &bench.qd, &bench.qdd, nullptr);
  motion->CqT_1->update(0.0, &bench.q, &bench.qd, &bench.qdd);
  motion->CqT_2->update(0.0, &bench.q, &bench.qd, &bench.qdd);

  // The filler -7 tells a written zero from an untouched entry: with lambda = 0 the forces and
  // torques must really be set to 0.
  std::vector<MBM_DenseStandAloneVector> out(8, MBM_DenseStandAloneVector(3, -7.0));
  auto report = [&](double l) {
    bench.lambda.externalViews[motion->constraintIndex]->data[0] = l;
    motion->getConstraintForcesAndTorques4ResultFile(&bench.q, &bench.qd, &bench.qdd, &bench.lambda,
                                                     &out[0], &out[1], &out[2], &out[3], &out[4],
                                                     &out[5], &out[6], &out[7]);
  };
  report(0.0);
  for (unsigned k : {1u, 3u, 5u, 7u})
    for (unsigned i = 0; i < 3; ++i) EXPECT_EQ(out[k].data[i], 0.0);

  // global points of application and of the distance measure
  const double* u[2] = {motion->u1, motion->u2};
  // The global measure locations in body axes. For body 2, (-0.2, 0.9, 1.1) - (-1, 0.5, 2) = (0.8,
  // 0.4, -0.9), which its turned axes make (0.4, -0.8, -0.9).
  const double measureLocal[2][3] = {{0.4, -0.3, 0.6}, {0.4, -0.8, -0.9}};
  double point[2][3], meas[2][3];
  for (unsigned b = 0; b < 2; ++b) {
    const double* r = bench.q.translationalViews[b]->data;
    double A[9];
    MBS_EulerParameterForms::rotationMatrix(bench.q.rotationalViews[b]->data, A);
    for (unsigned i = 0; i < 3; ++i) {
      point[b][i] = meas[b][i] = r[i];
      for (unsigned j = 0; j < 3; ++j) {
        // A is stored by columns, so row i and column j are at i + 3 * j.
        point[b][i] += A[i + 3 * j] * u[b][j];
        meas[b][i] += A[i + 3 * j] * measureLocal[b][j];
      }
    }
  }
  double n[3];
  const double d =
      std::hypot(meas[1][0] - meas[0][0], meas[1][1] - meas[0][1], meas[1][2] - meas[0][2]);
  for (unsigned i = 0; i < 3; ++i) n[i] = (meas[1][i] - meas[0][i]) / d;

  const double l = 1.9;
  report(l);
  // the distance pulls along n at the measure's points: force -lambda m_r on each body, and
  // the torque about the point of application is (measure point - point) x force
  for (unsigned b = 0; b < 2; ++b) {
    SCOPED_TRACE(b);
    // With n pointing from body 1 to body 2, the distance has the gradient -n for r1 and +n for
    // r2. The force -lambda m_r is therefore +lambda n on the first body and -lambda n on the
    // second.
    const double sign = b == 0 ? 1.0 : -1.0;
    double arm[3];
    for (unsigned i = 0; i < 3; ++i) {
      EXPECT_NEAR(out[4 * b].data[i], point[b][i], 1e-14);
      EXPECT_EQ(out[4 * b + 2].data[i], out[4 * b].data[i]);
      EXPECT_NEAR(out[4 * b + 1].data[i], sign * l * n[i], 1e-13);
      arm[i] = meas[b][i] - point[b][i];
    }
    // Uses the reported force, so the torque is tested for consistency with what the result file
    // receives. The line of action runs through the measure's point, which gives the arm.
    const std::vector<double> N = cross(arm, out[4 * b + 1].data);
    for (unsigned i = 0; i < 3; ++i) EXPECT_NEAR(out[4 * b + 3].data[i], N[i], 1e-12);
  }
}

TEST(MBS_RiBo_Time_Motion, ReportsOnlyItsBody) {
  Bench bench;
  auto* motion = bench.make<MBS_RiBo_Time_Motion>(singleKeys("X1"));
  ASSERT_EQ(motion->errorString, "");
  bench.randomState(2);
  motion->measure->evaluate(0.0, &bench.q, &bench.qd, &bench.qdd, nullptr);
  motion->CqT->update(0.0, &bench.q, &bench.qd, &bench.qdd);
  bench.lambda.externalViews[motion->constraintIndex]->data[0] = 2.5;
  std::vector<MBM_DenseStandAloneVector> out(8, MBM_DenseStandAloneVector(3, -7.0));
  motion->getConstraintForcesAndTorques4ResultFile(&bench.q, &bench.qd, &bench.qdd, &bench.lambda,
                                                   &out[0], &out[1], &out[2], &out[3], &out[4],
                                                   &out[5], &out[6], &out[7]);
  // force -lambda e_x on the body
  EXPECT_NEAR(out[1].data[0], -2.5, 1e-14);
  EXPECT_NEAR(out[1].data[1], 0.0, 1e-14);
  for (unsigned i = 0; i < 3; ++i) EXPECT_EQ(out[2].data[i], out[0].data[i]);
  // The four outputs of a second body keep their filler. A caller that shares these vectors
  // between constraints cannot count on this motion to clear them.
  for (unsigned k = 4; k < 8; ++k)
    for (unsigned i = 0; i < 3; ++i) EXPECT_EQ(out[k].data[i], -7.0);
}

// ---- through the model build ----

TEST(MBS_RiBo_RiBo_Time_Motion, ModelBuildChoosesTheMotionByTheSecondBody) {
  // Both points of application are written in every block, and the single-body motion accepts the
  // second one as well.
  auto motionBlock = [](const std::string& id, const std::string& ids, const std::string& m) {
    return "Constraint TimeMotion\nConstraintID = " + id + "\nBodyIDs = " + ids +
           "\nPointOfApplication_Body1 = 1, 2, 3\nPointOfApplication_Body2 = -1, 0.5, 2\n"
           "Measure = " +
           m + "\nMotionExpression = 0.1 * simtime[]\nEndConstraint\n";
  };
  MBS_TestModel built(modelText() + motionBlock("7", "1, 0", "X1") +
                      motionBlock("8", "1, 2", "Rel") + motionBlock("9", "1, 00", "X1"));
  MBS_InternalModel* model = built.internal();
  // Only two of the three blocks become constraints, because the last one is refused. The class
  // follows from the second id: "0" gives the single-body motion, "2" the one between two bodies.
  ASSERT_EQ(model->externalConstraints.size(), 2u);
  EXPECT_EQ(model->externalConstraints[0]->getClassName(), "MBS_RiBo_Time_Motion");
  EXPECT_EQ(model->externalConstraints[1]->getClassName(), "MBS_RiBo_RiBo_Time_Motion");
  // "00" is no ground: a two-body motion, which finds no body "00"
  EXPECT_NE(built.status().find("ERROR: Body2 not found using bodyID: 00"), std::string::npos)
      << built.status();
}
