/*
 * Assembles the body-body part of a global matrix by summing scaled pieces of bodies, forces and
 * external constraints into the values of a CSR matrix. The constructor merges the pieces'
 * occupied sub-blocks into one layout per body pair and notes the terms to sum; initMappers finds
 * their sparse places and builds a plan. update follows the plan, or goes through dense
 * accumulation blocks when the mode differs or a piece has replaced a block. beginParts,
 * sumFormedParts and endParts, called in that order, run the same plan in stages. Product scratch
 * matrices are members shared by these paths.
 */
#include "MBS_PhysicalDOF_x_PhysicalDOF_Map_Procedure.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>

#include "MBM_DiagonalDenseMatrix.h"
#include "MBM_GeneralDenseMatrix.h"
#include "MBM_MatrixMapper.h"
#include "MBM_SkewSymmetricDenseMatrix.h"
#include "MBM_SparseMat_CSR3.h"
#include "MBM_SymmetricDenseMatrix.h"
#include "MBS_Body.h"
#include "MBS_BodyBodyMatrixInstance.h"
#include "MBS_ExtConstraint.h"
#include "MBS_Force.h"
#include "MBS_GeneralBodyBodyMatrix.h"
#include "MBS_GeneralBodyBodyMatrixMapperCSR3.h"
#include "MBS_InternalModel.h"
#include "MBS_MatrixPieceKind.h"
#include "MBS_PieceMapperUtil.h"

namespace {

// The range test relies on the body kinds being numbered consecutively; bodyPieceOfKind uses the
// same numbering for its list positions.
bool isBodyKind(unsigned kind) {
  return (kind >= MBS_Kind_MassMatrix && kind <= MBS_Kind_Dqd_qd) ||
         kind == MBS_Kind_ABar4KinSolver;
}

// kinds whose rotational columns the modified-HHT update replaces by -(X P)
bool isModifiedHHTKind(unsigned kind) {
  return kind == MBS_Kind_Qvv_qd || kind == MBS_Kind_Dqd_qd || kind == MBS_Kind_Qe_qd;
}

// sub-block k of an occupancy made general
void markGeneral(unsigned k, unsigned& occupancy) {
  // Bits 0 to 8 mark general sub-blocks and bits 9 to 17 diagonal ones, with sub-block k = 3 * row
  // group + column group. A sub-block carries one mark at most: for k = 4, bit 4 is set and bit 13
  // cleared.
  occupancy |= 1u << k;
  occupancy &= ~(1u << (k + 9));
}

// -(X P) fills the whole of a rotational column even where X is diagonal
void markRotationalColumnsGeneral(const MBS_GeneralBodyBodyMatrix* piece, unsigned& occupancy) {
  for (unsigned i = 0; i < 3; ++i)
    if (piece->blocks[i][1] != nullptr) markGeneral(3 * i + 1, occupancy);
}

bool sameShape(const MBM_DenseMatrix* a, const MBM_DenseMatrix* b) {
  return a->numRows == b->numRows && a->numCols == b->numCols;
}

// values[rowPlace[r] + c] += s * x[r + c * R] (or += x[r + c * R] unscaled) for the R x C
// entries of a packed sub-block whose rows land in runs of consecutive values
template <bool Scaled, unsigned R, unsigned C>
inline void addRowsFixed(double* values, const unsigned* rowPlace, const double* x, double s) {
  // One place per row is enough because the columns of such a sub-block are neighbours within a
  // sparse row.
  double* row[R];
  for (unsigned r = 0; r < R; ++r) row[r] = values + rowPlace[r];
  for (unsigned c = 0; c < C; ++c)
    for (unsigned r = 0; r < R; ++r) row[r][c] += Scaled ? s * x[r + c * R] : x[r + c * R];
}

// the same for any shape and leading dimension ld; packed blocks of the shapes of rigid bodies
// (3 and 4 rows and columns) unrolled
template <bool Scaled>
inline void addRows(double* values, const unsigned* rowPlace, const double* x, unsigned ld,
                    unsigned rows, unsigned cols, double s) {
  // A padded block, whose ld differs from its rows, gets the key 0 and takes the general loop,
  // since the unrolled versions read x without gaps. A packed 3 x 4 block has the key 28.
  switch (ld == rows ? rows * 8 + cols : 0) {
    case 3 * 8 + 3: return addRowsFixed<Scaled, 3, 3>(values, rowPlace, x, s);
    case 3 * 8 + 4: return addRowsFixed<Scaled, 3, 4>(values, rowPlace, x, s);
    case 4 * 8 + 3: return addRowsFixed<Scaled, 4, 3>(values, rowPlace, x, s);
    case 4 * 8 + 4: return addRowsFixed<Scaled, 4, 4>(values, rowPlace, x, s);
    default: break;
  }
  for (unsigned c = 0; c < cols; ++c) {
    const double* column = x + c * ld;
    for (unsigned r = 0; r < rows; ++r)
      values[rowPlace[r] + c] += Scaled ? s * column[r] : column[r];
  }
}

// w = -(x p) for x of R x 4 and p of 4 x 4, all packed column-major: each entry one chain of
// fused multiply-adds over the inner index in order, which is how the BLAS kernels that did
// this product accumulate, so the sums keep their bits
template <unsigned R>
inline __attribute__((always_inline)) void negatedProductByFMA(const double* x, const double* p,
                                                               double* w) {
  for (unsigned j = 0; j < 4; ++j) {
    const double* pj = p + 4 * j;
    for (unsigned i = 0; i < R; ++i) {
      // The first product is rounded by itself and the fused steps follow for k = 1, 2, 3; another
      // order could change the last bits. Negating at the end is exact.
      double sum = x[i] * pj[0];
      for (unsigned k = 1; k < 4; ++k) sum = std::fma(x[i + k * R], pj[k], sum);
      w[i + j * R] = -sum;
    }
  }
}

#if defined(__x86_64__) && defined(__GNUC__)
// the same with the processor's fused multiply-add instruction in place of a library call per
// entry; fma rounds once either way, so the results are the same
template <unsigned R>
__attribute__((target("fma"))) void negatedProductByFMAInstruction(const double* x, const double* p,
                                                                   double* w) {
  // The shared body is inlined here, inside a function compiled for the fma target, so std::fma
  // can become the instruction; an ordinary call would run code built without it.
  negatedProductByFMA<R>(x, p, w);
}

bool processorHasFMA() {
  // the processor data may not be read yet while static objects are initialised
  static const bool has = (__builtin_cpu_init(), __builtin_cpu_supports("fma"));
  return has;
}
#endif

template <unsigned R>
void negatedProduct(const double* x, const double* p, double* w) {
#if defined(__x86_64__) && defined(__GNUC__)
  // The choice has to be made at run time, because the instruction is illegal on a processor that
  // lacks it.
  if (processorHasFMA()) return negatedProductByFMAInstruction<R>(x, p, w);
#endif
  negatedProductByFMA<R>(x, p, w);
}

}  // namespace

// The order of the steps matters. Offsets and group sizes come first because planPiece reads
// groupDofs; gathering then fills patterns and terms; the merged patterns give the list of blocks,
// which placeTerms needs to number the sub-blocks. A null model or lists of unequal length end the
// construction at once, with the procedure invalid.
MBS_PhysicalDOF_x_PhysicalDOF_Map_Procedure::MBS_PhysicalDOF_x_PhysicalDOF_Map_Procedure(
    MBS_InternalModel* model, unsigned rowOffset, unsigned colOffset,
    const std::vector<unsigned>& kinds, const std::vector<double*>& scalingAddresses,
    bool modifiedHHT)
    : model(model),
      numOfBodies(model ? model->getNumOfBodies() : 0),
      rowOffset(rowOffset),
      colOffset(colOffset),
      kinds(kinds),
      scalingAddresses(scalingAddresses),
      numOfKinds(static_cast<unsigned>(kinds.size())),
      hasBodyKinds(false),
      hasForceKinds(false),
      hasConstraintKinds(false),
      modifiedHHT(modifiedHHT),
      workTransRot(3, 4, 0.0),
      workRotRot(4, 4, 0.0),
      valid(model != nullptr && kinds.size() == scalingAddresses.size()) {
  if (!valid) return;
  for (unsigned kind : kinds) {
    if (isBodyKind(kind)) hasBodyKinds = true;
    if (kind == MBS_Kind_Qe_q || kind == MBS_Kind_Qe_qd) hasForceKinds = true;
    if (kind == MBS_Kind_CqTLe_q) hasConstraintKinds = true;
  }
  // A null address makes the procedure invalid but does not end the construction, so the layouts
  // behind appendPattern are still built.
  for (double* address : scalingAddresses)
    if (address == nullptr) valid = false;

  // off[k] = sum of t + r + f of the bodies before k
  unsigned offset = 0;
  // The largest flexible group sizes the scratch for the -(X P) products of flexible rows.
  unsigned maxFlex = 0;
  bodyOffsets.reserve(numOfBodies);
  groupDofs.reserve(3 * static_cast<std::size_t>(numOfBodies));
  for (unsigned b = 0; b < numOfBodies; ++b) {
    const MBS_Body* body = model->bodies[b];
    bodyOffsets.push_back(offset);
    groupDofs.insert(groupDofs.end(), {body->numTransDof, body->numRotDof, body->numFlexDof});
    offset += body->numTransDof + body->numRotDof + body->numFlexDof;
    maxFlex = std::max(maxFlex, body->numFlexDof);
  }

  // only occupied pairs get a block: storage and updates grow with the pairs, not with n^2
  // the terms of the plan are taken in the same walk, while the pieces are at hand; their
  // places come with the matrix
  PatternMap patterns;
  if (hasBodyKinds) gatherBodyPieces(&patterns, &pendingSums);
  if (hasForceKinds) gatherForcePieces(&patterns, &pendingSums);
  if (hasConstraintKinds) gatherConstraintPieces(&patterns, &pendingSums);
  mergePatterns(patterns);
  createAccumulationBlocks(patterns);
  // If a pair has no block, the terms are dropped here and buildPlans gathers them again.
  sumsPending = valid && placeTerms(pendingSums);
  if (!sumsPending) pendingSums = SumTerms();

  // Four columns times the largest flexible group: 10 flexible coordinates need 40 values. Without
  // the modified-HHT mode the vector stays empty, and negatedCorrectedProduct then returns null
  // for flexible rows.
  if (modifiedHHT && maxFlex > 0) workFlexRotValues.assign(4u * maxFlex, 0.0);
}

