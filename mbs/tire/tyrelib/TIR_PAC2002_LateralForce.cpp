/*
 * Describes the lateral force for combined slip as formula texts: camber is scaled first, then the
 * pure side slip curve Fy0 is formed from the load, and finally GyK weights it and SvYk shifts it
 * for longitudinal slip. There is no turn slip here, so peak and stiffness carry no reduction
 * factors.
 */
#include "TIR_PAC2002_LateralForce.h"

namespace {

// KyA = By*Cy*Dy is the slope of the curve at Ay = 0. The sign switch in Ey counts Ay = 0 as
// positive. GyK0 is the weight at KAPPA = 0, so the quotient GyK is 1 there; SvYk is 0 as well and
// Fy equals Fy0.
const TIR_NodeRow rows[] = {
    {"DfZ", "0.0", "", ""},
    {"Fz", "0.0", "", ""},
    {"GammaY", "GAMMA*LGAY", "GAMMA", ""},
    {"Cy", "LCY*PCY1", "", ""},
    {"SvYg", "Fz*GammaY*LKYC*LMUY*(PVY3 + DfZ*PVY4)", "", "Fz,DfZ,GammaY"},
    {"SvY", "Fz*LMUY*LVY*(PVY1 + DfZ*PVY2) + SvYg", "", "Fz,DfZ,SvYg"},
    {"MuY", "LMUY*(PDY1 + DfZ*PDY2)*(1 - pow(GammaY,2)*PDY3)", "", "DfZ,GammaY"},
    {"KyA",
     "FNOMIN*LFZ0*PKY1*(1 - PKY3*if(GammaY < "
     "0,-GammaY,GammaY))*sin(PKY4*atan(Fz/(FNOMIN*LFZ0*(PKY2 + pow(GammaY,2)*PKY5))))",
     "", "Fz,GammaY"},
    {"Dy", "Fz*MuY", "", "MuY,Fz"},
    {"By", "KyA/(Cy*Dy)", "", "KyA,Cy,Dy"},
    {"ShY", "LHY*(PHY1 + DfZ*PHY2) + GammaY*PHY3", "", "DfZ,GammaY"},
    {"Ay", "ALPHASTAR + ShY", "ALPHASTAR", "ShY"},
    {"Ey",
     "LEY*(PEY1 + DfZ*PEY2)*(1 + pow(GammaY,2)*PEY5 - (PEY3 + GammaY*PEY4)*if(Ay < 0,-1,1))", "",
     "DfZ,Ay,GammaY"},
    {"Fy0", "SvY + Dy*sin(Cy*atan(Ay*By - Ey*(Ay*By - atan(Ay*By))))", "", "Ay,By,Cy,Dy,Ey,SvY"},
    {"ByK", "(LYKA*(RBY1 + pow(GammaY,2)*RBY4))/sqrt(1 + pow(RBY2,2)*pow(ALPHASTAR - RBY3,2))",
     "ALPHASTAR", "GammaY"},
    {"CyK", "RCY1", "", ""},
    {"EyK", "REY1 + DfZ*REY2", "", "DfZ"},
    {"ShYk", "RHY1 + DfZ*RHY2", "", "DfZ"},
    {"Ks", "KAPPA + ShYk", "KAPPA", "ShYk"},
    {"GyK0", "cos(CyK*atan(ByK*ShYk - EyK*(ByK*ShYk - atan(ByK*ShYk))))", "", "CyK,ByK,ShYk,EyK"},
    {"DvYk", "(Fz*MuY*(RVY1 + DfZ*RVY2 + GAMMA*RVY3))/sqrt(1 + pow(ALPHASTAR,2)*pow(RVY4,2))",
     "ALPHASTAR,GAMMA", "MuY,Fz,DfZ"},
    {"SvYk", "DvYk*LVYKA*sin(RVY5*atan(KAPPA*RVY6))", "KAPPA", "DvYk"},
    {"GyK", "cos(CyK*atan(ByK*Ks - EyK*(ByK*Ks - atan(ByK*Ks))))/GyK0", "", "CyK,ByK,Ks,EyK,GyK0"},
    {"Fy", "Fy0*GyK + SvYk", "", "GyK,Fy0,SvYk"},
};

}  // namespace

TIR_PAC2002_LateralForce::TIR_PAC2002_LateralForce(TIR_KinematicState* state,
                                                   TIR_TireParameters* parameters)
    : nodes(state, parameters, rows, static_cast<int>(sizeof rows / sizeof rows[0]),
            {"DfZ", "Fz"}) {}
