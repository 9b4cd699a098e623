/*
 * Runs the PARDISO phases for a real unsymmetric CSR matrix: analysis (11), factorisation (22),
 * substitution (33) and release (-1). The constructor analyses at once, and factorize must succeed
 * before a solve. A failed phase 11, 22 or 33 returns false, leaves a text in errorText and clears
 * factorizationAvailable, so old factors are not used again. The matrix arrays are normally
 * borrowed, not copied, so the matrix has to outlive the solver.
 */
#include "SparseSolver.h"

#include <algorithm>
#include <climits>
#include <new>

#include "MBM_DenseVector.h"
#include "MBM_SparseMat_CSR3.h"
#include "PardisoShim.h"

namespace {

// These are the numbers PARDISO itself uses for inconsistent input and lack of memory, so error
// reads the same whether a check here or the library failed.
const int32_t errorInconsistentInput = -1;
const int32_t errorNoMemory = -2;

// An array of count elements; null when the memory cannot be had.
template <typename T>
std::unique_ptr<T[]> makeArray(std::size_t count) {
  // The trailing parentheses zero the elements. A count of 0 still allocates one element, so null
  // can only mean lack of memory.
  return std::unique_ptr<T[]>(new (std::nothrow) T[count > 0 ? count : 1]());
}

}  // namespace

// pt() and iparm() zero both arrays; PARDISO requires its handle array to be zero before the first
// call.
SparseSolver::SparseSolver(const MBM_SparseMat_CSR3* matrix)
    : n(0),
      nnz(0),
      factorizationAvailable(false),
      mtype(11),
      nrhs(1),
      reanalyzeBeforeFactorization(false),
      pt(),
      iparm(),
      maxfct(1),
      mnum(1),
      msglvl(0),
      error(0),
      phase(0),
      numSolves(0),
      numRefinementSteps(0),
      columnIndices(nullptr),
      rowPointers(nullptr),
      matrixValues(nullptr),
      storageError(0) {
  iparm[0] = 1;    // the entries below are used, no solver defaults
  iparm[1] = 3;    // parallel nested dissection ordering
  iparm[7] = 4;    // at most 4 iterative refinement steps
  iparm[9] = 13;   // pivot perturbation 1.0E-13
  iparm[17] = -1;  // report the entries of the factors

  // the copy must hold exactly the entries that the row pointers announce
  if (!matrix || !matrix->rowStart || matrix->numRows > static_cast<unsigned>(INT_MAX) - 1u ||
      matrix->nnz > static_cast<unsigned>(INT_MAX) - 1u ||
      matrix->rowStart[matrix->numRows] - 1 != static_cast<int>(matrix->nnz) ||
      (matrix->nnz > 0 && (!matrix->values || !matrix->columnIndex))) {
    // n and nnz stay 0 and the array pointers null; callSolver then returns this code in place of
    // running a computing phase.
    storageError = errorInconsistentInput;
  } else {
    // The check above makes both counts fit int32_t even with 1 added, as one-based row pointers
    // need: three entries make the last row pointer 4.
    n = static_cast<int32_t>(matrix->numRows);
    nnz = static_cast<int32_t>(matrix->nnz);
    // an empty matrix may have no value array to read
    if (nnz == 0) values = makeArray<double>(0);
    if (nnz == 0 && !values) {
      storageError = errorNoMemory;
      n = 0;
      nnz = 0;
    } else {
      columnIndices = matrix->columnIndex;
      rowPointers = matrix->rowStart;
      matrixValues = nnz > 0 ? matrix->values : values.get();
    }
  }
  analyze();
}

SparseSolver::~SparseSolver() {
  phase = -1;
  if (callSolver(nullptr, nullptr) != 0)
    errorText =
        "ERROR during clean up phase (phase 0). MKL Error code: " + std::to_string(error) + "\n";
}

int32_t SparseSolver::callSolver(const double* rhs, double* solution) {
  // The release phase passes even after a storage error, so the destructor's call reaches the
  // library in every case.
  if (storageError != 0 && phase != -1) {
    error = storageError;
    return error;
  }
  // Placeholders for arguments that the current phase does not use. idum takes the place of the
  // permutation, which is not read while iparm[4] is 0.
  double ddum = 0.0;
  int32_t idum = 0;
  pardisoshim::pardiso(pt, &maxfct, &mnum, &mtype, &phase, &n, matrixValues, rowPointers,
                       columnIndices, &idum, &nrhs, iparm, &msglvl, rhs ? rhs : &ddum,
                       solution ? solution : &ddum, &error);
  return error;
}

// Takes new values for the pattern already analysed; the structure of the given matrix is not
// compared. With at least nnz entries only the pointer changes. With fewer, they overwrite the
// start of an own copy: for nnz 5 and three new values, entries 3 and 4 keep their former ones.
// Existing factors stay those of the old values until factorize runs.
void SparseSolver::setMatrixValues(const MBM_SparseMat_CSR3* matrix) {
  if (!matrix || !matrix->values || !matrixValues) return;
  const int32_t count = static_cast<int32_t>(std::min<int64_t>(nnz, matrix->nnz));
  if (count < 1) return;
  if (count == nnz) {
    matrixValues = matrix->values;
    // the value array is read no more: made again for a matrix of fewer entries
    values.reset();
    return;
  }
  if (matrixValues != values.get()) {
    if (!values) values = makeArray<double>(nnz);
    // without the memory the values stay those read so far
    if (!values) return;
    // All current values are copied before the switch to own storage, because the new ones cover
    // only the first count entries.
    std::copy(matrixValues, matrixValues + nnz, values.get());
  }
  std::copy(matrix->values, matrix->values + count, values.get());
  matrixValues = values.get();
}

