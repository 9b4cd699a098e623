/*
 * Loads the velocity, acceleration, force and measure results that lie beside an imported state
 * result, one text file each, into the database. Every reader checks the header's column count
 * against the model, then hands the rows to one shared loop that demands exactly as many output
 * steps as the state results have. Rows collect in local vectors and reach the database only when
 * the whole file has been read. The state results must therefore be loaded first, since step
 * count, body count and mode counts come from them. A file that cannot be opened is skipped
 * silently, while a broken one yields a message.
 */
#include "XYResultFiles.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fstream>

#include "DATABASE.h"

namespace {

// lines with the line end taken off ('\r' counts as part of it)
class LineReader {
 public:
  explicit LineReader(const std::string& path) : in(path) {}
  bool isOpen() const { return static_cast<bool>(in); }
  bool next(std::string& line) {
    if (!std::getline(in, line)) return false;
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
    // Header lines passed over by skip() count too, so the number in a message is the line number
    // in the file, from 1.
    ++number;
    return true;
  }
  bool skip(int lines) {
    std::string line;
    for (int i = 0; i < lines; ++i)
      if (!next(line)) return false;
    return true;
  }
  int number = 0;

 private:
  std::ifstream in;
};

// the numbers of a line; false when a word is not a finite number
bool numbers(const std::string& line, std::vector<double>& out) {
  out.clear();
  const char* p = line.c_str();
  for (;;) {
    while (*p == ' ' || *p == '\t') ++p;
    if (*p == '\0') return true;
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(p, &end);
    // The number must end at a blank or at the end of the line, so "1.5x" is refused, and so are
    // "nan" and "1e999", which strtod reads as not finite. A line of blanks succeeds with no
    // numbers, which is why callers check the count.
    if (end == p || !std::isfinite(v) || (*end != '\0' && *end != ' ' && *end != '\t'))
      return false;
    out.push_back(v);
    p = end;
  }
}

int countWords(const std::string& line) {
  int count = 0;
  bool inWord = false;
  for (char c : line) {
    const bool blank = c == ' ' || c == '\t';
    // A word is counted at its first character, so runs of blanks do not matter: "a  b c" gives 3.
    // Names containing blanks would count as several columns.
    if (!blank && !inWord) ++count;
    inWord = !blank;
  }
  return count;
}

template <class Record>
int countOf(const Record* head) {
  int count = 0;
  for (const Record* r = head; r != nullptr; r = r->next) ++count;
  return count;
}

float norm3(float a, float b, float c) {
  // Squaring in double keeps large float components from overflowing: 1e20 squared does not fit a
  // float.
  const double x = a, y = b, z = c;
  return static_cast<float>(std::sqrt(x * x + y * y + z * z));
}

// Reads the rows after the header: per output step a time line, then `elements` lines, each
// handed to readElement(step, element, values); false with the reason in problem.
template <class ReadElement>
bool readRows(LineReader& in, int elements, int steps, const std::string& name,
              std::string& problem, ReadElement readElement) {
  std::string line;
  std::vector<double> values;
  int step = 0;
  while (in.next(line)) {
    // Blank lines are passed over only between output steps. Inside a step each line belongs to an
    // element, and a blank one there is refused by the reader callbacks because it holds no
    // values.
    if (line.find_first_not_of(" \t") == std::string::npos) continue;
    // A lone number marks the start of a step. Its value is not kept: steps are matched to the
    // state results by position.
    if (!numbers(line, values) || values.size() != 1) {
      problem = name + " has no time where output step " + std::to_string(step + 1) +
                " begins (line " + std::to_string(in.number) + ").";
      return false;
    }
    // Checked before the element lines are read, so readElement never receives a step index beyond
    // the expected range.
    if (step == steps) {
      problem = name + " holds more output steps than the state results (" +
                std::to_string(steps) + ").";
      return false;
    }
    for (int e = 0; e < elements; ++e) {
      if (!in.next(line)) {
        problem = name + " ends inside output step " + std::to_string(step + 1) + ".";
        return false;
      }
      if (!numbers(line, values) || !readElement(step, e, values)) {
        problem = name + " has a short or broken line " + std::to_string(in.number) + ".";
        return false;
      }
    }
    ++step;
  }
  // Too few steps are refused as well, so after success each element has one row for every step.
  if (step != steps) {
    problem = name + " holds " + std::to_string(step) + " output steps, the state results " +
              std::to_string(steps) + ".";
    return false;
  }
  return true;
}

std::string fileName(const std::string& path) {
  const std::size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// .vrf or .arf: per body 3 translational and 3 rotational values, then the modal values
bool readMotion(DATABASE& db, const std::string& path, std::vector<BodyMotionResult>& out,
                std::string& problem) {
  LineReader in(path);
  // A file that does not open counts as success and leaves out empty; importPlotResults then
  // leaves the loaded flag off without reporting a problem.
  if (!in.isOpen()) return true;
  const std::string name = fileName(path);
  const int bodies = static_cast<int>(db.stateResults.size());
  std::string line;
  if (!in.skip(14) || !in.next(line)) {
    problem = name + " ends inside its header.";
    return false;
  }
  if (countWords(line) != bodies) {
    problem = "Number of Bodies does not match database!\nImport was terminated.";
    return false;
  }
  if (!in.skip(3)) {
    problem = name + " ends inside its header.";
    return false;
  }
  const int steps = db.resultStepCount;
  std::vector<BodyMotionResult> results(bodies);
  for (int b = 0; b < bodies; ++b) {
    results[b].modeCount = db.stateResults[b].modeCount;
    // Eight floats per step: three translational values, their magnitude, three rotational values,
    // their magnitude. Step 2 thus starts at index 16 and has its rotational magnitude at 23.
    results[b].motion.reserve(static_cast<std::size_t>(steps) * 8);
  }
  auto readBody = [&](int, int b, const std::vector<double>& v) {
    BodyMotionResult& r = results[b];
    // A body with 2 modes needs at least 8 values; further ones are ignored. The modal values are
    // appended step after step, modeCount of them each time.
    if (v.size() < 6 + static_cast<std::size_t>(r.modeCount)) return false;
    float f[6];
    for (int i = 0; i < 6; ++i) f[i] = static_cast<float>(v[i]);
    r.motion.insert(r.motion.end(), {f[0], f[1], f[2], norm3(f[0], f[1], f[2]), f[3], f[4], f[5],
                                     norm3(f[3], f[4], f[5])});
    for (int m = 0; m < r.modeCount; ++m) r.modal.push_back(static_cast<float>(v[6 + m]));
    return true;
  };
  if (!readRows(in, bodies, steps, name, problem, readBody)) return false;
  out = std::move(results);
  return true;
}

bool readForces(DATABASE& db, const std::string& path, std::string& problem) {
  LineReader in(path);
  if (!in.isOpen()) return true;
  const std::string name = fileName(path);
  std::string line;
  if (!in.skip(12) || !in.next(line)) {
    problem = name + " ends inside its header.";
    return false;
  }
  // line 13: "Gravity On (with acceleration:)" or "Gravity Off"
  int skipToIds = 0;
  if (line.size() >= 10 && line[9] == 'n') {
    skipToIds = 4;
  } else if (line.size() >= 11 && line[10] == 'f') {
    skipToIds = 3;
  } else {
    problem = "Number of Header lines in ForceResultFile is false. Import of ForceResultFile "
              "(*.frf) was terminated.";
    return false;
  }
  if (!in.skip(skipToIds) || !in.next(line)) {
    problem = name + " ends inside its header.";
    return false;
  }
  // The file has one column for each force of these five lists together, and only the total is
  // compared.
  const int forces = countOf(db.genericForceHead) + countOf(db.genericTorqueHead) +
                     countOf(db.tireForceHead) + countOf(db.contactForceHead) +
                     countOf(db.extSubForceHead);
  if (countWords(line) != forces) {
    problem = "Number of read Forces from frf does not match database!\nImport of "
              "ForceResultFile (*.frf) was terminated.";
    return false;
  }
  if (!in.skip(3)) {
    problem = name + " ends inside its header.";
    return false;
  }
  const int steps = db.resultStepCount;
  std::vector<std::vector<ForceResultStep>> results(forces);
  for (auto& rows : results) rows.reserve(steps);
  auto readForce = [&](int, int f, const std::vector<double>& v) {
    // 24 values (both bodies) or 12 (the first body only)
    if (v.size() != 24 && v.size() != 12) return false;
    // Starts zeroed, so when a line has just 12 values the second body's entries 14 to 27 stay
    // zero.
    ForceResultStep row{};
    auto quarter = [&](int from, int to) {
      for (int i = 0; i < 3; ++i) row.values[to + i] = static_cast<float>(v[from + i]);
    };
    // Turns 12 file values into 14 stored ones by adding a magnitude after the force and after the
    // moment. From the offset to, the point is at 0, the force at 3, its magnitude at 6, the
    // second point at 7, the moment at 10 and its magnitude at 13; a force of (3, 4, 0) puts 5 at
    // 6.
    auto half = [&](int from, int to) {
      quarter(from, to);          // point
      quarter(from + 3, to + 3);  // force
      row.values[to + 6] = std::sqrt(row.values[to + 3] * row.values[to + 3] +
                                     row.values[to + 4] * row.values[to + 4] +
                                     row.values[to + 5] * row.values[to + 5]);
      quarter(from + 6, to + 7);  // second point
      quarter(from + 9, to + 10);  // moment
      row.values[to + 13] = std::sqrt(row.values[to + 10] * row.values[to + 10] +
                                      row.values[to + 11] * row.values[to + 11] +
                                      row.values[to + 12] * row.values[to + 12]);
    };
    half(0, 0);
    if (v.size() == 24) half(12, 14);
    // Rows arrive in step order, so the position in the vector is the output step.
    results[f].push_back(row);
    return true;
  };
  if (!readRows(in, forces, steps, name, problem, readForce)) return false;
  db.forceResults = std::move(results);
  db.resultForceCount = forces;
  db.forceResultsLoaded = true;
  return true;
}

bool readMeasures(DATABASE& db, const std::string& path, std::string& problem) {
  LineReader in(path);
  if (!in.isOpen()) return true;
  const std::string name = fileName(path);
  std::string line;
  if (!in.skip(14) || !in.next(line)) {
    problem = name + " ends inside its header.";
    return false;
  }
  const int measures = countOf(db.measureHead);
  // A model without measures refuses the file even if its name line is empty, unlike the force
  // reader, which accepts zero forces.
  if (measures == 0 || countWords(line) != measures) {
    problem = "Number of Measures does not match database!\nImport was terminated.";
    return false;
  }
  if (!in.skip(3)) {
    problem = name + " ends inside its header.";
    return false;
  }
  const int steps = db.resultStepCount;
  std::vector<std::vector<double>> results(measures);
  auto readMeasure = [&](int, int m, const std::vector<double>& v) {
    if (v.size() != 1) return false;
    // Stored as double but rounded to float precision first, like the values of the other result
    // files.
    results[m].push_back(static_cast<float>(v[0]));
    return true;
  };
  if (!readRows(in, measures, steps, name, problem, readMeasure)) return false;
  db.measureResults = std::move(results);
  db.resultMeasureCount = measures;
  db.measureResultsLoaded = true;
  return true;
}

}  // namespace

std::vector<std::string> importPlotResults(DATABASE& db, const std::string& basePath) {
  std::vector<std::string> problems;
  // Everything is cleared before the first check, so results of an earlier import never remain
  // beside new state results, even when nothing can be read now.
  db.velocityResults.clear();
  db.velocityResultsLoaded = false;
  db.accelerationResults.clear();
  db.accelerationResultsLoaded = false;
  db.forceResults.clear();
  db.forceResultsLoaded = false;
  db.resultForceCount = 0;
  db.measureResults.clear();
  db.measureResultsLoaded = false;
  db.resultMeasureCount = 0;
  if (!db.stateResultsLoaded) return problems;
  std::string problem;
  // The four files are independent: a failure in one adds its message and the next is still tried.
  // The shared string is read only after a false return, and every such return has set it.
  if (readMotion(db, basePath + ".vrf", db.velocityResults, problem))
    db.velocityResultsLoaded = !db.velocityResults.empty();
  else
    problems.push_back(problem);
  if (readMotion(db, basePath + ".arf", db.accelerationResults, problem))
    db.accelerationResultsLoaded = !db.accelerationResults.empty();
  else
    problems.push_back(problem);
  if (!readForces(db, basePath + ".frf", problem)) problems.push_back(problem);
  if (!readMeasures(db, basePath + ".mrf", problem)) problems.push_back(problem);
  return problems;
}
