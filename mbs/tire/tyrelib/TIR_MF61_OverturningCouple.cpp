/*
 * Computes the overturning couple in a single formula from the load, the side force and the
 * camber.
 */
#include "TIR_MF61_OverturningCouple.h"

namespace {

// The sine term vanishes when GAMMA and Fy are both 0, leaving UNLOADED_RADIUS*LMX*Fz*QSX1. The
// last Fy term stands outside the Fz factor, so it does not scale with load.
const TIR_NodeRow rows[] = {
    {"Fy", "0.0", "", ""},
    {"Fz", "0.0", "", ""},
    {"Mx",
     "UNLOADED_RADIUS*LMX*(Fz*(QSX1 - GAMMA*QSX2 - QSX12*GAMMA*if(GAMMA < 0,-GAMMA,GAMMA) + "
     "(Fy*QSX3)/FNOMIN + QSX4*cos(QSX5*atan(pow((QSX6*Fz)/FNOMIN,2)))*sin(QSX7*GAMMA + "
     "QSX8*atan((QSX9*Fy)/FNOMIN)) + QSX10*GAMMA*atan((QSX11*Fz)/FNOMIN)) + Fy*(QSX13 + "
     "QSX14*if(GAMMA < 0,-GAMMA,GAMMA)))",
     "GAMMA", "Fz,Fy"},
};

}  // namespace

TIR_MF61_OverturningCouple::TIR_MF61_OverturningCouple(TIR_KinematicState* state,
                                                       TIR_TireParameters* parameters)
    : nodes(state, parameters, rows, static_cast<int>(sizeof rows / sizeof rows[0]), {"Fy", "Fz"}) {
}
