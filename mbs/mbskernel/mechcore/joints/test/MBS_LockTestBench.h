#pragma once

// Models with lock elements built from solver-input text, and one check of every piece of a
// constraint against central differences of its residual.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "MBM_DenseSubVector.h"
#include "MBS_Body.h"
#include "MBS_ExtConstraint.h"
#include "MBS_GeneralBodyBodyMatrix.h"
#include "MBS_General_CqT.h"
#include "MBS_InternalModel.h"
#include "MBS_ModelConstraintDofVector.h"
#include "MBS_ModelPhysicalDofVector.h"
#include "MBS_ModelTestFiles.h"
#include "TV_FiniteDifference.h"

namespace locktest {

inline std::string numbers(const std::vector<double>& v) {
  std::string text;
  char buffer[32];
  for (std::size_t i = 0; i < v.size(); ++i) {
    std::snprintf(buffer, sizeof buffer, "%.17g", v[i]);
    text += (i > 0 ? ", " : "") + std::string(buffer);
  }
  return text;
}

// Columns of the rotation by angle about the unit axis n, column by column.
inline std::vector<double> rotation(std::vector<double> n, double angle) {
  const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  for (double& x : n) x /= length;
  const double c = std::cos(angle), s = std::sin(angle), k = 1.0 - c;
  std::vector<double> R(9);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      double x = k * n[i] * n[j] + (i == j ? c : 0.0);
      // + s [n]x
      if (i == 0 && j == 1) x -= s * n[2];
      if (i == 0 && j == 2) x += s * n[1];
      if (i == 1 && j == 0) x += s * n[2];
      if (i == 1 && j == 2) x -= s * n[0];
      if (i == 2 && j == 0) x -= s * n[1];
      if (i == 2 && j == 1) x += s * n[0];
      R[i + 3 * j] = x;
    }
  return R;
}

inline const std::vector<double>& identity() {
  static const std::vector<double> I = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  return I;
}

// A rigid body at rest with principal axes given column by column.
inline std::string body(const std::string& id, const std::vector<double>& position,
                        const std::vector<double>& axes = identity(), double mass = 2.0) {
  return "Body Rigid_EulerParameter_PAI\n"
         "BodyName = Body_" +
         id +
         "\n"
         "BodyID = " +
         id +
         "\n"
         "Mass = " +
         numbers({mass}) +
         "\n"
         "Inertia = 1, 2, 3\n"
         "LocationCenterMass = " +
         numbers(position) +
         "\n"
         "OrientationPAI = " +
         numbers(axes) +
         "\n"
         "InitialVelocityVector = 0, 0, 0\n"
         "InitialOmegaVector = 0, 0, 0\n"
         "EndBody\n";
}

// A "Generic" constraint block; keys are "key = value" lines.
inline std::string generic(const std::string& id, const std::vector<std::string>& keys) {
  std::string text = "Constraint Generic\nConstraintID = " + id + "\nLabel = lock_" + id + "\n";
  for (const std::string& key : keys) text += key + "\n";
  return text + "EndConstraint\n";
}

// A built model with state vectors; q and qd start at the bodies' initial data.
struct LockBench {
  explicit LockBench(const std::string& tvs)
      : built(tvs), model(built.internal()), q(model), qd(model), lambda(model), c(model) {
    model->copyInitialDataIntoPhysicalDofVector(&q, &qd);
  }

  unsigned numDof() const { return q.wholeVector->size; }
  // the constraint's first row at the current q
  double residual(MBS_ExtConstraint* k) {
    k->getAndUpdateConstraints(0.0, &q, &qd, nullptr, &c);
    return c.externalViews[k->constraintIndex]->data[0];
  }
  // q moved away from the initial state (Euler parameters off unit length), qd and lambda
  // set to values of order one
  void scramble(double amount) {
    for (unsigned i = 0; i < numDof(); ++i) {
      q.wholeVector->data[i] += amount * std::sin(1.7 * i + 0.3);
      qd.wholeVector->data[i] = std::cos(0.9 * i + 0.5);
    }
    for (unsigned i = 0; i < lambda.getNumOfConstraints(); ++i)
      lambda.wholeVector->data[i] = 0.8 - 0.35 * i;
  }
  // translation or Euler-parameter part of body b in v
  static double* part(MBS_ModelPhysicalDofVector& v, unsigned b, unsigned kind) {
    return (kind == 0 ? v.translationalViews[b] : v.rotationalViews[b])->data;
  }

  MBS_TestModel built;
  MBS_InternalModel* model;
  MBS_ModelPhysicalDofVector q, qd;
  MBS_ModelConstraintDofVector lambda, c;
};

