#include "MBS_GravityForce.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "IO_DataModelBlock.h"
#include "MBM_DenseSubVector.h"
#include "MBS_Body.h"
#include "MBS_InternalModel.h"
#include "MBS_ModelPhysicalDofVector.h"

namespace {

const double pi = 3.14159265358979323846;

}  // namespace

MBS_GravityForce::MBS_GravityForce(IO_DataModelBlock* block, MBS_Model* owner)
    : MBS_Force(block, owner),
      gravityAcceleration(3, 0.0),
      activationTime(0.0),
      piOverActivationTime(0.0) {
  if (block == nullptr) return;
  block->getValue("GravityAccVector", gravityAcceleration.data, IO_DOUBLE_VECTOR_3);
  if (block->hasKey("ActivationTime")) block->getValue("ActivationTime", &activationTime);
  // pi / T, +inf for T = 0
  piOverActivationTime =
      activationTime != 0.0 ? pi / activationTime : std::numeric_limits<double>::infinity();
  if (block->isErrorOccured()) appendErrorString(block->getErrorString());
  if (isErrorOccured()) return;

  if (owner == nullptr || !MBS_hasClassName<MBS_InternalModel>(*owner, "MBS_InternalModel")) return;
  const MBS_InternalModel* model = static_cast<const MBS_InternalModel*>(owner);
  const unsigned n = model->getNumOfBodies();
  // sized once: the entries point into the weights
  weights.assign(3 * std::size_t{n}, 0.0);
  bodyGravityForces.reserve(n);
  for (unsigned i = 0; i < n; ++i) {
    // m_i g
    const double m = model->bodies[i] != nullptr ? model->bodies[i]->getMass() : 0.0;
    double* weight = weights.data() + 3 * std::size_t{i};
    for (unsigned k = 0; k < 3; ++k) weight[k] = m * gravityAcceleration.data[k];
    bodyGravityForces.push_back(weight);
  }
}

MBS_GravityForce::~MBS_GravityForce() = default;

double MBS_GravityForce::getRunInFactor(double t) const {
  // no run-in for T <= 0: full weight at once, also before t = 0
  if (!(activationTime > 0.0)) return 1.0;
  // s = 0.5 - 0.5 cos(pi t / T) while t < T
  if (activationTime > t) return 0.5 - 0.5 * std::cos(t * piOverActivationTime);
  return 1.0;
}

void MBS_GravityForce::addExternalForces(double t, MBS_ModelPhysicalDofVector*,
                                         MBS_ModelPhysicalDofVector*, MBS_ModelPhysicalDofVector*,
                                         MBS_ModelPhysicalDofVector* out) {
  if (out == nullptr) return;
  const double s = getRunInFactor(t);
  // no weight yet: out unchanged
  if (s == 0.0) return;
  const std::size_t n = std::min(bodyGravityForces.size(), out->translationalViews.size());
  if (weights.size() == 3 * bodyGravityForces.size() && fitsLayout(out)) {
    // the same sums straight from the weights and the whole vector
    const double* w = weights.data();
    double* values = out->wholeVector->data;
    for (std::size_t i = 0; i < n; ++i, w += 3) {
      double* o = values + firstTranslation[i];
      for (unsigned k = 0; k < 3; ++k) o[k] = s * w[k] + o[k];
    }
    return;
  }
  for (std::size_t i = 0; i < n; ++i) {
    MBM_DenseSubVector* view = out->translationalViews[i];
    if (view == nullptr || view->data == nullptr || view->size < 3) continue;
    // out.t_i = s m_i g + out.t_i
    const double* w = bodyGravityForces[i];
    double* o = view->data;
    for (unsigned k = 0; k < 3; ++k) o[k] = s * w[k] + o[k];
  }
}

bool MBS_GravityForce::fitsLayout(const MBS_ModelPhysicalDofVector* out) {
  const MBM_DenseStandAloneVector* whole = out->wholeVector;
  if (whole == nullptr || whole->data == nullptr) return false;
  const std::vector<MBM_DenseSubVector*>& views = out->translationalViews;
  const std::size_t n = std::min(bodyGravityForces.size(), views.size());
  // a vector of the last layout: its size, its body count and the first and last weighed
  // body where they were
  auto startOf = [whole](const MBM_DenseSubVector* view) -> long {
    if (view == nullptr || view->data == nullptr || view->size < 3) return -1;
    const long first = static_cast<long>(view->data - whole->data);
    return first >= 0 && first + 3 <= static_cast<long>(whole->size) ? first : -1;
  };
  if (layoutSize == whole->size && layoutBodies == views.size() && firstTranslation.size() == n &&
      (n == 0 || (startOf(views[0]) == firstTranslation[0] &&
                  startOf(views[n - 1]) == firstTranslation[n - 1])))
    return true;
  // the views are windows into the whole vector; every weighed body needs its translations
  firstTranslation.clear();
  layoutSize = 0;
  layoutBodies = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const long first = startOf(views[i]);
    if (first < 0) {
      firstTranslation.clear();
      return false;
    }
    firstTranslation.push_back(static_cast<unsigned>(first));
  }
  layoutSize = whole->size;
  layoutBodies = views.size();
  return true;
}

void MBS_GravityForce::getGravityAcceleration(double* g) const {
  if (g == nullptr) return;
  for (unsigned k = 0; k < 3; ++k) g[k] = gravityAcceleration.data[k];
}
