#pragma once

// Running the solver program from an end-to-end test, writing its constraint blocks and reading
// its result files.
#include <sys/wait.h>

#include <cstdlib>
#include <locale>
#include <sstream>
#include <string>
#include <vector>

#include "TV_TempDir.h"

namespace tvtest {

/// Runs the program on the input with SCREENANDFILE output and returns its exit code (-1 when
/// it did not exit normally); the console output goes to consoleFile. A relative input is
/// named from workingDirectory when that is given.
inline int runSolverProgram(const std::string& program, const std::string& input,
                            const std::string& consoleFile,
                            const std::string& workingDirectory = "") {
  const std::string command =
      (workingDirectory.empty() ? "" : "cd '" + workingDirectory + "' && ") + "'" + program +
      "' '" + input + "' SCREENANDFILE > '" + consoleFile + "' 2>&1";
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline std::vector<double> numbersOf(const std::string& line) {
  std::istringstream stream(line);
  stream.imbue(std::locale::classic());
  std::vector<double> values;
  double value = 0.0;
  while (stream >> value) values.push_back(value);
  return values;
}

/// The rows of a result file after its 18 header lines: the times and, per time, one list of
/// values per element.
struct ResultFile {
  std::vector<double> times;
  std::vector<std::vector<std::vector<double>>> rows;
};

inline ResultFile readResultFile(const std::string& path, std::size_t numElements) {
  ResultFile file;
  std::istringstream stream(TempDir::read(path));
  std::string line;
  for (int i = 0; i < 18 && std::getline(stream, line); ++i) {
  }
  while (std::getline(stream, line)) {
    const std::vector<double> time = numbersOf(line);
    if (time.size() != 1) break;
    file.times.push_back(time[0]);
    file.rows.emplace_back();
    for (std::size_t i = 0; i < numElements && std::getline(stream, line); ++i)
      file.rows.back().push_back(numbersOf(line));
  }
  return file;
}

/// A "Constraint Generic" block with the given locks ("dx", "ay", ...) at location.
inline std::string genericLock(const std::string& id, const std::string& bodies,
                               const std::string& location, const std::vector<std::string>& fixed) {
  std::string text = "Constraint Generic\n\tConstraintID = " + id + "\n\tBodyIDs = " + bodies +
                     "\n\tLocation = " + location + "\n";
  for (const std::string& key : fixed) text += "\t" + key + "Fixed = yes\n";
  return text + "EndConstraint\n";
}

}  // namespace tvtest
