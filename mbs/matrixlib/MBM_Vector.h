#pragma once

#include <string>

#include "MBM_ErrorCode.h"

// Root of all vectors. No operation throws: failures set errorCode and replace errorText.
class MBM_Vector {
 public:
  explicit MBM_Vector(unsigned size);
  virtual ~MBM_Vector() = default;

  virtual std::string getClassName() const { return "MBM_Vector"; }
  virtual bool isSubVector() const { return false; }

  std::string getErrorString() const { return errorText; }
  void setError(int code);

  unsigned size;
  double zeroTolerance;
  int errorCode;
  std::string errorText;
};
