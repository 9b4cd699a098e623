#include "PardisoShim.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <new>
#include <stdexcept>
#include <vector>

#include <klu.h>

#include "CompactFactors.h"

namespace pardisoshim {
namespace {

const int errorInconsistentInput = -1;
const int errorNoMemory = -2;
const int errorReordering = -3;
const int errorZeroPivot = -4;
const int errorIntegerOverflow = -8;

// A refactorisation whose reciprocal pivot growth falls below this fraction of the growth of
// the last fresh factorisation is repeated with new pivots. The growth is computed only when
// the first solve on the refactorised factors misses the required backward error.
const double maxGrowthLoss = 1.0e-2;

// KLU's max-norm scaling, used while scaling is on
const int kluScaleMax = 2;
// KLU's choice of the COLAMD fill-reducing ordering
const int kluOrderingColamd = 1;

// Solver state behind pt[0], from phase 11 to phase -1.
struct SolverState {
  int n = 0;
  int nnz = 0;
  // zero-based CSC of A^T, i.e. the shifted CSR3 arrays of A: column starts (n + 1) and row
  // indices (nnz, at least one element), written once as they are checked
  std::vector<int, UninitialisedAllocator<int>> columnStart;
  std::vector<int, UninitialisedAllocator<int>> rowIndex;
  // refinement work array (n, made by the first solve): b - A x, then the correction
  std::vector<double> residual;
  klu_common common;
  klu_symbolic* symbolic = nullptr;
  klu_numeric* numeric = nullptr;
  bool analysed = false;
  bool factorised = false;
  // refinement stops at this componentwise backward error (or machine precision)
  double requiredBackwardError = 0.0;
  // KLU scaling and reciprocal pivot growth of the last fresh factorisation
  int factorScale = 0;
  double factorGrowth = 0.0;
  // entries of the larger factor per entry of A in the last fresh factorisation (0 before
  // the first): what the next one reserves
  double fillRatio = 0.0;
  // the factors are a refactorisation whose pivot growth is not checked yet
  bool growthUnchecked = false;
  // phase 22 always chooses new pivots (the growth of the factors is not computed), and every
  // solve refines as the first one on the factors
  bool independentSolves = false;
  // MFLOP count of the factors, kept over refactorisations (same pivots, same patterns of L
  // and U); negative until counted
  int factorMflops = -1;
  // entries of L and U, diagonals included, kept over refactorisations
  int lnz = 0;
  int unz = 0;
  // backward error of the last solve on the current factors that computed it, before any
  // refinement step; negative while unknown
  double unrefinedError = -1.0;
  // the current factors for the solve, when they fit
  CompactFactors compact;
  // the factors are those in compact alone: numeric is freed once they are read from it
  bool compactOnly = false;
};

// Room KLU reserves for each of L and U before a fresh factorisation, per entry of A: the fill
// of the last one and a margin for other pivots, or the entries of A before the first. KLU
// grows the factors when they need more (by 1.2 times), so this bounds nothing but the unused
// reservation (its default is ten times the entries of A).
const double fillMargin = 1.1;
double initialReservation(const SolverState& s) {
  return s.fillRatio > 0.0 ? fillMargin * s.fillRatio : 1.0;
}

int fromKluStatus(int status, int otherwise) {
  switch (status) {
    case KLU_SINGULAR: return errorZeroPivot;
    case KLU_OUT_OF_MEMORY: return errorNoMemory;
    case KLU_INVALID: return errorInconsistentInput;
    case KLU_TOO_LARGE: return errorIntegerOverflow;
    default: return otherwise;
  }
}

void freeFactors(SolverState& s) {
  if (s.numeric) klu_free_numeric(&s.numeric, &s.common);
  s.numeric = nullptr;
  // its memory too, before the next factors are made
  s.compact = CompactFactors();
  s.compactOnly = false;
  s.factorised = false;
  s.growthUnchecked = false;
  s.unrefinedError = -1.0;
}

void freeAll(SolverState& s) {
  freeFactors(s);
  if (s.symbolic) klu_free_symbolic(&s.symbolic, &s.common);
  s.symbolic = nullptr;
  s.analysed = false;
}

// The matrix handed to phases 22 and 33 must have the analysed size.
bool hasAnalysedShape(const SolverState& s, int n, const int* ia) {
  return n == s.n && ia != nullptr && ia[n] - 1 == s.nnz;
}

// True when the one-based CSR3 pattern is the analysed one.
bool isAnalysedPattern(const SolverState& s, int n, const int* ia, const int* ja) {
  if (!s.analysed || !hasAnalysedShape(s, n, ia) || (s.nnz > 0 && ja == nullptr)) return false;
  for (int i = 0; i <= n; ++i) {
    if (ia[i] - 1 != s.columnStart[i]) return false;
  }
  for (int p = 0; p < s.nnz; ++p) {
    if (ja[p] - 1 != s.rowIndex[p]) return false;
  }
  return true;
}

int analyse(SolverState& s, int n, const int* ia, const int* ja, const int* iparm) {
  // The ordering depends on the pattern alone: on the analysed pattern only the pivots of
  // the next factorisation are chosen anew, from the values it is given.
  const int btf = iparm[12] != 0 ? 1 : 0;
  if (s.common.btf == btf && isAnalysedPattern(s, n, ia, ja)) {
    freeFactors(s);
    return 0;
  }
  freeAll(s);
  if (n < 0 || ia == nullptr || ia[0] != 1) return errorInconsistentInput;
  // one-based CSR3 of A -> zero-based CSC of A^T, checked as it is copied
  s.columnStart.resize(static_cast<std::size_t>(n) + 1);
  s.columnStart[0] = 0;
  for (int i = 0; i < n; ++i) {
    if (ia[i + 1] < ia[i]) return errorInconsistentInput;
    s.columnStart[i + 1] = ia[i + 1] - 1;
  }
  const int nnz = ia[n] - 1;
  if (nnz > 0 && ja == nullptr) return errorInconsistentInput;
  s.rowIndex.resize(nnz > 0 ? static_cast<std::size_t>(nnz) : 1u);
  s.rowIndex[0] = 0;
  for (int p = 0; p < nnz; ++p) {
    const int j = ja[p];
    if (j < 1 || j > n) return errorInconsistentInput;
    s.rowIndex[p] = j - 1;
  }
  s.n = n;
  s.nnz = nnz;

  if (n > 0) {
    // COLAMD orders the columns of A^T so that the fill stays bounded whatever rows partial
    // pivoting takes; the saddle-point matrices have a zero diagonal block, and AMD's
    // symmetric ordering assumes diagonal pivots.
    s.common.ordering = kluOrderingColamd;
    s.common.btf = btf;
    s.symbolic = klu_analyze(n, s.columnStart.data(), s.rowIndex.data(), &s.common);
    if (!s.symbolic) return fromKluStatus(s.common.status, errorReordering);
  }
  s.analysed = true;
  return 0;
}

// The MFLOP count of the current factors, once for the same pivots.
void countFlops(SolverState& s) {
  if (s.factorMflops >= 0) return;
  if (s.compactOnly)
    s.factorMflops = static_cast<int>(compactFlops(s.compact) / 1.0e6);
  else if (s.numeric && klu_flops(s.symbolic, s.numeric, &s.common))
    s.factorMflops = static_cast<int>(s.common.flops / 1.0e6);
}

void reportFactorStatistics(SolverState& s, int* iparm) {
  if (iparm[17] < 0) iparm[17] = s.lnz + s.unz - s.n;
  if (iparm[18] < 0) {
    countFlops(s);
    if (s.factorMflops >= 0) iparm[18] = s.factorMflops;
  }
}

// KLU's storage of factors taken over by the compact form is given back in pieces of at least
// this many doubles (2 MiB)
const std::size_t releaseUnits = 262144;

// Factors below this many entries (about 1 MiB in KLU's storage, the size of a core's
// second-level cache) are solved by klu_tsolve: while they stay in the cache, the copy made
// at each factorisation with new pivots costs more than the solves gain.
const double compactMinimumEntries = 87381.0;

// After a refactorisation in numeric, the compact form, where it was extracted, is copied
// again.
void refreshExtractedFactors(SolverState& s) {
  if (s.compact.valid) compactFromExtracted(s.symbolic, s.numeric, &s.common, s.compact);
}

// x = A^-1 b with the current factors; x may be b. False with KLU's status on failure.
bool solveWithFactors(SolverState& s, const double* b, double* x) {
  if (s.compact.valid) {
    solveCompact(s.compact, s.n, b, x);
    return true;
  }
  if (x != b) std::copy(b, b + s.n, x);
  return klu_tsolve(s.symbolic, s.numeric, s.n, 1, x, &s.common) != 0;
}

int factoriseWithNewPivots(SolverState& s, double* values, int* iparm);

// klu_refactor of the values on the pivots of the current factors; false when it fails.
bool refactorNumeric(SolverState& s, double* values) {
  // the pattern is the one checked at the first factorisation: without scaling the
  // refactorisation skips KLU's pass that checks it again
  const int scale = s.common.scale;
  if (scale == 0) s.common.scale = -1;
  const bool refactored = klu_refactor(s.columnStart.data(), s.rowIndex.data(), values, s.symbolic,
                                       s.numeric, &s.common) &&
                          s.common.status == KLU_OK;
  s.common.scale = scale;
  return refactored;
}

bool allFinite(const double* a, int count) {
  for (int p = 0; p < count; ++p)
    if (!std::isfinite(a[p])) return false;
  return true;
}

int factorise(SolverState& s, int n, const double* a, const int* ia, int* iparm) {
  if (!s.analysed || !hasAnalysedShape(s, n, ia) || (s.nnz > 0 && a == nullptr))
    return errorInconsistentInput;
  const int scale = iparm[10] != 0 ? kluScaleMax : 0;
  // a refactorisation of the compact factors checks the values as it reads them
  const bool inCompact = s.compactOnly && s.factorScale == scale && scale == 0;
  if (!inCompact && !allFinite(a, s.nnz)) {
    freeFactors(s);
    return errorZeroPivot;
  }
  if (n == 0) {
    s.factorised = true;
    return 0;
  }
  if (s.nnz == 0) return errorZeroPivot;
  // KLU declares its input values non-const but does not change them
  double* values = const_cast<double*>(a);
  int* cs = s.columnStart.data();
  int* ri = s.rowIndex.data();
  s.common.scale = scale;

  s.unrefinedError = -1.0;

  // same pattern: keep the pivot order of the last factorisation while it stays stable
  if ((s.numeric || s.compactOnly) && s.factorScale == s.common.scale && !s.independentSolves) {
    bool refactored = false;
    if (inCompact) {
      // the compact factors are refactorised in place, KLU's copy being gone
      const CompactRefactorisation r = refactorCompact(cs, ri, values, s.compact);
      // a zero pivot stops the refactorisation before it read every value
      if (r == CompactRefactorisation::nonFiniteValue ||
          (r == CompactRefactorisation::zeroPivot && !allFinite(a, s.nnz))) {
        freeFactors(s);
        return errorZeroPivot;
      }
      refactored = r == CompactRefactorisation::done;
    } else if (s.numeric) {
      refactored = refactorNumeric(s, values);
      if (refactored) refreshExtractedFactors(s);
    }
    if (refactored) {
      s.factorised = true;
      s.growthUnchecked = true;
      reportFactorStatistics(s, iparm);
      return 0;
    }
  }
  return factoriseWithNewPivots(s, values, iparm);
}

// True when the refactorised factors keep the pivot growth of the last fresh factorisation.
bool keepsGrowth(SolverState& s, const double* a) {
  // the growth of the compact factors, as KLU measures it
  if (s.compactOnly)
    return compactPivotGrowth(s.columnStart.data(), a, s.compact) >= maxGrowthLoss * s.factorGrowth;
  return klu_rgrowth(s.columnStart.data(), s.rowIndex.data(), const_cast<double*>(a), s.symbolic,
                     s.numeric, &s.common) &&
         s.common.rgrowth >= maxGrowthLoss * s.factorGrowth;
}

int factoriseWithNewPivots(SolverState& s, double* values, int* iparm) {
  int* cs = s.columnStart.data();
  int* ri = s.rowIndex.data();
  freeFactors(s);
  s.factorMflops = -1;
  s.common.initmem = initialReservation(s);
  s.numeric = klu_factor(cs, ri, values, s.symbolic, &s.common);
  if (!s.numeric) return fromKluStatus(s.common.status, errorZeroPivot);
  if (s.common.status != KLU_OK) {
    const int code = fromKluStatus(s.common.status, errorZeroPivot);
    freeFactors(s);
    return code;
  }
  s.factorScale = s.common.scale;
  s.lnz = s.numeric->lnz;
  s.unz = s.numeric->unz;
  if (s.nnz > 0) s.fillRatio = static_cast<double>(std::max(s.lnz, s.unz)) / s.nnz;
  // large factors of one unscaled block go to the compact form when they fit it; KLU's
  // storage of them is given back as they are moved. Small ones stay KLU's, as a misfit does.
  CompactMove move = CompactMove::misfit;
  if (s.n > 0 && static_cast<double>(s.lnz) + s.unz >= compactMinimumEntries) {
    move = moveFromNumeric(*s.symbolic, *s.numeric, s.common, s.compact, releaseUnits);
    if (move == CompactMove::notLaidOut)
      compactFromExtracted(s.symbolic, s.numeric, &s.common, s.compact);
  }
  if (move == CompactMove::moved) {
    klu_free_numeric(&s.numeric, &s.common);
    s.numeric = nullptr;
    s.compactOnly = true;
    // as klu_rgrowth measures it
    s.factorGrowth = s.independentSolves ? 0.0 : compactPivotGrowth(cs, values, s.compact);
  } else {
    if (move == CompactMove::misfitReleased) {
      // the factors do not fit the compact form after all: KLU's, made again on the same
      // values, are the same
      klu_free_numeric(&s.numeric, &s.common);
      s.numeric = klu_factor(cs, ri, values, s.symbolic, &s.common);
      if (!s.numeric || s.common.status != KLU_OK) {
        const int code = fromKluStatus(s.common.status, errorZeroPivot);
        freeFactors(s);
        return code;
      }
    }
    s.factorGrowth = !s.independentSolves &&
                             klu_rgrowth(cs, ri, values, s.symbolic, s.numeric, &s.common)
                         ? s.common.rgrowth
                         : 0.0;
  }
  s.factorised = true;
  reportFactorStatistics(s, iparm);
  return 0;
}

// Rows whose |A| |x| + |b| lies below this are measured against it: their terms are at the
// foot of the range of doubles or subnormal (as in the out-of-plane rows of a planar chain),
// where rounding alone gives a relative error of order one that no refinement step lowers.
const double negligibleRowSize =
    std::numeric_limits<double>::min() / std::numeric_limits<double>::epsilon();

// Keeps r as residual entry i and raises largest to its backward error |r| / w, where w is
// at least negligibleRowSize.
inline void takeRow(SolverState& s, int i, double r, double w, double& largest) {
  s.residual[i] = r;
  const double e = std::fabs(r) / std::max(w, negligibleRowSize);
  // a NaN error is taken, and replaced by the next row's; x is tested for NaN at the end
  if (!(e <= largest)) largest = e;
}

// Largest componentwise backward error max_i |b - A x|_i / (|A| |x| + |b|)_i (see
// negligibleRowSize for rows of tiny terms); residual gets b - A x. Row i of A is column i of
// the stored A^T. Two neighbouring rows of one length are summed side by side to overlap their
// latencies; each row keeps its own order of operations.
double backwardError(SolverState& s, const double* a, const double* b, const double* x) {
  const int* start = s.columnStart.data();
  const int* rowIndex = s.rowIndex.data();
  double largest = 0.0;
  int i = 0;
  while (i < s.n) {
    const int p0 = start[i];
    const int length = start[i + 1] - p0;
    const double* a0 = a + p0;
    const int* c0 = rowIndex + p0;
    double r0 = b[i];
    double w0 = std::fabs(b[i]);
    if (i + 1 < s.n && start[i + 2] - start[i + 1] == length) {
      const double* a1 = a0 + length;
      const int* c1 = c0 + length;
      double r1 = b[i + 1];
      double w1 = std::fabs(b[i + 1]);
      for (int k = 0; k < length; ++k) {
        const double t0 = a0[k] * x[c0[k]];
        const double t1 = a1[k] * x[c1[k]];
        r0 -= t0;
        w0 += std::fabs(t0);
        r1 -= t1;
        w1 += std::fabs(t1);
      }
      takeRow(s, i, r0, w0, largest);
      takeRow(s, i + 1, r1, w1, largest);
      i += 2;
    } else {
      for (int k = 0; k < length; ++k) {
        const double t0 = a0[k] * x[c0[k]];
        r0 -= t0;
        w0 += std::fabs(t0);
      }
      takeRow(s, i, r0, w0, largest);
      i += 1;
    }
  }
  return largest;
}

int solve(SolverState& s, int n, const double* a, const int* ia, const double* b, double* x,
          int* iparm) {
  if (!s.factorised || !hasAnalysedShape(s, n, ia)) return errorInconsistentInput;
  iparm[6] = 0;
  if (n == 0) return 0;
  // b must stay unchanged, so it cannot be the solution array
  if (b == nullptr || x == nullptr || x == b || (s.nnz > 0 && a == nullptr))
    return errorInconsistentInput;

  s.residual.resize(static_cast<std::size_t>(n));
  // x = A^-1 b with A = (A^T)^T
  if (!solveWithFactors(s, b, x)) return fromKluStatus(s.common.status, errorZeroPivot);

  const double eps = std::numeric_limits<double>::epsilon();
  const double required = s.requiredBackwardError > eps ? s.requiredBackwardError : eps;
  // the first solve on refactorised factors: their pivot growth matters only when its
  // backward error misses the required one; factors that lost it get new pivots
  bool errorKnown = false;
  double error = 0.0;
  if (s.growthUnchecked) {
    s.growthUnchecked = false;
    error = backwardError(s, a, b, x);
    errorKnown = true;
    if (!(error <= required) && !keepsGrowth(s, a)) {
      iparm[17] = -1;
      iparm[18] = -1;
      const int code = factoriseWithNewPivots(s, const_cast<double*>(a), iparm);
      if (code != 0) return code;
      if (!solveWithFactors(s, b, x)) return fromKluStatus(s.common.status, errorZeroPivot);
      errorKnown = false;
    }
  }

  // iterative refinement: x += A^-1 (b - A x) while the backward error is above the required
  // one and at least halves. Once a solve on these factors met the required error unrefined,
  // they are taken to meet it for every right-hand side: the error is not computed again
  // until the next factorisation.
  const bool factorsMeetRequired =
      !s.independentSolves && s.unrefinedError >= 0.0 && s.unrefinedError <= required;
  const int maxSteps = iparm[7] > 0 && !factorsMeetRequired ? iparm[7] : 0;
  double lastError = 3.0;
  int steps = 0;
  while (steps < maxSteps) {
    // residual holds b - A x while the error is known
    if (!errorKnown) error = backwardError(s, a, b, x);
    errorKnown = false;
    // a zero error (as of a zero right-hand side) tells nothing of the factors
    if (steps == 0 && error != 0.0) s.unrefinedError = error;
    if (!(error > required) || 2.0 * error > lastError) break;
    if (!solveWithFactors(s, s.residual.data(), s.residual.data()))
      return fromKluStatus(s.common.status, errorZeroPivot);
    for (int i = 0; i < n; ++i) x[i] += s.residual[i];
    lastError = error;
    ++steps;
  }
  iparm[6] = steps;
  for (int i = 0; i < n; ++i) {
    if (!std::isfinite(x[i])) return errorZeroPivot;
  }
  return 0;
}

void release(void* pt[64]) {
  SolverState* s = static_cast<SolverState*>(pt[0]);
  if (s) {
    freeAll(*s);
    delete s;
  }
  pt[0] = nullptr;
}

}  // namespace

bool setRequiredBackwardError(void* pt[64], double backwardError) {
  if (pt == nullptr || pt[0] == nullptr) return false;
  // NaN and negative values ask for machine precision
  static_cast<SolverState*>(pt[0])->requiredBackwardError =
      backwardError > 0.0 ? backwardError : 0.0;
  return true;
}

bool setIndependentSolves(void* pt[64]) {
  if (pt == nullptr || pt[0] == nullptr) return false;
  static_cast<SolverState*>(pt[0])->independentSolves = true;
  return true;
}

void pardiso(void* pt[64], const int* maxfct, const int* mnum, const int* mtype, const int* phase,
             const int* n, const double* a, const int* ia, const int* ja, int* /*perm*/,
             const int* nrhs, int* iparm, const int* /*msglvl*/, const double* b, double* x,
             int* error) {
  if (error == nullptr) return;
  *error = 0;
  if (pt == nullptr || phase == nullptr) {
    *error = errorInconsistentInput;
    return;
  }
  if (*phase == -1) {
    release(pt);
    return;
  }
  // the caller's parameters are always used (iparm[0] = 1); the one-based, non-transposed,
  // direct (no CGS), unpermuted forms with the solution in x are the only ones offered
  if (maxfct == nullptr || mnum == nullptr || mtype == nullptr || n == nullptr || nrhs == nullptr ||
      iparm == nullptr || *maxfct != 1 || *mnum != 1 || *mtype != 11 || *nrhs != 1 ||
      iparm[0] != 1 || iparm[3] != 0 || iparm[4] != 0 || iparm[5] != 0 || iparm[11] != 0 ||
      iparm[34] != 0) {
    *error = errorInconsistentInput;
    return;
  }

  try {
    SolverState* s = static_cast<SolverState*>(pt[0]);
    if (*phase == 11 && s == nullptr) {
      s = new SolverState;
      klu_defaults(&s->common);
      pt[0] = s;
    }
    if (s == nullptr) {
      *error = errorInconsistentInput;
      return;
    }
    switch (*phase) {
      case 11: *error = analyse(*s, *n, ia, ja, iparm); break;
      case 22: *error = factorise(*s, *n, a, ia, iparm); break;
      case 33: *error = solve(*s, *n, a, ia, b, x, iparm); break;
      default: *error = errorInconsistentInput; break;
    }
  } catch (const std::bad_alloc&) {
    *error = errorNoMemory;
  } catch (const std::length_error&) {
    *error = errorNoMemory;
  }
}

}  // namespace pardisoshim
