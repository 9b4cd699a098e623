/*
 * Keeps a square off-diagonal window and its mirror image in the base consistent. The constructor
 * refuses positions where the two would leave the base or meet the diagonal; setValue then writes
 * each element together with its mirror, while fill writes the window first and mirrors
 * afterwards.
 */
#include "MBM_GDSubM_of_SDM.h"

#include <cstdint>

MBM_GDSubM_of_SDM::MBM_GDSubM_of_SDM(unsigned rows, unsigned /*cols*/, unsigned rowOff,
                                     unsigned colOff, MBM_DenseMatrix& base)
    : MBM_DenseSubMatrix(rows, rows, rowOff, colOff, base) {
  if (errorCode != 0) return;
  // 64-bit, so that adding an offset cannot wrap around and pass the bounds test.
  const std::uint64_t n = rows;
  // the mirrored block (colOff, rowOff) must lie in the base as well
  if (n + colOff > base.numRows || n + rowOff > base.numCols) {
    data = nullptr;
    setError(MBM_SubMatrixExceedsBase);
    return;
  }
  // Row and column ranges must be disjoint. With n = 3 and rowOff = 0, colOff = 3 passes, but
  // colOff = 2 is refused because window element (2, 0) would be base element (2, 2).
  const bool above = n + rowOff <= colOff;
  const bool below = n + colOff <= rowOff;
  if (!above && !below) {
    data = nullptr;
    setError(MBM_SubMatrixHitsDiagonal);
    return;
  }
  rowOffset = rowOff;
  colOffset = colOff;
}

bool MBM_GDSubM_of_SDM::setValue(unsigned i, unsigned j, double x) {
  double* base = baseMatrix->data;
  if (!base) return false;
  const unsigned ld = baseMatrix->numRows;
  const unsigned r = rowOffset + i;
  const unsigned c = colOffset + j;
  if (baseMatrix->isSymmetric()) {
    base[r + c * ld] = x;
    base[c + r * ld] = x;
  } else if (baseMatrix->isSkewSymmetric()) {
    // r == c only for a refused block: written once, as 0.0
    base[r + c * ld] = (r == c) ? 0.0 : x;
    if (r != c) base[c + r * ld] = -x;
  } else {
    base[r + c * ld] = x;
  }
  return true;
}

void MBM_GDSubM_of_SDM::fill(const std::string& pattern) {
  MBM_DenseSubMatrix::fill(pattern);
  mirrorIntoSymmetricBase();
}