// A shorter vector replaces only the leading entries of b; the others keep what they held, zero at
// first.
void SparseSolver::setRightHandSide(const MBM_DenseVector* rhs) {
  if (!rhs || !rhs->data || !makeOwnVectors()) return;
  const int32_t count = static_cast<int32_t>(std::min<int64_t>(n, rhs->size));
  if (count < 1) return;
  std::copy(rhs->data, rhs->data + count, b.get());
}

void SparseSolver::getSolution(MBM_DenseVector* solution) const {
  if (!solution || !solution->data || !x) return;
  const int32_t count = static_cast<int32_t>(std::min<int64_t>(n, solution->size));
  if (count < 1) return;
  std::copy(x.get(), x.get() + count, solution->data);
}

bool SparseSolver::analyze() {
  phase = 11;
  if (callSolver(nullptr, nullptr) != 0) {
    errorText =
        "ERROR during symbolic factorization (phase 11). MKL error code: " + std::to_string(error) +
        "\n";
    factorizationAvailable = false;
    return false;
  }
  return true;
}

bool SparseSolver::factorize() {
  phase = 22;
  // 0 selects the direct method without a preconditioned iteration. iparm[17] below is input and
  // output at once, so the count left by the previous run must be replaced by -1 to get a new one.
  iparm[3] = 0;
  // the entries of this factorisation
  iparm[17] = -1;
  if (callSolver(nullptr, nullptr) != 0) {
    errorText = "ERROR during numerical factorization (phase 22). MKL error code: " +
                std::to_string(error) + "\n";
    factorizationAvailable = false;
    return false;
  }
  factorizationAvailable = true;
  return true;
}

// Made on first use, so a caller that passes its own vectors to solve does not need this memory.
bool SparseSolver::makeOwnVectors() {
  if (!b) b = makeArray<double>(static_cast<std::size_t>(n));
  if (!x) x = makeArray<double>(static_cast<std::size_t>(n));
  return b && x;
}

bool SparseSolver::solve() {
  if (!makeOwnVectors()) {
    error = errorNoMemory;
    errorText = "ERROR during forward/backward substitution (phase 33). MKL error code: " +
                std::to_string(error) + "\n";
    return false;
  }
  return solveInto(b.get(), x.get());
}

// Works directly on the caller's arrays and uses their first n entries. They must be two different
// arrays, because iterative refinement still needs the right-hand side after a solution has been
// written.
bool SparseSolver::solve(const MBM_DenseVector* rhs, MBM_DenseVector* solution) {
  // a vector that does not fit leaves the factorisation as it is
  if (!rhs || !solution || !rhs->data || !solution->data || rhs->data == solution->data ||
      static_cast<int64_t>(rhs->size) < n || static_cast<int64_t>(solution->size) < n) {
    error = errorInconsistentInput;
    errorText = "ERROR during forward/backward substitution (phase 33). MKL error code: " +
                std::to_string(error) + "\n";
    return false;
  }
  return solveInto(rhs->data, solution->data);
}

bool SparseSolver::solveInto(const double* rhs, double* solution) {
  if (!factorizationAvailable) {
    errorText = "ERROR: No factorization available!\n";
    return false;
  }
  phase = 33;
  iparm[3] = 0;
  if (callSolver(rhs, solution) != 0) {
    errorText = "ERROR during forward/backward substitution (phase 33). MKL error code: " +
                std::to_string(error) + "\n";
    factorizationAvailable = false;
    return false;
  }
  ++numSolves;
  // After a solve iparm[6] holds the number of refinement steps performed. The test keeps a
  // negative value from becoming a huge unsigned one.
  numRefinementSteps += static_cast<uint64_t>(iparm[6] > 0 ? iparm[6] : 0);
  return true;
}

bool SparseSolver::factorizeAndSolve() {
  if (reanalyzeBeforeFactorization && !analyze()) return false;
  if (!factorize()) return false;
  return solve();
}

bool SparseSolver::factorizeAndSolve(const MBM_DenseVector* rhs, MBM_DenseVector* solution) {
  if (reanalyzeBeforeFactorization && !analyze()) return false;
  if (!factorize()) return false;
  return solve(rhs, solution);
}

void SparseSolver::setRequiredBackwardError(double backwardError) {
  pardisoshim::setRequiredBackwardError(pt, backwardError);
}

// Switches on scaling (iparm[10]) and weighted matching (iparm[12]). PARDISO works both out from
// the matrix values during the analysis, so factorizeAndSolve repeats phase 11 each time;
// factorize called on its own does not.
void SparseSolver::enableScalingAndMatching() {
  iparm[10] = 1;
  iparm[12] = 1;
  reanalyzeBeforeFactorization = true;
}

void SparseSolver::disableScalingAndMatching() {
  iparm[10] = 0;
  iparm[12] = 0;
  reanalyzeBeforeFactorization = false;
}
