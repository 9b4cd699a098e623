/*
 * Tests the Euler-parameter formulas against known rotations, algebraic identities and central
 * differences. Parameter sets come from a seeded generator: unit sets where a result needs norm 1,
 * scaled ones where it must hold for any 4-vector. Matrices are flat column-major arrays, which
 * the helpers multiply, transpose and compare. The derivative test wraps the plain formulas in
 * lambdas, differentiates them numerically and compares the result with the analytic matrices.
 */
#include "MBS_EulerParameterForms.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "TV_FiniteDifference.h"

using F = MBS_EulerParameterForms;

namespace {

// a few Euler-parameter sets: unit ones and ones of norm far from 1
std::vector<std::vector<double>> eulerParameterSets(bool normalised) {
  // The generator is local and has a fixed seed, so each call draws the same numbers. Set s of the
  // normalised list is therefore a multiple of set s of the other list.
  std::mt19937 generator(17);
  std::uniform_real_distribution<double> uniform(-1.0, 1.0);
  std::vector<std::vector<double>> sets;
  for (int s = 0; s < 4; ++s) {
    std::vector<double> e(4);
    for (double& x : e) x = uniform(generator);
    const double n = std::sqrt(e[0] * e[0] + e[1] * e[1] + e[2] * e[2] + e[3] * e[3]);
    // The unnormalised sets are the raw draws times 0.7, 1.0, 1.3 and 1.6 for s = 0..3.
    const double scale = normalised ? 1.0 / n : 0.7 + 0.3 * s;
    for (double& x : e) x *= scale;
    sets.push_back(e);
  }
  return sets;
}

// C (m x n) = A (m x k) B (k x n), column-major
std::vector<double> product(const double* A, const double* B, int m, int k, int n) {
  // The zero start is needed because the innermost loop accumulates. Entry (i, j) sits at i + m*j,
  // so for m = 3 entry (1, 2) is C[7].
  std::vector<double> C(m * n, 0.0);
  for (int j = 0; j < n; ++j)
    for (int l = 0; l < k; ++l)
      for (int i = 0; i < m; ++i) C[i + m * j] += A[i + m * l] * B[l + k * j];
  return C;
}

// The result is n x m, so its leading dimension is n. For a 3 x 4 input, entry (2, 1) moves from
// A[5] to T[9].
std::vector<double> transposed(const double* A, int m, int n) {
  std::vector<double> T(m * n);
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < m; ++i) T[j + n * i] = A[i + m * j];
  return T;
}

void expectNear(const std::vector<double>& a, const std::vector<double>& b, double tol) {
  // A size mismatch leaves this helper before the loop could index past the shorter vector; the
  // calling test goes on.
  ASSERT_EQ(a.size(), b.size());
  for (size_t k = 0; k < a.size(); ++k) EXPECT_NEAR(a[k], b[k], tol) << "entry " << k;
}

}  // namespace

TEST(MBS_EulerParameterForms, RotationMatrixOfUnitParametersIsProperRotation) {
  for (const auto& e : eulerParameterSets(true)) {
    double A[9];
    F::rotationMatrix(e.data(), A);
    std::vector<double> I = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    expectNear(product(transposed(A, 3, 3).data(), A, 3, 3, 3), I, 1e-14);
    // A reflection also satisfies A^T A = I, so the determinant has to tell it from a rotation. It
    // is expanded along the first row, A[0], A[3], A[6].
    const double det = A[0] * (A[4] * A[8] - A[7] * A[5]) - A[3] * (A[1] * A[8] - A[7] * A[2]) +
                       A[6] * (A[1] * A[5] - A[4] * A[2]);
    EXPECT_NEAR(det, 1.0, 1e-14);
    // A = G(e) Gbar(e)^T for unit e
    double G[12], Gb[12];
    F::g(e.data(), G);
    F::gBar(e.data(), Gb);
    expectNear(product(G, transposed(Gb, 3, 4).data(), 3, 4, 3), std::vector<double>(A, A + 9),
               1e-14);
  }
}

