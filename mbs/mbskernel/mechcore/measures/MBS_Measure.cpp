/*
 * Supplies the neutral defaults and the guarded data access that concrete measures build on.
 * Unless overridden, evaluation returns the stored value, derivative rows are zeroed and
 * second-derivative blocks are left as they are. A derived measure typically finds its bodies
 * during construction, reads state slices through the null-returning accessors, and calls beginRow
 * before setting single row entries. The checks sit in the accessors and in beginRow and
 * blockFits; the entry writer itself checks nothing.
 */
#include "MBS_Measure.h"

#include "IO_DataModelBlock.h"
#include "MBM_DenseMatrix.h"
#include "MBM_DenseStandAloneMatrix.h"
#include "MBM_DenseSubVector.h"
#include "MBS_Body.h"
#include "MBS_BodyCommons.h"
#include "MBS_InternalModel.h"
#include "MBS_Model.h"
#include "MBS_ModelConstraintDofVector.h"
#include "MBS_ModelPhysicalDofVector.h"

MBS_Measure::MBS_Measure(IO_DataModelBlock* block, MBS_Model* owner)
    : MBS_ModelObject(block, owner), derivativeLevel(0), value(0.0), numOfValues(1) {
  if (block != nullptr && block->isErrorOccured()) appendErrorString(block->getErrorString());
}

MBS_Measure::~MBS_Measure() = default;

double MBS_Measure::evaluate(double, MBS_ModelPhysicalDofVector*, MBS_ModelPhysicalDofVector*,
                             MBS_ModelPhysicalDofVector*, MBS_ModelConstraintDofVector*) {
  return value;
}

void MBS_Measure::getMeasure_q(double, MBS_ModelPhysicalDofVector*, MBS_ModelPhysicalDofVector*,
                               MBS_ModelPhysicalDofVector*, MBS_ModelConstraintDofVector*, unsigned,
                               MBM_DenseMatrix* out) {
  zeroDerivative(out);
}

void MBS_Measure::getMeasure_qd(double, MBS_ModelPhysicalDofVector*, MBS_ModelPhysicalDofVector*,
                                MBS_ModelPhysicalDofVector*, MBS_ModelConstraintDofVector*,
                                unsigned, MBM_DenseMatrix* out) {
  zeroDerivative(out);
}

void MBS_Measure::getMeasure_qdd(double, MBS_ModelPhysicalDofVector*, MBS_ModelPhysicalDofVector*,
                                 MBS_ModelPhysicalDofVector*, MBS_ModelConstraintDofVector*,
                                 unsigned, MBM_DenseMatrix* out) {
  zeroDerivative(out);
}

void MBS_Measure::getMeasure_qdT(double, MBS_ModelPhysicalDofVector*, MBS_ModelPhysicalDofVector*,
                                 MBS_ModelPhysicalDofVector*, MBS_ModelConstraintDofVector*,
                                 unsigned, MBM_DenseMatrix* out) {
  zeroDerivative(out);
}

void MBS_Measure::getMeasure_qTLe_q(double, MBS_ModelPhysicalDofVector*,
                                    MBS_ModelPhysicalDofVector*, MBS_ModelPhysicalDofVector*,
                                    MBS_ModelConstraintDofVector*, unsigned,
                                    MBM_DenseStandAloneMatrix**, unsigned, unsigned) {}

void MBS_Measure::resetTurnCounter() {}

void MBS_Measure::evaluateAtInitialState(MBS_Model* model,
                                         const std::vector<MBS_Measure*>& measures) {
  if (model == nullptr || measures.empty()) return;
  MBS_ModelPhysicalDofVector q(model), qd(model), qdd(model);
  if (q.wholeVector == nullptr || qd.wholeVector == nullptr || qdd.wholeVector == nullptr) return;
  // Accelerations are zeroed here because the model's copy below receives only q and qd.
  for (unsigned i = 0; i < qdd.getNumOfDof(); ++i) qdd.wholeVector->data[i] = 0.0;
  model->copyInitialDataIntoPhysicalDofVector(&q, &qd);
  // The returned number is dropped because evaluate keeps it in value. With null multipliers,
  // firstMultiplier yields 0.0.
  for (MBS_Measure* measure : measures)
    if (measure != nullptr) measure->evaluate(0.0, &q, &qd, &qdd, nullptr);
}

