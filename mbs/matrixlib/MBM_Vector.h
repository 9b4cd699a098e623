#pragma once

#include <string>

#include "MBM_ErrorCode.h"

// Root of all vectors. No operation throws: failures set errorCode; its fixed text is
// getErrorString().
class MBM_Vector {
 public:
  explicit MBM_Vector(unsigned size);
  virtual ~MBM_Vector() = default;

  virtual std::string getClassName() const { return "MBM_Vector"; }
  virtual bool isSubVector() const { return false; }

  /// The fixed text of errorCode (empty without error).
  std::string getErrorString() const { return MBM_errorText(errorCode); }
  void setError(int code);

  unsigned size;
  int errorCode;
  double zeroTolerance;
};
