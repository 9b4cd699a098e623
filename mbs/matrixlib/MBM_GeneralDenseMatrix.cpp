/*
 * Constructs general dense matrices, mostly by forwarding to the stand-alone base, and moves them
 * to and from text files. Reading runs through opening, the two counts, the size checks, the
 * allocation and the values, and stops at the first step that fails, so no value is stored before
 * the counts have passed. Writing puts out the counts and values in the order in which reading
 * expects them.
 */
#include "MBM_GeneralDenseMatrix.h"

#include <cmath>
#include <cstdio>

#include "MBM_FileIO.h"

MBM_GeneralDenseMatrix::MBM_GeneralDenseMatrix() : MBM_DenseStandAloneMatrix(1, 1, 0.0) {}

MBM_GeneralDenseMatrix::MBM_GeneralDenseMatrix(unsigned rows, unsigned cols)
    : MBM_DenseStandAloneMatrix(rows, cols) {}

MBM_GeneralDenseMatrix::MBM_GeneralDenseMatrix(unsigned rows, unsigned cols, double value)
    : MBM_DenseStandAloneMatrix(rows, cols, value) {}

MBM_GeneralDenseMatrix::MBM_GeneralDenseMatrix(double* array, unsigned rows, unsigned cols)
    : MBM_DenseStandAloneMatrix(array, rows, cols) {}

MBM_GeneralDenseMatrix::MBM_GeneralDenseMatrix(const MBM_DenseStandAloneMatrix& other)
    : MBM_DenseStandAloneMatrix(other) {}

// Starts as 1 x 1, which remains when the file cannot be opened or a count is invalid; a size that
// is too large frees the array instead.
MBM_GeneralDenseMatrix::MBM_GeneralDenseMatrix(const std::string& path)
    : MBM_DenseStandAloneMatrix(1, 1) {
  if (errorCode == 0) readFromFile(path);
}

namespace {

// a count as read: finite and not below 0 after truncation toward zero
bool isCount(double number) { return std::isfinite(number) && number > -1.0; }

}  // namespace

void MBM_GeneralDenseMatrix::readFromFile(const std::string& path) {
  MBM_DenseMatrixIO io(path);
  if (!io.openFileToRead()) {
    setError(MBM_MatrixFileNotOpened);
    return;
  }
  double rowsRead = 0.0;
  double colsRead = 0.0;
  if (!io.readNumber(rowsRead) || !io.readNumber(colsRead) || !isCount(rowsRead) ||
      !isCount(colsRead)) {
    setError(MBM_MatrixFileInvalidCount);
    io.closeFile();
    return;
  }
  // Fractions are dropped: 3.7 counts as 3, and -0.5, which isCount lets through, as 0.
  const double rows = std::trunc(rowsRead);
  const double cols = std::trunc(colsRead);
  // each count below 2^32 and rows*cols below 2^32 (exact in a double)
  const double limit = 4294967296.0;
  if (rows >= limit || cols >= limit || rows * cols >= limit) {
    freeArray();
    setError(MBM_AllocationTooLarge);
    io.closeFile();
    return;
  }
  // Guards the allocation against a header that promises more than the file holds: 60000 60000
  // passes the limit above (3.6e9 elements) but is refused here for a short file.
  const long long capacity = io.remainingNumberCapacity();
  if (capacity < 0 || rows * cols > static_cast<double>(capacity)) {
    setError(MBM_MatrixFileInvalidCount);
    io.closeFile();
    return;
  }
  const unsigned r = static_cast<unsigned>(rows);
  const unsigned c = static_cast<unsigned>(cols);
  // A 1 x 1 file reuses the array the constructor already made.
  if ((r != numRows || c != numCols) && !allocate(r, c)) {
    io.closeFile();
    return;
  }
  // values row by row; a missing number repeats the last one read
  double value = colsRead;
  for (unsigned i = 0; i < r; ++i) {
    for (unsigned j = 0; j < c; ++j) {
      io.readNumber(value);
      // Storage is by columns although the file is by rows: with 3 rows, element (1, 2) goes to
      // data[1 + 2 * 3] = data[7].
      data[i + j * numRows] = value;
    }
  }
  io.closeFile();
}

void MBM_GeneralDenseMatrix::writeMatToFile(const std::string& path,
                                            const std::string& mode) const {
  if (!data) return;
  const bool append = (mode == "a");
  // Used only for its number format; the output goes through the separate stream below.
  MBM_DenseMatrixIO io(path);
  std::FILE* file = std::fopen(MBM_nativePath(path).c_str(), append ? "a" : "w");
  if (!file) return;
  if (append) std::fputs("\n", file);
  std::fprintf(file, "%u %u\n", numRows, numCols);
  for (unsigned i = 0; i < numRows; ++i) {
    for (unsigned j = 0; j < numCols; ++j) {
      std::fputs(MBM_formatNumber(io.numberFormat.c_str(), getValue(i, j)).c_str(), file);
      std::fputs(j + 1 < numCols ? " " : "\n", file);
    }
  }
  std::fclose(file);
}
