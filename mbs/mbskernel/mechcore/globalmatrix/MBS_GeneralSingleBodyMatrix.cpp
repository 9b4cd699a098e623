/*
 * Passes the constructor arguments unchanged to the general body-body piece and adds no state. Row
 * and column counts remain separate arguments, and their equality is not checked here.
 */
#include "MBS_GeneralSingleBodyMatrix.h"

MBS_GeneralSingleBodyMatrix::MBS_GeneralSingleBodyMatrix(unsigned rowsTrans, unsigned rowsRot,
                                                         unsigned rowsFlex, unsigned colsTrans,
                                                         unsigned colsRot, unsigned colsFlex,
                                                         unsigned generalBlocks, void* room,
                                                         std::size_t roomBytes,
                                                         unsigned symmetricBlocks)
    : MBS_GeneralBodyBodyMatrix(rowsTrans, rowsRot, rowsFlex, colsTrans, colsRot, colsFlex,
                                generalBlocks, room, roomBytes, symmetricBlocks) {}

// Nothing to release at this level; the base destructor gives the blocks back.
MBS_GeneralSingleBodyMatrix::~MBS_GeneralSingleBodyMatrix() = default;
