#include "MBS_BodyBody_CqT.h"

MBS_BodyBody_CqT::MBS_BodyBody_CqT(unsigned rowsTrans, unsigned rowsRot, unsigned rowsFlex,
                                   unsigned nEquations, unsigned kinds)
    : MBS_General_CqT(rowsTrans, rowsRot, rowsFlex, nEquations, kinds) {}

MBS_BodyBody_CqT::~MBS_BodyBody_CqT() = default;
