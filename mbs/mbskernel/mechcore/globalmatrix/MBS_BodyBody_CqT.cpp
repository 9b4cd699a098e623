/*
 * Hands sizes, kinds, room and value storage straight to MBS_General_CqT, which does all the work
 * for these pieces.
 */
#include "MBS_BodyBody_CqT.h"

MBS_BodyBody_CqT::MBS_BodyBody_CqT(unsigned rowsTrans, unsigned rowsRot, unsigned rowsFlex,
                                   unsigned nEquations, unsigned kinds, void* room,
                                   std::size_t roomBytes, double* values)
    : MBS_General_CqT(rowsTrans, rowsRot, rowsFlex, nEquations, kinds, room, roomBytes, values) {}

MBS_BodyBody_CqT::~MBS_BodyBody_CqT() = default;
