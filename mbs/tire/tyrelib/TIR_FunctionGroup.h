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
  /// The output's gradient and its derivatives with respect to the inputs by the chain rule
  /// forwards through the computed nodes: interpreted, every computed node gets its dependency
  /// derivatives and gradient; compiled, the same sums over the compiled derivative texts, in
  /// the same order, for the nodes on a path to the output only.
  void updateJac();
  /// Compiled: the derivative cells of the last updateJac, numbered node after node as
  /// TIR_Function::chainTerms numbers each computed node's texts, and the chain rule of
  /// updateJac over them (for comparisons; chainRule does nothing for a group that runs
  /// interpreted).
  double* derivativeCells() { return derivatives.data(); }
  void chainRule();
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
  bool prepareChainRule(int numSlots);

  const TIR_CompiledGroup* compiled = nullptr;
  const double* quantities = nullptr;
  std::vector<double> constants;
  std::vector<double*> values;
  /// the derivative cells and a zero cell after them
  std::vector<double> derivatives;
  /// A term of the chain rule: a derivative cell times the source's entry (a node's gradient
  /// row, a reached derivative; none when -1).
  struct Term {
    int cell;
    int source;
  };
  /// a node's gradient: the partials' cells (the zero cell where none counts) plus the terms
  /// [first, end) of its directs
  struct GradientSum {
    int node;
    int partials[TIR_Function::numQuantities];
    int first, end;
  };
  /// the gradients of the output and of the nodes it reads, in creation order; a row of
  /// gradients per node (the inputs' rows zero)
  std::vector<GradientSum> gradientSums;
  std::vector<Term> gradientTerms;
  std::vector<double> gradients;
  /// the total derivatives of the nodes on a path to the output with respect to the nodes that
  /// the inputs' derivatives name, each after the ones it reads; per input its sum or -1
  struct ReachedSum {
    int first, end;
  };
  std::vector<ReachedSum> reachedSums;
  std::vector<Term> reachedTerms;
  std::vector<double> reachedValues;
  std::vector<int> inputSums;
};