MBS_PhysicalDOF_x_PhysicalDOF_Map_Procedure::~MBS_PhysicalDOF_x_PhysicalDOF_Map_Procedure() {
  // There may be fewer mappers than blocks, since mappers are made at the first blockwise update;
  // hence the separate bound.
  for (std::size_t p = 0; p < accumulationBlocks.size(); ++p) {
    if (p < mappers.size()) delete mappers[p];
    delete accumulationBlocks[p];
  }
  // workFlexRot points into workFlexRotValues, which owns the memory, so the borrowed pointer is
  // dropped before both members are destroyed.
  workFlexRot.data = nullptr;
}

void MBS_PhysicalDOF_x_PhysicalDOF_Map_Procedure::mergeOccupancy(
    const MBS_GeneralBodyBodyMatrix* piece, unsigned& occupancy) {
  if (piece == nullptr) return;
  // A diagonal mark is set just where no general one stands, and a general mark clears a diagonal
  // one, so the result does not depend on the order in which the pieces are merged.
  for (unsigned k = 0; k < 9; ++k) {
    const MBM_DenseStandAloneMatrix* block = piece->blocks[k / 3][k % 3];
    if (block == nullptr) continue;
    // general, symmetric and skew-symmetric blocks fill the whole sub-block
    if (!block->isDiagonal() && typeid(*block) != typeid(MBM_DenseStandAloneMatrix))
      markGeneral(k, occupancy);
    else if ((occupancy & 1u << k) == 0)
      occupancy |= 1u << (k + 9);
  }
}

// Finds a body's piece for a kind, or null where the kind does not apply to the body. A list too
// short for an applicable kind also gives null but raises outOfRange, which gathering turns into
// an invalid procedure; the blockwise update passes null for the flag.
MBS_GeneralBodyBodyMatrix* MBS_PhysicalDOF_x_PhysicalDOF_Map_Procedure::bodyPieceOfKind(
    MBS_Body* body, unsigned kind, bool* outOfRange) {
  if (body == nullptr) return nullptr;
  // positions in the body's piece list: rigid 101 102 103 104 105 111,
  // flexible 101 102 103 104 105 106 107
  unsigned position = 0;
  switch (kind) {
    case MBS_Kind_MassMatrix:
    case MBS_Kind_MQdd_q:
    case MBS_Kind_Qvv_q:
    case MBS_Kind_Qvv_qd:
      // This return precedes the range check, so a zero-inertia rigid body may have a short list
      // without being reported.
      if (body->isZeroInertiaRigidBody()) return nullptr;
      position = kind - MBS_Kind_MassMatrix;
      break;
    case MBS_Kind_InnerCqTLe_q: position = 4; break;
    case MBS_Kind_Kq_q:
    case MBS_Kind_Dqd_qd:
      // A rigid body keeps another kind, 111, at position 5. Without this return, a request for
      // the flexible kind of that position would fetch the wrong piece.
      if (body->isRigidBody()) return nullptr;
      position = kind - MBS_Kind_MassMatrix;
      break;
    case MBS_Kind_ABar4KinSolver:
      // zero-inertia rigid bodies take part: the kinematic matrix needs their rows
      if (!body->isRigidBody()) return nullptr;
      position = 5;
      break;
    default: return nullptr;
  }
  if (position >= body->pieceList.size()) {
    if (outOfRange != nullptr) *outOfRange = true;
    return nullptr;
  }
  // The piece comes from an accessor, yet position 5 is checked beforehand, so a rigid body with
  // fewer than six pieces is still reported.
  if (kind == MBS_Kind_ABar4KinSolver) return body->kinematicSolverPiece();
  return body->pieceList[position];
}

void MBS_PhysicalDOF_x_PhysicalDOF_Map_Procedure::mergePatterns(PatternMap& patterns) const {
  // stable by row body, then each row by column body; pairs out of range are left out by
  // the gathering
  std::vector<unsigned> start(numOfBodies + 1, 0);
  // Counts are stored one place up so that the running sum turns them into starts: rows 0, 2, 2 of
  // three bodies count as 0, 1, 0, 2 and become 0, 1, 1, 3.
  for (const PairOccupancy& p : patterns) ++start[p.row + 1];
  for (unsigned b = 0; b < numOfBodies; ++b) start[b + 1] += start[b];
  PatternMap sorted(patterns.size());
  {
    // The starts are advanced in a copy, because the originals delimit the rows in the loop below.
    std::vector<unsigned> next(start.begin(), start.end() - 1);
    for (const PairOccupancy& p : patterns) sorted[next[p.row]++] = p;
  }
  std::size_t kept = 0;
  for (unsigned b = 0; b < numOfBodies; ++b) {
    PatternMap::iterator first = sorted.begin() + start[b], last = sorted.begin() + start[b + 1];
    // the merge does not depend on the order of the pieces of a pair
    std::sort(first, last,
              [](const PairOccupancy& x, const PairOccupancy& y) { return x.col < y.col; });
    for (PatternMap::iterator p = first; p != last; ++p) {
      // When p is past first, this row has already kept an entry, so kept - 1 cannot reach into
      // the row before it.
      if (p != first && sorted[kept - 1].col == p->col) {
        unsigned& merged = sorted[kept - 1].occupancy;
        // General wins over diagonal. If one piece marks bit 4 and another bits 13 and 17, bit 13
        // belongs to the same sub-block as bit 4 and is dropped, leaving bits 4 and 17.
        const unsigned general = (merged | p->occupancy) & 0x1FF;
        merged = general | (((merged | p->occupancy) >> 9 & ~general) << 9);
        continue;
      }
      // kept does not run ahead of p, so compacting in place overwrites entries that have been
      // read already.
      sorted[kept++] = *p;
    }
  }
  sorted.resize(kept);
  patterns.swap(sorted);
}

// Walks the body pieces for either or both outputs: the constructor asks for patterns and terms
// together, planSums for the terms alone. gatherForcePieces and gatherConstraintPieces take their
// two pointers in the same way.
void MBS_PhysicalDOF_x_PhysicalDOF_Map_Procedure::gatherBodyPieces(PatternMap* patterns,
                                                                   SumTerms* sums) {
  for (unsigned b = 0; b < numOfBodies; ++b) {
    MBS_Body* body = model->bodies[b];
    unsigned occupancy = 0;
    for (unsigned k = 0; k < numOfKinds; ++k) {
      const unsigned kind = kinds[k];
      if (!isBodyKind(kind)) continue;
      bool outOfRange = false;
      MBS_GeneralBodyBodyMatrix* piece = bodyPieceOfKind(body, kind, &outOfRange);
      // The walk continues after a short piece list, so the remaining bodies still enter the
      // pattern.
      if (outOfRange) valid = false;
      mergeOccupancy(piece, occupancy);
      if (piece != nullptr && modifiedHHT && isModifiedHHTKind(kind))
        markRotationalColumnsGeneral(piece, occupancy);
      // the modified-HHT update leaves the kinematic matrix out
      if (sums == nullptr || (modifiedHHT && kind == MBS_Kind_ABar4KinSolver)) continue;
      // Velocity terms are flagged instead of left out, because the body's switch for them is read
      // at each update; changing it needs no new plan.
      const bool velocityKind = kind == MBS_Kind_Qvv_q || kind == MBS_Kind_Qvv_qd;
      planPiece(*sums, piece, b, b, k, velocityKind, modifiedHHT && isModifiedHHTKind(kind), b,
                Former::of(Former::body, b));
    }
    // The diagonal pair is listed even with an occupancy of 0, so blockOf finds a block index for
    // each body when there are body kinds.
    if (patterns != nullptr) patterns->push_back({b, b, occupancy});
  }
}

