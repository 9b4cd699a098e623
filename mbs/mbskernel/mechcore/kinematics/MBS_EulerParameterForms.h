#pragma once

// Closed forms of Euler-parameter kinematics, shared by bodies, pieces, constraints, forces
// and measures. e = (e0, e1, e2, e3), e0 the scalar part, never normalised here. Matrices are
// plain column-major arrays: entry (i, j) of an r x c matrix at [i + j*r]. Outputs must not
// alias inputs. No function allocates.
//
//   A(e)    = [1 - 2(e2^2 + e3^2), 2(e1e2 - e0e3),     2(e1e3 + e0e2);
//              2(e1e2 + e0e3),     1 - 2(e1^2 + e3^2), 2(e2e3 - e0e1);
//              2(e1e3 - e0e2),     2(e2e3 + e0e1),     1 - 2(e1^2 + e2^2)]   body -> global
//   Gbar(x) = [-x1, x0, x3, -x2; -x2, -x3, x0, x1; -x3, x2, -x1, x0]         (3 x 4)
//   G(x)    = [-x1, x0, -x3, x2; -x2, x3, x0, -x1; -x3, -x2, x1, x0]         (3 x 4)
//   omegaBar = 2 Gbar(e) ed (body axes), omega = 2 G(e) ed (global axes)
//   Gbar(x) y = -Gbar(y) x and G(x) y = -G(y) x, so d(omegaBar)/de = -2 Gbar(ed)
//   Gbar(x)^T f = S(f) x and G(x)^T f = T(f) x for every 4-vector x
class MBS_EulerParameterForms {
 public:
  /// A (3 x 3) = A(e)
  static void rotationMatrix(const double* e, double* A) {
    const double e11 = e[1] * e[1], e22 = e[2] * e[2], e33 = e[3] * e[3];
    const double e01 = e[0] * e[1], e02 = e[0] * e[2], e03 = e[0] * e[3];
    const double e12 = e[1] * e[2], e13 = e[1] * e[3], e23 = e[2] * e[3];
    A[0] = 1.0 - 2.0 * (e22 + e33);
    A[1] = 2.0 * (e12 + e03);
    A[2] = 2.0 * (e13 - e02);
    A[3] = 2.0 * (e12 - e03);
    A[4] = 1.0 - 2.0 * (e11 + e33);
    A[5] = 2.0 * (e23 + e01);
    A[6] = 2.0 * (e13 + e02);
    A[7] = 2.0 * (e23 - e01);
    A[8] = 1.0 - 2.0 * (e11 + e22);
  }

  /// Ad (3 x 3) = dA(e)/dt = sum_k dA/de_k ed_k
  static void rotationMatrixRate(const double* e, const double* ed, double* Ad) {
    Ad[0] = -4.0 * (e[2] * ed[2] + e[3] * ed[3]);
    Ad[1] = 2.0 * (ed[1] * e[2] + e[1] * ed[2] + ed[0] * e[3] + e[0] * ed[3]);
    Ad[2] = 2.0 * (ed[1] * e[3] + e[1] * ed[3] - ed[0] * e[2] - e[0] * ed[2]);
    Ad[3] = 2.0 * (ed[1] * e[2] + e[1] * ed[2] - ed[0] * e[3] - e[0] * ed[3]);
    Ad[4] = -4.0 * (e[1] * ed[1] + e[3] * ed[3]);
    Ad[5] = 2.0 * (ed[2] * e[3] + e[2] * ed[3] + ed[0] * e[1] + e[0] * ed[1]);
    Ad[6] = 2.0 * (ed[1] * e[3] + e[1] * ed[3] + ed[0] * e[2] + e[0] * ed[2]);
    Ad[7] = 2.0 * (ed[2] * e[3] + e[2] * ed[3] - ed[0] * e[1] - e[0] * ed[1]);
    Ad[8] = -4.0 * (e[1] * ed[1] + e[2] * ed[2]);
  }

  /// Gb (3 x 4) = Gbar(x)
  static void gBar(const double* x, double* Gb) {
    // rows (-x1, x0, x3, -x2), (-x2, -x3, x0, x1), (-x3, x2, -x1, x0)
    Gb[0] = -x[1];
    Gb[1] = -x[2];
    Gb[2] = -x[3];
    Gb[3] = x[0];
    Gb[4] = -x[3];
    Gb[5] = x[2];
    Gb[6] = x[3];
    Gb[7] = x[0];
    Gb[8] = -x[1];
    Gb[9] = -x[2];
    Gb[10] = x[1];
    Gb[11] = x[0];
  }

