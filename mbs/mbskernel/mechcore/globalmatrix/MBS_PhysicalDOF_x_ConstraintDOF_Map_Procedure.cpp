/*
 * Collects the C_q^T pieces of a model, or their time derivatives, into lists ordered for a
 * physical x constraint cell, and multiplies their transposes with a physical vector. The
 * constructor gathers the pieces first and computes the offsets of bodies and constraints
 * afterwards. multiplyCq walks the external list once and relies on its grouping by ascending
 * constraint index, which gatherPieces produces. A misfit found while gathering clears the valid
 * flag, and multiplyCq then returns without writing.
 */
#include "MBS_PhysicalDOF_x_ConstraintDOF_Map_Procedure.h"

#include <algorithm>
#include <utility>

#include "MBM_DenseStandAloneVector.h"
#include "MBM_DenseSubVector.h"
#include "MBS_Body.h"
#include "MBS_ExtConstraint.h"
#include "MBS_General_CqT.h"
#include "MBS_InternalModel.h"
#include "MBS_Math.h"
#include "MBS_MatrixPieceKind.h"
#include "MBS_ModelConstraintDofVector.h"
#include "MBS_ModelPhysicalDofVector.h"
#include "MBS_PieceMapperUtil.h"

namespace {

// true when every present block of piece has the body's group rows and nEquations columns
bool fitsBody(const MBS_General_CqT* piece, const MBS_Body* body, unsigned nEquations) {
  // A null block passes, but the piece's row counts must still match the body's translational,
  // rotational and flexible counts in that order.
  const unsigned counts[3] = {body->numTransDof, body->numRotDof, body->numFlexDof};
  if (piece->numEquations != nEquations) return false;
  for (unsigned k = 0; k < 3; ++k) {
    if (piece->rowsOfKind[k] != counts[k]) return false;
    const MBM_DenseStandAloneMatrix* block = piece->blocks[k];
    if (block != nullptr && (block->numRows != counts[k] || block->numCols != nEquations))
      return false;
  }
  return true;
}

// y += piece^T x through a temporary of y's length
void addProduct(MBS_Math* math, MBS_General_CqT* piece, MBM_DenseVector* x, MBM_DenseVector* y) {
  // The product is formed apart and then added, so the view keeps the sum of the pieces before it.
  MBM_DenseStandAloneVector temp(y->size, 0.0);
  math->CqTTmultDenseVec(piece, x, &temp);
  for (unsigned i = 0; i < y->size; ++i) y->data[i] += temp.data[i];
}

bool byBody(const std::pair<unsigned, MBS_General_CqT*>& a,
            const std::pair<unsigned, MBS_General_CqT*>& b) {
  return a.first < b.first;
}

// a stable insertion sort by body
void sortShortByBody(std::vector<std::pair<unsigned, MBS_General_CqT*>>& list) {
  // The strict comparison stops the shift at an equal body, which keeps the sort stable: bodies 3,
  // 1, 3 become 1, 3, 3 with the first 3 still ahead of the second.
  for (std::size_t i = 1; i < list.size(); ++i) {
    const std::pair<unsigned, MBS_General_CqT*> item = list[i];
    std::size_t j = i;
    for (; j > 0 && byBody(item, list[j - 1]); --j) list[j] = list[j - 1];
    list[j] = item;
  }
}

template <class T>
T* at(const std::vector<T*>& list, std::size_t i) {
  // A list shorter than the index gives null, which multiplyCq treats as a view to skip.
  return i < list.size() ? list[i] : nullptr;
}

}  // namespace

MBS_PhysicalDOF_x_ConstraintDOF_Map_Procedure::MBS_PhysicalDOF_x_ConstraintDOF_Map_Procedure(
    unsigned rowOffset, unsigned colOffset, unsigned kind, double* scalingAddress,
    MBS_InternalModel* model)
    : MBS_ConstraintCell_Map_Procedure(rowOffset, colOffset, kind, scalingAddress, model, false) {
  valid = valid && (kind == MBS_Kind_CqT || kind == MBS_Kind_CqTdT);
  if (!valid) return;
  valid =
      gatherPieces(model, kind == MBS_Kind_CqTdT, innerPieces, externalPieces, externalPieceBodies,
                   externalPieceConstraints, &innerBlocks, &externalBlocks);
  computeOffsets(model, bodyOffsets, innerOffsets, externalOffsets);
}

