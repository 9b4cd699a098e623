/*
 * Builds the aligning torque from three shares: the side force times the trail t, a residual
 * torque MzR, and Fx times the lever arm s. DfZ and the three forces are inputs, but the
 * stiffnesses and shifts behind them are computed again here. Those rows use the same texts as the
 * lateral and longitudinal force tables, so a change to one of them has to be made in each table.
 */
#include "TIR_PAC2002_AligningTorque.h"

namespace {

// AtEq and ArEq fold longitudinal slip into the side slip angle, weighted by KxK/KyA, and keep the
// sign of the angle: At = -0.03 with KAPPA*KxK/KyA = 0.04 gives -0.05. KyA must therefore be
// nonzero. MzBar subtracts SvYk from Fy, so the side force caused by KAPPA does not act on the
// trail. With Cr = 1 the residual torque falls off as 1/sqrt(1 + (ArEq*Br)^2).
const TIR_NodeRow rows[] = {
    {"DfZ", "0.0", "", ""},
    {"Fx", "0.0", "", ""},
    {"Fy", "0.0", "", ""},
    {"Fz", "0.0", "", ""},
    {"GammaY", "GAMMA*LGAY", "GAMMA", ""},
    {"GammaZ", "GAMMA*LGAZ", "GAMMA", ""},
    {"Ct", "QCZ1", "", ""},
    {"Bt",
     "(QBZ1 + DfZ*QBZ2 + pow(DfZ,2)*QBZ3)*(1 + GammaZ*QBZ4 + QBZ5*if(GammaZ < 0,-GammaZ,GammaZ))",
     "", "DfZ,GammaZ"},
    {"Dt0", "(Fz*LTR*(QDZ1 + DfZ*QDZ2)*UNLOADED_RADIUS*if(VCX < 0,-1,1))/(FNOMIN*LFZ0)", "VCX",
     "Fz,DfZ"},
    {"Dt", "Dt0*(1 + GammaZ*QDZ3 + pow(GammaZ,2)*QDZ4)", "", "Dt0,GammaZ"},
    {"KyA",
     "FNOMIN*LFZ0*PKY1*(1 - PKY3*if(GammaY < "
     "0,-GammaY,GammaY))*sin(PKY4*atan(Fz/(FNOMIN*LFZ0*(PKY2 + pow(GammaY,2)*PKY5))))",
     "", "Fz,GammaY"},
    {"KxK", "exp(DfZ*PKX3)*Fz*(PKX1 + DfZ*PKX2)", "", "Fz,DfZ"},
    {"ShT", "QHZ1 + DfZ*QHZ2 + GammaZ*(QHZ3 + DfZ*QHZ4)", "", "DfZ,GammaZ"},
    {"At", "ALPHASTAR + ShT", "ALPHASTAR", "ShT"},
    {"AtEq", "sqrt(pow(At,2) + (pow(KAPPA,2)*pow(KxK,2))/pow(KyA,2))*if(At < 0,-1,1)", "KAPPA",
     "At,KxK,KyA"},
    {"Et",
     "(QEZ1 + DfZ*QEZ2 + pow(DfZ,2)*QEZ3)*(1 + (2*(QEZ4 + GammaZ*QEZ5)*atan(AtEq*Bt*Ct))/pi)", "",
     "DfZ,Bt,Ct,AtEq,GammaZ"},
    {"t", "Dt*cos(ALPHA)*cos(Ct*atan(AtEq*Bt - Et*(AtEq*Bt - atan(AtEq*Bt))))", "ALPHA",
     "Dt,Ct,Bt,AtEq,Et"},
    {"Cy", "LCY*PCY1", "", ""},
    {"Cr", "1", "", ""},
    {"MuY", "LMUY*(PDY1 + DfZ*PDY2)*(1 - pow(GammaY,2)*PDY3)", "", "DfZ,GammaY"},
    {"DvYk", "(Fz*MuY*(RVY1 + DfZ*RVY2 + GAMMA*RVY3))/sqrt(1 + pow(ALPHASTAR,2)*pow(RVY4,2))",
     "ALPHASTAR,GAMMA", "MuY,Fz,DfZ"},
    {"SvYk", "DvYk*LVYKA*sin(RVY5*atan(KAPPA*RVY6))", "KAPPA", "DvYk"},
    {"MzBar", "-(t*(Fy - SvYk))", "", "t,Fy,SvYk"},
    {"Dy", "Fz*MuY", "", "MuY,Fz"},
    {"By", "KyA/(Cy*Dy)", "", "KyA,Cy,Dy"},
    {"Br", "By*Cy*QBZ10 + QBZ9/LMUY", "", "By,Cy"},
    {"Dr",
     "Fz*LMUY*UNLOADED_RADIUS*if(VCX < 0,-1,1)*cos(ALPHA)*(QDZ6 + DfZ*QDZ7 + GammaZ*(QDZ8 + "
     "DfZ*QDZ9 + (QDZ10 + DfZ*QDZ11)*if(GammaZ < 0,-GammaZ,GammaZ)))",
     "ALPHA,VCX", "Fz,DfZ,GammaZ"},
    {"SvYg", "Fz*GammaY*LKYC*LMUY*(PVY3 + DfZ*PVY4)", "", "Fz,DfZ,GammaY"},
    {"ShY", "LHY*(PHY1 + DfZ*PHY2) + GammaY*PHY3", "", "DfZ,GammaY"},
    {"SvY", "Fz*LMUY*LVY*(PVY1 + DfZ*PVY2) + SvYg", "", "Fz,DfZ,SvYg"},
    {"ShF", "ShY + SvY/KyA", "", "ShY,SvY,KyA"},
    {"Ar", "ALPHASTAR + ShF", "ALPHASTAR", "ShF"},
    {"ArEq", "sqrt(pow(Ar,2) + (pow(KAPPA,2)*pow(KxK,2))/pow(KyA,2))*if(Ar < 0,-1,1)", "KAPPA",
     "Ar,KxK,KyA"},
    {"MzR", "Dr*cos(ALPHA)*cos(Cr*atan(ArEq*Br))", "ALPHA", "Dr,Cr,Br,ArEq"},
    {"s", "LS*(SSZ1 + (Fy*SSZ2)/(FNOMIN*LFZ0) + GAMMA*(SSZ3 + DfZ*SSZ4))*UNLOADED_RADIUS", "GAMMA",
     "DfZ,Fy"},
    {"Mz", "MzBar + MzR + Fx*s", "", "MzBar,MzR,s,Fx"},
};

}  // namespace

// The four names follow the order of the first four rows.
TIR_PAC2002_AligningTorque::TIR_PAC2002_AligningTorque(TIR_KinematicState* state,
                                                       TIR_TireParameters* parameters)
    : nodes(state, parameters, rows, static_cast<int>(sizeof rows / sizeof rows[0]),
            {"DfZ", "Fx", "Fy", "Fz"}) {}
