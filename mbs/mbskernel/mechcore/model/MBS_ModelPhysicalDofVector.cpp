/*
 * Lays out the coordinates of all bodies in one contiguous vector and builds the per-body windows
 * into it. The constructors and both rebuild methods reduce their input to three lists of counts,
 * which allocateAllFields turns into storage and views. That method appends to the view lists, so
 * a rebuild has to run destroyAllFieldsAndSetToNULL first. Any view pointer taken before a rebuild
 * is dangling afterwards.
 */
#include "MBS_ModelPhysicalDofVector.h"

#include <algorithm>

#include "MBM_DenseStandAloneVector.h"
#include "MBM_DenseSubVector.h"
#include "MBS_Model.h"

namespace {

unsigned countAt(const std::vector<unsigned>& counts, std::size_t i) {
  return i < counts.size() ? counts[i] : 0u;
}

unsigned viewSize(const MBM_DenseSubVector* view) { return view != nullptr ? view->size : 0u; }

}  // namespace

MBS_ModelPhysicalDofVector::MBS_ModelPhysicalDofVector() : wholeVector(nullptr) {
  // Gives 7 values: translations at 0 to 2, Euler parameters at 3 to 6, and a null flexible view.
  allocateAllFields({3}, {4}, {0});
}

MBS_ModelPhysicalDofVector::MBS_ModelPhysicalDofVector(MBS_Model* model) : wholeVector(nullptr) {
  std::vector<unsigned> trans, rot, flex;
  countsFromModel(model, trans, rot, flex);
  allocateAllFields(trans, rot, flex);
}

MBS_ModelPhysicalDofVector::MBS_ModelPhysicalDofVector(const std::vector<unsigned>& trans,
                                                       const std::vector<unsigned>& rot,
                                                       const std::vector<unsigned>& flex)
    : wholeVector(nullptr) {
  allocateAllFields(trans, rot, flex);
}

MBS_ModelPhysicalDofVector::MBS_ModelPhysicalDofVector(const MBS_ModelPhysicalDofVector& other)
    : MBS_ModelDofVector(other), wholeVector(nullptr) {
  std::vector<unsigned> trans, rot, flex;
  // The counts are not stored anywhere; they are recovered from the view lengths, a null view
  // counting as 0.
  for (std::size_t i = 0; i < other.bodyViews.size(); ++i) {
    trans.push_back(viewSize(other.translationalViews[i]));
    rot.push_back(viewSize(other.rotationalViews[i]));
    flex.push_back(viewSize(other.flexibleViews[i]));
  }
  // The structure has to exist before the assignment below, which fills an existing whole vector
  // and never allocates one.
  allocateAllFields(trans, rot, flex);
  *this = other;
}

MBS_ModelPhysicalDofVector& MBS_ModelPhysicalDofVector::operator=(
    const MBS_ModelPhysicalDofVector& other) {
  if (this == &other || wholeVector == nullptr || other.wholeVector == nullptr) return *this;
  // values only; never more than the source holds
  const unsigned n = std::min(wholeVector->size, other.wholeVector->size);
  // With 14 values here and 7 in the source, the first 7 are overwritten and the last 7 keep what
  // they held.
  std::copy(other.wholeVector->data, other.wholeVector->data + n, wholeVector->data);
  return *this;
}

MBS_ModelPhysicalDofVector::~MBS_ModelPhysicalDofVector() { destroyAllFieldsAndSetToNULL(); }

void MBS_ModelPhysicalDofVector::adaptStructureToModel(MBS_Model* model) {
  std::vector<unsigned> trans, rot, flex;
  // A null model leaves the three lists empty, which ends in a whole vector of length 0 without
  // views.
  countsFromModel(model, trans, rot, flex);
  destroyAllFieldsAndSetToNULL();
  allocateAllFields(trans, rot, flex);
}

