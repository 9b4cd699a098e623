/*
 * Checks the joint that fixes a rigid body to an interface node of a flexible beam, on two-body
 * models built from text blocks. One beam model serves all the tests; each test writes it to a
 * matrix file in its own directory, and the flexible body's block carries the path to that file.
 * The tests work on the bench's own vectors in place: they set q, evaluate the rows, and only then
 * update and read the C_q^T pieces at that same state. Derivatives are judged against central
 * differences, reaction vectors against chosen multipliers, and refused blocks by their status
 * text.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "MBS_LockTestBench.h"
#include "MBS_RiBo_FleBo_FixJoint.h"
#include "TV_BeamMtx.h"
#include "TV_FiniteDifference.h"

using namespace locktest;

namespace {

// a beam clamped at its node 0 (x = -0.5), written once per process
const tvtest::BeamModel& beam() {
  // Built on the first call and kept, so the node label a test reads from beam() belongs to the
  // same model that beamFile writes.
  static tvtest::BeamModel model = [] {
    tvtest::BeamSpec spec;
    spec.elements = 6;
    spec.modes = 3;
    spec.interfaceNode = 0;
    return tvtest::buildBeamModel(spec);
  }();
  return model;
}

std::string beamFile(const MBS_TestDir& dir) {
  std::string path = dir.file("beam.mtx");
  tvtest::writeBeamMtx(beam(), path, tvtest::MtxStorage::Sparse, false);
  return path;
}

std::string flexBody(const std::string& id, const std::string& path) {
  return "Body MBS_FlexBody_Full\nBodyName = Beam\nBodyID = " + id +
         "\nIs_Itf_active = yes\nIs_QuadraticTermOF_Itt_active = yes\nPath2MtxFile = " + path +
         "\nLocationCenterMass = 0, 0, 0\nOrientationPAI = 1, 0, 0, 0, 1, 0, 0, 0, 1\n"
         "InitialVelocityVector = 0, 0, 0\nInitialOmegaVector = 0, 0, 0\n"
         "GlobalDampingFactor = 0.01\nEndBody\n";
}

// The order of ids matters: "1, 2" names the rigid body first, while "2, 1" is refused. The
// location is that of the clamped beam node, 0.1 along x from the rigid body placed at -0.6, so
// the joint has a lever arm on that body.
std::string fixJoint(const std::string& ids, const std::string& node) {
  return "Constraint FixRiBoFleBo\nConstraintID = 7\nLabel = fix\nBodyIDs = " + ids +
         "\nLocation = -0.5, 0, 0\nInterfaceNode = " + node + "\nEndConstraint\n";
}

}  // namespace

// C_q^T of both bodies against differences of the six rows, and the C_q^T-dot pieces against
// the rate of C_q^T along qd, away from the initial state and with modal coordinates
TEST(MBS_RiBo_FleBo_FixJoint, PiecesMatchDerivativesOfTheRows) {
  MBS_TestDir dir;
  const std::string node = std::to_string(beam().nodeLabels[0]);
  LockBench b(body("1", {-0.6, 0, 0}) + flexBody("2", beamFile(dir)) + fixJoint("1, 2", node));
  ASSERT_EQ(b.model->getNumOfExternalConstraints(), 1u) << b.built.status();
  MBS_ExtConstraint* k = b.model->externalConstraints[0];
  ASSERT_EQ(k->getClassName(), "MBS_RiBo_FleBo_FixJoint");
  const unsigned N = b.numDof(), m = 6;

  // the initial state satisfies the rows
  b.model->getAndUpdateConstraints(0.0, &b.q, &b.qd, nullptr, &b.c);
  for (unsigned r = 0; r < m; ++r) EXPECT_NEAR(b.c.externalViews[0]->data[r], 0.0, 1e-12);

  b.scramble(0.2);
  const std::vector<double> q0(b.q.wholeVector->data, b.q.wholeVector->data + N);
  const std::vector<double> qd0(b.qd.wholeVector->data, b.qd.wholeVector->data + N);
  // Writes x into the bench's q and leaves it there, so after a difference quotient q stands at
  // the last displaced point, not at q0.
  auto rows = [&](const double* x, double* y) {
    std::copy(x, x + N, b.q.wholeVector->data);
    k->getAndUpdateConstraints(0.0, &b.q, &b.qd, nullptr, &b.c);
    std::copy(b.c.externalViews[0]->data, b.c.externalViews[0]->data + m, y);
  };
  std::vector<double> y(m);
  rows(q0.data(), y.data());
  updatePieces(k, b);
  // Assembled into a vector of its own before the differences below move q.
  const std::vector<double> Cq = assembleCq(k, k->CqTPieces, b.q);
  EXPECT_TRUE(
      tvtest::compareJacobian(Cq.data(), tvtest::centralJacobian(rows, q0, m), m, N, 1e-7, 1e-9));

  // The differences above left q displaced; this puts it back to q0, where the C_q^T-dot pieces
  // have to be formed.
  rows(q0.data(), y.data());
  for (MBS_General_CqT* p : k->CqTdTPieces) p->update(0.0, &b.q, &b.qd, nullptr);
  const std::vector<double> Cqd = assembleCq(k, k->CqTdTPieces, b.q);
  // C_q^T as a function of one scalar t on the line q0 + t * qd0. Its derivative at t = 0 is the
  // rate of C_q^T along qd, so all m * N entries are compared as a single column.
  auto CqAlong = [&](const double* t, double* out) {
    std::vector<double> x(N);
    for (unsigned i = 0; i < N; ++i) x[i] = q0[i] + t[0] * qd0[i];
    std::copy(x.begin(), x.end(), b.q.wholeVector->data);
    k->getAndUpdateConstraints(0.0, &b.q, &b.qd, nullptr, &b.c);
    updatePieces(k, b);
    const std::vector<double> C = assembleCq(k, k->CqTPieces, b.q);
    std::copy(C.begin(), C.end(), out);
  };
  EXPECT_TRUE(tvtest::compareJacobian(Cqd.data(), tvtest::centralJacobian(CqAlong, {0.0}, m * N),
                                      m * N, 1, 1e-7, 1e-9));
}

// reaction vectors of the result file: the joint point, the translational constraint force
// with its sign per body, zeros
TEST(MBS_RiBo_FleBo_FixJoint, ResultFileVectors) {
  MBS_TestDir dir;
  const std::string node = std::to_string(beam().nodeLabels[0]);
  LockBench b(body("1", {-0.6, 0, 0}) + flexBody("2", beamFile(dir)) + fixJoint("1, 2", node));
  ASSERT_EQ(b.model->getNumOfExternalConstraints(), 1u) << b.built.status();
  MBS_ExtConstraint* k = b.model->externalConstraints[0];
  b.scramble(0.1);
  k->getAndUpdateConstraints(0.0, &b.q, &b.qd, nullptr, &b.c);
  updatePieces(k, b);
  double* l = b.lambda.externalViews[0]->data;
  const double lambda[6] = {1.0, 2.0, 3.0, 0.4, -0.5, 0.6};
  std::copy(lambda, lambda + 6, l);
  MBS_ModelPhysicalDofVector out(b.model);
  k->getConstraintForces(&b.lambda, &out);
  // Filled with 7 so that a vector the joint fails to write cannot pass for one it set to zero.
  std::vector<MBM_DenseStandAloneVector> v(8, MBM_DenseStandAloneVector(3, 7.0));
  k->getConstraintForcesAndTorques4ResultFile(&b.q, &b.qd, nullptr, &b.lambda, &v[0], &v[1], &v[2],
                                              &v[3], &v[4], &v[5], &v[6], &v[7]);
  // Vectors 0 to 3 belong to one body and 4 to 7 to the other. With lambda[1] = 2, v[1] holds -2
  // and v[5] holds 2 in their second entry; the last three multipliers appear in neither.
  for (unsigned i = 0; i < 3; ++i) {
    EXPECT_EQ(v[0].data[i], v[4].data[i]);
    EXPECT_NEAR(v[1].data[i], -lambda[i], 1e-14);
    EXPECT_NEAR(v[5].data[i], lambda[i], 1e-14);
    for (unsigned j : {2u, 3u, 6u, 7u}) EXPECT_EQ(v[j].data[i], 0.0);
  }
}

// A refused joint must leave the model without constraints and its message in the status; the text
// is searched for as a part, so other messages may surround it.
TEST(MBS_RiBo_FleBo_FixJoint, RefusedBlocks) {
  MBS_TestDir dir;
  const std::string path = beamFile(dir);
  const std::string node = std::to_string(beam().nodeLabels[0]);
  struct Case {
    const char* title;
    std::string joint;
    std::string text;
  } cases[] = {
      {"flexible first", fixJoint("2, 1", node), "ERROR: first body ID must be a rigid body!\n"},
      {"unknown node", fixJoint("1, 2", "999"),
       "ERROR: InterfaceNode <999> is not a node with six dofs in the modal data of body "
       "<2>!\n"},
      {"no node key",
       "Constraint FixRiBoFleBo\nConstraintID = 7\nBodyIDs = 1, 2\nLocation = 0, 0, 0\n"
       "EndConstraint\n",
       "ERROR: Key <InterfaceNode> not found in read list of keys!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    LockBench b(body("1", {-0.6, 0, 0}) + flexBody("2", path) + c.joint);
    EXPECT_EQ(b.model->getNumOfExternalConstraints(), 0u);
    EXPECT_NE(b.built.status().find(c.text), std::string::npos) << b.built.status();
  }
}
