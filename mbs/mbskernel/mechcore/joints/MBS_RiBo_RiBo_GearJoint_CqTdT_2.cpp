/*
 * Body 2's counterpart of the gear column rate: each update passes q and qd through this piece's
 * own angle function straight into the rotational block.
 */
#include "MBS_RiBo_RiBo_GearJoint_CqTdT_2.h"

#include "MBS_Body.h"
#include "MBS_RiBo_RiBo_GearJoint.h"

// bodies counts from 0 but the indices and angle functions from 1, so bodies[1], bodyIndex2 and
// angleFunction2 belong together. The angle function is copied, so later changes to the gear's do
// not arrive here.
MBS_RiBo_RiBo_GearJoint_CqTdT_2::MBS_RiBo_RiBo_GearJoint_CqTdT_2(MBS_RiBo_RiBo_GearJoint* gear)
    : MBS_BodyBody_CqT(gear->bodies[1]->numTransDof, gear->bodies[1]->numRotDof,
                       gear->bodies[1]->numFlexDof, 1, allKinds & ~kindBit(0)),
      gear(gear),
      bodyIndex(gear->bodyIndex2),
      otherBodyIndex(gear->bodyIndex1),
      angleFunction(gear->angleFunction2),
      extractedParameters(4, 0.0) {}

MBS_RiBo_RiBo_GearJoint_CqTdT_2::~MBS_RiBo_RiBo_GearJoint_CqTdT_2() = default;

void MBS_RiBo_RiBo_GearJoint_CqTdT_2::update(double, MBS_ModelPhysicalDofVector* q,
                                             MBS_ModelPhysicalDofVector* qd,
                                             MBS_ModelPhysicalDofVector*) {
  if (blocks[1] == nullptr) return;
  // r = -m2 (d2a2/de2) ed
  angleFunction.updateRate(q, qd, bodyIndex, &extractedParameters, blocks[1]->data);
}
