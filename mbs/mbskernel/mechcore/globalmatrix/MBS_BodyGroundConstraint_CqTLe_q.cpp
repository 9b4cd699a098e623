#include "MBS_BodyGroundConstraint_CqTLe_q.h"

MBS_BodyGroundConstraint_CqTLe_q::MBS_BodyGroundConstraint_CqTLe_q(
    unsigned rowsTrans, unsigned rowsRot, unsigned rowsFlex, unsigned colsTrans, unsigned colsRot,
    unsigned colsFlex)
    : MBS_GeneralSingleBodyMatrix(rowsTrans, rowsRot, rowsFlex, colsTrans, colsRot, colsFlex) {}

MBS_BodyGroundConstraint_CqTLe_q::~MBS_BodyGroundConstraint_CqTLe_q() = default;
