/*
 * Forms, once per state, the inertia terms of a deformed body that its matrix pieces and velocity
 * forces share. update runs the base terms first, then the three W objects, and joins their
 * results with the constant tensors of the parameter into J, Jdot, H and C. updateForJacobian
 * builds on those results and adds the terms that depend on accelerations, so it must follow
 * update for the same state. Matrices are flat column-major arrays, with entry (i, j) at i + rows
 * * j.
 */
#include "MBS_FlexBody_Full_Commons.h"

#include <algorithm>

#include "MBM_DenseSubVector.h"
#include "MBS_Body.h"
#include "MBS_FlexBody_Full_Parameter.h"
#include "MBS_ModelPhysicalDofVector.h"

namespace {

// R (r x c) = X^T Y with X (k x r) and Y (k x c) column-major
void transposeTimes(const double* X, const double* Y, unsigned k, unsigned r, unsigned c,
                    double* R) {
  for (unsigned j = 0; j < c; ++j)
    for (unsigned i = 0; i < r; ++i) {
      double s = 0.0;
      for (unsigned l = 0; l < k; ++l) s += X[l + k * i] * Y[l + k * j];
      R[i + r * j] = s;
    }
}

// y must not be x, since y[0] is written while x[0] is still needed for the next two rows.
void times3(const double* M, const double* x, double* y) {
  for (unsigned i = 0; i < 3; ++i) y[i] = M[i] * x[0] + M[i + 3] * x[1] + M[i + 6] * x[2];
}

}  // namespace

// A null parameter gives n = 0 and both flags off, so the matrices sized by n are empty.
MBS_FlexBody_Full_Commons::MBS_FlexBody_Full_Commons(MBS_Body* body,
                                                     MBS_FlexBody_Full_Parameter* parameter)
    : MBS_BodyCommons(body),
      flexParameter(parameter),
      n(parameter ? parameter->numModes : 0),
      itf(parameter && parameter->isItfActive),
      quadratic(parameter && parameter->isQuadraticTermActive),
      J(3, 3, 0.0),
      Jdot(3, 3, 0.0),
      JB(3, 4, 0.0),
      Jomega(3, 0.0),
      Jdotomega(3, 0.0),
      ItfQd(3, 0.0),
      H(3 * n, 3, 0.0),
      C(n, 3, 0.0),
      alpha(3, 0.0),
      Bdd(3, 4, 0.0),
      BdTJ(4, 3, 0.0),
      BTJdot(4, 3, 0.0),
      BdTItfdot(4, n, 0.0),
      g(n, 3, 0.0) {
  wff = std::make_unique<MBS_FlexBody_Full_Wff_Matrix>(body, parameter, this);
  wrf = std::make_unique<MBS_FlexBody_Full_Wrf_Matrix>(body, parameter, this);
  wtf = std::make_unique<MBS_FlexBody_Full_Wtf_Matrix>(body, parameter, this);
  // A term stays on only when the parameter asks for it and its W object reports itself active.
  // The pieces read these narrowed flags when they choose their blocks, so the flags must be final
  // before a piece is built.
  itf = itf && wtf->active;
  quadratic = quadratic && wff->active;
}

MBS_FlexBody_Full_Commons::~MBS_FlexBody_Full_Commons() = default;

