/*
 * Exercises SparseSolver on small 3 x 3 saddle-point systems whose solution is known in closed
 * form. The constructor takes the matrix and analyses its pattern, so errors of the analysis are
 * there before any other call. Then setMatrixValues and setRightHandSide supply numbers,
 * factorizeAndSolve computes, and solve reuses the factors for further right-hand sides. Calls
 * report failure by returning false and leave the reason in errorText, which holds the latest
 * failure alone.
 */
#include "SparseSolver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MBM_DenseStandAloneVector.h"
#include "MBM_SparseMat_CSR3.h"

namespace {

// [[M, C^T], [C, 0]] with M = diag(m1, m2) and C = (c, c): a zero diagonal in the
// constraint row, as in the systems of a constrained model
MBM_SparseMat_CSR3 saddlePoint(double m1, double m2, double c) {
  // Values, rows and columns are parallel lists with indices from 1, ordered by row. The zero at
  // (3, 3) is not stored, which leaves six entries. With c = 0 the four coupling entries are still
  // stored as zeros, so the pattern stays the same.
  return MBM_SparseMat_CSR3(3, 3, {m1, c, m2, c, c, c}, {1, 1, 2, 2, 3, 3}, {1, 3, 2, 3, 1, 2});
}

// l = (c f1/m1 + c f2/m2 - g) / (c^2/m1 + c^2/m2), x_i = (f_i - c l) / m_i
std::vector<double> closedForm(double m1, double m2, double c, const std::vector<double>& rhs) {
  // Follows from inserting x_i into the constraint row. For m = (2, 3), c = 1 and rhs = (4, 6, 1):
  // l = (2 + 2 - 1) / (1/2 + 1/3) = 3.6, x = (0.2, 0.8), and x1 + x2 = 1 as required.
  const double f1 = rhs[0], f2 = rhs[1], g = rhs[2];
  const double l = (c * f1 / m1 + c * f2 / m2 - g) / (c * c / m1 + c * c / m2);
  return {(f1 - c * l) / m1, (f2 - c * l) / m2, l};
}

MBM_DenseStandAloneVector vectorOf(const std::vector<double>& values) {
  MBM_DenseStandAloneVector v(static_cast<unsigned>(values.size()));
  for (std::size_t i = 0; i < values.size(); ++i) v.data[i] = values[i];
  return v;
}

std::vector<double> solutionOf(const SparseSolver& solver) {
  MBM_DenseStandAloneVector x(3, 0.0);
  solver.getSolution(&x);
  return std::vector<double>(x.data, x.data + 3);
}

void expectNear(const std::vector<double>& x, const std::vector<double>& expected) {
  // Stops this helper on different lengths, because the loop would read past the end of the
  // shorter vector. The calling test goes on.
  ASSERT_EQ(x.size(), expected.size());
  for (std::size_t i = 0; i < x.size(); ++i) EXPECT_NEAR(x[i], expected[i], 1e-13) << i;
}

const std::string noFactorization = "ERROR: No factorization available!\n";

TEST(SparseSolver, FactorsSolvesAndRefactorsOnOnePattern) {
  for (bool scalingAndMatching : {false, true}) {
    SCOPED_TRACE(scalingAndMatching ? "scaling and matching on" : "off");
    // Made anew in each pass, since the test changes the values further down.
    MBM_SparseMat_CSR3 jacobian = saddlePoint(2.0, 3.0, 1.0);
    SparseSolver solver(&jacobian);
    EXPECT_EQ(solver.n, 3);
    EXPECT_EQ(solver.nnz, 6);
    EXPECT_EQ(solver.errorText, "");
    EXPECT_FALSE(solver.isFactorizationAvailable());
    if (scalingAndMatching) solver.enableScalingAndMatching();

    // nothing to solve with before the first factorisation
    EXPECT_FALSE(solver.solve());
    EXPECT_EQ(solver.errorText, noFactorization);

    const std::vector<double> rhs = {4.0, 6.0, 1.0};
    MBM_DenseStandAloneVector b = vectorOf(rhs);
    solver.setMatrixValues(&jacobian);
    solver.setRightHandSide(&b);
    ASSERT_TRUE(solver.factorizeAndSolve());
    EXPECT_TRUE(solver.isFactorizationAvailable());
    expectNear(solutionOf(solver), closedForm(2.0, 3.0, 1.0, rhs));

    // new values on the same pattern
    jacobian.setValue(0, 0, 5.0);
    jacobian.setValue(1, 1, 0.5);
    // setValue counts from 0, unlike the lists of the constructor. All four coupling entries
    // change together, because closedForm assumes the same c in both rows and columns.
    jacobian.setValue(2, 0, 2.0);
    jacobian.setValue(0, 2, 2.0);
    jacobian.setValue(2, 1, 2.0);
    jacobian.setValue(1, 2, 2.0);
    solver.setMatrixValues(&jacobian);
    // The right-hand side is not set again: the solver still holds the one from the first
    // solution.
    ASSERT_TRUE(solver.factorizeAndSolve());
    expectNear(solutionOf(solver), closedForm(5.0, 0.5, 2.0, rhs));

    // the factorisation serves a second right-hand side
    const std::vector<double> rhs2 = {-1.0, 2.0, 0.5};
    MBM_DenseStandAloneVector b2 = vectorOf(rhs2);
    solver.setRightHandSide(&b2);
    // No new factorisation here, just the substitution with the factors of the values set above.
    ASSERT_TRUE(solver.solve());
    expectNear(solutionOf(solver), closedForm(5.0, 0.5, 2.0, rhs2));

    // switching scaling and matching off keeps the last analysis
    solver.disableScalingAndMatching();
    jacobian.setValue(0, 0, 1.0);
    solver.setMatrixValues(&jacobian);
    ASSERT_TRUE(solver.factorizeAndSolve());
    expectNear(solutionOf(solver), closedForm(1.0, 0.5, 2.0, rhs2));
  }
}

TEST(SparseSolver, FactorisesTheValuesOfItsMatrixAsTheyAreThen) {
  MBM_SparseMat_CSR3 jacobian = saddlePoint(2.0, 3.0, 1.0);
  SparseSolver solver(&jacobian);
  // set after construction, without setMatrixValues
  jacobian.setValue(0, 0, 5.0);
  const std::vector<double> rhs = {4.0, 6.0, 1.0};
  MBM_DenseStandAloneVector b = vectorOf(rhs);
  solver.setRightHandSide(&b);
  // The expected result uses 5.0, the value at the time of this call. The solver reads the matrix
  // it was constructed with, so that matrix has to stay alive as long as the solver is used.
  ASSERT_TRUE(solver.factorizeAndSolve());
  expectNear(solutionOf(solver), closedForm(5.0, 3.0, 1.0, rhs));
}

TEST(SparseSolver, SolvesBetweenTheCallersVectorsWithoutTouchingItsOwn) {
  MBM_SparseMat_CSR3 jacobian = saddlePoint(2.0, 3.0, 1.0);
  SparseSolver solver(&jacobian);
  const std::vector<double> rhs = {4.0, 6.0, 1.0};
  MBM_DenseStandAloneVector b = vectorOf(rhs);
  MBM_DenseStandAloneVector x(3, 0.0);
  // The overloads with two vectors follow the same rule as solve() without arguments: no factors,
  // no solution.
  EXPECT_FALSE(solver.solve(&b, &x));
  EXPECT_EQ(solver.errorText, noFactorization);
  solver.setMatrixValues(&jacobian);
  ASSERT_TRUE(solver.factorizeAndSolve(&b, &x));
  expectNear(std::vector<double>(x.data, x.data + 3), closedForm(2.0, 3.0, 1.0, rhs));
  // Compared exactly, since the caller's right-hand side must come back unchanged and not merely
  // close.
  EXPECT_EQ(std::vector<double>(b.data, b.data + 3), rhs);
  // the solver's own right-hand side and solution stay as they were
  expectNear(solutionOf(solver), {0.0, 0.0, 0.0});

  const std::vector<double> rhs2 = {-1.0, 2.0, 0.5};
  MBM_DenseStandAloneVector b2 = vectorOf(rhs2);
  ASSERT_TRUE(solver.solve(&b2, &x));
  expectNear(std::vector<double>(x.data, x.data + 3), closedForm(2.0, 3.0, 1.0, rhs2));

  // vectors that do not fit fail and leave the factorisation
  MBM_DenseStandAloneVector shorter(2, 1.0);
  // Each row breaks one condition for a system of 3 equations: a null pointer, a length of 2, or
  // the same vector for input and output. The other argument fits, so the refusal can be put down
  // to that one.
  const struct {
    const char* name;
    const MBM_DenseVector* rhs;
    MBM_DenseVector* solution;
  } unfit[] = {{"no right-hand side", nullptr, &x},
               {"no solution", &b, nullptr},
               {"shorter right-hand side", &shorter, &x},
               {"shorter solution", &b, &shorter},
               {"solution over the right-hand side", &x, &x}};
  for (const auto& c : unfit) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(solver.solve(c.rhs, c.solution));
    EXPECT_EQ(solver.errorText,
              "ERROR during forward/backward substitution (phase 33). MKL error code: -1\n");
    EXPECT_TRUE(solver.isFactorizationAvailable());
  }
  // One factorizeAndSolve and one solve succeeded. The early call without factors and the five
  // refused ones do not count.
  EXPECT_EQ(solver.numSolves, 2u);
}

