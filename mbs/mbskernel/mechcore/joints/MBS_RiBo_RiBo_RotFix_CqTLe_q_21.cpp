/*
 * Supplies the coupling block with the bodies swapped by copying piece 12's block transposed,
 * which spares a second matrix product. It reads neither q nor lambda, so its values are only as
 * current as piece 12's last update.
 */
#include "MBS_RiBo_RiBo_RotFix_CqTLe_q_21.h"

#include "MBS_Body.h"
#include "MBS_RiBo_RiBo_RotFix.h"
#include "MBS_RiBo_RiBo_RotFix_CqTLe_q_12.h"

MBS_RiBo_RiBo_RotFix_CqTLe_q_21::MBS_RiBo_RiBo_RotFix_CqTLe_q_21(
    MBS_RiBo_RiBo_RotFix* lock, MBS_RiBo_RiBo_RotFix_CqTLe_q_12* piece12)
    : MBS_BodyBodyConstraint_CqTLe_q(
          lock->bodies[1]->numTransDof, lock->bodies[1]->numRotDof, lock->bodies[1]->numFlexDof,
          lock->bodies[0]->numTransDof, lock->bodies[0]->numRotDof, lock->bodies[0]->numFlexDof,
          allBlocks & ~(blockBit(0, 0) | blockBit(0, 1) | blockBit(1, 0)), blockRoom(),
          blockRoomBytes),
      lock(lock),
      piece12(piece12) {
  // Records the relation in the base as well; update itself goes through piece12.
  transposeOf = piece12;
}

MBS_RiBo_RiBo_RotFix_CqTLe_q_21::~MBS_RiBo_RiBo_RotFix_CqTLe_q_21() = default;

void MBS_RiBo_RiBo_RotFix_CqTLe_q_21::update(double, MBS_ModelPhysicalDofVector*,
                                             MBS_ModelPhysicalDofVector*,
                                             MBS_ModelPhysicalDofVector*,
                                             MBS_ModelConstraintDofVector*) {
  if (piece12 == nullptr || piece12->blocks[1][1] == nullptr || blocks[1][1] == nullptr) return;
  // rr = rr12^T
  const MBM_DenseStandAloneMatrix& S = *piece12->blocks[1][1];
  MBM_DenseStandAloneMatrix& D = *blocks[1][1];
  // The fixed-size loop below is valid only for 4 x 4 blocks, so other shapes take the general
  // routine, where S is const and D receives the result.
  if (S.numRows != 4 || S.numCols != 4 || D.numRows != 4 || D.numCols != 4) {
    S.assignTransposed(D);
    return;
  }
  // Row i, column j of S lands in row j, column i of D: for i = 1, j = 2, S.data[9] goes to
  // D.data[6].
  for (unsigned j = 0; j < 4; ++j)
    for (unsigned i = 0; i < 4; ++i) D.data[j + i * 4] = S.data[i + j * 4];
}
