/*
 * Passes the block sizes, the block selection and the optional caller-supplied room unchanged to
 * MBS_GeneralBodyBodyMatrix, and adds no state or computation of its own.
 */
#include "MBS_BodyBodyConstraint_CqTLe_q.h"

MBS_BodyBodyConstraint_CqTLe_q::MBS_BodyBodyConstraint_CqTLe_q(
    unsigned rowsTrans, unsigned rowsRot, unsigned rowsFlex, unsigned colsTrans, unsigned colsRot,
    unsigned colsFlex, unsigned generalBlocks, void* room, std::size_t roomBytes,
    unsigned symmetricBlocks)
    : MBS_GeneralBodyBodyMatrix(rowsTrans, rowsRot, rowsFlex, colsTrans, colsRot, colsFlex,
                                generalBlocks, room, roomBytes, symmetricBlocks) {}

MBS_BodyBodyConstraint_CqTLe_q::~MBS_BodyBodyConstraint_CqTLe_q() = default;