// offset of body b in the whole physical vector
inline unsigned bodyOffset(const MBS_ModelPhysicalDofVector& v, unsigned b) {
  return static_cast<unsigned>(v.bodyViews[b]->data - v.wholeVector->data);
}

// C_q (m x n, column-major) from the C_q^T pieces (or their time derivatives) as updated
inline std::vector<double> assembleCq(const MBS_ExtConstraint* k,
                                      const decltype(MBS_ExtConstraint::CqTPieces)& pieces,
                                      const MBS_ModelPhysicalDofVector& v) {
  const unsigned m = k->numOfConstraintEquations, n = v.wholeVector->size;
  std::vector<double> Cq(m * n, 0.0);
  for (std::size_t p = 0; p < pieces.size(); ++p) {
    if (pieces[p] == nullptr) continue;
    const unsigned offset = bodyOffset(v, k->CqTBodyIndices[p]);
    for (unsigned kind = 0; kind < 3; ++kind) {
      const MBM_DenseStandAloneMatrix* B = pieces[p]->blocks[kind];
      if (B == nullptr) continue;
      const unsigned first = offset + pieces[p]->subOffset(kind);
      for (unsigned i = 0; i < B->numRows; ++i)
        for (unsigned j = 0; j < m; ++j) Cq[j + m * (first + i)] += B->data[i + j * B->numRows];
    }
  }
  return Cq;
}

// (C_q^T lambda)_q (n x n) from the pieces as updated
inline std::vector<double> assembleCqTLe_q(const MBS_ExtConstraint* k,
                                           const MBS_ModelPhysicalDofVector& v) {
  const unsigned n = v.wholeVector->size;
  std::vector<double> K(n * n, 0.0);
  for (std::size_t p = 0; p < k->CqTLe_qPieces.size(); ++p) {
    const MBS_GeneralBodyBodyMatrix* piece = k->CqTLe_qPieces[p];
    const unsigned row0 = bodyOffset(v, k->CqTLe_qRowBodyIndices[p]);
    const unsigned col0 = bodyOffset(v, k->CqTLe_qColBodyIndices[p]);
    unsigned rowSub = 0;
    for (unsigned r = 0; r < 3; ++r) {
      unsigned colSub = 0;
      for (unsigned cc = 0; cc < 3; ++cc) {
        const MBM_DenseStandAloneMatrix* B = piece->blocks[r][cc];
        if (B != nullptr)
          for (unsigned i = 0; i < B->numRows; ++i)
            for (unsigned j = 0; j < B->numCols; ++j)
              K[(row0 + rowSub + i) + n * (col0 + colSub + j)] += B->data[i + j * B->numRows];
        colSub += piece->colsOfKind[cc];
      }
      rowSub += piece->rowsOfKind[r];
    }
  }
  return K;
}

inline void updatePieces(MBS_ExtConstraint* k, LockBench& b) {
  for (MBS_General_CqT* p : k->CqTPieces) p->update(0.0, &b.q, &b.qd, nullptr);
  for (MBS_General_CqT* p : k->CqTdTPieces) p->update(0.0, &b.q, &b.qd, nullptr);
  for (MBS_GeneralBodyBodyMatrix* p : k->CqTLe_qPieces)
    p->update(0.0, &b.q, &b.qd, nullptr, &b.lambda);
}

