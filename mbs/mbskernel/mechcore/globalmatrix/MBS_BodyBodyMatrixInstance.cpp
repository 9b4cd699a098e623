/*
 * Builds a body-pair matrix that serves as a sum, leaving its storage to the base class; no room
 * is passed on, so the base's defaults apply.
 */
#include "MBS_BodyBodyMatrixInstance.h"

MBS_BodyBodyMatrixInstance::MBS_BodyBodyMatrixInstance(unsigned rowsTrans, unsigned rowsRot,
                                                       unsigned rowsFlex, unsigned colsTrans,
                                                       unsigned colsRot, unsigned colsFlex,
                                                       unsigned generalBlocks)
    : MBS_GeneralBodyBodyMatrix(rowsTrans, rowsRot, rowsFlex, colsTrans, colsRot, colsFlex,
                                generalBlocks) {}

MBS_BodyBodyMatrixInstance::~MBS_BodyBodyMatrixInstance() = default;

// Left empty so that an update call cannot disturb the sums already accumulated in the blocks.
void MBS_BodyBodyMatrixInstance::update(double /*t*/, MBS_ModelPhysicalDofVector* /*q*/,
                                        MBS_ModelPhysicalDofVector* /*qd*/,
                                        MBS_ModelPhysicalDofVector* /*qdd*/,
                                        MBS_ModelConstraintDofVector* /*lambda*/) {}
