#include "MBS_BodyBodyConstraint_CqTLe_q.h"

MBS_BodyBodyConstraint_CqTLe_q::MBS_BodyBodyConstraint_CqTLe_q(unsigned rowsTrans, unsigned rowsRot,
                                                               unsigned rowsFlex,
                                                               unsigned colsTrans, unsigned colsRot,
                                                               unsigned colsFlex,
                                                               unsigned generalBlocks)
    : MBS_GeneralBodyBodyMatrix(rowsTrans, rowsRot, rowsFlex, colsTrans, colsRot, colsFlex,
                                generalBlocks) {}

MBS_BodyBodyConstraint_CqTLe_q::~MBS_BodyBodyConstraint_CqTLe_q() = default;