  /// G (3 x 4) = G(x)
  static void g(const double* x, double* G) {
    // rows (-x1, x0, -x3, x2), (-x2, x3, x0, -x1), (-x3, -x2, x1, x0)
    G[0] = -x[1];
    G[1] = -x[2];
    G[2] = -x[3];
    G[3] = x[0];
    G[4] = x[3];
    G[5] = -x[2];
    G[6] = -x[3];
    G[7] = x[0];
    G[8] = x[1];
    G[9] = x[2];
    G[10] = -x[1];
    G[11] = x[0];
  }

  /// out (3) = Gbar(x) y
  static void gBarTimes(const double* x, const double* y, double* out) {
    out[0] = -x[1] * y[0] + x[0] * y[1] + x[3] * y[2] - x[2] * y[3];
    out[1] = -x[2] * y[0] - x[3] * y[1] + x[0] * y[2] + x[1] * y[3];
    out[2] = -x[3] * y[0] + x[2] * y[1] - x[1] * y[2] + x[0] * y[3];
  }

  /// out (4) = Gbar(x)^T f
  static void gBarTransposedTimes(const double* x, const double* f, double* out) {
    out[0] = -x[1] * f[0] - x[2] * f[1] - x[3] * f[2];
    out[1] = x[0] * f[0] - x[3] * f[1] + x[2] * f[2];
    out[2] = x[3] * f[0] + x[0] * f[1] - x[1] * f[2];
    out[3] = -x[2] * f[0] + x[1] * f[1] + x[0] * f[2];
  }

  /// out (3) = G(x) y
  static void gTimes(const double* x, const double* y, double* out) {
    out[0] = -x[1] * y[0] + x[0] * y[1] - x[3] * y[2] + x[2] * y[3];
    out[1] = -x[2] * y[0] + x[3] * y[1] + x[0] * y[2] - x[1] * y[3];
    out[2] = -x[3] * y[0] - x[2] * y[1] + x[1] * y[2] + x[0] * y[3];
  }

  /// out (4) = G(x)^T f
  static void gTransposedTimes(const double* x, const double* f, double* out) {
    out[0] = -x[1] * f[0] - x[2] * f[1] - x[3] * f[2];
    out[1] = x[0] * f[0] + x[3] * f[1] - x[2] * f[2];
    out[2] = -x[3] * f[0] + x[0] * f[1] + x[1] * f[2];
    out[3] = x[2] * f[0] - x[1] * f[1] + x[0] * f[2];
  }

  /// omegaBar (3) = 2 Gbar(e) ed, the angular velocity in body axes
  static void angularVelocityBody(const double* e, const double* ed, double* omegaBar) {
    gBarTimes(e, ed, omegaBar);
    for (int i = 0; i < 3; ++i) omegaBar[i] *= 2.0;
  }

  /// omega (3) = 2 G(e) ed, the angular velocity in global axes
  static void angularVelocityGlobal(const double* e, const double* ed, double* omega) {
    gTimes(e, ed, omega);
    for (int i = 0; i < 3; ++i) omega[i] *= 2.0;
  }

  /// S (4 x 4) with Gbar(x)^T f = S(f) x: rows (0, -f0, -f1, -f2), (f0, 0, f2, -f1),
  /// (f1, -f2, 0, f0), (f2, f1, -f0, 0); so d(Gbar(e)^T f)/de = S(f) for a constant f.
  static void sMatrix(const double* f, double* S) {
    S[0] = 0.0;
    S[1] = f[0];
    S[2] = f[1];
    S[3] = f[2];
    S[4] = -f[0];
    S[5] = 0.0;
    S[6] = -f[2];
    S[7] = f[1];
    S[8] = -f[1];
    S[9] = f[2];
    S[10] = 0.0;
    S[11] = -f[0];
    S[12] = -f[2];
    S[13] = -f[1];
    S[14] = f[0];
    S[15] = 0.0;
  }

  /// T (4 x 4) with G(x)^T f = T(f) x: rows (0, -f0, -f1, -f2), (f0, 0, -f2, f1),
  /// (f1, f2, 0, -f0), (f2, -f1, f0, 0); so d(2 G(e)^T n)/de = 2 T(n) for a constant n.
  static void tMatrix(const double* f, double* T) {
    T[0] = 0.0;
    T[1] = f[0];
    T[2] = f[1];
    T[3] = f[2];
    T[4] = -f[0];
    T[5] = 0.0;
    T[6] = f[2];
    T[7] = -f[1];
    T[8] = -f[1];
    T[9] = -f[2];
    T[10] = 0.0;
    T[11] = f[0];
    T[12] = -f[2];
    T[13] = f[1];
    T[14] = -f[0];
    T[15] = 0.0;
  }

