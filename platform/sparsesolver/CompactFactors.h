#pragma once

// The factors of a single-block, unscaled KLU factorisation in the order in which the solve
// with A = (A^T)^T reads them (internal to the sparse solver layer; includes klu.h).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include <klu.h>

namespace pardisoshim {

// Allocator whose elements are default-initialised: the entries of a factor are written once,
// so that their memory is first touched there, column by column.
template <typename T>
struct UninitialisedAllocator : std::allocator<T> {
  template <typename U>
  struct rebind {
    using other = UninitialisedAllocator<U>;
  };
  UninitialisedAllocator() = default;
  template <typename U>
  UninitialisedAllocator(const UninitialisedAllocator<U>&) {}
  template <typename U>
  void construct(U* p) {
    ::new (static_cast<void*>(p)) U;
  }
  template <typename U, typename... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
};
using FactorValues = std::vector<double, UninitialisedAllocator<double>>;
using FactorBytes = std::vector<std::uint8_t, UninitialisedAllocator<std::uint8_t>>;

// U^T forward, column by column, then L^T backward, so that each pass streams its own arrays
// once. Row indices are kept as their distance to the column (at most 255, as in the band of a
// chain; for U as 255 minus the distance, so that both passes index forward from one base),
// column lengths in a byte each; the entries of a column keep KLU's order, so that the sums are
// KLU's to the last bit.
struct CompactFactors {
  bool valid = false;
  // read straight from KLU's numeric object, which holds the pivots refactorCompact keeps
  bool fromNumeric = false;
  // 255 - (k - i) of the entries U(i, k), i < k, and their values, columns k = 0, ..., n - 1
  FactorBytes uLength;
  FactorBytes uDistance;
  FactorValues uValue;
  FactorValues uDiagonal;
  // i - k of the entries L(i, k), i > k, and their values, columns k = n - 1, ..., 0
  FactorBytes lLength;
  FactorBytes lDistance;
  FactorValues lValue;
  // where column k of L starts in lDistance and lValue (n)
  std::vector<int> lStart;
  // the permutations: row k of the factors is column q[k] of A^T, x[p[k]] is entry k, and
  // row i of A^T is row pinv[i] of the factors
  std::vector<int> q;
  std::vector<int> p;
  std::vector<int> pinv;
  // work vector of the solve (n)
  std::vector<double> work;
  // klu_extract's copy of one factor, U and then L
  std::vector<int> start, index;
  std::vector<double> entry;
};

// Fills c from the factors in KLU's numeric object: one block of more than one row, no
// scaling, no off-diagonal entries, each column inside the block's storage. False, with c
// invalid, where the factors are not laid out so; otherwise c.valid tells whether they fit the
// byte-sized distances and lengths. May throw std::bad_alloc.
bool compactFromNumeric(const klu_symbolic& symbolic, const klu_numeric& numeric,
                        CompactFactors& c);

enum class CompactMove { notLaidOut, moved, misfit, misfitReleased };

// The factors in numeric moved into c, from the last column to the first, as compactFromNumeric
// reads them: KLU's storage of the columns moved is given back to the memory as it goes,
// whenever at least releaseUnits doubles of it lie behind the column. moved: c is valid and
// numeric holds no usable factors (it is only to be freed). notLaidOut and misfit (a column
// beyond the byte-sized distances and lengths): c is invalid, numeric as it was.
// misfitReleased: the misfit came after some storage was given back: c is invalid and numeric
// only to be freed. May throw std::bad_alloc, with numeric as it was.
CompactMove moveFromNumeric(const klu_symbolic& symbolic, klu_numeric& numeric,
                            klu_common& common, CompactFactors& c, std::size_t releaseUnits);

// The same through klu_extract's copy of the factors; c.valid tells whether they are of one
// unscaled block and fit. May throw std::bad_alloc.
void compactFromExtracted(klu_symbolic* symbolic, klu_numeric* numeric, klu_common* common,
                          CompactFactors& c);

enum class CompactRefactorisation { done, zeroPivot, nonFiniteValue };

// Refactorises A^T, given as the zero-based CSC (start, index, value) of the factorisation c
// was read from by compactFromNumeric, straight into the values of c (sized here), on its
// pivots: the operations of klu_refactor without scaling, in its order, so that c holds the
// factors klu_refactor gives, to the last bit. Stops at a zero pivot or at a value that is not
// finite (the values after the pivot are not read), with the values of c partly rewritten.
CompactRefactorisation refactorCompact(const int* start, const int* index, const double* value,
                                       CompactFactors& c);

// The reciprocal pivot growth of the factors in c of A^T, given as in refactorCompact, as
// klu_rgrowth measures it on one unscaled block: the least over the columns k of
// max |A^T(:, q[k])| / max |U(:, k)|, columns of a zero U left out, and at most 1.
double compactPivotGrowth(const int* start, const double* value, const CompactFactors& c);

// The floating-point operations of a factorisation with the pattern of c, as klu_flops counts
// them for one block.
double compactFlops(const CompactFactors& c);

// x = A^-1 b by the compact factors of A^T, as klu_tsolve computes it; x may be b.
void solveCompact(CompactFactors& c, int n, const double* b, double* x);

}  // namespace pardisoshim
