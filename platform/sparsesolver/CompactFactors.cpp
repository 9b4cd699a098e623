#include "CompactFactors.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

namespace pardisoshim {
namespace {

const int maxByte = std::numeric_limits<std::uint8_t>::max();

// Where the next column's distances and values go.
struct Cursor {
  std::uint8_t* distance;
  double* value;
};

// Appends the count entries (rows, values) of column k of U that lie above its diagonal, in
// their order, and sets its length. An entry on the diagonal goes to *diagonal, where it is
// expected (diagonal not null); false for any other entry out of a byte's reach or below it.
bool appendUpper(int k, const int* row, const double* value, int count, double* diagonal,
                 Cursor& at, std::uint8_t& length) {
  const std::uint8_t* first = at.distance;
  for (int e = 0; e < count; ++e) {
    const int d = k - row[e];
    if (d > 0 && d <= maxByte && d <= k) {
      *at.distance++ = static_cast<std::uint8_t>(maxByte - d);
      *at.value++ = value[e];
    } else if (d == 0 && diagonal != nullptr) {
      *diagonal = value[e];
    } else {
      return false;
    }
  }
  const std::ptrdiff_t kept = at.distance - first;
  if (kept > maxByte) return false;
  length = static_cast<std::uint8_t>(kept);
  return true;
}

// Appends the count entries of column k of L (n rows) below its diagonal and sets its length;
// its unit diagonal is skipped where it is among them (withUnit); false for any other entry out
// of a byte's reach or above it.
bool appendLower(int k, int n, const int* row, const double* value, int count, bool withUnit,
                 Cursor& at, std::uint8_t& length) {
  const std::uint8_t* first = at.distance;
  for (int e = 0; e < count; ++e) {
    const int d = row[e] - k;
    if (d > 0 && d <= maxByte && row[e] < n) {
      *at.distance++ = static_cast<std::uint8_t>(d);
      *at.value++ = value[e];
    } else if (!(d == 0 && withUnit)) {
      return false;
    }
  }
  const std::ptrdiff_t kept = at.distance - first;
  if (kept > maxByte) return false;
  length = static_cast<std::uint8_t>(kept);
  return true;
}

// Room for every entry of the factors of n rows, not set (each entry is written before it is
// read); the unit diagonal of L and the diagonal of U are not among the entries.
void reserve(CompactFactors& c, int n, int lnz, int unz) {
  const std::size_t nn = static_cast<std::size_t>(n);
  c.uLength.resize(nn);
  c.lLength.resize(nn);
  c.uDiagonal.resize(nn);
  c.uDistance.resize(static_cast<std::size_t>(unz));
  c.uValue.resize(static_cast<std::size_t>(unz));
  c.lDistance.resize(static_cast<std::size_t>(lnz));
  c.lValue.resize(static_cast<std::size_t>(lnz));
}

void finish(CompactFactors& c, const klu_symbolic& symbolic, const klu_numeric& numeric) {
  const int n = numeric.n;
  c.q.assign(symbolic.Q, symbolic.Q + n);
  c.p.assign(numeric.Pnum, numeric.Pnum + n);
  c.pinv.assign(numeric.Pinv, numeric.Pinv + n);
  c.work.resize(static_cast<std::size_t>(n));
  c.lStart.resize(static_cast<std::size_t>(n));
  int at = 0;
  for (int k = n - 1; k >= 0; --k) {
    c.lStart[static_cast<std::size_t>(k)] = at;
    at += c.lLength[static_cast<std::size_t>(n - 1 - k)];
  }
  c.valid = true;
}

// KLU's storage of a column in LUbx of a real factorisation: its row indices, padded to whole
// doubles, then its values; Xip[k] is the column's offset in doubles.
const int* columnRows(const double* block, const int* xip, int k) {
  return reinterpret_cast<const int*>(block + xip[k]);
}
const double* columnValues(const double* block, const int* xip, const int* xlen, int k) {
  const std::size_t rowUnits =
      (static_cast<std::size_t>(xlen[k]) * sizeof(int) + sizeof(double) - 1) / sizeof(double);
  return block + xip[k] + rowUnits;
}
// Where the column's storage ends in the block, in doubles.
std::size_t columnEnd(const int* xip, const int* xlen, int k) {
  const std::size_t len = static_cast<std::size_t>(xlen[k]);
  const std::size_t rowUnits = (len * sizeof(int) + sizeof(double) - 1) / sizeof(double);
  return static_cast<std::size_t>(xip[k]) + rowUnits + len;
}
// The column lies inside the block of size doubles.
bool insideBlock(const int* xip, const int* xlen, int k, std::size_t size) {
  if (xip[k] < 0 || xlen[k] < 0) return false;
  return columnEnd(xip, xlen, k) <= size;
}

}  // namespace

// True when numeric holds one block of more than one row, unscaled, without off-diagonal
// entries, each column inside the block's storage; lCount and uCount get the entries of L and
// U off their diagonals.
bool laidOutAsOneBlock(const klu_symbolic& symbolic, const klu_numeric& numeric,
                       long long& lCount, long long& uCount) {
  const int n = numeric.n;
  if (n < 2 || symbolic.n != n || numeric.nblocks != 1 || symbolic.nblocks != 1 ||
      numeric.Rs != nullptr || numeric.nzoff != 0 || numeric.LUbx == nullptr ||
      numeric.LUbx[0] == nullptr || numeric.LUsize == nullptr || numeric.Udiag == nullptr ||
      numeric.lnz < n || numeric.unz < n)
    return false;
  const std::size_t size = numeric.LUsize[0];
  const int *lip = numeric.Lip, *llen = numeric.Llen, *uip = numeric.Uip, *ulen = numeric.Ulen;
  lCount = 0;
  uCount = 0;
  for (int k = 0; k < n; ++k) {
    if (!insideBlock(lip, llen, k, size) || !insideBlock(uip, ulen, k, size)) return false;
    lCount += llen[k];
    uCount += ulen[k];
  }
  // the entries counted with the diagonal, as lnz and unz are
  return lCount + n == numeric.lnz && uCount + n == numeric.unz;
}

bool compactFromNumeric(const klu_symbolic& symbolic, const klu_numeric& numeric,
                        CompactFactors& c) {
  c.valid = false;
  c.fromNumeric = false;
  const int n = numeric.n;
  long long lCount = 0, uCount = 0;
  if (!laidOutAsOneBlock(symbolic, numeric, lCount, uCount)) return false;
  const double* block = static_cast<const double*>(numeric.LUbx[0]);
  const int *lip = numeric.Lip, *llen = numeric.Llen, *uip = numeric.Uip, *ulen = numeric.Ulen;

  // the entries off the diagonals
  reserve(c, n, static_cast<int>(lCount), static_cast<int>(uCount));
  Cursor at{c.uDistance.data(), c.uValue.data()};
  for (int k = 0; k < n; ++k) {
    if (!appendUpper(k, columnRows(block, uip, k), columnValues(block, uip, ulen, k), ulen[k],
                     nullptr, at, c.uLength[k]))
      return true;
  }
  const double* udiag = static_cast<const double*>(numeric.Udiag);
  std::copy_n(udiag, c.uDiagonal.size(), c.uDiagonal.begin());
  at = Cursor{c.lDistance.data(), c.lValue.data()};
  for (int k = n - 1; k >= 0; --k) {
    if (!appendLower(k, n, columnRows(block, lip, k), columnValues(block, lip, llen, k), llen[k],
                     false, at, c.lLength[static_cast<std::size_t>(n - 1 - k)]))
      return true;
  }
  finish(c, symbolic, numeric);
  c.fromNumeric = true;
  return true;
}

CompactMove moveFromNumeric(const klu_symbolic& symbolic, klu_numeric& numeric,
                            klu_common& common, CompactFactors& c, std::size_t releaseUnits) {
  c.valid = false;
  c.fromNumeric = false;
  const int n = numeric.n;
  long long lCount = 0, uCount = 0;
  if (!laidOutAsOneBlock(symbolic, numeric, lCount, uCount)) return CompactMove::notLaidOut;
  const int *lip = numeric.Lip, *llen = numeric.Llen, *uip = numeric.Uip, *ulen = numeric.Ulen;
  // the columns' storage in the order of the columns: what lies behind the start of column k
  // belongs to the columns after it
  bool ordered = true;
  for (int k = 1; k < n && ordered; ++k) {
    const std::size_t end = std::max(columnEnd(lip, llen, k - 1), columnEnd(uip, ulen, k - 1));
    ordered = end <= static_cast<std::size_t>(std::min(lip[k], uip[k]));
  }
  reserve(c, n, static_cast<int>(lCount), static_cast<int>(uCount));
  bool released = false;
  // column k of U goes where the columns before it end, those of L in the order n - 1, ..., 0
  std::size_t uAt = static_cast<std::size_t>(uCount);
  Cursor lAt{c.lDistance.data(), c.lValue.data()};
  for (int k = n - 1; k >= 0; --k) {
    const double* block = static_cast<const double*>(numeric.LUbx[0]);
    uAt -= static_cast<std::size_t>(ulen[k]);
    Cursor uAtK{c.uDistance.data() + uAt, c.uValue.data() + uAt};
    if (!appendUpper(k, columnRows(block, uip, k), columnValues(block, uip, ulen, k), ulen[k],
                     nullptr, uAtK, c.uLength[k]) ||
        !appendLower(k, n, columnRows(block, lip, k), columnValues(block, lip, llen, k), llen[k],
                     false, lAt, c.lLength[static_cast<std::size_t>(n - 1 - k)])) {
      c = CompactFactors();
      return released ? CompactMove::misfitReleased : CompactMove::misfit;
    }
    if (!ordered || k == 0) continue;
    const std::size_t start = static_cast<std::size_t>(std::min(lip[k], uip[k]));
    if (numeric.LUsize[0] - start < releaseUnits) continue;
    // a block that cannot shrink stays as it is
    common.status = KLU_OK;
    void* shrunk = klu_realloc(start, numeric.LUsize[0], sizeof(double), numeric.LUbx[0], &common);
    if (common.status == KLU_OK && shrunk != nullptr) {
      numeric.LUbx[0] = shrunk;
      numeric.LUsize[0] = start;
      released = true;
    }
    common.status = KLU_OK;
  }
  const double* udiag = static_cast<const double*>(numeric.Udiag);
  std::copy_n(udiag, c.uDiagonal.size(), c.uDiagonal.begin());
  finish(c, symbolic, numeric);
  c.fromNumeric = true;
  return CompactMove::moved;
}

void compactFromExtracted(klu_symbolic* symbolic, klu_numeric* numeric, klu_common* common,
                          CompactFactors& c) {
  c.valid = false;
  c.fromNumeric = false;
  const int n = numeric->n;
  if (n <= 0 || symbolic->nblocks != 1 || numeric->Rs != nullptr) return;
  const std::size_t nn = static_cast<std::size_t>(n);
  c.start.resize(nn + 1);
  c.index.resize(static_cast<std::size_t>(std::max(numeric->lnz, numeric->unz)));
  c.entry.resize(c.index.size());
  const int* start = c.start.data();
  const int* index = c.index.data();
  const double* entry = c.entry.data();
  reserve(c, n, numeric->lnz, numeric->unz);

  if (!klu_extract(numeric, symbolic, nullptr, nullptr, nullptr, c.start.data(), c.index.data(),
                   c.entry.data(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                   common))
    return;
  Cursor at{c.uDistance.data(), c.uValue.data()};
  for (int k = 0; k < n; ++k) {
    // the diagonal is one of the column's entries
    double* diagonal = &c.uDiagonal[static_cast<std::size_t>(k)];
    *diagonal = 0.0;
    const int count = start[k + 1] - start[k];
    if (!appendUpper(k, index + start[k], entry + start[k], count, diagonal, at, c.uLength[k]) ||
        c.uLength[k] + 1 != count)
      return;
  }

  if (!klu_extract(numeric, symbolic, c.start.data(), c.index.data(), c.entry.data(), nullptr,
                   nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                   common))
    return;
  at = Cursor{c.lDistance.data(), c.lValue.data()};
  for (int k = n - 1; k >= 0; --k) {
    if (!appendLower(k, n, index + start[k], entry + start[k], start[k + 1] - start[k], true, at,
                     c.lLength[static_cast<std::size_t>(n - 1 - k)]))
      return;
  }
  finish(c, *symbolic, *numeric);
}

CompactRefactorisation refactorCompact(const int* start, const int* index, const double* value,
                                       CompactFactors& c) {
  const int n = static_cast<int>(c.uLength.size());
  c.uValue.resize(c.uDistance.size());
  c.lValue.resize(c.lDistance.size());
  c.uDiagonal.resize(static_cast<std::size_t>(n));
  const int* pinv = c.pinv.data();
  const int* q = c.q.data();
  const int* lStart = c.lStart.data();
  const std::uint8_t* lLength = c.lLength.data();
  const std::uint8_t* lDistance = c.lDistance.data();
  double* lValue = c.lValue.data();
  // the column being factorised, scattered; every entry it sets is cleared again
  double* x = c.work.data();
  std::fill(x, x + n, 0.0);
  const std::uint8_t* uDistance = c.uDistance.data();
  double* uValue = c.uValue.data();
  for (int k = 0; k < n; ++k) {
    const int column = q[k];
    for (int p = start[column]; p < start[column + 1]; ++p) {
      if (!std::isfinite(value[p])) return CompactRefactorisation::nonFiniteValue;
      x[pinv[index[p]]] = value[p];
    }
    // column k of U, and the update of column k of A by the columns of L it reaches
    const int uLength = c.uLength[k];
    const int base = k - maxByte;
    for (int e = 0; e < uLength; ++e) {
      const int j = base + uDistance[e];
      const double ujk = x[j];
      x[j] = 0.0;
      uValue[e] = ujk;
      const int length = lLength[n - 1 - j];
      const std::uint8_t* d = lDistance + lStart[j];
      const double* l = lValue + lStart[j];
      for (int p = 0; p < length; ++p) x[j + d[p]] -= l[p] * ujk;
    }
    uDistance += uLength;
    uValue += uLength;
    const double ukk = x[k];
    x[k] = 0.0;
    if (ukk == 0.0) return CompactRefactorisation::zeroPivot;
    c.uDiagonal[static_cast<std::size_t>(k)] = ukk;
    // column k of L
    const int length = lLength[n - 1 - k];
    const std::uint8_t* d = lDistance + lStart[k];
    double* l = lValue + lStart[k];
    for (int p = 0; p < length; ++p) {
      const int i = k + d[p];
      l[p] = x[i] / ukk;
      x[i] = 0.0;
    }
  }
  return CompactRefactorisation::done;
}

double compactPivotGrowth(const int* start, const double* value, const CompactFactors& c) {
  const int n = static_cast<int>(c.uLength.size());
  const int* q = c.q.data();
  const double* u = c.uValue.data();
  double growth = 1.0;
  for (int k = 0; k < n; ++k) {
    double largestA = 0.0, largestU = 0.0;
    const int column = q[k];
    for (int p = start[column]; p < start[column + 1]; ++p) {
      const double a = std::fabs(value[p]);
      if (a > largestA) largestA = a;
    }
    const int length = c.uLength[k];
    for (int e = 0; e < length; ++e) {
      const double x = std::fabs(u[e]);
      if (x > largestU) largestU = x;
    }
    u += length;
    const double d = std::fabs(c.uDiagonal[static_cast<std::size_t>(k)]);
    if (d > largestU) largestU = d;
    if (largestU == 0.0) continue;
    const double ratio = largestA / largestU;
    if (ratio < growth) growth = ratio;
  }
  return growth;
}

double compactFlops(const CompactFactors& c) {
  const std::size_t n = c.uLength.size();
  const std::uint8_t* distance = c.uDistance.data();
  // per column k: a multiply and a subtraction per entry of L in each column U(i, k) reaches,
  // and a division per entry of column k of L
  long long flops = 0;
  for (std::size_t k = 0; k < n; ++k) {
    const int length = c.uLength[k];
    // row i of an entry as (k - 255) + (255 - (k - i))
    const int base = static_cast<int>(k) - maxByte;
    for (int e = 0; e < length; ++e) {
      const int row = base + distance[e];
      flops += 2 * c.lLength[n - 1 - static_cast<std::size_t>(row)];
    }
    distance += length;
    flops += c.lLength[n - 1 - k];
  }
  return static_cast<double>(flops);
}

void solveCompact(CompactFactors& c, int n, const double* b, double* x) {
  double* w = c.work.data();
  const int* q = c.q.data();
  for (int k = 0; k < n; ++k) w[k] = b[q[k]];
  // U^T w = w, forward
  const std::uint8_t* distance = c.uDistance.data();
  const double* value = c.uValue.data();
  for (int k = 0; k < n; ++k) {
    const int length = c.uLength[k];
    double sum = w[k];
    // w[k - d] as w[(k - 255) + (255 - d)]
    const int base = k - maxByte;
    for (int e = 0; e < length; ++e) sum -= value[e] * w[base + distance[e]];
    w[k] = sum / c.uDiagonal[k];
    distance += length;
    value += length;
  }
  // L^T w = w, backward
  distance = c.lDistance.data();
  value = c.lValue.data();
  for (int k = n - 1; k >= 0; --k) {
    const int length = c.lLength[static_cast<std::size_t>(n - 1 - k)];
    double sum = w[k];
    for (int e = 0; e < length; ++e) sum -= value[e] * w[k + distance[e]];
    w[k] = sum;
    distance += length;
    value += length;
  }
  const int* p = c.p.data();
  for (int k = 0; k < n; ++k) x[p[k]] = w[k];
}

}  // namespace pardisoshim
