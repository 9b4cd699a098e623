/*
 * Fills body 1's own block of the lock's second-derivative term: how body 1's column of C_q^T,
 * scaled by the multiplier, changes with body 1's coordinates. The constructor sizes rows and
 * columns from bodies[0], and update() rewrites tr, rt and rr from the current q and lambda. The
 * lock supplies the axis a, the offset w and the body-fixed vector d1. If a block or the
 * coordinates are missing, update() returns before writing, so the blocks keep their earlier
 * values.
 */
#include "MBS_RiBo_RiBo_TransFix_CqTLe_q_11.h"

#include "MBS_BlockStorage.h"
#include "MBS_Body.h"
#include "MBS_LockForms.h"
#include "MBS_RiBo_RiBo_TransFix.h"

using Forms = MBS_LockForms;

// The mask drops tt because the translation part of the column, -a, does not vary with r1. The rr
// bit is taken out of it too and passed separately as the last argument.
MBS_RiBo_RiBo_TransFix_CqTLe_q_11::MBS_RiBo_RiBo_TransFix_CqTLe_q_11(MBS_RiBo_RiBo_TransFix* lock)
    : MBS_BodyBodyConstraint_CqTLe_q(lock->bodies[0]->numTransDof, lock->bodies[0]->numRotDof,
                                     lock->bodies[0]->numFlexDof, lock->bodies[0]->numTransDof,
                                     lock->bodies[0]->numRotDof, lock->bodies[0]->numFlexDof,
                                     allBlocks & ~(blockBit(0, 0) | blockBit(1, 1)), blockRoom(),
                                     blockRoomBytes, blockBit(1, 1)),
      lock(lock) {
  // rr symmetric in the room; a 4 x 4 one of its own for a body of other rotation counts
  if (blocks[1][1] == nullptr) createBlock(1, 1, MBS_BlockStorage::symmetric, 4, 4, 0.0);
}

MBS_RiBo_RiBo_TransFix_CqTLe_q_11::~MBS_RiBo_RiBo_TransFix_CqTLe_q_11() = default;

void MBS_RiBo_RiBo_TransFix_CqTLe_q_11::update(double, MBS_ModelPhysicalDofVector* q,
                                               MBS_ModelPhysicalDofVector*,
                                               MBS_ModelPhysicalDofVector*,
                                               MBS_ModelConstraintDofVector* lambda) {
  const double* x[4];
  double a[3], w[3];
  if (blocks[0][1] == nullptr || blocks[1][0] == nullptr || blocks[1][1] == nullptr ||
      !lock->bodyCoordinates(q, x) || !lock->formAxisAndOffset(q, a, w))
    return;
  const double* p1 = x[1];
  // The multiplier is read from the lock's own row, constraintIndex.
  const double l = Forms::multiplier(lambda, lock->last->constraintIndex);
  const double* d1 = lock->last->d1;

  // tr = -lambda M(p1, d1)^T, rt = -lambda M(p1, d1)
  double M[12];
  Forms::mMatrix(p1, d1, M);
  double* tr = blocks[0][1]->data;
  double* rt = blocks[1][0]->data;
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 4; ++k) {
      // M is 4 x 3 and stored by columns, tr is 3 x 4, so one entry lands at two offsets. For i =
      // 1, k = 2, both tr[7] and rt[6] become -l * M[6]. The sign comes from w, which contains
      // -r1.
      tr[i + 3 * k] = -l * M[k + 4 * i];
      rt[k + 4 * i] = -l * M[k + 4 * i];
    }
  // rr = lambda H(d1, w)
  Forms::scaledHMatrix(l, d1, w, blocks[1][1]->data);
}
