#pragma once

#include <algorithm>
#include <vector>

#include "MBM_DenseSubVector.h"
#include "MBM_DenseVector.h"
#include "MBS_EulerParameterForms.h"
#include "MBS_General_CqT.h"
#include "MBS_ModelConstraintDofVector.h"
#include "MBS_ModelPhysicalDofVector.h"

// Closed forms of the lock and motion elements over plain arrays: 3-vectors, Euler parameters
// p = (p0, p1, p2, p3) with p0 the scalar part, matrices column-major (entry (i, j) of an
// r x c matrix at [i + j*r]). A(p) is the rotation matrix of MBS_EulerParameterForms.
//
//   M(p, a) = (d(A(p) a)/dp)^T   4 x 3, linear in p, so d/dt M(p, a) = M(pd, a)
//   H(a, b) = d^2(b . A(p) a)/dp^2 = d(M(p, a) b)/dp   4 x 4, symmetric, constant in p
//
// No function allocates; outputs must not alias inputs.
class MBS_LockForms {
 public:
  static double dot(const double* x, const double* y) {
    return x[0] * y[0] + x[1] * y[1] + x[2] * y[2];
  }

  /// z = x × y
  static void cross(const double* x, const double* y, double* z) {
    z[0] = x[1] * y[2] - x[2] * y[1];
    z[1] = x[2] * y[0] - x[0] * y[2];
    z[2] = x[0] * y[1] - x[1] * y[0];
  }

  /// y = A x, A 3 x 3
  static void rotate(const double* A, const double* x, double* y) {
    for (int i = 0; i < 3; ++i) y[i] = A[i] * x[0] + A[i + 3] * x[1] + A[i + 6] * x[2];
  }

  /// y = A^T x, A 3 x 3
  static void rotateTransposed(const double* A, const double* x, double* y) {
    for (int j = 0; j < 3; ++j) y[j] = A[3 * j] * x[0] + A[3 * j + 1] * x[1] + A[3 * j + 2] * x[2];
  }

  /// u = A0^T (P - r0): the global point P in the body frame (r0, A0)
  static void toBodyFrame(const double* r0, const double* A0, const double* P, double* u) {
    double x[3];
    for (int i = 0; i < 3; ++i) x[i] = P[i] - r0[i];
    rotateTransposed(A0, x, u);
  }

  /// y = A(p) x
  static void rotateBy(const double* p, const double* x, double* y) {
    double A[9];
    MBS_EulerParameterForms::rotationMatrix(p, A);
    rotate(A, x, y);
  }

  /// x = r + A(p) u
  static void bodyPoint(const double* r, const double* p, const double* u, double* x) {
    double Au[3];
    rotateBy(p, u, Au);
    for (int i = 0; i < 3; ++i) x[i] = r[i] + Au[i];
  }

  /// The two constraint axes other than the locked one (axis index 0, 1, 2): u is column
  /// 1, 0, 0 and v column 2, 2, 1 of the 3 x 3 orientation.
  static void freeAxes(const double* orientation, unsigned axisIndex, double* u, double* v) {
    const unsigned cu = axisIndex == 0 ? 1 : 0;
    const unsigned cv = axisIndex == 2 ? 1 : 2;
    for (int i = 0; i < 3; ++i) {
      u[i] = orientation[3 * cu + i];
      v[i] = orientation[3 * cv + i];
    }
  }

