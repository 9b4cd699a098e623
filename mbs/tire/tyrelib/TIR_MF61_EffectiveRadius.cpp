/*
 * Supplies the node table for the effective radius: RoM depends on OMEGA squared, and Reff
 * subtracts a term in Fz from it.
 */
#include "TIR_MF61_EffectiveRadius.h"

namespace {

// Fz comes first as the input; Reff comes last as the output.
const TIR_NodeRow rows[] = {
    {"Fz", "0.0", "", ""},
    {"RoM", "UNLOADED_RADIUS*(Q_RE0 + (pow(OMEGA,2)*Q_V1*pow(UNLOADED_RADIUS,2))/pow(LONGVL,2))",
     "OMEGA", ""},
    {"Reff",
     "RoM - (FNOMIN*((FREFF*Fz)/FNOMIN + DREFF*atan((BREFF*Fz)/FNOMIN)))/VERTICAL_STIFFNESS", "",
     "Fz,RoM"},
};

}  // namespace

TIR_MF61_EffectiveRadius::TIR_MF61_EffectiveRadius(TIR_KinematicState* state,
                                                   TIR_TireParameters* parameters)
    : nodes(state, parameters, rows, static_cast<int>(sizeof rows / sizeof rows[0]), {"Fz"}) {}
