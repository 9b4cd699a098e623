#include "MBM_Vector.h"

#include <new>

#include "MBM_Matrix.h"
#include "MBM_SmallArrayPool.h"
#include "MBM_Util.h"

MBM_Vector::MBM_Vector(unsigned n) : size(n), errorCode(0), zeroTolerance(MBM_readZeroTolerance()) {
  if (MBM_checkZeroDimension && n == 0) setError(MBM_VectorDimensionZero);
}

void MBM_Vector::setError(int code) { errorCode = code; }

#if !defined(__SANITIZE_ADDRESS__)
void* MBM_Vector::operator new(std::size_t bytes) {
  if (bytes == 0 || bytes > MBM_pooledBytesMax) return ::operator new(bytes);
  void* object = MBM_takePooled(bytes);
  if (!object) throw std::bad_alloc();
  return object;
}

void MBM_Vector::operator delete(void* object, std::size_t bytes) noexcept {
  if (bytes == 0 || bytes > MBM_pooledBytesMax)
    ::operator delete(object);
  else
    MBM_returnPooled(object, bytes);
}
#endif
