/*
 * Hands the sizes and storage arguments to MBS_General_CqT and starts the body links at zero and
 * null; the defaulted destructor deletes neither body nor commons, which the piece does not own.
 */
#include "MBS_InnerConstraint_CqT.h"

MBS_InnerConstraint_CqT::MBS_InnerConstraint_CqT(unsigned rowsTrans, unsigned rowsRot,
                                                 unsigned rowsFlex, unsigned nEquations,
                                                 unsigned kinds, void* room, std::size_t roomBytes,
                                                 double* values)
    : MBS_General_CqT(rowsTrans, rowsRot, rowsFlex, nEquations, kinds, room, roomBytes, values),
      bodyIndex(0),
      body(nullptr),
      commons(nullptr) {}

MBS_InnerConstraint_CqT::~MBS_InnerConstraint_CqT() = default;
