/*
 * Writes a scaled dense block into the stored values of a sparse matrix. The constructor looks up
 * once, for each target row, where the block's first value goes; map and appendTransfers then work
 * from these addresses without searching. The target's value array must therefore stay where it is
 * as long as the mapper is used.
 */
#include "MBM_Dense_2_CSR3_Mapper.h"

#include <cstddef>

MBM_Dense_2_CSR3_Mapper::MBM_Dense_2_CSR3_Mapper(MBM_DenseMatrix& block, MBM_SparseMat_CSR3& target,
                                                 unsigned rowOffset, unsigned colOffset,
                                                 bool transposed)
    : MBM_MatrixMapper(block, target, rowOffset, colOffset, transposed) {
  // target rows written and the number of consecutive values in each
  const unsigned rows = transposed ? numCols : numRows;
  // A 2 x 6 block fills 2 target rows of 6 values, or 6 rows of 2 when transposed.
  const unsigned width = transposed ? numRows : numCols;
  places.assign(rows, nullptr);
  if (width == 0) return;
  for (unsigned d = 0; d < rows; ++d) {
    places[d] = findPlace(rowOffset + d, colOffset, width);
    // A row that is not found keeps a null place and is skipped later; the other rows are still
    // mapped.
    if (!places[d]) allPlacesFound = false;
  }
}

void MBM_Dense_2_CSR3_Mapper::map(double factor) {
  if (!blockData) return;
  const std::size_t ld = static_cast<std::size_t>(leadingDimension);
  // the block is read column by column, in storage order
  if (!transposed) {
    for (unsigned c = 0; c < numCols; ++c) {
      const double* column = blockData + c * ld;
      for (unsigned r = 0; r < numRows; ++r) {
        // Overwrites the target value, it does not add to it.
        if (places[r]) places[r][c] = factor * column[r];
      }
    }
    return;
  }
  // Here block column c becomes target row c, so one place serves the whole column.
  for (unsigned c = 0; c < numCols; ++c) {
    double* row = places[c];
    if (!row) continue;
    const double* column = blockData + c * ld;
    for (unsigned r = 0; r < numRows; ++r) row[r] = factor * column[r];
  }
}

void MBM_Dense_2_CSR3_Mapper::appendTransfers(std::vector<const double*>& sources,
                                              std::vector<double*>& targets) const {
  if (!blockData) return;
  const std::size_t ld = static_cast<std::size_t>(leadingDimension);
  for (unsigned c = 0; c < numCols; ++c) {
    const double* column = blockData + c * ld;
    for (unsigned r = 0; r < numRows; ++r) {
      double* place = nullptr;
      if (!transposed && places[r] != nullptr) place = places[r] + c;
      if (transposed && places[c] != nullptr) place = places[c] + r;
      if (place == nullptr) continue;
      // Both lists grow together, so equal positions form one pair; the factor is not recorded.
      sources.push_back(column + r);
      targets.push_back(place);
    }
  }
}