void MBS_PhysicalDOF_x_PhysicalDOF_Map_Procedure::gatherForcePieces(PatternMap* patterns,
                                                                    SumTerms* sums) {
  for (unsigned f = 0; f < model->forces.size(); ++f) {
    const MBS_Force* force = model->forces[f];
    if (force == nullptr) continue;
    for (std::size_t j = 0; j < force->rowBodyIndices.size(); ++j) {
      // The column list has ended, so later indices would fail too and the loop stops; an index
      // out of range below skips just its own pair.
      if (j >= force->colBodyIndices.size()) {
        valid = false;
        break;
      }
      const unsigned row = force->rowBodyIndices[j];
      const unsigned col = force->colBodyIndices[j];
      // Leaving such pairs out lets mergePatterns and createAccumulationBlocks index by body
      // without a check.
      if (row >= numOfBodies || col >= numOfBodies) {
        valid = false;
        continue;
      }
      unsigned occupancy = 0;
      for (unsigned k = 0; k < numOfKinds; ++k) {
        const unsigned kind = kinds[k];
        if (kind != MBS_Kind_Qe_q && kind != MBS_Kind_Qe_qd) continue;
        const std::vector<MBS_GeneralBodyBodyMatrix*>& pieces =
            kind == MBS_Kind_Qe_q ? force->dQdqPieces : force->dQdqdPieces;
        // The other kind has its own list, which may be long enough, so just this kind is skipped.
        if (j >= pieces.size()) {
          valid = false;
          continue;
        }
        mergeOccupancy(pieces[j], occupancy);
        if (pieces[j] != nullptr && modifiedHHT && isModifiedHHTKind(kind))
          markRotationalColumnsGeneral(pieces[j], occupancy);
        if (sums != nullptr)
          planPiece(*sums, pieces[j], row, col, k, false, modifiedHHT && kind == MBS_Kind_Qe_qd,
                    col, Former::of(Former::force, f));
      }
      // Several forces may list the same pair; mergePatterns joins them into one entry.
      if (patterns != nullptr) patterns->push_back({row, col, occupancy});
    }
  }
}

void MBS_PhysicalDOF_x_PhysicalDOF_Map_Procedure::gatherConstraintPieces(PatternMap* patterns,
                                                                         SumTerms* sums) {
  for (unsigned c = 0; c < model->externalConstraints.size(); ++c) {
    const MBS_ExtConstraint* constraint = model->externalConstraints[c];
    if (constraint == nullptr) continue;
    for (std::size_t j = 0; j < constraint->CqTLe_qRowBodyIndices.size(); ++j) {
      if (j >= constraint->CqTLe_qColBodyIndices.size() || j >= constraint->CqTLe_qPieces.size()) {
        valid = false;
        break;
      }
      const unsigned row = constraint->CqTLe_qRowBodyIndices[j];
      const unsigned col = constraint->CqTLe_qColBodyIndices[j];
      if (row >= numOfBodies || col >= numOfBodies) {
        valid = false;
        continue;
      }
      MBS_GeneralBodyBodyMatrix* piece = constraint->CqTLe_qPieces[j];
      unsigned occupancy = 0;
      mergeOccupancy(piece, occupancy);
      if (patterns != nullptr) patterns->push_back({row, col, occupancy});
      // The piece is planned once per matching entry of kinds, as each entry has its own scaling
      // address. Its occupancy was needed just once.
      for (unsigned k = 0; sums != nullptr && k < numOfKinds; ++k)
        if (kinds[k] == MBS_Kind_CqTLe_q)
          planPiece(*sums, piece, row, col, k, false, false, 0, Former::of(Former::constraint, c));
    }
  }
}

// Turns the merged patterns into layouts and a row index, without allocating dense blocks. The
// patterns must already be sorted by row and column body, since blockIndexOf searches the column
// bodies of a row by bisection.
void MBS_PhysicalDOF_x_PhysicalDOF_Map_Procedure::createAccumulationBlocks(
    const PatternMap& patterns) {
  accumulationBlocks.reserve(patterns.size());
  blockRowBodies.reserve(patterns.size());
  blockColBodies.reserve(patterns.size());
  firstBlockOfRow.assign(numOfBodies + 1, 0);
  // the map's order is row-major over the pairs
  for (const PairOccupancy& entry : patterns) {
    const unsigned e = entry.row;
    const unsigned h = entry.col;
    const MBS_Body* rowBody = model->bodies[e];
    const MBS_Body* colBody = model->bodies[h];
    const unsigned rows[3] = {rowBody->numTransDof, rowBody->numRotDof, rowBody->numFlexDof};
    const unsigned cols[3] = {colBody->numTransDof, colBody->numRotDof, colBody->numFlexDof};
    // only the sub-blocks the pattern occupies; a diagonal one of a square sub-block is made
    // diagonal, of any other shape general
    unsigned layout = 0;
    // A diagonal mark on a 3 x 4 sub-block becomes general, because a diagonal needs a square
    // shape. A 4 x 4 one stays diagonal and takes 4 sparse values instead of 16.
    for (unsigned s = 0; s < 9; ++s) {
      const bool general = (entry.occupancy & 1u << s) != 0;
      const bool diagonal = (entry.occupancy & 1u << (s + 9)) != 0;
      if (general || (diagonal && rows[s / 3] != cols[s % 3]))
        layout |= MBS_GeneralBodyBodyMatrix::blockBit(s / 3, s % 3);
      else if (diagonal && rows[s / 3] != 0)
        layout |= MBS_GeneralBodyBodyMatrix::blockBit(s / 3, s % 3) << 9;
    }
    blockLayouts.push_back(layout);
    blockRowBodies.push_back(e);
    blockColBodies.push_back(h);
    ++firstBlockOfRow[e + 1];
  }
  // The counts become starts: pairs (0,0), (0,2), (2,2) of three bodies give 0, 2, 2, 3, so row 1
  // is the empty range [2, 2).
  for (unsigned b = 0; b < numOfBodies; ++b) firstBlockOfRow[b + 1] += firstBlockOfRow[b];
  // made by the first update that goes through them
  accumulationBlocks.assign(blockLayouts.size(), nullptr);
  blocksMade = false;
}

MBS_BodyBodyMatrixInstance* MBS_PhysicalDOF_x_PhysicalDOF_Map_Procedure::newAccumulationBlock(
    unsigned rowBody, unsigned colBody, unsigned layout) const {
  const MBS_Body* e = model->bodies[rowBody];
  const MBS_Body* h = model->bodies[colBody];
  MBS_BodyBodyMatrixInstance* block =
      new MBS_BodyBodyMatrixInstance(e->numTransDof, e->numRotDof, e->numFlexDof, h->numTransDof,
                                     h->numRotDof, h->numFlexDof, layout & 0x1FF);
  // The constructor above makes the general sub-blocks from the low nine bits; the diagonal ones
  // are added here. The block is handed out complete or not at all: a failed allocation deletes it
  // and gives null.
  bool made = !block->allocationFailed;
  for (unsigned i = 0; i < 3; ++i) {
    for (unsigned k = 0; k < 3; ++k) {
      if ((layout >> 9 & MBS_GeneralBodyBodyMatrix::blockBit(i, k)) == 0) continue;
      const unsigned n = block->rowsOfKind[i];
      block->createBlock(i, k, "MBM_DiagonalDenseMatrix", n, n, 0.0);
      if (block->blocks[i][k] == nullptr) made = false;
    }
  }
  if (made) return block;
  delete block;
  return nullptr;
}

// Makes the dense blocks at the first blockwise update. The plan writes straight into the sparse
// values, so updates that run by the plan alone do without this storage.
bool MBS_PhysicalDOF_x_PhysicalDOF_Map_Procedure::restoreAccumulationBlocks() {
  if (blocksMade) return true;
  for (std::size_t b = 0; b < accumulationBlocks.size(); ++b) {
    accumulationBlocks[b] =
        newAccumulationBlock(blockRowBodies[b], blockColBodies[b], blockLayouts[b]);
    if (accumulationBlocks[b] == nullptr) valid = false;
  }
  blocksMade = true;
  return valid;
}

std::size_t MBS_PhysicalDOF_x_PhysicalDOF_Map_Procedure::blockIndexOf(unsigned row,
                                                                      unsigned col) const {
  // The number of blocks serves as the value for not found; blockOf and placeTerms test for it.
  const std::size_t none = accumulationBlocks.size();
  // The last test also covers a procedure whose construction ended early and left firstBlockOfRow
  // empty.
  if (row >= numOfBodies || col >= numOfBodies || row + 1 >= firstBlockOfRow.size()) return none;
  // the column bodies of one row are ascending
  const std::vector<unsigned>::const_iterator first = blockColBodies.begin() + firstBlockOfRow[row];
  const std::vector<unsigned>::const_iterator last =
      blockColBodies.begin() + firstBlockOfRow[row + 1];
  const std::vector<unsigned>::const_iterator it = std::lower_bound(first, last, col);
  if (it == last || *it != col) return none;
  return static_cast<std::size_t>(it - blockColBodies.begin());
}

MBS_BodyBodyMatrixInstance* MBS_PhysicalDOF_x_PhysicalDOF_Map_Procedure::blockOf(
    unsigned row, unsigned col) const {
  const std::size_t b = blockIndexOf(row, col);
  return b < accumulationBlocks.size() ? accumulationBlocks[b] : nullptr;
}