TEST(SparseSolver, MatrixOfFewerEntriesReplacesTheFirstValuesOnly) {
  MBM_SparseMat_CSR3 jacobian = saddlePoint(2.0, 3.0, 1.0);
  SparseSolver solver(&jacobian);
  // other values than at construction
  jacobian.setValue(2, 1, 4.0);
  solver.setMatrixValues(&jacobian);
  // five values for the first five entries; the last one stays that of jacobian
  MBM_SparseMat_CSR3 shorter(3, 3, {5.0, 2.0, 0.5, 2.0, 2.0}, {1, 1, 2, 2, 3}, {1, 3, 2, 3, 1});
  // The solver now holds 5, 2, 0.5, 2, 2 from this matrix and 4 from the one before. These are the
  // six values of the matrix mixed below.
  solver.setMatrixValues(&shorter);
  MBM_SparseMat_CSR3 mixed(3, 3, {5.0, 2.0, 0.5, 2.0, 2.0, 4.0}, {1, 1, 2, 2, 3, 3},
                           {1, 3, 2, 3, 1, 2});
  // The coupling entries are 2, 2, 2 and 4, so closedForm does not apply; a second solver on the
  // full matrix gives the expected result.
  SparseSolver reference(&mixed);
  reference.setMatrixValues(&mixed);
  const std::vector<double> rhs = {4.0, 6.0, 1.0};
  MBM_DenseStandAloneVector b = vectorOf(rhs);
  solver.setRightHandSide(&b);
  reference.setRightHandSide(&b);
  ASSERT_TRUE(solver.factorizeAndSolve());
  ASSERT_TRUE(reference.factorizeAndSolve());
  // Both solvers ran the same steps on the same numbers, so the results are compared without a
  // tolerance.
  EXPECT_EQ(solutionOf(solver), solutionOf(reference));
  // the jacobian itself is left as it was
  EXPECT_EQ(std::vector<double>(jacobian.values, jacobian.values + 6),
            (std::vector<double>{2.0, 1.0, 3.0, 1.0, 1.0, 4.0}));
}

