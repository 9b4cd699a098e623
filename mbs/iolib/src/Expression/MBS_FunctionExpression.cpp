/*
 * Turns a model expression into a formula that can be evaluated and differentiated many times. The
 * constructor replaces the placeholders by entries of the arrays par, mea and funx or by time,
 * registers these with the formula and evaluates it once to find errors. Later evaluations first
 * call refresh, which copies current values into the registered storage, and then ask the formula.
 * The formula sees funx entries as independent variables, so the time derivatives add the chain
 * rule for spline and step terms here. A term's argument is itself such an expression, which makes
 * parsing and evaluation recursive.
 */
#include "MBS_FunctionExpression.h"

#include <cmath>
#include <utility>

#include "FL_FunctionExpression.h"
#include "IO_DataModelBlock.h"
#include "IO_TextFunctions.h"
#include "MBS_1D_DataObject.h"
#include "MBS_1D_Function.h"
#include "MBS_InternalModel.h"
#include "MBS_Measure.h"
#include "MBS_Parameter.h"
#include "MBS_StepFunction.h"

namespace {

// outer step of the formula object's second derivatives: the fourth root of 2^-52
const double secondDerivativeStep = 1.220703125e-4;

// Touches plain ASCII letters alone, so the result does not depend on the locale.
std::string lowerCase(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

// a == lower-cased b, without a copy
bool equalsLowerCase(const std::string& a, const std::string& b) {
  // Only b is folded, so a must already be in lower case or equal labels will not match.
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char c = b[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (a[i] != c) return false;
  }
  return true;
}

std::size_t countOf(const std::string& text, char c) {
  std::size_t n = 0;
  for (char x : text)
    if (x == c) ++n;
  return n;
}

}  // namespace

MBS_FunctionExpression::MBS_FunctionExpression(MBS_InternalModel* model,
                                               const std::string& givenText)
    : MBS_Item(), model(model) {
  // Lowering the whole text makes keywords match in any spelling and gives the labels in the form
  // equalsLowerCase needs. The text as given is kept for the final error message.
  text = lowerCase(givenText);

  // placeholders in this fixed order: a placeholder inside the argument of a later one is
  // rewritten first
  runPass("parval", Placeholder::Parameter);
  // A pass runs even when an earlier one failed, so messages about different kinds of placeholder
  // are collected in one go.
  runPass("step", Placeholder::Step);
  runPass("akispl", Placeholder::Spline);
  runPass("meaval", Placeholder::Measure);
  runPass("simtime", Placeholder::Time);

  // without simtime[] the terms' arguments decide
  if (!timeDependent)
    for (const std::unique_ptr<MBS_1D_Function>& term : functions)
      if (term->argument != nullptr && term->argument->timeDependent) timeDependent = true;

  // The symbols can be registered only now: the passes have settled how many entries each array
  // needs and whether time is a symbol.
  formula.reset(new FL_FunctionExpression());
  registerSymbols();
  evaluateOnce(givenText);
}

MBS_FunctionExpression::~MBS_FunctionExpression() = default;

// ---- construction ----

void MBS_FunctionExpression::runPass(const std::string& keyword, Placeholder kind) {
  // The bracket is part of the search text, so the bare keyword without one is left alone.
  const std::string opener = keyword + "[";
  for (;;) {
    // The search starts from the front each time, because a replacement changes the length of the
    // text. It ends since each success removes one opener.
    const std::size_t position = text.find(opener);
    if (position == std::string::npos) return;
    std::string argument;
    if (!findArgument(position + keyword.size(), &argument)) {
      appendErrorString("ERROR: wrong number of brackets in expression <" + text + ">!\n");
      argument.clear();
    }

    // Valid only when a handler returns true. With c1 as the first parameter, "2*parval[c1]+1" has
    // its match at 2 and loses 6 + 2 + 2 = 10 characters, which gives "2*par[0]+1".
    std::string replacement;
    bool handled = false;
    switch (kind) {
      case Placeholder::Parameter: handled = handleParameter(argument, &replacement); break;
      case Placeholder::Step: handled = handleStep(argument, &replacement); break;
      case Placeholder::Spline: handled = handleSpline(argument, &replacement); break;
      case Placeholder::Measure: handled = handleMeasure(argument, &replacement); break;
      case Placeholder::Time:
        // Whatever stands between the brackets of simtime is dropped. The flag makes
        // registerSymbols provide the symbol "time" that the new text refers to.
        timeDependent = true;
        replacement = "time";
        handled = true;
        break;
    }
    // a failed placeholder stays in the text, and so do the later ones of its kind
    if (!handled) return;
    // keyword, both brackets and the argument; replace() clamps at the end of the text
    text.replace(position, keyword.size() + argument.size() + 2, replacement);
  }
}

bool MBS_FunctionExpression::findArgument(std::size_t open, std::string* argument) const {
  // The count covers the whole text, so a stray bracket outside this placeholder fails it as well.
  if (countOf(text, '[') != countOf(text, ']')) return false;
  // the "]" that closes the "[" at open, nested pairs skipped
  int depth = 0;
  // In "step[a[0],1]" open is 4; the depth goes to 2 at 6, back to 1 at 8 and reaches 0 at 11, so
  // the argument is the 6 characters "a[0],1".
  for (std::size_t i = open; i < text.size(); ++i) {
    if (text[i] == '[') {
      ++depth;
    } else if (text[i] == ']') {
      if (--depth == 0) {
        *argument = text.substr(open + 1, i - open - 1);
        return true;
      }
    }
  }
  // Reached when the counts agree but the order does not, as in "]+step[x".
  return false;
}

bool MBS_FunctionExpression::handleParameter(const std::string& label, std::string* replacement) {
  // A label used again gets its first index, so "parval[a]+parval[b]+parval[a]" becomes
  // "par[0]+par[1]+par[0]". When nothing matches, index equals the size and is the place the new
  // entry will take.
  std::size_t index = 0;
  while (index < parameters.size() && !equalsLowerCase(label, parameters[index]->label)) ++index;
  if (index == parameters.size()) {
    MBS_DataObject* found = model != nullptr ? model->getDataObjectByLabel(label) : nullptr;
    if (found == nullptr) {
      appendErrorString("Parameter <" + label +
                        "> not found in model! Check for typos like c_1 instead of c1, etc!\n");
      return false;
    }
    if (found->getClassName() != "MBS_Parameter") {
      appendErrorString("Given label <" + label + "> not of type Parameter!\n");
      return false;
    }
    // The cast is unchecked and relies on the class name test above. The pointer is borrowed from
    // the model, which must outlive this expression.
    parameters.push_back(static_cast<MBS_Parameter*>(found));
    parameterCount += 1;
  }
  *replacement = "par[" + std::to_string(index) + "]";
  return true;
}

bool MBS_FunctionExpression::handleStep(const std::string& argument, std::string* replacement) {
  std::vector<std::string> pieces;
  tokenizeString(argument, &pieces, ',');
  if (pieces.size() != 5 && pieces.size() != 6) {
    appendErrorString("ERROR: Number of step arguments is wrong, 5 or 6 required!\n");
    appendErrorString("1...indep.var.expression\n");
    appendErrorString("2...begin of step\n");
    appendErrorString("3...initial value of step\n");
    appendErrorString("4...end of step\n");
    appendErrorString("5...final value of step\n");
    appendErrorString("6...mode of step (hard, polynomial, cosine)\n");
    return false;
  }

  // The number merely forms a label. The step is not entered in the model, so several steps of one
  // expression can carry the same label.
  const unsigned dataObjectCount = model != nullptr ? model->getNumOfDataObjects() : 0;
  IO_DataModelBlock block("DataObject", "noUUID", "stepfunction_" + std::to_string(dataObjectCount),
                          "");
  block.setSubName("StepFunction");
  // Going through a block gives an inline step the same reading and checks as a step data object.
  // "step[simtime[],0,1,2,3]" has the argument "simtime[]" and jumps from 1 to 3 at 0, as no mode
  // is given.
  block.addKeyValue("Begin", pieces[1]);
  block.addKeyValue("InitialValue", pieces[2]);
  block.addKeyValue("End", pieces[3]);
  block.addKeyValue("FinalValue", pieces[4]);
  if (pieces.size() == 6) block.addKeyValue("Mode", pieces[5]);

  // The step function reports to the expression, not to the model: a step function that
  // could not be built (a piece that is no plain number) fails the placeholder with its
  // error text, so the element is refused instead of evaluating a step that does not exist.
  std::unique_ptr<MBS_StepFunction> stepFunction(new MBS_StepFunction(&block, nullptr));
  if (stepFunction->isErrorOccured() || stepFunction->function == nullptr) {
    appendErrorString(stepFunction->getErrorString());
    return false;
  }
  // The plain pointer is taken before the move empties stepFunction. Ownership goes to
  // stepFunctions, while the term below just refers to the step.
  MBS_StepFunction* step = stepFunction.get();
  stepFunctions.push_back(std::move(stepFunction));

  // Each placeholder gets its own term, even if the same text occurs twice. The term's place in
  // functions equals functionCount before the increment, which is the index written into the text.
  functions.emplace_back(new MBS_1D_Function(model, step, pieces[0]));
  if (functions.back()->isErrorOccured()) appendErrorString(functions.back()->getErrorString());
  *replacement = "funx[" + std::to_string(functionCount) + "]";
  functionCount += 1;
  return true;
}

bool MBS_FunctionExpression::handleSpline(const std::string& argument, std::string* replacement) {
  std::vector<std::string> pieces;
  tokenizeString(argument, &pieces, ',');
  if (pieces.size() != 2) {
    appendErrorString("ERROR: Number of spline arguments is wrong, 2 required!\n");
    appendErrorString("1...indep.var.expression\n");
    appendErrorString("2...label of spline data object\n");
    return false;
  }

  const std::string& label = pieces[1];
  // A step data object is accepted as well as a spline. The class name test also protects the cast
  // below, which does not check the type itself.
  MBS_DataObject* found = model != nullptr ? model->getDataObjectByLabel(label) : nullptr;
  if (found == nullptr ||
      (found->getClassName() != "MBS_Spline_1D" && found->getClassName() != "MBS_StepFunction")) {
    appendErrorString("ERROR: " + label + " no spline data!\n");
    return false;
  }

  // Here the data object stays with the model, whereas an inline step belongs to the expression.
  functions.emplace_back(
      new MBS_1D_Function(model, static_cast<MBS_1D_DataObject*>(found), pieces[0]));
  if (functions.back()->isErrorOccured()) appendErrorString(functions.back()->getErrorString());
  *replacement = "funx[" + std::to_string(functionCount) + "]";
  functionCount += 1;
  return true;
}

bool MBS_FunctionExpression::handleMeasure(const std::string& label, std::string* replacement) {
  // Sharing one index per measure gives one derivative per measure: "meaval[x]*meaval[x]" becomes
  // "mea[0]*mea[0]", whose derivative at x = 3 is the single entry 6.
  std::size_t index = 0;
  while (index < measures.size() && !equalsLowerCase(label, measures[index]->label)) ++index;
  if (index == measures.size()) {
    MBS_Measure* found = model != nullptr ? model->getMeasureByLabel(label) : nullptr;
    if (found == nullptr) {
      appendErrorString(
          "Measure <" + label +
          "> not found in model! Check for typos like disp_X instead of dispX, etc!\n");
      return false;
    }
    measures.push_back(found);
    measureCount += 1;
  }
  *replacement = "mea[" + std::to_string(index) + "]";
  return true;
}

void MBS_FunctionExpression::registerSymbols() {
  // The formula is given addresses, not values, and refresh writes through them later. The arrays
  // are therefore sized before they are registered and must not be resized afterwards.
  if (timeDependent) {
    // Read before the symbol is added, the count is the index the symbol will get; the second
    // derivatives are looked up with it.
    timeSymbol = static_cast<int>(formula->symbolCount);
    formula->addVariableSymbol("time", &time);
  }
  if (measureCount > 0) {
    // the trial evaluation sees the measures at the initial state, not the 0.0 that relative,
    // velocity and offset measures hold until their first evaluation; every refresh reads the
    // stored values
    MBS_Measure::evaluateAtInitialState(model, measures);
    measureValues.assign(measureCount, 0.0);
    for (uint32_t i = 0; i < measureCount; ++i) measureValues[i] = measures[i]->value;
    measureDerivatives.reset(new MBM_DenseStandAloneVector(measureCount, 0.0));
    formula->addVectorSymbol("mea", measureValues.data(), measureCount);
  }
  if (parameterCount > 0) {
    parameterValues.assign(parameterCount, 0.0);
    for (uint32_t i = 0; i < parameterCount; ++i) parameterValues[i] = parameters[i]->getValue();
    parameterDerivatives.reset(new MBM_DenseStandAloneVector(parameterCount, 0.0));
    formula->addVectorSymbol("par", parameterValues.data(), parameterCount);
  }
  if (functionCount > 0) {
    // The terms are not evaluated yet, so the trial evaluation sees 0.0 in every funx entry.
    functionValues.assign(functionCount, 0.0);
    functionDerivatives.reset(new MBM_DenseStandAloneVector(functionCount, 0.0));
    functionSymbol = static_cast<int>(formula->symbolCount);
    formula->addVectorSymbol("funx", functionValues.data(), functionCount);
    // Work space for the time derivatives, sized once so that evaluations need not allocate it.
    termFirst.assign(functionCount, 0.0);
    termSecond.assign(functionCount, 0.0);
    mixedPlus.assign(functionCount, 0.0);
    mixedMinus.assign(functionCount, 0.0);
  }
}

void MBS_FunctionExpression::evaluateOnce(const std::string& givenText) {
  // An empty text is no error and stands for the constant 0.
  if (text.empty()) {
    formula->setAndEvaluate("0");
    return;
  }
  formula->setAndEvaluate(text);
  if (!formula->errorText.empty()) appendErrorString(formula->errorText + "\n");
  // A text the evaluator rejects would give NaN at every evaluation; say so unless an earlier
  // message (a failed placeholder) already explains it.
  if (!isErrorOccured() && !formula->firstEvaluator->isExpressionValid())
    appendErrorString("ERROR: Invalid function expression <" + givenText + ">!\n");
}

// ---- evaluation ----

void MBS_FunctionExpression::refresh(double t) {
  // The formula and its derivatives read this member, so each public evaluation has to pass
  // through here before using them.
  time = t;
  // Measures are copied, not computed: whoever evaluates the expression must have brought them up
  // to date first.
  for (uint32_t i = 0; i < measureCount; ++i) measureValues[i] = measures[i]->value;
  for (uint32_t i = 0; i < parameterCount; ++i) parameterValues[i] = parameters[i]->getValue();
  for (uint32_t i = 0; i < functionCount; ++i) {
    MBS_1D_Function* term = functions[i].get();
    // The argument refreshes its own arrays in this call, so nested terms are settled before the
    // data object is asked for its value.
    term->argumentValue = term->argument->evaluate(t);
    functionValues[i] = term->dataObject->getValue(term->argumentValue);
  }
}

double MBS_FunctionExpression::evaluate(double t) {
  refresh(t);
  return formula->evaluate();
}

// Tells whether at least one term moves with time. For g(a) = 10a and a = t^2 at t = 3: a1 = 6, a2
// = 2, d1 = 10, d2 = 0, hence f' = 60 and f'' = 0 * 36 + 10 * 2 = 20.
bool MBS_FunctionExpression::computeTermTimeDerivatives(double t, bool second) {
  bool any = false;
  for (uint32_t i = 0; i < functionCount; ++i) {
    MBS_1D_Function* term = functions[i].get();
    // Zeros first, so the callers can sum over all terms without asking which ones depend on time.
    termFirst[i] = 0.0;
    termSecond[i] = 0.0;
    if (!term->argument->timeDependent) continue;
    any = true;
    // f = g(a(t)): f' = d1 a1, f'' = d2 a1^2 + d1 a2
    term->argumentValue = term->argument->evaluate(t);
    const double a2 = second ? term->argument->evaluateSecondTimeDerivative(t) : 0.0;
    const double a1 = term->argument->evaluateTimeDerivative(t);
    const double d1 = term->dataObject->getFirstDerivative(term->argumentValue);
    termFirst[i] = d1 * a1;
    if (second) {
      const double d2 = term->dataObject->getSecondDerivative(term->argumentValue);
      termSecond[i] = d2 * a1 * a1 + d1 * a2;
    }
  }
  return any;
}

double MBS_FunctionExpression::evaluateTimeDerivative(double t) {
  refresh(t);
  // Without time dependence "time" is not a registered symbol, so the formula must not be asked;
  // the member still has its initial value.
  if (!timeDependent) return timeDerivative;
  // This covers just the direct dependence on time. For F = time * funx[0] with f = 10t^2 at t = 3
  // it is 90, and the term adds 3 * 60 = 180, together 270. Measures and parameters count as
  // constants.
  formula->computePartialDerivatives("time", &timeDerivative);
  if (functionCount == 0) return timeDerivative;

  // dF/dt += sum_i F_funx_i f_i'
  formula->computePartialDerivatives("funx", functionDerivatives->data);
  computeTermTimeDerivatives(t, false);
  for (uint32_t i = 0; i < functionCount; ++i)
    timeDerivative += termFirst[i] * functionDerivatives->data[i];
  return timeDerivative;
}

double MBS_FunctionExpression::evaluateSecondTimeDerivative(double t) {
  refresh(t);
  if (!timeDependent) return secondTimeDerivative;
  formula->computeSecondPartialDerivatives("time");
  // One symbol with one entry, so its second derivatives are a single number.
  secondTimeDerivative = formula->secondDerivatives[timeSymbol][0];
  if (functionCount == 0) return secondTimeDerivative;

  formula->computePartialDerivatives("funx", functionDerivatives->data);
  // If no term moves with time, the direct part is the whole result and the shifted evaluations
  // are spared.
  if (!computeTermTimeDerivatives(t, true)) return secondTimeDerivative;
  const uint32_t n = functionCount;
  const double* F_f = functionDerivatives->data;

  // F_t,funx_i = (F_funx_i(t + H) - F_funx_i(t - H)) / 2H, funx held
  const double H =
      std::fabs(t) > 1e-10 ? secondDerivativeStep * std::fabs(t) : secondDerivativeStep;
  // Only time is shifted, without a refresh, so funx keeps its values at t as the mixed derivative
  // demands. The step grows with t: at t = 10 it is 1.220703125e-3. The results go to separate
  // buffers because F_f is still needed at t.
  time = t + H;
  formula->computePartialDerivatives("funx", mixedPlus.data());
  time = t - H;
  formula->computePartialDerivatives("funx", mixedMinus.data());
  // The second derivatives by funx below must be taken at t again, not at the last shifted time.
  time = t;

  // F_funx_i,funx_j, n x n row after row
  formula->computeSecondPartialDerivatives("funx");
  const double* F_ff = formula->secondDerivatives[functionSymbol].data();

  for (uint32_t i = 0; i < n; ++i) {
    // For F = time * funx[0] with f = 10t^2 at t = 3 this is 1. The sum is then 3 * 20 + 2 * 1 *
    // 60 = 180, which matches 60t, the second derivative of 10t^3.
    const double F_tf = (mixedPlus[i] - mixedMinus[i]) / (2.0 * H);
    // d2F/dt2 += F_funx_i f_i'' + 2 F_t,funx_i f_i'
    secondTimeDerivative += F_f[i] * termSecond[i] + 2.0 * F_tf * termFirst[i];
    // d2F/dt2 += sum_j F_funx_i,funx_j f_i' f_j'
    for (uint32_t j = 0; j < n; ++j)
      secondTimeDerivative +=
          F_ff[static_cast<std::size_t>(i) * n + j] * termFirst[i] * termFirst[j];
  }
  return secondTimeDerivative;
}

void MBS_FunctionExpression::computeMeasureDerivatives(double t) {
  // The results stay in measureDerivatives, in the order in which the measures first occur in the
  // text. That vector and the symbol exist only when there is a measure, hence the test on the
  // count.
  refresh(t);
  if (measureCount > 0) formula->computePartialDerivatives("mea", measureDerivatives->data);
}

void MBS_FunctionExpression::computeParameterDerivatives(double t) {
  refresh(t);
  // As with the measures, entry i belongs to par[i]; getIndexOfParameter finds i for a label.
  if (parameterCount > 0) formula->computePartialDerivatives("par", parameterDerivatives->data);
}

int32_t MBS_FunctionExpression::getIndexOfParameter(const std::string& label) {
  // The label must come in lower case, since just the stored one is folded. A parameter the
  // expression does not use gives -1, which callers have to test before indexing.
  for (std::size_t i = 0; i < parameters.size(); ++i)
    if (equalsLowerCase(label, parameters[i]->label)) return static_cast<int32_t>(i);
  return -1;
}
