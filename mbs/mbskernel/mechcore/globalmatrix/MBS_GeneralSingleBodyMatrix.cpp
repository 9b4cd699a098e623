#include "MBS_GeneralSingleBodyMatrix.h"

MBS_GeneralSingleBodyMatrix::MBS_GeneralSingleBodyMatrix(unsigned rowsTrans, unsigned rowsRot,
                                                         unsigned rowsFlex, unsigned colsTrans,
                                                         unsigned colsRot, unsigned colsFlex,
                                                         unsigned generalBlocks)
    : MBS_GeneralBodyBodyMatrix(rowsTrans, rowsRot, rowsFlex, colsTrans, colsRot, colsFlex,
                                generalBlocks) {}

MBS_GeneralSingleBodyMatrix::~MBS_GeneralSingleBodyMatrix() = default;