void MBS_PhysicalDOF_x_PhysicalDOF_Map_Procedure::appendPattern(MBS_PatternRows& pattern) const {
  // from the blocks' layouts, which stay when the blocks are released
  for (std::size_t b = 0; b < blockLayouts.size(); ++b) {
    const unsigned j = blockRowBodies[b], k = blockColBodies[b];
    const MBS_Body* e = model->bodies[j];
    const MBS_Body* h = model->bodies[k];
    const unsigned r[3] = {e->numTransDof, e->numRotDof, e->numFlexDof};
    const unsigned c[3] = {h->numTransDof, h->numRotDof, h->numFlexDof};
    // one-based first row and column of the pair
    const unsigned firstRow = rowOffset + bodyOffsets[j] + 1;
    const unsigned firstCol = colOffset + bodyOffsets[k] + 1;
    // With rowOffset 0, a body offset of 7 and groups of 3 and 4, firstRow is 8 and the rotational
    // group starts at the one-based row 8 + 3 = 11.
    const unsigned rowStart[3] = {0, r[0], r[0] + r[1]};
    const unsigned colStart[3] = {0, c[0], c[0] + c[1]};
    for (unsigned i = 0; i < 3; ++i) {
      for (unsigned l = 0; l < 3; ++l) {
        const unsigned bit = MBS_GeneralBodyBodyMatrix::blockBit(i, l);
        if (r[i] == 0 || c[l] == 0 || (blockLayouts[b] & (bit | bit << 9)) == 0) continue;
        const unsigned top = firstRow + rowStart[i];
        const unsigned left = firstCol + colStart[l];
        // A diagonal sub-block lists one entry per row, (top + p, left + p); its other positions
        // get no place in the matrix unless something else adds them.
        if ((blockLayouts[b] & bit << 9) != 0) {
          for (unsigned p = 0; p < r[i]; ++p) pattern.add(top + p, left + p);
          continue;
        }
        // row by row: the columns of each row in the order of a column-by-column listing
        for (unsigned p = 0; p < r[i]; ++p) pattern.addRun(top + p, left, c[l]);
      }
    }
  }
}

// Counts the entries appendPattern lists, from the same layouts: a diagonal 4 x 4 sub-block counts
// 4, a general 3 x 4 one 12.
std::size_t MBS_PhysicalDOF_x_PhysicalDOF_Map_Procedure::patternSize() const {
  std::size_t count = 0;
  unsigned rows = 0, cols = 0;
  bool diagonal = false;
  for (std::size_t b = 0; b < blockLayouts.size(); ++b)
    for (unsigned s = 0; s < 9; ++s)
      if (subBlockOf(b, s / 3, s % 3, &rows, &cols, &diagonal))
        count += diagonal ? rows : static_cast<std::size_t>(rows) * cols;
  return count;
}

bool MBS_PhysicalDOF_x_PhysicalDOF_Map_Procedure::initMappers(MBM_SparseMat_CSR3* matrix) {
  // The old mappers refer to the previous matrix. The list stays empty until mapAccumulationBlocks
  // needs it.
  for (MBS_GeneralBodyBodyMatrixMapperCSR3* mapper : mappers) delete mapper;
  mappers.clear();
  mappedMatrix = matrix;
  hasPlans = false;
  // The plan stores offsets from this address, so a matrix that replaces its value array has to be
  // passed in again.
  values = matrix != nullptr ? matrix->values : nullptr;
  // without a matrix the mappers have nothing to miss
  if (matrix == nullptr) return true;
  const bool complete = findSubBlockPlaces(*matrix);
  // Without a plan, because a place is missing or the lists do not fit, update goes through the
  // blocks.
  if (complete && valid && values != nullptr && numOfKinds <= maxPlannedKinds) buildPlans();
  // Swapping with an empty vector gives the memory back, which clear() would keep. The places
  // serve to build the plan and are not read by an update.
  std::vector<double*>().swap(subBlockPlaces);
  std::vector<std::size_t>().swap(subBlockFirstPlace);
  // The terms gathered by the constructor serve one call; a later call gathers them anew through
  // planSums, from the pieces the model has then.
  pendingSums = SumTerms();
  sumsPending = false;
  return complete;
}

bool MBS_PhysicalDOF_x_PhysicalDOF_Map_Procedure::subBlockOf(std::size_t b, unsigned i, unsigned k,
                                                             unsigned* rows, unsigned* cols,
                                                             bool* diagonal) const {
  // The three outputs are written even when the result is false. True means that both groups have
  // coordinates and the layout marks the sub-block, as general or diagonal.
  const unsigned bit = MBS_GeneralBodyBodyMatrix::blockBit(i, k);
  *rows = groupDofs[3 * blockRowBodies[b] + i];
  *cols = groupDofs[3 * blockColBodies[b] + k];
  *diagonal = (blockLayouts[b] & bit << 9) != 0;
  return *rows != 0 && *cols != 0 && (blockLayouts[b] & (bit | bit << 9)) != 0;
}

// A general sub-block fills a run of neighbouring values in each row, so the place of its first
// column is enough. A diagonal one moves a column per row and needs a place per entry, except at 1
// x 1, where the run is that single entry.
bool MBS_PhysicalDOF_x_PhysicalDOF_Map_Procedure::landsInRows(std::size_t b, unsigned i,
                                                              unsigned k) const {
  unsigned rows = 0, cols = 0;
  bool diagonal = false;
  return subBlockOf(b, i, k, &rows, &cols, &diagonal) && (!diagonal || rows == 1);
}

bool MBS_PhysicalDOF_x_PhysicalDOF_Map_Procedure::findSubBlockPlaces(
    const MBM_SparseMat_CSR3& matrix) {
  const std::size_t n = blockLayouts.size();
  // Works as a row index over the 9n sub-blocks, absent ones taking no places: groups of 3 and 4
  // with sub-blocks 0, 1, 3 and 4 present give starts 0, 3, 6, 6, 10, 14.
  subBlockFirstPlace.assign(9 * n + 1, 0);
  std::size_t total = 0;
  unsigned rows = 0, cols = 0;
  bool diagonal = false;
  for (std::size_t b = 0; b < n; ++b) {
    for (unsigned s = 0; s < 9; ++s) {
      subBlockFirstPlace[9 * b + s] = total;
      if (subBlockOf(b, s / 3, s % 3, &rows, &cols, &diagonal)) total += rows;
    }
  }
  subBlockFirstPlace[9 * n] = total;
  subBlockPlaces.assign(total, nullptr);

  bool complete = true;
  std::vector<double*> rowPlaces;
  for (std::size_t b = 0; b < n; ++b) {
    const MBS_Body* e = model->bodies[blockRowBodies[b]];
    const MBS_Body* h = model->bodies[blockColBodies[b]];
    // first row and column of each group, as the block's mapper places them
    const unsigned rowStart = rowOffset + bodyOffsets[blockRowBodies[b]];
    // The starts are zero-based here, unlike the one-based rows and columns of appendPattern.
    const unsigned colStart = colOffset + bodyOffsets[blockColBodies[b]];
    const unsigned groupRow[3] = {0, e->numTransDof, e->numTransDof + e->numRotDof};
    const unsigned groupCol[3] = {0, h->numTransDof, h->numTransDof + h->numRotDof};
    for (unsigned i = 0; i < 3; ++i) {
      for (unsigned k = 0; k < 3; ++k) {
        if (!subBlockOf(b, i, k, &rows, &cols, &diagonal)) continue;
        if (!MBS_findBlockPlaces(rows, cols, diagonal, matrix, rowStart + groupRow[i],
                                 colStart + groupCol[k], false, rowPlaces))
          complete = false;
        // a diagonal block maps its diagonal only; any other block row by row from its first
        // column
        double** places = subBlockPlaces.data() + subBlockFirstPlace[9 * b + 3 * i + k];
        // Places that are not delivered stay null, so later passes can tell them from mapped ones.
        for (unsigned row = 0; row < rows && row < rowPlaces.size(); ++row)
          if (!diagonal || row < cols) places[row] = rowPlaces[row];
      }
    }
  }
  return complete;
}

void MBS_PhysicalDOF_x_PhysicalDOF_Map_Procedure::buildPlans() {
  // the update the cell's flag selects
  if (!sumsPending) planSums(pendingSums);
  // Grouping reads subBlockPlaces and values, so it has to run before initMappers releases the
  // places.
  plan = groupByTarget(pendingSums);
  pendingSums = SumTerms();
  sumsPending = false;

  // every mapped value starts at 0.0 but those that a target of fixed shape stores: marks
  // over the span of the mapped values, in value order
  // the values a row of a sub-block maps: [first, first + width)
  auto forEachMappedRow = [this](auto&& mapped) {
    unsigned rows = 0, cols = 0;
    bool diagonal = false;
    for (std::size_t s = 0; s + 1 < subBlockFirstPlace.size(); ++s) {
      if (!subBlockOf(s / 9, s % 9 / 3, s % 3, &rows, &cols, &diagonal)) continue;
      for (unsigned r = 0; r < rows; ++r) {
        // Places are turned into offsets from values, and a missing place is passed over.
        const double* place = subBlockPlaces[subBlockFirstPlace[s] + r];
        if (place != nullptr) mapped(static_cast<unsigned>(place - values), diagonal ? 1 : cols);
      }
    }
  };
  // This start is an empty span: first stays above end when no value is mapped, and no runs are
  // made.
  unsigned first = ~0u, end = 0;
  forEachMappedRow([&first, &end](unsigned value, unsigned width) {
    first = std::min(first, value);
    end = std::max(end, value + width);
  });
  mappedRuns.clear();
  if (first < end) {
    std::vector<unsigned char> zeroed(end - first, 0);
    forEachMappedRow([&zeroed, first](unsigned value, unsigned width) {
      std::fill(zeroed.begin() + (value - first), zeroed.begin() + (value - first + width), 1);
    });
    // Targets of fixed shape store their sums, so zeroing their values first would be wasted work.
    // fixedShapeOf decides here and in sumTargets alike; if the two disagreed, a target could add
    // to values left over from the last update.
    for (const PlannedTarget& target : plan.targets) {
      if (fixedShapeOf(target) == 0) continue;
      for (unsigned r = 0; r < target.rows; ++r)
        for (unsigned c = 0; c < target.cols; ++c)
          zeroed[plan.rowPlaces[target.firstRowPlace + r] + c - first] = 0;
    }
    // Runs are counted first so that the list is allocated once at its final size. Marks 1, 1, 0,
    // 1 with first = 20 give the runs [20, 22) and [23, 24).
    std::size_t runs = 0;
    for (std::size_t v = 0; v < zeroed.size(); ++v)
      if (zeroed[v] != 0 && (v == 0 || zeroed[v - 1] == 0)) ++runs;
    mappedRuns.reserve(runs);
    for (std::size_t v = 0; v < zeroed.size(); ++v) {
      if (zeroed[v] == 0) continue;
      const unsigned value = first + static_cast<unsigned>(v);
      if (v > 0 && zeroed[v - 1] != 0)
        mappedRuns.back().second = value + 1;
      else
        mappedRuns.emplace_back(value, value + 1);
    }
  }
  // targetParts is parallel to the targets of the old plan, so beginParts has to compute it again.
  targetPartsMade = false;
  hasPlans = true;
}

