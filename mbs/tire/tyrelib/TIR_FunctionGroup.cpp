#include "TIR_FunctionGroup.h"

#include <sstream>

#include "TIR_FormulaDerivative.h"

namespace {

std::vector<std::string> splitList(const char* list) {
  std::vector<std::string> out;
  std::stringstream in(list);
  std::string item;
  while (std::getline(in, item, ','))
    if (!item.empty()) out.push_back(item);
  return out;
}

}  // namespace

TIR_FunctionGroup::TIR_FunctionGroup(TIR_KinematicState* state, TIR_TireParameters* parameters,
                                     const TIR_NodeRow* rows, int numRows,
                                     std::vector<std::string> inputNames) {
  for (int r = 0; r < numRows; ++r) {
    const TIR_NodeRow& row = rows[r];
    auto node = std::make_unique<TIR_Function>(state, parameters, row.name, row.formula);
    for (const std::string& quantity : splitList(row.partials)) {
      std::string derivative;
      if (!TIR_FormulaDerivative::differentiate(row.formula, quantity, &derivative, &errorText))
        derivative = "0";
      node->setPartialDerivative(quantity, derivative);
    }
    for (std::string dependency : splitList(row.depends)) {
      std::string derivative = "0";
      const std::size_t equal = dependency.find('=');
      if (equal != std::string::npos)
        dependency.resize(equal);
      else if (!TIR_FormulaDerivative::differentiate(row.formula, dependency, &derivative,
                                                     &errorText))
        derivative = "0";
      node->addDependency(find(dependency), derivative);
    }
    nodes.push_back(std::move(node));
  }
  output = nodes.back().get();
  for (const std::string& input : inputNames) {
    inputs.push_back(find(input));
    inputDerivatives.push_back(output->getDependencyDerivative(input));
  }
}

TIR_Function* TIR_FunctionGroup::find(const std::string& name) const {
  for (const auto& node : nodes)
    if (node->name == name) return node.get();
  return nullptr;
}

double TIR_FunctionGroup::evaluate() {
  for (std::size_t i = inputs.size(); i < nodes.size(); ++i) nodes[i]->evaluate();
  return output->value;
}

void TIR_FunctionGroup::updateJac() {
  for (std::size_t i = inputs.size(); i < nodes.size(); ++i) {
    nodes[i]->evaluateDependencyDerivatives();
    nodes[i]->evaluateGradient();
  }
}
