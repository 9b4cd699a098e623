/*
 * Turns a result file's identifier line into element names by row, then finds a row by name with a
 * linear search that returns the first match.
 */
#include "StudioResultRows.h"

#include <charconv>
#include <sstream>

bool StudioResultRowNames(const std::string& identifiers, const std::vector<std::string>& names,
                          std::vector<std::string>& rowNames, std::string& problem, int firstId) {
  std::vector<std::string> rows;
  std::vector<bool> taken(names.size(), false);
  std::istringstream words(identifiers);
  std::string word;
  while (words >> word) {
    long id = 0;
    const auto result = std::from_chars(word.data(), word.data() + word.size(), id);
    const bool parsed = result.ec == std::errc() && result.ptr == word.data() + word.size();
    // With firstId 2, the word "2" becomes 1 and selects names[0], while "1" becomes 0 and is
    // rejected.
    id -= firstId - 1;  // from 1 on
    const bool known = parsed && id >= 1 && id <= static_cast<long>(names.size());
    if (!known) {
      problem = "The results name an element \"" + word + "\" that the model does not have.";
      return false;
    }
    if (taken[id - 1]) {
      problem = "The results name the element \"" + word + "\" twice.";
      return false;
    }
    taken[id - 1] = true;
    rows.push_back(names[id - 1]);
  }
  // The output is assigned only after every word has passed, so a failure leaves rowNames as it
  // was.
  rowNames = std::move(rows);
  return true;
}

int StudioResultRow(const std::vector<std::string>& rowNames, const std::string& name) {
  for (std::size_t r = 0; r < rowNames.size(); ++r)
    if (rowNames[r] == name) return static_cast<int>(r);
  return -1;
}