void MBS_Measure::zeroDerivative(MBM_DenseMatrix* out) {
  if (out == nullptr || out->data == nullptr) return;
  for (unsigned i = 0; i < out->numRows; ++i)
    for (unsigned j = 0; j < out->numCols; ++j) out->setValue(i, j, 0.0);
}

MBS_Body* MBS_Measure::findBody(const std::string& id) const {
  // The exact class name guards the static_cast below; an owner reporting another name gives null,
  // just like an absent one.
  if (owner == nullptr || owner->getClassName() != "MBS_InternalModel") return nullptr;
  return static_cast<MBS_InternalModel*>(owner)->getBodyByID(id);
}

// Both lists grow together, so one index addresses a body and its shared state. The body must not
// be null, since it is dereferenced here.
void MBS_Measure::addBody(MBS_Body* body) {
  bodies.push_back(body);
  bodyCommons.push_back(body->commons);
}

void MBS_Measure::toLocalPoint(const MBS_Body* body, const double* location, double* u) const {
  // u = A0^T (location - r0)
  const double* A0 = body->A0.data;
  const double* r0 = body->r0.data;
  // The difference is complete before u is written, so u may be the same array as location. A0 is
  // column-major, so row i of its transpose is A0[3i..3i+2]. With columns (0,1,0), (-1,0,0),
  // (0,0,1) and d = (0,2,0), u becomes (2,0,0).
  const double d[3] = {location[0] - r0[0], location[1] - r0[1], location[2] - r0[2]};
  for (unsigned i = 0; i < 3; ++i)
    u[i] = A0[3 * i] * d[0] + A0[3 * i + 1] * d[1] + A0[3 * i + 2] * d[2];
}

namespace {

const double* viewData(const std::vector<MBM_DenseSubVector*>& views, unsigned b, unsigned n) {
  if (b >= views.size() || views[b] == nullptr || views[b]->data == nullptr) return nullptr;
  // A view longer than n is accepted, and the caller then reads just its first n values; a shorter
  // one counts as absent.
  return views[b]->size >= n ? views[b]->data : nullptr;
}

}  // namespace

const double* MBS_Measure::translationalData(const MBS_ModelPhysicalDofVector* v, unsigned b) {
  return v == nullptr ? nullptr : viewData(v->translationalViews, b, 3);
}

const double* MBS_Measure::rotationalData(const MBS_ModelPhysicalDofVector* v, unsigned b) {
  return v == nullptr ? nullptr : viewData(v->rotationalViews, b, 4);
}

const double* MBS_Measure::flexibleData(const MBS_ModelPhysicalDofVector* v, unsigned b,
                                        unsigned n) {
  return v == nullptr ? nullptr : viewData(v->flexibleViews, b, n);
}

double MBS_Measure::firstMultiplier(const MBS_ModelConstraintDofVector* lambda, unsigned c) {
  // Each gap, from a null vector to an empty view, ends in 0.0, so terms scaled by the multiplier
  // vanish instead of needing a check at the caller.
  if (lambda == nullptr || c >= lambda->externalViews.size()) return 0.0;
  const MBM_DenseSubVector* view = lambda->externalViews[c];
  if (view == nullptr || view->data == nullptr || view->size == 0) return 0.0;
  return view->data[0];
}

bool MBS_Measure::rowFits(const MBM_DenseMatrix* out, unsigned n) {
  return out != nullptr && out->data != nullptr && out->numRows >= 1 && out->numCols >= n;
}

bool MBS_Measure::beginRow(bool ownBody, MBM_DenseMatrix* out, unsigned n) {
  // Zeroing comes before both tests, so a foreign body or a row that is too narrow still leaves
  // zeros behind. For example, a 1 x 5 matrix with n = 7 is cleared and false is returned.
  zeroDerivative(out);
  return ownBody && rowFits(out, n);
}

void MBS_Measure::setRowEntry(MBM_DenseMatrix* out, unsigned j, double x) {
  // Row 0 of column j lies j leading dimensions into the array: entry 5 is data[5] for leading
  // dimension 1, but data[30] for 6. The caller must have checked the width, as beginRow does.
  out->data[j * out->getLeadingDimension()] = x;
}

bool MBS_Measure::blockFits(const MBM_DenseStandAloneMatrix* block, unsigned rows, unsigned cols) {
  // Larger blocks pass as well, so a true result guarantees valid indices only below rows and
  // cols, not an exact shape.
  return block != nullptr && block->data != nullptr && block->numRows >= rows &&
         block->numCols >= cols;
}
