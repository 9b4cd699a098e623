#include "TIR_FunctionGroup.h"

#include <cctype>
#include <cmath>
#include <map>
#include <mutex>
#include <unordered_map>

#include "TIR_KinematicState.h"
#include "TIR_TireParameters.h"

bool TIR_FunctionGroup::compiledEvaluation = true;

namespace {

/// A node table's derivative texts and compiled form, made on its first use in the process.
struct PreparedTable {
  std::vector<TIR_PreparedRow> rows;
  std::string errorText;
  const TIR_CompiledGroup* compiled = nullptr;
};

const PreparedTable& preparedTable(const TIR_NodeRow* rows, int numRows) {
  static std::mutex mutex;
  static std::map<const TIR_NodeRow*, PreparedTable> tables;
  std::lock_guard<std::mutex> lock(mutex);
  auto it = tables.find(rows);
  if (it != tables.end()) return it->second;
  PreparedTable& t = tables[rows];
  t.rows = TIR_prepareRows(rows, numRows, &t.errorText);
  t.compiled = TIR_findCompiledGroup(TIR_rowSignature(rows, numRows));
  return t;
}

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

TIR_FunctionGroup::TIR_FunctionGroup(TIR_KinematicState* state, TIR_TireParameters* parameters,
                                     const TIR_NodeRow* rows, int numRows,
                                     const std::vector<std::string>& inputNames) {
  const PreparedTable& table = preparedTable(rows, numRows);
  errorText = table.errorText;
  for (int r = 0; r < numRows; ++r) {
    const TIR_PreparedRow& row = table.rows[static_cast<std::size_t>(r)];
    auto node = std::make_unique<TIR_Function>(state, parameters, rows[r].name, rows[r].formula);
    for (const auto& partial : row.partials)
      node->setPartialDerivative(TIR_quantityNames[partial.first], partial.second);
    for (const auto& dependency : row.depends)
      node->addDependency(find(dependency.first), dependency.second);
    nodes.push_back(std::move(node));
  }
  output = nodes.back().get();
  for (const std::string& input : inputNames) {
    inputs.push_back(find(input));
    inputDerivatives.push_back(output->getDependencyDerivative(input));
  }
  quantities = state->cells;
  if (compiledEvaluation && table.compiled) {
    compiled = table.compiled;
    bindCompiled(parameters);
  }
}

void TIR_FunctionGroup::bindCompiled(TIR_TireParameters* parameters) {
  const TIR_CompiledGroup& c = *compiled;
  compiled = nullptr;
  if (c.numInputs != static_cast<int>(inputs.size())) return;
  for (std::size_t k = 0; k < inputs.size(); ++k)
    if (inputs[k] != nodes[k].get()) return;
  // the parameters bind first, as constants: the first of a name counts
  std::unordered_map<std::string, double> byName;
  for (std::size_t i = 0; i < parameters->parameterNames.size(); ++i)
    byName.emplace(lower(parameters->parameterNames[i]), parameters->parameterValues[i]);
  for (int i = 0; i < c.numVariables; ++i)
    if (byName.count(c.variables[i])) return;
  constants.clear();
  for (int i = 0; i < c.numConstants; ++i) {
    auto it = byName.find(c.constants[i]);
    if (it != byName.end())
      constants.push_back(it->second);
    else if (std::string(c.constants[i]) == "pi")
      constants.push_back(M_PI);
    else
      return;  // unbound: the interpreted text is invalid, and evaluates so
  }
  constants.resize(static_cast<std::size_t>(c.numConstants) +
                   static_cast<std::size_t>(c.numHoisted));
  c.hoist(constants.data());
  auto indexOf = [&](const TIR_Function* node) {
    for (std::size_t i = 0; i < nodes.size(); ++i)
      if (nodes[i].get() == node) return static_cast<int>(i);
    return -1;
  };
  // the computed nodes on a path to the output, last first, with their derivative cells
  sweep.clear();
  int cells = 0;
  for (std::size_t i = inputs.size(); i < nodes.size(); ++i) {
    TIR_Function* node = nodes[i].get();
    std::vector<std::pair<int, int>> partialCells;
    std::vector<std::pair<TIR_Function*, int>> directCells;
    const int first = cells;
    cells += node->chainTerms(&partialCells, &directCells);
    if (node != output && !output->getDependencyDerivative(node->name)) continue;
    Sweep s{static_cast<int>(i), {}, {}};
    for (const auto& p : partialCells) s.partials.emplace_back(p.first, first + p.second);
    for (const auto& d : directCells) s.directs.emplace_back(indexOf(d.first), first + d.second);
    sweep.insert(sweep.begin(), std::move(s));
  }
  if (cells != c.numSlots || sweep.empty() ||
      sweep.front().node != static_cast<int>(nodes.size()) - 1)
    return;
  derivatives.assign(static_cast<std::size_t>(c.numSlots), 0.0);
  values.clear();
  for (const auto& node : nodes) values.push_back(&node->value);
  adjoints.assign(nodes.size(), 0.0);
  inputIndices.clear();
  for (TIR_Function* input : inputs) inputIndices.push_back(indexOf(input));
  compiled = &c;
}

TIR_Function* TIR_FunctionGroup::find(const std::string& name) const {
  for (const auto& node : nodes)
    if (node->name == name) return node.get();
  return nullptr;
}

double TIR_FunctionGroup::evaluate() {
  if (compiled) {
    compiled->values(constants.data(), quantities, values.data());
    return output->value;
  }
  for (std::size_t i = inputs.size(); i < nodes.size(); ++i) nodes[i]->evaluate();
  return output->value;
}

void TIR_FunctionGroup::updateJac() {
  if (compiled) {
    compiled->derivatives(constants.data(), quantities, values.data(), derivatives.data());
    // d output / d node for every node on a path, last first; the gradient on the way
    double gradient[TIR_Function::numQuantities] = {};
    for (double& a : adjoints) a = 0.0;
    adjoints[sweep.front().node] = 1.0;
    const double* d = derivatives.data();
    for (const Sweep& s : sweep) {
      const double a = adjoints[static_cast<std::size_t>(s.node)];
      for (const auto& p : s.partials) gradient[p.first] += a * d[p.second];
      for (const auto& e : s.directs)
        adjoints[static_cast<std::size_t>(e.first)] += a * d[e.second];
    }
    for (int i = 0; i < TIR_Function::numQuantities; ++i) output->gradient[i] = gradient[i];
    for (std::size_t k = 0; k < inputs.size(); ++k)
      if (inputDerivatives[k])
        *inputDerivatives[k] = adjoints[static_cast<std::size_t>(inputIndices[k])];
    return;
  }
  for (std::size_t i = inputs.size(); i < nodes.size(); ++i) {
    nodes[i]->evaluateDependencyDerivatives();
    nodes[i]->evaluateGradient();
  }
}
