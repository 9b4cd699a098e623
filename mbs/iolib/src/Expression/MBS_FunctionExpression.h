#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "MBM_DenseStandAloneVector.h"
#include "MBS_Item.h"

class FL_FunctionExpression;
class MBS_1D_Function;
class MBS_InternalModel;
class MBS_Measure;
class MBS_Parameter;
class MBS_StepFunction;

/// A formula text of the solver-input file bound to the model.
///
/// The text is lower-cased, then its placeholders are rewritten into numbered symbols:
/// - parval[label]                  -> par[i]   the value of parameter i
/// - step[x, begin, initial, end, final(, mode)] -> funx[i]  a step function of x made here
/// - akispl[x, label]               -> funx[i]  a spline or step data object of the model at x
/// - meaval[label]                  -> mea[i]   the stored value of measure i
/// - simtime[]                      -> time
/// Index i is the position in parameters, functions or measures. Every problem is appended to
/// the error text, which the building element reads; nothing throws.
///
/// Each operation first refreshes the bound values: time, the measures' stored values (the
/// measures are not evaluated here), the parameters' values and every function term at its
/// argument. Nothing allocates after construction.
class MBS_FunctionExpression : public MBS_Item {
 public:
  /// Builds the symbols from the text and evaluates it once, with the measures evaluated at the
  /// model's initial state; model may be null (then every lookup fails).
  MBS_FunctionExpression(MBS_InternalModel* model, const std::string& text);
  MBS_FunctionExpression(const MBS_FunctionExpression&) = delete;
  MBS_FunctionExpression& operator=(const MBS_FunctionExpression&) = delete;

  std::string getClassName() const override { return "MBS_FunctionExpression"; }
  /// Deletes the formula, the function terms and the step functions made here; measures and
  /// parameters belong to the model.
  ~MBS_FunctionExpression() override;

  /// F(t) with the refreshed values; NaN and infinity are not reported.
  double evaluate(double t);
  /// dF/dt = F_t + sum_i F_funx_i f_i' over the time-dependent terms; kept in timeDerivative.
  /// 0.0 (the kept value) for an expression that is not time-dependent.
  double evaluateTimeDerivative(double t);
  /// d2F/dt2 = F_tt + sum_i F_funx_i f_i'' + 2 sum_i F_t,funx_i f_i'
  ///           + sum_ij F_funx_i,funx_j f_i' f_j'
  /// over the time-dependent terms, f_i' = d1 a1 and f_i'' = d2 a1^2 + d1 a2 (a1, a2: the
  /// argument's time derivatives, d1, d2: the data object's derivatives at the argument);
  /// kept in secondTimeDerivative. The kept value for an expression that is not
  /// time-dependent.
  double evaluateSecondTimeDerivative(double t);
  /// measureDerivatives(i) = dF/dmea[i] at the refreshed values; only refreshes without
  /// measures.
  void computeMeasureDerivatives(double t);
  /// parameterDerivatives(i) = dF/dpar[i] at the refreshed values.
  void computeParameterDerivatives(double t);
  /// Index in parameters of the first parameter whose lower-case label equals label (compared
  /// unchanged, so give it in lower case); -1 when there is none.
  int32_t getIndexOfParameter(const std::string& label);

  /// the text, or one of its function terms, depends on time
  bool timeDependent = false;
  uint32_t measureCount = 0;
  uint32_t parameterCount = 0;
  uint32_t functionCount = 0;
  /// bound to the symbol "time"
  double time = 0.0;
  /// results of the last time derivatives
  double timeDerivative = 0.0;
  double secondTimeDerivative = 0.0;
  /// bound to "mea", "par" and "funx"; one value per entry of measures, parameters, functions
  std::vector<double> measureValues;
  std::vector<double> parameterValues;
  std::vector<double> functionValues;
  /// the rewritten, lower-case text
  std::string text;
  /// referenced measures and parameters in order of first reference; owned by the model
  std::vector<MBS_Measure*> measures;
  std::vector<MBS_Parameter*> parameters;
  /// one term per spline or step placeholder, in creation order
  std::vector<std::unique_ptr<MBS_1D_Function>> functions;
  /// the step functions made for step placeholders (not in the model's lists)
  std::vector<std::unique_ptr<MBS_StepFunction>> stepFunctions;
  std::unique_ptr<FL_FunctionExpression> formula;
  /// the model the labels are looked up in; not owned
  MBS_InternalModel* model;
  /// dF/dmea[i], dF/dpar[i], dF/dfunx[i]; null when the matching count is 0
  std::unique_ptr<MBM_DenseStandAloneVector> measureDerivatives;
  std::unique_ptr<MBM_DenseStandAloneVector> parameterDerivatives;
  std::unique_ptr<MBM_DenseStandAloneVector> functionDerivatives;

 private:
  enum class Placeholder { Parameter, Step, Spline, Measure, Time };

  void runPass(const std::string& keyword, Placeholder kind);
  // the text between the "[" at open and its closing "]"; false when the brackets of the text
  // do not pair
  bool findArgument(std::size_t open, std::string* argument) const;
  // each handler gives the replacement, or false after appending its error text
  bool handleParameter(const std::string& label, std::string* replacement);
  bool handleStep(const std::string& argument, std::string* replacement);
  bool handleSpline(const std::string& argument, std::string* replacement);
  bool handleMeasure(const std::string& label, std::string* replacement);
  void registerSymbols();
  void evaluateOnce(const std::string& givenText);
  void refresh(double t);
  // f_i' and f_i'' of every time-dependent term into termFirst and termSecond (0 elsewhere);
  // false when no term depends on time
  bool computeTermTimeDerivatives(double t, bool second);

  // symbol indices in formula; -1 when not registered
  int timeSymbol = -1;
  int functionSymbol = -1;
  // per term: f_i', f_i'' and dF/dfunx at time -+ H; sized at construction
  std::vector<double> termFirst;
  std::vector<double> termSecond;
  std::vector<double> mixedPlus;
  std::vector<double> mixedMinus;
};
