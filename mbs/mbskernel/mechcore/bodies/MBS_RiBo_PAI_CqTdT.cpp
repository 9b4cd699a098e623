/*
 * Fills the 4 x 1 rotational block with twice the body's Euler parameter rates, the constraint
 * matrix's rate.
 */
#include "MBS_RiBo_PAI_CqTdT.h"

#include "MBM_DenseSubVector.h"
#include "MBS_Body.h"
#include "MBS_ModelPhysicalDofVector.h"

MBS_RiBo_PAI_CqTdT::MBS_RiBo_PAI_CqTdT(MBS_Body* body)
    : MBS_InnerConstraint_CqT(3, 4, 0, 1, allKinds & ~kindBit(0), blockRoom(), blockRoomBytes) {
  // With a null body only the block layout is set up.
  if (!body) return;
  this->body = body;
  bodyIndex = body->bodyIndex;
  commons = body->commons;
}

MBS_RiBo_PAI_CqTdT::~MBS_RiBo_PAI_CqTdT() = default;

void MBS_RiBo_PAI_CqTdT::update(double /*t*/, MBS_ModelPhysicalDofVector* /*q*/,
                                MBS_ModelPhysicalDofVector* qd,
                                MBS_ModelPhysicalDofVector* /*qdd*/) {
  MBM_DenseStandAloneMatrix* rot = blocks[1];
  // Without the block or qd, nothing is written and earlier values stay.
  if (!rot || !qd) return;
  // d(2 e)/dt = 2 ed
  const double* ed = qd->rotationalViews[bodyIndex]->data;
  for (unsigned k = 0; k < 4; ++k) rot->data[k] = 2.0 * ed[k];
}
