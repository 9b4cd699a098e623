#pragma once

#include <initializer_list>
#include <string>

class IO_DataModelBlock;
class MBS_FunctionExpression;
class MBS_InternalModel;
class MBS_Measure;
class MBS_Model;
class MBS_ModelConstraintDofVector;

/// Prescribed value s(t) of a time motion: during the run-in 0 <= t < T a seventh-degree
/// polynomial in t/T leads from the measure's start value d0 to the expression f(t), meeting
/// f, f' and f'' at t = T; from T on s = f.
///   s(t) = d0 + c5 (t/T)^5 + c6 (t/T)^6 + c7 (t/T)^7
/// The law owns the expression; the measure belongs to the model.
class MBS_MotionLaw {
 public:
  MBS_MotionLaw();
  MBS_MotionLaw(const MBS_MotionLaw&) = delete;
  MBS_MotionLaw& operator=(const MBS_MotionLaw&) = delete;
  ~MBS_MotionLaw();

  /// Reads "Measure" (lower-cased), "MotionExpression" into text and "ActivationPeriod" into T,
  /// after the motion's own keys, then finds the measure of that label in the model; its class
  /// must be one of kinds. True when found: the law drives it. False with the message for the
  /// element in error otherwise (the block's report first).
  bool findMeasure(IO_DataModelBlock* block, MBS_Model* model,
                   std::initializer_list<const char*> kinds, std::string* text, std::string* error);
  /// createExpression with the model (when internal), then the run-in from the measure at
  /// the model's initial configuration; returns the message of createExpression.
  std::string createExpressionAndRunIn(MBS_Model* model, const std::string& text);
  /// evaluateMeasureAtInitialState, then computeRunInCoefficients.
  void computeRunIn(MBS_Model* model);
  /// Row i of c: C = m - s(t) with the measure's stored value (nothing without a measure),
  /// C_t = -s'(t), C_tt = -s''(t). Nothing when c lacks the row.
  void writeResidual(double t, MBS_ModelConstraintDofVector* c, unsigned i);
  void writeRate(double t, MBS_ModelConstraintDofVector* c, unsigned i);
  void writeAcceleration(double t, MBS_ModelConstraintDofVector* c, unsigned i);

  /// Builds the expression from text. Returns the message for the element: the expression's
  /// own error text, the measure-reference text or the negative-period text; empty when the
  /// law is usable. The expression is kept in every case.
  std::string createExpression(MBS_InternalModel* model, const std::string& text);
  /// Evaluates the measure at the model's initial configuration, so that d0 is its value
  /// there whatever the measure's constructor left in it. Nothing without model or measure.
  void evaluateMeasureAtInitialState(MBS_Model* model);
  /// d0 := the measure's value; c5, c6, c7 from f(T), f'(T), f''(T).
  void computeRunInCoefficients();

  /// s(t), s'(t), s''(t); 0 without an expression.
  double value(double t);
  double rate(double t);
  double acceleration(double t);

  /// "ActivationPeriod", 0.1 by default
  double T;
  double d0;
  double c5;
  double c6;
  double c7;
  /// f(t), owned
  MBS_FunctionExpression* expression;
  /// the driven measure, not owned
  MBS_Measure* measure;
};
