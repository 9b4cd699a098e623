#pragma once

// Views and places in the whole vectors that the files of MBS_InternalModel share.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "MBM_DenseStandAloneMatrix.h"
#include "MBM_DenseSubVector.h"
#include "MBS_ModelConstraintDofVector.h"
#include "MBS_ModelPhysicalDofVector.h"

namespace {

// coordinate groups of a body: translations, Euler parameters, modal coordinates
enum { T = 0, R = 1, F = 2 };

inline void setToZero(MBM_DenseVector* v) {
  if (v != nullptr && v->data != nullptr) std::fill(v->data, v->data + v->size, 0.0);
}

// group k of body b in v, or null
inline MBM_DenseSubVector* part(MBS_ModelPhysicalDofVector* v, unsigned b, unsigned k) {
  const std::vector<MBM_DenseSubVector*>& views =
      k == T ? v->translationalViews : (k == R ? v->rotationalViews : v->flexibleViews);
  return b < views.size() ? views[b] : nullptr;
}

// y += op(B) x when the block and both parts exist
inline void addProduct(const MBM_DenseStandAloneMatrix* B, const MBM_DenseVector* x,
                       MBM_DenseVector* y, bool transposed) {
  if (B == nullptr || x == nullptr || y == nullptr) return;
  B->matVecMult(*x, *y, transposed, 1.0, 1.0);
}

// the place of view inside whole, or false when the view lies outside it
inline bool placeIn(const MBM_DenseVector* view, const MBM_DenseVector* whole, unsigned* start) {
  if (view == nullptr || whole == nullptr || view->data < whole->data ||
      view->data + view->size > whole->data + whole->size)
    return false;
  *start = static_cast<unsigned>(view->data - whole->data);
  return true;
}

// the place in v's whole vector of group kind (T or R) of body b when the group has n entries
inline bool placeGroup(const MBS_ModelPhysicalDofVector* v, unsigned b, unsigned kind, unsigned n,
                       unsigned* start) {
  const std::vector<MBM_DenseSubVector*>& views =
      kind == T ? v->translationalViews : v->rotationalViews;
  return b < views.size() && views[b] != nullptr && views[b]->size == n &&
         placeIn(views[b], v->wholeVector, start);
}

// the slot of terms in store; false when they lie elsewhere
template <class Terms>
inline bool slotIn(const std::vector<Terms>& store, const Terms* terms, unsigned* slot) {
  const auto at = reinterpret_cast<std::uintptr_t>(terms);
  const auto first = reinterpret_cast<std::uintptr_t>(store.data());
  if (store.empty() || at < first || at >= first + store.size() * sizeof(Terms)) return false;
  *slot = static_cast<unsigned>((at - first) / sizeof(Terms));
  return true;
}

// the place in v's whole vector of constraint index's row when the constraint has one row
inline bool placeSingleRow(const MBS_ModelConstraintDofVector* v, unsigned index, unsigned* row) {
  return index < v->externalViews.size() && v->externalViews[index] != nullptr &&
         v->externalViews[index]->size == 1 &&
         placeIn(v->externalViews[index], v->wholeVector, row);
}

// The first coordinates of a two-body lock's bodies b1, b2 by place(b, kind, count, &start):
// a translational lock reads each body's translations followed by its Euler parameters
// (first at the translations), a rotational lock the Euler parameters; e1, e2 get the places
// of the Euler parameters.
template <class Place>
inline bool placeLockBodies(bool translational, unsigned b1, unsigned b2, Place place,
                            unsigned* first1, unsigned* first2, unsigned* e1, unsigned* e2) {
  if (!place(b1, R, 4u, e1) || !place(b2, R, 4u, e2)) return false;
  if (!translational) {
    *first1 = *e1;
    *first2 = *e2;
    return true;
  }
  return place(b1, T, 3u, first1) && place(b2, T, 3u, first2) && *e1 == *first1 + 3 &&
         *e2 == *first2 + 3;
}

}  // namespace
