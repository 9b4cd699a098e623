/*
 * Builds the formula nodes of one part from a node table and evaluates them, with their
 * derivatives, along one of two routes. The constructor wires the nodes and then tries to bind a
 * compiled form; if a check on the way fails, the group stays with the interpreted nodes. Both
 * routes share the nodes' value cells, so inputs are set first, then evaluate runs, then
 * updateJac. On the compiled route updateJac fills a flat array of derivative cells, and chainRule
 * combines them through index tables laid out once at construction.
 */
#include "TIR_FunctionGroup.h"

#include <cctype>
#include <cmath>
#include <functional>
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

// Entries are keyed by the table's address, so a table must stay in place with unchanged content
// for the whole process, and numRows counts on the first call only. A std::map keeps references to
// its elements valid when others are inserted, so the result can be used after the lock is
// released.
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
  // The cast to unsigned char is needed because std::tolower is undefined for negative values
  // other than EOF, which a plain char may hold.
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
    // find sees the nodes of earlier rows only, because this node is pushed after the loop; a row
    // must therefore follow the rows that it reads.
    for (const auto& dependency : row.depends)
      node->addDependency(find(dependency.first), dependency.second);
    nodes.push_back(std::move(node));
  }
  // The last row is the output, so the table needs at least one row.
  output = nodes.back().get();
  for (const std::string& input : inputNames) {
    inputs.push_back(find(input));
    // The address of the derivative is kept, not its number: prepareChainRule matches it against
    // the output's reached entries, and chainRule writes through it.
    inputDerivatives.push_back(output->getDependencyDerivative(input));
  }
  // Points into the state's own cells, so updates there are seen without rebinding, and the state
  // must outlive the group.
  quantities = state->cells;
  if (compiledEvaluation && table.compiled) {
    compiled = table.compiled;
    bindCompiled(parameters);
  }
}

void TIR_FunctionGroup::bindCompiled(TIR_TireParameters* parameters) {
  const TIR_CompiledGroup& c = *compiled;
  // Cleared first and set again only after the last check, so that every early return below leaves
  // the group interpreted.
  compiled = nullptr;
  if (c.numInputs != static_cast<int>(inputs.size())) return;
  // The inputs must be the leading nodes in the same order, since the loops over computed nodes
  // start at inputs.size().
  for (std::size_t k = 0; k < inputs.size(); ++k)
    if (inputs[k] != nodes[k].get()) return;
  // the parameters bind first, as constants: the first of a name counts
  std::unordered_map<std::string, double> byName;
  for (std::size_t i = 0; i < parameters->parameterNames.size(); ++i)
    byName.emplace(lower(parameters->parameterNames[i]), parameters->parameterValues[i]);
  // A parameter that shares a variable's name would be bound as a constant in the interpreted text
  // but read as a variable in the compiled one, so the two routes would differ.
  for (int i = 0; i < c.numVariables; ++i)
    if (byName.count(c.variables[i])) return;
  constants.clear();
  // Values are copied in the order of c.constants, so a parameter changed later does not reach a
  // group that is already bound. The map is asked before the built-in pi, so a parameter of that
  // name wins.
  for (int i = 0; i < c.numConstants; ++i) {
    auto it = byName.find(c.constants[i]);
    if (it != byName.end())
      constants.push_back(it->second);
    else if (std::string(c.constants[i]) == "pi")
      constants.push_back(M_PI);
    else
      return;  // unbound: the interpreted text is invalid, and evaluates so
  }
  // Makes room behind the bound constants for the hoisted values: 5 constants and 3 hoisted give 8
  // entries, the new ones at 5 to 7.
  constants.resize(static_cast<std::size_t>(c.numConstants) +
                   static_cast<std::size_t>(c.numHoisted));
  c.hoist(constants.data());
  if (!prepareChainRule(c.numSlots)) return;
  values.clear();
  // Compiled code works directly on the nodes' own value members, so setInput and output->value
  // serve both routes.
  for (const auto& node : nodes) values.push_back(&node->value);
  compiled = &c;
}

