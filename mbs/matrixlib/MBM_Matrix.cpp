#include "MBM_Matrix.h"

#include <new>
#include <sstream>

#include "MBM_SmallArrayPool.h"
#include "MBM_Util.h"

bool MBM_checkZeroDimension = true;

MBM_Matrix::MBM_Matrix(unsigned rows, unsigned cols)
    : numRows(rows), numCols(cols), zeroTolerance(MBM_readZeroTolerance()), errorCode(0) {
  if (MBM_checkZeroDimension && (rows == 0 || cols == 0)) setError(MBM_MatrixDimensionZero);
}

double MBM_Matrix::getValue(unsigned, unsigned) const { return 0.0; }

bool MBM_Matrix::setValue(unsigned, unsigned, double) { return false; }

void MBM_Matrix::setError(int code) { errorCode = code; }

#if !defined(__SANITIZE_ADDRESS__)
void* MBM_Matrix::operator new(std::size_t bytes) {
  if (bytes == 0 || bytes > MBM_pooledBytesMax) return ::operator new(bytes);
  void* object = MBM_takePooled(bytes);
  if (!object) throw std::bad_alloc();
  return object;
}

void MBM_Matrix::operator delete(void* object, std::size_t bytes) noexcept {
  if (bytes == 0 || bytes > MBM_pooledBytesMax)
    ::operator delete(object);
  else
    MBM_returnPooled(object, bytes);
}
#endif
