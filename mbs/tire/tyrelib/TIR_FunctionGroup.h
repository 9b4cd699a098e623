#pragma once

#include <memory>
#include <string>
#include <vector>

#include "TIR_Function.h"
#include "TIR_NodeTable.h"

/// The formula nodes of one tyre part, in creation order, inputs first (formula "0.0"), the
/// output last, with the output's gradient and its total derivatives with respect to the
/// inputs. A table's derivative texts are made once per process; where the table was compiled
/// into the library, and every name that it reads binds as it does interpreted, evaluate and
/// updateJac run the compiled texts.
class TIR_FunctionGroup {
 public:
  TIR_FunctionGroup(TIR_KinematicState* state, TIR_TireParameters* parameters,
                    const TIR_NodeRow* rows, int numRows,
                    const std::vector<std::string>& inputNames);
  /// Writes input k.
  void setInput(int k, double v) { inputs[static_cast<std::size_t>(k)]->value = v; }
  /// Evaluates the computed nodes in creation order; returns the output's value.
  double evaluate();
  /// The output's gradient and its derivatives with respect to the inputs: interpreted by the
  /// chain rule forwards through every computed node (which all get their dependency
  /// derivatives and gradients), compiled by one sweep backwards from the output.
  void updateJac();
  TIR_Function* find(const std::string& name) const;
  bool isCompiled() const { return compiled != nullptr; }

  /// Whether groups built from now on may run compiled texts (true unless set otherwise); for
  /// comparisons with the interpreted evaluation.
  static bool compiledEvaluation;

  std::vector<std::unique_ptr<TIR_Function>> nodes;
  std::vector<TIR_Function*> inputs;
  TIR_Function* output = nullptr;
  /// d output / d input k, total through the part
  std::vector<double*> inputDerivatives;
  /// texts the differentiator could not read
  std::string errorText;

 private:
  void bindCompiled(TIR_TireParameters* parameters);

  const TIR_CompiledGroup* compiled = nullptr;
  const double* quantities = nullptr;
  std::vector<double> constants;
  std::vector<double*> values;
  std::vector<double> derivatives;
  /// the backward sweep: per computed node on a path to the output, last first, its index
  /// and its terms (quantity or node index, derivative cell)
  struct Sweep {
    int node;
    std::vector<std::pair<int, int>> partials;
    std::vector<std::pair<int, int>> directs;
  };
  std::vector<Sweep> sweep;
  std::vector<double> adjoints;
  std::vector<int> inputIndices;
};
