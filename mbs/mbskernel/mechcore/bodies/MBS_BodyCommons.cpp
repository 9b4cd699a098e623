#include "MBS_BodyCommons.h"

#include "MBM_DenseSubVector.h"
#include "MBS_Body.h"
#include "MBS_ModelPhysicalDofVector.h"

namespace {

// element (i, j) of a column-major matrix with leading dimension numRows
inline double& at(MBM_DenseMatrix& M, unsigned i, unsigned j) { return M.data[i + j * M.numRows]; }

// rows (-x1, x0, x3, -x2), (-x2, -x3, x0, x1), (-x3, x2, -x1, x0) of Gbar(x), x given doubled
void writeGbar(MBM_DenseMatrix& M, double x0, double x1, double x2, double x3) {
  at(M, 0, 0) = -x1; at(M, 0, 1) = x0;  at(M, 0, 2) = x3;  at(M, 0, 3) = -x2;
  at(M, 1, 0) = -x2; at(M, 1, 1) = -x3; at(M, 1, 2) = x0;  at(M, 1, 3) = x1;
  at(M, 2, 0) = -x3; at(M, 2, 1) = x2;  at(M, 2, 2) = -x1; at(M, 2, 3) = x0;
}

// the transpose of writeGbar into a 4 x 3 matrix
void writeGbarTransposed(MBM_DenseMatrix& M, double x0, double x1, double x2, double x3) {
  at(M, 0, 0) = -x1; at(M, 1, 0) = x0;  at(M, 2, 0) = x3;  at(M, 3, 0) = -x2;
  at(M, 0, 1) = -x2; at(M, 1, 1) = -x3; at(M, 2, 1) = x0;  at(M, 3, 1) = x1;
  at(M, 0, 2) = -x3; at(M, 1, 2) = x2;  at(M, 2, 2) = -x1; at(M, 3, 2) = x0;
}

}  // namespace

MBS_BodyCommons::MBS_BodyCommons(MBS_Body* body)
    : body(body),
      bodyIndex(body ? body->bodyIndex : 0),
      e0(0.0), e1(0.0), e2(0.0), e3(0.0),
      e0x2(0.0), e1x2(0.0), e2x2(0.0), e3x2(0.0),
      e0e0(0.0), e0e1(0.0), e0e2(0.0), e0e3(0.0), e1e1(0.0),
      e1e2(0.0), e1e3(0.0), e2e2(0.0), e2e3(0.0), e3e3(0.0),
      ed0(0.0), ed1(0.0), ed2(0.0), ed3(0.0),
      ed0x2(0.0), ed1x2(0.0), ed2x2(0.0), ed3x2(0.0),
      Gbar2(3, 4, 0.0),
      G2(3, 4, 0.0),
      Gbar2T(4, 3, 0.0),
      GbarEd2T(4, 3, 0.0),
      GbarEd2(3, 4, 0.0),
      omegaBar(3, 0.0),
      omegaBarTilde(3, 0.0),
      Gbar2TOmegaBarTilde(4, 3, 0.0),
      A(3, 3, 0.0),
      AT(3, 3, 0.0) {}

MBS_BodyCommons::~MBS_BodyCommons() = default;

void MBS_BodyCommons::readEulerParameters(MBS_ModelPhysicalDofVector* q) {
  const double* e = q->rotationalViews[bodyIndex]->data;
  e0 = e[0];
  e1 = e[1];
  e2 = e[2];
  e3 = e[3];
  e0x2 = 2.0 * e0;
  e1x2 = 2.0 * e1;
  e2x2 = 2.0 * e2;
  e3x2 = 2.0 * e3;
  e0e0 = e0 * e0;
  e0e1 = e0 * e1;
  e0e2 = e0 * e2;
  e0e3 = e0 * e3;
  e1e1 = e1 * e1;
  e1e2 = e1 * e2;
  e1e3 = e1 * e3;
  e2e2 = e2 * e2;
  e2e3 = e2 * e3;
  e3e3 = e3 * e3;
}

void MBS_BodyCommons::writeRotationMatrix() {
  // A = [1 - 2(e2e2 + e3e3), 2(e1e2 - e0e3), 2(e1e3 + e0e2);
  //      2(e1e2 + e0e3), 1 - 2(e1e1 + e3e3), 2(e2e3 - e0e1);
  //      2(e1e3 - e0e2), 2(e2e3 + e0e1), 1 - 2(e1e1 + e2e2)]
  at(A, 0, 0) = 1.0 - 2.0 * (e2e2 + e3e3);
  at(A, 1, 0) = 2.0 * (e1e2 + e0e3);
  at(A, 2, 0) = 2.0 * (e1e3 - e0e2);
  at(A, 0, 1) = 2.0 * (e1e2 - e0e3);
  at(A, 1, 1) = 1.0 - 2.0 * (e1e1 + e3e3);
  at(A, 2, 1) = 2.0 * (e2e3 + e0e1);
  at(A, 0, 2) = 2.0 * (e1e3 + e0e2);
  at(A, 1, 2) = 2.0 * (e2e3 - e0e1);
  at(A, 2, 2) = 1.0 - 2.0 * (e1e1 + e2e2);
}

