/*
 * Sets a vector's length and records a zero length as an error if that check is enabled.
 */
#include "MBM_Vector.h"

#include "MBM_Matrix.h"
#include "MBM_Util.h"

MBM_Vector::MBM_Vector(unsigned n) : size(n), errorCode(0) {
  if (MBM_checkZeroDimension && n == 0) setError(MBM_VectorDimensionZero);
}

void MBM_Vector::setError(int code) { errorCode = code; }
