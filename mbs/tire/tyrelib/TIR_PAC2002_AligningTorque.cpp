#include "TIR_PAC2002_AligningTorque.h"

namespace {

const TIR_NodeRow rows[] = {
    {"DfZ", "0.0", "", ""},
    {"Fx", "0.0", "", ""},
    {"Fy", "0.0", "", ""},
    {"Fz", "0.0", "", ""},
    {"Ct", "QCZ1", "", ""},
    {"Bt",
     "(QBZ1 + DfZ*QBZ2 + pow(DfZ,2)*QBZ3)*(1 + GAMMASTAR*QBZ4 + QBZ5*if(GAMMASTAR < "
     "0,-GAMMASTAR,GAMMASTAR))",
     "GAMMASTAR", "DfZ"},
    {"Dt0", "(Fz*LTR*(QDZ1 + DfZ*QDZ2)*UNLOADED_RADIUS*if(VCX < 0,-1,1))/(FNOMIN*LFZ0)", "VCX",
     "Fz,DfZ"},
    {"Dt", "Dt0*(1 + pow(GAMMASTAR,2)*QDZ4 + QDZ3*if(GAMMASTAR < 0,-GAMMASTAR,GAMMASTAR))",
     "GAMMASTAR", "Dt0"},
    {"KyA",
     "FNOMIN*LFZ0*PKY1*(1 - PKY3*if(GAMMASTAR < "
     "0,-GAMMASTAR,GAMMASTAR))*sin(PKY4*atan(Fz/(FNOMIN*LFZ0*(PKY2 + pow(GAMMASTAR,2)*PKY5))))",
     "GAMMASTAR", "Fz"},
    {"KxK", "exp(DfZ*PKX3)*Fz*(PKX1 + DfZ*PKX2)", "", "Fz,DfZ"},
    {"ShT", "QHZ1 + DfZ*QHZ2 + GAMMASTAR*(QHZ3 + DfZ*QHZ4)", "GAMMASTAR", "DfZ"},
    {"At", "ALPHASTAR + ShT", "ALPHASTAR", "ShT"},
    {"AtEq", "sqrt(pow(At,2) + (pow(KAPPA,2)*pow(KxK,2))/pow(KyA,2))*if(At < 0,-1,1)", "KAPPA",
     "At,KxK,KyA"},
    {"Et",
     "(QEZ1 + DfZ*QEZ2 + pow(DfZ,2)*QEZ3)*(1 + (2*(QEZ4 + GAMMASTAR*QEZ5)*atan(AtEq*Bt*Ct))/pi)",
     "GAMMASTAR", "DfZ,Bt,Ct,AtEq"},
    {"t", "Dt*cos(ALPHA)*cos(Ct*atan(AtEq*Bt - Et*(AtEq*Bt - atan(AtEq*Bt))))", "ALPHA",
     "Dt,Ct,Bt,AtEq,Et"},
    {"Cy", "LCY*PCY1", "", ""},
    {"Cr", "1", "", ""},
    {"MuY", "LMUY*(PDY1 + DfZ*PDY2)*(1 - pow(GAMMASTAR,2)*PDY3)", "GAMMASTAR", "DfZ"},
    {"DvYk", "(Fz*MuY*(RVY1 + DfZ*RVY2 + GAMMASTAR*RVY3))/sqrt(1 + pow(ALPHASTAR,2)*pow(RVY4,2))",
     "ALPHASTAR,GAMMASTAR", "MuY,Fz,DfZ"},
    {"SvYk", "DvYk*LVYKA*sin(RVY5*atan(KAPPA*RVY6))", "KAPPA", "DvYk"},
    {"MzBar", "-(t*(Fy - SvYk))", "", "t,Fy,SvYk"},
    {"Dy", "Fz*MuY", "", "MuY,Fz"},
    {"By", "KyA/(Cy*Dy)", "", "KyA,Cy,Dy"},
    {"Br", "By*Cy*QBZ10 + QBZ9/LMUY", "", "By,Cy"},
    {"Dr",
     "Fz*LMUY*UNLOADED_RADIUS*if(VCX < 0,-1,1)*cos(ALPHA)*(QDZ6 + DfZ*QDZ7 + GAMMASTAR*(QDZ8 + "
     "DfZ*QDZ9 + (QDZ10 + DfZ*QDZ11)*if(GAMMASTAR < 0,-GAMMASTAR,GAMMASTAR)))",
     "ALPHA,GAMMASTAR,VCX", "Fz,DfZ"},
    {"SvYg", "Fz*GAMMASTAR*LKYC*LMUY*(PVY3 + DfZ*PVY4)", "GAMMASTAR", "Fz,DfZ"},
    {"ShY", "LHY*(PHY1 + DfZ*PHY2) + GAMMASTAR*PHY3", "GAMMASTAR", "DfZ"},
    {"SvY", "Fz*LMUY*LVY*(PVY1 + DfZ*PVY2) + SvYg", "", "Fz,DfZ,SvYg"},
    {"ShF", "ShY + SvY/KyA", "", "ShY,SvY,KyA"},
    {"Ar", "ALPHASTAR + ShF", "ALPHASTAR", "ShF"},
    {"ArEq", "sqrt(pow(Ar,2) + (pow(KAPPA,2)*pow(KxK,2))/pow(KyA,2))*if(Ar < 0,-1,1)", "KAPPA",
     "Ar,KxK,KyA"},
    {"MzR", "Dr*cos(ALPHA)*cos(Cr*atan(ArEq*Br))", "ALPHA", "Dr,Cr,Br,ArEq"},
    {"s", "LS*(SSZ1 + (Fy*SSZ2)/(FNOMIN*LFZ0) + GAMMASTAR*(SSZ3 + DfZ*SSZ4))*UNLOADED_RADIUS",
     "GAMMASTAR", "DfZ,Fy"},
    {"Mz", "MzBar + MzR + Fx*s", "", "MzBar,MzR,s,Fx"},
};

}  // namespace

TIR_PAC2002_AligningTorque::TIR_PAC2002_AligningTorque(TIR_KinematicState* state,
                                                       TIR_TireParameters* parameters)
    : nodes(state, parameters, rows, static_cast<int>(sizeof rows / sizeof rows[0]),
            {"DfZ", "Fx", "Fy", "Fz"}) {}
