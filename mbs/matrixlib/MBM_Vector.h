#pragma once

#include <cstddef>
#include <string>

#include "MBM_ErrorCode.h"
#include "MBM_SmallArrayPool.h"

// Root of all vectors. No operation throws: failures set errorCode; its fixed text is
// getErrorString().
class MBM_Vector {
 public:
  explicit MBM_Vector(unsigned size);
  virtual ~MBM_Vector() = default;

#if !defined(__SANITIZE_ADDRESS__)
  // Small objects from the pool of MBM_SmallArrayPool.h; the address sanitizer's builds
  // keep the heap, so that it sees every object.
  static void* operator new(std::size_t bytes) { return MBM_newPooledObject(bytes); }
  static void operator delete(void* object, std::size_t bytes) noexcept {
    MBM_deletePooledObject(object, bytes);
  }
#endif

  virtual std::string getClassName() const { return "MBM_Vector"; }
  virtual bool isSubVector() const { return false; }

  /// The fixed text of errorCode (empty without error).
  std::string getErrorString() const { return MBM_errorText(errorCode); }
  void setError(int code);

  unsigned size;
  int errorCode;
};
