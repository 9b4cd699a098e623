/*
 * Compiles one formula text with ExprTk and evaluates it against values read through the caller's
 * addresses. Adding a symbol or setting a text only clears parsed; the next validity check or
 * evaluation runs parse, where translate rewrites the text and binds the symbols it uses in a
 * fresh table before ExprTk compiles the result. The compiled expression keeps references to the
 * bound storage, so that storage must outlive the last evaluation.
 */
#include "exprTk_Interface.h"

// Features formulas never use; dropping them keeps this file's build short.
#define exprtk_disable_string_capabilities
#define exprtk_disable_rtl_io
#define exprtk_disable_rtl_io_file
#define exprtk_disable_rtl_vecops
#define exprtk_disable_return_statement
#define exprtk_disable_break_continue
#define exprtk_disable_superscalar_unroll
#define exprtk_disable_enhanced_features
#include <exprtk.hpp>

#include <cmath>
#include <limits>

namespace {

const double pi = 3.14159265358979323846;

// Plain ASCII ranges, so the result does not depend on the C locale; a byte outside ASCII is no
// name character.
bool isNameStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
char toLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string lowerCase(const std::string& s) {
  std::string lower(s);
  for (char& c : lower) c = toLower(c);
  return lower;
}

using Parser = exprtk::parser<double>;

// No implicit multiplication ("2x"), no variable definitions, no assignments, no loops.
Parser::settings_t parserSettings() {
  // compile_all_opts includes the commutative check, so its bit has to be masked out after the
  // other flags are combined; left in, "2x" would compile as 2*x.
  Parser::settings_t settings(
      (Parser::settings_t::compile_all_opts | Parser::settings_t::e_disable_vardef) &
      ~static_cast<std::size_t>(Parser::settings_t::e_commutative_check));
  settings.disable_all_assignment_ops();
  settings.disable_control_structure(Parser::settings_t::e_ctrl_for_loop);
  settings.disable_control_structure(Parser::settings_t::e_ctrl_while_loop);
  settings.disable_control_structure(Parser::settings_t::e_ctrl_repeat_loop);
  return settings;
}

}  // namespace

struct exprTk_Interface::Compiled {
  exprtk::symbol_table<double> table;
  exprtk::expression<double> expression;
  // ExprTk binds variables by non-const reference, so pi needs a writable copy that lives as long
  // as the expression. The member hides the constant of the same name, hence the "::".
  double pi = ::pi;
};

exprTk_Interface::exprTk_Interface() = default;

exprTk_Interface::~exprTk_Interface() = default;

void exprTk_Interface::addVariableSymbol(std::string* name, double* address) {
  addSymbol(name, SymbolKind::Variable, address, 1, 0.0);
}

void exprTk_Interface::addVectorSymbol(std::string* name, double* data, int* size) {
  // A null or negative size becomes 0 elements, so each index into that vector is refused later by
  // translate.
  int n = size != nullptr ? *size : 0;
  addSymbol(name, SymbolKind::Vector, data, n < 0 ? 0 : n, 0.0);
}

void exprTk_Interface::addConstant(std::string* name, double* value) {
  if (value == nullptr) return;
  addSymbol(name, SymbolKind::Constant, nullptr, 1, *value);
}

void exprTk_Interface::setExpression(std::string* newText) {
  try {
    // If the copy fails, the empty text replaces the former formula, which therefore cannot go on
    // being evaluated as if it were the new one.
    text = newText != nullptr ? *newText : std::string();
  } catch (...) {
    text.clear();
  }
  parsed = false;
}

bool exprTk_Interface::isExpressionValid() {
  if (!parsed) parse();
  return valid;
}

double exprTk_Interface::evaluateExpression() {
  if (!parsed) parse();
  if (!valid) return std::numeric_limits<double>::quiet_NaN();
  try {
    return compiled->expression.value();
  } catch (...) {
    return std::numeric_limits<double>::quiet_NaN();
  }
}

void exprTk_Interface::addSymbol(std::string* name, SymbolKind kind, double* address, int size,
                                 double constant) {
  if (name == nullptr) return;
  try {
    std::string lowerName = lowerCase(*name);
    // A null address is not refused here: the name is taken all the same, and a text that uses it
    // turns out invalid in translate.
    if (findSymbol(lowerName) != nullptr) return;
    symbols.emplace(lowerName, Symbol{lowerName, kind, address, size, constant});
    parsed = false;
  } catch (...) {
  }
}

const exprTk_Interface::Symbol* exprTk_Interface::findSymbol(const std::string& lowerName) const {
  const auto found = symbols.find(lowerName);
  return found == symbols.end() ? nullptr : &found->second;
}

