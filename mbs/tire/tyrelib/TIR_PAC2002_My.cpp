/*
 * Gives the rolling resistance moment in one formula from load, longitudinal force, spin and
 * speed.
 */
#include "TIR_PAC2002_My.h"

namespace {

// The leading factor passes through 0 without a jump: OMEGA*UNLOADED_RADIUS = 0.6 gives -0.6, 3
// gives -1 and -3 gives 1.
const TIR_NodeRow rows[] = {
    {"Fx", "0.0", "", ""},
    {"Fz", "0.0", "", ""},
    {"My",
     "if(OMEGA*UNLOADED_RADIUS < -1,1,if(OMEGA*UNLOADED_RADIUS > "
     "1,-1,-(OMEGA*UNLOADED_RADIUS)))*Fz*UNLOADED_RADIUS*(QSY1 + (Fx*QSY2)/FNOMIN + "
     "(QSY4*pow(VX,4))/pow(LONGVL,4) + QSY3*if(VX/LONGVL < 0,-(VX/LONGVL),VX/LONGVL))",
     "OMEGA,VX", "Fz,Fx"},
};

}  // namespace

TIR_PAC2002_My::TIR_PAC2002_My(TIR_KinematicState* state, TIR_TireParameters* parameters)
    : nodes(state, parameters, rows, static_cast<int>(sizeof rows / sizeof rows[0]), {"Fx", "Fz"}) {
}
