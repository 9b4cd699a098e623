// The result files of a solver run in the model database, and the placing of the model at one
// output step. Every file is read line by line ("\r\n" read as "\n"); each kind is checked
// against the model and against the state results, so a file left by another run is refused
// and nothing is stored past what was read.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

#include "DATABASE.h"
#include "FlexibleBodyFileImport.h"
#include "StudioResultRows.h"

namespace {

// Each reader skips a header, matches the identifier line to the elements of the model, gathers
// the rows in local vectors through readRows and moves them into the members once the whole file
// has fitted. The state results must be loaded first: their step count bounds the other files, and
// their identifiers and mode counts also decide how velocity and acceleration rows are read. Rows
// are found by name through the ResultRowOf methods, not by the element's place in the model.
// ApplyResultStep takes one step out of these vectors and places rigid bodies, flexible bodies,
// camera and force arrows.
constexpr int kIdentifierLine = 15;  // of the body, measure and (gravity off + 2) force files
// A flexible body with more modes than this makes LoadStateResults refuse the whole file, before a
// row is read: 200 modes pass, 201 do not.
constexpr int kMaxResultModes = 200;

// Hands out the lines of a file one after another and counts them. The file is opened in binary
// mode, so the '\r' of a "\r\n" ending is still there on Windows too, and next() takes it off
// itself.
class ResultLines {
 public:
  explicit ResultLines(const std::string& path) : in(path, std::ios::binary) {}
  bool isOpen() const { return static_cast<bool>(in); }
  bool next(std::string& line) {
    if (!std::getline(in, line)) return false;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    ++number;
    return true;
  }
  // False as soon as the file ends before the requested lines are passed; the readers use this to
  // tell a header that was cut short.
  bool skip(int lines) {
    std::string line;
    for (int i = 0; i < lines; ++i)
      if (!next(line)) return false;
    return true;
  }
  // Lines handed out so far, skipped header lines included, so after next() it is the 1-based
  // number of the current line, as the messages of readRows quote it.
  int number = 0;