void exprTk_Interface::parse() {
  // Set before the work, so that a text that fails is not parsed again on each call but only after
  // a new text or symbol.
  parsed = true;
  valid = false;
  compiled.reset();
  try {
    // Built aside and moved into compiled only after ExprTk has accepted the text, so valid is
    // true only together with a complete expression.
    std::unique_ptr<Compiled> next(new Compiled());
    std::string lowerText;
    if (!translate(lowerText, *next)) return;
    next->expression.register_symbol_table(next->table);
    Parser parser(parserSettings());
    if (!parser.compile(lowerText, next->expression)) return;
    compiled = std::move(next);
    valid = true;
  } catch (...) {
    compiled.reset();
    valid = false;
  }
}

// Copies the text with lower-cased names and binds in the table every symbol it uses.
// False when the text uses a vector other than by a literal index within its size, indexes
// anything else, or swaps values.
bool exprTk_Interface::translate(std::string& lowerText, Compiled& c) {
  const std::string& s = text;
  const std::size_t n = s.size();
  std::size_t i = 0;
  while (i < n) {
    const char ch = s[i];
    // Numbers are taken before names; otherwise the "e" of "1e-1" would be looked up as a symbol.
    if (isDigit(ch) || (ch == '.' && i + 1 < n && isDigit(s[i + 1]))) {
      // number: digits [. digits] [e [sign] digits]; copied unchanged
      std::size_t j = i;
      while (j < n && isDigit(s[j])) ++j;
      if (j < n && s[j] == '.') {
        ++j;
        while (j < n && isDigit(s[j])) ++j;
      }
      // The exponent belongs to the number only if a digit follows: "1e-1" is taken whole, while
      // "2e" yields the number 2 and then the name "e".
      if (j < n && (s[j] == 'e' || s[j] == 'E')) {
        std::size_t k = j + 1;
        if (k < n && (s[k] == '+' || s[k] == '-')) ++k;
        if (k < n && isDigit(s[k])) {
          while (k < n && isDigit(s[k])) ++k;
          j = k;
        }
      }
      lowerText.append(s, i, j - i);
      i = j;
      continue;
    }
    if (isNameStart(ch)) {
      std::size_t j = i;
      std::string name;
      while (j < n && (isNameStart(s[j]) || isDigit(s[j]))) name += toLower(s[j++]);
      if (name == "swap") return false;
      auto found = symbols.find(name);
      Symbol* symbol = found == symbols.end() ? nullptr : &found->second;
      std::size_t k = j;
      while (k < n && isBlank(s[k])) ++k;
      if (k < n && s[k] == '[') {
        // vector element with a literal index: name [ k ]
        ++k;
        while (k < n && isBlank(s[k])) ++k;
        if (k >= n || !isDigit(s[k])) return false;
        long long index = 0;
        // Digits are no longer added once the index exceeds the int range, so it stays below about
        // 2.2e10 and cannot overflow; the remaining digits are skipped, and the index is still
        // larger than any size.
        for (; k < n && isDigit(s[k]); ++k)
          if (index <= std::numeric_limits<int>::max()) index = 10 * index + (s[k] - '0');
        while (k < n && isBlank(s[k])) ++k;
        if (k >= n || s[k] != ']') return false;
        ++k;
        if (symbol == nullptr || symbol->kind != SymbolKind::Vector || symbol->address == nullptr ||
            index >= symbol->size)
          return false;
        // A vector used several times in the text is registered once.
        if (!c.table.symbol_exists(name) &&
            !c.table.add_vector(name, symbol->address, static_cast<std::size_t>(symbol->size)))
          return false;
        lowerText += name;
        lowerText += '[';
        // The element is written in a normal form: "V[ 2 ]" becomes "v[2]".
        lowerText += std::to_string(index);
        lowerText += ']';
        i = k;
        continue;
      }
      if (symbol != nullptr && !c.table.symbol_exists(name)) {
        if (symbol->kind == SymbolKind::Vector) return false;  // a whole vector is no scalar
        // a constant binds as a variable over its copy: ExprTk folds and regroups the
        // operands it knows as constants, and the text's operations would then round apart
        // from the same text compiled
        double* address =
            symbol->kind == SymbolKind::Variable ? symbol->address : &symbol->constant;
        // The table refers to the caller's variable, or to the constant inside the map's element,
        // which stays in place when the map rehashes.
        if (address == nullptr || !c.table.add_variable(name, *address)) return false;
      } else if (symbol == nullptr && name == "pi" && !c.table.symbol_exists(name)) {
        c.table.add_variable(name, c.pi);
      }
      // A name without a symbol passes through unchanged: it may be a function or operator word of
      // ExprTk, and if not, compile refuses it.
      lowerText += name;
      i = j;
      continue;
    }
    // exchanges two variables' values
    if (s.compare(i, 3, "<=>") == 0) return false;
    lowerText += ch;
    ++i;
  }
  return true;
}
