/*
 * Turns the vertical force into its relative deviation from the scaled nominal load.
 */
#include "TIR_MF61_NormedNormalLoad.h"

namespace {

// With FNOMIN*LFZO = 4000, Fz = 5000 gives 0.25 and Fz = 0 gives -1.
const TIR_NodeRow rows[] = {
    {"Fz", "0.0", "", ""},
    {"DfZ", "-1 + Fz/(FNOMIN*LFZO)", "", "Fz"},
};

}  // namespace

TIR_MF61_NormedNormalLoad::TIR_MF61_NormedNormalLoad(TIR_KinematicState* state,
                                                     TIR_TireParameters* parameters)
    : nodes(state, parameters, rows, static_cast<int>(sizeof rows / sizeof rows[0]), {"Fz"}) {}
