/*
 * Builds a sparse matrix from triplets, a dense matrix or a text file, then multiplies and solves
 * with it. Each constructor obtains one block through reorganizeMatrixFields and has the sparse
 * library write the entries into it; a source that is refused ends with the empty pattern from
 * setEmptyPattern. Reads and writes of single entries go through findEntry, a binary search that
 * relies on ascending columns within a row. The products and the solver hand the one-based arrays
 * directly to the library. Where even the row starts cannot be allocated, rowStart is null, which
 * is why the later operations test it first.
 */
#include "MBM_SparseMat_CSR3.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <new>

#include "MBM_DenseMatrix.h"
#include "MBM_DenseVector.h"
#include "MBM_FileIO.h"
#include "MathShimSparse.h"
#include "PardisoShim.h"

namespace {

// Largest row or column count accepted from a file: row starts and product workspaces grow
// with it, and no text file of the system comes near it.
const long long maxFileDimension = 1LL << 24;

// One allocation for the three arrays: values first (kept aligned), then the column indices,
// then the row starts. With n = 0 only the row starts.
struct Block {
  // Owns the memory the three pointers refer to; moving it to another owner leaves their addresses
  // valid.
  std::unique_ptr<unsigned char[]> bytes;
  double* values = nullptr;
  int* columnIndex = nullptr;
  int* rowStart = nullptr;
};

// False when the indices would not fit in int or the memory is not available.
bool makeBlock(unsigned rows, unsigned n, Block& block) {
  // Both rows + 1 (the length of the row starts) and n + 1 (the last one-based row start) must fit
  // in int.
  if (rows > INT_MAX - 1u || n > INT_MAX - 1u) return false;
  // With 8-byte doubles and 4-byte ints, rows = 2 and n = 3 give 36 bytes of entries and 12 of row
  // starts: columnIndex begins at byte 24, rowStart at byte 36, 48 bytes in all.
  const std::size_t entryBytes = static_cast<std::size_t>(n) * (sizeof(double) + sizeof(int));
  const std::size_t bytes = entryBytes + (static_cast<std::size_t>(rows) + 1) * sizeof(int);
  // The nothrow form turns exhausted memory into a null pointer and a false result instead of an
  // exception. The bytes are not set.
  block.bytes.reset(new (std::nothrow) unsigned char[bytes]);
  if (!block.bytes) return false;
  unsigned char* p = block.bytes.get();
  block.values = n > 0 ? reinterpret_cast<double*>(p) : nullptr;
  block.columnIndex = n > 0 ? reinterpret_cast<int*>(p + n * sizeof(double)) : nullptr;
  block.rowStart = reinterpret_cast<int*>(p + entryBytes);
  return true;
}

// The library selects op(A) by this letter: A itself for N, its transpose for T.
char transFlag(bool transposed) { return transposed ? 'T' : 'N'; }

}  // namespace

// Checks every triplet before anything is allocated, because the conversion uses the indices as
// positions in the arrays.
MBM_SparseMat_CSR3::MBM_SparseMat_CSR3(unsigned rows, unsigned cols,
                                       const std::vector<double>& entryValues,
                                       const std::vector<int>& rowIndices,
                                       const std::vector<int>& colIndices)
    : MBM_SparseMatrix(rows, cols),
      nnz(0),
      columnIndex(nullptr),
      rowStart(nullptr),
      values(nullptr) {
  const std::size_t count = entryValues.size();
  bool valid = rowIndices.size() == count && colIndices.size() == count;
  for (std::size_t t = 0; valid && t < count; ++t) {
    // The test for at least 1 comes first, so the casts to unsigned only see positive numbers.
    // Indices count from 1, so rows and cols themselves are still valid.
    valid = rowIndices[t] >= 1 && static_cast<unsigned>(rowIndices[t]) <= rows &&
            colIndices[t] >= 1 && static_cast<unsigned>(colIndices[t]) <= cols;
  }
  if (!valid) {
    // setEmptyPattern does not clear the code, but a failed allocation inside it replaces this one
    // with MBM_AllocationTooLarge.
    setError(MBM_SparseInvalidFileContent);
    setEmptyPattern();
    return;
  }
  // The comparison with UINT_MAX must precede the cast, which would otherwise cut a larger count
  // down to a small one.
  if (count > UINT_MAX || !reorganizeMatrixFields(static_cast<unsigned>(count))) {
    setError(MBM_AllocationTooLarge);
    // This second attempt needs only the row starts, so it can succeed where the full block could
    // not be had.
    setEmptyPattern();
    return;
  }
  // Without entries the value and column arrays are null, so the library is not called. Equal row
  // starts of 1 make each row empty.
  if (nnz == 0) {
    std::fill(rowStart, rowStart + numRows + 1, 1);
    return;
  }
  // Clamping the column count loses nothing: the indices are ints, so no triplet can name a column
  // beyond INT_MAX.
  const int colBound = cols > static_cast<unsigned>(INT_MAX) ? INT_MAX : static_cast<int>(cols);
  mathshim::mkl_dcsrcoo(static_cast<int>(rows), colBound, static_cast<int>(nnz), entryValues.data(),
                        rowIndices.data(), colIndices.data(), values, columnIndex, rowStart);
}

