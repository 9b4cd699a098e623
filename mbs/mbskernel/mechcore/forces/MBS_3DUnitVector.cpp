#include "MBS_3DUnitVector.h"

#include <cmath>

#include "MBM_DenseMatrix.h"
#include "MBM_DenseSubVector.h"
#include "MBM_GeneralDenseMatrix.h"
#include "MBS_Body.h"
#include "MBS_ModelPhysicalDofVector.h"

namespace {

const double* viewData(const std::vector<MBM_DenseSubVector*>& views, unsigned b, unsigned n) {
  if (b >= views.size() || views[b] == nullptr || views[b]->data == nullptr) return nullptr;
  return views[b]->size >= n ? views[b]->data : nullptr;
}

}  // namespace

MBS_3DUnitVector::MBS_3DUnitVector() : direction(3, 0.0), norm(0.0), productWorkspace() {}

MBS_3DUnitVector::~MBS_3DUnitVector() = default;

bool MBS_3DUnitVector::getUnitVector(MBS_ModelPhysicalDofVector*, MBS_ModelPhysicalDofVector*,
                                     MBM_DenseVector*) {
  return true;
}

void MBS_3DUnitVector::getUnitVector_q(MBS_ModelPhysicalDofVector*, MBS_ModelPhysicalDofVector*,
                                       unsigned, MBM_DenseMatrix*) {}

void MBS_3DUnitVector::getUnitVector_qd(MBS_ModelPhysicalDofVector*, MBS_ModelPhysicalDofVector*,
                                        unsigned, MBM_DenseMatrix* out) {
  setZero(out);
}

bool MBS_3DUnitVector::isUnitNorm() const { return std::fabs(1.0 - norm) < 1e-5; }

void MBS_3DUnitVector::setZero(MBM_DenseMatrix* out) {
  if (out == nullptr) return;
  for (unsigned j = 0; j < out->numCols; ++j)
    for (unsigned i = 0; i < out->numRows; ++i) out->setValue(i, j, 0.0);
}

void MBS_3DUnitVector::toLocalPoint(const MBS_Body* body, const double* point, double* u) {
  // u = A0^T (point - r0)
  const double* A0 = body->A0.data;
  const double* r0 = body->r0.data;
  const double d[3] = {point[0] - r0[0], point[1] - r0[1], point[2] - r0[2]};
  for (unsigned i = 0; i < 3; ++i)
    u[i] = A0[3 * i] * d[0] + A0[3 * i + 1] * d[1] + A0[3 * i + 2] * d[2];
}

const double* MBS_3DUnitVector::translationalData(const MBS_ModelPhysicalDofVector* q, unsigned b) {
  return q == nullptr ? nullptr : viewData(q->translationalViews, b, 3);
}

const double* MBS_3DUnitVector::rotationalData(const MBS_ModelPhysicalDofVector* q, unsigned b) {
  return q == nullptr ? nullptr : viewData(q->rotationalViews, b, 4);
}

void MBS_3DUnitVector::lineOfSightDerivative(const double* d, double s, const double* Ju,
                                             MBM_GeneralDenseMatrix* inverseLength,
                                             MBM_GeneralDenseMatrix* outerProduct,
                                             MBM_GeneralDenseMatrix* projection,
                                             MBM_GeneralDenseMatrix* pointJacobian,
                                             MBM_DenseMatrix* out) {
  const double l2 = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
  const double inv = std::pow(l2, -0.5);
  const double inv3 = std::pow(l2, -1.5);
  double* I = inverseLength->data;
  double* O = outerProduct->data;
  double* P = projection->data;
  double* J = pointJacobian->data;
  // projection = I/l - d d^T/l^3 = (I - e e^T)/l
  for (unsigned i = 0; i < 3; ++i) I[i + 3 * i] = inv;
  for (unsigned j = 0; j < 3; ++j) {
    for (unsigned i = 0; i < 3; ++i) {
      O[i + 3 * j] = d[i] * d[j] * inv3;
      P[i + 3 * j] = I[i + 3 * j] - O[i + 3 * j];
    }
  }
  // pointJacobian = s [I | Ju]
  for (unsigned i = 0; i < 3; ++i) J[i + 3 * i] = s;
  for (unsigned k = 0; k < 12; ++k) J[9 + k] = s * Ju[k];
  // out = projection * pointJacobian
  for (unsigned j = 0; j < 7; ++j) {
    for (unsigned i = 0; i < 3; ++i) {
      const double x = P[i] * J[3 * j] + P[i + 3] * J[3 * j + 1] + P[i + 6] * J[3 * j + 2];
      out->setValue(i, j, x);
    }
  }
}
