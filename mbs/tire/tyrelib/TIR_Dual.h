/*
 * Provides forward-mode differentiation: arithmetic on a value together with its derivatives, so
 * that a formula written once as a template yields exact derivatives along with its result. One
 * type carries a single derivative and can be nested, the other carries N at a time. The templates
 * at the end describe the wheel and road geometry and run on plain doubles or on either type. A
 * caller seeds the derivatives of the inputs, runs the template and reads the derivatives of the
 * outputs.
 */
#pragma once

#include <cmath>

/// Value and one directional derivative, for exact derivatives of the wheel geometry; nests
/// (TIR_Dual<TIR_Duals<N>>) for derivatives of time derivatives.
template <class T>
struct TIR_Dual {
  // Both members start at zero, so a number given only a value acts as a constant.
  T v{};
  T d{};
};

template <class T>
TIR_Dual<T> operator+(const TIR_Dual<T>& a, const TIR_Dual<T>& b) {
  return {a.v + b.v, a.d + b.d};
}
template <class T>
TIR_Dual<T> operator-(const TIR_Dual<T>& a, const TIR_Dual<T>& b) {
  return {a.v - b.v, a.d - b.d};
}
template <class T>
TIR_Dual<T> operator-(const TIR_Dual<T>& a) {
  return {-a.v, -a.d};
}
template <class T>
TIR_Dual<T> operator*(const TIR_Dual<T>& a, const TIR_Dual<T>& b) {
  // Product rule: x = 3 with derivative 1, multiplied by itself, gives value 9 and derivative 1 *
  // 3 + 3 * 1 = 6.
  return {a.v * b.v, a.d * b.v + a.v * b.d};
}
template <class T>
TIR_Dual<T> operator/(const TIR_Dual<T>& a, const TIR_Dual<T>& b) {
  // Quotient rule; the divisor's value must not be zero.
  return {a.v / b.v, (a.d * b.v - a.v * b.d) / (b.v * b.v)};
}
template <class T>
TIR_Dual<T> operator*(double a, const TIR_Dual<T>& b) {
  return {a * b.v, a * b.d};
}
template <class T>
TIR_Dual<T> sqrt(const TIR_Dual<T>& a) {
  using std::sqrt;
  // With T = double this is the standard sqrt; with a nested T, argument lookup finds the overload
  // for that type. The argument must be positive, because the derivative divides by the root.
  const T r = sqrt(a.v);
  return {r, a.d / (2.0 * r)};
}
template <class T>
TIR_Dual<T> atan(const TIR_Dual<T>& a) {
  using std::atan;
  return {atan(a.v), a.d / (1.0 + a.v * a.v)};
}
template <class T>
TIR_Dual<T> asin(const TIR_Dual<T>& a) {
  using std::asin;
  using std::sqrt;
  // The derivative needs an argument strictly between -1 and 1; at either end the divisor is zero.
  return {asin(a.v), a.d / sqrt(1.0 - a.v * a.v)};
}
template <class T>
TIR_Dual<T> operator/(double a, const TIR_Dual<T>& b) {
  // The numerator is a constant, so just the second half of the quotient rule remains.
  return {a / b.v, -(a * b.d) / (b.v * b.v)};
}
template <class T>
TIR_Dual<T> operator/(const TIR_Dual<T>& a, double b) {
  return {a.v / b, a.d / b};
}
template <class T>
TIR_Dual<T> operator*(const TIR_Dual<T>& a, double b) {
  return {a.v * b, a.d * b};
}
template <class T>
TIR_Dual<T> operator+(double a, const TIR_Dual<T>& b) {
  // Adding a constant shifts the value and leaves the derivative alone.
  return {a + b.v, b.d};
}
template <class T>
TIR_Dual<T> operator-(double a, const TIR_Dual<T>& b) {
  return {a - b.v, -b.d};
}

/// Value and N directional derivatives at once, each derivative formed as TIR_Dual forms it.
template <int N>
struct TIR_Duals {
  double v = 0.0;
  // Zero until seeded: to differentiate by input i, set d[i] of that input to 1, or fill in known
  // derivatives.
  double d[N] = {};
};

template <int N>
TIR_Duals<N> operator+(const TIR_Duals<N>& a, const TIR_Duals<N>& b) {
  TIR_Duals<N> r;
  r.v = a.v + b.v;
  for (int i = 0; i < N; ++i) r.d[i] = a.d[i] + b.d[i];
  return r;
}
template <int N>
TIR_Duals<N> operator-(const TIR_Duals<N>& a, const TIR_Duals<N>& b) {
  TIR_Duals<N> r;
  r.v = a.v - b.v;
  for (int i = 0; i < N; ++i) r.d[i] = a.d[i] - b.d[i];
  return r;
}
template <int N>
TIR_Duals<N> operator*(const TIR_Duals<N>& a, const TIR_Duals<N>& b) {
  TIR_Duals<N> r;
  r.v = a.v * b.v;
  for (int i = 0; i < N; ++i) r.d[i] = a.d[i] * b.v + a.v * b.d[i];
  return r;
}
template <int N>
TIR_Duals<N> operator/(const TIR_Duals<N>& a, const TIR_Duals<N>& b) {
  TIR_Duals<N> r;
  r.v = a.v / b.v;
  // Formed once outside the loop, since the N derivatives share the same divisor.
  const double b2 = b.v * b.v;
  for (int i = 0; i < N; ++i) r.d[i] = (a.d[i] * b.v - a.v * b.d[i]) / b2;
  return r;
}
template <int N>
TIR_Duals<N> sqrt(const TIR_Duals<N>& a) {
  TIR_Duals<N> r;
  r.v = std::sqrt(a.v);
  // Zero when the value is zero, so the argument has to be positive here as well.
  const double twice = 2.0 * r.v;
  for (int i = 0; i < N; ++i) r.d[i] = a.d[i] / twice;
  return r;
}

