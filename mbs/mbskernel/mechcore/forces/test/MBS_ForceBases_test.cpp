/*
 * Builds force objects from key/value blocks held in memory and checks the bodies they resolve,
 * the error text they collect and the derivative pieces they manage. Each test gets a fresh
 * fixture whose model has two rigid bodies and one body of another class, with matching q and qd.
 * A block goes into a force constructor together with the model, and the test then reads the
 * public members of the force. The later tests fill the piece lists by hand or construct pieces
 * directly from bodies.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "MBS_BodyBodyForce.h"
#include "MBS_BodyBodyForce_Qe_X.h"
#include "MBS_ForceTestBench.h"
#include "MBS_SingleBodyForce.h"
#include "MBS_SingleBodyForce_Qe_X.h"

using force_test::bodyBlock;
using force_test::ForceBench;
using force_test::memoryBlock;

namespace {

const std::string heading = "In Block <Force> prior to line number 0:\n";

// Rigid bodies "1" and "2" (indices 0 and 1) and a body "5" of another class with two modes
// (index 2).
class ForceBases : public ::testing::Test {
 protected:
  ForceBases() : bench(bodyBlock("1") + bodyBlock("2", "3.0", "0, 1, 0")) {
    // The added body takes the index bodies.size(), here 2, and the bench rebuilds q and qd so
    // that they include its two modal coordinates.
    bench.addOtherBody("5", 2);
  }

  // the reader's own message for a "BodyIDs" value
  static std::string readerMessage(const std::string& ids) {
    // A fresh block collects only the text of this one read. The expected message therefore
    // follows the reader's wording instead of repeating it as a literal.
    IO_DataModelBlock block("Force", "50", "F", "/tmp");
    block.addKeyValue("BodyIDs", ids);
    std::vector<std::string> out;
    block.getValue("BodyIDs", &out);
    return block.errorString;
  }

  // All cases of one test share this model, so its error text grows from case to case, while each
  // force starts with an empty text of its own.
  ForceBench bench;
};

// A piece that counts its updates.
class CountingPiece : public MBS_GeneralBodyBodyMatrix {
 public:
  // Rows and columns both get the sizes 3, 4 and 0, the shape for a pair of bodies without modes.
  // The test never reads the blocks.
  CountingPiece() : MBS_GeneralBodyBodyMatrix(3, 4, 0, 3, 4, 0) {}
  void update(double, MBS_ModelPhysicalDofVector*, MBS_ModelPhysicalDofVector*,
              MBS_ModelPhysicalDofVector*, MBS_ModelConstraintDofVector* lambda) override {
    ++updates;
    // Counted separately so that a test can tell whether the caller's null lambda reached the
    // piece unchanged.
    if (lambda != nullptr) ++withLambda;
  }
  int updates = 0;
  int withLambda = 0;
};

}  // namespace

TEST_F(ForceBases, BodyBodyLookupStopsAtTheFirstFailure) {
  struct Case {
    std::string ids;
    std::string message;  // after the heading; empty: both bodies found
  };
  // The order of checks shows where two faults meet: "7, 5" reports only the unknown 7, and "5, 9"
  // reports the class of body 5 before body 9 is looked up. "2, 5" shows that the second body must
  // be rigid too.
  const std::vector<Case> cases = {
      {"1, 2", ""},
      {"7, 5", "Body1 not found using bodyID: 7 of <50>!\n"},
      {"1, 9", "Body2 not found using bodyID: 9 of <50>!\n"},
      {"5, 9", "Supplied body using bodyID: 5 is not of type MBS_RigidBody_EulerP_PAI!\n"},
      {"2, 5", "Supplied body using bodyID: 5 is not of type MBS_RigidBody_EulerP_PAI!\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ids);
    std::unique_ptr<IO_DataModelBlock> block = memoryBlock("GenericForce", {{"BodyIDs", c.ids}});
    MBS_BodyBodyForce force(block.get(), bench.model);
    EXPECT_EQ(force.getClassName(), "MBS_BodyBodyForce");
    EXPECT_FALSE(force.isSingleBodyForce());
    if (c.message.empty()) {
      EXPECT_EQ(force.errorString, "");
      EXPECT_EQ(force.body1, bench.model->bodies[0]);
      EXPECT_EQ(force.body1Commons, bench.model->bodies[0]->commons);
      EXPECT_EQ(force.body2Index, 1u);
      EXPECT_EQ(force.body2Commons, bench.model->bodies[1]->commons);
    } else {
      // The force's own text is compared whole, which proves that no second message follows the
      // first. The model's text can only be searched, because it also holds the messages of
      // earlier cases.
      EXPECT_EQ(force.errorString, heading + c.message);
      // the model received the same text
      EXPECT_NE(bench.model->getErrorString().find(c.message), std::string::npos);
    }
  }
}

TEST_F(ForceBases, SingleBodyLookupTakesOtherBodiesOnlyForModalKinds) {
  struct Case {
    std::string subName, ids;
    std::string message;  // after the heading; empty: body found
  };
  // The sub-name decides whether body 5 is accepted: the same "5, 0" fails for GenericForce and
  // passes for the two modal kinds. The second identifier is 0 throughout, which stands for
  // ground.
  const std::vector<Case> cases = {
      {"GenericForce", "2, 0", ""},
      {"GenericForce", "9, 0", "Body not found using bodyID: 9 of <50>!\n"},
      {"GenericForce", "5, 0",
       "Supplied body using bodyID: 5 is not of type MBS_RigidBody_EulerP_PAI!\n"},
      {"FlexBodyJointForce", "5, 0", ""},
      {"ModalForceSubroutine", "5, 0", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.subName + " " + c.ids);
    std::unique_ptr<IO_DataModelBlock> block = memoryBlock(c.subName, {{"BodyIDs", c.ids}});
    MBS_SingleBodyForce force(block.get(), bench.model);
    EXPECT_TRUE(force.isSingleBodyForce());
    if (c.message.empty()) {
      // Taking one character works because the identifiers in this table have a single digit; a
      // longer one would need a real split at the comma.
      MBS_Body* body = bench.model->getBodyByID(c.ids.substr(0, 1));
      EXPECT_EQ(force.errorString, "");
      EXPECT_EQ(force.body, body);
      EXPECT_EQ(force.bodyIndex, body->bodyIndex);
      EXPECT_EQ(force.bodyCommons, body->commons);
    } else {
      EXPECT_EQ(force.errorString, heading + c.message);
      // This holds for "5, 0" as well, where the body exists but has the wrong class: a refused
      // body leaves no commons behind.
      EXPECT_EQ(force.bodyCommons, nullptr);
    }
  }
}

TEST_F(ForceBases, UnreadableBodyIdsGiveOnlyTheReaderMessage) {
  // One identifier is too few and three are too many for either base, even though a single-body
  // force uses just the first.
  for (const std::string ids : {"1", "1, 2, 3"}) {
    SCOPED_TRACE(ids);
    const std::string expected = heading + readerMessage(ids);
    std::unique_ptr<IO_DataModelBlock> pair = memoryBlock("GenericForce", {{"BodyIDs", ids}});
    MBS_BodyBodyForce twoBodies(pair.get(), bench.model);
    EXPECT_EQ(twoBodies.errorString, expected);
    // With the list unreadable no lookup takes place, so the pointer stays null and no "not found"
    // message is added to the reader's text.
    EXPECT_EQ(twoBodies.body1, nullptr);
    std::unique_ptr<IO_DataModelBlock> single = memoryBlock("GenericForce", {{"BodyIDs", ids}});
    MBS_SingleBodyForce oneBody(single.get(), bench.model);
    EXPECT_EQ(oneBody.errorString, expected);
    EXPECT_EQ(oneBody.body, nullptr);
  }
  // a block that already carries error text reports it from the force base on
  std::unique_ptr<IO_DataModelBlock> spoilt = memoryBlock("GenericForce", {{"BodyIDs", "1, 2"}});
  // Set before the constructor runs. Position 0 in the check below means that this text comes
  // first, under the heading, ahead of anything a derived class adds.
  spoilt->errorString = "earlier\n";
  MBS_BodyBodyForce force(spoilt.get(), bench.model);
  EXPECT_EQ(force.errorString.find(heading + "earlier\n"), 0u);
}

TEST_F(ForceBases, DefaultJacobianUpdateVisitsEveryPresentPiece) {
  MBS_Force force(nullptr, bench.model);
  force.updateMatricesForJacobian(0.0, &bench.q, &bench.qd, nullptr);  // empty lists
  CountingPiece a, b, c;
  // A null entry stands for a pair without a piece and must be skipped. Piece c sits in both lists
  // and is expected to be updated once for each, hence the count of 2.
  force.Qe_qPieces = {&a, nullptr, &c};
  force.Qe_qdPieces = {nullptr, &b, &c};
  force.rowBodyIndices = {0, 0, 1};
  force.columnBodyIndices = {0, 1, 1};
  force.updateMatricesForJacobian(0.0, &bench.q, &bench.qd, nullptr);
  EXPECT_EQ(a.updates, 1);
  EXPECT_EQ(b.updates, 1);
  EXPECT_EQ(c.updates, 2);
  EXPECT_EQ(a.withLambda + b.withLambda + c.withLambda, 0);
  // the former names are the same lists
  EXPECT_EQ(&force.dQdqPieces, &force.Qe_qPieces);
  // Comparing addresses proves that both names refer to one object; equal contents would also pass
  // for a copy that could drift apart.
  EXPECT_EQ(&force.colBodyIndices, &force.columnBodyIndices);
  // The pieces are local objects declared after the force, so they are destroyed before it.
  // Emptying the lists keeps dangling pointers out of the force's destructor.
  force.Qe_qPieces.clear();
  force.Qe_qdPieces.clear();
}

TEST_F(ForceBases, PieceGridsFollowRowAndColumnBodies) {
  MBS_Body* rigid = bench.model->bodies[0];
  MBS_Body* other = bench.model->bodies[2];
  MBS_Force owner(nullptr, bench.model);
  // The first body supplies the rows and the second the columns; swapping them would transpose the
  // grid.
  MBS_BodyBodyForce_Qe_X pair(rigid, other, &owner);
  EXPECT_EQ(pair.force, &owner);
  EXPECT_EQ(pair.rowBodyIndex, 0u);
  EXPECT_EQ(pair.columnBodyIndex, 2u);
  EXPECT_EQ(pair.columnBodyCommons, other->commons);
  // rows t, r of the rigid body; columns t, r, f (2 modes) of the other body
  ASSERT_NE(pair.blocks[1][2], nullptr);
  // Kind 1 is rotation and kind 2 the modes: four Euler parameters of the rigid body against two
  // modes of the other give a 4 x 2 block.
  EXPECT_EQ(pair.blocks[1][2]->numRows, 4u);
  EXPECT_EQ(pair.blocks[1][2]->numCols, 2u);
  // A rigid body has no modal rows, so this block would be empty and is left null. Code that walks
  // the grid has to test for that.
  EXPECT_EQ(pair.blocks[2][0], nullptr);

  std::unique_ptr<IO_DataModelBlock> block = memoryBlock("GenericForce", {{"BodyIDs", "1, 0"}});
  MBS_SingleBodyForce single(block.get(), bench.model);
  // Only the column body is passed in; the row body comes from the force, here body "1".
  MBS_SingleBodyForce_Qe_X piece(other, &single);
  EXPECT_EQ(piece.body, other);
  EXPECT_EQ(piece.bodyIndex, 2u);
  EXPECT_EQ(piece.force, &single);
  // rows of the force's (rigid) body, columns of the piece's body
  EXPECT_EQ(piece.rowsOfKind[2], 0u);
  EXPECT_EQ(piece.colsOfKind[2], 2u);
  ASSERT_NE(piece.blocks[0][2], nullptr);
  EXPECT_EQ(piece.blocks[0][2]->numCols, 2u);
}