TEST(MBS_EulerParameterForms, IdentityAndQuarterTurn) {
  const double identity[4] = {1, 0, 0, 0};
  double A[9];
  F::rotationMatrix(identity, A);
  // Tolerance 0.0 asks for exact entries.
  expectNear(std::vector<double>(A, A + 9), {1, 0, 0, 0, 1, 0, 0, 0, 1}, 0.0);
  // 90 degrees about z: e = (cos 45, 0, 0, sin 45) maps x to y
  const double h = std::sqrt(0.5);
  const double quarter[4] = {h, 0, 0, h};
  F::rotationMatrix(quarter, A);
  // The list reads column by column: (0, 1, 0) is the image of x, (-1, 0, 0) that of y.
  expectNear(std::vector<double>(A, A + 9), {0, 1, 0, -1, 0, 0, 0, 0, 1}, 1e-15);
  // e = (1, 0, 0, 0), ed = (0, 0.5, 0, 0): omegaBar = (1, 0, 0)
  const double ed[4] = {0, 0.5, 0, 0};
  double w[3];
  F::angularVelocityBody(identity, ed, w);
  expectNear(std::vector<double>(w, w + 3), {1, 0, 0}, 0.0);
}

// identities that hold for every pair of 4-vectors, normalised or not
TEST(MBS_EulerParameterForms, ProductIdentities) {
  const auto xs = eulerParameterSets(false);
  const double f[3] = {0.3, -1.2, 0.7};
  // Neighbouring sets form the pairs, so four sets give three pairs.
  for (size_t s = 0; s + 1 < xs.size(); ++s) {
    const double* x = xs[s].data();
    const double* y = xs[s + 1].data();
    double a[3], b[3];
    // Gbar(x) y = -Gbar(y) x and G(x) y = -G(y) x
    F::gBarTimes(x, y, a);
    F::gBarTimes(y, x, b);
    // The derivative test relies on this sign change: 2 Gbar(e) ed = -2 Gbar(ed) e, which makes -2
    // Gbar(ed) the derivative by e.
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(a[i], -b[i], 1e-15);
    F::gTimes(x, y, a);
    F::gTimes(y, x, b);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(a[i], -b[i], 1e-15);
    // Gbar(x) x = 0, G(x) x = 0
    F::gBarTimes(x, x, a);
    F::gTimes(x, x, b);
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(a[i], 0.0, 1e-15);
      EXPECT_NEAR(b[i], 0.0, 1e-15);
    }
    // Gbar(x)^T f = S(f) x and G(x)^T f = T(f) x; products agree with the matrices
    double Gb[12], G[12], S[16], T[16], u[4];
    F::gBar(x, Gb);
    F::g(x, G);
    F::sMatrix(f, S);
    F::tMatrix(f, T);
    F::gBarTransposedTimes(x, f, u);
    // S(f) and T(f) move x to the right of a matrix that depends on f alone, so that matrix is
    // also the derivative of the product by x.
    expectNear(std::vector<double>(u, u + 4), product(S, x, 4, 4, 1), 1e-15);
    expectNear(std::vector<double>(u, u + 4), product(transposed(Gb, 3, 4).data(), f, 4, 3, 1),
               1e-15);
    F::gTransposedTimes(x, f, u);
    expectNear(std::vector<double>(u, u + 4), product(T, x, 4, 4, 1), 1e-15);
    expectNear(std::vector<double>(u, u + 4), product(transposed(G, 3, 4).data(), f, 4, 3, 1),
               1e-15);
    // Gbar(x) Gbar(x)^T = N I3
    const double N = x[0] * x[0] + x[1] * x[1] + x[2] * x[2] + x[3] * x[3];
    expectNear(product(Gb, transposed(Gb, 3, 4).data(), 3, 4, 3), {N, 0, 0, 0, N, 0, 0, 0, N},
               1e-14);
  }
}

TEST(MBS_EulerParameterForms, GlobalAngularVelocityIsRotatedBodyAngularVelocity) {
  const auto es = eulerParameterSets(true);
  // ed need not be orthogonal to e. Its part along e adds nothing to either angular velocity,
  // because Gbar(e) e = 0 and G(e) e = 0.
  const double ed[4] = {0.2, -0.4, 0.9, 0.1};
  for (const auto& e : es) {
    double A[9], wBody[3], wGlobal[3];
    F::rotationMatrix(e.data(), A);
    F::angularVelocityBody(e.data(), ed, wBody);
    F::angularVelocityGlobal(e.data(), ed, wGlobal);
    expectNear(product(A, wBody, 3, 3, 1), std::vector<double>(wGlobal, wGlobal + 3), 1e-14);
  }
}

