/*
 * Keeps the constraint rows in one owned block and lays non-owning views over it, for the inner
 * part, the external part and each body or constraint. The constructors and adaptStructureToModel
 * reduce their input to two lists of row counts, from which allocateAllFields lays out block and
 * views. A rebuild destroys the old fields first, so view pointers fetched earlier become invalid.
 * Assignment copies values only and leaves the layout alone.
 */
#include "MBS_ModelConstraintDofVector.h"

#include <algorithm>

#include "MBM_DenseStandAloneVector.h"
#include "MBM_DenseSubVector.h"
#include "MBS_Model.h"

namespace {

// A null view counts as 0 rows, which lets the copy constructor turn views back into counts.
unsigned viewSize(const MBM_DenseSubVector* view) { return view != nullptr ? view->size : 0u; }

}  // namespace

MBS_ModelConstraintDofVector::MBS_ModelConstraintDofVector()
    : wholeVector(nullptr), innerView(nullptr), externalView(nullptr), model(nullptr) {
  allocateAllFields({1}, {1});
}

MBS_ModelConstraintDofVector::MBS_ModelConstraintDofVector(MBS_Model* m)
    : wholeVector(nullptr), innerView(nullptr), externalView(nullptr), model(m) {
  // The counts are asked from the model right away, so its bodies and constraints must already be
  // built. A null model gives empty lists and hence no storage.
  std::vector<unsigned> inner, external;
  countsFromModel(m, inner, external);
  allocateAllFields(inner, external);
}

MBS_ModelConstraintDofVector::MBS_ModelConstraintDofVector(const std::vector<unsigned>& inner,
                                                           const std::vector<unsigned>& external)
    : wholeVector(nullptr), innerView(nullptr), externalView(nullptr), model(nullptr) {
  allocateAllFields(inner, external);
}

MBS_ModelConstraintDofVector::MBS_ModelConstraintDofVector(
    const MBS_ModelConstraintDofVector& other)
    : MBS_ModelDofVector(other),
      wholeVector(nullptr),
      innerView(nullptr),
      externalView(nullptr),
      model(nullptr) {
  // The views of other point into its own storage, so only their sizes are taken and new views are
  // built. External views of 2 rows, null and 3 rows give the counts {2, 0, 3}.
  std::vector<unsigned> inner, external;
  for (const MBM_DenseSubVector* view : other.innerViews) inner.push_back(viewSize(view));
  for (const MBM_DenseSubVector* view : other.externalViews) external.push_back(viewSize(view));
  allocateAllFields(inner, external);
  *this = other;
}

MBS_ModelConstraintDofVector& MBS_ModelConstraintDofVector::operator=(
    const MBS_ModelConstraintDofVector& other) {
  if (this == &other || wholeVector == nullptr || other.wholeVector == nullptr) return *this;
  // values only; never more than the source holds
  const unsigned n = std::min(wholeVector->size, other.wholeVector->size);
  // Values go by position, whatever the split into inner and external rows. With 5 rows here and 3
  // in other, the last two keep their old values.
  std::copy(other.wholeVector->data, other.wholeVector->data + n, wholeVector->data);
  return *this;
}

MBS_ModelConstraintDofVector::~MBS_ModelConstraintDofVector() { destroyAllFieldsAndSetToNULL(); }

void MBS_ModelConstraintDofVector::adaptStructureToModel(MBS_Model* m) {
  std::vector<unsigned> inner, external;
  countsFromModel(m, inner, external);
  // The new block does not take over the old values.
  destroyAllFieldsAndSetToNULL();
  allocateAllFields(inner, external);
}

void MBS_ModelConstraintDofVector::adaptStructureToModel(unsigned nBodies, unsigned nConstraints,
                                                         unsigned* inner, unsigned* external) {
  // A null count array stands for all zeros: two bodies with a null inner give {0, 0} and so no
  // inner rows.
  std::vector<unsigned> in(nBodies, 0u), ex(nConstraints, 0u);
  for (unsigned i = 0; i < nBodies && inner != nullptr; ++i) in[i] = inner[i];
  for (unsigned j = 0; j < nConstraints && external != nullptr; ++j) ex[j] = external[j];
  destroyAllFieldsAndSetToNULL();
  allocateAllFields(in, ex);
}

unsigned MBS_ModelConstraintDofVector::getNumOfInternalConstraints() const {
  return viewSize(innerView);
}

unsigned MBS_ModelConstraintDofVector::getNumOfExternalConstraints() const {
  return viewSize(externalView);
}

