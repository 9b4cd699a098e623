/*
 * Runs four element classes, a force or a torque on a pair of bodies or on one body, through
 * construction, evaluation and differentiation on a model of three bodies. Text keys from
 * elementKeys, altered by with and without where a case needs it, go into a block, and the block
 * and the bench's model make the element. The bench then sets a state, evaluates the generalized
 * force or assembles a Jacobian, and the result is compared with values worked out here. Tests
 * that ask for a result row evaluate the generalized force first. A block is declared before its
 * element and so outlives it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "MBM_DenseStandAloneVector.h"
#include "MBS_3DUnitVector.h"
#include "MBS_BodyBodyForce_Qe_X.h"
#include "MBS_ExpressionForceBench.h"
#include "MBS_FunctionExpression.h"
#include "MBS_Measure.h"
#include "MBS_Parameter.h"
#include "MBS_RiBoRiBoForceVector.h"
#include "MBS_RiBoRiBoForceVector_Qe_X.h"
#include "MBS_RiBoRiBoTorqueVector.h"
#include "MBS_SingleRiBoForceVector.h"
#include "MBS_SingleRiBoForceVector_Qe_q.h"
#include "MBS_SingleRiBoTorqueVector.h"

// The expression-driven forces and torques between two bodies and on one body: construction
// and its messages, the piece lists, the generalized force against closed forms, every
// Jacobian piece against central differences, result rows and parameter derivatives.
using namespace expression_force_test;

namespace {

// a nonlinear formula of time, a parameter and measures of all three bodies
const char* const formula =
    "parval[k]*(meaval[dx1] - 1) + 0.5*meaval[vx3]*meaval[d13] - 2*meaval[vz2]^2 + "
    "sin(simtime[])";

enum class Kind { BodyBodyForce, BodyBodyTorque, SingleForce, SingleTorque };

// the keys of one element of the kind between bodies "1" and "2" (single: body "2")
Keys elementKeys(Kind kind, const std::string& type, const std::string& text = formula,
                 const std::string& vector = "0.6, 0, 0.8") {
  switch (kind) {
    case Kind::BodyBodyForce:
    case Kind::SingleForce:
      // A single element acts on body "2", which is index 1 in the model, so the tests below read
      // bodies[1] and translationalViews[1] for it. Its PointOfApplication_Body2 is a point on the
      // ground, needed for a line of sight.
      return {{"BodyIDs", kind == Kind::SingleForce ? "2, 0" : "1, 2"},
              {"ForceExpression", text},
              {"PointOfApplication_Body1",
               kind == Kind::SingleForce ? "-0.7, 0.2, 2.4" : "1.3, 1.8, 3.4"},
              {"PointOfApplication_Body2",
               kind == Kind::SingleForce ? "0.5, 0.5, -1" : "-0.6, 0.9, 1.7"},
              {"ForceDirectionType", type},
              {"ForceDirection", vector}};
    case Kind::BodyBodyTorque:
    case Kind::SingleTorque:
      return {{"BodyIDs", kind == Kind::SingleTorque ? "2, 0" : "1, 2"},
              {"TorqueExpression", text},
              {"Axis", vector},
              {"AxisType", type}};
  }
  return {};
}

// The element gets plain pointers to block and model, which the caller goes on owning. Tests that
// need members of a concrete class cast the result or build that class directly.
std::unique_ptr<MBS_Force> makeElement(Kind kind, IO_DataModelBlock* block, MBS_Model* model) {
  switch (kind) {
    case Kind::BodyBodyForce: return std::make_unique<MBS_RiBoRiBoForceVector>(block, model);
    case Kind::BodyBodyTorque: return std::make_unique<MBS_RiBoRiBoTorqueVector>(block, model);
    case Kind::SingleForce: return std::make_unique<MBS_SingleRiBoForceVector>(block, model);
    case Kind::SingleTorque: return std::make_unique<MBS_SingleRiBoTorqueVector>(block, model);
  }
  return nullptr;
}

// Works on its own copy, so one base set can serve many cases. A key that is not in the list
// leaves the copy as it was, and of a repeated key just the first entry goes, because erasing
// invalidates the iterator and the loop has to stop.
Keys without(Keys keys, const std::string& key) {
  for (auto it = keys.begin(); it != keys.end(); ++it)
    if (it->first == key) {
      keys.erase(it);
      break;
    }
  return keys;
}

// Replaces the value of a key that is already there and adds nothing otherwise, so a misspelt key
// gives back the base set unaltered.
Keys with(Keys keys, const std::string& key, const std::string& value) {
  for (auto& k : keys)
    if (k.first == key) k.second = value;
  return keys;
}

std::string missingKey(const std::string& key) {
  return "ERROR: Key <" + key + "> not found in read list of keys! Please check your input file!\n";
}

// non-null positions of a piece list
std::vector<unsigned> present(const std::vector<MBS_GeneralBodyBodyMatrix*>& pieces) {
  std::vector<unsigned> positions;
  for (unsigned j = 0; j < pieces.size(); ++j)
    if (pieces[j] != nullptr) positions.push_back(j);
  return positions;
}

// Writes c[0] before a[0] and b[0] are read for the other components, so c must not be the same
// array as a or b.
void cross(const double* a, const double* b, double* c) {
  c[0] = a[1] * b[2] - a[2] * b[1];
  c[1] = a[2] * b[0] - a[0] * b[2];
  c[2] = a[0] * b[1] - a[1] * b[0];
}

// A measure on a body with modal coordinates, looked up by its label.
class ModalProbe : public MBS_Measure {
 public:
  // No input block stands behind this measure, so the constructor itself sets the label by which
  // an expression finds it and the body it depends on.
  ModalProbe(MBS_Model* model, MBS_Body* body) : MBS_Measure(nullptr, model) {
    label = "probe";
    derivativeLevel = 0;
    addBody(body);
  }
};

}  // namespace

// Builds elements from complete key sets and from sets with one fault. A failed construction does
// not throw: the element exists and carries its message in errorString, which is compared as a
// whole.
TEST(MBS_ExpressionForces, ConstructionMessagesAndWhatIsBuilt) {
  struct Case {
    Kind kind;
    Keys keys;
    std::string message;  // after the heading; empty: no error
    // Whether the two parts exist after construction. They differ for an unknown direction type:
    // the expression is then built and the direction is not, whereas an absent key or body leaves
    // neither.
    bool expression, direction;
  };
  const Keys bbForce = elementKeys(Kind::BodyBodyForce, "BodyFixed");
  const Keys sForce = elementKeys(Kind::SingleForce, "BodyFixed");
  const Keys bbTorque = elementKeys(Kind::BodyBodyTorque, "BodyFixed");
  const Keys sTorque = elementKeys(Kind::SingleTorque, "BodyFixed");
  // Type names have to match exactly: "bodyfixed" in lower case and "SpaceFixed " with a trailing
  // blank are both refused. A line of sight takes its direction from two points, so it does
  // without ForceDirection but needs PointOfApplication_Body2 even on one body; torques do not
  // accept it. For an unknown AxisType the message quotes the text on a single body but not on a
  // pair.
  const std::vector<Case> cases = {
      {Kind::BodyBodyForce, bbForce, "", true, true},
      {Kind::BodyBodyForce, without(bbForce, "ForceDirectionType"),
       "ForceDirectionType not available in input-file!\n", false, false},
      {Kind::BodyBodyForce, with(bbForce, "ForceDirectionType", "bodyfixed"),
       "ForceDirectionType not defined!\n", true, false},
      {Kind::BodyBodyForce, without(bbForce, "ForceDirection"), missingKey("ForceDirection"), false,
       false},
      {Kind::BodyBodyForce,
       without(with(bbForce, "ForceDirectionType", "In-line-of-sight"), "ForceDirection"), "", true,
       true},
      {Kind::BodyBodyForce, without(bbForce, "PointOfApplication_Body2"),
       missingKey("PointOfApplication_Body2"), false, false},
      {Kind::BodyBodyForce, with(bbForce, "BodyIDs", "9, 2"),
       "Body1 not found using bodyID: 9 of <60>!\n", false, false},
      {Kind::BodyBodyForce, with(bbForce, "BodyIDs", "1, 9"),
       "Body2 not found using bodyID: 9 of <60>!\n", false, false},
      {Kind::SingleForce, sForce, "", true, true},
      {Kind::SingleForce, without(sForce, "ForceDirectionType"),
       "ForceDirectionType not available in input-file!\n", false, false},
      {Kind::SingleForce, with(sForce, "ForceDirectionType", "SpaceFixed "),
       "ForceDirectionType not defined!\n", true, false},
      {Kind::SingleForce,
       without(with(sForce, "ForceDirectionType", "In-line-of-sight"), "ForceDirection"), "", true,
       true},
      {Kind::SingleForce,
       without(with(sForce, "ForceDirectionType", "In-line-of-sight"), "PointOfApplication_Body2"),
       missingKey("PointOfApplication_Body2"), false, false},
      {Kind::SingleForce, with(sForce, "BodyIDs", "9, 0"),
       "Body not found using bodyID: 9 of <60>!\n", false, false},
      {Kind::BodyBodyTorque, bbTorque, "", true, true},
      {Kind::BodyBodyTorque, with(bbTorque, "AxisType", "In-line-of-sight"),
       "AxisType not defined!\n", true, false},
      {Kind::BodyBodyTorque, without(bbTorque, "AxisType"), missingKey("AxisType"), false, false},
      {Kind::BodyBodyTorque, without(bbTorque, "Axis"), missingKey("Axis"), false, false},
      {Kind::BodyBodyTorque, with(bbTorque, "BodyIDs", "9, 2"),
       "Body1 not found using bodyID: 9 of <60>!\n", false, false},
      {Kind::SingleTorque, sTorque, "", true, true},
      {Kind::SingleTorque, with(sTorque, "AxisType", "In-line-of-sight"),
       "AxisType <In-line-of-sight> not defined!\n", true, false},
      {Kind::SingleTorque, with(sTorque, "AxisType", "spacefixed"),
       "AxisType <spacefixed> not defined!\n", true, false},
      {Kind::SingleTorque, without(sTorque, "TorqueExpression"), missingKey("TorqueExpression"),
       false, false},
      {Kind::SingleTorque, with(sTorque, "BodyIDs", "9, 0"),
       "Body not found using bodyID: 9 of <60>!\n", false, false},
  };
  ForceBench bench;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    // Several rows expect the same text, so a failure is identified by its row number, counted
    // from 0.
    SCOPED_TRACE(i);
    auto block =
        forceBlock(c.kind == Kind::SingleForce || c.kind == Kind::BodyBodyForce ? "GenericForce"
                                                                                : "GenericTorque",
                   c.keys);
    std::unique_ptr<MBS_Force> element = makeElement(c.kind, block.get(), bench.model);
    EXPECT_EQ(element->errorString, c.message.empty() ? "" : heading + c.message);
    const MBS_FunctionExpression* expression = nullptr;
    const MBS_3DUnitVector* direction = nullptr;
    if (auto* f = dynamic_cast<MBS_RiBoRiBoForceVector*>(element.get())) {
      expression = f->expression;
      direction = f->direction;
    } else if (auto* f = dynamic_cast<MBS_RiBoRiBoTorqueVector*>(element.get())) {
      expression = f->expression;
      direction = f->axis;
    } else if (auto* f = dynamic_cast<MBS_SingleRiBoForceVector*>(element.get())) {
      expression = f->expression;
      direction = f->direction;
    } else if (auto* f = dynamic_cast<MBS_SingleRiBoTorqueVector*>(element.get())) {
      expression = f->expression;
      direction = f->axis;
    }
    EXPECT_EQ(expression != nullptr, c.expression);
    EXPECT_EQ(direction != nullptr, c.direction);
    // pieces exist exactly when the expression does
    EXPECT_EQ(element->Qe_qPieces.empty(), !c.expression);
  }
}

// The lists have a slot for each combination of model body and loaded body, null where the load
// does not depend on that model body. The loaded bodies have a dQ/dq piece even with a constant
// formula; the measures in the formula add the others.
TEST(MBS_ExpressionForces, PiecesExistForTheBodiesTheValueDependsOn) {
  struct Case {
    Kind kind;
    std::string text;
    std::vector<unsigned> q, qd;  // non-null positions
  };
  // bodies 1, 2, 3 have indices 0, 1, 2; two-body positions 2k (rows of body 1), 2k + 1
  const std::vector<Case> cases = {
      {Kind::BodyBodyForce, "3*simtime[]", {0, 1, 2, 3}, {}},
      // a velocity measure of body 3: both lists at 4 and 5
      {Kind::BodyBodyForce, "meaval[vx3]", {0, 1, 2, 3, 4, 5}, {4, 5}},
      // an acceleration measure adds nothing; a position measure of body 1 only dQ/dq
      {Kind::BodyBodyForce, "meaval[ax2] + meaval[dx1]", {0, 1, 2, 3}, {}},
      {Kind::BodyBodyTorque, "meaval[d13]", {0, 1, 2, 3, 4, 5}, {}},
      {Kind::SingleForce, "2", {1}, {}},
      {Kind::SingleForce, "meaval[vx3] + meaval[vz2]", {1, 2}, {1, 2}},
      {Kind::SingleTorque, "meaval[ax2]*meaval[dx1]", {0, 1}, {}},
  };
  ForceBench bench;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const bool torque = c.kind == Kind::BodyBodyTorque || c.kind == Kind::SingleTorque;
    auto block = forceBlock(torque ? "GenericTorque" : "GenericForce",
                            elementKeys(c.kind, "SpaceFixed", c.text));
    std::unique_ptr<MBS_Force> element = makeElement(c.kind, block.get(), bench.model);
    ASSERT_EQ(element->errorString, "");
    const bool twoBody = c.kind == Kind::BodyBodyForce || c.kind == Kind::BodyBodyTorque;
    const std::size_t n = twoBody ? 6 : 3;
    ASSERT_EQ(element->Qe_qPieces.size(), n);
    ASSERT_EQ(element->Qe_qdPieces.size(), n);
    EXPECT_EQ(present(element->Qe_qPieces), c.q);
    EXPECT_EQ(present(element->Qe_qdPieces), c.qd);
    for (unsigned j = 0; j < n; ++j) {
      // With two loaded bodies the row body runs fastest: slot 5 has column body 5 / 2 = 2 and row
      // body 5 % 2 = 1. With one loaded body the slot number is the column body. The indices are
      // set for null slots as well.
      EXPECT_EQ(element->columnBodyIndices[j], twoBody ? j / 2 : j);
      EXPECT_EQ(element->rowBodyIndices[j], twoBody ? j % 2 : 1u);
    }
  }
  // the class of each piece
  auto block =
      forceBlock("GenericForce", elementKeys(Kind::BodyBodyForce, "SpaceFixed", "meaval[vz2]"));
  // Slots 2 and 3 both differentiate by body 2, in the rows of body 1 (names in 1x) and of body 2
  // (names in 2x). The velocity measure vz2 is needed: without it the two dQ/dqd slots would be
  // null and could not be asked for a name.
  MBS_RiBoRiBoForceVector force(block.get(), bench.model);
  EXPECT_EQ(force.Qe_qPieces[2]->getClassName(), "MBS_RiBoRiBoForceVector_Qe_q_1x");
  EXPECT_EQ(force.Qe_qPieces[3]->getClassName(), "MBS_RiBoRiBoForceVector_Qe_q_2x");
  EXPECT_EQ(force.Qe_qdPieces[2]->getClassName(), "MBS_RiBoRiBoForceVector_Qe_qd_1x");
  EXPECT_EQ(force.Qe_qdPieces[3]->getClassName(), "MBS_RiBoRiBoForceVector_Qe_qd_2x");
}

// Compares the assembled pieces with a numerical derivative of the generalized force. The default
// formula multiplies vx3 by d13, so its derivative by velocities depends on positions and the
// reverse. The sine of time changes the value of the load but, not being a function of the state,
// has no column of its own.
TEST(MBS_ExpressionForces, EveryPieceMatchesCentralDifferences) {
  struct Case {
    Kind kind;
    const char* type;
  };
  const std::vector<Case> cases = {
      {Kind::BodyBodyForce, "In-line-of-sight"}, {Kind::BodyBodyForce, "BodyFixed"},
      {Kind::BodyBodyForce, "SpaceFixed"},       {Kind::BodyBodyTorque, "BodyFixed"},
      {Kind::BodyBodyTorque, "SpaceFixed"},      {Kind::SingleForce, "In-line-of-sight"},
      {Kind::SingleForce, "BodyFixed"},          {Kind::SingleForce, "SpaceFixed"},
      {Kind::SingleTorque, "BodyFixed"},         {Kind::SingleTorque, "SpaceFixed"},
  };
  ForceBench bench;
  // Both matrices span the whole model, so an entry in the rows or columns of a body that should
  // have none also shows up.
  const unsigned n = bench.dofs();
  for (const Case& c : cases) {
    const bool torque = c.kind == Kind::BodyBodyTorque || c.kind == Kind::SingleTorque;
    auto block = forceBlock(torque ? "GenericTorque" : "GenericForce", elementKeys(c.kind, c.type));
    std::unique_ptr<MBS_Force> element = makeElement(c.kind, block.get(), bench.model);
    ASSERT_EQ(element->errorString, "");
    for (unsigned seed : {3u, 17u}) {
      SCOPED_TRACE(std::string(c.type) + (torque ? " torque" : " force") + " seed " +
                   std::to_string(seed));
      bench.setRandomState(seed);
      for (bool velocity : {false, true}) {
        const std::vector<double> analytic = bench.assembledJacobian(element.get(), velocity);
        const std::vector<double> numeric = bench.numericJacobian(element.get(), velocity);
        EXPECT_TRUE(tvtest::compareJacobian(analytic, numeric, n, n, 1e-6, 1e-7))
            << (velocity ? "dQ/dqd" : "dQ/dq");
      }
    }
  }
}

TEST(MBS_ExpressionForces, GeneralizedForceOfBothBodies) {
  ForceBench bench;
  bench.setRandomState(5);
  // f = 2.5 along the line of sight from the point of body 1 to the point of body 2
  auto block =
      forceBlock("GenericForce", elementKeys(Kind::BodyBodyForce, "In-line-of-sight", "2.5"));
  MBS_RiBoRiBoForceVector force(block.get(), bench.model);
  ASSERT_EQ(force.errorString, "");
  const std::vector<double> Q = bench.generalizedForce(&force);

  double P[2][3], Au[2][3];
  const double* u[2] = {force.localPoint1.data, force.localPoint2.data};
  for (unsigned b = 0; b < 2; ++b) {
    const double* A = bench.model->bodies[b]->commons->A.data;
    const double* r = bench.q.translationalViews[b]->data;
    for (unsigned i = 0; i < 3; ++i) {
      // The rotation matrix is stored column by column, so row i is found at i, i + 3 and i + 6.
      // Au is the lever arm in global axes; adding the reference point r gives the global point.
      Au[b][i] = A[i] * u[b][0] + A[i + 3] * u[b][1] + A[i + 6] * u[b][2];
      P[b][i] = r[i] + Au[b][i];
    }
  }
  const double d[3] = {P[1][0] - P[0][0], P[1][1] - P[0][1], P[1][2] - P[0][2]};
  const double l = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  for (unsigned i = 0; i < 3; ++i) {
    // body 1 is pulled towards body 2 and the reverse; the sum is zero
    EXPECT_NEAR(Q[bench.offset(0, 0) + i], 2.5 * d[i] / l, 1e-13);
    EXPECT_NEAR(Q[bench.offset(1, 0) + i], -2.5 * d[i] / l, 1e-13);
    EXPECT_EQ(Q[bench.offset(2, 0) + i], 0.0);
  }
  // the result row: points, forces and the moments (A_i u_i) x (+-F)
  MBM_DenseStandAloneVector v[8] = {
      MBM_DenseStandAloneVector(3, 7.0), MBM_DenseStandAloneVector(3, 7.0),
      MBM_DenseStandAloneVector(3, 7.0), MBM_DenseStandAloneVector(3, 7.0),
      MBM_DenseStandAloneVector(3, 7.0), MBM_DenseStandAloneVector(3, 7.0),
      MBM_DenseStandAloneVector(3, 7.0), MBM_DenseStandAloneVector(3, 7.0)};
  // The eight vectors are two groups of four, per body the point of application, the force, the
  // reference point and the moment. They start filled with 7, so a component the element does not
  // write is noticed.
  force.getForceResults(&bench.q, &bench.qd, &bench.qdd, &bench.lambda, &v[0], &v[1], &v[2], &v[3],
                        &v[4], &v[5], &v[6], &v[7]);
  for (unsigned b = 0; b < 2; ++b) {
    const double sign = b == 0 ? 1.0 : -1.0;
    double F[3], moment[3];
    for (unsigned i = 0; i < 3; ++i) F[i] = sign * 2.5 * d[i] / l;
    cross(Au[b], F, moment);
    for (unsigned i = 0; i < 3; ++i) {
      EXPECT_NEAR(v[4 * b].data[i], P[b][i], 1e-13);
      EXPECT_NEAR(v[4 * b + 1].data[i], F[i], 1e-13);
      EXPECT_EQ(v[4 * b + 2].data[i], bench.q.translationalViews[b]->data[i]);
      EXPECT_NEAR(v[4 * b + 3].data[i], moment[i], 1e-12);
    }
  }
}

// Both axes are space-fixed, so the expected vectors are simply the axis times the value of the
// formula, with no rotation involved.
TEST(MBS_ExpressionForces, TorquesAndTheirResultRows) {
  ForceBench bench;
  bench.setRandomState(9);
  // The same vector as the default in elementKeys, so the two have to be changed together. Its
  // length is 1, since 0.36 + 0.64 = 1.
  const double a[3] = {0.6, 0.0, 0.8};
  auto bbBlock = forceBlock("GenericTorque", elementKeys(Kind::BodyBodyTorque, "SpaceFixed", "4"));
  auto sBlock = forceBlock("GenericTorque", elementKeys(Kind::SingleTorque, "SpaceFixed", "-3"));
  MBS_RiBoRiBoTorqueVector pair(bbBlock.get(), bench.model);
  MBS_SingleRiBoTorqueVector single(sBlock.get(), bench.model);
  const std::vector<double> Q = bench.generalizedForce(&pair);
  // no translational load; Q_p = 2 G^T (tau a) on each body
  for (unsigned i = 0; i < 3; ++i) {
    EXPECT_EQ(Q[bench.offset(0, 0) + i], 0.0);
    EXPECT_EQ(Q[bench.offset(1, 0) + i], 0.0);
  }
  // G2 holds four columns of three and already includes the factor 2 of the relation above, so
  // just the torque value 4 is multiplied in. Block 1 of a body's rows holds its four
  // Euler-parameter entries.
  const double* G2 = bench.model->bodies[0]->commons->G2.data;
  for (unsigned k = 0; k < 4; ++k)
    EXPECT_NEAR(Q[bench.offset(0, 1) + k],
                4.0 * (G2[3 * k] * a[0] + G2[3 * k + 1] * a[1] + G2[3 * k + 2] * a[2]), 1e-13);

  // rows written one after another into the same vectors: each shows its own values
  bench.generalizedForce(&single);
  std::vector<MBM_DenseStandAloneVector> v(8, MBM_DenseStandAloneVector(3, 7.0));
  auto row = [&](MBS_Force* f) {
    f->getForceResults(&bench.q, &bench.qd, &bench.qdd, &bench.lambda, &v[0], &v[1], &v[2], &v[3],
                       &v[4], &v[5], &v[6], &v[7]);
  };
  row(&pair);
  for (unsigned i = 0; i < 3; ++i) {
    EXPECT_EQ(v[0].data[i], bench.q.translationalViews[0]->data[i]);
    EXPECT_EQ(v[2].data[i], bench.q.translationalViews[0]->data[i]);
    EXPECT_EQ(v[4].data[i], bench.q.translationalViews[1]->data[i]);
    EXPECT_EQ(v[6].data[i], bench.q.translationalViews[1]->data[i]);
    EXPECT_EQ(v[1].data[i], 0.0);
    EXPECT_EQ(v[5].data[i], 0.0);
    // The axis times 4 gives (2.4, 0, 3.2) on body 1 and the opposite on body 2.
    EXPECT_NEAR(v[3].data[i], 4.0 * a[i], 1e-13);
    EXPECT_NEAR(v[7].data[i], -4.0 * a[i], 1e-13);
  }
  row(&single);
  for (unsigned i = 0; i < 3; ++i) {
    EXPECT_EQ(v[0].data[i], bench.q.translationalViews[1]->data[i]);
    EXPECT_EQ(v[2].data[i], bench.q.translationalViews[1]->data[i]);
    EXPECT_EQ(v[1].data[i], 0.0);
    EXPECT_NEAR(v[3].data[i], -3.0 * a[i], 1e-13);
    // The pair has just filled these four vectors for its second body, so zeros here mean that the
    // single element clears them itself.
    for (unsigned k = 4; k < 8; ++k) EXPECT_EQ(v[k].data[i], 0.0);
  }
}

// The row is compared partly with the element's own directionVector, forceVector and groundPoint,
// so the evaluation comes first. For a line of sight the direction itself is then worked out from
// the two points.
TEST(MBS_ExpressionForces, SingleBodyForceResultRowByDirectionKind) {
  ForceBench bench;
  bench.setRandomState(11);
  for (const char* type : {"In-line-of-sight", "BodyFixed", "SpaceFixed"}) {
    SCOPED_TRACE(type);
    auto block = forceBlock("GenericForce", elementKeys(Kind::SingleForce, type, "1.5"));
    MBS_SingleRiBoForceVector force(block.get(), bench.model);
    ASSERT_EQ(force.errorString, "");
    bench.generalizedForce(&force);
    std::vector<MBM_DenseStandAloneVector> v(8, MBM_DenseStandAloneVector(3, 7.0));
    force.getForceResults(&bench.q, &bench.qd, &bench.qdd, &bench.lambda, &v[0], &v[1], &v[2],
                          &v[3], &v[4], &v[5], &v[6], &v[7]);
    const double* A = bench.model->bodies[1]->commons->A.data;
    const double* u = force.localPoint1.data;
    const double* r = bench.q.translationalViews[1]->data;
    double Au[3], moment[3];
    for (unsigned i = 0; i < 3; ++i) Au[i] = A[i] * u[0] + A[i + 3] * u[1] + A[i + 6] * u[2];
    cross(Au, force.forceVector.data, moment);
    const bool lineOfSight = std::string(type) == "In-line-of-sight";
    for (unsigned i = 0; i < 3; ++i) {
      EXPECT_NEAR(v[0].data[i], r[i] + Au[i], 1e-13);
      EXPECT_NEAR(v[1].data[i], 1.5 * force.directionVector.data[i], 1e-13);
      EXPECT_EQ(v[2].data[i], r[i]);
      EXPECT_NEAR(v[3].data[i], moment[i], 1e-12);
      // the ground side only for a line of sight: (P2, -f, P2, -torque1)
      EXPECT_EQ(v[4].data[i], lineOfSight ? force.groundPoint.data[i] : 0.0);
      // The reaction on the ground is the negated first group, hence an exact comparison.
      EXPECT_EQ(v[5].data[i], lineOfSight ? -v[1].data[i] : 0.0);
      EXPECT_EQ(v[6].data[i], lineOfSight ? force.groundPoint.data[i] : 0.0);
      EXPECT_EQ(v[7].data[i], lineOfSight ? -v[3].data[i] : 0.0);
    }
    if (lineOfSight) {
      // from the ground point to the body point
      double d[3], l = 0.0;
      // The direction runs from the ground to the body, so a positive value pushes the body away,
      // while for a pair of bodies a positive value pulls them together. l collects the squared
      // length, and the root is taken at the comparison.
      for (unsigned i = 0; i < 3; ++i) {
        d[i] = v[0].data[i] - force.groundPoint.data[i];
        l += d[i] * d[i];
      }
      for (unsigned i = 0; i < 3; ++i)
        EXPECT_NEAR(force.directionVector.data[i], d[i] / std::sqrt(l), 1e-13);
    }
  }
}

// Checks the derivative of the load by a named parameter. With k = 3.5 the formula is 12.25 dx1
// and its derivative 7 dx1, so the result should be Q times 2 / 3.5.
TEST(MBS_ExpressionForces, ParameterDerivativeMatchesCentralDifferences) {
  ForceBench bench;
  bench.setRandomState(21);
  MBS_Parameter* k = static_cast<MBS_Parameter*>(bench.model->getDataObjectByLabel("k"));
  ASSERT_NE(k, nullptr);
  const unsigned n = bench.dofs();
  for (Kind kind : {Kind::BodyBodyForce, Kind::SingleForce, Kind::SingleTorque}) {
    const bool torque = kind == Kind::SingleTorque;
    auto block = forceBlock(torque ? "GenericTorque" : "GenericForce",
                            elementKeys(kind, "BodyFixed", "parval[k]^2*meaval[dx1]"));
    std::unique_ptr<MBS_Force> element = makeElement(kind, block.get(), bench.model);
    ASSERT_EQ(element->errorString, "");
    const std::vector<double> Q = bench.generalizedForce(element.get());
    // dQ/dk = 2 k dx1 (Q / (k^2 dx1))
    MBS_ModelPhysicalDofVector dQ(bench.model);
    // The vector starts at one, not zero, because getForceDPar adds to what is there; the one is
    // subtracted again in the comparison.
    for (unsigned i = 0; i < n; ++i) dQ.wholeVector->data[i] = 1.0;
    element->getForceDPar(bench.t, &bench.q, &bench.qd, &bench.qdd, "k", &dQ);
    // Evaluates the load for another value of k and puts the old value back before returning, so
    // the repeat further down starts from the original parameter.
    auto valueOf = [&](double x) {
      const double kept = k->value;
      k->value = x;
      std::vector<double> Qx = bench.generalizedForce(element.get());
      k->value = kept;
      return Qx;
    };
    const double h = 1e-5;
    // The centre 3.5 has to be the value k has in the bench, where the analytic derivative was
    // taken. As the formula is quadratic in k, the central difference ((k + h)^2 - (k - h)^2) /
    // (2h) is exactly 2k, apart from rounding.
    const std::vector<double> plus = valueOf(3.5 + h), minus = valueOf(3.5 - h);
    for (unsigned i = 0; i < n; ++i)
      EXPECT_NEAR(dQ.wholeVector->data[i] - 1.0, (plus[i] - minus[i]) / (2.0 * h),
                  1e-7 * (1.0 + std::fabs(Q[i])));
    // the element's own state is that of its last evaluation; an unknown name adds nothing
    const std::vector<double> again = bench.generalizedForce(element.get());
    for (unsigned i = 0; i < n; ++i) EXPECT_EQ(again[i], Q[i]);
    MBS_ModelPhysicalDofVector untouched(bench.model);
    for (unsigned i = 0; i < n; ++i) untouched.wholeVector->data[i] = 1.0;
    // "K" differs from "k" in case alone, so the match of parameter names is case-sensitive.
    element->getForceDPar(bench.t, &bench.q, &bench.qd, &bench.qdd, "K", &untouched);
    element->getForceDPar(bench.t, &bench.q, &bench.qd, &bench.qdd, "mass", &untouched);
    for (unsigned i = 0; i < n; ++i) EXPECT_EQ(untouched.wholeVector->data[i], 1.0);
  }
}

// A direction of the wrong length is neither an error nor scaled to length 1: it switches the load
// off. The load is therefore checked along with the warning text.
TEST(MBS_ExpressionForces, NonUnitDirectionWarnsAndLoadsNothing) {
  struct Case {
    Kind kind;
    const char* type;
    const char* vector;
    bool warned;
  };
  // The lengths in the cases that warn are 2, about 1.41, 0 and 1.00002. With the limit at 1e-5,
  // 1.00002 is off by 2e-5 and warns, while 1.000005 is off by 5e-6 and does not.
  const std::vector<Case> cases = {
      {Kind::BodyBodyForce, "SpaceFixed", "0, 0, 2", true},
      {Kind::SingleForce, "BodyFixed", "1, 1, 0", true},
      {Kind::BodyBodyTorque, "BodyFixed", "0, 0, 0", true},
      {Kind::SingleTorque, "SpaceFixed", "1.00002, 0, 0", true},
      // within 1e-5: used as given, not normalised
      {Kind::SingleForce, "SpaceFixed", "1.000005, 0, 0", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " " + c.vector);
    // Each case gets a new bench, since the status text belongs to the bench and a warning from an
    // earlier case could satisfy the search below.
    ForceBench bench;
    bench.setRandomState(2);
    const bool torque = c.kind == Kind::BodyBodyTorque || c.kind == Kind::SingleTorque;
    // The constant 10 gives the formula a value and the measure gives it a derivative, so zeros
    // further down point to the direction and not to the formula.
    auto block = forceBlock(torque ? "GenericTorque" : "GenericForce",
                            elementKeys(c.kind, c.type, "10 + meaval[dx1]", c.vector));
    std::unique_ptr<MBS_Force> element = makeElement(c.kind, block.get(), bench.model);
    // the element is kept: the warning reaches the model only
    EXPECT_EQ(element->errorString, "");
    const std::string warning = std::string(heading) + "WARNING: Key <" +
                                (torque ? "Axis" : "ForceDirection") +
                                "> is not a unit vector (its length differs from 1 by 1e-5 or "
                                "more), so the element applies no load! Please check your "
                                "input file!\n";
    EXPECT_EQ(bench.built.status().find(warning) != std::string::npos, c.warned);
    const std::vector<double> Q = bench.generalizedForce(element.get());
    double largest = 0.0;
    for (double x : Q) largest = std::max(largest, std::fabs(x));
    EXPECT_EQ(largest == 0.0, c.warned);
    // a space-fixed direction has no derivative either
    if (std::string(c.type) != "SpaceFixed") continue;
    // In a case that warned, largest is still 0 at this point, so a single nonzero Jacobian entry
    // makes the comparison fail.
    for (double x : bench.assembledJacobian(element.get(), false))
      largest = std::max(largest, std::fabs(x));
    EXPECT_EQ(largest == 0.0, c.warned);
  }
}

// One measure on a modal body is enough to refuse the whole element, although the other measure in
// the formula is accepted elsewhere, and the message is the same for the four kinds.
TEST(MBS_ExpressionForces, MeasureOnAModalBodyIsRefused) {
  ForceBench bench;
  // a body with two modal coordinates and a measure on it
  struct ModalBody : MBS_Body {
    // Entry 3 comes right after the three translations and is set to 1 before updateFrameFromState
    // derives the frame from the state. The commons object is made last, since its constructor
    // gets this body.
    ModalBody(MBS_Model* model, unsigned index) : MBS_Body(nullptr, model, index, 2) {
      initialPositions.data[3] = 1.0;
      updateFrameFromState();
      commons = new MBS_BodyCommons(this);
    }
    ~ModalBody() override { delete commons; }
  };
  ModalBody flexible(bench.model, 3);
  ModalProbe probe(bench.model, &flexible);
  bench.model->measures.push_back(&probe);
  const std::string message =
      std::string(heading) +
      "ERROR: Measure <probe> depends on a body with modal coordinates, which force and torque "
      "expressions do not support!\n";
  for (Kind kind :
       {Kind::BodyBodyForce, Kind::BodyBodyTorque, Kind::SingleForce, Kind::SingleTorque}) {
    const bool torque = kind == Kind::BodyBodyTorque || kind == Kind::SingleTorque;
    auto block = forceBlock(torque ? "GenericTorque" : "GenericForce",
                            elementKeys(kind, "SpaceFixed", "meaval[dx1] + meaval[probe]"));
    std::unique_ptr<MBS_Force> element = makeElement(kind, block.get(), bench.model);
    EXPECT_EQ(element->errorString, message);
    EXPECT_TRUE(element->Qe_qPieces.empty());
  }
  // Takes the probe out again: as a local object it is destroyed before the bench, whose list
  // would otherwise be left with a dangling pointer.
  bench.model->measures.pop_back();
}

// When the two points coincide, a line of sight has no direction. The element then keeps the last
// valid one and its pieces have to use that too, so the test goes from a valid state to a
// degenerate one.
TEST(MBS_ExpressionForces, PiecesKeepTheLastValidLineOfSight) {
  ForceBench bench;
  bench.setRandomState(4);
  auto block =
      forceBlock("GenericForce", elementKeys(Kind::SingleForce, "In-line-of-sight", "meaval[dx1]"));
  MBS_SingleRiBoForceVector force(block.get(), bench.model);
  ASSERT_EQ(force.errorString, "");
  bench.generalizedForce(&force);
  const std::vector<double> valid(force.directionVector.data, force.directionVector.data + 3);

  // move the body point onto the ground point: the direction object has no direction
  const double* A = bench.model->bodies[1]->commons->A.data;
  const double* u = force.localPoint1.data;
  // r points into the state itself, so writing to it moves the body. Solving r + A u = ground
  // point for r makes the points coincide; the rotation, and with it A, stays as it was.
  double* r = bench.q.translationalViews[1]->data;
  for (unsigned i = 0; i < 3; ++i)
    r[i] = force.groundPoint.data[i] - (A[i] * u[0] + A[i + 3] * u[1] + A[i + 6] * u[2]);
  bench.generalizedForce(&force);
  std::vector<MBM_DenseStandAloneVector> v(8, MBM_DenseStandAloneVector(3, 7.0));
  // The row is asked for before the pieces are updated; in the other order, a row that altered the
  // direction would go unnoticed by the piece.
  force.getForceResults(&bench.q, &bench.qd, &bench.qdd, &bench.lambda, &v[0], &v[1], &v[2], &v[3],
                        &v[4], &v[5], &v[6], &v[7]);
  force.updateMatricesForJacobian(bench.t, &bench.q, &bench.qd, &bench.qdd);
  // the result row's work vector never reaches the pieces
  const auto* piece = static_cast<MBS_SingleRiBoForceVector_Qe_q*>(force.Qe_qPieces[1]);
  for (unsigned i = 0; i < 3; ++i) {
    EXPECT_EQ(force.directionVector.data[i], valid[i]);
    EXPECT_EQ(piece->directionColumn.data[i], valid[i]);
  }
}
