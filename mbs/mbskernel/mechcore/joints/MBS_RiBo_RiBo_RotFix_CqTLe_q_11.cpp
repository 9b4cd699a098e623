/*
 * Computes how body 1's constraint force column, scaled by the multiplier, changes with body 1's
 * own Euler parameters. The constructor settles the single symmetric block, and each update turns
 * body 2's axis by the current q and combines it with body 1's local axis.
 */
#include "MBS_RiBo_RiBo_RotFix_CqTLe_q_11.h"

#include "MBS_BlockStorage.h"
#include "MBS_Body.h"
#include "MBS_LockForms.h"
#include "MBS_RiBo_RiBo_RotFix.h"

using Forms = MBS_LockForms;

// The first mask leaves out all four translational and rotational blocks; the rotational one is
// asked for by the last argument instead, so that it gets symmetric storage.
MBS_RiBo_RiBo_RotFix_CqTLe_q_11::MBS_RiBo_RiBo_RotFix_CqTLe_q_11(MBS_RiBo_RiBo_RotFix* lock)
    : MBS_BodyBodyConstraint_CqTLe_q(
          lock->bodies[0]->numTransDof, lock->bodies[0]->numRotDof, lock->bodies[0]->numFlexDof,
          lock->bodies[0]->numTransDof, lock->bodies[0]->numRotDof, lock->bodies[0]->numFlexDof,
          allBlocks & ~(blockBit(0, 0) | blockBit(0, 1) | blockBit(1, 0) | blockBit(1, 1)),
          blockRoom(), blockRoomBytes, blockBit(1, 1)),
      lock(lock) {
  // rr symmetric in the room; a 4 x 4 one of its own for a body of other rotation counts
  if (blocks[1][1] == nullptr) createBlock(1, 1, MBS_BlockStorage::symmetric, 4, 4, 0.0);
}

MBS_RiBo_RiBo_RotFix_CqTLe_q_11::~MBS_RiBo_RiBo_RotFix_CqTLe_q_11() = default;

void MBS_RiBo_RiBo_RotFix_CqTLe_q_11::update(double, MBS_ModelPhysicalDofVector* q,
                                             MBS_ModelPhysicalDofVector*,
                                             MBS_ModelPhysicalDofVector*,
                                             MBS_ModelConstraintDofVector* lambda) {
  // Body 1's own parameters are not needed, since H takes only its local axis and the turned axis
  // of body 2.
  const double* p2 = Forms::group(q, lock->last->bodyIndex2, 1);
  if (p2 == nullptr || blocks[1][1] == nullptr) return;
  // w = A(p2) w2
  double w[3];
  Forms::rotateBy(p2, lock->last->w2, w);
  const double l = Forms::multiplier(lambda, lock->last->constraintIndex);
  // rr = lambda H(u1, w)
  Forms::scaledHMatrix(l, lock->last->u1, w, blocks[1][1]->data);
}
