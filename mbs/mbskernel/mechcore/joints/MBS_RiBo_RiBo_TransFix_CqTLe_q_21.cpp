/*
 * Fills the block with rows of body 2 and columns of body 1 by transposing the piece for bodies 1
 * and 2, since second derivatives are symmetric. It evaluates nothing from q or lambda itself, so
 * piece12 must be updated for the same state first; otherwise the copy holds older values. piece12
 * must also outlive the last update() here.
 */
#include "MBS_RiBo_RiBo_TransFix_CqTLe_q_21.h"

#include "MBS_Body.h"
#include "MBS_RiBo_RiBo_TransFix.h"
#include "MBS_RiBo_RiBo_TransFix_CqTLe_q_12.h"

namespace {

// D = S^T for the R x C block S of the lock's shape; any other shape through the matrix library
template <unsigned R, unsigned C>
void transposePacked(const MBM_DenseStandAloneMatrix& S, MBM_DenseStandAloneMatrix& D) {
  // The shapes must match in both S and D before the raw loop runs, because it indexes with the
  // constants R and C and checks no bounds.
  if (S.numRows != R || S.numCols != C || D.numRows != C || D.numCols != R) {
    S.assignTransposed(D);
    return;
  }
  const double* s = S.data;
  double* d = D.data;
  // Both matrices are stored by columns. With R = 4, C = 3, the entry in row 1, column 2 moves
  // from s[9] to d[5].
  for (unsigned j = 0; j < C; ++j)
    for (unsigned i = 0; i < R; ++i) d[j + i * C] = s[i + j * R];
}

}  // namespace

// Body 2 gives the row sizes and body 1 the column sizes, the reverse of piece12. The mask drops
// tt and rt, as rt here would be the transpose of the tr that piece12 lacks.
MBS_RiBo_RiBo_TransFix_CqTLe_q_21::MBS_RiBo_RiBo_TransFix_CqTLe_q_21(
    MBS_RiBo_RiBo_TransFix* lock, MBS_RiBo_RiBo_TransFix_CqTLe_q_12* piece12)
    : MBS_BodyBodyConstraint_CqTLe_q(
          lock->bodies[1]->numTransDof, lock->bodies[1]->numRotDof, lock->bodies[1]->numFlexDof,
          lock->bodies[0]->numTransDof, lock->bodies[0]->numRotDof, lock->bodies[0]->numFlexDof,
          allBlocks & ~(blockBit(0, 0) | blockBit(1, 0)), blockRoom(), blockRoomBytes),
      lock(lock),
      piece12(piece12) {
  transposeOf = piece12;
}

MBS_RiBo_RiBo_TransFix_CqTLe_q_21::~MBS_RiBo_RiBo_TransFix_CqTLe_q_21() = default;

void MBS_RiBo_RiBo_TransFix_CqTLe_q_21::update(double, MBS_ModelPhysicalDofVector*,
                                               MBS_ModelPhysicalDofVector*,
                                               MBS_ModelPhysicalDofVector*,
                                               MBS_ModelConstraintDofVector*) {
  // A missing source or target block leaves both blocks as they were, so tr and rr are never
  // refreshed one without the other.
  if (piece12 == nullptr || piece12->blocks[1][0] == nullptr || piece12->blocks[1][1] == nullptr ||
      blocks[0][1] == nullptr || blocks[1][1] == nullptr)
    return;
  // tr = rt12^T, rr = rr12^T
  transposePacked<4, 3>(*piece12->blocks[1][0], *blocks[0][1]);
  transposePacked<4, 4>(*piece12->blocks[1][1], *blocks[1][1]);
}
