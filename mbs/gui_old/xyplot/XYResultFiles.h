#pragma once

// A bounded reader of the result files that the XY plot lists besides the state results:
// velocities (.vrf), accelerations (.arf), forces (.frf) and measures (.mrf) of one base path,
// into the model database's result members. It runs after the state results were loaded and
// takes their bodies and output steps as the measure of every file: a file whose element count
// or number of output steps differs, or that ends early or holds a short line, is refused with
// a message and its kind stays unloaded. A file that is missing is skipped without a message.
#include <string>
#include <vector>

class DATABASE;

/// Reads the four files of basePath (the path without its extension); returns one message per
/// refused file, in file order.
std::vector<std::string> importPlotResults(DATABASE& db, const std::string& basePath);
