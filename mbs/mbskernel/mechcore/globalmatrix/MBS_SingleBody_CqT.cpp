/*
 * Builds a body-ground piece wholly through its base class, adding no state of its own.
 */
#include "MBS_SingleBody_CqT.h"

// Callers that omit room pass null and zero bytes.
MBS_SingleBody_CqT::MBS_SingleBody_CqT(unsigned rowsTrans, unsigned rowsRot, unsigned rowsFlex,
                                       unsigned nEquations, unsigned kinds, void* room,
                                       std::size_t roomBytes)
    : MBS_General_CqT(rowsTrans, rowsRot, rowsFlex, nEquations, kinds, room, roomBytes) {}

MBS_SingleBody_CqT::~MBS_SingleBody_CqT() = default;
