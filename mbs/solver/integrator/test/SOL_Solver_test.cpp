/*
 * Checks how SOL_Solver::makeSolver turns a block into a solver and what the base class does by
 * itself. SOL_TestModel supplies the model, the output manager and the blocks, and keeps ownership
 * of them, so it is declared before the solver in each test and outlives it. Error texts travel
 * from the block through the parameter object into the solver's errorText, and as a banner into
 * the status file, which m.status() reads back. The base class is also constructed directly for
 * the counts and the banner, where no parameter object exists.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "SOL_Solver.h"
#include "SOL_SolverParameter.h"
#include "SOL_TestModel.h"

// The solver frame: the factory's choice by sub-name, the error banner, the base behaviour,
// the dof counts and copies.
namespace {

// writeSolverError is protected
struct FrameSolver : SOL_Solver {
  using SOL_Solver::SOL_Solver;
  using SOL_Solver::writeSolverError;
};

// Holds the required keys of all solver kinds at once, so one block fits every accepted sub-name.
// Keys that the chosen kind does not use cause no error. The block belongs to m, and callers must
// not delete it.
IO_DataModelBlock* completeBlock(SOL_TestModel& m, const std::string& subName) {
  return m.solverBlock(subName, {{"Alpha", "-0.1"},
                                 {"MaxNumberOfInnerIterations", "5, 3"},
                                 {"GlobalErrorTolerance", "1e-4"},
                                 {"EpsForNormOfPhysicalAndConstraintDOFs", "1e-8"},
                                 {"ScaleNormQDelta", "1"},
                                 {"ScaleNormC", "1"}});
}

}  // namespace

TEST(SOL_Solver, FactoryChoosesBySubNameExactly) {
  // "NEWTON" and "Newton" select different solvers, so the comparison cannot ignore letter case;
  // the near misses in case or with a trailing blank must therefore give no solver at all.
  const struct {
    const char* subName;
    const char* className;  // null: no solver
  } cases[] = {{"HHT", "SOL_DynSolverHHT"},
               {"HHT_Negrut", "SOL_DynSolverHHT"},
               {"NEWTON", "SOL_StaticEquilibriumSolver_Newton"},
               {"Newton", "SOL_KinematicSolver_Newton"},
               {"newton", nullptr},
               {"NEWTON ", nullptr},
               {"NewtoN", nullptr},
               {"hht", nullptr},
               {"HHT_negrut", nullptr},
               {"", nullptr}};
  for (const auto& c : cases) {
    SOL_TestModel m(rigidBody("1"));
    std::unique_ptr<SOL_Solver> solver(SOL_Solver::makeSolver(
        m.model.get(), completeBlock(m, c.subName), m.output.get(), nullptr));
    if (c.className == nullptr) {
      EXPECT_EQ(solver, nullptr) << c.subName;
      // An unknown sub-name is not reported by the factory: the null pointer is the whole answer,
      // and a caller that wants a message has to write it.
      EXPECT_EQ(m.status(), "") << c.subName;
      continue;
    }
    ASSERT_NE(solver, nullptr) << c.subName;
    EXPECT_EQ(solver->getClassName(), c.className);
    EXPECT_EQ(solver->errorText, "") << c.subName;
    ASSERT_NE(solver->parameter, nullptr);
    EXPECT_EQ(solver->parameter->getClassName(), "SOL_Item");
    EXPECT_TRUE(solver->getPointer2IDListOfResistingConstr()->empty());
  }
}

TEST(SOL_Solver, FactoryRefusesNullArgumentsSilently) {
  SOL_TestModel m(rigidBody("1"));
  // Each call below nulls one argument and keeps the others valid, so that each check stands by
  // itself. The last argument is null in the successful calls of the other tests too and is no
  // reason to refuse.
  IO_DataModelBlock* block = completeBlock(m, "NEWTON");
  EXPECT_EQ(SOL_Solver::makeSolver(nullptr, block, m.output.get(), nullptr), nullptr);
  EXPECT_EQ(SOL_Solver::makeSolver(m.model.get(), nullptr, m.output.get(), nullptr), nullptr);
  EXPECT_EQ(SOL_Solver::makeSolver(m.model.get(), block, nullptr, nullptr), nullptr);
  EXPECT_EQ(m.status(), "");
}

TEST(SOL_Solver, FaultyBlockStillGivesASolverWithTheBlockTexts) {
  SOL_TestModel m(rigidBody("1"));
  std::unique_ptr<SOL_Solver> solver(
      SOL_Solver::makeSolver(m.model.get(), m.solverBlock("Newton", {}), m.output.get(), nullptr));
  // Bad input does not lead to a null pointer, so a caller has to look at errorText as well as at
  // the pointer.
  ASSERT_NE(solver, nullptr);
  const std::string expected =
      "ERROR: Key <EpsForNormOfPhysicalAndConstraintDOFs> not found in read list of keys! Please "
      "check your input file!\n"
      "ERROR: Key <ScaleNormQDelta> not found in read list of keys! Please check your input file!\n"
      "ERROR: Key <ScaleNormC> not found in read list of keys! Please check your input file!\n";
  EXPECT_EQ(solver->errorText, expected);
  // A parameter object constructed directly keeps its errorText empty; on the way through the
  // factory it receives the texts of the block.
  EXPECT_EQ(solver->parameter->errorText, expected);
  // one banner with the three texts
  const std::string status = m.status();
  const std::string banner = "ERROR: Failed to solve system.\n" + expected + "\n";
  EXPECT_NE(status.find(banner), std::string::npos);
  // The first and the last occurrence are the same, so there is one banner and not one for each
  // missing key.
  EXPECT_EQ(status.find("ERROR: Failed"), status.rfind("ERROR: Failed"));
  // not run, and not a success
  EXPECT_FALSE(solver->initialize());
  EXPECT_FALSE(solver->isEndTimeReached());
}

TEST(SOL_Solver, ErrorBannerAndBaseBehaviour) {
  SOL_TestModel m(rigidBody("1"));
  // Direct construction gives no parameter object, so the calls below must work without one.
  FrameSolver solver(m.model.get(), m.output.get());
  EXPECT_EQ(solver.getClassName(), "SOL_Solver");
  EXPECT_TRUE(solver.initialize());
  EXPECT_TRUE(solver.solveNextStep());
  EXPECT_EQ(solver.getCurrentTime(), 0.0);
  EXPECT_TRUE(solver.isEndTimeReached());
  solver.setEndTimeEnforced(true);  // no parameter object: nothing happens

  solver.writeSolverError("abc");
  EXPECT_EQ(solver.errorText, "abc");
  // The comparison covers the whole status file, so it also shows that the calls before
  // writeSolverError wrote nothing.
  EXPECT_EQ(m.status(),
            "\n*************************************\n"
            "ERROR: Failed to solve system.\n"
            "abc\n"
            "Computation will be terminated!\n"
            "*************************************\n\n\n");
  // a solver that has reported an error has not reached its end
  EXPECT_FALSE(solver.isEndTimeReached());
}

TEST(SOL_Solver, CountsOfAModelWithoutExternalConstraints) {
  SOL_TestModel m(rigidBody("1") + rigidBody("2"));
  FrameSolver solver(m.model.get(), m.output.get());
  EXPECT_EQ(solver.numOfBodies, 2u);
  // A rigid body has 3 translations and 4 Euler parameters, so two bodies give 2 * 7 = 14. Each
  // body adds one normalisation as inner constraint, and 14 + 2 = 16 is the size of the whole
  // system.
  EXPECT_EQ(solver.numOfPhysicalDof, 14u);
  EXPECT_EQ(solver.numOfInnerConstraintDof, 2u);
  EXPECT_EQ(solver.numOfExternalConstraintDof, 0u);
  EXPECT_EQ(solver.numOfConstraintDof, solver.numOfBodies);
  EXPECT_EQ(solver.numOfAllDof, 16u);
  EXPECT_EQ(solver.q.getNumOfDof(), 14u);
  EXPECT_EQ(solver.lambda.getNumOfConstraints(), 2u);
  EXPECT_EQ(solver.messageSink, m.output->statusOutput);
}

TEST(SOL_Solver, CopiesShareTheParameterObjectWithoutOwningIt) {
  SOL_TestModel m(rigidBody("1"));
  std::unique_ptr<SOL_Solver> original(
      SOL_Solver::makeSolver(m.model.get(), completeBlock(m, "NEWTON"), m.output.get(), nullptr));
  ASSERT_NE(original, nullptr);
  original->setEndTimeEnforced(true);
  EXPECT_TRUE(original->parameter->endTimeEnforced);
  // Fills q with the position (1, 2, 3) and qd with the velocity (4, 5, 6) of rigidBody at their
  // front; the copies are recognised by these numbers below.
  m.model->copyInitialDataIntoPhysicalDofVector(&original->q, &original->qd);
  original->resistingConstraintIDs.push_back("7");
  original->errorText = "e";
  {
    // The inner scope destroys both copies before the last check. If a copy deleted the shared
    // parameter object, the original would be left with a dangling pointer.
    SOL_Solver copy(*original);
    EXPECT_EQ(copy.parameter, original->parameter);
    EXPECT_FALSE(copy.ownsParameter);
    EXPECT_EQ(copy.q.wholeVector->data[2], 3.0);
    // The state is copied deeply, unlike the parameter object: equal values in separate storage,
    // so a copy can move on without changing the original.
    EXPECT_NE(copy.q.wholeVector->data, original->q.wholeVector->data);
    EXPECT_EQ(copy.resistingConstraintIDs, original->resistingConstraintIDs);
    EXPECT_EQ(copy.errorText, "e");

    SOL_Solver assigned(m.model.get(), m.output.get());
    assigned = copy;
    // Self-assignment through a reference. An assignment that released its storage before copying
    // would lose the values checked next.
    SOL_Solver& same = assigned;
    assigned = same;
    EXPECT_EQ(assigned.qd.wholeVector->data[0], 4.0);
    EXPECT_EQ(assigned.parameter, original->parameter);
    EXPECT_EQ(assigned.resistingConstraintIDs.size(), 1u);
  }
  // the original still owns a live parameter object
  EXPECT_TRUE(original->parameter->endTimeEnforced);
}
