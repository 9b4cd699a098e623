/*
 * Describes the lateral force as a chain of formula texts, handed to the function group together
 * with the tyre state and parameters. DfZ and Fz come in from outside; the chain first derives the
 * turn slip Phi and the factors Zeta2, Zeta3 and Zeta4 from it, then the pure side slip force Fy0,
 * and last weights Fy0 for longitudinal slip. Rows read only nodes listed above them, so a new row
 * belongs after everything it uses.
 */
#include "TIR_MF61_LateralForce.h"

namespace {

// By is KyA/(Cy*Dy), which makes the slope of the sine curve at Ay = 0 equal to KyA; Cy and Dy
// must be nonzero for that. Without turn slip (Phi = 0) Zeta2 and Zeta3 are 1 and ShYp is 0. The 1
// in Zeta4 cancels the -1 in ShY, leaving LHY*(PHY1 + DfZ*PHY2) + ShYp - SvYg/KyA. Ey caps EyRaw
// at 1: 1.3 becomes 1, -2 stays. At KAPPA = 0, Ks equals ShYk, so GyK is 1, SvYk is 0 and Fy is
// Fy0.
const TIR_NodeRow rows[] = {
    {"DfZ", "0.0", "", ""},
    {"Fz", "0.0", "", ""},
    {"PsiH", "(PSIDOT - OMEGA*GAMMASTAR)/(1 - pow(GAMMASTAR,2))", "GAMMASTAR,OMEGA,PSIDOT", ""},
    {"OmegaW", "(OMEGA - PSIDOT*GAMMASTAR)/(1 - pow(GAMMASTAR,2))", "GAMMASTAR,OMEGA,PSIDOT", ""},
    {"EpsG", "PECP1*(1 + DfZ*PECP2)", "", "DfZ"},
    {"Phi", "(PsiH - (1 - EpsG)*OmegaW*GAMMASTAR)/VC", "GAMMASTAR,VC", "EpsG,OmegaW,PsiH"},
    {"ByP", "(PDYP1*(1 + DfZ*PDYP2))/sqrt(1 + pow(PDYP3,2)*pow(Tan(ALPHA),2))", "ALPHA", "DfZ"},
    {"Zeta2",
     "1/sqrt(1 + pow(ByP,2)*pow(UNLOADED_RADIUS*if(Phi < 0,-Phi,Phi) + "
     "PDYP4*sqrt(UNLOADED_RADIUS*if(Phi < 0,-Phi,Phi)),2))",
     "", "ByP,Phi"},
    {"Cy", "LCY*PCY1", "", ""},
    {"SvYg", "Fz*GAMMASTAR*LKYC*LMUY*(PVY3 + DfZ*PVY4)*Zeta2", "GAMMASTAR", "Fz,DfZ,Zeta2"},
    {"KyG0", "Fz*LKYC*(PKY6 + DfZ*PKY7)", "", "Fz,DfZ"},
    {"SvY", "SvYg + Fz*LMUY*LVY*(PVY1 + DfZ*PVY2)*Zeta2", "", "Fz,DfZ,SvYg,Zeta2"},
    {"MuY", "LMUY*(PDY1 + DfZ*PDY2)*(1 - pow(GAMMASTAR,2)*PDY3)", "GAMMASTAR", "DfZ"},
    {"Zeta3", "1/sqrt(1 + pow(Phi,4)*pow(PKYP1,2)*pow(UNLOADED_RADIUS,4))", "", "Phi"},
    {"KyA",
     "FNOMIN*LFZO*PKY1*Zeta3*(1 - PKY3*if(GAMMASTAR < "
     "0,-GAMMASTAR,GAMMASTAR))*sin(PKY4*atan(Fz/(FNOMIN*LFZO*(PKY2 + pow(GAMMA,2)*PKY5))))",
     "GAMMA,GAMMASTAR", "Fz,Zeta3"},
    {"Dy", "Fz*MuY*Zeta2", "", "MuY,Fz,Zeta2"},
    {"By", "KyA/(Cy*Dy)", "", "KyA,Cy,Dy"},
    {"DhYp", "(PHYP2 + DfZ*PHYP3)*if(VCX < 0,-1,1)", "VCX", "DfZ"},
    {"ChYp", "PHYP1", "", ""},
    {"KyA0", "FNOMIN*LFZO*PKY1*Zeta3*sin(PKY4*atan(Fz/(FNOMIN*LFZO*PKY2)))", "", "Fz,Zeta3"},
    {"KyRp0", "KyG0/(1 - EpsG)", "", "KyG0,EpsG"},
    {"BhYp", "KyRp0/(ChYp*DhYp*KyA0)", "", "KyRp0,ChYp,DhYp,KyA0"},
    {"EhYp", "PHYP4", "", ""},
    {"ShYp",
     "DhYp*if(VX < 0,-1,1)*sin(ChYp*atan(BhYp*Phi*UNLOADED_RADIUS - EhYp*(BhYp*Phi*UNLOADED_RADIUS "
     "- atan(BhYp*Phi*UNLOADED_RADIUS))))",
     "VX", "DhYp,ChYp,BhYp,EhYp,Phi"},
    {"Zeta4", "1 + ShYp - SvYg/KyA", "", "ShYp,SvYg,KyA"},
    {"ShY", "-1 + LHY*(PHY1 + DfZ*PHY2) + Zeta4", "", "DfZ,KyG0=0,SvYg=0,KyA=0,Zeta4"},
    {"Ay", "ALPHASTAR + ShY", "ALPHASTAR", "ShY"},
    {"EyRaw",
     "LEY*(PEY1 + DfZ*PEY2)*(1 + pow(GAMMA,2)*PEY5 - (PEY3 + GAMMASTAR*PEY4)*if(Ay < 0,-1,1))",
     "GAMMA,GAMMASTAR", "DfZ,Ay"},
    {"Ey", "if(EyRaw > 1,1,EyRaw)", "", "EyRaw"},
    {"Fy0", "SvY + Dy*sin(Cy*atan(Ay*By - Ey*(Ay*By - atan(Ay*By))))", "", "Ay,By,Cy,Dy,Ey,SvY"},
    {"ByK", "(LYKA*(RBY1 + pow(GAMMASTAR,2)*RBY4))/sqrt(1 + pow(RBY2,2)*pow(ALPHASTAR - RBY3,2))",
     "ALPHASTAR,GAMMASTAR", ""},
    {"CyK", "RCY1", "", ""},
    {"EyK", "REY1 + DfZ*REY2", "", "DfZ"},
    {"ShYk", "RHY1 + DfZ*RHY2", "", "DfZ"},
    {"Ks", "KAPPA + ShYk", "KAPPA", "ShYk"},
    {"GyK0", "cos(CyK*atan(ByK*ShYk - EyK*(ByK*ShYk - atan(ByK*ShYk))))", "", "CyK,ByK,ShYk,EyK"},
    {"DvYk",
     "(Fz*MuY*(RVY1 + DfZ*RVY2 + GAMMASTAR*RVY3)*Zeta2)/sqrt(1 + pow(ALPHASTAR,2)*pow(RVY4,2))",
     "ALPHASTAR,GAMMASTAR", "MuY,Fz,DfZ,Zeta2"},
    {"SvYk", "DvYk*LVYKA*sin(RVY5*atan(KAPPA*RVY6))", "KAPPA", "DvYk"},
    {"GyK", "cos(CyK*atan(ByK*Ks - EyK*(ByK*Ks - atan(ByK*Ks))))/GyK0", "", "CyK,ByK,Ks,EyK,GyK0"},
    {"Fy", "Fy0*GyK + SvYk", "", "GyK,Fy0,SvYk"},
};

}  // namespace

// The input names repeat the leading "0.0" rows in the same order, since a compiled table counts
// its inputs as nodes 0 to numInputs - 1.
TIR_MF61_LateralForce::TIR_MF61_LateralForce(TIR_KinematicState* state,
                                             TIR_TireParameters* parameters)
    : nodes(state, parameters, rows, static_cast<int>(sizeof rows / sizeof rows[0]),
            {"DfZ", "Fz"}) {}
