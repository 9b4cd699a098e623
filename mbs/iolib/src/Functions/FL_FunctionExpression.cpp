/*
 * Evaluates one formula through two evaluators: the one bound to the caller's storage yields the
 * value, the one bound to private copies is perturbed for central differences. Registration
 * appends one entry to each per-symbol array, so a single index addresses a symbol in all of them.
 * Second derivatives are differences of the first-derivative routine's results at shifted base
 * points; that routine reloads the copies on entry, so nothing left by an earlier call influences
 * a symbol with live storage.
 */
#include "FL_FunctionExpression.h"

#include <climits>
#include <cmath>
#include <cstddef>

namespace {

// relative steps: cube root (first derivatives) and fourth root (second derivatives) of the
// machine epsilon 2^-52
const double firstDerivativeStep = 6.055454452393343e-06;
// Exactly 2^-13, as (2^-52)^(1/4) = 2^-13; stepAt thus gives 2^-12 at x = 2 and the bare 2^-13 at
// x = 0.
const double secondDerivativeStep = 1.220703125e-4;

// h = step |x|, or the bare step for |x| <= 1e-10
double stepAt(double x, double step) { return std::fabs(x) > 1e-10 ? step * std::fabs(x) : step; }

}  // namespace

FL_FunctionExpression::FL_FunctionExpression()
    : firstEvaluator(new exprTk_Interface()), secondEvaluator(new exprTk_Interface()) {}

FL_FunctionExpression::~FL_FunctionExpression() = default;

void FL_FunctionExpression::addVariableSymbol(const std::string& name, double* address) {
  addSymbol(name, address, 1, false);
}

void FL_FunctionExpression::addVectorSymbol(const std::string& name, double* data, unsigned n) {
  addSymbol(name, data, n, true);
}

void FL_FunctionExpression::addSymbol(const std::string& name, double* data, unsigned n,
                                      bool vector) {
  symbolCount += 1;
  symbolNames.push_back(name);
  symbolSizes.push_back(n);
  liveValues.push_back(data);
  copyValues.emplace_back(n, 0.0);
  basePoints.emplace_back(n, 0.0);
  // Widened before multiplying, since a product such as 70000 * 70000 would wrap in 32 bits.
  secondDerivatives.emplace_back(static_cast<std::size_t>(n) * n, 0.0);
  gradientPlus.emplace_back(n, 0.0);
  gradientMinus.emplace_back(n, 0.0);

  std::string boundName = name;
  // This pointer outlives later registrations: when the outer vector grows, the inner vectors are
  // moved and keep their element storage. Resizing an inner vector would leave the second
  // evaluator with a dangling address.
  double* copy = copyValues.back().data();
  if (vector) {
    int size = n > static_cast<unsigned>(INT_MAX) ? INT_MAX : static_cast<int>(n);
    firstEvaluator->addVectorSymbol(&boundName, data, &size);
    secondEvaluator->addVectorSymbol(&boundName, copy, &size);
  } else {
    firstEvaluator->addVariableSymbol(&boundName, data);
    secondEvaluator->addVariableSymbol(&boundName, copy);
  }
}

// The first match wins, so a name registered twice always resolves to its earlier entry.
int FL_FunctionExpression::findSymbol(const std::string& name) const {
  for (std::size_t i = 0; i < symbolNames.size(); ++i)
    if (symbolNames[i] == name) return static_cast<int>(i);
  return -1;
}

double FL_FunctionExpression::setAndEvaluate(std::string newText) {
  text = std::move(newText);
  firstEvaluator->setExpression(&text);
  secondEvaluator->setExpression(&text);
  if (!firstEvaluator->isExpressionValid()) {
    value = 0.0;
    return value;
  }
  value = firstEvaluator->evaluateExpression();
  // A non-finite result is still kept in value and returned. A later finite result leaves the old
  // message standing.
  if (std::isnan(value))
    errorText = "ERROR: Evaluation of function expression results in QNAN!";
  else if (std::isinf(value))
    errorText =
        "ERROR: Evaluation of function expression results in INF! Check for division by zero!";
  return value;
}

