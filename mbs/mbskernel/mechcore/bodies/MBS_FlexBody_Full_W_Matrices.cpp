/*
 * Combines the constant modal matrices of the parameter with the current modal coordinates into 3
 * x 3 inertia parts, their rates and 3 x n derivative rows. The update methods form what follows
 * from q, qd and the commons' omegaBar; the updateForJacobian methods add the terms in omegaBar,
 * alpha or qdd. The commons must therefore hold the current omegaBar and alpha before these calls.
 * All matrices are flat arrays stored column by column, and a block index b shifts a row or column
 * by b * n.
 */
#include "MBS_FlexBody_Full_W_Matrices.h"

#include <algorithm>

#include "MBM_DenseSubVector.h"
#include "MBS_Body.h"
#include "MBS_FlexBody_Full_Commons.h"
#include "MBS_FlexBody_Full_Parameter.h"
#include "MBS_ModelPhysicalDofVector.h"

namespace {

// Null stands for a missing vector, an index beyond the views or a body without a modal view;
// callers test the result instead of the three cases.
const double* modal(MBS_ModelPhysicalDofVector* v, unsigned b) {
  if (v == nullptr || b >= v->flexibleViews.size() || v->flexibleViews[b] == nullptr)
    return nullptr;
  return v->flexibleViews[b]->data;
}

void zero(MBM_GeneralDenseMatrix* m) {
  if (m->data) std::fill(m->data, m->data + m->numRows * m->numCols, 0.0);
}

}  // namespace

// The pointers are kept but not owned. The mode count is copied here once, so the parameter must
// already hold its modal data; the subclasses size their matrices by this n.
MBS_FlexBody_Full_W_Matrices::MBS_FlexBody_Full_W_Matrices(MBS_Body* body,
                                                           MBS_FlexBody_Full_Parameter* parameter,
                                                           MBS_FlexBody_Full_Commons* commons)
    : body(body),
      parameter(parameter),
      commons(commons),
      n(parameter ? parameter->numModes : 0),
      bodyIndex(body ? body->bodyIndex : 0) {}

MBS_FlexBody_Full_W_Matrices::~MBS_FlexBody_Full_W_Matrices() = default;

// The base holds no results, so both of its updates do nothing.
void MBS_FlexBody_Full_W_Matrices::updateForJacobian(double, MBS_ModelPhysicalDofVector*,
                                                     MBS_ModelPhysicalDofVector*,
                                                     MBS_ModelPhysicalDofVector*) {}

void MBS_FlexBody_Full_W_Matrices::update(double, MBS_ModelPhysicalDofVector*,
                                          MBS_ModelPhysicalDofVector*,
                                          MBS_ModelPhysicalDofVector*) {}

// ---- Wrf ----

MBS_FlexBody_Full_Wrf_Matrix::MBS_FlexBody_Full_Wrf_Matrix(MBS_Body* body,
                                                           MBS_FlexBody_Full_Parameter* parameter,
                                                           MBS_FlexBody_Full_Commons* commons)
    : MBS_FlexBody_Full_W_Matrices(body, parameter, commons),
      J1(3, 3, 0.0),
      J1dot(3, 3, 0.0),
      dJ1omega(3, n, 0.0),
      dJ1alpha(3, n, 0.0) {}

namespace {

// S(a, b) = Wrf_ab x for a <= b, mirrored
void linearTensor(const MBM_GeneralDenseMatrix& Wrf, unsigned n, const double* x, double* S) {
  for (unsigned a = 0; a < 3; ++a)
    for (unsigned b = a; b < 3; ++b) {
      double s = 0.0;
      // Entry i of Wrf_ab lies in row a, column b * n + i. With n = 2, a = 0, b = 1, i = 1 that is
      // column 3, offset 0 + 3 * 3 = 9.
      for (unsigned i = 0; i < n; ++i) s += Wrf.data[a + 3 * (b * n + i)] * x[i];
      S[a + 3 * b] = s;
      S[b + 3 * a] = s;
    }
}

}  // namespace

// J1 is linear in q_f, so with w held fixed the derivative of (J1 w)_a by mode i is the sum over b
// of w_b Wrf_ab[i]; q_f itself is not needed.
void MBS_FlexBody_Full_Wrf_Matrix::derivative(const double* w, MBM_GeneralDenseMatrix* out) const {
  const MBM_GeneralDenseMatrix& Wrf = *parameter->Wrf;
  for (unsigned a = 0; a < 3; ++a)
    for (unsigned i = 0; i < n; ++i) {
      double s = 0.0;
      for (unsigned b = 0; b < 3; ++b) {
        // Ordering the indices reads the same parts a <= b that linearTensor mirrors: a = 2, b = 0
        // takes row 0, block 2. Reading row 2, block 0 could make the derivative disagree with J1.
        const unsigned r = std::min(a, b), c = std::max(a, b);
        s += w[b] * Wrf.data[r + 3 * (c * n + i)];
      }
      out->data[a + 3 * i] = s;
    }
}

