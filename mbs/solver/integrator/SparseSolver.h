#pragma once

#include <cstdint>
#include <memory>
#include <string>

class MBM_DenseVector;
class MBM_SparseMat_CSR3;

/// Sparse direct solver of one real unsymmetric matrix with one right-hand side, over the
/// pardiso routine. The pattern is analysed once at construction (it never changes for a
/// global model matrix), the values are factorised again after each Jacobian update, and a
/// factorisation can serve further right-hand sides. While scaling and matching are on, every
/// factorisation is preceded by a new analysis, since both are computed from the values there.
/// Reads the one-based CSR3 pattern arrays of the matrix given at construction where they are:
/// that matrix keeps its pattern and outlives the solver. The values are read where they are
/// too: those of that matrix until setMatrixValues names another. No operation prints or
/// throws.
class SparseSolver {
 public:
  /// Analyses the pattern of the square matrix, whose values the factorisations read in place
  /// until setMatrixValues; a failed analysis (also for a missing matrix, code -1, or memory
  /// that cannot be had, code -2) is only recorded.
  explicit SparseSolver(const MBM_SparseMat_CSR3* matrix);
  SparseSolver(const SparseSolver&) = delete;
  SparseSolver& operator=(const SparseSolver&) = delete;
  /// Releases the solver memory (phase -1); a failure there is recorded in errorText.
  ~SparseSolver();

  std::string getClassName() const { return "SparseSolver"; }

  /// The values of the matrix (same pattern) for the following factorisations and the solves
  /// on them (their refinement reads them), read in place: the matrix keeps them unchanged
  /// from each factorisation to its last solve, and lives until the values are set again or
  /// the solver is destroyed. A matrix of fewer entries has them copied into the value array
  /// over the current values instead.
  void setMatrixValues(const MBM_SparseMat_CSR3* matrix);
  /// Copies the first n entries of rhs into b.
  void setRightHandSide(const MBM_DenseVector* rhs);
  /// Copies x into the first n entries of solution; nothing before b and x are made.
  void getSolution(MBM_DenseVector* solution) const;

  /// Phase 11 on the stored arrays; a failure clears factorizationAvailable.
  bool analyze();
  /// Phase 22; sets factorizationAvailable, a failure clears it. On success iparm[17] holds
  /// the entries of the factors L and U.
  bool factorize();
  /// Phase 33 with the stored factorisation, x = A^-1 b with iterative refinement; false
  /// without a factorisation. A failure clears factorizationAvailable.
  bool solve();
  /// Phase 11 while scaling and matching are on, then phases 22 and 33.
  bool factorizeAndSolve();
  /// solve and factorizeAndSolve from the first n entries of rhs into the first n entries of
  /// solution, without the copies through b and x (both left as they are); false, with
  /// error -1, for a missing or shorter vector or solution over rhs.
  bool solve(const MBM_DenseVector* rhs, MBM_DenseVector* solution);
  bool factorizeAndSolve(const MBM_DenseVector* rhs, MBM_DenseVector* solution);
  /// Refinement of the solves stops once the componentwise backward error is at most this
  /// (never below machine precision, the default), as the owning iteration needs no more;
  /// once a solve met it unrefined, the solves on the same factorisation skip the check.
  void setRequiredBackwardError(double backwardError);
  void enableScalingAndMatching();
  void disableScalingAndMatching();
  bool isFactorizationAvailable() const { return factorizationAvailable; }

  /// number of equations, the matrix's row count
  int32_t n;
  /// number of stored entries
  int32_t nnz;
  /// text of the last failure, replaced by each failure
  std::string errorText;
  bool factorizationAvailable;
  /// real unsymmetric
  int32_t mtype;
  int32_t nrhs;
  /// true while scaling and matching are on
  bool reanalyzeBeforeFactorization;
  /// solver handle, all null before the first call
  void* pt[64];
  int32_t iparm[64];
  int32_t maxfct;
  int32_t mnum;
  int32_t msglvl;
  /// code of the last call, 0 = success
  int32_t error;
  /// phase of the current call
  int32_t phase;
  /// successful solves and the refinement steps they took, for the statistics
  uint64_t numSolves;
  uint64_t numRefinementSteps;
  // Separate arrays of the values and the vectors: one-based CSR3 values (nnz, for a matrix of
  // fewer entries; none while the phases read a caller's matrix of all the entries),
  // right-hand side b (n) and solution x (n), both zero, made when first needed (the solves
  // between the caller's vectors need neither).
  std::unique_ptr<double[]> values;
  // the pattern of the construction's matrix, where it is: column indices (nnz) and row
  // pointers (n + 1)
  const int32_t* columnIndices;
  const int32_t* rowPointers;
  std::unique_ptr<double[]> b;
  std::unique_ptr<double[]> x;

 private:
  // the values the phases read: the value array or the caller's matrix
  const double* matrixValues;
  // b and x, when they are not made yet; false without the memory
  bool makeOwnVectors();
  // runs `phase`; rhs and solution are read at phase 33 only
  int32_t callSolver(const double* rhs, double* solution);
  // phase 33 from rhs into solution (n entries each)
  bool solveInto(const double* rhs, double* solution);
  // 0 when the arrays hold the matrix, else the code that the phases report
  int32_t storageError;
};
