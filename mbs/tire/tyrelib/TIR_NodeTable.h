#pragma once

#include <string>
#include <utility>
#include <vector>

/// One row of a part's node table: name, value formula, the kinematic quantities and the
/// nodes it reads, as comma-separated lists. A dependency written "Name=0" is registered with
/// the derivative 0; every other derivative text is the exact derivative of the value formula.
struct TIR_NodeRow {
  const char* name;
  const char* formula;
  const char* partials;
  const char* depends;
};

/// The kinematic quantities as the formulas name them, in the order of their cells.
extern const char* const TIR_quantityNames[12];

/// A row with its derivative texts: the partials (quantity index, text) of the known quantities
/// in quantity order, each once, and the dependencies (node name, text) in row order.
struct TIR_PreparedRow {
  std::vector<std::pair<int, std::string>> partials;
  std::vector<std::pair<std::string, std::string>> depends;
};

/// Differentiates the rows; texts the differentiator cannot read get the derivative 0 and a
/// message in *errorText.
std::vector<TIR_PreparedRow> TIR_prepareRows(const TIR_NodeRow* rows, int numRows,
                                             std::string* errorText);
/// The row texts as one string, to tell a table from another.
std::string TIR_rowSignature(const TIR_NodeRow* rows, int numRows);

/// A node table translated to C++ at build time. values writes every node after the inputs
/// (nodes 0 to numInputs - 1) through v, reading the constants c (with the hoisted cells) and
/// the quantity cells q;
/// derivatives writes the derivative texts of the computed nodes in row order into d, each
/// node's partials in quantity order, then its dependencies' derivatives.
struct TIR_CompiledGroup {
  const char* signature;
  int numInputs;
  int numSlots;
  /// lower-case names of the constants c, and of the nodes and quantities read as variables
  const char* const* constants;
  int numConstants;
  const char* const* variables;
  int numVariables;
  /// cells after the constants that hoist fills from them (sub-expressions of constants only,
  /// computed once per tyre); values reads them
  int numHoisted;
  void (*hoist)(double* c);
  void (*values)(const double* c, const double* q, double* const* v);
  void (*derivatives)(const double* c, const double* q, double* const* v, double* d);
};

/// The compiled table of that signature; null when there is none.
const TIR_CompiledGroup* TIR_findCompiledGroup(const std::string& signature);