bool MBS_PhysicalDOF_x_ConstraintDOF_Map_Procedure::gatherPieces(
    MBS_InternalModel* model, bool rate, std::vector<MBS_General_CqT*>& innerPieces,
    std::vector<MBS_General_CqT*>& externalPieces, std::vector<unsigned>& externalPieceBodies,
    std::vector<unsigned>& externalPieceConstraints, std::vector<MBS_CqTBlocks>* innerBlocks,
    std::vector<MBS_CqTBlocks>* externalBlocks) {
  const unsigned n = model->getNumOfBodies();
  const unsigned m = model->getNumOfExternalConstraints();
  bool fits = true;
  innerPieces.assign(n, nullptr);
  if (innerBlocks != nullptr) innerBlocks->assign(n, MBS_CqTBlocks());
  for (unsigned b = 0; b < n; ++b) {
    MBS_Body* body = model->bodies[b];
    // The entry stays null, so the index into innerPieces remains the body index.
    if (body->numInnerConstraintDof == 0) continue;
    MBS_General_CqT* piece = rate ? body->innerCqTdT : body->innerCqT;
    if (piece == nullptr) continue;
    if (!fitsBody(piece, body, body->numInnerConstraintDof)) {
      fits = false;
      continue;
    }
    innerPieces[b] = piece;
    // while the piece is at hand
    if (innerBlocks != nullptr) (*innerBlocks)[b] = MBS_blocksOfCqT(*piece);
  }

  externalPieces.clear();
  externalPieceBodies.clear();
  externalPieceConstraints.clear();
  if (externalBlocks != nullptr) externalBlocks->clear();
  // (body, piece) of one constraint
  std::vector<std::pair<unsigned, MBS_General_CqT*>> found;
  for (unsigned x = 0; x < m; ++x) {
    const MBS_ExtConstraint* constraint = model->externalConstraints[x];
    if (constraint == nullptr) continue;
    const auto& pieces = rate ? constraint->CqTdTPieces : constraint->CqTPieces;
    found.clear();
    for (std::size_t k = 0; k < constraint->CqTBodyIndices.size(); ++k) {
      const unsigned b = constraint->CqTBodyIndices[k];
      // Gathering goes on after a misfit, so the lists hold what does fit and the result reports
      // the failure once at the end.
      if (k >= pieces.size() || b >= n) {
        fits = false;
        continue;
      }
      MBS_General_CqT* piece = pieces[k];
      if (piece == nullptr) continue;
      if (!fitsBody(piece, model->bodies[b], constraint->numOfConstraintEquations)) {
        fits = false;
        continue;
      }
      found.push_back(std::make_pair(b, piece));
    }
    // by body; pieces of one body keep their order. A constraint has a piece or two per body:
    // short lists are sorted in place, without the buffer of a stable sort
    if (found.size() > 16)
      std::stable_sort(found.begin(), found.end(), byBody);
    else
      sortShortByBody(found);
    // Sorting has put equal bodies next to each other, so a look at the neighbour finds a repeated
    // body; its first piece stays listed.
    for (std::size_t k = 0; k < found.size(); ++k) {
      // a second piece of the same body would take the first one's places
      if (k > 0 && found[k].first == found[k - 1].first) {
        fits = false;
        continue;
      }
      externalPieces.push_back(found[k].second);
      if (externalBlocks != nullptr) externalBlocks->push_back(MBS_blocksOfCqT(*found[k].second));
      externalPieceBodies.push_back(found[k].first);
      externalPieceConstraints.push_back(x);
    }
  }
  return fits;
}

void MBS_PhysicalDOF_x_ConstraintDOF_Map_Procedure::computeOffsets(
    MBS_InternalModel* model, std::vector<unsigned>& bodyOffsets,
    std::vector<unsigned>& innerOffsets, std::vector<unsigned>& externalOffsets) {
  unsigned physical = 0, inner = 0;
  for (const MBS_Body* body : model->bodies) {
    // Starts are appended without clearing, so a second call on the same lists would extend them.
    bodyOffsets.push_back(physical);
    innerOffsets.push_back(inner);
    physical += body->numTransDof + body->numRotDof + body->numFlexDof;
    inner += body->numInnerConstraintDof;
  }
  // Two bodies with one inner row each and constraints of 3 and 2 equations give inner offsets 0,
  // 1 and external offsets 2, 5. A null constraint still gets an offset, which keeps the indices
  // parallel to the model's list.
  unsigned external = inner;
  for (const MBS_ExtConstraint* constraint : model->externalConstraints) {
    externalOffsets.push_back(external);
    if (constraint != nullptr) external += constraint->numOfConstraintEquations;
  }
}

void MBS_PhysicalDOF_x_ConstraintDOF_Map_Procedure::multiplyCq(
    MBS_Math* math, MBS_ModelPhysicalDofVector* x, MBS_ModelConstraintDofVector* out) const {
  if (!valid || math == nullptr || x == nullptr || out == nullptr) return;
  const unsigned m = numOfExternalConstraints;
  // out.inner(k) = C_q(inner k) x.body(k)
  for (std::size_t k = 0; k < innerPieces.size(); ++k) {
    MBM_DenseVector* view = at(out->innerViews, k);
    MBM_DenseVector* xk = at(x->bodyViews, k);
    if (view == nullptr || xk == nullptr || innerPieces[k] == nullptr) continue;
    math->CqTTmultDenseVec(innerPieces[k], xk, view);
  }
  // out.external(i) = sum_j C_q(i, body j) x.body(j); the pieces of constraint i are
  // externalPieces[begin .. end - 1]
  std::size_t end = 0;
  for (unsigned i = 0; i < m; ++i) {
    // The range continues where the last one ended: constraint indices 0, 0, 2 give the ranges [0,
    // 2), [2, 2) and [2, 3).
    const std::size_t begin = end;
    while (end < externalPieces.size() && externalPieceConstraints[end] == i) ++end;
    MBM_DenseVector* view = at(out->externalViews, i);
    // This test comes after the range has been advanced, so skipping a view does not shift the
    // ranges of later constraints.
    if (view == nullptr) continue;
    // The flag falls after a product has been written, not after a skipped piece, so the first
    // product present goes straight into the view and later ones are added.
    bool first = true;
    for (std::size_t p = begin; p < end; ++p) {
      MBS_General_CqT* piece = externalPieces[p];
      MBM_DenseVector* xj = at(x->bodyViews, externalPieceBodies[p]);
      if (xj == nullptr) continue;
      if (first)
        math->CqTTmultDenseVec(piece, xj, view);
      else
        addProduct(math, piece, xj, view);
      first = false;
    }
  }
}
