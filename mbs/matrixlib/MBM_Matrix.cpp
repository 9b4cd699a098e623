/*
 * Sets the state common to all matrices and supplies fallback element access, where reads give 0.0
 * and writes report false unless a derived class overrides them.
 */
#include "MBM_Matrix.h"

#include <sstream>

#include "MBM_Util.h"

bool MBM_checkZeroDimension = true;

MBM_Matrix::MBM_Matrix(unsigned rows, unsigned cols)
    : numRows(rows), numCols(cols), zeroTolerance(MBM_readZeroTolerance()), errorCode(0) {
  if (MBM_checkZeroDimension && (rows == 0 || cols == 0)) setError(MBM_MatrixDimensionZero);
}

double MBM_Matrix::getValue(unsigned, unsigned) const { return 0.0; }

bool MBM_Matrix::setValue(unsigned, unsigned, double) { return false; }

void MBM_Matrix::setError(int code) { errorCode = code; }