void MBS_PhysicalDOF_x_PhysicalDOF_Map_Procedure::planSums(SumTerms& sums) {
  sums = SumTerms();
  // the order of the blockwise update: bodies, forces, external constraints; within a body
  // pair the kinds in entry order, as the blockwise sums reach each of its values
  if (hasBodyKinds) gatherBodyPieces(nullptr, &sums);
  if (hasForceKinds) gatherForcePieces(nullptr, &sums);
  if (hasConstraintKinds) gatherConstraintPieces(nullptr, &sums);
  if (!placeTerms(sums)) sums = SumTerms();
}

// Appends one term for each sub-block of a piece that fits the pair, numbered 0 to 8 within the
// pair until placeTerms adds the pair's position. scaling is an index into scalingAddresses, so a
// changed scaling value takes effect without a new plan.
void MBS_PhysicalDOF_x_PhysicalDOF_Map_Procedure::planPiece(
    SumTerms& sums, MBS_GeneralBodyBodyMatrix* piece, unsigned rowBody, unsigned colBody,
    unsigned scaling, bool velocity, bool modifiedHHT, unsigned columnBody, Former former) {
  if (piece == nullptr) return;
  const unsigned* rows = groupDofs.data() + 3 * rowBody;
  const unsigned* cols = groupDofs.data() + 3 * colBody;
  const MBS_GeneralBodyBodyMatrix* original = piece->transposeOf;
  for (unsigned i = 0; i < 3; ++i) {
    for (unsigned k = 0; k < 3; ++k) {
      const MBM_DenseStandAloneMatrix* X = piece->blocks[i][k];
      // the pair's block has every sub-block of its pieces; one that does not match never
      // reaches the sparse values
      if (X == nullptr || X->data == nullptr || rows[i] == 0 || cols[k] == 0 ||
          X->numRows != rows[i] || X->numCols != cols[k])
        continue;
      // -(X P) has the shape of X and is packed
      const bool product = modifiedHHT && k == 1;
      // a block that its piece fills as the transpose of another piece's block may be read
      // from there: the same values, without loading the copy
      const MBM_DenseStandAloneMatrix* S = original ? original->blocks[k][i] : nullptr;
      const unsigned shape = X->numRows * 8 + X->numCols;
      // Just these four shapes are summed by loops that can read a term transposed. Products are
      // excluded because -(X P) is formed from X itself.
      if (S != nullptr && S->data != nullptr && !product && S->numRows == X->numCols &&
          S->numCols == X->numRows &&
          (shape == 3 * 8 + 3 || shape == 3 * 8 + 4 || shape == 4 * 8 + 3 ||
           shape == 4 * 8 + 4)) {
        // formed with the piece when both are pieces of one constraint
        const auto* own =
            former.kind == Former::constraint
                ? &model->externalConstraints[former.index]->CqTLe_qPieces
                : nullptr;
        // The source is known to be formed along with the piece when one constraint owns both. For
        // pieces of bodies and forces own is null, and the origin counts as unknown.
        const bool sameFormer =
            own != nullptr && std::find(own->begin(), own->end(), original) != own->end();
        sums.transposedSources.push_back(
            {static_cast<unsigned>(sums.terms.size()), original, S, sameFormer});
      }
      // The term keeps the address of the piece's block pointer as well as the block and its
      // values, so an update can notice when the piece has replaced the block.
      PlannedTerm term = {
          &piece->blocks[i][k], X, X->data, columnBody, scaling, i, product, false, velocity};
      sums.terms.push_back(term);
      sums.formers.push_back(former);
      sums.subBlocks.push_back(3 * i + k);
    }
  }
  // Terms are appended piece by piece, so the end index is enough for placeTerms to tell which
  // terms belong to which pair.
  sums.pieces.push_back({static_cast<unsigned>(sums.terms.size()), rowBody, colBody});
}

// Replaces the numbers within a pair by numbers over all blocks: sub-block 4 of block 2 becomes 9
// * 2 + 4 = 22. Then it settles which terms read their values from the transposed original. False
// when a pair has no block.
bool MBS_PhysicalDOF_x_PhysicalDOF_Map_Procedure::placeTerms(SumTerms& sums) const {
  const std::size_t none = accumulationBlocks.size();
  unsigned t = 0;
  for (const PieceOfPair& piece : sums.pieces) {
    const std::size_t block = blockIndexOf(piece.row, piece.col);
    if (block == none) return false;
    for (; t < piece.endTerm; ++t) sums.subBlocks[t] += static_cast<unsigned>(9 * block);
  }
  std::vector<PieceOfPair>().swap(sums.pieces);
  for (const TransposedSource& candidate : sums.transposedSources) {
    const unsigned subBlock = sums.subBlocks[candidate.term];
    // Recovers the position within the pair: 22 % 9 = 4 gives row group 1 and column group 1.
    const unsigned i = subBlock % 9 / 3, k = subBlock % 3;
    // read transposed by a target of fixed shape only
    if (!landsInRows(subBlock / 9, i, k)) continue;
    PlannedTerm& term = sums.terms[candidate.term];
    // The slot moves to the original piece together with the source, so the check during an update
    // watches the block that is really read.
    term.slot = &candidate.original->blocks[k][i];
    term.source = candidate.source;
    term.sourceValues = candidate.source->data;
    term.transposed = true;
    // The original may be formed later than the piece itself, so the term is marked unknown;
    // partOf places such terms behind the last part.
    if (!candidate.sameFormer) sums.formers[candidate.term] = Former::of(Former::unknown, 0);
  }
  std::vector<TransposedSource>().swap(sums.transposedSources);
  return true;
}

void MBS_PhysicalDOF_x_PhysicalDOF_Map_Procedure::zeroAccumulationBlocks() {
  for (MBS_BodyBodyMatrixInstance* block : accumulationBlocks) {
    if (block == nullptr) continue;
    for (MBM_DenseStandAloneMatrix* sub : block->blockList) {
      if (sub == nullptr || sub->data == nullptr) continue;
      std::fill(sub->data, sub->data + static_cast<std::size_t>(sub->numRows) * sub->numCols, 0.0);
    }
  }
}

void MBS_PhysicalDOF_x_PhysicalDOF_Map_Procedure::update(bool forModifiedHHT,
                                                         MBM_GeneralDenseMatrix** corrections) {
  if (!valid) return;
  // The plan is built for the mode in modifiedHHT, so the other mode goes through the blocks. A
  // plan that meets a replaced block gives false, perhaps after some targets were written, and the
  // whole update is then repeated blockwise.
  if (hasPlans && forModifiedHHT == modifiedHHT && updateByPlan(plan, corrections)) return;
  updateThroughBlocks(forModifiedHHT, corrections);
}

void MBS_PhysicalDOF_x_PhysicalDOF_Map_Procedure::updateThroughBlocks(
    bool forModifiedHHT, MBM_GeneralDenseMatrix** corrections) {
  if (!restoreAccumulationBlocks()) return;
  // The additions below accumulate into the blocks, so zeroing has to come first, and mapping
  // last, when the sums are complete.
  zeroAccumulationBlocks();
  // body kinds (kinds outer, bodies inner), then forces, then external constraints
  if (hasBodyKinds) addBodyPieces(forModifiedHHT, corrections);
  if (hasForceKinds) addForcePieces(forModifiedHHT, corrections);
  if (hasConstraintKinds) addConstraintPieces();
  mapAccumulationBlocks();
}

