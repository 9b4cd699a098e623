/*
 * Builds the longitudinal force from formula texts: turn slip Phi gives the reduction Zeta1, which
 * scales the peak Dx and the vertical shift SvX of the pure slip curve Fx0, and GxA then weights
 * Fx0 for side slip. DfZ and Fz are supplied by other parts and are not computed here.
 */
#include "TIR_MF61_LongitudinalForce.h"

namespace {

// Bx is chosen so that Bx*Cx*Dx equals the slip stiffness KxK. Zeta1 is 1 at Phi = 0 and falls
// with turn slip of either sign: Bxp 2, Phi 0.5 and a radius of 0.3 give 1/sqrt(1.09), about 0.96.
// Dividing by GxA0 makes GxA exactly 1 at ALPHASTAR = 0, where As equals ShXa.
const TIR_NodeRow rows[] = {
    {"DfZ", "0.0", "", ""},
    {"Fz", "0.0", "", ""},
    {"PsiH", "(PSIDOT - OMEGA*GAMMASTAR)/(1 - pow(GAMMASTAR,2))", "GAMMASTAR,OMEGA,PSIDOT", ""},
    {"OmegaW", "(OMEGA - PSIDOT*GAMMASTAR)/(1 - pow(GAMMASTAR,2))", "GAMMASTAR,OMEGA,PSIDOT", ""},
    {"EpsG", "PECP1*(1 + DfZ*PECP2)", "", "DfZ"},
    {"Phi", "(PsiH - (1 - EpsG)*OmegaW*GAMMASTAR)/VC", "GAMMASTAR,VC", "EpsG,OmegaW,PsiH"},
    {"Bxp", "(PDXP1*(1 + DfZ*PDXP2))/sqrt(1 + pow(KAPPA,2)*pow(PDXP3,2))", "KAPPA", "DfZ"},
    {"Zeta1", "1/sqrt(1 + pow(Bxp,2)*pow(Phi,2)*pow(UNLOADED_RADIUS,2))", "", "Bxp,Phi"},
    {"Cx", "LCX*PCX1", "", ""},
    {"MuX", "LMUX*(PDX1 + DfZ*PDX2)*(1 - pow(GAMMA,2)*PDX3)", "GAMMA", "DfZ"},
    {"ShX", "LHX*(PHX1 + DfZ*PHX2)", "", "DfZ"},
    {"KxK", "exp(DfZ*PKX3)*Fz*(PKX1 + DfZ*PKX2)", "", "Fz,DfZ"},
    {"SvX", "Fz*LMUX*LVX*(PVX1 + DfZ*PVX2)*Zeta1", "", "Fz,DfZ,Zeta1"},
    {"Kx", "KAPPA + ShX", "KAPPA", "ShX"},
    {"ExRaw", "LEX*(PEX1 + DfZ*PEX2 + pow(DfZ,2)*PEX3)*(1 - PEX4*if(Kx < 0,-1,1))", "", "DfZ,Kx"},
    {"Ex", "if(ExRaw > 1,1,ExRaw)", "", "ExRaw"},
    {"Dx", "Fz*MuX*Zeta1", "", "MuX,Fz,Zeta1"},
    {"Bx", "KxK/(Cx*Dx)", "", "KxK,Cx,Dx"},
    {"Fx0", "SvX + Dx*sin(Cx*atan(Bx*Kx - Ex*(Bx*Kx - atan(Bx*Kx))))", "", "Dx,Cx,Bx,Kx,Ex,SvX"},
    {"BxA", "(LXAL*(RBX1 + pow(GAMMASTAR,2)*RBX3))/sqrt(1 + pow(KAPPA,2)*pow(RBX2,2))",
     "GAMMASTAR,KAPPA", ""},
    {"CxA", "RCX1", "", ""},
    {"ShXa", "RHX1", "", ""},
    {"As", "ALPHASTAR + ShXa", "ALPHASTAR", "ShXa"},
    {"ExA", "REX1 + DfZ*REX2", "", "DfZ"},
    {"GxA0", "cos(CxA*atan(BxA*ShXa - ExA*(BxA*ShXa - atan(BxA*ShXa))))", "", "BxA,CxA,ExA,ShXa"},
    {"GxA", "cos(CxA*atan(As*BxA - ExA*(As*BxA - atan(As*BxA))))/GxA0", "", "CxA,BxA,As,ExA,GxA0"},
    {"Fx", "Fx0*GxA", "", "GxA,Fx0"},
};

}  // namespace

TIR_MF61_LongitudinalForce::TIR_MF61_LongitudinalForce(TIR_KinematicState* state,
                                                       TIR_TireParameters* parameters)
    : nodes(state, parameters, rows, static_cast<int>(sizeof rows / sizeof rows[0]),
            {"DfZ", "Fz"}) {}
