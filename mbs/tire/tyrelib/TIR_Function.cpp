/*
 * Evaluates a named formula and its registered derivative texts through interpreted expressions
 * and joins them by the chain rule into total derivatives. Evaluators are given the addresses of
 * quantity cells and of other nodes' value members, so results pass between nodes through memory.
 * evaluateGradient uses the direct derivatives that evaluateDependencyDerivatives stores, so it
 * comes after it, and the nodes read must have been brought up to date first. Those nodes are not
 * owned and must stay alive while this one is in use.
 */
#include "TIR_Function.h"

#include <limits>

#include "TIR_KinematicState.h"
#include "TIR_TireParameters.h"
#include "exprTk_Interface.h"

struct TIR_Function::Expression {
  /// bound and parsed on its first interpreted evaluation
  std::unique_ptr<exprTk_Interface> evaluator;
  std::string text;
  /// the text is the literal 0: never evaluated, and it takes no part in the chain rule
  bool zero = false;
};

struct TIR_Function::Direct {
  TIR_Function* node;
  std::unique_ptr<Expression> expression;
  double derivative = 0.0;
  /// a second registration of the same node: a symbol, but not counted twice
  bool repeated = false;
};

TIR_Function::TIR_Function(TIR_KinematicState* kinematicState, TIR_TireParameters* parameterSet,
                           std::string nodeName, std::string valueFormula)
    : name(std::move(nodeName)),
      formula(std::move(valueFormula)),
      state(kinematicState),
      parameters(parameterSet) {
  // Nothing is parsed yet, so partials and dependencies registered later can still supply the
  // formula's symbols.
  valueExpression = makeExpression(formula);
}

// Defined here because deleting the held expressions needs the complete types Expression and
// Direct, which the header only declares.
TIR_Function::~TIR_Function() = default;

std::unique_ptr<TIR_Function::Expression> TIR_Function::makeExpression(const std::string& text) {
  auto e = std::make_unique<Expression>();
  e->text = text;
  // The test is on the spelling: other forms of zero, such as 0.00, are interpreted and stay in
  // the chain rule.
  e->zero = text == "0" || text == "0.0";
  return e;
}

double TIR_Function::interpret(Expression& e) {
  if (e.zero) return 0.0;
  if (!e.evaluator) {
    // the parameters first, then the nodes read and the quantities
    e.evaluator = std::make_unique<exprTk_Interface>();
    // Parameter values are read once per expression, so a change after its first evaluation does
    // not reach an evaluator already built.
    for (std::size_t i = 0; i < parameters->parameterNames.size(); ++i) {
      std::string constant = parameters->parameterNames[i];
      double v = parameters->parameterValues[i];
      e.evaluator->addConstant(&constant, &v);
    }
    for (Direct& d : directs) {
      std::string symbol = d.node->getName();
      e.evaluator->addVariableSymbol(&symbol, &d.node->value);
    }
    for (int i = 0; i < numQuantities; ++i)
      if (partials[i]) {
        std::string symbol = state->quantityNames[i];
        e.evaluator->addVariableSymbol(&symbol, state->quantityCells[i]);
      }
    e.evaluator->setExpression(&e.text);
  }
  return e.evaluator->evaluateExpression();
}

void TIR_Function::addVariableToAllExpressions(const std::string& symbol, double* address) {
  std::string bound = symbol;
  auto bind = [&](Expression& e) {
    // An expression without an evaluator is passed over; interpret gives it the registered symbols
    // when it is first evaluated.
    if (e.evaluator) e.evaluator->addVariableSymbol(&bound, address);
  };
  bind(*valueExpression);
  for (Direct& d : directs) bind(*d.expression);
  for (auto& p : partials)
    if (p) bind(*p);
}

void TIR_Function::setPartialDerivative(const std::string& quantity, const std::string& text) {
  for (int i = 0; i < numQuantities; ++i) {
    if (state->quantityNames[i] != quantity) continue;
    // The first registration for a quantity stands; a later one is ignored, text included.
    if (partials[i]) return;
    partialFormulas[i] = text;
    std::unique_ptr<Expression> e = makeExpression(text);
    partials[i] = std::move(e);
    // the new expression too receives the quantity here
    addVariableToAllExpressions(quantity, state->quantityCells[i]);
    return;
  }
}

int TIR_Function::findReached(const TIR_Function* node) const {
  for (std::size_t i = 0; i < reached.size(); ++i)
    if (reached[i].node == node) return static_cast<int>(i);
  return -1;
}