MBS_PhysicalDOF_x_PhysicalDOF_Map_Procedure::TargetPlan
MBS_PhysicalDOF_x_PhysicalDOF_Map_Procedure::groupByTarget(const SumTerms& sums) const {
  // blocks own disjoint sparse values, and so do their sub-blocks: only the order of the terms
  // of one sub-block matters, which a stable counting pass by sub-block keeps
  const std::size_t subBlocks = 9 * blockLayouts.size();
  const std::size_t n = sums.terms.size();
  // start[s] to start[s + 1] delimits the terms of sub-block s. Terms with sub-blocks 4, 0, 4 are
  // placed in the order 1, 0, 2: the two terms of sub-block 4 keep their order, and with it the
  // rounding of their sum.
  std::vector<unsigned> start(subBlocks + 1, 0);
  for (unsigned s : sums.subBlocks) ++start[s + 1];
  for (std::size_t s = 0; s < subBlocks; ++s) start[s + 1] += start[s];
  TargetPlan grouped;
  grouped.terms.resize(n);
  grouped.formers.resize(n);
  {
    std::vector<unsigned> next(start.begin(), start.end() - 1);
    for (std::size_t t = 0; t < n; ++t) {
      const unsigned to = next[sums.subBlocks[t]]++;
      grouped.terms[to] = sums.terms[t];
      grouped.formers[to] = sums.formers[t];
    }
  }

  // one target per sub-block with terms; its values as the sub-block's mapper places them
  unsigned rows = 0, cols = 0;
  bool diagonal = false;
  std::size_t targets = 0, rowPlaces = 0, entries = 0;
  // This first pass just counts, so the four lists are allocated once at their final size.
  for (std::size_t s = 0; s < subBlocks; ++s) {
    if (start[s] == start[s + 1]) continue;
    ++targets;
    subBlockOf(s / 9, s % 9 / 3, s % 3, &rows, &cols, &diagonal);
    if (landsInRows(s / 9, s % 9 / 3, s % 3)) {
      rowPlaces += rows;
      continue;
    }
    for (unsigned c = 0; c < cols; ++c)
      for (unsigned r = 0; r < rows; ++r)
        if (placeOf(s, diagonal, r, c) != nullptr) ++entries;
  }
  grouped.targets.reserve(targets);
  grouped.rowPlaces.reserve(rowPlaces);
  grouped.sourceIndex.reserve(entries);
  grouped.destination.reserve(entries);
  for (std::size_t s = 0; s < subBlocks; ++s) {
    if (start[s] == start[s + 1]) continue;
    subBlockOf(s / 9, s % 9 / 3, s % 3, &rows, &cols, &diagonal);
    PlannedTarget target = {start[s],
                            start[s + 1],
                            rows,
                            cols,
                            static_cast<unsigned>(grouped.rowPlaces.size()),
                            static_cast<unsigned>(grouped.destination.size()),
                            0,
                            landsInRows(s / 9, s % 9 / 3, s % 3),
                            true};
    // One term in normal layout makes the whole target normal. If all are transposed, the sum
    // itself is kept transposed and turned once when it is stored.
    for (unsigned t = target.firstTerm; t < target.endTerm; ++t)
      if (!grouped.terms[t].transposed) target.transposed = false;
    if (target.byRows) {
      // one place per row instead of one per entry: the same adds, a smaller plan
      for (unsigned r = 0; r < rows; ++r)
        grouped.rowPlaces.push_back(static_cast<unsigned>(placeOf(s, diagonal, r, 0) - values));
    } else {
      // the entries of the first term's layout: X read with its own leading dimension, -(X P)
      // packed
      const PlannedTerm& shape = grouped.terms[target.firstTerm];
      // The entry list is made from the first term but serves every term of the target; isPlanned
      // later insists on the target's shape without padding, which keeps the indices right for the
      // others.
      const unsigned ld = shape.product ? shape.source->numRows
                                        : shape.source->getLeadingDimension();
      for (unsigned c = 0; c < cols; ++c) {
        for (unsigned r = 0; r < rows; ++r) {
          const double* place = placeOf(s, diagonal, r, c);
          // The same test as in the counting pass, so the reserved size fits; for a diagonal
          // sub-block the entries off its diagonal fall out here.
          if (place == nullptr) continue;
          // In a packed block of 3 rows, entry (2, 1) is read at 2 + 1 * 3 = 5.
          grouped.sourceIndex.push_back(r + c * ld);
          grouped.destination.push_back(static_cast<unsigned>(place - values));
        }
      }
    }
    // For a target summed by rows this equals firstEntry, so the entry loops of sumTarget do
    // nothing for it.
    target.endEntry = static_cast<unsigned>(grouped.destination.size());
    grouped.targets.push_back(target);
  }
  return grouped;
}

bool MBS_PhysicalDOF_x_PhysicalDOF_Map_Procedure::velocityTermSummed(
    const PlannedTerm& term) const {
  // velocity terms are planned for the body pieces, whose column body is the body
  return model->bodies[term.columnBody]->regardVelocityInertiaForcesInsideJacobian;
}

void MBS_PhysicalDOF_x_PhysicalDOF_Map_Procedure::readAhead(const PlannedTerm& term) {
  // prefetches never fault, so addresses of a replaced block do no harm
  __builtin_prefetch(term.slot);
  __builtin_prefetch(term.source);
  __builtin_prefetch(term.sourceValues);
}

// Answers null unless the column body has a 4 x 4 matrix with data; callers then leave the product
// out. addPieceForModifiedHHT applies the same test.
const MBM_GeneralDenseMatrix* MBS_PhysicalDOF_x_PhysicalDOF_Map_Procedure::correctionOf(
    const PlannedTerm& term, MBM_GeneralDenseMatrix** corrections) const {
  if (corrections == nullptr || term.columnBody >= numOfBodies) return nullptr;
  const MBM_GeneralDenseMatrix* P = corrections[term.columnBody];
  return P != nullptr && P->data != nullptr && P->numRows == 4 && P->numCols == 4 ? P : nullptr;
}

namespace {

// The piece, its block and the block's values are three dependent loads, each a cache miss in
// a large model; their addresses are known from the plan, so the loads of the term this far
// ahead are started early.
const std::size_t lookAhead = 8;

// the terms before it start the loads of the term lookAhead places after them
template <class Term>
const Term* readAheadEndOf(const std::vector<Term>& terms) {
  // Stops the look-ahead before the list ends: of 20 terms the first 12 read ahead, term 11
  // reaching term 19. With 8 terms or fewer, none does.
  return terms.data() + (terms.size() > lookAhead ? terms.size() - lookAhead : 0);
}

// false when the block at the term's slot is not the planned one, or no longer of the
// target's shape, packed
bool isPlanned(const MBM_DenseStandAloneMatrix* X, const MBM_DenseStandAloneMatrix* source,
               unsigned rows, unsigned cols) {
  // The pointer comparison comes first. A planned source is not null, so an emptied slot ends the
  // test before a member of X is read.
  return X == source && X->data != nullptr && X->numRows == rows && X->numCols == cols &&
         X->getLeadingDimension() == rows;
}

}  // namespace

// Sums a target in a local array and stores it at the end, so a false result leaves this target's
// sparse values as they were; targets before it may already be written.
template <unsigned R, unsigned C>
bool MBS_PhysicalDOF_x_PhysicalDOF_Map_Procedure::sumTargetFixed(
    const TargetPlan& sums, const PlannedTarget& target, MBM_GeneralDenseMatrix** corrections) {
  // column-major as the terms; from 0.0 as the zeroed values, the terms in order
  double sum[R * C] = {};
  const PlannedTerm* const terms = sums.terms.data();
  const PlannedTerm* const readAheadEnd = readAheadEndOf(sums.terms);
  for (const PlannedTerm* next = terms + target.firstTerm; next != terms + target.endTerm; ++next) {
    if (next < readAheadEnd) readAhead(next[lookAhead]);
    const PlannedTerm& term = *next;
    // Skipped terms are passed over before the block check, so a replaced block behind one does
    // not force the blockwise update.
    if (term.velocity && !velocityTermSummed(term)) continue;
    const double s = *scalingAddresses[term.scaling];
    // A product is added without its scaling value, so a value of 0.0 must not drop it.
    if (!term.product && s == 0.0) continue;
    const MBM_DenseStandAloneMatrix* X = *term.slot;
    if (term.transposed) {
      // X is C x R: entry (r, c) of the term at c + r * C
      if (!isPlanned(X, term.source, C, R)) return false;
      const double* x = X->data;
      // For a 3 x 4 target, entry (2, 1) is read at 1 + 2 * 4 = 9 and added to sum[2 + 1 * 3] =
      // sum[5].
      for (unsigned c = 0; c < C; ++c)
        for (unsigned r = 0; r < R; ++r) sum[r + c * R] += s * x[c + r * C];
      continue;
    }
    if (!isPlanned(X, term.source, R, C)) return false;
    if (term.product) {
      // -(X P), without the scaling value
      const MBM_GeneralDenseMatrix* P = correctionOf(term, corrections);
      const MBM_DenseMatrix* W =
          P != nullptr && C == 4 ? negatedCorrectedProduct(term.row, *X, *P) : nullptr;
      // Without a usable correction the term contributes nothing; X is not added in its place.
      if (W == nullptr) continue;
      // W is a scratch matrix that the next product of the same row group overwrites, so its
      // values are added at once.
      const double* w = W->data;
      for (unsigned e = 0; e < R * C; ++e) sum[e] += w[e];
      continue;
    }
    const double* x = X->data;
    for (unsigned e = 0; e < R * C; ++e) sum[e] += s * x[e];
  }
  const unsigned* rowPlace = sums.rowPlaces.data() + target.firstRowPlace;
  for (unsigned r = 0; r < R; ++r) {
    double* row = values + rowPlace[r];
    // The row is stored, not added to: startPlan leaves the values of these targets unzeroed.
    for (unsigned c = 0; c < C; ++c) row[c] = sum[r + c * R];
  }
  return true;
}

