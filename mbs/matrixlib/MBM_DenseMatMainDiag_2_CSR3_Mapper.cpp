/*
 * Copies the main diagonal of a dense block into entries of a CSR3 matrix. The constructor looks
 * up the target addresses once; map then writes scaled values through them, and appendTransfers
 * lists the same source and target addresses without a factor.
 */
#include "MBM_DenseMatMainDiag_2_CSR3_Mapper.h"

MBM_DenseMatMainDiag_2_CSR3_Mapper::MBM_DenseMatMainDiag_2_CSR3_Mapper(MBM_DenseMatrix& block,
                                                                       MBM_SparseMat_CSR3& target,
                                                                       unsigned rowOffset,
                                                                       unsigned colOffset)
    : MBM_MatrixMapper(block, target, rowOffset, colOffset, false) {
  places.assign(numRows, nullptr);
  for (unsigned i = 0; i < numRows; ++i) {
    // a non-square block has no diagonal entry (i, i) beyond its last column
    if (i < numCols) places[i] = findPlace(rowOffset + i, colOffset + i, 1);
    if (!places[i]) allPlacesFound = false;
  }
}

void MBM_DenseMatMainDiag_2_CSR3_Mapper::map(double factor) {
  if (!blockData) return;
  // One column and one row further per step: with leadingDimension 6 the diagonal lies at offsets
  // 0, 7 and 14.
  const unsigned diagonalStride = static_cast<unsigned>(leadingDimension) + 1;
  for (unsigned i = 0; i < numRows; ++i) {
    if (places[i]) *places[i] = factor * blockData[i * diagonalStride];
  }
}

void MBM_DenseMatMainDiag_2_CSR3_Mapper::appendTransfers(std::vector<const double*>& sources,
                                                         std::vector<double*>& targets) const {
  if (!blockData) return;
  const unsigned diagonalStride = static_cast<unsigned>(leadingDimension) + 1;
  for (unsigned i = 0; i < numRows; ++i) {
    // Skipping in both lists at once keeps source k and target k together.
    if (!places[i]) continue;
    sources.push_back(blockData + i * diagonalStride);
    targets.push_back(places[i]);
  }
}