// Works in two passes: the first counts the entries to keep and clears the others in the source,
// the second converts the source. The clearing must come first, since the conversion picks nonzero
// elements and would otherwise find more than were counted.
MBM_SparseMat_CSR3::MBM_SparseMat_CSR3(MBM_DenseMatrix& dense)
    : MBM_SparseMatrix(dense.numRows, dense.numCols),
      nnz(0),
      columnIndex(nullptr),
      rowStart(nullptr),
      values(nullptr) {
  if (!dense.data) {
    setEmptyPattern();
    return;
  }
  // keep |x| > 0.1, clear the rest in the source (columns outer, rows inner)
  unsigned long long count = 0;
  for (unsigned j = 0; j < numCols; ++j) {
    for (unsigned i = 0; i < numRows; ++i) {
      // The comparison is strict: -0.3 is counted, while 0.05 and 0.1 itself are cleared.
      if (std::fabs(dense.getValue(i, j)) > 0.1)
        ++count;
      else
        dense.setValue(i, j, 0.0);
    }
  }
  // The count is kept in 64 bits so that it cannot wrap before this test.
  if (count > UINT_MAX || !reorganizeMatrixFields(static_cast<unsigned>(count))) {
    setError(MBM_AllocationTooLarge);
    setEmptyPattern();
    return;
  }
  if (nnz == 0) {
    std::fill(rowStart, rowStart + numRows + 1, 1);
    return;
  }
  // nzmax is the array's capacity, so the conversion never writes past it
  mathshim::mkl_ddnscsr(static_cast<int>(numRows), static_cast<int>(numCols), dense.data,
                        static_cast<int>(dense.getLeadingDimension()), values, columnIndex,
                        rowStart, static_cast<int>(nnz));
}

MBM_SparseMat_CSR3::MBM_SparseMat_CSR3(const std::string& path)
    : MBM_SparseMatrix(1, 1), nnz(0), columnIndex(nullptr), rowStart(nullptr), values(nullptr) {
  // Gives the 1 x 1 matrix valid row starts {1, 1} first, so that readFromFile can return early
  // and leave a consistent object.
  setEmptyPattern();
  readFromFile(path);
}