// Handles targets whose terms are all read from transposed originals. Terms and sum share one
// layout, so adding is a plain loop over R * C values, and the indices are swapped just once, in
// the store at the end.
template <unsigned R, unsigned C>
bool MBS_PhysicalDOF_x_PhysicalDOF_Map_Procedure::sumTransposedTarget(const TargetPlan& sums,
                                                                      const PlannedTarget& target) {
  // sum[c + r * C] is entry (r, c) of the target; no term is a product
  double sum[R * C] = {};
  const PlannedTerm* const terms = sums.terms.data();
  const PlannedTerm* const readAheadEnd = readAheadEndOf(sums.terms);
  for (const PlannedTerm* next = terms + target.firstTerm; next != terms + target.endTerm; ++next) {
    if (next < readAheadEnd) readAhead(next[lookAhead]);
    const PlannedTerm& term = *next;
    if (term.velocity && !velocityTermSummed(term)) continue;
    const double s = *scalingAddresses[term.scaling];
    if (s == 0.0) continue;
    const MBM_DenseStandAloneMatrix* X = *term.slot;
    // The source has the shape of the transposed target, hence C rows and R columns.
    if (!isPlanned(X, term.source, C, R)) return false;
    const double* x = X->data;
    for (unsigned e = 0; e < R * C; ++e) sum[e] += s * x[e];
  }
  const unsigned* rowPlace = sums.rowPlaces.data() + target.firstRowPlace;
  for (unsigned r = 0; r < R; ++r) {
    double* row = values + rowPlace[r];
    for (unsigned c = 0; c < C; ++c) row[c] = sum[c + r * C];
  }
  return true;
}

// Sums targets of other shapes, directly into the sparse values that startPlan has zeroed. A false
// result can therefore leave part of a target's terms added, and the caller has to redo the update
// through the blocks.
bool MBS_PhysicalDOF_x_PhysicalDOF_Map_Procedure::sumTarget(const TargetPlan& sums,
                                                            const PlannedTarget& target,
                                                            MBM_GeneralDenseMatrix** corrections) {
  const unsigned* source = sums.sourceIndex.data();
  const unsigned* destination = sums.destination.data();
  const unsigned* rowPlace = sums.rowPlaces.data() + target.firstRowPlace;
  const PlannedTerm* const terms = sums.terms.data();
  const PlannedTerm* const readAheadEnd = readAheadEndOf(sums.terms);
  for (const PlannedTerm* next = terms + target.firstTerm; next != terms + target.endTerm; ++next) {
    if (next < readAheadEnd) readAhead(next[lookAhead]);
    const PlannedTerm& term = *next;
    if (term.velocity && !velocityTermSummed(term)) continue;
    const double s = *scalingAddresses[term.scaling];
    if (!term.product && s == 0.0) continue;
    const MBM_DenseStandAloneMatrix* X = *term.slot;
    // transposed terms are planned for targets of fixed shape only
    if (term.transposed || !isPlanned(X, term.source, target.rows, target.cols)) return false;
    if (term.product) {
      // -(X P), without the scaling value
      const MBM_GeneralDenseMatrix* P = correctionOf(term, corrections);
      if (P == nullptr || X->numCols != 4) continue;
      const MBM_DenseMatrix* W = negatedCorrectedProduct(term.row, *X, *P);
      if (W == nullptr) continue;
      const double* w = W->data;
      // One of the two forms does the work: a target by rows has an empty entry range, and any
      // other target is served by the entry loop.
      if (target.byRows)
        addRows<false>(values, rowPlace, w, target.rows, target.rows, target.cols, 1.0);
      for (unsigned e = target.firstEntry; e < target.endEntry; ++e)
        values[destination[e]] += w[source[e]];
      continue;
    }
    const double* x = X->data;
    // isPlanned has established a block without padding, so the number of rows is passed as the
    // leading dimension.
    if (target.byRows) addRows<true>(values, rowPlace, x, target.rows, target.rows, target.cols, s);
    for (unsigned e = target.firstEntry; e < target.endEntry; ++e)
      values[destination[e]] += s * x[source[e]];
  }
  return true;
}

// The code is rows * 8 + cols, plus 64 for a transposed target: 28 for 3 x 4, and 92 when
// transposed. The largest plain code is 36, so the two ranges stay apart. A result of 0 sends the
// target to sumTarget.
unsigned MBS_PhysicalDOF_x_PhysicalDOF_Map_Procedure::fixedShapeOf(const PlannedTarget& target) {
  if (!target.byRows || target.rows < 3 || target.rows > 4 || target.cols < 3 || target.cols > 4)
    return 0;
  return target.rows * 8 + target.cols + (target.transposed ? 64 : 0);
}

bool MBS_PhysicalDOF_x_PhysicalDOF_Map_Procedure::updateByPlan(
    const TargetPlan& sums, MBM_GeneralDenseMatrix** corrections) {
  startPlan(sums);
  return sumTargets(sums, 0, sums.targets.size(), corrections);
}

// Must run once before the targets of an update are summed. Running it between targets would wipe
// sums that sumTarget has already added.
void MBS_PhysicalDOF_x_PhysicalDOF_Map_Procedure::startPlan(const TargetPlan& sums) {
  // the sums of the blockwise update, each entry added once where its mapper would write the
  // block, every sub-block's terms at a time; the targets of fixed shape store their sums, the
  // others add into values zeroed first
  for (const std::pair<unsigned, unsigned>& run : mappedRuns)
    std::fill(values + run.first, values + run.second, 0.0);
  // The summing loops read ahead from a term to the one lookAhead places later, so the first terms
  // have nobody to start their loads and are started here.
  for (std::size_t t = 0; t < lookAhead && t < sums.terms.size(); ++t) readAhead(sums.terms[t]);
}

// Sums the targets [first, end) and stops at the first one that is no longer as planned. The
// switch has a case for each non-zero code of fixedShapeOf, so the default serves just the targets
// whose values were zeroed.
bool MBS_PhysicalDOF_x_PhysicalDOF_Map_Procedure::sumTargets(const TargetPlan& sums,
                                                             std::size_t first, std::size_t end,
                                                             MBM_GeneralDenseMatrix** corrections) {
  for (std::size_t t = first; t < end; ++t) {
    const PlannedTarget& target = sums.targets[t];
    bool planned = true;
    switch (fixedShapeOf(target)) {
      case 3 * 8 + 3: planned = sumTargetFixed<3, 3>(sums, target, corrections); break;
      case 3 * 8 + 4: planned = sumTargetFixed<3, 4>(sums, target, corrections); break;
      case 4 * 8 + 3: planned = sumTargetFixed<4, 3>(sums, target, corrections); break;
      case 4 * 8 + 4: planned = sumTargetFixed<4, 4>(sums, target, corrections); break;
      case 64 + 3 * 8 + 3: planned = sumTransposedTarget<3, 3>(sums, target); break;
      case 64 + 3 * 8 + 4: planned = sumTransposedTarget<3, 4>(sums, target); break;
      case 64 + 4 * 8 + 3: planned = sumTransposedTarget<4, 3>(sums, target); break;
      case 64 + 4 * 8 + 4: planned = sumTransposedTarget<4, 4>(sums, target); break;
      default: planned = sumTarget(sums, target, corrections); break;
    }
    if (!planned) return false;
  }
  return true;
}

// Gives the part of the model's Jacobian work in which a piece is formed. Pieces of forces belong
// to part 0; an unknown origin gives the number of parts, one past the last index.
std::size_t MBS_PhysicalDOF_x_PhysicalDOF_Map_Procedure::partOf(const Former& former) const {
  switch (former.kind) {
    case Former::body: return model->jacobianPartOfBody(former.index);
    case Former::force: return 0;
    case Former::constraint: return model->jacobianPartOfConstraint(former.index);
    default: return model->jacobianParts();
  }
}

// Starts a staged update: the values are zeroed here and the targets follow as their pieces are
// formed. When it returns false, sumFormedParts does nothing and endParts carries out the whole
// update through the blocks.
bool MBS_PhysicalDOF_x_PhysicalDOF_Map_Procedure::beginParts(bool forModifiedHHT) {
  partsPlanned = false;
  if (!valid || !hasPlans || forModifiedHHT != modifiedHHT) return false;
  // The assignment of targets to parts is kept between updates and computed again after a new plan
  // or when the model reports another layout of parts.
  if (!targetPartsMade || targetPartsLayout != model->jacobianPartsLayout()) {
    targetParts.assign(plan.targets.size(), 0);
    // A target has to wait for the last of its terms. Terms formed in parts 0 and 2 give it the
    // value 3, so it is summed once three parts are formed. A term of unknown origin gives
    // jacobianParts() + 1, which a count of formed parts does not reach.
    for (std::size_t t = 0; t < plan.targets.size(); ++t)
      for (unsigned k = plan.targets[t].firstTerm; k < plan.targets[t].endTerm; ++k)
        targetParts[t] = std::max(targetParts[t], partOf(plan.formers[k]) + 1);
    targetPartsLayout = model->jacobianPartsLayout();
    targetPartsMade = true;
  }
  startPlan(plan);
  nextTarget = 0;
  partsPlanned = true;
  return true;
}

void MBS_PhysicalDOF_x_PhysicalDOF_Map_Procedure::sumFormedParts(
    std::size_t formed, MBM_GeneralDenseMatrix** corrections) {
  // Targets waiting for 1, 3 and 2 parts show the order: with formed = 2 just the first is summed,
  // and the third waits behind the second although its pieces are ready.
  if (!partsPlanned) return;
  // in plan order: a target waits for its pieces, and the targets after it with it
  std::size_t end = nextTarget;
  while (end < targetParts.size() && targetParts[end] <= formed) ++end;
  // After a failure the later calls return at once, and endParts redoes the update through the
  // blocks.
  if (!sumTargets(plan, nextTarget, end, corrections)) partsPlanned = false;
  nextTarget = end;
}