  /// J (3 x 4) = d(A(e) u)/de; linear in e, and (dA/dt) u = J(e, u) ed.
  static void rotatedVectorDerivative(const double* e, const double* u, double* J) {
    // row 0: 2(e2u2 - e3u1, e2u1 + e3u2, e1u1 - 2e2u0 + e0u2, -2e3u0 - e0u1 + e1u2)
    J[0] = 2.0 * (e[2] * u[2] - e[3] * u[1]);
    J[3] = 2.0 * (e[2] * u[1] + e[3] * u[2]);
    J[6] = 2.0 * (e[1] * u[1] - 2.0 * e[2] * u[0] + e[0] * u[2]);
    J[9] = 2.0 * (-2.0 * e[3] * u[0] - e[0] * u[1] + e[1] * u[2]);
    // row 1: 2(e3u0 - e1u2, e2u0 - 2e1u1 - e0u2, e3u2 + e1u0, e0u0 - 2e3u1 + e2u2)
    J[1] = 2.0 * (e[3] * u[0] - e[1] * u[2]);
    J[4] = 2.0 * (e[2] * u[0] - 2.0 * e[1] * u[1] - e[0] * u[2]);
    J[7] = 2.0 * (e[3] * u[2] + e[1] * u[0]);
    J[10] = 2.0 * (e[0] * u[0] - 2.0 * e[3] * u[1] + e[2] * u[2]);
    // row 2: 2(e1u1 - e2u0, e3u0 + e0u1 - 2e1u2, e3u1 - e0u0 - 2e2u2, e2u1 + e1u0)
    J[2] = 2.0 * (e[1] * u[1] - e[2] * u[0]);
    J[5] = 2.0 * (e[3] * u[0] + e[0] * u[1] - 2.0 * e[1] * u[2]);
    J[8] = 2.0 * (e[3] * u[1] - e[0] * u[0] - 2.0 * e[2] * u[2]);
    J[11] = 2.0 * (e[2] * u[1] + e[1] * u[0]);
  }

  /// K (3 x 4) = d(A(e)^T w)/de
  static void transposedRotatedVectorDerivative(const double* e, const double* w, double* K) {
    const double a = w[0], b = w[1], c = w[2];
    // row 0: (2b e3 - 2c e2, 2b e2 + 2c e3, -4a e2 + 2b e1 - 2c e0, -4a e3 + 2b e0 + 2c e1)
    K[0] = 2.0 * b * e[3] - 2.0 * c * e[2];
    K[3] = 2.0 * b * e[2] + 2.0 * c * e[3];
    K[6] = -4.0 * a * e[2] + 2.0 * b * e[1] - 2.0 * c * e[0];
    K[9] = -4.0 * a * e[3] + 2.0 * b * e[0] + 2.0 * c * e[1];
    // row 1: (-2a e3 + 2c e1, 2a e2 - 4b e1 + 2c e0, 2a e1 + 2c e3, -2a e0 - 4b e3 + 2c e2)
    K[1] = -2.0 * a * e[3] + 2.0 * c * e[1];
    K[4] = 2.0 * a * e[2] - 4.0 * b * e[1] + 2.0 * c * e[0];
    K[7] = 2.0 * a * e[1] + 2.0 * c * e[3];
    K[10] = -2.0 * a * e[0] - 4.0 * b * e[3] + 2.0 * c * e[2];
    // row 2: (2a e2 - 2b e1, 2a e3 - 2b e0 - 4c e1, 2a e0 + 2b e3 - 4c e2, 2a e1 + 2b e2)
    K[2] = 2.0 * a * e[2] - 2.0 * b * e[1];
    K[5] = 2.0 * a * e[3] - 2.0 * b * e[0] - 4.0 * c * e[1];
    K[8] = 2.0 * a * e[0] + 2.0 * b * e[3] - 4.0 * c * e[2];
    K[11] = 2.0 * a * e[1] + 2.0 * b * e[2];
  }

  /// H (4 x 4, symmetric, constant in e) = d^2(a^T A(e) b)/de^2. The gradient J(e, b)^T a is
  /// linear in e, so column k is J(unit_k, b)^T a.
  static void bilinearHessian(const double* a, const double* b, double* H) {
    double unit[4] = {0.0, 0.0, 0.0, 0.0};
    double J[12];
    for (int k = 0; k < 4; ++k) {
      unit[k] = 1.0;
      rotatedVectorDerivative(unit, b, J);
      unit[k] = 0.0;
      for (int l = 0; l < 4; ++l)
        H[l + 4 * k] = J[3 * l] * a[0] + J[3 * l + 1] * a[1] + J[3 * l + 2] * a[2];
    }
  }
};
