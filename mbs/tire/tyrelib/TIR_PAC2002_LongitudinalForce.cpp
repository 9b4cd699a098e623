/*
 * Forms the longitudinal force from the scaled camber, the load and the slip: a pure slip curve
 * Fx0 first, then its weight GxA for side slip. Their product is the result, with no added shift
 * as in the lateral force.
 */
#include "TIR_PAC2002_LongitudinalForce.h"

namespace {

// Bx follows from KxK, Cx and Dx, so the last two must be nonzero. ShX moves the slip before the
// curve is evaluated and SvX is added after it. At ALPHASTAR = 0, GxA equals 1 and Fx equals Fx0.
const TIR_NodeRow rows[] = {
    {"DfZ", "0.0", "", ""},
    {"Fz", "0.0", "", ""},
    {"GammaX", "GAMMA*LGAX", "GAMMA", ""},
    {"Cx", "LCX*PCX1", "", ""},
    {"MuX", "LMUX*(PDX1 + DfZ*PDX2)*(1 - pow(GammaX,2)*PDX3)", "", "DfZ,GammaX"},
    {"ShX", "LHX*(PHX1 + DfZ*PHX2)", "", "DfZ"},
    {"KxK", "exp(DfZ*PKX3)*Fz*(PKX1 + DfZ*PKX2)", "", "Fz,DfZ"},
    {"SvX", "Fz*LMUX*LVX*(PVX1 + DfZ*PVX2)", "", "Fz,DfZ"},
    {"Kx", "KAPPA + ShX", "KAPPA", "ShX"},
    {"Ex", "LEX*(PEX1 + DfZ*PEX2 + pow(DfZ,2)*PEX3)*(1 - PEX4*if(Kx < 0,-1,1))", "", "DfZ,Kx"},
    {"Dx", "Fz*MuX", "", "MuX,Fz"},
    {"Bx", "KxK/(Cx*Dx)", "", "KxK,Cx,Dx"},
    {"Fx0", "SvX + Dx*sin(Cx*atan(Bx*Kx - Ex*(Bx*Kx - atan(Bx*Kx))))", "", "Dx,Cx,Bx,Kx,Ex,SvX"},
    {"BxA", "(LXAL*(RBX1 + pow(GammaX,2)*RBX3))/sqrt(1 + pow(KAPPA,2)*pow(RBX2,2))", "KAPPA",
     "GammaX"},
    {"CxA", "RCX1", "", ""},
    {"ShXa", "RHX1", "", ""},
    {"As", "ALPHASTAR + ShXa", "ALPHASTAR", "ShXa"},
    {"ExA", "REX1 + DfZ*REX2", "", "DfZ"},
    {"GxA0", "cos(CxA*atan(BxA*ShXa - ExA*(BxA*ShXa - atan(BxA*ShXa))))", "", "BxA,CxA,ExA,ShXa"},
    {"GxA", "cos(CxA*atan(As*BxA - ExA*(As*BxA - atan(As*BxA))))/GxA0", "", "CxA,BxA,As,ExA,GxA0"},
    {"Fx", "Fx0*GxA", "", "GxA,Fx0"},
};

}  // namespace

TIR_PAC2002_LongitudinalForce::TIR_PAC2002_LongitudinalForce(TIR_KinematicState* state,
                                                             TIR_TireParameters* parameters)
    : nodes(state, parameters, rows, static_cast<int>(sizeof rows / sizeof rows[0]),
            {"DfZ", "Fz"}) {}
