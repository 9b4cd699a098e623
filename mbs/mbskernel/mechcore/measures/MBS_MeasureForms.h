#pragma once

#include <cmath>
#include <vector>

#include "MBM_DenseStandAloneMatrix.h"
#include "MBS_Body.h"
#include "MBS_EulerParameterForms.h"

/// Small vector forms shared by the angle, distance and relative measures. Matrices are
/// column-major arrays as in MBS_EulerParameterForms: A (3 x 3) at A[i + 3j], J (3 x 4) at
/// J[i + 3k]. Outputs must not alias inputs. Nothing allocates.
class MBS_MeasureForms {
 public:
  /// a . b (3)
  static double dot(const double* a, const double* b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
  }

  /// |a| (3), scaled so that no square overflows or underflows
  static double length(const double* a) { return std::hypot(a[0], a[1], a[2]); }

  /// out (3) = a x b
  static void cross(const double* a, const double* b, double* out) {
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
  }

  /// out (3) = A x
  static void times(const double* A, const double* x, double* out) {
    for (unsigned i = 0; i < 3; ++i) out[i] = A[i] * x[0] + A[i + 3] * x[1] + A[i + 6] * x[2];
  }

  /// out (3) = A^T x
  static void transposedTimes(const double* A, const double* x, double* out) {
    for (unsigned i = 0; i < 3; ++i)
      out[i] = A[3 * i] * x[0] + A[3 * i + 1] * x[1] + A[3 * i + 2] * x[2];
  }

  /// out (3) = A(e) u
  static void rotate(const double* e, const double* u, double* out) {
    double A[9];
    MBS_EulerParameterForms::rotationMatrix(e, A);
    times(A, u, out);
  }

  /// out (3) = J x for J (3 x 4), x (4)
  static void jacobianTimes(const double* J, const double* x, double* out) {
    for (unsigned i = 0; i < 3; ++i)
      out[i] = J[i] * x[0] + J[i + 3] * x[1] + J[i + 6] * x[2] + J[i + 9] * x[3];
  }

  /// out (4) = J^T w for J (3 x 4), w (3)
  static void jacobianTransposedTimes(const double* J, const double* w, double* out) {
    for (unsigned k = 0; k < 4; ++k)
      out[k] = J[3 * k] * w[0] + J[3 * k + 1] * w[1] + J[3 * k + 2] * w[2];
  }

  /// out (4) = J(e, u)^T w
  static void pointJacobianTransposedTimes(const double* e, const double* u, const double* w,
                                           double* out) {
    double J[12];
    MBS_EulerParameterForms::rotatedVectorDerivative(e, u, J);
    jacobianTransposedTimes(J, w, out);
  }

  /// S (4 x 4, symmetric, constant in e) = d(J(e, u)^T w)/de = d2(w^T A(e) u)/de2
  static void secondDerivative(const double* u, const double* w, double* S) {
    MBS_EulerParameterForms::bilinearHessian(w, u, S);
  }

  /// Derivative of a quotient x / rho: out (rows x cols, column-major) = (dx - x drho^T / rho)
  /// / rho for dx (rows x cols), x (rows) and drho (cols). The angle measures write their rows
  /// as numerator / (c^2 + s^2).
  static void quotientDerivative(const double* dx, const double* x, const double* drho, double rho,
                                 unsigned rows, unsigned cols, double* out) {
    for (unsigned j = 0; j < cols; ++j)
      for (unsigned i = 0; i < rows; ++i)
        out[i + rows * j] = (dx[i + rows * j] - x[i] * drho[j] / rho) / rho;
  }

  /// The measure's body number of the body with index bodyIndex: 1 or 2, 0 for neither;
  /// body 1 is compared first.
  static int bodyNumber(const std::vector<MBS_Body*>& bodies, unsigned bodyIndex) {
    for (unsigned i = 0; i < bodies.size() && i < 2; ++i)
      if (bodies[i] != nullptr && bodies[i]->bodyIndex == bodyIndex) return static_cast<int>(i) + 1;
    return 0;
  }

  /// Continues a principal angle over its branches: a sign change of angle since *last is a
  /// crossing (*count down into the non-negative half, up into the negative one) unless angle
  /// moved by at most maxJump; *last and *lastNonNegative then take angle's.
  static void countBranchCrossing(double angle, double maxJump, double* last, bool* lastNonNegative,
                                  int* count) {
    const bool smallJump = maxJump >= std::fabs(*last - angle);
    if (angle >= 0.0) {
      if (!*lastNonNegative && !smallJump) --*count;
      *lastNonNegative = true;
    } else {
      if (angle < 0.0 && *lastNonNegative && !smallJump) ++*count;
      *lastNonNegative = false;
    }
    *last = angle;
  }

  /// block(i, j) = x, written directly into the array (no mirroring by the block's kind)
  static void setBlockEntry(MBM_DenseStandAloneMatrix* block, unsigned i, unsigned j, double x) {
    block->data[i + j * block->getLeadingDimension()] = x;
  }

  /// block(0..rows-1, 0..cols-1) = factor * M with M (rows x cols) column-major
  static void setBlock(MBM_DenseStandAloneMatrix* block, unsigned rows, unsigned cols,
                       const double* M, double factor) {
    for (unsigned j = 0; j < cols; ++j)
      for (unsigned i = 0; i < rows; ++i) setBlockEntry(block, i, j, factor * M[i + rows * j]);
  }
};