// Reads the file twice: once for the counts, which size the block, and once for the triplets,
// which are collected in temporary vectors and converted only when all of them are valid.
void MBM_SparseMat_CSR3::readFromFile(const std::string& path) {
  MBM_SparseMatrixIO file(path);

  // first reading: the counts
  if (!file.openFileToRead()) {
    setError(MBM_MatrixFileNotOpened);
    return;
  }
  long long rows = 0;
  long long cols = 0;
  long long count = 0;
  const bool countsRead = file.readCount(rows) && file.readCount(cols) && file.readCount(count);
  // the file must have room for the 3 count numbers of the triplets
  const long long capacity = countsRead ? file.remainingNumberCapacity() : -1;
  // The capacity is taken before closing, while the file still stands just behind the three
  // counts.
  file.closeFile();
  // The order matters: rows and cols are limited to 2^24 before they are multiplied, so the
  // product stays within 2^48, and count is limited before it is tripled. A 2 x 3 matrix with 4
  // entries passes when 4 <= 6 and there is room for 12 more numbers.
  const bool countsValid = countsRead && rows >= 1 && rows <= maxFileDimension && cols >= 1 &&
                           cols <= maxFileDimension && count >= 0 && count <= rows * cols &&
                           count <= INT_MAX - 1 && 3 * count <= capacity;
  if (!countsValid) {
    setError(MBM_SparseInvalidFileContent);
    return;
  }
  // The dimensions must be set before any allocation, because reorganizeMatrixFields sizes the row
  // starts by numRows.
  numRows = static_cast<unsigned>(rows);
  numCols = static_cast<unsigned>(cols);
  if (count == 0) {
    setEmptyPattern();
    return;
  }
  if (!reorganizeMatrixFields(static_cast<unsigned>(count))) {
    // The error code is already set by reorganizeMatrixFields.
    setEmptyPattern();
    return;
  }

  // second reading: the same counts, then the triplets
  if (!file.openFileToRead()) {
    setError(MBM_MatrixFileNotOpened);
    setEmptyPattern();
    return;
  }
  long long rowsAgain = -1;
  long long colsAgain = -1;
  long long countAgain = -1;
  // The initial -1 can never equal a count accepted in the first reading.
  const bool countsReadAgain =
      file.readCount(rowsAgain) && file.readCount(colsAgain) && file.readCount(countAgain);
  // The block was sized from the first reading, so triplets belonging to other counts must not be
  // put into it.
  if (!countsReadAgain || rowsAgain != rows || colsAgain != cols || countAgain != count) {
    file.closeFile();
    setError(MBM_SparseWrongDimensions);
    setEmptyPattern();
    return;
  }
  std::vector<int> rowIndices(count);
  std::vector<int> colIndices(count);
  std::vector<double> entryValues(count);
  for (long long t = 0; t < count; ++t) {
    long long row = 0;
    long long col = 0;
    const bool entryRead =
        file.readCount(row) && file.readCount(col) && file.readNumber(entryValues[t]);
    // The indices are compared as long long, before the casts below narrow them to int.
    if (!entryRead || row < 1 || row > rows || col < 1 || col > cols) {
      file.closeFile();
      setError(MBM_SparseInvalidFileContent);
      // Replaces the block made for the triplets, whose contents are still unset at this point.
      setEmptyPattern();
      return;
    }
    rowIndices[t] = static_cast<int>(row);
    colIndices[t] = static_cast<int>(col);
  }
  file.closeFile();
  mathshim::mkl_dcsrcoo(static_cast<int>(rows), static_cast<int>(cols), static_cast<int>(count),
                        entryValues.data(), rowIndices.data(), colIndices.data(), values,
                        columnIndex, rowStart);
}

void MBM_SparseMat_CSR3::multiplyDenseVector(const MBM_DenseVector* x, MBM_DenseVector* y) const {
  // Vectors longer than needed are accepted; the matrix dimensions decide how many elements take
  // part.
  if (!x || !y || !x->data || !y->data || !rowStart || x->size < numCols || y->size < numRows)
    return;
  const int m = static_cast<int>(numRows);
  // The shorter routine takes a single dimension and so serves only square matrices; the other one
  // takes the column count separately.
  if (numRows == numCols) {
    // y = A x
    mathshim::mkl_dcsrgemv('N', m, values, rowStart, columnIndex, x->data, y->data);
  } else {
    // y = 1.0*A x + 0.0*y, row ends are the row starts shifted by one
    mathshim::mkl_dcsrmv('N', m, static_cast<int>(numCols), 1.0, values, columnIndex, rowStart,
                         rowStart + 1, x->data, 0.0, y->data);
  }
}

