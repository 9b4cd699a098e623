#include "MBS_GeneralSingleBodyMatrix.h"

MBS_GeneralSingleBodyMatrix::MBS_GeneralSingleBodyMatrix(unsigned rowsTrans, unsigned rowsRot,
                                                         unsigned rowsFlex, unsigned colsTrans,
                                                         unsigned colsRot, unsigned colsFlex,
                                                         unsigned generalBlocks, void* room,
                                                         std::size_t roomBytes)
    : MBS_GeneralBodyBodyMatrix(rowsTrans, rowsRot, rowsFlex, colsTrans, colsRot, colsFlex,
                                generalBlocks, room, roomBytes) {}

MBS_GeneralSingleBodyMatrix::~MBS_GeneralSingleBodyMatrix() = default;
