#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "FL_FunctionObject.h"
#include "exprTk_Interface.h"

/// One formula text over named scalar and vector symbols, with central-difference first and
/// second partial derivatives.
///
/// The first evaluator reads the caller's live storage and gives the value; the second reads
/// copies owned here, which the derivatives perturb one element at a time. Symbols are
/// registered before setAndEvaluate; the caller keeps each live storage at a fixed address
/// for the life of the object. Per-symbol arrays are sized at registration, so evaluation and
/// derivatives never allocate.
class FL_FunctionExpression : public FL_FunctionObject {
 public:
  FL_FunctionExpression();
  FL_FunctionExpression(const FL_FunctionExpression&) = delete;
  FL_FunctionExpression& operator=(const FL_FunctionExpression&) = delete;
  ~FL_FunctionExpression() override;

  std::string getClassName() const override { return "FL_FunctionExpression"; }

  /// Registers a scalar (one element) at address.
  void addVariableSymbol(const std::string& name, double* address);
  /// Registers a vector of n elements at data; the text addresses element k as name[k].
  void addVectorSymbol(const std::string& name, double* data, unsigned n);

  /// Sets the text on both evaluators and evaluates once. An invalid text leaves value 0.0
  /// and no error text; a NaN or infinite value replaces the error text. Returns value.
  double setAndEvaluate(std::string newText);
  /// value = the first evaluator's result; NaN and infinity are not reported here.
  double evaluate();

  /// out[e] = dF/d(name[e]) at the live values, e < n; an unknown name leaves out unchanged.
  void computePartialDerivatives(const std::string& name, double* out);
  /// out[e] = dF/d(symbol[e]) at point (n values), every other symbol at its live values.
  void computePartialDerivativesAt(unsigned symbolIndex, const double* point, double* out);
  /// Fills secondDerivatives of the symbol (n x n, row after row) at the live values; an
  /// unknown name changes nothing.
  void computeSecondPartialDerivatives(const std::string& name);

  std::uint32_t symbolCount = 0;
  double value = 0.0;
  std::string text = "0.0";
  std::vector<std::uint32_t> symbolSizes;
  std::vector<std::string> symbolNames;
  /// Named constants; filled only by constant registration.
  std::vector<std::string> constantNames;
  std::vector<double> constantValues;
  /// Per symbol the caller's storage; not owned.
  std::vector<double*> liveValues;
  /// Per symbol n values read by the second evaluator.
  std::vector<std::vector<double>> copyValues;
  /// Per symbol the n values around which second derivatives are taken.
  std::vector<std::vector<double>> basePoints;
  /// Per symbol n x n values, row after row.
  std::vector<std::vector<double>> secondDerivatives;
  /// Per symbol n first derivatives at the shifted base points.
  std::vector<std::vector<double>> gradientPlus;
  std::vector<std::vector<double>> gradientMinus;
  /// Bound to liveValues.
  std::unique_ptr<exprTk_Interface> firstEvaluator;
  /// Bound to copyValues.
  std::unique_ptr<exprTk_Interface> secondEvaluator;

 private:
  void addSymbol(const std::string& name, double* data, unsigned n, bool vector);
  int findSymbol(const std::string& name) const;
};

/// True when one string of [first, last) equals text exactly.
bool containsString(std::vector<std::string>::const_iterator first,
                    std::vector<std::string>::const_iterator last, const std::string& text);
