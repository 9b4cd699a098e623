#pragma once

// Round-off bounds for comparisons of residual norms: a residual is a sum of terms, and what
// one evaluation can tell apart from the next is a few ulps of the largest of them, however
// small their sum.
#include <algorithm>
#include <cmath>
#include <limits>

#include "MBM_SparseMat_CSR3.h"

namespace sol {

/// True when a Euclidean norm of n entries rose from before to now by more than round-off of
/// terms of size scale.
inline bool roseAboveRoundOff(double now, double before, double scale, unsigned n) {
  const double ulps = 8.0 * std::numeric_limits<double>::epsilon();
  return now > before + ulps * scale * std::sqrt(static_cast<double>(n));
}

/// The size of the terms of C_q^T lambda: the largest sum over j of |C_q^T(i, j) lambda_j|,
/// i < numPhysical, from the columns numPhysical and up of the rows i of J (the C_q^T block of
/// a Newton matrix [., C_q^T; C_q, .]). Reactions that balance each other (a joint between two
/// loaded links) leave a small sum with the round-off of their own size.
inline double reactionTermScale(const MBM_SparseMat_CSR3* J, unsigned numPhysical,
                                const double* lambda, unsigned numConstraint) {
  if (J == nullptr || J->values == nullptr || lambda == nullptr) return 0.0;
  const unsigned rows = std::min(numPhysical, J->numRows);
  double scale = 0.0;
  for (unsigned i = 0; i < rows; ++i) {
    double sum = 0.0;
    for (int p = J->rowStart[i] - 1; p < J->rowStart[i + 1] - 1; ++p) {
      const int column = J->columnIndex[p] - 1;
      if (column < static_cast<int>(numPhysical) ||
          column >= static_cast<int>(numPhysical + numConstraint))
        continue;
      sum += std::fabs(J->values[p] * lambda[column - numPhysical]);
    }
    scale = std::max(scale, sum);
  }
  return scale;
}

}  // namespace sol
