#pragma once

#include <memory>
#include <string>
#include <unordered_map>

#include "formulalib_export.h"

/// Evaluator of one formula text over named symbols bound by address.
///
/// Texts follow ExprTk's syntax, with these rules of this layer:
/// - names and function names are matched regardless of letter case;
/// - `name[k]` with a literal index k addresses element k of a vector symbol; a vector
///   is used only so;
/// - `pi` is the constant pi unless a symbol of that name is bound;
/// - named constants, `pi` among them, are not folded into one another: the operations that
///   read them are done in the text's order;
/// - the text never writes to bound storage: assignments (`:=`, `+=`, ...), swaps and
///   variable definitions make it invalid, and so do loops, which could only run never or
///   forever without them.
/// Texts are parsed lazily: symbols may be added after the text was set, and the next
/// validity check or evaluation parses again. An invalid text evaluates to NaN. The first
/// binding of a name stays; later bindings of the same name are ignored. No exception leaves
/// the class.
class FORMULALIB_API exprTk_Interface {
 public:
  exprTk_Interface();
  exprTk_Interface(const exprTk_Interface&) = delete;
  exprTk_Interface& operator=(const exprTk_Interface&) = delete;
  virtual ~exprTk_Interface();

  /// Binds a scalar to address for the instance's life; the name is copied.
  void addVariableSymbol(std::string* name, double* address);
  /// Binds *size elements at data; name and size are read during the call.
  void addVectorSymbol(std::string* name, double* data, int* size);
  /// Binds a named constant; the value is copied during the call.
  void addConstant(std::string* name, double* value);
  /// Copies the text.
  void setExpression(std::string* text);
  /// True when the text set last parses with the symbols bound so far.
  bool isExpressionValid();
  /// Value of the text with the values found now at the bound addresses; NaN when invalid.
  double evaluateExpression();

 private:
  enum class SymbolKind { Variable, Vector, Constant };
  struct Symbol {
    std::string name;  // lower case
    SymbolKind kind;
    double* address;  // variable or vector data
    int size;         // vector elements
    double constant;
  };

  void addSymbol(std::string* name, SymbolKind kind, double* address, int size, double constant);
  const Symbol* findSymbol(const std::string& lowerName) const;
  struct Compiled;
  bool translate(std::string& lowerText, Compiled& compiled);
  void parse();

  /// by lower-case name: formulas of many symbols bind them in linear time
  std::unordered_map<std::string, Symbol> symbols;
  std::string text;
  std::unique_ptr<Compiled> compiled;
  bool parsed = false;  // text and symbols unchanged since the last parse
  bool valid = false;
};
