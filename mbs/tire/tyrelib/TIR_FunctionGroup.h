#pragma once

#include <memory>
#include <string>
#include <vector>

#include "TIR_Function.h"

/// One row of a part's node table: name, value formula, the kinematic quantities and the
/// nodes it reads, as comma-separated lists. A dependency written "Name=0" is registered with
/// the derivative 0; every other derivative text is the exact derivative of the value formula.
struct TIR_NodeRow {
  const char* name;
  const char* formula;
  const char* partials;
  const char* depends;
};

/// The formula nodes of one tyre part, in creation order, inputs first (formula "0.0"), the
/// output last, with the output's gradient and its total derivatives with respect to the
/// inputs.
class TIR_FunctionGroup {
 public:
  TIR_FunctionGroup(TIR_KinematicState* state, TIR_TireParameters* parameters,
                    const TIR_NodeRow* rows, int numRows, std::vector<std::string> inputNames);
  /// Writes input k.
  void setInput(int k, double v) { inputs[static_cast<std::size_t>(k)]->value = v; }
  /// Evaluates the computed nodes in creation order; returns the output's value.
  double evaluate();
  /// Dependency derivatives and gradients of the computed nodes in creation order.
  void updateJac();
  TIR_Function* find(const std::string& name) const;

  std::vector<std::unique_ptr<TIR_Function>> nodes;
  std::vector<TIR_Function*> inputs;
  TIR_Function* output = nullptr;
  /// d output / d input k, total through the part
  std::vector<double*> inputDerivatives;
  /// texts the differentiator could not read
  std::string errorText;
};
