#pragma once

#include <cstddef>
#include <string>

#include "MBM_ErrorCode.h"
#include "MBM_SmallArrayPool.h"

// Root of all matrices. No operation throws: failures set errorCode; its fixed text is
// getErrorString().
class MBM_Matrix {
 public:
  MBM_Matrix(unsigned numRows, unsigned numCols);
  virtual ~MBM_Matrix() = default;

#if !defined(__SANITIZE_ADDRESS__)
  // Small objects from the pool of MBM_SmallArrayPool.h; the address sanitizer's builds
  // keep the heap, so that it sees every object.
  static void* operator new(std::size_t bytes) { return MBM_newPooledObject(bytes); }
  static void operator delete(void* object, std::size_t bytes) noexcept {
    MBM_deletePooledObject(object, bytes);
  }
#endif

  virtual std::string getClassName() const { return "MBM_Matrix"; }
  virtual bool isSubMatrix() const { return false; }
  virtual bool isSparse() const { return false; }
  virtual bool isSymmetric() const { return false; }
  virtual bool isSkewSymmetric() const { return false; }
  virtual bool isDiagonal() const { return false; }
  // true for a general block of a symmetric base whose writes are mirrored into the base
  virtual bool isOffDiagonalBlockOfSymmetric() const { return false; }
  virtual double getValue(unsigned i, unsigned j) const;
  virtual bool setValue(unsigned i, unsigned j, double x);

  /// The fixed text of errorCode (empty without error).
  std::string getErrorString() const { return MBM_errorText(errorCode); }
  // Records an error: the code replaces the previous one.
  void setError(int code);

  unsigned numRows;
  unsigned numCols;
  double zeroTolerance;
  int errorCode;

 protected:
  // Kept by a dense stand-alone matrix here, in the room after errorCode, so that no matrix
  // grows for them: set while its elements are in storage placed by its owner, and its
  // element count while its array is a pooled one (0 otherwise).
  bool arrayPlaced = false;
  unsigned char arrayPooled = 0;
};

// Whether the base constructors refuse dimension 0 (codes 14 and 16). Each deliverable has its
// own copy of this flag; tyrelib and modelapi switch the test off when they are loaded.
extern bool MBM_checkZeroDimension;