  /// M (4 x 3) = M(p, a): M[k + 4j] = d(A(p) a)_j/dp_k
  static void mMatrix(const double* p, const double* a, double* M) {
    // column x
    M[0] = 2.0 * (p[2] * a[2] - p[3] * a[1]);
    M[1] = 2.0 * (p[2] * a[1] + p[3] * a[2]);
    M[2] = 2.0 * (p[1] * a[1] + p[0] * a[2] - 2.0 * p[2] * a[0]);
    M[3] = 2.0 * (p[1] * a[2] - p[0] * a[1] - 2.0 * p[3] * a[0]);
    // column y
    M[4] = 2.0 * (p[3] * a[0] - p[1] * a[2]);
    M[5] = 2.0 * (p[2] * a[0] - p[0] * a[2] - 2.0 * p[1] * a[1]);
    M[6] = 2.0 * (p[1] * a[0] + p[3] * a[2]);
    M[7] = 2.0 * (p[0] * a[0] + p[2] * a[2] - 2.0 * p[3] * a[1]);
    // column z
    M[8] = 2.0 * (p[1] * a[1] - p[2] * a[0]);
    M[9] = 2.0 * (p[3] * a[0] + p[0] * a[1] - 2.0 * p[1] * a[2]);
    M[10] = 2.0 * (p[3] * a[1] - p[0] * a[0] - 2.0 * p[2] * a[2]);
    M[11] = 2.0 * (p[1] * a[0] + p[2] * a[1]);
  }

  /// out (4) = M v, M 4 x 3
  static void mProduct(const double* M, const double* v, double* out) {
    for (int k = 0; k < 4; ++k) out[k] = M[k] * v[0] + M[k + 4] * v[1] + M[k + 8] * v[2];
  }

  /// out (3) = M^T x, M 4 x 3
  static void mTransposedProduct(const double* M, const double* x, double* out) {
    for (int j = 0; j < 3; ++j)
      out[j] = M[4 * j] * x[0] + M[4 * j + 1] * x[1] + M[4 * j + 2] * x[2] + M[4 * j + 3] * x[3];
  }

  /// out (4) = M(p, a) v
  static void mTimes(const double* p, const double* a, const double* v, double* out) {
    double M[12];
    mMatrix(p, a, M);
    mProduct(M, v, out);
  }

  /// out (3) = M(p, a)^T x; with x = pd it is the rate of A(p) a
  static void mTransposedTimes(const double* p, const double* a, const double* x, double* out) {
    double M[12];
    mMatrix(p, a, M);
    mTransposedProduct(M, x, out);
  }

  /// out (4) = M(p, a) (M(pb, b)^T pdb) + M(pd, a) w: the rate of M(p, a) w for w = A(pb) b
  static void axisPairRate(const double* p, const double* pd, const double* a, const double* pb,
                           const double* pdb, const double* b, const double* w, double* out) {
    double wd[3], first[4], second[4];
    mTransposedTimes(pb, b, pdb, wd);
    mTimes(p, a, wd, first);
    mTimes(pd, a, w, second);
    for (int k = 0; k < 4; ++k) out[k] = first[k] + second[k];
  }