void MBS_FlexBody_Full_Commons::update(MBS_BodyParameter* parameter, double t,
                                       MBS_ModelPhysicalDofVector* q,
                                       MBS_ModelPhysicalDofVector* qd,
                                       MBS_ModelPhysicalDofVector* qdd) {
  MBS_BodyCommons::update(parameter, t, q, qd, qdd);
  // the flexible body's pieces read 2*Gbar(ed) at every evaluation
  formLaterTerms();
  // Leaving here keeps the inertia terms at their previous values, which are zeros if no update
  // has got further.
  if (flexParameter == nullptr || !flexParameter->Itt_tt || q == nullptr) return;
  wff->update(t, q, qd, qdd);
  wrf->update(t, q, qd, qdd);
  wtf->update(t, q, qd, qdd);
  const double* w = omegaBar.data;
  for (unsigned k = 0; k < 9; ++k) {
    // Itt_tt is constant, so it enters J but has no counterpart in Jdot.
    J.data[k] =
        flexParameter->Itt_tt->data[k] + wrf->J1.data[k] + (quadratic ? wff->J2.data[k] : 0.0);
    Jdot.data[k] = wrf->J1dot.data[k] + (quadratic ? wff->J2dot.data[k] : 0.0);
  }
  // JB = J B
  for (unsigned j = 0; j < 4; ++j) times3(J.data, Gbar2.data + 3 * j, JB.data + 3 * j);
  times3(J.data, w, Jomega.data);
  times3(Jdot.data, w, Jdotomega.data);
  if (itf) {
    // Without modal velocities the sum below is zero, which overwrites the ItfQd of an earlier
    // state.
    const double* qdf = qd != nullptr && qd->flexibleViews[bodyIndex]
                            ? qd->flexibleViews[bodyIndex]->data
                            : nullptr;
    for (unsigned a = 0; a < 3; ++a) {
      double s = 0.0;
      if (qdf != nullptr)
        for (unsigned j = 0; j < n; ++j) s += wtf->Itf.data[a + 3 * j] * qdf[j];
      ItfQd.data[a] = s;
    }
  }
  // H block k, column i = 1/2 Wrf_ik^T (+ Wq block k, column i)
  const double* Wrf = flexParameter->Wrf->data;
  // Wrf is 3 x 3n and H is 3n x 3, so Wrf is read transposed. With n = 2, k = 1, j = 0 and i = 2,
  // H.data[14] takes half of Wrf[8].
  const unsigned N = 3 * n;
  for (unsigned i = 0; i < 3; ++i)
    for (unsigned k = 0; k < 3; ++k)
      for (unsigned j = 0; j < n; ++j)
        H.data[(k * n + j) + N * i] =
            0.5 * Wrf[i + 3 * (k * n + j)] + (quadratic ? wff->Wq.data[(k * n + j) + N * i] : 0.0);
  // C column i = sum_k omega_k H[block k, column i]
  for (unsigned i = 0; i < 3; ++i)
    for (unsigned j = 0; j < n; ++j)
      C.data[j + n * i] = w[0] * H.data[j + N * i] + w[1] * H.data[(n + j) + N * i] +
                          w[2] * H.data[(2 * n + j) + N * i];
}

void MBS_FlexBody_Full_Commons::updateForJacobian(MBS_BodyParameter* /*parameter*/, double t,
                                                  MBS_ModelPhysicalDofVector* q,
                                                  MBS_ModelPhysicalDofVector* qd,
                                                  MBS_ModelPhysicalDofVector* qdd) {
  if (flexParameter == nullptr || !flexParameter->Itt_tt) return;
  // Without rotational accelerations edd stays zero, so alpha and Bdd become zero instead of
  // keeping an older state.
  double edd[4] = {0.0, 0.0, 0.0, 0.0};
  if (qdd != nullptr && qdd->rotationalViews[bodyIndex] != nullptr)
    std::copy(qdd->rotationalViews[bodyIndex]->data, qdd->rotationalViews[bodyIndex]->data + 4,
              edd);
  // Bdd = 2 Gbar(edd)
  const double rows[3][4] = {{-edd[1], edd[0], edd[3], -edd[2]},
                             {-edd[2], -edd[3], edd[0], edd[1]},
                             {-edd[3], edd[2], -edd[1], edd[0]}};
  // rows is laid out by row, Bdd by column. For edd = (0, 1, 0, 0) the nonzero entries are data[0]
  // = -2, data[8] = -2 and data[10] = 2.
  for (unsigned i = 0; i < 3; ++i)
    for (unsigned j = 0; j < 4; ++j) Bdd.data[i + 3 * j] = 2.0 * rows[i][j];
  // B*edd is the whole time derivative of omega = B*ed, because the other part, 2*Gbar(ed)*ed,
  // cancels to zero in each row.
  for (unsigned i = 0; i < 3; ++i) {
    double s = 0.0;
    for (unsigned j = 0; j < 4; ++j) s += Gbar2.data[i + 3 * j] * edd[j];
    alpha.data[i] = s;
  }
  transposeTimes(GbarEd2.data, J.data, 3, 4, 3, BdTJ.data);
  transposeTimes(Gbar2.data, Jdot.data, 3, 4, 3, BTJdot.data);
  if (itf) transposeTimes(GbarEd2.data, wtf->Itfdot.data, 3, 4, n, BdTItfdot.data);
  // g column c = block c of H omega
  const double* w = omegaBar.data;
  // C sums over the blocks of H for a fixed column, g over the columns for a fixed block. Their
  // sum C + g is the derivative of C*omega with respect to omega, which is how the Qv derivatives
  // use it.
  const unsigned N = 3 * n;
  for (unsigned c = 0; c < 3; ++c)
    for (unsigned j = 0; j < n; ++j)
      g.data[j + n * c] = H.data[(c * n + j)] * w[0] + H.data[(c * n + j) + N] * w[1] +
                          H.data[(c * n + j) + 2 * N] * w[2];
  wff->updateForJacobian(t, q, qd, qdd);
  wrf->updateForJacobian(t, q, qd, qdd);
  wtf->updateForJacobian(t, q, qd, qdd);
}
