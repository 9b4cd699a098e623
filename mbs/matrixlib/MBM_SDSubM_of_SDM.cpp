#include "MBM_SDSubM_of_SDM.h"

MBM_SDSubM_of_SDM::MBM_SDSubM_of_SDM(unsigned n, unsigned offset, MBM_DenseMatrix& base)
    : MBM_DenseSubMatrix(n, n, offset, offset, base) {
  if (errorCode != 0) return;
  rowOffset = offset;
  colOffset = offset;
}

void MBM_SDSubM_of_SDM::fill(const std::string& pattern) {
  MBM_DenseSubMatrix::fill(pattern);
  if (!data) return;
  const unsigned ld = leadingDimension;
  // window (i, j) = window (j, i): upper triangle into the lower
  for (unsigned i = 0; i < numCols; ++i)
    for (unsigned j = 0; j < i; ++j) data[i + j * ld] = data[j + i * ld];
}