 private:
  std::ifstream in;
};

// The numbers of a line, read in the "C" form; false when a word is not a finite number.
bool parseNumbers(const std::string& line, std::vector<double>& out) {
  out.clear();
  const char* p = line.data();
  const char* end = p + line.size();
  for (;;) {
    while (p != end && (*p == ' ' || *p == '\t')) ++p;
    // A blank line ends here too, with true and an empty `out`. The callers therefore have to
    // check the number of values as well as the result.
    if (p == end) return true;
    double value = 0;
    // std::from_chars ignores the locale, so a decimal comma set on the machine changes nothing.
    // It takes no leading '+', and it does accept "inf" and "nan", which is why the value is
    // tested for being finite.
    const auto result = std::from_chars(p, end, value);
    // The character after the number must be a blank or the end of the line: "1.5 2" gives two
    // values, while "1.5abc" refuses the line instead of passing as 1.5.
    if (result.ec != std::errc() || !std::isfinite(value) ||
        (result.ptr != end && *result.ptr != ' ' && *result.ptr != '\t'))
      return false;
    out.push_back(value);
    p = result.ptr;
  }
}

int countWords(const std::string& line) {
  int count = 0;
  bool inWord = false;
  for (char c : line) {
    const bool blank = c == ' ' || c == '\t';
    if (!blank && !inWord) ++count;
    inWord = !blank;
  }
  return count;
}

// identifiers compared word by word, whatever blanks separate them
std::string normalisedWords(const std::string& line) {
  // Words are joined by one blank, with none at either end: "  1   2 " becomes "1 2".
  // LoadStateResults stores this form and ReadMotionResults compares against it.
  std::string words;
  bool inWord = false;
  for (char c : line) {
    const bool blank = c == ' ' || c == '\t';
    if (!blank && !inWord && !words.empty()) words += ' ';
    if (!blank) words += c;
    inWord = !blank;
  }
  return words;
}

template <class Record>
int countOf(const Record* head) {
  int count = 0;
  for (const Record* r = head; r != nullptr; r = r->next) ++count;
  return count;
}

std::string fileName(const std::string& path) {
  const std::size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Rounds to single precision but goes on as a double. A value such as 1e39 is finite as a double
// and too large for a float, so the readers test for finite values again after this rounding.
float single(double v) { return static_cast<float>(v); }

// Whether the values from `from` on are finite: a number beyond single precision, or a norm of
// such numbers, is no value of a run.
template <class Number>
bool finiteFrom(const std::vector<Number>& values, std::size_t from) {
  for (std::size_t i = from; i < values.size(); ++i)
    if (!std::isfinite(values[i])) return false;
  return true;
}

// the import's status texts: before the output steps are counted, and once they are
std::string countingText(int elements, const char* kind) {
  return "importing results for " + std::to_string(elements) + " " + kind +
         " .... (counting output steps)";
}

// Needs at least one time, since front() and back() of an empty vector are undefined; the callers
// come here after readRows has succeeded, which refuses a file without output steps.
std::string summaryText(const std::vector<double>& times) {
  char text[160];
  std::snprintf(text, sizeof text,
                "solver import summary ->  start_time: %f    end_time: %f    time_steps: %d",
                times.front(), times.back(), static_cast<int>(times.size()));
  return text;
}

double norm3(const double* v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

// Reads the rows after a header: per output step a time line, then `elements` lines, each
// given to readElement(element, values), which says whether the line fits. maxSteps < 0: no
// limit. False with the reason in problem.
template <class ReadElement>
bool readRows(ResultLines& in, int elements, int maxSteps, const std::string& name,
              std::vector<double>& times, std::string& problem, ReadElement readElement) {
  std::string line;
  std::vector<double> values;
  while (in.next(line)) {
    // Blank lines are passed over just here, between output steps. Inside a step each line belongs
    // to an element, so a blank one reaches readElement with no values.
    if (line.find_first_not_of(" \t") == std::string::npos) continue;
    if (!parseNumbers(line, values) || values.size() != 1) {
      problem = name + " has no time where output step " + std::to_string(times.size() + 1) +
                " begins (line " + std::to_string(in.number) + ").";
      return false;
    }
    // Tested before the time is stored: with maxSteps 100 the time line of a 101st step ends the
    // reading at once. A file with too few steps can be told only at its end, by the last check
    // below.
    if (maxSteps >= 0 && static_cast<int>(times.size()) == maxSteps) {
      problem = name + " holds more output steps than the state results (" +
                std::to_string(maxSteps) + "): it is left from another run.";
      return false;
    }
    // Stored before the element lines are read, so times.size() is the 1-based number of the step
    // being read, as the message about a file ending inside a step needs it.
    times.push_back(values[0]);
    for (int e = 0; e < elements; ++e) {
      if (!in.next(line)) {
        problem = name + " ends inside output step " + std::to_string(times.size()) + ".";
        return false;
      }
      // readElement may already have appended part of a row when it returns false. That does no
      // harm as long as it writes to vectors the caller drops on failure, as the readers here do.
      if (!parseNumbers(line, values) || !readElement(e, values)) {
        problem = name + " has a short or broken line " + std::to_string(in.number) + ".";
        return false;
      }
    }
  }
  if (times.empty()) {
    problem = name + " holds no output step.";
    return false;
  }
  if (maxSteps >= 0 && static_cast<int>(times.size()) != maxSteps) {
    problem = name + " holds " + std::to_string(times.size()) +
              " output steps, the state results " + std::to_string(maxSteps) +
              ": it is left from another run.";
    return false;
  }
  return true;
}

// column-major 3x3 products
void mulMat(const double a[9], const double b[9], double out[9]) {
  for (int c = 0; c < 3; ++c)
    for (int r = 0; r < 3; ++r)
      out[3 * c + r] = a[r] * b[3 * c] + a[3 + r] * b[3 * c + 1] + a[6 + r] * b[3 * c + 2];
}

void mulVec(const double a[9], const double v[3], double out[3]) {
  for (int r = 0; r < 3; ++r) out[r] = a[r] * v[0] + a[3 + r] * v[1] + a[6 + r] * v[2];
}

// The three axes become the columns of the matrix, so it turns components along these axes into
// global ones.
void columns(const double x[3], const double y[3], const double z[3], double out[9]) {
  for (int i = 0; i < 3; ++i) {
    out[i] = x[i];
    out[3 + i] = y[i];
    out[6 + i] = z[i];
  }
}

}  // namespace

bool DATABASE::LoadStateResults(const std::string& path) {
  // Kept before the file is opened, so the path is remembered even when the import fails.
  lastStateResultPath = path;
  ResultLines in(path);
  if (!in.isOpen()) {
    messages->Show("Unable to open selected file >>" + path +
                       "<<!\nCheck simulation settings for Write state result file checked!",
                   "Error while loading results:");
    return false;
  }
  const std::string name = fileName(path);
  std::string idLine;
  if (!in.skip(kIdentifierLine - 1) || !in.next(idLine) || !in.skip(3)) {
    messages->Show(name + " ends inside its header.\nImport was terminated.", "Error!");
    return false;
  }
  const StudioElementCounts counts = CountElements();
  resultRigidBodyCount = counts.rigidBodies;
  resultFlexibleBodyCount = counts.flexibleBodies;
  const int bodies = counts.rigidBodies + counts.flexibleBodies;
  if (bodies == 0 || countWords(idLine) != bodies) {
    messages->Show("Number of Bodies does not match database!\nImport was terminated.", "Error!");
    return false;
  }
  // the rows' identifiers are the ids the solver input gave the bodies: rigid ones, then flexible
  std::vector<std::string> bodyNames;
  for (const RigidBodyRecord* b = rigidBodyHead; b != nullptr; b = b->next)
    bodyNames.push_back(b->name);
  // A null entry still adds an empty name, so the list keeps one name per entry of flexibleBodies.
  for (const FlexibleBodyModel* b : flexibleBodies)
    bodyNames.push_back(b != nullptr ? b->name : "");
  std::vector<std::string> rowBodies;
  std::string refusal;
  if (!StudioResultRowNames(idLine, bodyNames, rowBodies, refusal)) {
    messages->Show(name + ": " + refusal + "\nImport was terminated.", "Error!");
    return false;
  }
  messages->ShowStatus(countingText(bodies, "bodies"));
  std::vector<BodyStateResult> results(bodies);
  // a flexible body's line holds the coordinates of its modes after the pose
  for (int f = 0; f < counts.flexibleBodies; ++f) {
    // The mode count of each flexible body has to be known before the rows are read, because
    // readBody uses it to tell how many values a line must hold.
    if (flexibleBodies[f] == nullptr) continue;
    const FlexibleBodyModel& body = *flexibleBodies[f];
    const int modes = FlexibleBodyModeCount(body);
    std::vector<double> u;
    int missingNode = -1;
    // A trial with all modal coordinates at zero: the displacements are thrown away, and what
    // counts is whether the modes cover the nodes. A gap is thus reported at import, with the
    // node, and not first met during playback.
    const std::vector<double> zero(modes, 0.0);
    if (modes > kMaxResultModes)
      refusal = "The flexible body " + body.name + " has " + std::to_string(modes) +
                " modes; results are read for at most " + std::to_string(kMaxResultModes) + ".";
    else if (modes > 0 && !FlexibleBodyDisplacement(body, zero.data(), zero.size(), u, missingNode))
      refusal = "The modes of the flexible body " + body.name + " hold no displacement of node " +
                std::to_string(missingNode) + ".";
    if (!refusal.empty()) {
      messages->Show(refusal + "\nImport was terminated.", "Error!");
      return false;
    }
    // Stored at the body's row in the file, not at f: the rows follow the identifier line, and
    // readBody is called with the row number.
    results[StudioResultRow(rowBodies, body.name)].modeCount = modes;
  }
  std::vector<double> times;
  auto readBody = [&](int b, const std::vector<double>& v) {
    BodyStateResult& r = results[b];
    // Further values at the end of a line are ignored; a line with fewer than the 12 pose values
    // plus one per mode is refused. With 4 modes at least 16 values are needed.
    if (v.size() < 12 + static_cast<std::size_t>(r.modeCount)) return false;
    const std::size_t pose = r.pose.size(), modal = r.modal.size();
    const double x = single(v[0]), y = single(v[1]), z = single(v[2]);
    // One step takes 13 values in `pose`: position, its norm, then the nine values of the
    // rotation. Position (3, 4, 0) is stored as 3, 4, 0, 5, and v[3] to v[11] land at offsets 4 to
    // 12. bodyAt relies on this stride and these offsets.
    r.pose.insert(r.pose.end(), {x, y, z, std::sqrt(x * x + y * y + z * z)});
    for (int i = 3; i < 12; ++i) r.pose.push_back(single(v[i]));
    for (int m = 0; m < r.modeCount; ++m) r.modal.push_back(single(v[12 + m]));
    // Just the values appended by this line are tested, from the sizes noted above, so the cost of
    // the check does not grow with the steps already read.
    return finiteFrom(r.pose, pose) && finiteFrom(r.modal, modal);
  };
  std::string problem;
  // No step limit here, since it is this file that sets the number of output steps for the others.
  if (!readRows(in, bodies, -1, name, times, problem, readBody)) {
    messages->Show(problem + "\nImport was terminated.", "Error!");
    return false;
  }
  messages->ShowStatus(summaryText(times));
  // From here on nothing can refuse the file. Until now the rows, times and names were held in
  // locals, so a refusal leaves the stored rows and times as this method found them.
  FreeStateResults();
  stateResults = std::move(results);
  resultTimes = std::move(times);
  resultStepCount = static_cast<int>(resultTimes.size());
  stateResultIds = normalisedWords(idLine);
  stateResultBodies = std::move(rowBodies);
  stateResultsLoaded = true;
  return true;
}

bool DATABASE::ReadMotionResults(const std::string& path, std::vector<BodyMotionResult>& out) {
  // A file that cannot be opened returns false without a message, while one that is present but
  // does not fit is reported. `out` is written only on success.
  ResultLines in(path);
  if (!in.isOpen()) return false;
  const std::string name = fileName(path);
  std::string idLine;
  if (!in.skip(kIdentifierLine - 1) || !in.next(idLine) || !in.skip(3)) {
    messages->Show(name + " ends inside its header.\nImport was terminated.", "Error!");
    return false;
  }
  const int bodies = static_cast<int>(stateResults.size());
  if (countWords(idLine) != bodies) {
    messages->Show("Number of Bodies does not match database!\nImport was terminated.", "Error!");
    return false;
  }
  // The same identifiers in the same order mean that row b is the same body as in the state
  // results. The mode counts can therefore be taken over by index below, with no second matching
  // of names.
  if (normalisedWords(idLine) != stateResultIds) {
    messages->Show(name +
                       " names other bodies than the state results: it is left from "
                       "another run.\nImport was terminated.",
                   "Error!");
    return false;
  }
  std::vector<BodyMotionResult> results(bodies);
  for (int b = 0; b < bodies; ++b) results[b].modeCount = stateResults[b].modeCount;
  auto readBody = [&](int b, const std::vector<double>& v) {
    BodyMotionResult& r = results[b];
    if (v.size() < 6 + static_cast<std::size_t>(r.modeCount)) return false;
    const std::size_t motion = r.motion.size(), modal = r.modal.size();
    const double t[3] = {single(v[0]), single(v[1]), single(v[2])};
    const double w[3] = {single(v[3]), single(v[4]), single(v[5])};
    // Eight values per step: the first three components and their norm, then the next three and
    // their norm. The modal values go to their own vector, modeCount of them per step.
    r.motion.insert(r.motion.end(), {single(t[0]), single(t[1]), single(t[2]), single(norm3(t)),
                                     single(w[0]), single(w[1]), single(w[2]), single(norm3(w))});
    for (int m = 0; m < r.modeCount; ++m) r.modal.push_back(single(v[6 + m]));
    return finiteFrom(r.motion, motion) && finiteFrom(r.modal, modal);
  };
  std::vector<double> times;
  std::string problem;
  if (!readRows(in, bodies, resultStepCount, name, times, problem, readBody)) {
    messages->Show(problem + "\nImport was terminated.", "Error!");
    return false;
  }
  out = std::move(results);
  return true;
}

bool DATABASE::ReadForceResults(const std::string& path) {
  ResultLines in(path);
  if (!in.isOpen()) return false;
  const std::string name = fileName(path);
  const std::string truncated = name +
                                " ends inside its header.\nImport of ForceResultFile "
                                "(*.frf) was terminated.";
  std::string line;
  if (!in.skip(12) || !in.next(line)) {
    messages->Show(truncated, "Error!");
    return false;
  }
  // line 13: "Gravity On (with acceleration:)", then the acceleration; or "Gravity Off"
  int toIdentifiers = 0;
  if (line.size() >= 10 && line[9] == 'n') {
    toIdentifiers = 4;
  } else if (line.size() >= 11 && line[10] == 'f') {
    toIdentifiers = 3;
  } else {
    messages->Show(
        "Number of Header lines in ForceResultFile is false. Import of "
        "ForceResultFile (*.frf) was terminated.",
        "Error!");
    return false;
  }
  std::string idLine;
  if (!in.skip(toIdentifiers) || !in.next(idLine) || !in.skip(3)) {
    messages->Show(truncated, "Error!");
    return false;
  }
  // Must count the same five lists as the keys gathered below. Unlike bodies and measures, a count
  // of zero is not refused by this check.
  const int forces = countOf(genericForceHead) + countOf(genericTorqueHead) +
                     countOf(tireForceHead) + countOf(contactForceHead) + countOf(extSubForceHead);
  if (countWords(idLine) != forces) {
    messages->Show(
        "Number of read Forces from frf does not match database!\nImport of "
        "ForceResultFile (*.frf) was terminated.",
        "Error!");
    return false;
  }
  // the solver input numbers the gravity first when it is on, then the forces kind by kind
  std::vector<std::string> forceKeys;
  // The kind is part of the key, so two forces of different kinds may share a name and still have
  // rows of their own.
  auto keysOf = [&forceKeys](StudioElementKind kind, const auto* head) {
    for (const auto* r = head; r != nullptr; r = r->next)
      forceKeys.push_back(ForceResultKey(kind, r->name));
  };
  keysOf(StudioElementKind::GenericForce, genericForceHead);
  keysOf(StudioElementKind::GenericTorque, genericTorqueHead);
  keysOf(StudioElementKind::TireForce, tireForceHead);
  keysOf(StudioElementKind::ContactForce, contactForceHead);
  keysOf(StudioElementKind::ExtSubForce, extSubForceHead);
  std::vector<std::string> rowForces;
  std::string refusal;
  if (!StudioResultRowNames(idLine, forceKeys, rowForces, refusal, toIdentifiers == 4 ? 2 : 1)) {
    messages->Show(name + ": " + refusal + "\nImport of ForceResultFile (*.frf) was terminated.",
                   "Error!");
    return false;
  }
  messages->ShowStatus(countingText(forces, "forces"));
  std::vector<std::vector<ForceResultStep>> results(forces);
  std::vector<bool> single1(forces, true);
  std::vector<bool> seen(forces, false);
  auto readForce = [&](int f, const std::vector<double>& v) {
    // 12 values: the first body alone; 24: both
    if (v.size() != 12 && v.size() != 24) return false;
    // The first line of a force settles whether it acts on one body or two, and a later line of
    // the other length is refused. RebuildForceArrows depends on this, as it decides once per
    // force whether a second arrow exists.
    if (seen[f] && (v.size() == 12) != single1[f]) return false;
    seen[f] = true;
    single1[f] = v.size() == 12;
    // Zeroed first, so the second half stays zero for a force with 12 values and its magnitude at
    // index 20 cannot affect the longest arrow.
    ForceResultStep row{};
    // Turns 12 values of the file into 14 stored ones by adding two norms: point at 0, force at 3,
    // its norm at 6, second point at 7, moment at 10, its norm at 13. The second body's half
    // starts at 14, so its force norm is at 20.
    auto half = [&](int from, int to) {
      for (int i = 0; i < 3; ++i) {
        row.values[to + i] = single(v[from + i]);           // point
        row.values[to + 3 + i] = single(v[from + 3 + i]);   // force
        row.values[to + 7 + i] = single(v[from + 6 + i]);   // second point
        row.values[to + 10 + i] = single(v[from + 9 + i]);  // moment
      }
      row.values[to + 6] = norm3(row.values + to + 3);
      row.values[to + 13] = norm3(row.values + to + 10);
    };
    half(0, 0);
    if (v.size() == 24) half(12, 14);
    for (double value : row.values)
      if (!std::isfinite(value)) return false;
    results[f].push_back(row);
    return true;
  };
  std::vector<double> times;
  std::string problem;
  if (!readRows(in, forces, resultStepCount, name, times, problem, readForce)) {
    messages->Show(problem + "\nImport of ForceResultFile (*.frf) was terminated.", "Error!");
    return false;
  }
  messages->ShowStatus(summaryText(times));
  forceResults = std::move(results);
  singleBodyForces = std::move(single1);
  // Has to be in place before the loop over the tyre forces, because ResultRowOfForce looks the
  // rows up in this list.
  forceResultForces = std::move(rowForces);
  // One entry per row: the wheel's body name for a tyre force, empty for the other kinds.
  // ApplyResultStep takes a name here as the sign that the components are along the contact patch
  // axes and must be turned into global ones.
  forceResultWheels.assign(forces, std::string());
  for (const TireForceRecord* t = tireForceHead; t != nullptr; t = t->next) {
    const int row = ResultRowOfForce(StudioElementKind::TireForce, t->name);
    if (row >= 0) forceResultWheels[row] = t->body1;
  }
  resultForceCount = forces;
  forceResultsLoaded = true;
  // until the user sets their size, the longest arrow of the run is a share of the model's size
  constexpr double kArrowShare = 0.25;
  double longest = 0;
  for (const std::vector<ForceResultStep>& steps : forceResults)
    for (const ForceResultStep& row : steps)
      longest = std::max({longest, row.values[6], row.values[20]});
  // Sizes already stored give an extent of 0, which leaves forceIconScale alone. Otherwise, with
  // an extent of 8 and a longest force of 4000, the scale is 0.25 * 8 / 4000 = 0.0005 and the
  // longest arrow has length 2. A run with zero forces throughout also keeps the scale.
  const double extent = markerSizesStored ? 0 : ModelExtent();
  if (longest > 0 && extent > 0 && std::isfinite(longest))
    forceIconScale = kArrowShare * extent / longest;
  return true;
}

bool DATABASE::ReadMeasureResults(const std::string& path) {
  ResultLines in(path);
  if (!in.isOpen()) return false;
  const std::string name = fileName(path);
  std::string idLine;
  if (!in.skip(kIdentifierLine - 1) || !in.next(idLine) || !in.skip(3)) {
    messages->Show(name + " ends inside its header.\nImport was terminated.", "Error!");
    return false;
  }
  const int measures = countOf(measureHead);
  if (measures == 0 || countWords(idLine) != measures) {
    messages->Show("Number of Measures does not match database!\nImport was terminated.", "Error!");
    return false;
  }
  std::vector<std::string> measureNames;
  for (const MeasureRecord* m = measureHead; m != nullptr; m = m->next)
    measureNames.push_back(m->name);
  std::vector<std::string> rowMeasures;
  std::string refusal;
  if (!StudioResultRowNames(idLine, measureNames, rowMeasures, refusal)) {
    messages->Show(name + ": " + refusal + "\nImport was terminated.", "Error!");
    return false;
  }
  std::vector<std::vector<double>> results(measures);
  auto readMeasure = [&](int m, const std::vector<double>& v) {
    // Exactly one value per line, unlike the body files, where surplus values are let through.
    if (v.size() != 1 || !std::isfinite(single(v[0]))) return false;
    results[m].push_back(single(v[0]));
    return true;
  };
  std::vector<double> times;
  std::string problem;
  if (!readRows(in, measures, resultStepCount, name, times, problem, readMeasure)) {
    messages->Show(problem + "\nImport was terminated.", "Error!");
    return false;
  }
  measureResults = std::move(results);
  measureResultMeasures = std::move(rowMeasures);
  resultMeasureCount = measures;
  measureResultsLoaded = true;
  return true;
}

// Only the state file is required. When it is read the result is true, whatever happens to the
// other four files, and the loaded flags tell which of them are there. The order matters: the
// later readers compare with the rows and step count of the state results.
bool DATABASE::ImportResults(const std::string& basePath) {
  FreeStateResults();
  FreeVelocityResults();
  FreeAccelerationResults();
  FreeForceAndMeasureResults();
  if (!LoadStateResults(basePath + ".srf")) return false;
  const int steps = resultStepCount;
  velocityResultsLoaded = ReadMotionResults(basePath + ".vrf", velocityResults);
  // ReadMotionResults leaves its output alone on failure, so the vector is emptied here to agree
  // with the flag.
  if (!velocityResultsLoaded) velocityResults.clear();
  accelerationResultsLoaded = ReadMotionResults(basePath + ".arf", accelerationResults);
  if (!accelerationResultsLoaded) accelerationResults.clear();
  // arrows without force results would stand still in the view: they go with them
  if (ReadForceResults(basePath + ".frf"))
    RebuildForceArrows();
  else
    ReleaseForceArrows();
  ReadMeasureResults(basePath + ".mrf");
  resultStepCount = steps;
  return true;
}

// forceArrowsShown is left as it is, so that RebuildForceArrows can show the new arrows if the old
// ones were shown.
void DATABASE::ReleaseForceArrows() {
  for (const ForceArrowPipeline& arrows : forceArrows)
    for (StudioProp* arrow : {arrows.first, arrows.second})
      if (arrow != nullptr) {
        view->RemoveProp(arrow);
        view->ReleaseProp(arrow);
      }
  forceArrows.clear();
}

// Needs resultForceCount and singleBodyForces of the file just read. The arrow on the first body
// is red, the one on the second yellow; a force on one body has a null second arrow, which the
// other methods check for.
void DATABASE::RebuildForceArrows() {
  ReleaseForceArrows();
  const double red[3] = {1, 0, 0}, yellow[3] = {1, 1, 0};
  for (int f = 0; f < resultForceCount; ++f) {
    ForceArrowPipeline arrows;
    arrows.first = view->CreateForceArrow(red);
    if (!singleBodyForces[f]) arrows.second = view->CreateForceArrow(yellow);
    forceArrows.push_back(arrows);
  }
  if (forceArrowsShown) {
    // The new arrows are not in the view yet. ShowForceArrows returns at once when the state is
    // already the wanted one, so the flag is cleared first to make it add them.
    forceArrowsShown = false;
    ShowForceArrows(true);
  }
}

void DATABASE::ShowForceArrows(bool shown) {
  if (shown == forceArrowsShown) return;
  for (const ForceArrowPipeline& arrows : forceArrows)
    for (StudioProp* arrow : {arrows.first, arrows.second}) {
      if (arrow == nullptr) continue;
      if (shown)
        view->AddProp(arrow);
      else
        view->RemoveProp(arrow);
    }
  forceArrowsShown = shown;
  view->Render();
}

// ---- playback ----

int DATABASE::ResultRowOfBody(const std::string& name) const {
  return StudioResultRow(stateResultBodies, name);
}

std::string DATABASE::ForceResultKey(StudioElementKind kind, const std::string& name) {
  return std::to_string(static_cast<int>(kind)) + ' ' + name;
}

int DATABASE::ResultRowOfForce(StudioElementKind kind, const std::string& name) const {
  return StudioResultRow(forceResultForces, ForceResultKey(kind, name));
}

int DATABASE::ResultRowOfMeasure(const std::string& name) const {
  return StudioResultRow(measureResultMeasures, name);
}

// Looks for the first body of the model without a row and names it in `problem`. Rows whose body
// is no longer in the model are not looked for, and `problem` stays untouched when true is
// returned.
bool DATABASE::ResultsFitBodies(std::string& problem) const {
  auto missing = [&problem](const std::string& body) {
    problem = "The results hold no rows of the body \"" + body +
              "\": the bodies of the model changed after the import of the results.";
    return false;
  };
  for (const RigidBodyRecord* b = rigidBodyHead; b != nullptr; b = b->next)
    if (ResultRowOfBody(b->name) < 0) return missing(b->name);
  for (const FlexibleBodyModel* b : flexibleBodies)
    if (b != nullptr && ResultRowOfBody(b->name) < 0) return missing(b->name);
  return true;
}

namespace {

// position r and rotation R (column-major) of a body at a step, or false
bool bodyAt(const DATABASE& db, int body, int step, double r[3], double R[9]) {
  if (body < 0 || body >= static_cast<int>(db.stateResults.size())) return false;
  const std::vector<double>& pose = db.stateResults[body].pose;
  const std::size_t at = static_cast<std::size_t>(step) * 13;
  // The offset above is meaningless for a negative step, but this test ends before it is used. A
  // step needs its full 13 values; otherwise r and R are left unset, so callers may read them only
  // after true.
  if (step < 0 || at + 13 > pose.size()) return false;
  for (int i = 0; i < 3; ++i) r[i] = pose[at + i];
  // Starts at 4 because the norm of the position sits at offset 3.
  for (int i = 0; i < 9; ++i) R[i] = pose[at + 4 + i];
  return true;
}

// A tyre's force (longitudinal, lateral, vertical in its contact patch) in global components:
// the patch axes x = n x s / |n x s|, y = (s - (n.s) n) / |n x s| and z = -n from the wheel's
// spin axis s (the y axis of its principal frame) and the flat road's normal n = (0, 0, 1).
// False when the wheel lies flat on the road.
bool tyreForceGlobal(const double R[9], const double patch[3], double out[3]) {
  // The second column of the column-major R, which is the y axis.
  const double s[3] = {R[3], R[4], R[5]};
  const double x[3] = {-s[1], s[0], 0};  // n x s
  const double length = std::sqrt(x[0] * x[0] + x[1] * x[1]);
  // Written as a negated comparison so that a NaN length is refused as well.
  if (!(length > 1e-12)) return false;
  const double y[3] = {s[0] / length, s[1] / length, 0};  // s - (n.s) n
  // For a spin axis (0, 1, 0) x is (-1, 0, 0) and y is (0, 1, 0), so patch components (100, 50,
  // 3000) become (-100, 50, -3000). The three axes are orthonormal, so the magnitude of the force
  // stays the same; ApplyResultStep relies on that.
  for (int i = 0; i < 3; ++i) out[i] = patch[0] * x[i] / length + patch[1] * y[i];
  out[2] -= patch[2];
  return true;
}

int clampStep(const DATABASE& db, int step) {
  // With no times `last` is -1, and a step of 0 or more becomes -1, which bodyAt refuses. A
  // negative step becomes 0.
  const int last = static_cast<int>(db.resultTimes.size()) - 1;
  return step < 0 ? 0 : step > last ? last : step;
}

}  // namespace

void DATABASE::SetCameraMountBody(int body, int step) {
  cameraMountBody = body;
  double c[3], f[3];
  view->GetCamera(c, f);
  const double d[3] = {c[0] - f[0], c[1] - f[1], c[2] - f[2]};
  cameraDistance = norm3(d);
  double r[3], R[9];
  // The offset is in global components, from the body's position at this step to the camera.
  // Without a pose for the body the earlier offset is kept.
  if (body >= 0 && bodyAt(*this, body, clampStep(*this, step), r, R))
    for (int i = 0; i < 3; ++i) cameraMountOffset[i] = c[i] - r[i];
}

void DATABASE::SetCameraFollowBody(int body, int step) {
  cameraFollowBody = body;
  double c[3], f[3];
  view->GetCamera(c, f);
  const double d[3] = {f[0] - c[0], f[1] - c[1], f[2] - c[2]};
  cameraDistance = norm3(d);
  // A camera sitting on its focal point has no direction; the earlier one is then kept, and no
  // division by zero takes place.
  if (cameraDistance > 0)
    for (int i = 0; i < 3; ++i) cameraViewDirection[i] = d[i] / cameraDistance;
  double r[3], R[9];
  if (body >= 0 && bodyAt(*this, body, clampStep(*this, step), r, R)) {
    const double* v = cameraViewDirection;
    // l is the distance along the line of sight to the point nearest the body, and the offset
    // leads from the body to that point. With the camera at the origin looking along (1, 0, 0) and
    // the body at (10, 2, 0), l is 10 and the offset (0, -2, 0), so the line of sight does not
    // jump onto the body's centre.
    const double l = (r[0] - c[0]) * v[0] + (r[1] - c[1]) * v[1] + (r[2] - c[2]) * v[2];
    for (int i = 0; i < 3; ++i) cameraFollowOffset[i] = c[i] + l * v[i] - r[i];
  }
}

void DATABASE::ApplyResultStep(int step) {
  if (!stateResultsLoaded || resultTimes.empty()) return;
  const int s = clampStep(*this, step);
  // Read first, so a camera bound to no body keeps the position and focal point it has in the
  // view.
  double cameraAt[3], focal[3];
  view->GetCamera(cameraAt, focal);
  for (RigidBodyRecord* b = rigidBodyHead; b != nullptr; b = b->next) {
    const int index = ResultRowOfBody(b->name);
    double r[3], R[9];
    // A body added after the import has no row and stays where it is. A negative index also ends
    // here, so it is never compared with a negative cameraMountBody, which stands for no body.
    if (!bodyAt(*this, index, s, r, R)) continue;
    double A0[9], Am[9];
    columns(b->i1Axis, b->i2Axis, b->i3Axis, A0);
    columns(b->xAxis, b->yAxis, b->zAxis, Am);
    double A0t[9];
    // The transpose serves as the inverse, which holds as long as the principal axes in the record
    // are orthonormal.
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) A0t[3 * j + i] = A0[3 * i + j];
    double dR[9], Q[9];
    mulMat(R, A0t, dR);  // the turn since the modelled pose
    mulMat(dR, Am, Q);   // the modelling frame's axes
    // The results give the position of the centre of gravity, while the prop is placed by the
    // modelling frame. The lever between the two is turned with the body and subtracted: with
    // lever (1, 0, 0), a quarter turn about z and r = (5, 0, 0), the frame goes to (5, -1, 0).
    const double lever[3] = {b->cog[0] - b->position[0], b->cog[1] - b->position[1],
                             b->cog[2] - b->position[2]};
    double turned[3];
    mulVec(dR, lever, turned);
    if (index == cameraMountBody) {
      double offset[3];
      if (useRotations)
        mulVec(dR, cameraMountOffset, offset);
      else
        for (int i = 0; i < 3; ++i) offset[i] = cameraMountOffset[i];
      for (int i = 0; i < 3; ++i) cameraAt[i] = r[i] + offset[i];
      if (cameraFollowBody < 0)
        for (int i = 0; i < 3; ++i)
          focal[i] = cameraAt[i] + cameraDistance * cameraViewDirection[i];
    }
    if (index == cameraFollowBody) {
      double offset[3];
      mulVec(dR, cameraFollowOffset, offset);
      const double v[3] = {r[0] + offset[0] - cameraAt[0], r[1] + offset[1] - cameraAt[1],
                           r[2] + offset[2] - cameraAt[2]};
      const double length = norm3(v);
      if (length > 0)  // a target at the camera leaves the line of sight as it is
        for (int i = 0; i < 3; ++i) focal[i] = cameraAt[i] + cameraDistance * v[i] / length;
    }
    double m[16] = {0};
    for (int row = 0; row < 3; ++row) {
      // The view's matrix is filled row by row while Q is stored column by column, hence the
      // swapped indices. The translation goes into the last column.
      for (int col = 0; col < 3; ++col) m[4 * row + col] = Q[3 * col + row];
      m[4 * row + 3] = r[row] - turned[row];
    }
    m[15] = 1;
    const double origin[3] = {0, 0, 0};
    view->SetPropOrigin(b->bodyActor, origin);
    view->SetUserTransform(b->bodyActor, m);
  }
  // flexible bodies with modal data: deformed by u = Phi*q of the step, moved with their
  // frame; without modal data they stay
  for (FlexibleBodyModel* body : flexibleBodies) {
    const int index = body != nullptr ? ResultRowOfBody(body->name) : -1;
    double r[3], R[9];
    // bodyAt also vouches for the index, so stateResults[index] below is within range.
    if (body != nullptr && body->hasModalData && bodyAt(*this, index, s, r, R)) {
      for (int i = 0; i < 3; ++i) {
        body->displayPosition[i] = r[i];
        body->displayXAxis[i] = R[i];
        body->displayYAxis[i] = R[3 + i];
        body->displayZAxis[i] = R[6 + i];
      }
      const BodyStateResult& result = stateResults[index];
      // The modal values of step s start at s * modeCount: with 4 modes step 3 uses 12 to 15. The
      // range is checked below before the pointer is handed on.
      const std::size_t from = static_cast<std::size_t>(s) * result.modeCount;
      std::vector<double> u;
      int missingNode = -1;
      // the mode count is the import's: modes changed since then leave the body undeformed
      if (result.modeCount == FlexibleBodyModeCount(*body) &&
          from + result.modeCount <= result.modal.size() &&
          FlexibleBodyDisplacement(*body, result.modal.data() + from, result.modeCount, u,
                                   missingNode))
        flexImport->ShowDeformation(*body, u, body->deformationScale);
      else
        flexImport->UpdatePose(*body);
    }
  }
  if (cameraMountBody >= 0 || cameraFollowBody >= 0) view->SetCamera(cameraAt, focal);
  for (int i = 0; i < 3; ++i) {
    cameraPosition[i] = cameraAt[i];
    cameraFocalPoint[i] = focal[i];
  }
  // the arrows of the imported forces, as many as were read
  if (forceResultsLoaded) {
    const double k = forceIconScale;
    // Bounded by both lists, as arrows and results are built by separate methods.
    for (std::size_t f = 0; f < forceArrows.size() && f < forceResults.size(); ++f) {
      if (static_cast<std::size_t>(s) >= forceResults[f].size()) continue;
      const double* v = forceResults[f][s].values;
      StudioProp* arrows[2] = {forceArrows[f].first, forceArrows[f].second};
      for (int body = 0; body < 2; ++body) {
        if (arrows[body] == nullptr) continue;
        const double* point = v + 14 * body;
        const double magnitude = point[6];
        double force[3] = {point[3], point[4], point[5]};
        const std::string& wheel = f < forceResultWheels.size() ? forceResultWheels[f] : "";
        double r[3], R[9], global[3];
        // If the wheel has no pose at this step or lies flat on the road, the components are drawn
        // as they were read.
        if (!wheel.empty() && bodyAt(*this, ResultRowOfBody(wheel), s, r, R) &&
            tyreForceGlobal(R, force, global))
          std::copy(global, global + 3, force);
        // A zero force has no direction, so the arrow gets the x axis and length 0 instead of a
        // division by zero.
        double direction[3] = {1, 0, 0};
        if (magnitude > 0)
          for (int i = 0; i < 3; ++i) direction[i] = force[i] / magnitude;
        // The magnitude is the norm stored at import; it also holds for a turned tyre force,
        // because the turn keeps the length. A product too large for a double gives length 0, not
        // an infinite arrow.
        const double length = std::isfinite(magnitude * k) ? magnitude * k : 0;
        view->PlaceForceArrow(arrows[body], point, direction, length);
      }
    }
  }
  view->Render();
}
