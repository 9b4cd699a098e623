#pragma once
// The rows of a result file by element: the solver writes one identifier per row, the id the
// solver input gave the element, so a row is found by the element's name, whatever was added
// to or deleted from the lists since the import.
#include <string>
#include <vector>

/// Names of the rows of a result file. `identifiers` is the file's identifier line, `names`
/// the elements in the order the solver input numbers them (id firstId first). False with the
/// reason in problem when a word is no id of the model or an id repeats.
bool StudioResultRowNames(const std::string& identifiers, const std::vector<std::string>& names,
                          std::vector<std::string>& rowNames, std::string& problem,
                          int firstId = 1);

/// Row of the element `name`, or -1 when the results hold none.
int StudioResultRow(const std::vector<std::string>& rowNames, const std::string& name);