void MBS_BodyCommons::update(MBS_BodyParameter* /*parameter*/, double /*t*/,
                             MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
                             MBS_ModelPhysicalDofVector* /*qdd*/) {
  readEulerParameters(q);
  if (qd) {
    const double* ed = qd->rotationalViews[bodyIndex]->data;
    ed0 = ed[0];
    ed1 = ed[1];
    ed2 = ed[2];
    ed3 = ed[3];
  } else {
    ed0 = ed1 = ed2 = ed3 = 0.0;
  }
  ed0x2 = 2.0 * ed0;
  ed1x2 = 2.0 * ed1;
  ed2x2 = 2.0 * ed2;
  ed3x2 = 2.0 * ed3;

  // 2*Gbar(e), its transpose, 2*G(e), 2*Gbar(ed) and its transpose
  writeGbar(Gbar2, e0x2, e1x2, e2x2, e3x2);
  writeGbarTransposed(Gbar2T, e0x2, e1x2, e2x2, e3x2);
  at(G2, 0, 0) = -e1x2; at(G2, 0, 1) = e0x2;  at(G2, 0, 2) = -e3x2; at(G2, 0, 3) = e2x2;
  at(G2, 1, 0) = -e2x2; at(G2, 1, 1) = e3x2;  at(G2, 1, 2) = e0x2;  at(G2, 1, 3) = -e1x2;
  at(G2, 2, 0) = -e3x2; at(G2, 2, 1) = -e2x2; at(G2, 2, 2) = e1x2;  at(G2, 2, 3) = e0x2;
  writeGbarTransposed(GbarEd2T, ed0x2, ed1x2, ed2x2, ed3x2);
  writeGbar(GbarEd2, ed0x2, ed1x2, ed2x2, ed3x2);

  // omegaBar = 2*Gbar(e)*ed
  double* w = omegaBar.data;
  w[0] = 2.0 * (-e1 * ed0 + e0 * ed1 + e3 * ed2 - e2 * ed3);
  w[1] = 2.0 * (-e2 * ed0 - e3 * ed1 + e0 * ed2 + e1 * ed3);
  w[2] = 2.0 * (-e3 * ed0 + e2 * ed1 - e1 * ed2 + e0 * ed3);

  // omegaBarTilde = [0, -w3, w2; w3, 0, -w1; -w2, w1, 0]
  at(omegaBarTilde, 0, 0) = 0.0;   at(omegaBarTilde, 0, 1) = -w[2]; at(omegaBarTilde, 0, 2) = w[1];
  at(omegaBarTilde, 1, 0) = w[2];  at(omegaBarTilde, 1, 1) = 0.0;   at(omegaBarTilde, 1, 2) = -w[0];
  at(omegaBarTilde, 2, 0) = -w[1]; at(omegaBarTilde, 2, 1) = w[0];  at(omegaBarTilde, 2, 2) = 0.0;

  // Gbar2TOmegaBarTilde = (2*Gbar(e))^T * omegaBarTilde
  const double* gT = Gbar2T.data;         // 4 x 3
  const double* wT = omegaBarTilde.data;  // 3 x 3
  double* gw = Gbar2TOmegaBarTilde.data;  // 4 x 3
  for (unsigned i = 0; i < 4; ++i) {
    for (unsigned j = 0; j < 3; ++j) {
      double sum = 0.0;
      for (unsigned k = 0; k < 3; ++k) sum += gT[i + 4 * k] * wT[k + 3 * j];
      gw[i + 4 * j] = sum;
    }
  }

  writeRotationMatrix();
  // AT = A^T
  const double* a = A.data;
  double* aT = AT.data;
  for (unsigned j = 0; j < 3; ++j)
    for (unsigned i = 0; i < 3; ++i) aT[j + 3 * i] = a[i + 3 * j];
}

void MBS_BodyCommons::updateRotationMatrix(MBS_ModelPhysicalDofVector* q) {
  readEulerParameters(q);
  writeRotationMatrix();
}

void MBS_BodyCommons::updateForJacobian(MBS_BodyParameter* /*parameter*/, double /*t*/,
                                        MBS_ModelPhysicalDofVector* /*q*/,
                                        MBS_ModelPhysicalDofVector* /*qd*/,
                                        MBS_ModelPhysicalDofVector* /*qdd*/) {}