// Sums the targets still open, among them those with terms of unknown origin, so the pieces have
// to be formed by now. The mode should be the one given to beginParts, as the blockwise update
// takes it from this call.
void MBS_PhysicalDOF_x_PhysicalDOF_Map_Procedure::endParts(bool forModifiedHHT,
                                                           MBM_GeneralDenseMatrix** corrections) {
  if (partsPlanned && sumTargets(plan, nextTarget, plan.targets.size(), corrections)) return;
  // a piece replaced a block since the plan was made
  partsPlanned = false;
  updateThroughBlocks(forModifiedHHT, corrections);
}

void MBS_PhysicalDOF_x_PhysicalDOF_Map_Procedure::addBodyPieces(
    bool forModifiedHHT, MBM_GeneralDenseMatrix** corrections) {
  // The body list may have become shorter since the construction, so the smaller count bounds the
  // loop.
  const unsigned n = std::min(numOfBodies, static_cast<unsigned>(model->bodies.size()));
  // Each diagonal block receives its kinds in entry order, the order in which the plan lists its
  // terms, so both ways add the same numbers in the same sequence.
  for (unsigned k = 0; k < numOfKinds; ++k) {
    const unsigned kind = kinds[k];
    if (!isBodyKind(kind)) continue;
    if (forModifiedHHT && kind == MBS_Kind_ABar4KinSolver) continue;
    const double s = *scalingAddresses[k];
    for (unsigned b = 0; b < n; ++b) {
      MBS_BodyBodyMatrixInstance* block = blockOf(b, b);
      if (block == nullptr) continue;
      MBS_Body* body = model->bodies[b];
      MBS_GeneralBodyBodyMatrix* piece = bodyPieceOfKind(body, kind, nullptr);
      if (piece == nullptr) continue;
      // The same switch that velocityTermSummed reads for the planned terms.
      if ((kind == MBS_Kind_Qvv_q || kind == MBS_Kind_Qvv_qd) &&
          !body->regardVelocityInertiaForcesInsideJacobian)
        continue;
      if (forModifiedHHT && isModifiedHHTKind(kind))
        addPieceForModifiedHHT(s, b, piece, block, corrections);
      else
        math.matMatInPlaceSum(block, piece, s);
    }
  }
}

void MBS_PhysicalDOF_x_PhysicalDOF_Map_Procedure::addForcePieces(
    bool forModifiedHHT, MBM_GeneralDenseMatrix** corrections) {
  for (const MBS_Force* force : model->forces) {
    if (force == nullptr) continue;
    // Gathering has marked lists of unequal length as invalid; the smaller size still bounds the
    // access here.
    const std::size_t pairs = std::min(force->rowBodyIndices.size(), force->colBodyIndices.size());
    for (std::size_t j = 0; j < pairs; ++j) {
      const unsigned col = force->colBodyIndices[j];
      MBS_BodyBodyMatrixInstance* block = blockOf(force->rowBodyIndices[j], col);
      if (block == nullptr) continue;
      for (unsigned k = 0; k < numOfKinds; ++k) {
        const unsigned kind = kinds[k];
        if (kind != MBS_Kind_Qe_q && kind != MBS_Kind_Qe_qd) continue;
        const std::vector<MBS_GeneralBodyBodyMatrix*>& pieces =
            kind == MBS_Kind_Qe_q ? force->dQdqPieces : force->dQdqdPieces;
        if (j >= pieces.size() || pieces[j] == nullptr) continue;
        const double s = *scalingAddresses[k];
        // The correction belongs to the body whose velocities are the columns, so the column body
        // is passed, not the row body.
        if (forModifiedHHT && kind == MBS_Kind_Qe_qd)
          addPieceForModifiedHHT(s, col, pieces[j], block, corrections);
        else
          math.matMatInPlaceSum(block, pieces[j], s);
      }
    }
  }
}

void MBS_PhysicalDOF_x_PhysicalDOF_Map_Procedure::addConstraintPieces() {
  // Constraint pieces are added with plain scaling in both modes, which is why this method takes
  // neither the mode nor the corrections.
  for (const MBS_ExtConstraint* constraint : model->externalConstraints) {
    if (constraint == nullptr) continue;
    const std::size_t pairs =
        std::min({constraint->CqTLe_qRowBodyIndices.size(),
                  constraint->CqTLe_qColBodyIndices.size(), constraint->CqTLe_qPieces.size()});
    for (std::size_t j = 0; j < pairs; ++j) {
      MBS_BodyBodyMatrixInstance* block =
          blockOf(constraint->CqTLe_qRowBodyIndices[j], constraint->CqTLe_qColBodyIndices[j]);
      if (block == nullptr) continue;
      for (unsigned k = 0; k < numOfKinds; ++k)
        if (kinds[k] == MBS_Kind_CqTLe_q)
          math.matMatInPlaceSum(block, constraint->CqTLe_qPieces[j], *scalingAddresses[k]);
    }
  }
}

void MBS_PhysicalDOF_x_PhysicalDOF_Map_Procedure::addPieceForModifiedHHT(
    double scaling, unsigned columnBody, MBS_GeneralBodyBodyMatrix* X,
    MBS_BodyBodyMatrixInstance* B, MBM_GeneralDenseMatrix** corrections) {
  if (X == nullptr || B == nullptr) return;
  MBM_GeneralDenseMatrix* P =
      (corrections != nullptr && columnBody < numOfBodies) ? corrections[columnBody] : nullptr;
  // Without a usable P the rotational columns contribute nothing, since the second loop leaves out
  // column 1 in any case.
  const bool hasP = P != nullptr && P->data != nullptr && P->numRows == 4 && P->numCols == 4;

  // rotational columns, without the scaling value: B_ir += -(X_ir P), i = t, r, f
  for (unsigned i = 0; i < 3 && hasP; ++i) {
    const MBM_DenseStandAloneMatrix* Xir = X->blocks[i][1];
    MBM_DenseStandAloneMatrix* Bir = B->blocks[i][1];
    if (Xir == nullptr || Bir == nullptr || Xir->data == nullptr || !sameShape(Xir, Bir) ||
        Xir->numCols != 4)
      continue;
    const MBM_DenseMatrix* W = negatedCorrectedProduct(i, *Xir, *P);
    if (W == nullptr) continue;
    // Added before the next product is formed, because W is shared scratch.
    Bir->matMatAdd(*W, *Bir, false, false, 1.0, 1.0);
  }

  // tt, rt, ft, tf, rf, ff: B += s X
  if (scaling == 0.0) return;
  for (unsigned i = 0; i < 3; ++i) {
    for (unsigned k = 0; k < 3; ++k) {
      if (k == 1) continue;
      const MBM_DenseStandAloneMatrix* Xik = X->blocks[i][k];
      MBM_DenseStandAloneMatrix* Bik = B->blocks[i][k];
      if (Xik == nullptr || Bik == nullptr || Xik->data == nullptr || !sameShape(Xik, Bik))
        continue;
      Bik->matMatAdd(*Xik, *Bik, false, false, 1.0, scaling);
    }
  }
}

void MBS_PhysicalDOF_x_PhysicalDOF_Map_Procedure::mapAccumulationBlocks() {
  // Mappers are made at the first blockwise update after initMappers. They are given pointers to
  // the dense blocks, so restoreAccumulationBlocks has to come before this.
  if (mappers.empty() && mappedMatrix != nullptr) {
    mappers.reserve(accumulationBlocks.size());
    for (std::size_t p = 0; p < accumulationBlocks.size(); ++p)
      mappers.push_back(new MBS_GeneralBodyBodyMatrixMapperCSR3(
          accumulationBlocks[p], mappedMatrix, rowOffset + bodyOffsets[blockRowBodies[p]],
          colOffset + bodyOffsets[blockColBodies[p]]));
  }
  for (MBS_GeneralBodyBodyMatrixMapperCSR3* mapper : mappers) {
    // The factor is 1.0 because the scaling values are already contained in the sums; 9 is the
    // number of sub-blocks of a pair.
    if (mapper != nullptr) MBS_mapSubMappers(mapper->subMappers, 9, 1.0);
  }
}

// Forms -(X P) in a scratch matrix chosen by row group and returns it, or null when the shape has
// no scratch. The result lasts until the next product of the same row group. Callers check
// beforehand that X has 4 columns and P is 4 x 4.
const MBM_DenseMatrix* MBS_PhysicalDOF_x_PhysicalDOF_Map_Procedure::negatedCorrectedProduct(
    unsigned row, const MBM_DenseStandAloneMatrix& X, const MBM_GeneralDenseMatrix& P) {
  if (row == 0 && X.numRows == 3) {
    negatedProduct<3>(X.data, P.data, workTransRot.data);
    return &workTransRot;
  }
  // A rotational group of other than 4 rows finds no scratch here and ends in the null return.
  if (row == 1 && X.numRows == 4) {
    negatedProduct<4>(X.data, P.data, workRotRot.data);
    return &workRotRot;
  }
  // The vector is sized for the largest flexible group, and stays empty without the modified-HHT
  // mode, so this test also rejects flexible rows in that case.
  if (row == 2 && 4u * X.numRows <= workFlexRotValues.size()) {
    // One matrix header serves flexible groups of different sizes, so its row count is set anew
    // for each product while the storage stays the same.
    workFlexRot.numRows = X.numRows;
    workFlexRot.numCols = 4;
    workFlexRot.data = workFlexRotValues.data();
    workspace.matMatMult(X, P, workFlexRot, false, false, -1.0, 0.0);
    return &workFlexRot;
  }
  return nullptr;
}
