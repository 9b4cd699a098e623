/*
 * Expresses the vertical force relative to the scaled nominal load.
 */
#include "TIR_PAC2002_NormedNormalLoad.h"

namespace {

// The nominal load gives 0 when LFZ0 is 1. The parameter ends in a digit zero here, but in a
// letter O in the MF 6.1 tables.
const TIR_NodeRow rows[] = {
    {"Fz", "0.0", "", ""},
    {"DfZ", "-1 + Fz/(FNOMIN*LFZ0)", "", "Fz"},
};

}  // namespace

TIR_PAC2002_NormedNormalLoad::TIR_PAC2002_NormedNormalLoad(TIR_KinematicState* state,
                                                           TIR_TireParameters* parameters)
    : nodes(state, parameters, rows, static_cast<int>(sizeof rows / sizeof rows[0]), {"Fz"}) {}
