/*
 * Forms the rate of change of the gear's transposed constraint column for body 1, by handing q and
 * qd to an angle function taken over from the gear at construction.
 */
#include "MBS_RiBo_RiBo_GearJoint_CqTdT_1.h"

#include "MBS_Body.h"
#include "MBS_RiBo_RiBo_GearJoint.h"

// The gear's bodies, indices and angle function are read here, so they must be set before this
// piece is built.
MBS_RiBo_RiBo_GearJoint_CqTdT_1::MBS_RiBo_RiBo_GearJoint_CqTdT_1(MBS_RiBo_RiBo_GearJoint* gear)
    : MBS_BodyBody_CqT(gear->bodies[0]->numTransDof, gear->bodies[0]->numRotDof,
                       gear->bodies[0]->numFlexDof, 1, allKinds & ~kindBit(0)),
      gear(gear),
      bodyIndex(gear->bodyIndex1),
      otherBodyIndex(gear->bodyIndex2),
      angleFunction(gear->angleFunction1),
      extractedParameters(4, 0.0) {}

MBS_RiBo_RiBo_GearJoint_CqTdT_1::~MBS_RiBo_RiBo_GearJoint_CqTdT_1() = default;

void MBS_RiBo_RiBo_GearJoint_CqTdT_1::update(double, MBS_ModelPhysicalDofVector* q,
                                             MBS_ModelPhysicalDofVector* qd,
                                             MBS_ModelPhysicalDofVector*) {
  // Without a rotational block there is nowhere to write the rate.
  if (blocks[1] == nullptr) return;
  // r = +m1 (d2a1/de2) ed
  angleFunction.updateRate(q, qd, bodyIndex, &extractedParameters, blocks[1]->data);
}