void MBS_ModelPhysicalDofVector::adaptStructureToModel(unsigned nBodies, unsigned, unsigned,
                                                       unsigned* trans, unsigned* rot,
                                                       unsigned* flex) {
  // The arrays are copied before anything is torn down; a null array counts as 0 for every body.
  std::vector<unsigned> t(nBodies, 0u), r(nBodies, 0u), f(nBodies, 0u);
  for (unsigned i = 0; i < nBodies; ++i) {
    if (trans != nullptr) t[i] = trans[i];
    if (rot != nullptr) r[i] = rot[i];
    if (flex != nullptr) f[i] = flex[i];
  }
  destroyAllFieldsAndSetToNULL();
  allocateAllFields(t, r, f);
}

unsigned MBS_ModelPhysicalDofVector::getNumOfDof() const {
  return wholeVector != nullptr ? wholeVector->size : 0u;
}

void MBS_ModelPhysicalDofVector::countsFromModel(MBS_Model* model, std::vector<unsigned>& trans,
                                                 std::vector<unsigned>& rot,
                                                 std::vector<unsigned>& flex) const {
  if (model == nullptr) return;
  const unsigned n = model->getNumOfBodies();
  for (unsigned i = 0; i < n; ++i) {
    trans.push_back(model->getNumOfTransDofOfBody(i));
    rot.push_back(model->getNumOfRotDofOfBody(i));
    flex.push_back(model->getNumOfFlexDofOfBody(i));
  }
}

void MBS_ModelPhysicalDofVector::allocateAllFields(const std::vector<unsigned>& trans,
                                                   const std::vector<unsigned>& rot,
                                                   const std::vector<unsigned>& flex) {
  const std::size_t nBodies = trans.size();
  // n = sum over bodies of (t + r + f); the whole vector exists also for n = 0
  unsigned n = 0;
  // The translational list sets the body count: missing entries of the other two lists count as 0,
  // surplus ones are ignored.
  for (std::size_t i = 0; i < nBodies; ++i) n += trans[i] + countAt(rot, i) + countAt(flex, i);
  wholeVector = new MBM_DenseStandAloneVector(n);

  // reserved in full, so that the views never move: a body view and one per non-empty group
  std::size_t views = nBodies;
  for (std::size_t i = 0; i < nBodies; ++i)
    views += (trans[i] > 0) + (countAt(rot, i) > 0) + (countAt(flex, i) > 0);
  // The lists keep raw pointers into viewStore, so growth beyond this capacity would leave them
  // dangling. A new kind of view must be added to the count above as well.
  viewStore.reserve(views);
  for (std::vector<MBM_DenseSubVector*>* list :
       {&bodyViews, &translationalViews, &rotationalViews, &flexibleViews})
    list->reserve(nBodies);
  auto view = [this](unsigned length, unsigned offset) {
    viewStore.emplace_back(length, offset, *wholeVector);
    return &viewStore.back();
  };
  unsigned o = 0;
  // For bodies (3, 4, 0) and (3, 4, 6) the length is 20. The second body starts at o = 7, with
  // translations at 7 to 9, Euler parameters at 10 to 13 and modal coordinates at 14 to 19.
  for (std::size_t i = 0; i < nBodies; ++i) {
    const unsigned t = trans[i], r = countAt(rot, i), f = countAt(flex, i);
    // A body without coordinates still gets a view of length 0, and an empty group gets a null
    // entry, so all four lists stay parallel and share the body index.
    bodyViews.push_back(view(t + r + f, o));
    translationalViews.push_back(t > 0 ? view(t, o) : nullptr);
    rotationalViews.push_back(r > 0 ? view(r, o + t) : nullptr);
    flexibleViews.push_back(f > 0 ? view(f, o + t + r) : nullptr);
    o += t + r + f;
  }
}

// Goes from the pointers to the views to the values, so nothing outlives what it refers to.
// Swapping with a temporary also releases the capacity, which clear() need not do.
void MBS_ModelPhysicalDofVector::destroyAllFieldsAndSetToNULL() {
  for (std::vector<MBM_DenseSubVector*>* list :
       {&bodyViews, &translationalViews, &rotationalViews, &flexibleViews})
    std::vector<MBM_DenseSubVector*>().swap(*list);
  std::vector<MBM_DenseSubVector>().swap(viewStore);
  delete wholeVector;
  wholeVector = nullptr;
}
