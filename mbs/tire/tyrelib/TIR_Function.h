#pragma once

#include <memory>
#include <string>
#include <vector>

#include "TIR_Item.h"

class TIR_KinematicState;
class TIR_TireParameters;
class exprTk_Interface;

/// Named formula node: a value formula over the parameters (constants), the kinematic
/// quantities and other nodes' values (variables read through their addresses), with the
/// derivative texts of the value with respect to each quantity and each node it reads.
///
/// A quantity or node is a symbol of the node's formulas only once its derivative is
/// registered. Registered dependencies bring their own dependencies along, so the node knows
/// every node it is reached from; evaluateDependencyDerivatives gives the total derivative with
/// respect to each of them, evaluateGradient the total derivative with respect to each
/// quantity, other nodes' inputs held fixed. Nodes are evaluated in creation order.
class TIR_Function : public TIR_Item {
 public:
  static const int numQuantities = 12;

  TIR_Function(TIR_KinematicState* state, TIR_TireParameters* parameters, std::string name,
               std::string formula);
  ~TIR_Function() override;
  TIR_Function(const TIR_Function&) = delete;
  TIR_Function& operator=(const TIR_Function&) = delete;

  std::string getClassName() const override { return "TIR_Function"; }
  virtual std::string getName() const { return name; }

  /// Registers the derivative with respect to a kinematic quantity; an unknown name does
  /// nothing.
  void setPartialDerivative(const std::string& quantity, const std::string& formula);
  /// Registers node (complete with its own dependencies) with the derivative with respect to
  /// its value; a null node does nothing.
  void addDependency(TIR_Function* node, const std::string& formula);
  /// Address of the total derivative with respect to the named node; null when not reached.
  double* getDependencyDerivative(const std::string& nodeName);

  /// The value formula evaluated now, interpreted.
  void evaluate();
  /// The terms of the chain rule, numbering the derivative texts from 0 (the registered
  /// partials in quantity order, then the direct dependencies): the partials (quantity,
  /// number) and the direct dependencies (node, number) that count, literal zeros and
  /// repeated registrations left out. Returns the number of texts.
  int chainTerms(std::vector<std::pair<int, int>>* partialCells,
                 std::vector<std::pair<TIR_Function*, int>>* directCells) const;
  /// The registered derivative texts evaluated now, interpreted: partial i (NaN when none is
  /// registered) and the derivative of direct dependency j.
  double evaluatePartial(int i);
  double evaluateDirectDerivative(std::size_t j);
  TIR_Function* directNode(std::size_t j) const;
  std::size_t numDirects() const;
  /// Fills reached[].paths from the registrations; evaluateDependencyDerivatives does it when
  /// they changed.
  void buildPaths();
  void evaluateDependencyDerivatives();
  void evaluateGradient();

  double value = 0.0;
  double gradient[numQuantities] = {};
  std::string name;
  /// Formula texts, for reporting: value, partials (empty when none) and the direct
  /// dependencies' derivatives in registration order.
  std::string formula;
  std::string partialFormulas[numQuantities];

  struct Expression;
  struct Direct;
  struct Reached {
    TIR_Function* node;
    double derivative = 0.0;
    /// (direct dependency, index in its reached list or -1 when it is the node itself)
    std::vector<std::pair<int, int>> paths;
  };
  std::vector<Direct> directs;
  std::vector<Reached> reached;

 private:
  std::unique_ptr<Expression> makeExpression(const std::string& text);
  double interpret(Expression& e);
  void addVariableToAllExpressions(const std::string& symbol, double* address);
  int findReached(const TIR_Function* node) const;

  TIR_KinematicState* state;
  TIR_TireParameters* parameters;
  std::unique_ptr<Expression> valueExpression;
  std::unique_ptr<Expression> partials[numQuantities];
  bool pathsBuilt = true;
};
