#pragma once

#include <cstddef>

class MBM_DenseStandAloneMatrix;

/// The block pointers of a matrix piece read as one row of N: a view of the pointers the piece
/// holds, so that there is no second list to keep in step with them.
template <std::size_t N>
class MBS_BlockList {
 public:
  explicit MBS_BlockList(MBM_DenseStandAloneMatrix** first) : first(first) {}
  MBM_DenseStandAloneMatrix*& operator[](std::size_t k) const { return first[k]; }
  MBM_DenseStandAloneMatrix** data() const { return first; }
  MBM_DenseStandAloneMatrix** begin() const { return first; }
  MBM_DenseStandAloneMatrix** end() const { return first + N; }
  static constexpr std::size_t size() { return N; }

 private:
  MBM_DenseStandAloneMatrix** first;
};
