/*
 * Forwards the sizes, block selection, optional room and symmetric blocks in unchanged order to
 * MBS_GeneralSingleBodyMatrix; nothing is computed or stored at this level.
 */
#include "MBS_BodyGroundConstraint_CqTLe_q.h"

MBS_BodyGroundConstraint_CqTLe_q::MBS_BodyGroundConstraint_CqTLe_q(
    unsigned rowsTrans, unsigned rowsRot, unsigned rowsFlex, unsigned colsTrans, unsigned colsRot,
    unsigned colsFlex, unsigned generalBlocks, void* room, std::size_t roomBytes,
    unsigned symmetricBlocks)
    : MBS_GeneralSingleBodyMatrix(rowsTrans, rowsRot, rowsFlex, colsTrans, colsRot, colsFlex,
                                  generalBlocks, room, roomBytes, symmetricBlocks) {}

MBS_BodyGroundConstraint_CqTLe_q::~MBS_BodyGroundConstraint_CqTLe_q() = default;