// The chain rule of TIR_Function::evaluateDependencyDerivatives and evaluateGradient as tables
// over the derivative cells, numbered node after node as chainTerms numbers each node's texts;
// false when the cells are not numSlots.
bool TIR_FunctionGroup::prepareChainRule(int numSlots) {
  std::unordered_map<const TIR_Function*, int> indexOf;
  for (std::size_t i = 0; i < nodes.size(); ++i)
    indexOf.emplace(nodes[i].get(), static_cast<int>(i));
  const int last = static_cast<int>(nodes.size()) - 1;
  // At least one computed node must follow the inputs: one input and one node in all give last = 0
  // < 1, and the binding is refused.
  if (last < static_cast<int>(inputs.size())) return false;
  // each computed node's first derivative cell, its partials' and its directs' cells
  std::vector<int> firstCell(nodes.size(), 0), firstDirect(nodes.size(), 0);
  std::vector<std::vector<std::pair<int, int>>> partialCells(nodes.size());
  std::vector<std::vector<std::pair<TIR_Function*, int>>> directCells(nodes.size());
  int cells = 0;
  for (std::size_t i = inputs.size(); i < nodes.size(); ++i) {
    TIR_Function* node = nodes[i].get();
    node->buildPaths();
    // every node read is one of the group's, which the tables below index
    for (std::size_t j = 0; j < node->numDirects(); ++j)
      if (!indexOf.count(node->directNode(j))) return false;
    firstCell[i] = cells;
    const int n = node->chainTerms(&partialCells[i], &directCells[i]);
    // The directs' cells are the last ones of a node's block. With 7 cells before it, n = 5 and 2
    // directs, they start at 7 + 5 - 2 = 10, and the next node starts at 12.
    firstDirect[i] = cells + n - static_cast<int>(node->numDirects());
    cells += n;
  }
  if (cells != numSlots) return false;

  // the gradients that the output's gradient reads, summed as TIR_Function::evaluateGradient
  // sums them
  std::vector<bool> read(nodes.size(), false);
  read[static_cast<std::size_t>(last)] = true;
  // Runs backwards, from the last node down to the first computed one. Nodes read only earlier
  // nodes, so all readers of a node have been handled before its own mark is tested.
  for (std::size_t i = nodes.size(); i-- > inputs.size();)
    if (read[i])
      for (const auto& d : directCells[i]) read[static_cast<std::size_t>(indexOf[d.first])] = true;
  gradientSums.clear();
  gradientTerms.clear();
  for (std::size_t i = inputs.size(); i < nodes.size(); ++i) {
    if (!read[i]) continue;
    GradientSum g{static_cast<int>(i), {}, static_cast<int>(gradientTerms.size()), 0};
    // cells equals numSlots here, the index of the extra zero cell, so a quantity without a
    // partial adds 0 and chainRule needs no branch.
    for (int& p : g.partials) p = cells;
    for (const auto& p : partialCells[i]) g.partials[p.first] = firstCell[i] + p.second;
    for (const auto& d : directCells[i])
      gradientTerms.push_back({firstCell[i] + d.second, indexOf[d.first]});
    g.end = static_cast<int>(gradientTerms.size());
    gradientSums.push_back(g);
  }
  // The zeros matter for the inputs' rows, which terms may read but no gradient sum writes.
  gradients.assign(nodes.size() * TIR_Function::numQuantities, 0.0);

  // the output's derivatives with respect to the inputs, as
  // TIR_Function::evaluateDependencyDerivatives sums them: the sum of node i for reached[r]
  // after the sums it reads
  reachedSums.clear();
  reachedTerms.clear();
  std::map<std::pair<int, int>, int> sumOf;
  std::function<int(int, int)> addSum = [&](int i, int r) {
    auto it = sumOf.find({i, r});
    // A sum shared by several paths is laid out once and reused by its index.
    if (it != sumOf.end()) return it->second;
    const TIR_Function& node = *nodes[static_cast<std::size_t>(i)];
    std::vector<Term> terms;
    // A negative path.second marks a direct that is itself the target, so its cell counts alone;
    // otherwise the cell multiplies the direct's own sum, which the recursion lays out first.
    for (const auto& path : node.reached[static_cast<std::size_t>(r)].paths) {
      const TIR_Function* from = node.directNode(static_cast<std::size_t>(path.first));
      terms.push_back({firstDirect[static_cast<std::size_t>(i)] + path.first,
                       path.second < 0 ? -1 : addSum(indexOf[from], path.second)});
    }
    // The recursive calls have appended their terms by now, so this sum's terms lie together in
    // [first, end), and each source has a lower index than this sum.
    ReachedSum sum{static_cast<int>(reachedTerms.size()), 0};
    reachedTerms.insert(reachedTerms.end(), terms.begin(), terms.end());
    sum.end = static_cast<int>(reachedTerms.size());
    reachedSums.push_back(sum);
    const int index = static_cast<int>(reachedSums.size()) - 1;
    sumOf[{i, r}] = index;
    return index;
  };
  // An input whose derivative address matches no reached entry keeps -1, and chainRule leaves its
  // derivative untouched.
  inputSums.assign(inputs.size(), -1);
  for (std::size_t k = 0; k < inputs.size(); ++k)
    for (std::size_t r = 0; r < output->reached.size(); ++r)
      if (inputDerivatives[k] == &output->reached[r].derivative)
        inputSums[k] = addSum(last, static_cast<int>(r));
  reachedValues.assign(reachedSums.size(), 0.0);

  // the cells, and a zero cell after them
  derivatives.assign(static_cast<std::size_t>(numSlots) + 1, 0.0);
  return true;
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

void TIR_FunctionGroup::chainRule() {
  if (!compiled) return;
  constexpr int n = TIR_Function::numQuantities;
  const double* d = derivatives.data();
  for (const GradientSum& g : gradientSums) {
    // the partials (the zero cell where none counts), then the directs' terms in order
    double sum[n];
#pragma GCC unroll 12
    for (int i = 0; i < n; ++i) sum[i] = d[g.partials[i]];
    for (int t = g.first; t < g.end; ++t) {
      const Term& term = gradientTerms[static_cast<std::size_t>(t)];
      // With a partial of 2, a direct derivative of 3 and a source entry of 0.5, the sum becomes 2
      // + 3 * 0.5 = 3.5.
      const double c = d[term.cell];
      const double* from = &gradients[static_cast<std::size_t>(term.source) * n];
#pragma GCC unroll 12
      for (int i = 0; i < n; ++i) sum[i] += c * from[i];
    }
    double* row = &gradients[static_cast<std::size_t>(g.node) * n];
#pragma GCC unroll 12
    for (int i = 0; i < n; ++i) row[i] = sum[i];
  }
  // The last sum is the output's, because its node is the last and is always marked as read. Only
  // the output's own gradient is written; those of intermediate nodes stay in the gradients table.
  const double* row = &gradients[static_cast<std::size_t>(gradientSums.back().node) * n];
  for (int i = 0; i < n; ++i) output->gradient[i] = row[i];
  // Ascending order is required, since a term reads reachedValues of lower-numbered sums from this
  // same pass.
  for (std::size_t s = 0; s < reachedSums.size(); ++s) {
    double sum = 0.0;
    for (int t = reachedSums[s].first; t < reachedSums[s].end; ++t) {
      const Term& term = reachedTerms[static_cast<std::size_t>(t)];
      sum += term.source < 0 ? d[term.cell]
                             : d[term.cell] * reachedValues[static_cast<std::size_t>(term.source)];
    }
    reachedValues[s] = sum;
  }
  for (std::size_t k = 0; k < inputs.size(); ++k)
    if (inputSums[k] >= 0)
      *inputDerivatives[k] = reachedValues[static_cast<std::size_t>(inputSums[k])];
}

void TIR_FunctionGroup::updateJac() {
  if (compiled) {
    compiled->derivatives(constants.data(), quantities, values.data(), derivatives.data());
    chainRule();
    return;
  }
  // Creation order puts each node after the ones it depends on, so their derivatives are already
  // current.
  for (std::size_t i = inputs.size(); i < nodes.size(); ++i) {
    nodes[i]->evaluateDependencyDerivatives();
    nodes[i]->evaluateGradient();
  }
}