// Runs the solver's phases in their fixed order on a handle local to the call: analysis,
// factorisation, solve, release. Each phase builds on what the previous one left in pt.
bool MBM_SparseMat_CSR3::solveLinearSystem(MBM_DenseVector* x, const MBM_DenseVector* b,
                                           const std::string& matrixKind,
                                           std::string* failureMessage) const {
  // Unusable arguments are refused before the solver is entered, without a message, so
  // *failureMessage keeps its former text.
  if (matrixKind != "GENERAL") return false;
  if (numRows != numCols || numRows > static_cast<unsigned>(INT_MAX) - 1u || !rowStart || !x ||
      !b || !x->data || !b->data || x->size < numRows || b->size < numRows)
    return false;

  // local handle and parameters: serial nested dissection, 2 refinement steps, pivot
  // perturbation 1e-13, scaling and matching on, report the factor size
  void* pt[64] = {};
  // iparm[0] = 1 makes the solver take the settings from this array instead of its own defaults.
  int iparm[64] = {};
  iparm[0] = 1;
  iparm[1] = 2;
  iparm[7] = 2;
  iparm[9] = 13;
  iparm[10] = 1;
  iparm[12] = 1;
  iparm[17] = -1;
  const int mtype = 11;  // real unsymmetric
  const int maxfct = 1;
  const int mnum = 1;
  const int nrhs = 1;
  const int msglvl = 0;
  const int n = static_cast<int>(numRows);
  int perm = 0;
  int error = 0;
  // Stands in for the right-hand side and the solution in the phases that use neither.
  double ddum = 0.0;
  int phase = 0;
  // Captures by reference: the code of the latest phase stays in error, where report and
  // releaseAfterFailure find it.
  auto run = [&](int which, const double* rhs, double* solution) {
    phase = which;
    pardisoshim::pardiso(pt, &maxfct, &mnum, &mtype, &phase, &n, values, rowStart, columnIndex,
                         &perm, &nrhs, iparm, &msglvl, rhs, solution, &error);
    return error;
  };
  auto report = [&](const char* text) {
    const std::string message = text + std::to_string(error);
    if (failureMessage != nullptr)
      *failureMessage = message;
    else
      std::fputs(message.c_str(), stdout);
  };
  // after a failed phase the memory is released without a further message
  auto releaseAfterFailure = [&]() {
    // The release run writes error as well, so the code of the failed phase is kept and put back.
    int failed = error;
    run(-1, &ddum, &ddum);
    error = failed;
  };

  if (run(11, &ddum, &ddum) != 0) {
    // The message is composed before the release, while error still belongs to this phase.
    report("\nERROR during symbolic factorization (phase 11): ");
    releaseAfterFailure();
    return false;
  }
  // the factors serve this one solve: their pivot growth is not needed
  pardisoshim::setIndependentSolves(pt);
  if (run(22, &ddum, &ddum) != 0) {
    report("\nERROR during numerical factorization (phase 22): ");
    releaseAfterFailure();
    return false;
  }
  if (run(33, b->data, x->data) != 0) {
    report("\nERROR during forward/backward substitution (phase 33): ");
    releaseAfterFailure();
    return false;
  }
  // x already holds the solution here, yet a failed release still makes the call return false.
  if (run(-1, &ddum, &ddum) != 0) {
    report("\nERROR during clean up phase (phase 0): ");
    return false;
  }
  return true;
}

// Takes over the new block even when it could not be made: its pointers are then null, so no
// member keeps pointing into the old storage, which the move frees. The old contents are lost in
// either case.
bool MBM_SparseMat_CSR3::reorganizeMatrixFields(unsigned n) {
  Block block;
  const bool made = makeBlock(numRows, n, block);
  storage = std::move(block.bytes);
  values = block.values;
  columnIndex = block.columnIndex;
  rowStart = block.rowStart;
  nnz = made ? n : 0;
  if (!made) setError(MBM_AllocationTooLarge);
  return made;
}

void MBM_SparseMat_CSR3::setEmptyPattern() {
  if (reorganizeMatrixFields(0)) std::fill(rowStart, rowStart + numRows + 1, 1);
}

// Turns one-based row starts into zero-based positions and searches that stretch. With rowStart
// {1, 3, 4} and columnIndex {1, 3, 2}, entry (0, 2) searches positions 0 and 1 for column 3 and
// returns 1; entry (1, 0) finds column 2 instead of 1 and returns -1.
long long MBM_SparseMat_CSR3::findEntry(unsigned i, unsigned j) const {
  // The bound on j keeps j + 1 within int.
  if (!rowStart || i >= numRows || j >= numCols || j >= static_cast<unsigned>(INT_MAX)) return -1;
  const int begin = rowStart[i] - 1;
  const int end = rowStart[i + 1] - 1;
  // An empty row ends here, before columnIndex is used, which is null in a matrix without entries.
  if (begin >= end) return -1;
  // lower bound of column j + 1 within the row
  const int* first = columnIndex + begin;
  const int* last = columnIndex + end;
  // For a duplicated position this finds the first of its entries in the row.
  const int* found = std::lower_bound(first, last, static_cast<int>(j) + 1);
  if (found == last || *found != static_cast<int>(j) + 1) return -1;
  return found - columnIndex;
}