unsigned MBS_ModelConstraintDofVector::getNumOfConstraints() const {
  return wholeVector != nullptr ? wholeVector->size : 0u;
}

void MBS_ModelConstraintDofVector::countsFromModel(MBS_Model* m, std::vector<unsigned>& inner,
                                                   std::vector<unsigned>& external) const {
  // The lists stay empty, and allocateAllFields then allocates nothing.
  if (m == nullptr) return;
  const unsigned nBodies = m->getNumOfBodies();
  const unsigned nConstraints = m->getNumOfExternalConstraints();
  for (unsigned i = 0; i < nBodies; ++i) inner.push_back(m->getNumOfInnerConstraintDofOfBody(i));
  for (unsigned j = 0; j < nConstraints; ++j)
    external.push_back(m->getNumOfConstraintDofOfConstraint(j));
}

std::string MBS_ModelConstraintDofVector::rowIdentifier(unsigned r) const {
  // A non-null external view also implies that wholeVector exists, which offsetOf relies on.
  if (model == nullptr || externalView == nullptr) return "";
  // the external views lie in constraint order from offset I on
  auto offsetOf = [this](const MBM_DenseSubVector* view) {
    return static_cast<unsigned>(view->data - wholeVector->data);
  };
  // With 2 inner rows and external counts {3, 2}, the views start at 2 and 5; r = 3 becomes row 5
  // and finds the second constraint.
  const unsigned row = r + offsetOf(externalView);
  for (std::size_t j = 0; j < externalViews.size(); ++j) {
    const MBM_DenseSubVector* view = externalViews[j];
    // The lower bound is tested first because the unsigned difference would wrap around for a row
    // before the view.
    if (view != nullptr && row >= offsetOf(view) && row - offsetOf(view) < view->size)
      return model->getConstraintID(static_cast<unsigned>(j));
  }
  return "";
}

// Expects the fields to be null and empty, as after construction or destroyAllFieldsAndSetToNULL;
// an existing block would otherwise leak.
void MBS_ModelConstraintDofVector::allocateAllFields(const std::vector<unsigned>& inner,
                                                     const std::vector<unsigned>& external) {
  unsigned I = 0, E = 0;
  for (unsigned n : inner) I += n;
  for (unsigned m : external) E += m;
  if (I + E == 0) return;
  wholeVector = new MBM_DenseStandAloneVector(I + E);

  // reserved in full, so that the views never move: the two parts and one per non-empty entry
  std::size_t views = (I > 0) + (E > 0);
  // Inner {1, 1} and external {3, 0, 2} need 6 views: two parts, two bodies and two non-empty
  // constraints. With too small a count, emplace_back could reallocate viewStore and leave the
  // pointers already handed out dangling.
  for (unsigned n : inner) views += n > 0;
  for (unsigned m : external) views += m > 0;
  viewStore.reserve(views);
  innerViews.reserve(I > 0 ? inner.size() : 0);
  externalViews.reserve(E > 0 ? external.size() : 0);
  auto view = [this](unsigned length, unsigned offset) {
    viewStore.emplace_back(length, offset, *wholeVector);
    return &viewStore.back();
  };
  // inner rows first, body by body
  if (I > 0) {
    innerView = view(I, 0);
    unsigned o = 0;
    for (unsigned n : inner) {
      // The null entry keeps the index in the list equal to the body index.
      innerViews.push_back(n > 0 ? view(n, o) : nullptr);
      o += n;
    }
  }
  // then the external rows, constraint by constraint
  if (E > 0) {
    externalView = view(E, I);
    // Offsets count from the start of the whole block. In the example above the external views
    // start at 2 and 5, with null between them.
    unsigned o = I;
    for (unsigned m : external) {
      // rowIdentifier uses the position in this list as the constraint index, so empty constraints
      // need their null entry too.
      externalViews.push_back(m > 0 ? view(m, o) : nullptr);
      o += m;
    }
  }
}

// Also works for a vector without rows, since deleting null does nothing. Swapping with empty
// temporaries releases the memory, which clear() need not do, and the views go before the block
// they refer to.
void MBS_ModelConstraintDofVector::destroyAllFieldsAndSetToNULL() {
  std::vector<MBM_DenseSubVector*>().swap(innerViews);
  std::vector<MBM_DenseSubVector*>().swap(externalViews);
  std::vector<MBM_DenseSubVector>().swap(viewStore);
  delete wholeVector;
  innerView = nullptr;
  externalView = nullptr;
  wholeVector = nullptr;
}
