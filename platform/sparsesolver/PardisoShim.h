#pragma once

// The sparse direct solver routine pardiso under its oneMKL name and argument order, over
// SuiteSparse KLU, for the one case the solvers use: a real unsymmetric matrix (mtype 11), one
// factor (maxfct = mnum = 1), one right-hand side, CSR3 arrays with one-based indices.
//
// Seam conventions:
// - The caller's one-based CSR3 arrays of A (row starts ia[0..n], columns ja, values a) are
//   the zero-based CSC arrays of A^T once the indices are shifted. Phase 11 shifts them once and
//   keeps the copy; KLU factors A^T, and klu_tsolve solves with (A^T)^T = A.
// - Phase 11 <-> klu_analyze with the COLAMD column ordering, with BTF pre-ordering while
//   iparm[12] is 1; a phase 11 on the pattern and setting analysed before keeps that ordering
//   (it depends on the pattern only) and just drops the factors, so that phase 22 chooses
//   new pivots from its values. 22 <-> klu_factor, or klu_refactor on the pivot order of
//   the last factor while the pivot growth stays acceptable, 33 <-> klu_tsolve plus
//   iterative refinement, -1 <-> klu_free_numeric and klu_free_symbolic. Large factors of
//   one block without scaling and close to their diagonal (as of a chain) are copied at
//   phase 22 into a compact form in the order of the solve, which phase 33 solves with the
//   same sums as klu_tsolve, bit for bit. The growth of a refactorisation is checked at the
//   first phase 33 on it, when that solve misses the required backward error; factors that
//   lost it are factored with new pivots there (which updates iparm[17] and iparm[18]) and
//   the solve starts again.
// - iparm[10] (scaling, read at phase 22) switches KLU's max-norm scaling of the factored
//   matrix on. KLU has no weighted matching: iparm[12] selects the maximum transversal of the
//   BTF pre-ordering, its nearest counterpart.
// - No pivot perturbation (iparm[9] is not read): KLU uses threshold partial pivoting and stops
//   at an exactly zero pivot; that and a non-finite matrix value or solution give error -4,
//   PARDISO's zero-pivot code. The ordering choice iparm[1] and the parallel schemes
//   iparm[23], iparm[24] have no counterpart and are not read; iparm[59] is not read.
// - Phase 33 solves A x = b into x, b unchanged, and then refines x with at most iparm[7]
//   steps x += A^-1 (b - A x), stopping early once the componentwise backward error (with
//   rows whose |A| |x| + |b| is below DBL_MIN / DBL_EPSILON measured against that) is at
//   the handle's required backward error (machine precision unless setRequiredBackwardError
//   gave a larger one) or stops halving; iparm[6] receives the steps taken. Once a solve on
//   the current factors met the required error before any step, the following solves on
//   them neither compute it nor refine, up to the next phase 22. The values a of phase 33
//   are those of the last phase 22.
// - iparm[17] and iparm[18], when negative on entry to phase 22, receive the number of
//   entries of L and U (diagonal counted once) and the factorisation's MFLOP count.
//
// Error codes (the error argument): 0 success; -1 inconsistent input (an unsupported
// argument or parameter, a phase out of order, a pattern that differs from the analysed one);
// -2 not enough memory; -3 reordering problem; -4 zero pivot or non-finite numbers; -8 32-bit
// integer overflow. The routine never throws and prints nothing (msglvl is not read).
namespace pardisoshim {

/// Handle pt: 64 pointers, all null before the first call; pt[0] holds the solver state from
/// phase 11 to phase -1. perm is not read. At phase 33 b is read and x written; other phases
/// read neither.
void pardiso(void* pt[64], const int* maxfct, const int* mnum, const int* mtype, const int* phase,
             const int* n, const double* a, const int* ia, const int* ja, int* perm,
             const int* nrhs, int* iparm, const int* msglvl, const double* b, double* x,
             int* error);

/// Refinement at phase 33 of the handle stops once the componentwise backward error is at most
/// max(backwardError, machine precision), and factors whose solve met that unrefined are not
/// refined again; kept until phase -1. Returns false, changing nothing, for a handle without
/// phase 11.
bool setRequiredBackwardError(void* pt[64], double backwardError);

/// Each factorisation and solve of the handle gives what it gives on a handle of its own: phase
/// 22 chooses new pivots instead of refactorising (so that the pivot growth of the factors is
/// never needed and not computed), and every phase 33 measures its backward error and refines
/// as the first solve on the factors does. Kept until phase -1; false, changing nothing, for a
/// handle without phase 11.
bool setIndependentSolves(void* pt[64]);

}  // namespace pardisoshim