TEST(SparseSolver, SingularMatrixGivesTheZeroPivotCodeAndEndsTheFactorisation) {
  for (bool scalingAndMatching : {false, true}) {
    SCOPED_TRACE(scalingAndMatching ? "scaling and matching on" : "off");
    MBM_SparseMat_CSR3 jacobian = saddlePoint(2.0, 3.0, 1.0);
    SparseSolver solver(&jacobian);
    if (scalingAndMatching) solver.enableScalingAndMatching();
    const std::vector<double> rhs = {4.0, 6.0, 1.0};
    MBM_DenseStandAloneVector b = vectorOf(rhs);
    solver.setRightHandSide(&b);
    // A successful factorisation comes first, so that the failure below has old factors which must
    // not be used by mistake.
    ASSERT_TRUE(solver.factorizeAndSolve());

    // C = 0 on the same pattern: the constraint row vanishes
    MBM_SparseMat_CSR3 singular = saddlePoint(2.0, 3.0, 0.0);
    solver.setMatrixValues(&singular);
    // With C = 0 the third row and column hold nothing but zeros, so no value of the multiplier
    // matters and the matrix has no inverse.
    EXPECT_FALSE(solver.factorizeAndSolve());
    EXPECT_EQ(solver.errorText,
              "ERROR during numerical factorization (phase 22). MKL error code: -4\n");
    EXPECT_FALSE(solver.isFactorizationAvailable());
    // the earlier factorisation is not reused; only the second failure's text is kept
    EXPECT_FALSE(solver.solve());
    EXPECT_EQ(solver.errorText, noFactorization);

    solver.setMatrixValues(&jacobian);
    // The failure is not final: regular values on the same pattern make the same solver object
    // usable again.
    ASSERT_TRUE(solver.factorizeAndSolve());
    expectNear(solutionOf(solver), closedForm(2.0, 3.0, 1.0, rhs));
  }
}

TEST(SparseSolver, UnusableMatricesFailAtEveryPhase) {
  const std::string analysisFailed =
      "ERROR during symbolic factorization (phase 11). MKL error code: -1\n";
  {
    SparseSolver solver(nullptr);
    EXPECT_EQ(solver.n, 0);
    EXPECT_EQ(solver.errorText, analysisFailed);
    // Scaling and matching are off, so the analysis is not repeated, and the message names phase
    // 22 although the cause lies in the failed analysis.
    EXPECT_FALSE(solver.factorizeAndSolve());
    EXPECT_EQ(solver.errorText,
              "ERROR during numerical factorization (phase 22). MKL error code: -1\n");
    // with n = 0 nothing is copied
    MBM_DenseStandAloneVector v(2, 7.0);
    solver.setRightHandSide(&v);
    solver.getSolution(&v);
    // The 7.0 is a marker: had setRightHandSide or getSolution copied anything, it would have been
    // overwritten or read out of range.
    EXPECT_EQ(v.data[0], 7.0);
    EXPECT_EQ(v.data[1], 7.0);
  }
  // a 2 x 3 matrix has a column beyond its 2 equations
  MBM_SparseMat_CSR3 rectangular(2, 3, {1.0, 1.0, 1.0}, {1, 2, 2}, {1, 2, 3});
  // The number of equations is the number of rows, 2, so column index 3 is out of range and the
  // analysis refuses the pattern.
  SparseSolver solver(&rectangular);
  EXPECT_EQ(solver.errorText, analysisFailed);
  solver.enableScalingAndMatching();
  // With scaling and matching on, the analysis runs again as part of factorizeAndSolve, so the
  // error is that of phase 11 and not of phase 22 as in the case above.
  EXPECT_FALSE(solver.factorizeAndSolve());
  EXPECT_EQ(solver.errorText, analysisFailed);
  EXPECT_FALSE(solver.isFactorizationAvailable());
}

}  // namespace
