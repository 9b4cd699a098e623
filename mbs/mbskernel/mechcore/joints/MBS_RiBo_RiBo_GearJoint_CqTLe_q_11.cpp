/*
 * Supplies the second derivative of the gear row with respect to the first body's Euler
 * parameters, times the multiplier. Row and column body are the same, so a single symmetric block
 * is enough, and the angle function does the computation.
 */
#include "MBS_RiBo_RiBo_GearJoint_CqTLe_q_11.h"

#include "MBS_BlockStorage.h"
#include "MBS_Body.h"
#include "MBS_RiBo_RiBo_GearJoint.h"

MBS_RiBo_RiBo_GearJoint_CqTLe_q_11::MBS_RiBo_RiBo_GearJoint_CqTLe_q_11(
    MBS_RiBo_RiBo_GearJoint* gear)
    : MBS_BodyBodyConstraint_CqTLe_q(
          gear->bodies[0]->numTransDof, gear->bodies[0]->numRotDof, gear->bodies[0]->numFlexDof,
          gear->bodies[0]->numTransDof, gear->bodies[0]->numRotDof, gear->bodies[0]->numFlexDof,
          allBlocks & ~(blockBit(0, 0) | blockBit(0, 1) | blockBit(1, 0) | blockBit(1, 1))),
      gear(gear),
      rowBodyIndex(gear->bodyIndex1),
      colBodyIndex(gear->bodyIndex1),
      angleFunction(gear->angleFunction1) {
  // The mask above leaves out the four translation and rotation blocks; only this one is added
  // back, as the gear angle does not depend on position.
  createBlock(1, 1, MBS_BlockStorage::symmetric, 4, 4, 0.0);
}

MBS_RiBo_RiBo_GearJoint_CqTLe_q_11::~MBS_RiBo_RiBo_GearJoint_CqTLe_q_11() = default;

void MBS_RiBo_RiBo_GearJoint_CqTLe_q_11::update(double, MBS_ModelPhysicalDofVector* q,
                                                MBS_ModelPhysicalDofVector*,
                                                MBS_ModelPhysicalDofVector*,
                                                MBS_ModelConstraintDofVector* lambda) {
  if (blocks[1][1] == nullptr) return;
  // Works on the copy taken at construction, so a later set on the gear's own angle function has
  // no effect here.
  angleFunction.updateHessianTimesMultiplier(q, lambda, rowBodyIndex, gear->constraintIndex,
                                             blocks[1][1]->data);
}