// Every piece of the one-row constraint k at the bench's state against central differences:
// C_q^T against C(q), its time derivative against C_q^T(q + s qd), (C_q^T lambda)_q against
// C_q^T(q) lambda, and C_q-dot qd against d^2/ds^2 C(q + s qd). Also the constraint forces.
// Without withCqTLe_q the (C_q^T lambda)_q check is left out.
inline void checkPieces(LockBench& b, MBS_ExtConstraint* k, bool withCqTLe_q = true) {
  const unsigned n = b.numDof();
  const std::vector<double> x(b.q.wholeVector->data, b.q.wholeVector->data + n);
  const double lambdaC = b.lambda.externalViews[k->constraintIndex]->data[0];
  auto setQ = [&](const double* xs) { std::copy(xs, xs + n, b.q.wholeVector->data); };
  auto CqAt = [&](const double* xs) {
    setQ(xs);
    for (MBS_General_CqT* p : k->CqTPieces) p->update(0.0, &b.q, &b.qd, nullptr);
    return assembleCq(k, k->CqTPieces, b.q);
  };

  // C_q^T
  std::vector<double> numeric = tvtest::centralJacobian(
      [&](const double* xs, double* y) {
        setQ(xs);
        y[0] = b.residual(k);
      },
      x, 1);
  const std::vector<double> Cq = CqAt(x.data());
  EXPECT_TRUE(tvtest::compareJacobian(Cq, numeric, 1, n, 1e-7, 1e-9)) << "C_q^T";

  // C_q^T-dot = d/ds C_q^T(q + s qd)
  numeric = tvtest::centralJacobian(
      [&](const double* s, double* y) {
        std::vector<double> xs(n);
        for (unsigned i = 0; i < n; ++i) xs[i] = x[i] + s[0] * b.qd.wholeVector->data[i];
        const std::vector<double> C = CqAt(xs.data());
        std::copy(C.begin(), C.end(), y);
      },
      std::vector<double>(1, 0.0), n);
  setQ(x.data());
  for (MBS_General_CqT* p : k->CqTdTPieces) p->update(0.0, &b.q, &b.qd, nullptr);
  EXPECT_TRUE(
      tvtest::compareJacobian(assembleCq(k, k->CqTdTPieces, b.q), numeric, n, 1, 1e-7, 1e-9))
      << "C_q^T-dot";

  // (C_q^T lambda)_q
  if (withCqTLe_q) {
    numeric = tvtest::centralJacobian(
        [&](const double* xs, double* y) {
          const std::vector<double> C = CqAt(xs);
          for (unsigned i = 0; i < n; ++i) y[i] = C[i] * lambdaC;
        },
        x, n);
    setQ(x.data());
    b.residual(k);
    updatePieces(k, b);
    EXPECT_TRUE(tvtest::compareJacobian(assembleCqTLe_q(k, b.q), numeric, n, n, 1e-7, 1e-9))
        << "(C_q^T lambda)_q";
  }

  // C_q-dot qd = d^2/ds^2 C(q + s qd) at s = 0
  const double e = 1e-4;
  double C[3];
  for (int j = 0; j < 3; ++j) {
    std::vector<double> xs(n);
    for (unsigned i = 0; i < n; ++i) xs[i] = x[i] + (1 - j) * e * b.qd.wholeVector->data[i];
    setQ(xs.data());
    C[j] = b.residual(k);
  }
  setQ(x.data());
  k->getCqdT_Mult_Qd(&b.q, &b.qd, nullptr, &b.c);
  EXPECT_NEAR(b.c.externalViews[k->constraintIndex]->data[0], (C[0] - 2 * C[1] + C[2]) / (e * e),
              1e-5)
      << "C_q-dot qd";

  // constraint forces C_q^T lambda
  MBS_ModelPhysicalDofVector out(b.model);
  std::fill(out.wholeVector->data, out.wholeVector->data + n, 0.0);
  b.residual(k);
  updatePieces(k, b);
  k->getConstraintForces(&b.lambda, &out);
  for (unsigned i = 0; i < n; ++i)
    EXPECT_NEAR(out.wholeVector->data[i], Cq[i] * lambdaC, 1e-12) << "C_q^T lambda " << i;
}

// A residual of lock k forms the blocks of its C_q^T pieces, bit for bit as their own update
// at the same q, also without rows to write; the C_q^T-dot pieces keep their own blocks.
inline void checkResidualFormsCqT(LockBench& b, MBS_ExtConstraint* k) {
  for (MBS_General_CqT* p : k->CqTPieces) EXPECT_TRUE(p->formedWithRows);
  for (MBS_General_CqT* p : k->CqTdTPieces) EXPECT_FALSE(p->formedWithRows);
  MBS_ModelConstraintDofVector* const rows[] = {&b.c, nullptr};
  for (MBS_ModelConstraintDofVector* c : rows) {
    const std::vector<double> before = assembleCq(k, k->CqTPieces, b.q);
    b.scramble(0.1);
    k->getAndUpdateConstraints(0.0, &b.q, &b.qd, nullptr, c);
    const std::vector<double> formed = assembleCq(k, k->CqTPieces, b.q);
    EXPECT_NE(formed, before);
    for (MBS_General_CqT* p : k->CqTPieces) p->update(0.0, &b.q, &b.qd, nullptr);
    EXPECT_EQ(assembleCq(k, k->CqTPieces, b.q), formed);
  }
}

// the 3 x 3 (or 4 x 4) block is exactly its own transpose
inline bool isSymmetric(const MBM_DenseStandAloneMatrix* B) {
  for (unsigned i = 0; i < B->numRows; ++i)
    for (unsigned j = 0; j < B->numCols; ++j)
      if (B->data[i + j * B->numRows] != B->data[j + i * B->numRows]) return false;
  return true;
}

// A is exactly the transpose of B
inline bool isTransposeOf(const MBM_DenseStandAloneMatrix* A, const MBM_DenseStandAloneMatrix* B) {
  if (A->numRows != B->numCols || A->numCols != B->numRows) return false;
  for (unsigned i = 0; i < A->numRows; ++i)
    for (unsigned j = 0; j < A->numCols; ++j)
      if (A->data[i + j * A->numRows] != B->data[j + i * B->numRows]) return false;
  return true;
}

}  // namespace locktest