template <int N>
TIR_Duals<N> operator-(const TIR_Duals<N>& a) {
  TIR_Duals<N> r;
  r.v = -a.v;
  for (int i = 0; i < N; ++i) r.d[i] = -a.d[i];
  return r;
}
template <int N>
TIR_Duals<N> operator*(double a, const TIR_Duals<N>& b) {
  TIR_Duals<N> r;
  r.v = a * b.v;
  for (int i = 0; i < N; ++i) r.d[i] = a * b.d[i];
  return r;
}
template <int N>
TIR_Duals<N> operator*(const TIR_Duals<N>& a, double b) {
  TIR_Duals<N> r;
  r.v = a.v * b;
  for (int i = 0; i < N; ++i) r.d[i] = a.d[i] * b;
  return r;
}
template <int N>
TIR_Duals<N> operator/(const TIR_Duals<N>& a, double b) {
  TIR_Duals<N> r;
  r.v = a.v / b;
  for (int i = 0; i < N; ++i) r.d[i] = a.d[i] / b;
  return r;
}
template <int N>
TIR_Duals<N> operator/(double a, const TIR_Duals<N>& b) {
  TIR_Duals<N> r;
  r.v = a / b.v;
  const double b2 = b.v * b.v;
  for (int i = 0; i < N; ++i) r.d[i] = -(a * b.d[i]) / b2;
  return r;
}
template <int N>
TIR_Duals<N> operator+(double a, const TIR_Duals<N>& b) {
  TIR_Duals<N> r;
  r.v = a + b.v;
  for (int i = 0; i < N; ++i) r.d[i] = b.d[i];
  return r;
}
template <int N>
TIR_Duals<N> operator-(double a, const TIR_Duals<N>& b) {
  TIR_Duals<N> r;
  r.v = a - b.v;
  for (int i = 0; i < N; ++i) r.d[i] = -b.d[i];
  return r;
}
template <int N>
TIR_Duals<N> atan(const TIR_Duals<N>& a) {
  TIR_Duals<N> r;
  r.v = std::atan(a.v);
  const double divisor = 1.0 + a.v * a.v;
  for (int i = 0; i < N; ++i) r.d[i] = a.d[i] / divisor;
  return r;
}
template <int N>
TIR_Duals<N> asin(const TIR_Duals<N>& a) {
  TIR_Duals<N> r;
  r.v = std::asin(a.v);
  // Needs a value strictly inside -1 to 1, as in the single-derivative form.
  const double divisor = std::sqrt(1.0 - a.v * a.v);
  for (int i = 0; i < N; ++i) r.d[i] = a.d[i] / divisor;
  return r;
}

template <class S>
S dot3(const S* a, const S* b) {
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

/// Contact-patch axes x = n x s/|n x s|, y = ((n.n) s - (n.s) n)/|n x s| from the spin axis s and
/// the road normal n.
template <class S>
void contactAxes(const S* s, const S* n, S* x, S* y) {
  const S cross[3] = {n[1] * s[2] - n[2] * s[1], n[2] * s[0] - n[0] * s[2],
                      n[0] * s[1] - n[1] * s[0]};
  using std::sqrt;
  // Zero when the spin axis is parallel to the normal; the axes are undefined then, so the wheel
  // must not lie flat on the road.
  const S length = sqrt(dot3(cross, cross));
  const S ns = dot3(n, s);
  const S nn = dot3(n, n);
  for (int k = 0; k < 3; ++k) {
    x[k] = cross[k] / length;
    // Subtracting the part along n leaves a vector in the road plane; for a unit normal its length
    // equals that of the cross product, so y is a unit vector.
    y[k] = (nn * s[k] - ns * n[k]) / length;
  }
}

/// Contact point P = W + [n.(c - W)/(n.d)] d with d = (s.s) n - (n.s) s, from the spin axis s,
/// road normal n, wheel centre W and road point c.
template <class S>
void contactPoint(const S* s, const S* n, const S* W, const S* c, S* P) {
  const S ns = dot3(n, s);
  const S ss = dot3(s, s);
  S d[3];
  S cw[3];
  for (int k = 0; k < 3; ++k) {
    // d is perpendicular to s, because (s.s)(n.s) - (n.s)(s.s) = 0, so the line stays in the wheel
    // plane.
    d[k] = ss * n[k] - ns * s[k];
    cw[k] = c[k] - W[k];
  }
  // For an upright wheel with W = (0,0,0.3), c = 0, n = (0,0,1) and s = (0,1,0), d is (0,0,1), t
  // is -0.3 and P is the origin. A spin axis parallel to n makes the divisor zero.
  const S t = dot3(n, cw) / dot3(n, d);
  for (int k = 0; k < 3; ++k) P[k] = W[k] + t * d[k];
}

/// Contact-patch axes x, y and contact point P.
template <class S>
void contactGeometry(const S* s, const S* n, const S* W, const S* c, S* x, S* y, S* P) {
  contactAxes(s, n, x, y);
  contactPoint(s, n, W, c, P);
}
