#pragma once

#include <string>

#include "MBM_DenseVector.h"

class MBM_DenseStandAloneVector;

// Contiguous window of `size` elements at an offset into a stand-alone vector; shares the base's
// storage (its place in the base is data - base.data). The base must outlive the window and
// keep its array.
class MBM_DenseSubVector : public MBM_DenseVector {
 public:
  /// Code 15 (and no window, data null) when length + offset exceeds the base's size.
  MBM_DenseSubVector(unsigned length, unsigned offset, MBM_DenseStandAloneVector& base);
  /// A second window onto the same base elements.
  MBM_DenseSubVector(const MBM_DenseSubVector& other);
  MBM_DenseSubVector& operator=(const MBM_DenseSubVector& other);
  ~MBM_DenseSubVector() override = default;

  std::string getClassName() const override { return "MBM_DenseSubVector"; }
  bool isSubVector() const override { return true; }
};
