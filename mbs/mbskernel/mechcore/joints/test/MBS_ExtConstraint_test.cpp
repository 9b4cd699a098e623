/*
 * Tests the one-body and two-body constraint bases on a model of two rigid bodies, and the short
 * list type that holds their pieces. Constraints are built from hand-made input blocks and checked
 * for local frames, body lookup and exact error texts. Forces and velocity products are then
 * compared with central differences of the residual. Where a test needs state vectors, it first
 * puts its constraints into the model, then counts the degrees of freedom, and only then creates
 * the vectors.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "../../globalmatrix/test/MBS_TestElements.h"
#include "IO_DataModelBlock.h"
#include "MBS_BodyBodyConstraint.h"
#include "MBS_InternalModel.h"
#include "MBS_ModelConstraintDofVector.h"
#include "MBS_ModelPhysicalDofVector.h"
#include "MBS_ModelTestFiles.h"
#include "MBS_ShortList.h"
#include "MBS_SingleBodyConstraint.h"
#include "TV_FiniteDifference.h"

using namespace mbstest;

namespace {

// body "1" at r0 = (1, 0, 0) with axes along the global ones; body "2" turned by 90 degrees
// about z (A0 columns (0, 1, 0), (-1, 0, 0), (0, 0, 1)) at (0, 0, 2)
std::string twoBodies() {
  std::string turned = rigidBodyBlock("Body_B", "2", "3.0", "0, 0, 2");
  const std::string axes = "OrientationPAI = 1, 0, 0, 0, 1, 0, 0, 0, 1";
  // The text to replace must match the block helper's output exactly; if it does not, find returns
  // npos and replace throws std::out_of_range.
  turned.replace(turned.find(axes), axes.size(), "OrientationPAI = 0, 1, 0, -1, 0, 0, 0, 0, 1");
  return rigidBodyBlock("Body_A", "1", "2.0", "1, 0, 0") + turned;
}

std::unique_ptr<IO_DataModelBlock> block(
    const std::vector<std::pair<std::string, std::string>>& keys) {
  // The identifier c-7 is what the expected error texts below quote in angle brackets.
  auto b = std::make_unique<IO_DataModelBlock>("Constraint", "c-7", "Lock", "");
  for (const auto& kv : keys) b->addKeyValue(kv.first, kv.second);
  return b;
}

unsigned count(const std::string& text, const std::string& part) {
  unsigned n = 0;
  // The search resumes one character after each hit, so overlapping matches count too.
  for (std::size_t p = text.find(part); p != std::string::npos; p = text.find(part, p + 1)) ++n;
  return n;
}

std::vector<double> values(const double* v, std::size_t n = 3) {
  return std::vector<double>(v, v + n);
}

// A size mismatch ends only this helper, before the loop could read past the shorter vector; the
// calling test goes on.
void expectNear(const std::vector<double>& a, const std::vector<double>& b, double tolerance) {
  ASSERT_EQ(a.size(), b.size());
  for (std::size_t i = 0; i < a.size(); ++i) EXPECT_NEAR(a[i], b[i], tolerance) << i;
}

// Googletest builds a new fixture for each test, so constraints added to the model in one test do
// not reach another. The member built must stay declared before model, which is initialised from
// it.
class ConstraintBases : public ::testing::Test {
 protected:
  ConstraintBases() : built(twoBodies()), model(built.internal()) {}
  MBS_TestModel built;
  MBS_InternalModel* model;
};

}  // namespace

TEST_F(ConstraintBases, LocationAndOrientationInBody1Frame) {
  ASSERT_EQ(model->getNumOfBodies(), 2u);
  // Gram-Schmidt of the columns (2, 0, 0), (1, 3, 0), (0, 0, 4) is the identity
  auto b = block({{"Location", "1, 2, 3"},
                  {"ConstraintOrientation", "2, 0, 0, 1, 3, 0, 0, 0, 4"},
                  {"BodyIDs", "1, 0"}});
  MBS_SingleBodyConstraint ground(b.get(), model, 0);
  EXPECT_TRUE(ground.errorString.empty()) << ground.errorString;
  EXPECT_EQ(ground.bodies[0], model->bodies[0]);
  EXPECT_EQ(ground.bodies[1], nullptr);
  EXPECT_TRUE(ground.isSingleBodyConstraint());
  EXPECT_EQ(ground.numOfConstraintEquations, 1u);
  expectNear(values(ground.location.data), {1, 2, 3}, 0.0);
  // Body 1 has global axes, so only its position is taken off: (1, 2, 3) - (1, 0, 0) = (0, 2, 3).
  expectNear(values(ground.localLocation.data), {0, 2, 3}, 1e-15);
  expectNear(values(ground.orientation.data, 9), {1, 0, 0, 0, 1, 0, 0, 0, 1}, 1e-15);
  EXPECT_EQ(ground.bodyIndex, 0u);
  // A rigid body has no modes, which leaves 3 translations + 4 Euler parameters = 7 entries.
  EXPECT_EQ(ground.workVector.size, 7u);

  // without "ConstraintOrientation": identity, so the local orientation is A0^T of body 1
  auto turned = block({{"Location", "0, 1, 2"}, {"BodyIDs", "2, 1"}});
  MBS_BodyBodyConstraint pair(turned.get(), model, 3, 2);
  EXPECT_TRUE(pair.errorString.empty()) << pair.errorString;
  EXPECT_FALSE(pair.isSingleBodyConstraint());
  EXPECT_EQ(pair.bodies[0], model->bodies[1]);
  EXPECT_EQ(pair.bodies[1], model->bodies[0]);
  // The indices follow the order of BodyIDs, here 2 then 1, and not the order of the bodies in the
  // model.
  EXPECT_EQ(pair.bodyIndex1, 1u);
  EXPECT_EQ(pair.bodyIndex2, 0u);
  EXPECT_EQ(pair.constraintIndex, 3u);
  // Stored column by column, so the first three numbers are the first row of A0, (0, -1, 0).
  expectNear(values(pair.localOrientation.data, 9), {0, -1, 0, 1, 0, 0, 0, 0, 1}, 1e-15);
  // A0^T ((0, 1, 2) - (0, 0, 2)) = (1, 0, 0)
  expectNear(values(pair.localLocation.data), {1, 0, 0}, 1e-15);
}

// Missing bodies and unreadable keys are reported after the block's error report; the two-body
// base reports them a second time and refuses one body named twice.
TEST_F(ConstraintBases, ErrorTexts) {
  const std::string header = "In Block <Constraint> prior to line number 0:\n";
  {
    auto b = block({{"BodyIDs", "1, 9"}});
    MBS_BodyBodyConstraint c(b.get(), model, 0, 1);
    EXPECT_EQ(count(c.errorString, header + "ERROR: Body2 not found using bodyID: 9 of <c-7>!\n"),
              2u)
        << c.errorString;
  }
  {
    auto b = block({{"BodyIDs", "8, 0"}});
    MBS_SingleBodyConstraint c(b.get(), model, 0);
    // Comparing the whole text shows that the missing body is reported once and that the 0 in
    // second place adds no error. With no first body the set-up is skipped, which leaves
    // bodyCommons null.
    EXPECT_EQ(c.errorString, header + "ERROR: Body1 not found using bodyID: 8 of <c-7>!\n");
    EXPECT_EQ(c.bodyCommons, nullptr);
  }
  {
    // a block without identifier keeps the plain text
    IO_DataModelBlock unnamed("Constraint", "", "Lock", "");
    unnamed.addKeyValue("BodyIDs", "8, 0");
    MBS_SingleBodyConstraint c(&unnamed, model, 0);
    EXPECT_EQ(c.errorString, header + "ERROR: Body1 not found using bodyID: 8!\n");
  }
  {
    // "0" is the ground for the base only
    auto b = block({{"BodyIDs", "1, 0"}});
    MBS_BodyBodyConstraint c(b.get(), model, 0, 1);
    EXPECT_EQ(c.errorString, header + "ERROR: Body2 not found using bodyID: 0 of <c-7>!\n");
  }
  {
    auto b = block({{"Location", "1, 2"}});
    MBS_BodyBodyConstraint c(b.get(), model, 0, 1);
    EXPECT_EQ(count(c.errorString, header), 2u) << c.errorString;
    EXPECT_NE(c.errorString.find("ERROR: Key <BodyIDs> not found"), std::string::npos);
    EXPECT_EQ(c.bodies[0], nullptr);
  }
  {
    auto b = block({{"BodyIDs", "2, 2"}});
    MBS_BodyBodyConstraint c(b.get(), model, 0, 1);
    // Both lookups succeed, so the base stays silent and the text holds this single report.
    EXPECT_EQ(c.errorString,
              header + "ERROR: Body1 and Body2 must be different bodies, both use bodyID: 2!\n");
  }
}

// C_q^T lambda added by the bases is the gradient of lambda . C; C_q-dot qd is the second
// derivative of C along qd (C holds no time).
TEST_F(ConstraintBases, ForcesAndVelocityProductMatchFiniteDifferences) {
  auto pairBlock = constraintBlock("1, 2");
  auto groundBlock = constraintBlock("2, 0");
  // The index given to each constraint equals its place in the list; it later selects the
  // constraint's rows in lambda, c and rows.
  model->externalConstraints.push_back(new TestBodyBodyConstraint(pairBlock.get(), model, 0));
  model->externalConstraints.push_back(
      new TestSingleBodyConstraint(groundBlock.get(), model, 1, true));
  // Must run after the constraints are in the list and before the vectors below are created, as
  // their layout comes from the model.
  model->countModelDofs();
  MBS_ModelPhysicalDofVector q(model), qd(model), out(model);
  MBS_ModelConstraintDofVector lambda(model), c(model), rows(model);
  // 14 entries are two rigid bodies with 7 coordinates each. The Euler parameters are deliberately
  // not normalised: the derivatives treat all four as independent.
  for (unsigned i = 0; i < 14; ++i) {
    q.wholeVector->data[i] = std::sin(0.7 * i + 0.2);
    qd.wholeVector->data[i] = std::cos(1.3 * i);
  }
  // The multipliers run 0.5, 0.2, -0.1, -0.4, -0.7. None is zero, so an error in any row shows up
  // in the weighted sum.
  for (unsigned i = 0; i < 5; ++i) lambda.wholeVector->data[i] = 0.5 - 0.3 * i;

  for (MBS_ExtConstraint* constraint : model->externalConstraints) {
    SCOPED_TRACE(constraint->getClassName());
    const unsigned m = constraint->numOfConstraintEquations;
    const double* lambdaC = lambda.externalViews[constraint->constraintIndex]->data;
    double* rowsC = rows.externalViews[constraint->constraintIndex]->data;
    // Evaluates C at whatever q holds at the moment, so callers move the state by writing into q
    // first.
    auto residual = [&](double* y) {
      constraint->getAndUpdateConstraints(0.0, &q, &qd, &qd, &rows);
      for (unsigned i = 0; i < m; ++i) y[i] = rowsC[i];
    };

    // d(lambda . C)/dq
    std::vector<double> x(q.wholeVector->data, q.wholeVector->data + 14);
    // Differentiating the single number lambda . C yields all 14 force entries at once, without
    // forming C_q.
    std::vector<double> gradient = tvtest::centralJacobian(
        [&](const double* xs, double* y) {
          std::copy(xs, xs + 14, q.wholeVector->data);
          std::vector<double> C(m);
          residual(C.data());
          y[0] = 0.0;
          for (unsigned i = 0; i < m; ++i) y[0] += lambdaC[i] * C[i];
        },
        x, 1);
    // The differencing leaves q at a shifted state. It has to be restored before the pieces are
    // updated, or the forces would belong to another point than the gradient.
    std::copy(x.begin(), x.end(), q.wholeVector->data);
    for (MBS_General_CqT* piece : constraint->CqTPieces) piece->update(0.0, &q, &qd, &qd);
    std::fill(out.wholeVector->data, out.wholeVector->data + 14, 0.0);
    constraint->getConstraintForces(&lambda, &out);
    EXPECT_TRUE(tvtest::compareJacobian(out.wholeVector->data, gradient, 1, 14, 1e-8, 1e-9));
    // Called again without clearing out: the doubled result shows that forces are added and do not
    // overwrite.
    constraint->getConstraintForces(&lambda, &out);
    for (unsigned i = 0; i < 14; ++i)
      EXPECT_NEAR(out.wholeVector->data[i], 2.0 * gradient[i], 1e-8);

    // d^2/de^2 C(q + e qd) at e = 0
    const double e = 1e-4;
    std::vector<double> plus(m), mid(m), minus(m), expected(m);
    // x keeps the undisturbed state, so each of the three points is computed from it and no
    // rounding builds up in q.
    for (double s : {e, 0.0, -e}) {
      for (unsigned i = 0; i < 14; ++i) q.wholeVector->data[i] = x[i] + s * qd.wholeVector->data[i];
      residual(s > 0 ? plus.data() : (s < 0 ? minus.data() : mid.data()));
    }
    std::copy(x.begin(), x.end(), q.wholeVector->data);
    // Dividing by e * e = 1e-8 magnifies rounding errors of about 1e-16 in C to about 1e-8, hence
    // the looser tolerance of 1e-6 in the comparison.
    for (unsigned i = 0; i < m; ++i) expected[i] = (plus[i] - 2.0 * mid[i] + minus[i]) / (e * e);
    double* cC = c.externalViews[constraint->constraintIndex]->data;
    // A planted value that would spoil the first row if the product were added to old content.
    cC[0] = 99.0;
    constraint->getCqdT_Mult_Qd(&q, &qd, &qd, &c);
    expectNear(std::vector<double>(cC, cC + m), expected, 1e-6);
  }

  // without a C_q^T-dot piece the row is 0
  TestSingleBodyConstraint still(groundBlock.get(), model, 1, false);
  c.externalViews[1]->data[0] = 99.0;
  still.getCqdT_Mult_Qd(&q, &qd, &qd, &c);
  EXPECT_EQ(c.externalViews[1]->data[0], 0.0);
}

// A one-row pair adds C_q^T lambda of pieces laid out like its bodies straight into out, and
// of other pieces (here with a flexible group the rigid bodies lack) through a work vector
// that the first call makes.
TEST_F(ConstraintBases, OneRowPairForcesWithAndWithoutWorkVector) {
  struct OneRowPair : MBS_BodyBodyConstraint {
    OneRowPair(IO_DataModelBlock* block, MBS_Model* model, unsigned flexRows)
        : MBS_BodyBodyConstraint(block, model, 0, 1) {
      // One column for the single equation, with 3 translation, 4 rotation and flexRows flexible
      // rows.
      CqT_1 = new MBS_General_CqT(3, 4, flexRows, 1);
      CqT_2 = new MBS_General_CqT(3, 4, flexRows, 1);
      for (unsigned b = 0; b < 2; ++b) {
        MBS_General_CqT* piece = b == 0 ? CqT_1 : CqT_2;
        // Translations get 1 to 3 and rotations 4 to 7, with 10 more for the second body, so each
        // entry of the result can be traced to one row of one piece.
        for (unsigned i = 0; i < 3; ++i) setEntry(piece->blocks[T], i, 0, 1.0 + i + 10.0 * b);
        for (unsigned i = 0; i < 4; ++i) setEntry(piece->blocks[R], i, 0, 4.0 + i + 10.0 * b);
        // The rigid bodies have no coordinate for this row. Were it copied straight into out, the
        // 99 of body 1 would land on entry 7, the first coordinate of body 2.
        if (flexRows > 0) setEntry(piece->blocks[2], 0, 0, 99.0);
      }
      CqTBodyIndices = {bodyIndex1, bodyIndex2};
      CqTPieces = {CqT_1, CqT_2};
    }
    ~OneRowPair() override {
      delete CqT_1;
      delete CqT_2;
    }
  };
  auto pairBlock = constraintBlock("1, 2");
  for (unsigned flexRows : {0u, 1u}) {
    SCOPED_TRACE(flexRows);
    auto* pair = new OneRowPair(pairBlock.get(), model, flexRows);
    ASSERT_EQ(pair->errorString, "");
    model->externalConstraints.assign(1, pair);
    model->countModelDofs();
    MBS_ModelPhysicalDofVector out(model);
    MBS_ModelConstraintDofVector lambda(model);
    lambda.externalViews[0]->data[0] = 0.5;
    // The first call may have to create the work vectors, the second finds them in place; both
    // must give the same forces.
    for (int call = 1; call <= 2; ++call) {
      std::fill(out.wholeVector->data, out.wholeVector->data + 14, 0.0);
      pair->getConstraintForces(&lambda, &out);
      // For k = 9, the third translation of body 2, this is 0.5 * (1 + 2 + 10) = 6.5. Halves of
      // small integers are exact in binary, so the comparison needs no tolerance.
      for (unsigned k = 0; k < 14; ++k)
        EXPECT_EQ(out.wholeVector->data[k], 0.5 * (1.0 + k % 7 + (k < 7 ? 0.0 : 10.0))) << k;
      EXPECT_EQ(pair->workVector1 != nullptr, flexRows > 0);
      EXPECT_EQ(pair->workVector2 != nullptr, flexRows > 0);
    }
    // The pair is deleted here, so it leaves the list first; otherwise the model would keep a
    // pointer to a dead object.
    model->externalConstraints.clear();
    delete pair;
  }
}

// The piece lists hold up to their capacity in place: filled, emptied, compared, and refused
// past the capacity with the list unchanged.
TEST(ShortList, KeepsUpToItsCapacity) {
  MBS_ShortList<unsigned, 4> list = {3, 1, 4};
  EXPECT_EQ(list.size(), 3u);
  EXPECT_EQ(list.back(), 4u);
  list.push_back(1);
  EXPECT_THROW(list.push_back(5), std::length_error);
  // The extra parentheses keep the macro from splitting its arguments at the commas inside the
  // braces. A repeated value, here 1, is kept as an entry of its own.
  EXPECT_EQ(list, (MBS_ShortList<unsigned, 4>{3, 1, 4, 1}));
  list.pop_back();
  // Only the length differs now, 3 against 4, so the comparison has to take the size into account.
  EXPECT_NE(list, (MBS_ShortList<unsigned, 4>{3, 1, 4, 1}));
  const unsigned values[2] = {9, 2};
  // Replaces the three remaining entries instead of appending, so the size becomes 2.
  list.assign(values, values + 2);
  EXPECT_EQ(std::vector<unsigned>(list.begin(), list.end()), (std::vector<unsigned>{9, 2}));
  // The capacity holds for construction from a braced list too, not just for push_back.
  EXPECT_THROW((MBS_ShortList<unsigned, 2>{1, 2, 3}), std::length_error);
  list.clear();
  EXPECT_TRUE(list.empty());
}