void MBS_FlexBody_Full_Wrf_Matrix::update(double, MBS_ModelPhysicalDofVector* q,
                                          MBS_ModelPhysicalDofVector* qd,
                                          MBS_ModelPhysicalDofVector*) {
  const double* qf = modal(q, bodyIndex);
  const double* qdf = modal(qd, bodyIndex);
  // Without modal coordinates the results keep their last values, at first the zeros of the
  // constructor.
  if (qf == nullptr || !parameter->Wrf) return;
  linearTensor(*parameter->Wrf, n, qf, J1.data);
  // Wrf is constant, so the rate of J1 is the same linear map applied to qd_f. A missing qd counts
  // as zero rate, and clearing removes the values of an earlier call.
  if (qdf != nullptr)
    linearTensor(*parameter->Wrf, n, qdf, J1dot.data);
  else
    zero(&J1dot);
  derivative(commons->omegaBar.data, &dJ1omega);
}

void MBS_FlexBody_Full_Wrf_Matrix::updateForJacobian(double, MBS_ModelPhysicalDofVector*,
                                                     MBS_ModelPhysicalDofVector*,
                                                     MBS_ModelPhysicalDofVector*) {
  if (!parameter->Wrf) return;
  derivative(commons->alpha.data, &dJ1alpha);
}

// ---- Wff ----

MBS_FlexBody_Full_Wff_Matrix::MBS_FlexBody_Full_Wff_Matrix(MBS_Body* body,
                                                           MBS_FlexBody_Full_Parameter* parameter,
                                                           MBS_FlexBody_Full_Commons* commons)
    : MBS_FlexBody_Full_W_Matrices(body, parameter, commons),
      active(parameter && parameter->isQuadraticTermActive && parameter->Wff && parameter->Wff2) {
  // The flag and both matrices are required; otherwise the results get no storage here and both
  // updates return at once.
  if (!active) return;
  Wq.allocate(3 * n, 3, 0.0);
  J2.allocate(3, 3, 0.0);
  J2dot.allocate(3, 3, 0.0);
  dJ2omega.allocate(3, n, 0.0);
  Ww.allocate(3 * n, n, 0.0);
  dJ2dotomega.allocate(3, n, 0.0);
  dJ2alpha.allocate(3, n, 0.0);
}

// row a of out = sum_b w_b x^T Wff2_ab
void MBS_FlexBody_Full_Wff_Matrix::rowSums(const double* w, const double* x,
                                           MBM_GeneralDenseMatrix* out) const {
  // The derivative of q^T Wff_ab q by q is q^T (Wff_ab + Wff_ba) = q^T Wff2_ab. So x = q_f gives
  // the derivative of J2 w, and x = qd_f that of J2dot w.
  const double* W2 = parameter->Wff2->data;
  const unsigned N = 3 * n;
  for (unsigned a = 0; a < 3; ++a)
    for (unsigned i = 0; i < n; ++i) {
      double s = 0.0;
      for (unsigned b = 0; b < 3; ++b) {
        // Using the symmetry of Wff2 lets the inner loop run over contiguous memory. With n = 2, a
        // = 1, i = 0, b = 2 the start is column 2, row 4: 2 * 6 + 4 = 16.
        const double* col = W2 + (a * n + i) * N + b * n;  // Wff2_ba column i = Wff2_ab row i
        double d = 0.0;
        for (unsigned j = 0; j < n; ++j) d += col[j] * x[j];
        s += w[b] * d;
      }
      out->data[a + 3 * i] = s;
    }
}

void MBS_FlexBody_Full_Wff_Matrix::update(double, MBS_ModelPhysicalDofVector* q,
                                          MBS_ModelPhysicalDofVector* qd,
                                          MBS_ModelPhysicalDofVector*) {
  if (!active) return;
  const double* qf = modal(q, bodyIndex);
  const double* qdf = modal(qd, bodyIndex);
  if (qf == nullptr) return;
  const double* W = parameter->Wff->data;
  const unsigned N = 3 * n;
  // Wq block a, column b = Wff_ab q_f
  for (unsigned a = 0; a < 3; ++a)
    for (unsigned b = 0; b < 3; ++b)
      for (unsigned i = 0; i < n; ++i) {
        double s = 0.0;
        for (unsigned j = 0; j < n; ++j) s += W[(a * n + i) + (b * n + j) * N] * qf[j];
        Wq.data[(a * n + i) + N * b] = s;
      }
  for (unsigned a = 0; a < 3; ++a)
    for (unsigned b = a; b < 3; ++b) {
      // Worked case with n = 1, Wff_00 = 3, q = 2, qd = 5: wq = 6, s = 12, and sd = 30 + 30 = 60,
      // which equals 2 * 3 * 2 * 5. Without qd, sd stays 0 and J2dot is cleared.
      double s = 0.0, sd = 0.0;
      for (unsigned i = 0; i < n; ++i) {
        const double wq = Wq.data[(a * n + i) + N * b];
        s += qf[i] * wq;
        // q^T Wff2_ab qd = qd^T (Wff_ab + Wff_ba) q
        if (qdf != nullptr) sd += qdf[i] * wq;
      }
      // Both product rule halves come from Wq, so Wq must be complete for all blocks before this
      // loop. On the diagonal the second half equals the first and doubles it.
      if (qdf != nullptr) {
        // qd^T Wff_ba q = q^T Wff_ab qd: add qd^T Wq block b, column a
        for (unsigned i = 0; i < n; ++i) sd += qdf[i] * Wq.data[(b * n + i) + N * a];
      }
      J2.data[a + 3 * b] = J2.data[b + 3 * a] = s;
      J2dot.data[a + 3 * b] = J2dot.data[b + 3 * a] = sd;
    }
  rowSums(commons->omegaBar.data, qf, &dJ2omega);
}

