#pragma once

// Checks of measure derivatives against central differences on a MeasureBench: the rate
// (sum of the q rows times qd over the measure's bodies) and the multiplier-weighted second
// derivatives of getMeasure_qTLe_q.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "MBS_GeneralBodyBodyMatrix.h"
#include "MBS_MeasureTestBench.h"

namespace measure_check {

using measure_test::MeasureBench;
using measure_test::Row;
using Keys = std::vector<std::pair<std::string, std::string>>;

// A measure of class T built from a block of the sub-name with the keys; the block lives as
// long as the measure.
template <class T>
struct Probe {
  Probe(MeasureBench& bench, const std::string& subName, const Keys& keys)
      : block(measure_test::measureBlock(subName, keys)) {
    measure.reset(new T(block.get(), bench.model));
  }
  std::unique_ptr<IO_DataModelBlock> block;
  std::unique_ptr<T> measure;
};

// Entry of value filled in every block of a piece before a call, to see which blocks it wrote.
const double untouched = -77.0;

// A lambda vector with one external constraint of one row holding multiplier, for the
// getMeasure_qTLe_q calls (constraint index 0).
struct Multiplier {
  explicit Multiplier(double value)
      : lambda(std::vector<unsigned>{1, 1}, std::vector<unsigned>{1}) {
    const unsigned n = lambda.getNumOfConstraints();
    for (unsigned i = 0; i < n; ++i) lambda.wholeVector->data[i] = 0.0;
    lambda.externalViews[0]->data[0] = value;
  }
  MBS_ModelConstraintDofVector lambda;
};

// Rigid body-pair piece (3 + 4 rows, 3 + 4 columns) with every entry set to untouched.
struct RigidPiece {
  RigidPiece() : piece(3, 4, 0, 3, 4, 0) {
    for (MBM_DenseStandAloneMatrix* block : piece.blockList)
      if (block != nullptr)
        for (unsigned i = 0; i < block->numRows * block->numCols; ++i) block->data[i] = untouched;
  }
  MBM_DenseStandAloneMatrix** blocks() { return piece.blockList.data(); }
  // entry (i, j) of the 7 x 7 matrix [tt tr; rt rr]
  double entry(unsigned i, unsigned j) const {
    const unsigned rk = i < 3 ? 0 : 1, ck = j < 3 ? 0 : 1;
    const MBM_DenseStandAloneMatrix* block = piece.blocks[rk][ck];
    return block->data[(i - 3 * rk) + block->numRows * (j - 3 * ck)];
  }
  MBS_GeneralBodyBodyMatrix piece;
};

// sum over the measure's bodies of (row by q of body a) . (qd of body a)
inline double rate(MeasureBench& bench, MBS_Measure* measure) {
  double sum = 0.0;
  for (MBS_Body* body : measure->bodies) {
    const unsigned a = body->bodyIndex;
    const std::vector<double> r = bench.row(measure, Row::q, a);
    for (unsigned i = 0; i < r.size(); ++i) sum += r[i] * bench.qd.bodyViews[a]->data[i];
  }
  return sum;
}

// Central differences of the rate by body b's coordinates: what getMeasure_qdT gives.
inline std::vector<double> numericRateRow(MeasureBench& bench, MBS_Measure* measure, unsigned b) {
  return bench.numericRow(&bench.q, b, [&] { return rate(bench, measure); });
}

// Central differences of the q row of body a by the coordinates of body b, column-major
// 7 x 7: entry (i, j) = d(row_a)_i / d(q_b)_j.
inline std::vector<double> numericRowDerivative(MeasureBench& bench, MBS_Measure* measure,
                                                unsigned a, unsigned b) {
  std::vector<double> result(49, 0.0);
  for (unsigned i = 0; i < 7; ++i) {
    const std::vector<double> d =
        bench.numericRow(&bench.q, b, [&] { return bench.row(measure, Row::q, a)[i]; });
    for (unsigned j = 0; j < 7; ++j) result[i + 7 * j] = d[j];
  }
  return result;
}

// getMeasure_qTLe_q for (row body a, column body b) into a fresh piece, after an evaluate.
inline void secondDerivative(MeasureBench& bench, MBS_Measure* measure, double lambda, unsigned a,
                             unsigned b, RigidPiece& piece) {
  Multiplier multiplier(lambda);
  bench.evaluate(measure);
  measure->getMeasure_qTLe_q(0.0, &bench.q, &bench.qd, &bench.qdd, &multiplier.lambda, 0,
                             piece.blocks(), a, b);
}

// Compares the entries (i, j) with i, j from first..6 of piece against lambda times numeric.
inline ::testing::AssertionResult blocksAgree(const RigidPiece& piece,
                                              const std::vector<double>& numeric, double lambda,
                                              unsigned first, double tolerance = 1e-6) {
  const unsigned n = 7 - first;
  std::vector<double> analytic, expected;
  for (unsigned j = first; j < 7; ++j)
    for (unsigned i = first; i < 7; ++i) {
      analytic.push_back(piece.entry(i, j));
      expected.push_back(lambda * numeric[i + 7 * j]);
    }
  return tvtest::compareJacobian(analytic, expected, n, n, tolerance, tolerance);
}

// true when every entry of the blocks outside rows and columns first..6 still holds untouched
inline bool onlyTrailingBlockWritten(const RigidPiece& piece, unsigned first) {
  for (unsigned j = 0; j < 7; ++j)
    for (unsigned i = 0; i < 7; ++i)
      if ((i < first || j < first) && piece.entry(i, j) != untouched) return false;
  return true;
}

inline bool allUntouched(const RigidPiece& piece) { return onlyTrailingBlockWritten(piece, 7); }

// The row scaled by factor.
inline std::vector<double> scaled(std::vector<double> row, double factor) {
  for (double& x : row) x *= factor;
  return row;
}

// P = r + A(p) u, with A written as (e0^2 - e.e) I + 2 e e^T + 2 e0 [e x] (normalised p)
inline std::vector<double> globalPoint(const double* r, const double* p, const double* u) {
  const double e0 = p[0], e[3] = {p[1], p[2], p[3]};
  const double ee = e[0] * e[0] + e[1] * e[1] + e[2] * e[2];
  const double eu = e[0] * u[0] + e[1] * u[1] + e[2] * u[2];
  const double exu[3] = {e[1] * u[2] - e[2] * u[1], e[2] * u[0] - e[0] * u[2],
                         e[0] * u[1] - e[1] * u[0]};
  std::vector<double> P(3);
  for (int i = 0; i < 3; ++i)
    P[i] = r[i] + (e0 * e0 - ee) * u[i] + 2.0 * e[i] * eu + 2.0 * e0 * exu[i];
  return P;
}

// Euler parameters of a turn by angle about the global z axis after the initial turn
// initial (the second body of the bench stands at initial = pi/2), and their rates at omega.
inline void turnAboutZ(double* e, double* ed, double angle, double omega, double initial = 0.0) {
  const double h = 0.5 * (initial + angle);
  e[0] = std::cos(h);
  e[1] = 0.0;
  e[2] = 0.0;
  e[3] = std::sin(h);
  if (ed == nullptr) return;
  ed[0] = -0.5 * omega * std::sin(h);
  ed[1] = 0.0;
  ed[2] = 0.0;
  ed[3] = 0.5 * omega * std::cos(h);
}

}  // namespace measure_check
