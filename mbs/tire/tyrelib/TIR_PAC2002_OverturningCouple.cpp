/*
 * Computes the overturning couple as load times radius times a sum linear in camber and side
 * force.
 */
#include "TIR_PAC2002_OverturningCouple.h"

namespace {

// Fz multiplies the whole sum, so the couple is 0 without load, whatever Fy is.
const TIR_NodeRow rows[] = {
    {"Fy", "0.0", "", ""},
    {"Fz", "0.0", "", ""},
    {"Mx", "Fz*LMX*(QSX1 - GAMMA*QSX2 + (Fy*QSX3)/FNOMIN)*UNLOADED_RADIUS", "GAMMA", "Fz,Fy"},
};

}  // namespace

TIR_PAC2002_OverturningCouple::TIR_PAC2002_OverturningCouple(TIR_KinematicState* state,
                                                             TIR_TireParameters* parameters)
    : nodes(state, parameters, rows, static_cast<int>(sizeof rows / sizeof rows[0]), {"Fy", "Fz"}) {
}
