/*
 * Makes a measured quantity follow a prescribed function of time through one constraint row, with
 * a polynomial run-in from the measure's initial value until t = T. Setup has an order:
 * findMeasure binds the measure and reads the text and the period, then createExpressionAndRunIn
 * builds the expression and computes the coefficients. After that the write methods fill the row
 * from value, rate and acceleration, which switch from the polynomial to the expression at t = T.
 */
#include "MBS_MotionLaw.h"

#include <cctype>
#include <cmath>

#include "IO_DataModelBlock.h"
#include "MBS_FunctionExpression.h"
#include "MBS_InternalModel.h"
#include "MBS_LockForms.h"
#include "MBS_Measure.h"
#include "MBS_Model.h"
#include "MBS_ModelPhysicalDofVector.h"

namespace {

MBS_InternalModel* internalModel(MBS_Model* model) {
  return model != nullptr && model->getClassName() == "MBS_InternalModel"
             ? static_cast<MBS_InternalModel*>(model)
             : nullptr;
}

}  // namespace

MBS_MotionLaw::MBS_MotionLaw()
    : T(0.1), d0(0.0), c5(0.0), c6(0.0), c7(0.0), expression(nullptr), measure(nullptr) {}

MBS_MotionLaw::~MBS_MotionLaw() { delete expression; }

bool MBS_MotionLaw::findMeasure(IO_DataModelBlock* block, MBS_Model* model,
                                std::initializer_list<const char*> kinds, std::string* text,
                                std::string* error) {
  std::string label;
  block->getValue("Measure", &label);
  // The label is lowered before the lookup, so its case in the input has no effect. The cast is
  // needed because tolower is not defined for negative char values other than EOF.
  for (char& ch : label) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  block->getValue("MotionExpression", text);
  if (block->hasKey("ActivationPeriod")) block->getValue("ActivationPeriod", &T);
  if (block->isErrorOccured()) {
    *error = block->getErrorString();
    return false;
  }

  MBS_InternalModel* internal = internalModel(model);
  MBS_Measure* found = internal != nullptr ? internal->getMeasureByLabel(label) : nullptr;
  if (found == nullptr) {
    *error = block->getErrorString() + "Given Measure for Motion <" + label + "> does not exist!\n";
    return false;
  }
  const std::string kind = found->getClassName();
  bool known = false;
  for (const char* k : kinds) known = known || kind == k;
  if (!known) {
    *error = block->getErrorString() +
             "Given Measure for Motion must be of type Translational or Rotational!\n";
    return false;
  }
  measure = found;
  return true;
}

std::string MBS_MotionLaw::createExpressionAndRunIn(MBS_Model* model, const std::string& text) {
  std::string lawError = createExpression(internalModel(model), text);
  // The coefficients are computed only for an accepted law, and findMeasure must have set measure
  // by then, or they stay unchanged.
  if (lawError.empty()) computeRunIn(model);
  return lawError;
}

void MBS_MotionLaw::computeRunIn(MBS_Model* model) {
  // This comes first because d0 is taken from measure->value, which must hold the initial-state
  // value by then.
  evaluateMeasureAtInitialState(model);
  computeRunInCoefficients();
}

void MBS_MotionLaw::writeResidual(double t, MBS_ModelConstraintDofVector* c, unsigned i) {
  double* row = MBS_LockForms::rows(c, i);
  if (row == nullptr || measure == nullptr) return;
  row[0] = measure->value - value(t);
}

void MBS_MotionLaw::writeRate(double t, MBS_ModelConstraintDofVector* c, unsigned i) {
  double* row = MBS_LockForms::rows(c, i);
  if (row != nullptr) row[0] = -rate(t);
}

void MBS_MotionLaw::writeAcceleration(double t, MBS_ModelConstraintDofVector* c, unsigned i) {
  double* row = MBS_LockForms::rows(c, i);
  if (row != nullptr) row[0] = -acceleration(t);
}

std::string MBS_MotionLaw::createExpression(MBS_InternalModel* model, const std::string& text) {
  // The object owns its expression, so the old one is released here. The new one stays stored even
  // when an error text is returned.
  delete expression;
  expression = new MBS_FunctionExpression(model, text);
  if (!expression->errorString.empty()) return expression->errorString;
  if (expression->measureCount > 0)
    return "Given Expression for Motion must not depend on Measures (only time)!\n";
  // a NaN period is refused as well: no branch of the law would be defined
  if (!(T >= 0.0)) return "Value for ActivationPeriod must not be negative!\n";
  return "";
}

void MBS_MotionLaw::evaluateMeasureAtInitialState(MBS_Model* model) {
  if (measure != nullptr) MBS_Measure::evaluateAtInitialState(model, {measure});
}

void MBS_MotionLaw::computeRunInCoefficients() {
  if (expression == nullptr || measure == nullptr) return;
  const double f = expression->evaluate(T);
  const double f1 = expression->evaluateTimeDerivative(T);
  const double f2 = expression->evaluateSecondTimeDerivative(T);
  d0 = measure->value;
  // s(T) = f, s'(T) = f1, s''(T) = f2 and s'(0) = s''(0) = 0
  const double h = T * T * f2 * 0.5;
  // With x = t/T the law is d0 + c5 x^5 + c6 x^6 + c7 x^7. For f = 1 and f1 = f2 = d0 = 0 the
  // coefficients are 21, -35 and 15: they sum to 1 at x = 1 and give 29/128 at x = 1/2.
  c5 = 21.0 * (f - d0) - 6.0 * T * f1 + h;
  c6 = -35.0 * (f - d0) + (11.0 * f1 - T * f2) * T;
  c7 = 15.0 * (f - d0) - 5.0 * T * f1 + h;
}

double MBS_MotionLaw::value(double t) {
  if (expression == nullptr) return 0.0;
  // With T = 0 and t >= 0 the test fails, so the expression applies from the start and nothing is
  // divided by T.
  if (T > t)
    return d0 + c5 * std::pow(t, 5) / std::pow(T, 5) + c6 * std::pow(t, 6) / std::pow(T, 6) +
           c7 * std::pow(t, 7) / std::pow(T, 7);
  return expression->evaluate(t);
}

double MBS_MotionLaw::rate(double t) {
  if (expression == nullptr) return 0.0;
  if (T > t)
    return 5.0 * c5 * std::pow(t, 4) / std::pow(T, 5) + 6.0 * c6 * std::pow(t, 5) / std::pow(T, 6) +
           7.0 * c7 * std::pow(t, 6) / std::pow(T, 7);
  return expression->evaluateTimeDerivative(t);
}

double MBS_MotionLaw::acceleration(double t) {
  if (expression == nullptr) return 0.0;
  // The factors 20 = 5 * 4, 30 = 6 * 5 and 42 = 7 * 6 come from differentiating twice by t; the
  // powers of T stay those of value.
  if (T > t)
    return 20.0 * c5 * std::pow(t, 3) / std::pow(T, 5) +
           30.0 * c6 * std::pow(t, 4) / std::pow(T, 6) +
           42.0 * c7 * std::pow(t, 5) / std::pow(T, 7);
  return expression->evaluateSecondTimeDerivative(t);
}