// every derivative against central differences, at unit and non-unit parameters
TEST(MBS_EulerParameterForms, DerivativesMatchCentralDifferences) {
  const double u[3] = {0.4, -1.1, 0.8};
  const double w[3] = {-0.6, 0.3, 1.5};
  const double ed[4] = {0.3, -0.7, 0.2, 0.5};
  for (bool normalised : {true, false}) {
    for (const auto& e : eulerParameterSets(normalised)) {
      // Sixteen values hold the largest result, 4 x 4. The 3 x 4 derivatives fill 12 of them and
      // the matrix rate 9.
      double analytic[16];

      // d(A(e) u)/de
      F::rotatedVectorDerivative(e.data(), u, analytic);
      auto Au = [&](const double* x, double* y) {
        double A[9];
        F::rotationMatrix(x, A);
        for (int i = 0; i < 3; ++i) y[i] = A[i] * u[0] + A[i + 3] * u[1] + A[i + 6] * u[2];
      };
      EXPECT_TRUE(
          tvtest::compareJacobian(analytic, tvtest::centralJacobian(Au, e, 3), 3, 4, 1e-8, 1e-9));

      // d(A(e)^T w)/de
      F::transposedRotatedVectorDerivative(e.data(), w, analytic);
      // Row i of A^T is column i of A, which starts at A[3 * i].
      auto ATw = [&](const double* x, double* y) {
        double A[9];
        F::rotationMatrix(x, A);
        for (int i = 0; i < 3; ++i)
          y[i] = A[3 * i] * w[0] + A[3 * i + 1] * w[1] + A[3 * i + 2] * w[2];
      };
      EXPECT_TRUE(
          tvtest::compareJacobian(analytic, tvtest::centralJacobian(ATw, e, 3), 3, 4, 1e-8, 1e-9));

      // dA/dt along e + t ed
      F::rotationMatrixRate(e.data(), ed, analytic);
      // The rate is treated as a Jacobian with one variable: t moves e along ed, and differencing
      // at t = 0 gives nine rows and one column.
      auto AofT = [&](const double* t, double* y) {
        double x[4];
        for (int k = 0; k < 4; ++k) x[k] = e[k] + t[0] * ed[k];
        F::rotationMatrix(x, y);
      };
      EXPECT_TRUE(tvtest::compareJacobian(analytic, tvtest::centralJacobian(AofT, {0.0}, 9), 9, 1,
                                          1e-8, 1e-9));

      // d^2(w^T A(e) u)/de^2 as the derivative of the gradient J(e, u)^T w
      F::bilinearHessian(w, u, analytic);
      // Component l is column l of J times w. J itself is compared with differences at the top of
      // this loop, so a failure there also puts this reference in doubt.
      auto gradient = [&](const double* x, double* y) {
        double J[12];
        F::rotatedVectorDerivative(x, u, J);
        for (int l = 0; l < 4; ++l)
          y[l] = J[3 * l] * w[0] + J[3 * l + 1] * w[1] + J[3 * l + 2] * w[2];
      };
      EXPECT_TRUE(tvtest::compareJacobian(analytic, tvtest::centralJacobian(gradient, e, 4), 4, 4,
                                          1e-8, 1e-9));

      // d(omegaBar)/de = -2 Gbar(ed) and d(2 G(e)^T n)/de = 2 T(n)
      F::gBar(ed, analytic);
      for (int k = 0; k < 12; ++k) analytic[k] *= -2.0;
      auto omegaBar = [&](const double* x, double* y) { F::angularVelocityBody(x, ed, y); };
      EXPECT_TRUE(tvtest::compareJacobian(analytic, tvtest::centralJacobian(omegaBar, e, 3), 3, 4,
                                          1e-8, 1e-9));
      F::tMatrix(w, analytic);
      for (int k = 0; k < 16; ++k) analytic[k] *= 2.0;
      // G(x)^T w equals T(w) x and is linear in x, so its derivative 2 T(w) does not depend on e.
      auto lever = [&](const double* x, double* y) {
        F::gTransposedTimes(x, w, y);
        for (int k = 0; k < 4; ++k) y[k] *= 2.0;
      };
      EXPECT_TRUE(tvtest::compareJacobian(analytic, tvtest::centralJacobian(lever, e, 4), 4, 4,
                                          1e-8, 1e-9));
    }
  }
}