void MBS_FlexBody_Full_Wff_Matrix::updateForJacobian(double, MBS_ModelPhysicalDofVector* q,
                                                     MBS_ModelPhysicalDofVector* qd,
                                                     MBS_ModelPhysicalDofVector*) {
  if (!active) return;
  const double* qf = modal(q, bodyIndex);
  const double* qdf = modal(qd, bodyIndex);
  if (qf == nullptr) return;
  const double* W = parameter->Wff->data;
  const double* w = commons->omegaBar.data;
  const unsigned N = 3 * n;
  // Ww block a = sum_b omega_b Wff_ab
  for (unsigned a = 0; a < 3; ++a)
    for (unsigned j = 0; j < n; ++j)
      for (unsigned i = 0; i < n; ++i) {
        double s = 0.0;
        // Ww uses Wff, not Wff2, because it is the derivative of Wq omega by q_f with omega fixed,
        // and Wq is only linear in q_f.
        for (unsigned b = 0; b < 3; ++b) s += w[b] * W[(a * n + i) + (b * n + j) * N];
        Ww.data[(a * n + i) + N * j] = s;
      }
  if (qdf != nullptr)
    rowSums(w, qdf, &dJ2dotomega);
  else
    zero(&dJ2dotomega);
  // The same row sums as for dJ2omega, with alpha in place of omega.
  rowSums(commons->alpha.data, qf, &dJ2alpha);
}

// ---- Wtf ----

MBS_FlexBody_Full_Wtf_Matrix::MBS_FlexBody_Full_Wtf_Matrix(MBS_Body* body,
                                                           MBS_FlexBody_Full_Parameter* parameter,
                                                           MBS_FlexBody_Full_Commons* commons)
    : MBS_FlexBody_Full_W_Matrices(body, parameter, commons),
      active(parameter && parameter->isItfActive && parameter->Wtf) {
  if (!active) return;
  Itf.allocate(3, n, 0.0);
  Itfdot.allocate(3, n, 0.0);
  Itfddot.allocate(3, n, 0.0);
}

// row a of out = x^T Wtf_a
void MBS_FlexBody_Full_Wtf_Matrix::rows(const double* x, MBM_GeneralDenseMatrix* out) const {
  // A missing rate vector gives a zero matrix rather than values left from an earlier state.
  if (x == nullptr) {
    zero(out);
    return;
  }
  const double* W = parameter->Wtf->data;
  const unsigned N = 3 * n;
  for (unsigned a = 0; a < 3; ++a)
    for (unsigned j = 0; j < n; ++j) {
      double s = 0.0;
      // Row i of block a, column j: n = 2, a = 1, i = 0, j = 1 reads offset 2 + 6 * 1 = 8.
      for (unsigned i = 0; i < n; ++i) s += x[i] * W[(a * n + i) + N * j];
      out->data[a + 3 * j] = s;
    }
}

void MBS_FlexBody_Full_Wtf_Matrix::update(double, MBS_ModelPhysicalDofVector* q,
                                          MBS_ModelPhysicalDofVector* qd,
                                          MBS_ModelPhysicalDofVector*) {
  // The test on q comes first because rows would turn a null into zeros; here Itf and Itfdot keep
  // their last values instead.
  if (!active || modal(q, bodyIndex) == nullptr) return;
  rows(modal(q, bodyIndex), &Itf);
  rows(modal(qd, bodyIndex), &Itfdot);
}

void MBS_FlexBody_Full_Wtf_Matrix::updateForJacobian(double, MBS_ModelPhysicalDofVector*,
                                                     MBS_ModelPhysicalDofVector*,
                                                     MBS_ModelPhysicalDofVector* qdd) {
  if (!active) return;
  // Wtf is constant, so the second rate is the same map applied to qdd_f.
  rows(modal(qdd, bodyIndex), &Itfddot);
}
