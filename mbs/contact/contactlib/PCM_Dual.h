/*
 * Carries the chain rule through ordinary arithmetic: each operator computes the plain result and,
 * beside it, N derivatives from those of its operands. Code written as a template, such as
 * pcm_elementlaw, thus runs on double or on these numbers unchanged. The inputs' d must be seeded
 * first; the results' d then holds the derivatives. pcm_val drops them where a branch needs a
 * plain number.
 */
#pragma once

// Value with its derivatives in N directions, for forward-mode derivatives of the contact law.

#include <cmath>

template <int N>
struct PCM_Dual {
  double v = 0;
  double d[N];
  PCM_Dual() : d{} {}
  // Template deduction ignores this conversion, so the operators need separate overloads for a
  // double operand.
  PCM_Dual(double x) : v(x), d{} {}  // NOLINT: constants mix with duals
  struct Raw {};
  // d is left indeterminate, so every entry must be written before it is read.
  PCM_Dual(double x, Raw) : v(x) {}  // derivatives left for the caller to fill
};

inline double pcm_val(double x) { return x; }
template <int N>
double pcm_val(const PCM_Dual<N>& x) {
  return x.v;
}

template <int N>
PCM_Dual<N> operator+(const PCM_Dual<N>& a, const PCM_Dual<N>& b) {
  PCM_Dual<N> r(a.v + b.v, typename PCM_Dual<N>::Raw{});
  for (int i = 0; i < N; ++i) r.d[i] = a.d[i] + b.d[i];
  return r;
}
template <int N>
PCM_Dual<N> operator-(const PCM_Dual<N>& a, const PCM_Dual<N>& b) {
  PCM_Dual<N> r(a.v - b.v, typename PCM_Dual<N>::Raw{});
  for (int i = 0; i < N; ++i) r.d[i] = a.d[i] - b.d[i];
  return r;
}
template <int N>
PCM_Dual<N> operator-(const PCM_Dual<N>& a) {
  PCM_Dual<N> r(-a.v, typename PCM_Dual<N>::Raw{});
  for (int i = 0; i < N; ++i) r.d[i] = -a.d[i];
  return r;
}
template <int N>
PCM_Dual<N> operator*(const PCM_Dual<N>& a, const PCM_Dual<N>& b) {
  PCM_Dual<N> r(a.v * b.v, typename PCM_Dual<N>::Raw{});
  for (int i = 0; i < N; ++i) r.d[i] = a.d[i] * b.v + a.v * b.d[i];
  return r;
}
template <int N>
PCM_Dual<N> operator*(double a, const PCM_Dual<N>& b) {
  PCM_Dual<N> r(a * b.v, typename PCM_Dual<N>::Raw{});
  for (int i = 0; i < N; ++i) r.d[i] = a * b.d[i];
  return r;
}
template <int N>
PCM_Dual<N> operator*(const PCM_Dual<N>& a, double b) {
  return b * a;
}
template <int N>
PCM_Dual<N> operator/(const PCM_Dual<N>& a, const PCM_Dual<N>& b) {
  PCM_Dual<N> r(a.v / b.v, typename PCM_Dual<N>::Raw{});
  // Quotient rule reusing the quotient r.v: 6 / 2 with both derivatives 1 gives (1 - 3 * 1) / 2 =
  // -1.
  for (int i = 0; i < N; ++i) r.d[i] = (a.d[i] - r.v * b.d[i]) / b.v;
  return r;
}
template <int N>
PCM_Dual<N> operator/(const PCM_Dual<N>& a, double b) {
  PCM_Dual<N> r(a.v / b, typename PCM_Dual<N>::Raw{});
  for (int i = 0; i < N; ++i) r.d[i] = a.d[i] / b;
  return r;
}
template <int N>
PCM_Dual<N> operator/(double a, const PCM_Dual<N>& b) {
  return PCM_Dual<N>(a) / b;
}
template <int N>
PCM_Dual<N> operator+(const PCM_Dual<N>& a, double b) {
  // A constant shifts the value only; the derivatives carry over.
  PCM_Dual<N> r = a;
  r.v += b;
  return r;
}
template <int N>
PCM_Dual<N> operator+(double a, const PCM_Dual<N>& b) {
  return b + a;
}
template <int N>
PCM_Dual<N> operator-(const PCM_Dual<N>& a, double b) {
  return a + (-b);
}
template <int N>
PCM_Dual<N> operator-(double a, const PCM_Dual<N>& b) {
  return -b + a;
}
template <int N>
PCM_Dual<N>& operator+=(PCM_Dual<N>& a, const PCM_Dual<N>& b) {
  return a = a + b;
}
template <int N>
PCM_Dual<N>& operator*=(PCM_Dual<N>& a, const PCM_Dual<N>& b) {
  return a = a * b;
}
template <int N>
PCM_Dual<N>& operator/=(PCM_Dual<N>& a, double b) {
  return a = a / b;
}
template <int N>
PCM_Dual<N> sqrt(const PCM_Dual<N>& a) {
  PCM_Dual<N> r(std::sqrt(a.v), typename PCM_Dual<N>::Raw{});
  // For a.v = 9 and a.d = 6 this gives 6 / (2 * 3) = 1. At a.v = 0 it divides by zero, so callers
  // must discard those derivatives, as pcm_elementlaw does when not sliding.
  for (int i = 0; i < N; ++i) r.d[i] = a.d[i] / (2.0 * r.v);
  return r;
}
