#include "MBS_GeneralSingleBodyMatrix.h"

MBS_GeneralSingleBodyMatrix::MBS_GeneralSingleBodyMatrix(unsigned rowsTrans, unsigned rowsRot,
                                                         unsigned rowsFlex, unsigned colsTrans,
                                                         unsigned colsRot, unsigned colsFlex)
    : MBS_GeneralBodyBodyMatrix(rowsTrans, rowsRot, rowsFlex, colsTrans, colsRot, colsFlex) {}

MBS_GeneralSingleBodyMatrix::~MBS_GeneralSingleBodyMatrix() = default;
