#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

// The powers of the compiled tyre texts, each the double the interpreter gives for the same text.

/// pow(x, 2) of the C library, which is x*x but for the rare x whose square lies near a midpoint
/// between two doubles: glibc's pow (2.28 on) errs by at most 0.54 units in the last place, so
/// where the exact square is within 7/16 of a unit of x*x, x*x is the only result it can give.
/// (x*x never rounds up to a power of two, whose unit below is half the one above.)
inline double TIR_squareOf(double x) {
  const double p = x * x, a = std::fabs(p);
  if (a == 0.0) return p;
  if (a > 0x1p-900 && a < 0x1p+900) {
    // x*x - p exactly, from x split into halves of 26 bits
    const double c = 134217729.0 * x, h = c - (c - x), l = x - h;
    const double e = ((h * h - p) + 2.0 * h * l) + l * l;
    std::uint64_t bits;
    std::memcpy(&bits, &p, sizeof bits);
    bits &= 0x7ff0000000000000ULL;  // 2^exponent of p
    double scale;
    std::memcpy(&scale, &bits, sizeof scale);
    if (std::fabs(e) < 0x1.cp-54 * scale) return p;
  }
  volatile double two = 2.0;  // the library's call, which a compiler would make x*x
  return std::pow(x, two);
}

/// v to the power N by the interpreter's sequence of products.
template <unsigned N>
double TIR_powOf(double v) {
  if constexpr (N == 0) {
    return 1.0;
  } else if constexpr (N == 1) {
    return v;
  } else if constexpr (N == 2) {
    return v * v;
  } else if constexpr (N == 3) {
    return v * v * v;
  } else if constexpr (N == 4 || N == 6 || N == 8 || N == 10) {
    const double h = TIR_powOf<N / 2>(v);
    return h * h;
  } else if constexpr (N == 5 || N == 7 || N == 9) {
    return TIR_powOf<N - 1>(v) * v;
  } else {
    double l = 1.0;
    for (unsigned k = N; k;) {
      if (k % 2 == 1) {
        l *= v;
        --k;
      }
      v *= v;
      k /= 2;
    }
    return l;
  }
}
