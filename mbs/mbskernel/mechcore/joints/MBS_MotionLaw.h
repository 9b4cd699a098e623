#pragma once

#include <string>

class MBS_FunctionExpression;
class MBS_InternalModel;
class MBS_Measure;
class MBS_Model;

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
