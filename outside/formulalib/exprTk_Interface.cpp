#include "exprTk_Interface.h"

#include <muParser.h>

#include <cmath>
#include <limits>

namespace {

const double pi = 3.14159265358979323846;

bool isNameStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isBlank(char c) { return c == ' ' || c == '\t'; }
char toLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string lowerCase(const std::string& s) {
  std::string lower(s);
  for (char& c : lower) c = toLower(c);
  return lower;
}

double powFunction(double a, double b) { return std::pow(a, b); }
// if(c, a, b): a when c != 0; both branches are evaluated
double ifFunction(double c, double a, double b) { return c != 0.0 ? a : b; }
double secFunction(double x) { return 1.0 / std::cos(x); }
double cscFunction(double x) { return 1.0 / std::sin(x); }
double cotFunction(double x) { return 1.0 / std::tan(x); }

}  // namespace

exprTk_Interface::exprTk_Interface() = default;

exprTk_Interface::~exprTk_Interface() = default;

void exprTk_Interface::addVariableSymbol(std::string* name, double* address) {
  addSymbol(name, SymbolKind::Variable, address, 1, 0.0);
}

void exprTk_Interface::addVectorSymbol(std::string* name, double* data, int* size) {
  int n = size != nullptr ? *size : 0;
  addSymbol(name, SymbolKind::Vector, data, n < 0 ? 0 : n, 0.0);
}

void exprTk_Interface::addConstant(std::string* name, double* value) {
  if (value == nullptr) return;
  addSymbol(name, SymbolKind::Constant, nullptr, 1, *value);
}

void exprTk_Interface::setExpression(std::string* newText) {
  try {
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
    return parser->Eval();
  } catch (...) {
    return std::numeric_limits<double>::quiet_NaN();
  }
}

void exprTk_Interface::addSymbol(std::string* name, SymbolKind kind, double* address, int size,
                                 double constant) {
  if (name == nullptr) return;
  try {
    std::string lowerName = lowerCase(*name);
    if (findSymbol(lowerName) != nullptr) return;
    symbols.push_back(Symbol{lowerName, kind, address, size, constant});
    parsed = false;
  } catch (...) {
  }
}

const exprTk_Interface::Symbol* exprTk_Interface::findSymbol(const std::string& lowerName) const {
  for (const Symbol& symbol : symbols)
    if (symbol.name == lowerName) return &symbol;
  return nullptr;
}

void exprTk_Interface::parse() {
  parsed = true;
  valid = false;
  try {
    parser.reset(new mu::Parser());
    parser->DefineFun("pow", powFunction);
    parser->DefineFun("if", ifFunction);
    parser->DefineFun("sec", secFunction);
    parser->DefineFun("csc", cscFunction);
    parser->DefineFun("cot", cotFunction);
    std::string muText;
    if (!translate(muText)) return;
    parser->SetExpr(muText);
    // muparser parses at the first evaluation
    parser->Eval();
    valid = true;
  } catch (...) {
    valid = false;
  }
}

// Copies the text into muparser's form and defines on the parser every symbol it uses.
// Names are lower-cased; element k of vector v becomes the variable "v_K<k>", which no
// lower-cased name of the text can spell. False when the text cannot be translated.
bool exprTk_Interface::translate(std::string& muText) {
  const std::string& s = text;
  const std::size_t n = s.size();
  std::size_t i = 0;
  while (i < n) {
    const char c = s[i];
    if (isDigit(c) || (c == '.' && i + 1 < n && isDigit(s[i + 1]))) {
      // number: digits [. digits] [e [sign] digits]; copied unchanged
      std::size_t j = i;
      while (j < n && isDigit(s[j])) ++j;
      if (j < n && s[j] == '.') {
        ++j;
        while (j < n && isDigit(s[j])) ++j;
      }
      if (j < n && (s[j] == 'e' || s[j] == 'E')) {
        std::size_t k = j + 1;
        if (k < n && (s[k] == '+' || s[k] == '-')) ++k;
        if (k < n && isDigit(s[k])) {
          while (k < n && isDigit(s[k])) ++k;
          j = k;
        }
      }
      muText.append(s, i, j - i);
      i = j;
      continue;
    }
    if (isNameStart(c)) {
      std::size_t j = i;
      std::string name;
      while (j < n && (isNameStart(s[j]) || isDigit(s[j]))) name += toLower(s[j++]);
      const Symbol* symbol = findSymbol(name);
      std::size_t k = j;
      while (k < n && isBlank(s[k])) ++k;
      if (k < n && s[k] == '[') {
        // vector element with a literal index: name [ k ]
        ++k;
        while (k < n && isBlank(s[k])) ++k;
        if (k >= n || !isDigit(s[k])) return false;
        long long index = 0;
        for (; k < n && isDigit(s[k]); ++k)
          if (index <= std::numeric_limits<int>::max()) index = 10 * index + (s[k] - '0');
        while (k < n && isBlank(s[k])) ++k;
        if (k >= n || s[k] != ']') return false;
        ++k;
        if (symbol == nullptr || symbol->kind != SymbolKind::Vector || symbol->address == nullptr ||
            index >= symbol->size)
          return false;
        const std::string element = name + "_K" + std::to_string(index);
        parser->DefineVar(element, symbol->address + index);
        muText += element;
        i = k;
        continue;
      }
      if (symbol != nullptr) {
        if (symbol->kind == SymbolKind::Vector) return false;  // a whole vector is no scalar
        if (symbol->kind == SymbolKind::Variable) {
          if (symbol->address == nullptr) return false;
          parser->DefineVar(name, symbol->address);
        } else {
          parser->DefineConst(name, symbol->constant);
        }
      } else if (name == "pi") {
        parser->DefineConst(name, pi);
      }
      muText += name;
      i = j;
      continue;
    }
    const char next = i + 1 < n ? s[i + 1] : '\0';
    if ((c == '<' || c == '>' || c == '!' || c == '=') && next == '=') {
      muText.append(s, i, 2);
      i += 2;
      continue;
    }
    // muparser's assignments would write into bound storage
    if ((c == '+' || c == '-' || c == '*' || c == '/') && next == '=') return false;
    if (c == '=') {
      muText += "==";
    } else if (c == '[' || c == ']') {
      return false;
    } else if (c == '\r' || c == '\n' || c == '\t') {
      muText += ' ';
    } else {
      muText += c;
    }
    ++i;
  }
  return true;
}