void TIR_Function::addDependency(TIR_Function* node, const std::string& text) {
  if (!node) return;
  Direct d;
  d.node = node;
  d.expression = makeExpression(text);
  for (const Direct& other : directs)
    if (other.node == node) d.repeated = true;
  directs.push_back(std::move(d));
  addVariableToAllExpressions(node->getName(), &node->value);
  if (findReached(node) < 0) reached.push_back(Reached{node, 0.0, {}});
  // The node's list is taken over as it is now. Dependencies it gains afterwards are not added
  // here, so nodes have to be completed in order.
  for (const Reached& r : node->reached)
    if (findReached(r.node) < 0) reached.push_back(Reached{r.node, 0.0, {}});
  pathsBuilt = false;
}

void TIR_Function::buildPaths() {
  for (Reached& r : reached) {
    r.paths.clear();
    for (std::size_t j = 0; j < directs.size(); ++j) {
      const Direct& d = directs[j];
      if (d.repeated || d.expression->zero) continue;
      // A node can be reached both directly and through others, so one entry may collect several
      // paths.
      if (d.node == r.node) r.paths.emplace_back(static_cast<int>(j), -1);
      const int k = d.node->findReached(r.node);
      if (k >= 0) r.paths.emplace_back(static_cast<int>(j), k);
    }
  }
  pathsBuilt = true;
}

// The address points into reached, which a later addDependency may reallocate, so fetch it once
// registration is finished.
double* TIR_Function::getDependencyDerivative(const std::string& nodeName) {
  for (Reached& r : reached)
    if (r.node->getName() == nodeName) return &r.derivative;
  return nullptr;
}

// Nodes reading this one see the new value through its address, so it must be evaluated before
// them.
void TIR_Function::evaluate() { value = interpret(*valueExpression); }

void TIR_Function::evaluateDependencyDerivatives() {
  if (!pathsBuilt) buildPaths();
  for (Direct& d : directs) d.derivative = interpret(*d.expression);
  // dN/dX = sum over the direct dependencies D of dN/dD (1 when D is X, else dD/dX)
  for (Reached& r : reached) {
    // If this node reads A and B, and B reads A, then A has two paths. With direct derivatives 2
    // and 3 and dB/dA = 4 the sum is 2 + 3*4 = 14.
    double sum = 0.0;
    for (const auto& path : r.paths) {
      const Direct& d = directs[static_cast<std::size_t>(path.first)];
      sum += path.second < 0
                 ? d.derivative
                 : d.derivative * d.node->reached[static_cast<std::size_t>(path.second)].derivative;
    }
    r.derivative = sum;
  }
}

void TIR_Function::evaluateGradient() {
  for (int i = 0; i < numQuantities; ++i) {
    // A partial of 2 and one dependency with derivative 3 and gradient entry 5 give 2 + 3*5 = 17.
    double sum = partials[i] ? interpret(*partials[i]) : 0.0;
    for (const Direct& d : directs)
      if (!d.repeated && !d.expression->zero) sum += d.derivative * d.node->gradient[i];
    gradient[i] = sum;
  }
}

int TIR_Function::chainTerms(std::vector<std::pair<int, int>>* partialCells,
                             std::vector<std::pair<TIR_Function*, int>>* directCells) const {
  int n = 0;
  for (int i = 0; i < numQuantities; ++i)
    if (partials[i]) {
      // Skipped texts still use up a number. With two partials, the second a literal 0, and one
      // dependency, the cells get numbers 0 and 2 and the return value is 3.
      if (!partials[i]->zero) partialCells->emplace_back(i, n);
      ++n;
    }
  for (const Direct& d : directs) {
    if (!d.repeated && !d.expression->zero) directCells->emplace_back(d.node, n);
    ++n;
  }
  return n;
}

double TIR_Function::evaluatePartial(int i) {
  return partials[i] ? interpret(*partials[i]) : std::numeric_limits<double>::quiet_NaN();
}

double TIR_Function::evaluateDirectDerivative(std::size_t j) {
  // The result is returned without being stored in the dependency's derivative, so
  // evaluateGradient does not see it.
  return interpret(*directs[j].expression);
}

TIR_Function* TIR_Function::directNode(std::size_t j) const { return directs[j].node; }

std::size_t TIR_Function::numDirects() const { return directs.size(); }
