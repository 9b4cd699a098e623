#include "MBS_ExpressionForceForms.h"

#include "IO_DataModelBlock.h"
#include "MBM_DenseMatrix.h"
#include "MBM_DenseStandAloneVector.h"
#include "MBM_DenseSubVector.h"
#include "MBS_3DUnitVector.h"
#include "MBS_Body.h"
#include "MBS_BodyCommons.h"
#include "MBS_EulerParameterForms.h"
#include "MBS_InternalModel.h"
#include "MBS_Measure.h"
#include "MBS_ModelPhysicalDofVector.h"

namespace {

double* viewData(const std::vector<MBM_DenseSubVector*>& views, unsigned b, unsigned n) {
  if (b >= views.size() || views[b] == nullptr || views[b]->data == nullptr) return nullptr;
  return views[b]->size >= n ? views[b]->data : nullptr;
}

}  // namespace

MBS_InternalModel* MBS_ExpressionForceForms::internalModel(MBS_Model* owner) {
  if (owner == nullptr || owner->getClassName() != "MBS_InternalModel") return nullptr;
  return static_cast<MBS_InternalModel*>(owner);
}

double* MBS_ExpressionForceForms::translationalData(MBS_ModelPhysicalDofVector* v, unsigned b) {
  return v == nullptr ? nullptr : viewData(v->translationalViews, b, 3);
}

double* MBS_ExpressionForceForms::rotationalData(MBS_ModelPhysicalDofVector* v, unsigned b) {
  return v == nullptr ? nullptr : viewData(v->rotationalViews, b, 4);
}

void MBS_ExpressionForceForms::toLocalPoint(const MBS_Body* body, const double* P, double* u) {
  // u = A0^T (P - r0)
  const double* A0 = body->A0.data;
  const double* r0 = body->r0.data;
  const double d[3] = {P[0] - r0[0], P[1] - r0[1], P[2] - r0[2]};
  for (unsigned i = 0; i < 3; ++i)
    u[i] = A0[3 * i] * d[0] + A0[3 * i + 1] * d[1] + A0[3 * i + 2] * d[2];
}

void MBS_ExpressionForceForms::addToPart(double* part, const double* x, double alpha, unsigned n) {
  if (part == nullptr) return;
  for (unsigned i = 0; i < n; ++i) part[i] += alpha * x[i];
}

void MBS_ExpressionForceForms::setVector3(MBM_DenseVector* v, const double* x) {
  if (v == nullptr || v->data == nullptr || v->size < 3) return;
  for (unsigned i = 0; i < 3; ++i) v->data[i] = x != nullptr ? x[i] : 0.0;
}

void MBS_ExpressionForceForms::eulerForceToTorque(const MBS_BodyCommons* commons, const double* Qp,
                                                  double* work, double* torque) {
  const double* A = commons->A.data;
  const double* Gb2 = commons->Gbar2.data;
  // work = 2 Gbar Q_p, torque = 0.25 A work
  for (unsigned i = 0; i < 3; ++i)
    work[i] = Gb2[i] * Qp[0] + Gb2[i + 3] * Qp[1] + Gb2[i + 6] * Qp[2] + Gb2[i + 9] * Qp[3];
  for (unsigned i = 0; i < 3; ++i)
    torque[i] = 0.25 * (A[i] * work[0] + A[i + 3] * work[1] + A[i + 6] * work[2]);
}

void MBS_ExpressionForceForms::pointMap(const double* p, const double* u, double* M) {
  // M = J(p, u)^T
  double J[12];
  MBS_EulerParameterForms::rotatedVectorDerivative(p, u, J);
  for (unsigned i = 0; i < 3; ++i)
    for (unsigned k = 0; k < 4; ++k) M[k + 4 * i] = J[i + 3 * k];
}

void MBS_ExpressionForceForms::leverHessian(const double* u, const double* w, double* K) {
  // M(p, u) w = d(w^T A(p) u)/dp, so K = d^2(w^T A(p) u)/dp^2
  MBS_EulerParameterForms::bilinearHessian(w, u, K);
}

bool MBS_ExpressionForceForms::findModalMeasure(const std::vector<MBS_Measure*>& measures,
                                                std::string* label) {
  for (const MBS_Measure* m : measures) {
    if (m == nullptr) continue;
    for (const MBS_Body* b : m->bodies) {
      if (b != nullptr && b->numFlexDof > 0) {
        *label = m->label;
        return true;
      }
    }
  }
  return false;
}

std::string MBS_ExpressionForceForms::modalMeasureMessage(IO_DataModelBlock* block,
                                                          const std::string& label) {
  return block->getErrorString() + "ERROR: Measure <" + label +
         "> depends on a body with modal coordinates, which force and torque expressions do "
         "not support!\n";
}

void MBS_ExpressionForceForms::measureDependence(const std::vector<MBS_Measure*>& measures,
                                                 unsigned k, bool* needsQ, bool* needsQd) {
  for (const MBS_Measure* m : measures) {
    if (m == nullptr) continue;
    for (const MBS_Body* b : m->bodies) {
      if (b == nullptr || b->bodyIndex != k) continue;
      // level 2 (accelerations) adds no piece
      if (m->derivativeLevel == 0 || m->derivativeLevel == 1) *needsQ = true;
      if (m->derivativeLevel == 1) *needsQd = true;
    }
  }
}

void MBS_ExpressionForceForms::valueGradient(
    const std::vector<MBS_Measure*>& measures, const MBM_DenseStandAloneVector* weights,
    bool velocityLevel, double t, MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
    MBS_ModelPhysicalDofVector* qdd, MBS_ModelConstraintDofVector* lambda, unsigned c,
    MBM_DenseMatrix* measureRow, MBM_DenseMatrix* g) {
  for (unsigned j = 0; j < 7; ++j) g->data[j] = 0.0;
  if (weights == nullptr) return;
  for (unsigned i = 0; i < measures.size() && i < weights->size; ++i) {
    MBS_Measure* m = measures[i];
    if (m == nullptr) continue;
    if (velocityLevel)
      m->getMeasure_qd(t, q, qd, qdd, lambda, c, measureRow);
    else
      m->getMeasure_q(t, q, qd, qdd, lambda, c, measureRow);
    // g += w_i row_i
    const double w = weights->data[i];
    for (unsigned j = 0; j < 7; ++j) g->data[j] += w * measureRow->data[j];
  }
}

std::string MBS_ExpressionForceForms::directionNormWarning(IO_DataModelBlock* block,
                                                           const MBS_3DUnitVector* unit,
                                                           const std::string& key) {
  if (unit == nullptr || unit->isUnitNorm()) return "";
  const std::string kind = unit->getClassName();
  if (kind != "MBS_3DUnitVector_SpaceFixed" && kind != "MBS_3DUnitVector_BodyFixed") return "";
  return block->getErrorString() + "WARNING: Key <" + key +
         "> is not a unit vector (its length differs from 1 by 1e-5 or more), so the element "
         "applies no load! Please check your input file!\n";
}