double MBM_SparseMat_CSR3::getValue(unsigned i, unsigned j) const {
  const long long p = findEntry(i, j);
  return p < 0 ? 0.0 : values[p];
}

bool MBM_SparseMat_CSR3::setValue(unsigned i, unsigned j, double x) {
  const long long p = findEntry(i, j);
  if (p < 0) return false;
  values[p] = x;
  return true;
}

void MBM_SparseMat_CSR3::multiplyDenseMatrix(const MBM_DenseMatrix& B, MBM_DenseMatrix& C,
                                             bool transposed) const {
  // op(A) is (rows of C) x (rows of B)
  const unsigned opRows = transposed ? numCols : numRows;
  // A 2 x 3 matrix taken transposed needs 2 rows in B and 3 rows in C.
  const unsigned opCols = transposed ? numRows : numCols;
  if (!rowStart || !B.data || !C.data || B.numRows != opCols || C.numRows != opRows ||
      C.numCols != B.numCols)
    return;
  // C := 1 op(A) B + 0 C
  mathshim::mkl_dcsrmm(transFlag(transposed), static_cast<int>(numRows),
                       static_cast<int>(C.numCols), static_cast<int>(numCols), 1.0, values,
                       columnIndex, rowStart, rowStart + 1, B.data,
                       static_cast<int>(B.getLeadingDimension()), 0.0, C.data,
                       static_cast<int>(C.getLeadingDimension()));
  // The library wrote straight into C.data, past setValue, so the opposite triangle of a symmetric
  // base has to be brought up to date afterwards.
  C.mirrorIntoSymmetricBase();
}

// Multiplies in two phases, because the number of entries is unknown beforehand: the first yields
// only the row starts, the second fills arrays of exactly the right size.
void MBM_SparseMat_CSR3::multiplySparseMatrix(const MBM_SparseMat_CSR3& B, MBM_SparseMat_CSR3& C,
                                              bool transposed) const {
  const unsigned opRows = transposed ? numCols : numRows;
  const unsigned opCols = transposed ? numRows : numCols;
  if (!rowStart || !B.rowStart || B.numRows != opCols || C.numRows != opRows ||
      C.numCols != B.numCols || opRows > INT_MAX - 1u)
    return;
  const char trans = transFlag(transposed);
  const int m = static_cast<int>(numRows);
  const int n = static_cast<int>(numCols);
  const int k = static_cast<int>(B.numCols);

  // phase 1: the row starts of the product
  std::vector<int> productStart(static_cast<std::size_t>(opRows) + 1);
  if (mathshim::mkl_dcsrmultcsr(trans, 1, m, n, k, values, columnIndex, rowStart, B.values,
                                B.columnIndex, B.rowStart, nullptr, nullptr, productStart.data(),
                                0) != 0) {
    // The error goes to the target, which keeps its previous arrays.
    C.setError(MBM_AllocationTooLarge);
    return;
  }
  // phase 2 into a new block, so that C may be A or B
  const unsigned productNnz = static_cast<unsigned>(productStart[opRows] - 1);
  Block block;
  if (!makeBlock(opRows, productNnz, block)) {
    C.setError(MBM_AllocationTooLarge);
    return;
  }
  // The second phase takes the row starts of the first as input, so they must be in the block
  // before the call.
  std::copy(productStart.begin(), productStart.end(), block.rowStart);
  mathshim::mkl_dcsrmultcsr(trans, 2, m, n, k, values, columnIndex, rowStart, B.values,
                            B.columnIndex, B.rowStart, block.values, block.columnIndex,
                            block.rowStart, static_cast<int>(productNnz));
  // When C is A or B this frees arrays that the product has read, so nothing may use the operands'
  // arrays after this point.
  C.storage = std::move(block.bytes);
  C.values = block.values;
  C.columnIndex = block.columnIndex;
  C.rowStart = block.rowStart;
  C.nnz = productNnz;
}
