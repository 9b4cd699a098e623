/*
 * Gives the vertical force as a spring and damper law whose spring part is corrected for spin and
 * for the horizontal forces. Fx and Fy are inputs here, while the force parts need Fz, so the
 * parts depend on each other in a loop.
 */
#include "TIR_MF61_NormalLoad.h"

namespace {

// Qfz1 is solved so that the spring has the slope VERTICAL_STIFFNESS where it carries FNOMIN,
// without spin or horizontal force. RhoZ is cut off at 0.
const TIR_NodeRow rows[] = {
    {"Fx", "0.0", "", ""},
    {"Fy", "0.0", "", ""},
    {"RhoZ",
     "if(-RL + UNLOADED_RADIUS*(Q_RE0 + (pow(OMEGA,2)*Q_V1*pow(UNLOADED_RADIUS,2))/pow(LONGVL,2)) "
     "> 0,-RL + UNLOADED_RADIUS*(Q_RE0 + "
     "(pow(OMEGA,2)*Q_V1*pow(UNLOADED_RADIUS,2))/pow(LONGVL,2)),0)",
     "OMEGA,RL", ""},
    {"Qfz1", "sqrt(-4*Q_FZ2 + (pow(UNLOADED_RADIUS,2)*pow(VERTICAL_STIFFNESS,2))/pow(FNOMIN,2))",
     "", ""},
    {"Fz",
     "RLDOT*VERTICAL_DAMPING + FNOMIN*((Q_FZ2*pow(RhoZ,2))/pow(UNLOADED_RADIUS,2) + "
     "(Qfz1*RhoZ)/UNLOADED_RADIUS)*(1 - (pow(Fx,2)*pow(Q_FCX,2))/pow(FNOMIN,2) - "
     "(pow(Fy,2)*pow(Q_FCY,2))/pow(FNOMIN,2) + (Q_V2*UNLOADED_RADIUS*if(OMEGA < "
     "0,-OMEGA,OMEGA))/LONGVL)",
     "OMEGA,RLDOT", "Fx,Fy,Qfz1,RhoZ"},
};

}  // namespace

TIR_MF61_NormalLoad::TIR_MF61_NormalLoad(TIR_KinematicState* state, TIR_TireParameters* parameters)
    : nodes(state, parameters, rows, static_cast<int>(sizeof rows / sizeof rows[0]), {"Fx", "Fy"}) {
}
