/*
 * Turns the node tables of the tyre parts into derivative texts and gives each table a text key
 * for finding its compiled form.
 */
#include "TIR_NodeTable.h"

#include <sstream>

#include "TIR_FormulaDerivative.h"

// The index in this array is the index stored in the prepared partials, so reordering the names
// would attach derivatives to the wrong quantity cells.
const char* const TIR_quantityNames[12] = {"KAPPA",     "ALPHA",  "ALPHASTAR", "GAMMA",
                                           "GAMMASTAR", "VX",     "VC",        "VCX",
                                           "OMEGA",     "PSIDOT", "RL",        "RLDOT"};

namespace {

// An empty list yields no items. Blanks are kept, so the lists must be written without spaces
// after the commas.
std::vector<std::string> splitList(const char* list) {
  std::vector<std::string> out;
  std::stringstream in(list);
  std::string item;
  while (std::getline(in, item, ','))
    if (!item.empty()) out.push_back(item);
  return out;
}

}  // namespace

// Only listed names get a derivative text: a quantity or node that the formula reads but the row
// omits is left out of the result.
std::vector<TIR_PreparedRow> TIR_prepareRows(const TIR_NodeRow* rows, int numRows,
                                             std::string* errorText) {
  std::vector<TIR_PreparedRow> prepared(static_cast<std::size_t>(numRows));
  for (int r = 0; r < numRows; ++r) {
    const TIR_NodeRow& row = rows[r];
    TIR_PreparedRow& out = prepared[static_cast<std::size_t>(r)];
    const std::vector<std::string> quantities = splitList(row.partials);
    // Walking the quantities instead of the list gives index order without duplicates: "OMEGA,VX"
    // yields VX (5), then OMEGA (8).
    for (int i = 0; i < 12; ++i) {
      bool listed = false;
      for (const std::string& q : quantities) listed = listed || q == TIR_quantityNames[i];
      if (!listed) continue;
      std::string derivative;
      if (!TIR_FormulaDerivative::differentiate(row.formula, TIR_quantityNames[i], &derivative,
                                                errorText))
        derivative = "0";
      out.partials.emplace_back(i, derivative);
    }
    for (std::string dependency : splitList(row.depends)) {
      std::string derivative = "0";
      // "KyG0=0" is cut to "KyG0" and keeps the text "0" without being differentiated.
      const std::size_t equal = dependency.find('=');
      if (equal != std::string::npos)
        dependency.resize(equal);
      else if (!TIR_FormulaDerivative::differentiate(row.formula, dependency, &derivative,
                                                     errorText))
        derivative = "0";
      out.depends.emplace_back(dependency, derivative);
    }
  }
  return prepared;
}

// Covers all four texts of each row, so any edit to a row changes the key and a table compiled
// from the old texts no longer matches.
std::string TIR_rowSignature(const TIR_NodeRow* rows, int numRows) {
  std::string s;
  for (int r = 0; r < numRows; ++r)
    s += std::string(rows[r].name) + "|" + rows[r].formula + "|" + rows[r].partials + "|" +
         rows[r].depends + "\n";
  return s;
}