double FL_FunctionExpression::evaluate() {
  value = firstEvaluator->evaluateExpression();
  return value;
}

void FL_FunctionExpression::computePartialDerivatives(const std::string& name, double* out) {
  const int i = findSymbol(name);
  if (i < 0 || liveValues[i] == nullptr) return;
  computePartialDerivativesAt(static_cast<unsigned>(i), liveValues[i], out);
}

void FL_FunctionExpression::computePartialDerivativesAt(unsigned symbolIndex, const double* point,
                                                        double* out) {
  if (symbolIndex >= symbolCount || point == nullptr || out == nullptr) return;
  // the second evaluator sees every other symbol at its live values, this one at point
  for (unsigned s = 0; s < symbolCount; ++s) {
    // A symbol without live storage keeps what its copy last held, which is 0.0 after
    // registration.
    if (s == symbolIndex || liveValues[s] == nullptr) continue;
    for (std::uint32_t e = 0; e < symbolSizes[s]; ++e) copyValues[s][e] = liveValues[s][e];
  }
  const std::uint32_t n = symbolSizes[symbolIndex];
  double* copy = copyValues[symbolIndex].data();
  for (std::uint32_t e = 0; e < n; ++e) copy[e] = point[e];

  for (std::uint32_t e = 0; e < n; ++e) {
    const double x = copy[e];
    const double h = stepAt(x, firstDerivativeStep);
    // dF/dx_e = (F(x_e + h) - F(x_e - h)) / 2h
    copy[e] = x + h;
    const double fPlus = secondEvaluator->evaluateExpression();
    copy[e] = x - h;
    const double fMinus = secondEvaluator->evaluateExpression();
    // For F = x^2 at x = 3 this is ((3 + h)^2 - (3 - h)^2) / 2h = 12h / 2h = 6.
    out[e] = (fPlus - fMinus) / (2.0 * h);
    // The element must be back at x before the next one is shifted, otherwise the next difference
    // would be taken at a displaced point.
    copy[e] = x;
  }
}

void FL_FunctionExpression::computeSecondPartialDerivatives(const std::string& name) {
  const int found = findSymbol(name);
  if (found < 0 || liveValues[found] == nullptr) return;
  const unsigned i = static_cast<unsigned>(found);
  const std::uint32_t n = symbolSizes[i];
  double* base = basePoints[i].data();
  double* plus = gradientPlus[i].data();
  double* minus = gradientMinus[i].data();
  double* matrix = secondDerivatives[i].data();
  // Shifting a copy keeps the caller's values untouched while the derivatives are taken.
  for (std::uint32_t c = 0; c < n; ++c) base[c] = liveValues[i][c];

  for (std::uint32_t c = 0; c < n; ++c) {
    const double x = base[c];
    const double H = stepAt(x, secondDerivativeStep);
    // d2F/dx_c dx_k = (dF/dx_k(x_c + H) - dF/dx_k(x_c - H)) / 2H
    base[c] = x + H;
    computePartialDerivativesAt(i, base, plus);
    base[c] = x - H;
    // Each call costs 2n evaluations, so the whole matrix takes 4n^2, for example 36 for n = 3.
    computePartialDerivativesAt(i, base, minus);
    base[c] = x;
    // row c: the lower part mirrors the rows above
    double* row = matrix + static_cast<std::size_t>(c) * n;
    // Relies on ascending c: with n = 3 and c = 2 it reads matrix[2] and matrix[5], written in
    // passes 0 and 1. Copying makes the matrix exactly symmetric.
    for (std::uint32_t k = 0; k < c; ++k) row[k] = matrix[static_cast<std::size_t>(k) * n + c];
    for (std::uint32_t k = c; k < n; ++k) row[k] = (plus[k] - minus[k]) / (2.0 * H);
  }
}

bool containsString(std::vector<std::string>::const_iterator first,
                    std::vector<std::string>::const_iterator last, const std::string& text) {
  for (; first != last; ++first)
    if (*first == text) return true;
  return false;
}