  /// H (4 x 4) = H(a, b)
  static void hMatrix(const double* a, const double* b, double* H) {
    // (0, 0) = 0, (0, i) = 2 (a × b)_i, (i, j) = 2 (a_i b_j + a_j b_i) - 4 (a . b) delta_ij
    const double ab = dot(a, b);
    H[0] = 0.0;
    H[4] = H[1] = 2.0 * (a[1] * b[2] - a[2] * b[1]);
    H[8] = H[2] = 2.0 * (a[2] * b[0] - a[0] * b[2]);
    H[12] = H[3] = 2.0 * (a[0] * b[1] - a[1] * b[0]);
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j)
        H[(i + 1) + 4 * (j + 1)] = 2.0 * (a[i] * b[j] + a[j] * b[i]) - (i == j ? 4.0 * ab : 0.0);
  }

  /// out (4 x 4) = lambda H(a, b)
  static void scaledHMatrix(double lambda, const double* a, const double* b, double* out) {
    double H[16];
    hMatrix(a, b, H);
    for (int k = 0; k < 16; ++k) out[k] = lambda * H[k];
  }

  /// N = 1/2 G(p) (M(p, u) T - P) lambda: the moment about r + A(p) u of the reaction of a
  /// one-row C_q^T with translation block T (3) and rotation block P (4)
  static void pointMoment(const double* p, const double* u, const double* T, const double* P,
                          double lambda, double* N) {
    double MuT[4], y[4];
    mTimes(p, u, T, MuT);
    for (int k = 0; k < 4; ++k) y[k] = 0.5 * (MuT[k] - P[k]) * lambda;
    MBS_EulerParameterForms::gTimes(p, y, N);
  }

  /// N = -1/2 G(p) B lambda: the torque of the reaction of a one-row C_q^T with rotation
  /// block B (4) alone
  static void rotationTorque(const double* p, const double* B, double lambda, double* N) {
    double y[4];
    for (int k = 0; k < 4; ++k) y[k] = B[k] * (-0.5 * lambda);
    MBS_EulerParameterForms::gTimes(p, y, N);
  }

  /// The four reaction vectors of one body: outputs 0 ... 3 = point, force, point, torque.
  /// A null output, or one without data or room for 3 entries, stays as it is.
  static void writeReaction(const double* point, const double* force, const double* torque,
                            MBM_DenseVector* const* outputs) {
    const double* values[4] = {point, force, point, torque};
    for (int j = 0; j < 4; ++j)
      if (outputs[j] != nullptr && outputs[j]->data != nullptr && outputs[j]->size >= 3)
        for (int i = 0; i < 3; ++i) outputs[j]->data[i] = values[j][i];
  }

  /// Group of body b in v (kind 0 translations, 1 Euler parameters); null when v lacks it.
  static const double* group(const MBS_ModelPhysicalDofVector* v, unsigned b, unsigned kind) {
    if (v == nullptr) return nullptr;
    const std::vector<MBM_DenseSubVector*>& views =
        kind == 0 ? v->translationalViews : v->rotationalViews;
    if (b >= views.size() || views[b] == nullptr) return nullptr;
    if (views[b]->size != (kind == 0 ? 3u : 4u)) return nullptr;
    return views[b]->data;
  }

  /// The rows of constraint i in c; null when c lacks them.
  static double* rows(MBS_ModelConstraintDofVector* c, unsigned i) {
    if (c == nullptr || i >= c->externalViews.size() || c->externalViews[i] == nullptr ||
        c->externalViews[i]->size == 0)
      return nullptr;
    return c->externalViews[i]->data;
  }

  /// Puts the blocks of a one-row C_q^T piece of a rigid body on values: the translations
  /// (3, when withTranslations) and then the Euler parameters (4), and marks the piece as
  /// formed with the lock's row. A piece of another shape keeps its blocks and its updates.
  static void placeRigidColumn(MBS_General_CqT* piece, double* values, bool withTranslations) {
    if (piece == nullptr || piece->numEquations != 1) return;
    const MBM_DenseStandAloneMatrix* const* b = piece->blocks;
    const bool rigid = b[1] != nullptr && b[1]->numRows == 4 && b[2] == nullptr &&
                       (withTranslations ? b[0] != nullptr && b[0]->numRows == 3 : b[0] == nullptr);
    if (rigid && piece->placeBlocks(values, withTranslations ? 7 : 4)) piece->formedWithRows = true;
  }

  /// values when placeRigidColumn puts a one-row C_q^T piece of a body of rowsTrans, rowsRot,
  /// rowsFlex rows there (so that the piece may make its blocks on them at once), else null.
  static double* rigidColumnValues(unsigned rowsTrans, unsigned rowsRot, unsigned rowsFlex,
                                   bool withTranslations, double* values) {
    const bool rigid = rowsRot == 4 && rowsFlex == 0 && (!withTranslations || rowsTrans == 3);
    return rigid ? values : nullptr;
  }

  /// The values of a block of rows x cols; null for a missing block or one of another shape.
  static double* blockValues(MBM_DenseStandAloneMatrix* block, unsigned rows, unsigned cols) {
    if (block == nullptr || block->numRows != rows || block->numCols != cols) return nullptr;
    return block->data;
  }

  /// D (C x R) = S^T for S (R x C)
  template <unsigned R, unsigned C>
  static void transpose(const double* S, double* D) {
    for (unsigned j = 0; j < C; ++j)
      for (unsigned i = 0; i < R; ++i) D[j + i * C] = S[i + j * R];
  }

  /// lambda_0 of constraint i; 0 without a multiplier vector.
  static double multiplier(MBS_ModelConstraintDofVector* lambda, unsigned i) {
    const double* l = rows(lambda, i);
    return l != nullptr ? l[0] : 0.0;
  }
};
