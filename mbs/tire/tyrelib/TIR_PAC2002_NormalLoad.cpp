/*
 * Gives the vertical force from a quadratic spring in the deflection RhoZ plus a damper on RLDOT,
 * with the spring part scaled by spin and horizontal forces.
 */
#include "TIR_PAC2002_NormalLoad.h"

namespace {

// Spin enlarges the free radius. At OMEGA = 0, a radius of 0.30 and RL = 0.29 give RhoZ = 0.01,
// while RL = 0.31 gives 0.
const TIR_NodeRow rows[] = {
    {"Fx", "0.0", "", ""},
    {"Fy", "0.0", "", ""},
    {"RhoZ",
     "if(-RL + UNLOADED_RADIUS*(1 + (pow(OMEGA,2)*QV1*pow(UNLOADED_RADIUS,2))/pow(LONGVL,2)) > "
     "0,-RL + UNLOADED_RADIUS*(1 + (pow(OMEGA,2)*QV1*pow(UNLOADED_RADIUS,2))/pow(LONGVL,2)),0)",
     "OMEGA,RL", ""},
    {"Fz",
     "RLDOT*VERTICAL_DAMPING + FNOMIN*((QFZ2*pow(RhoZ,2))/pow(UNLOADED_RADIUS,2) + "
     "(QFZ1*RhoZ)/UNLOADED_RADIUS)*(1 - (pow(Fx,2)*pow(QFCX1,2))/pow(FNOMIN,2) - "
     "(pow(Fy,2)*pow(QFCY1,2))/pow(FNOMIN,2) + (QV2*UNLOADED_RADIUS*if(OMEGA < "
     "0,-OMEGA,OMEGA))/LONGVL)",
     "OMEGA,RLDOT", "Fx,Fy,RhoZ"},
};

}  // namespace

TIR_PAC2002_NormalLoad::TIR_PAC2002_NormalLoad(TIR_KinematicState* state,
                                               TIR_TireParameters* parameters)
    : nodes(state, parameters, rows, static_cast<int>(sizeof rows / sizeof rows[0]), {"Fx", "Fy"}) {
}
