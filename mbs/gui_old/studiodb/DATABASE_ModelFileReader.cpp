// The model database file (.tvd): reader. It is positional: each value is found behind the next
// colon and read with the conversion of its line; keys are not compared. Texts (names, paths,
// modes) are read to the end of their line, so blanks inside them survive. Problems are reported
// through the messages and make the load fail; the elements of complete blocks stay.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "DATABASE.h"
#include "StudioTextFile.h"

// Both functions are defined beside the writer and declared here by hand. A change to their
// parameters must be repeated in these lines, or the calls below no longer link.
std::string StudioBaseName(const std::string& path);
std::string StudioDirectoryOf(const std::string& path);

namespace {

// Upper limit for the block word taken from a "$" line, so that a damaged file cannot put an
// endless word into the messages.
constexpr std::size_t kMaxBlockWord = 1023;

// Turns backslashes into slashes, for example "data\gear.stl" into "data/gear.stl", since a
// backslash does not separate folders on the platform this code runs on.
std::string slashes(std::string path) {
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

std::string executablePath() {
  char buffer[4096];
  // readlink does not end its result with a null character, so the string is built from the
  // returned length. A failure gives -1 and thereby an empty path.
  const ssize_t length = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
  return length > 0 ? std::string(buffer, static_cast<std::size_t>(length)) : std::string();
}

// Tells whether the file can be opened, nothing about its content.
bool fileReadable(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f != nullptr) std::fclose(f);
  return f != nullptr;
}

}  // namespace

// The values of one block: each call takes the next line that holds a colon and converts what
// follows it. A block cut by the end of the file or by the next block word is marked broken.
class TvdBlock {
 public:
  // The reader, file name, messages and failure flag are held by reference and must outlive the
  // block; the word is copied, so a temporary string may be passed for it.
  TvdBlock(StudioLineReader& in, const std::string& file, const std::string& word,
           StudioMessages& messages, bool& failed)
      : in_(in), file_(file), word_(word), messages_(messages), failed_(failed) {}

  // True once the block has been cut short. A value that merely fails to convert does not set it:
  // such a block is still added, with the old value in that field, while the load as a whole
  // reports failure.
  bool broken() const { return broken_; }

  // text after the colon with its one separating blank dropped
  bool Value(const char* key, std::string& value) {
    // After a break no further line is consumed. The Read...Block methods can therefore call
    // straight through all their values and test broken() once at the end, without eating lines of
    // the next block.
    if (broken_) return false;
    std::string line;
    while (in_.NextLine(line)) {
      if (in_.lastLineBinary()) {
        Report("holds binary data in line " + std::to_string(in_.lineNumber()));
        broken_ = true;
        return false;
      }
      const std::size_t first = line.find_first_not_of(" \t");
      if (first != std::string::npos && line[first] == '$') {
        // A "$" line belongs to the next block. It is put back so that the loop in
        // LoadModelDatabase finds it and reads that block normally.
        in_.PutBack(line);
        break;
      }
      const std::size_t colon = line.find(':');
      // Lines without a colon, such as blank ones, are passed over and do not count as a value.
      if (colon == std::string::npos) continue;
      // A last line without a line end may have lost part of its value: "mass: 12" could be the
      // start of "mass: 125.0". It is refused, not taken as 12.
      if (in_.lastLineUnended()) return Cut();
      if (in_.lastLineCut())
        Report("line " + std::to_string(in_.lineNumber()) + " is longer than " +
               std::to_string(StudioLineReader::kMaxLine) + " characters; its rest is passed over");
      // The first colon splits the line, so later ones stay in the value: "name: a:b" gives "a:b".
      // Just one blank is dropped, and "name:  x" keeps its second one.
      value = line.substr(colon + 1);
      if (!value.empty() && value[0] == ' ') value.erase(0, 1);
      return true;
    }
    // Reached at the end of the file or at the next "$" line, with the wanted value still
    // outstanding.
    Report("the block $" + word_ + " ends before its line \"" + key + "\"; the block is left out");
    broken_ = true;
    return false;
  }

  // the next line as it stands (lines without a key)
  bool RawLine(std::string& line) {
    if (broken_) return false;
    if (in_.NextLine(line) && !in_.lastLineBinary()) {
      const std::size_t first = line.find_first_not_of(" \t");
      // A blank line is accepted as an empty name, while a "$" line counts as the next block. For
      // a line without a line end Cut marks the block broken and returns false, which becomes the
      // result.
      if (first == std::string::npos || line[first] != '$') return !in_.lastLineUnended() || Cut();
      in_.PutBack(line);
    }
    Report("the block $" + word_ + " ends before all its measure names; the block is left out");
    broken_ = true;
    return false;
  }

  // The target changes only if a line was found; otherwise it keeps the value it came with. The
  // other typed readers below follow the same rule, so the record's initial values act as
  // defaults.
  void Text(const char* key, std::string& target) {
    std::string value;
    if (Value(key, value)) target = value;
  }
  // a relative path is read against the file's folder unless `resolved` is false
  void Path(const char* key, std::string& target, bool resolved = true) {
    std::string value;
    if (!Value(key, value)) return;
    // Separators are unified before the path is resolved, so that paths written with backslashes
    // are handled like the others.
    target = slashes(value);
    if (resolved) target = StudioResolvePath(target, StudioDirectoryOf(file_));
  }
  // blanks, tabs and line ends are removed
  void Expression(const char* key, std::string& target) {
    std::string value;
    if (!Value(key, value)) return;
    // For example "2 * sin( t )" becomes "2*sin(t)".
    value.erase(
        std::remove_if(value.begin(), value.end(), [](char c) { return c == ' ' || c == '\t'; }),
        value.end());
    target = value;
  }
  // Reads count numbers separated by commas; count may be at most 3, the size of the local buffer.
  // What follows the last number is not examined.
  void Numbers(const char* key, double* target, int count) {
    std::string value;
    if (!Value(key, value)) return;
    const char* p = value.c_str();
    // The numbers are collected here first and copied together at the end. With "1, 2, x" the
    // third conversion fails and the target keeps all its old components, not a mix of old and
    // new.
    double parsed[3];
    for (int i = 0; i < count; ++i) {
      char* end = nullptr;
      parsed[i] = std::strtod(p, &end);
      // end == p means that no number was found. The finite test refuses "inf" and "nan", which
      // strtod accepts, and also overflow such as 1e400, which it returns as infinity.
      if (end == p || !std::isfinite(parsed[i])) return BadValue(key, value);
      p = end;
      while (*p == ' ' || *p == '\t') ++p;
      if (i + 1 < count) {
        if (*p != ',') return BadValue(key, value);
        ++p;
      }
    }
    std::copy(parsed, parsed + count, target);
  }
  void Number(const char* key, double& target) { Numbers(key, &target, 1); }
  // base 10, or 0 for the "%i" lines (leading 0 octal, 0x hexadecimal)
  bool Integer(const char* key, long& target, int base = 10) {
    std::string value;
    if (!Value(key, value)) return false;
    char* end = nullptr;
    errno = 0;
    // strtol stops at the first character that does not fit, so the rest is checked afterwards:
    // "12 " is accepted, "12x" is not. With base 0, "010" is 8 and "0x1F" is 31.
    const long parsed = std::strtol(value.c_str(), &end, base);
    // a whole number only: "0.5" or "1e400" is no integer
    const bool whole = end != value.c_str() &&
                       value.find_first_not_of(" \t", end - value.c_str()) == std::string::npos;
    // long may be wider than int. The INT_MIN to INT_MAX check makes the narrowing casts in Int
    // and Count lossless.
    if (!whole || errno == ERANGE || parsed < INT_MIN || parsed > INT_MAX) {
      BadValue(key, value);
      return false;
    }
    target = parsed;
    return true;
  }
  void Int(const char* key, int& target, int base = 10) {
    long value = 0;
    if (Integer(key, value, base)) target = static_cast<int>(value);
  }
  // any non-zero value sets the flag, or only 1 where onlyOne is set
  void Flag(const char* key, bool& target, bool onlyOne, int base = 10) {
    long value = 0;
    // A stored 2 sets the flag without onlyOne and clears it with onlyOne. A line that is no
    // integer leaves the flag alone.
    if (Integer(key, value, base)) target = onlyOne ? value == 1 : value != 0;
  }
  // counts: negative values are 0
  void Count(const char* key, unsigned& target, int base = 10) {
    long value = 0;
    if (Integer(key, value, base)) target = value < 0 ? 0u : static_cast<unsigned>(value);
  }
  void Colour(const char* key, StudioColour& target) {
    std::string value;
    if (!Value(key, value)) return;
    int c[4];
    char extra = 0;
    // The trailing %c catches anything left over, so the result is 4 only for exactly four
    // numbers: "255 0 0" gives 3 and "255 0 0 128 x" gives 5, and both are refused.
    if (std::sscanf(value.c_str(), "%d %d %d %d %c", &c[0], &c[1], &c[2], &c[3], &extra) != 4)
      return BadValue(key, value);
    // Parts out of range are pulled in, not refused: 300 becomes 255 and -5 becomes 0.
    for (int& part : c) part = std::clamp(part, 0, 255);
    target = StudioColour{c[0], c[1], c[2], c[3], true};
  }

  // Shows the problem and makes the whole load count as failed, but does not break the block;
  // callers that give up set broken_ themselves. The text is completed with "!", so it is passed
  // without a final mark.
  void Report(const std::string& problem) {
    messages_.Show("The model database file >>" + file_ + "<< " + problem + "!",
                   "Error while reading:");
    failed_ = true;
  }

 private:
  // the writer ends every line, so a value line without a line end was cut
  bool Cut() {
    // Returns false so that callers can mark the block and leave in one statement, as in "return
    // Cut()".
    Report("ends inside the block $" + word_ + " in line " + std::to_string(in_.lineNumber()) +
           ", which has no line end; the block is left out");
    broken_ = true;
    return false;
  }
  // Leaves broken_ unset on purpose of the reading order: the line has been consumed, so the
  // following values are still in step.
  void BadValue(const char* key, const std::string& value) {
    Report("holds \"" + value + "\" in line " + std::to_string(in_.lineNumber()) +
           ", which is no value for \"" + key + "\" of the block $" + word_);
  }

  StudioLineReader& in_;
  // A reference, which is why TV_BLOCK passes the member loadPath and not a temporary.
  const std::string& file_;
  std::string word_;
  StudioMessages& messages_;
  bool& failed_;
  bool broken_ = false;
};

// Declares the local block reader b. It uses a variable named in and the members loadPath,
// messages and loadFailed, so it works only inside DATABASE methods, once per scope.
#define TV_BLOCK(word) TvdBlock b(in, loadPath, word, *messages, loadFailed)

// NOLINTNEXTLINE(performance-unnecessary-value-param): a copy, callers pass modelPath
bool DATABASE::LoadModelDatabase(std::string path) {
  // A file that cannot be opened returns before any member is touched, so the current model keeps
  // its path and names.
  std::FILE* file = std::fopen(path.c_str(), "r");
  if (file == nullptr) {
    messages->Show("Unable to open selected file >>" + path + "<< !", "Error while opening:");
    return false;
  }
  // Set before the first block is read, because the block readers resolve mesh and mode files
  // against modelDirectory.
  modelDirectory = StudioDirectoryOf(path);
  modelPath = path;
  solverInputBaseName = StudioBaseName(path);
  analysisName = solverInputBaseName;

  // loadPath and loadFailed are the members that TV_BLOCK binds, so they must be set before the
  // first block reader is made. markerSizesStored goes back to false here and becomes true when a
  // complete settings block has been read.
  loadPath = path;
  loadFailed = false;
  markerSizesStored = false;
  StudioLineReader in(file);
  std::string line;
  bool stopped = false;
  while (!stopped && in.NextLine(line)) {
    const std::size_t first = line.find_first_not_of(" \t");
    if (in.lastLineBinary()) {
      // A block reader with an empty word is made here just to use its Report.
      TV_BLOCK("");
      b.Report("holds binary data in line " + std::to_string(in.lineNumber()) +
               "; reading stopped");
      stopped = true;
      break;
    }
    // Blank lines separate the blocks and carry nothing.
    if (first == std::string::npos) continue;
    // For example a surplus line behind the last value of a block. Reading goes on with the next
    // line, but Report has already made the load count as failed.
    if (line[first] != '$') {
      TV_BLOCK("");
      b.Report("holds text outside a block in line " + std::to_string(in.lineNumber()) +
               "; it is passed over");
      continue;
    }
    // "$RIGID_BODY:" becomes "RIGID_BODY:"; anything after a blank or tab is ignored.
    std::string word = line.substr(first + 1);
    word = word.substr(0, word.find_first_of(" \t"));
    if (word.size() > kMaxBlockWord) word.resize(kMaxBlockWord);
    // Searches for a part of the word, so the colon at its end need not be matched. A new block
    // word must not contain one that is tested earlier, or the earlier branch takes it.
    auto has = [&word](const char* part) { return word.find(part) != std::string::npos; };
    if (has("RIGID_BODY"))
      ReadRigidBodyBlock(in);
    else if (has("FLEX_BODY"))
      ReadFlexBodyBlock(in);
    else if (has("CONSTRAINT"))
      ReadConstraintBlock(in);
    else if (has("GEAR"))
      ReadGearBlock(in);
    else if (has("MOTION"))
      ReadMotionBlock(in);
    else if (has("FORCE_ExternalSubroutine") || has("FORCE_GenericForce") ||
             has("FORCE_GenericTorque") || has("FORCE_TireForce") || has("FORCE_ContactForce"))
      ReadForceBlock(word, in);
    else if (has("DATAOBJECT_SPLINE_1D") || has("DATAOBJECT_PARAMETER"))
      ReadDataObjectBlock(word, in);
    else if (has("MEASURE"))
      ReadMeasureBlock(in);
    else if (has("SOLVER"))
      ReadSolverBlock(in);
    else if (has("SETTINGS"))
      ReadSettingsBlock(in);
    else {
      TV_BLOCK(word);
      b.Report("holds the unknown block $" + word + " in line " + std::to_string(in.lineNumber()) +
               "; reading stopped there");
      // Elements read so far stay in the model, but the marker and camera updates behind the loop
      // are skipped.
      stopped = true;
    }
  }
  // NextLine returning false does not tell the end of the file from a read error. The stream's
  // error flag does, and it must be asked before fclose.
  if (std::ferror(file)) {
    TV_BLOCK("");
    b.Report("could not be read to its end");
  }
  std::fclose(file);
  if (!stopped) {
    // These steps wait for the end of the file because they concern all elements together, and the
    // settings block that carries the icon scales is written last.
    FitMarkerSizes();
    RefreshConstraintMarkers();
    RefreshForceMarkers();
    view->ResetCamera();
    view->Render();
  }
  // False does not mean that nothing was loaded: complete blocks are in the model even when a
  // problem was reported.
  return !loadFailed;
}

// Reads one rigid body in the order of the writer's lines. The record is filled locally and
// reaches the view and the list only if the block was complete.
void DATABASE::ReadRigidBodyBlock(StudioLineReader& in) {
  TV_BLOCK("RIGID_BODY:");
  RigidBodyRecord r;
  // These diagonal entries are zero before the axis lines are read. Numbers replaces a vector only
  // when all three of its components convert.
  r.xAxis[0] = r.yAxis[1] = r.zAxis[2] = 0;
  r.i1Axis[0] = r.i2Axis[1] = r.i3Axis[2] = 0;
  b.Text("name", r.name);
  std::string geometry;
  // Read as text, not with Path, because the value may be a shape word that must not be resolved
  // as a file name.
  b.Text("geometry", geometry);
  const bool isMesh = StudioIsMeshGeometry(geometry);
  if (isMesh) {
    r.geometry = StudioResolvePath(slashes(geometry), modelDirectory);
  } else {
    // a shape word with its numbers, each written again with six decimals
    const std::string word = geometry.substr(0, geometry.find_first_of(" \t"));
    const char* shapes[] = {"Sphere", "Cylinder", "Cone", "Box"};
    // How many numbers belong to each shape, in the order of the array above; the two arrays must
    // be kept in step.
    const int numberCount[] = {1, 2, 2, 3};
    int count = -1;
    for (int i = 0; i < 4 && count < 0; ++i)
      if (geometry.compare(0, std::strlen(shapes[i]), shapes[i]) == 0) count = numberCount[i];
    if (count < 0) {
      // A word that matches no shape is kept exactly as it was read.
      r.geometry = geometry;
    } else {
      r.geometry = word;
      // Goes on behind the word; strtod skips the blanks in front of each number. "Box 1 2.5 3"
      // becomes "Box 1.000000 2.500000 3.000000".
      const char* p = geometry.c_str() + word.size();
      for (int i = 0; i < count; ++i) {
        char* end = nullptr;
        const double value = std::strtod(p, &end);
        // Fewer numbers than expected end the loop quietly: "Box 1 2" becomes "Box 1.000000
        // 2.000000".
        if (end == p) break;
        if (!std::isfinite(value)) {
          b.Report("holds the shape \"" + geometry + "\", whose numbers must be finite");
          break;
        }
        p = end;
        char number[64];
        std::snprintf(number, sizeof(number), " %lf", value);
        r.geometry += number;
      }
    }
  }
  b.Numbers("position", r.position, 3);
  b.Numbers("x_axis", r.xAxis, 3);
  b.Numbers("y_axis", r.yAxis, 3);
  b.Numbers("z_axis", r.zAxis, 3);
  b.Colour("color", r.color);
  b.Int("transparency", r.transparency);
  b.Numbers("initial velocity", r.initialVelocity, 3);
  b.Numbers("initial omega", r.initialOmega, 3);
  b.Flag("consider vel inertia forces", r.considerVelInertiaForces, false);
  b.Number("mass", r.mass);
  b.Numbers("COG", r.cog, 3);
  b.Numbers("inertia", r.inertia, 3);
  b.Numbers("i1_axis", r.i1Axis, 3);
  b.Numbers("i2_axis", r.i2Axis, 3);
  b.Numbers("i3_axis", r.i3Axis, 3);
  // Nothing has been drawn or added yet, so a broken block leaves no trace in the view or the
  // list. The mesh message below goes directly to messages, not through Report, so a missing mesh
  // does not make the load fail.
  if (b.broken()) return;
  // the body and its data stay; the view draws a placeholder for the mesh
  if (isMesh && !fileReadable(r.geometry))
    messages->Show("Unable to open the mesh file >>" + r.geometry + "<< of the body " + r.name +
                       "! The body is kept with all its data and drawn as a placeholder box.",
                   "Error while opening:");
  view->BuildRigidBody(r);
  view->Render();
  AddRigidBody(r);
}

void DATABASE::ReadFlexBodyBlock(StudioLineReader& in) {
  TV_BLOCK("FLEX_BODY:");
  std::string name, mtx, mesh, nodes;
  b.Text("name", name);
  // The paths are read unresolved because those beginning with "../" follow the program's own
  // rule, which has to see the original text first.
  b.Path("mtx", mtx, false);
  b.Path("mesh", mesh, false);
  // Owned by this method until AddFlexibleBody takes the pointer; the early return for a broken
  // block must delete it.
  FlexibleBodyModel* body = new FlexibleBodyModel(name);
  // "../" is the program's rule; other relative paths are read against the file's folder
  const std::string program = executablePath();
  // This must run before StudioResolvePath, which would otherwise tie a "../" path to the folder
  // of the model file.
  ResolveProgramRelativePath(mtx, program);
  ResolveProgramRelativePath(mesh, program);
  mtx = StudioResolvePath(mtx, modelDirectory);
  mesh = StudioResolvePath(mesh, modelDirectory);
  // Missing modes make the load fail, yet the body is still read and added. The result of the mesh
  // import is not used, so a missing mesh gives messages only.
  if (!b.broken() && !flexImport->ImportModes(*body, mtx, *messages)) loadFailed = true;
  if (!b.broken()) flexImport->ImportMeshFaces(*body, mesh, *messages);
  b.Numbers("position", body->position, 3);
  b.Numbers("x_axis", body->xAxis, 3);
  b.Numbers("y_axis", body->yAxis, 3);
  b.Numbers("z_axis", body->zAxis, 3);
  // The displayed frame starts out equal to the stored one. It is copied after the four lines
  // above have been read and before UpdatePose is called.
  std::copy(body->position, body->position + 3, body->displayPosition);
  std::copy(body->xAxis, body->xAxis + 3, body->displayXAxis);
  std::copy(body->yAxis, body->yAxis + 3, body->displayYAxis);
  std::copy(body->zAxis, body->zAxis + 3, body->displayZAxis);
  // Starts from the body's present colour, so an unusable colour line leaves that in place when
  // SetColour is called below.
  StudioColour colour = body->color;
  b.Colour("color", colour);
  b.Int("transparency", body->transparency);
  b.Flag("show as wireframe", body->showAsWireframe, false);
  b.Flag("use fast formulation", body->useFastFormulation, false);
  b.Flag("use quadratic terms", body->useQuadraticTerms, false);
  std::string rawNodes;
  // Puts back the blank that Value dropped; ParseInterfaceNodes ignores blanks in front of the
  // first label.
  if (b.Value("int_nodes", rawNodes)) nodes = " " + rawNodes;
  b.Number("max deformation [mm]", body->maxDeformation);
  b.Number("deformation_scale", body->deformationScale);
  b.Number("modal_damping", body->modalDamping);
  if (b.broken()) {
    delete body;
    return;
  }
  flexImport->UpdatePose(*body);
  flexImport->SetColour(*body, colour);
  flexImport->ApplyLook(*body);
  // Needs the modes import to have run, since hasModalData decides whether the text is turned into
  // labels or kept as text.
  flexImport->ParseInterfaceNodes(*body, nodes);
  flexImport->Show(*body);
  AddFlexibleBody(body);
}

void DATABASE::ReadConstraintBlock(StudioLineReader& in) {
  TV_BLOCK("CONSTRAINT:");
  ConstraintRecord r;
  r.xAxis[0] = r.yAxis[1] = r.zAxis[2] = 0;
  b.Text("name", r.name);
  b.Text("body1", r.body1);
  b.Text("body2", r.body2);
  b.Flag("dx", r.dx, false);
  b.Flag("dy", r.dy, false);
  b.Flag("dz", r.dz, false);
  b.Flag("ax", r.ax, false);
  b.Flag("ay", r.ay, false);
  b.Flag("az", r.az, false);
  b.Numbers("position", r.position, 3);
  // Expects the int_node line under the same condition as the writer. The flexible bodies must
  // already be loaded for this, which the block order of the file ensures.
  if (IsFlexibleBody(r.body2)) b.Int("int_node", r.intNode);
  b.Numbers("x_axis", r.xAxis, 3);
  b.Numbers("y_axis", r.yAxis, 3);
  b.Numbers("z_axis", r.zAxis, 3);
  if (b.broken()) return;
  // The marker is made after the check for a broken block, so no marker is left without a
  // constraint. It is stored in the record before the record is added.
  r.markerActor = view->CreateAxesMarker();
  PlaceConstraintMarker(*view, constraintIconScale, r);
  AddConstraint(r);
}

void DATABASE::ReadGearBlock(StudioLineReader& in) {
  TV_BLOCK("GEAR:");
  GearRecord r;
  b.Text("name", r.name);
  b.Text("body1", r.body1);
  b.Text("body2", r.body2);
  b.Numbers("positionBody1", r.positionBody1, 3);
  b.Numbers("positionBody2", r.positionBody2, 3);
  b.Numbers("RotVectorBody1", r.rotVectorBody1, 3);
  b.Numbers("RotVectorBody2", r.rotVectorBody2, 3);
  // Reads two numbers here, not three; gearRatio is a pair.
  b.Numbers("GearRatio", r.gearRatio, 2);
  if (b.broken()) return;
  r.markerActor = view->CreateAxesMarker();
  AddGear(r);
}

void DATABASE::ReadMotionBlock(StudioLineReader& in) {
  TV_BLOCK("MOTION:");
  MotionRecord r;
  b.Text("name", r.name);
  b.Text("body1", r.body1);
  b.Text("body2", r.body2);
  b.Numbers("PointOfApplication_Body1", r.pointOfApplicationBody1, 3);
  b.Numbers("PointOfApplication_Body2", r.pointOfApplicationBody2, 3);
  b.Text("measure", r.measure);
  b.Expression("MotionExpression", r.motionExpression);
  b.Number("ActivationPeriod", r.activationPeriod);
  if (!b.broken()) AddMotion(r);
}

void DATABASE::ReadForceBlock(const std::string& word, StudioLineReader& in) {
  // The word arrives with its colon, for example "FORCE_TireForce:", and is used in the messages
  // of this block.
  TV_BLOCK(word);
  auto has = [&word](const char* part) { return word.find(part) != std::string::npos; };
  if (has("FORCE_ExternalSubroutine")) {
    ExtSubForceRecord r;
    b.Text("name", r.name);
    b.Text("body1", r.body1);
    b.Text("body2", r.body2);
    b.Numbers("PointOfApplication_Body1", r.pointOfApplicationBody1, 3);
    b.Numbers("PointOfApplication_Body2", r.pointOfApplicationBody2, 3);
    b.Text("mode", r.mode);
    b.Path("path2dll", r.path2dll);
    b.Flag("IsPath2ParUsed", r.isPath2ParUsed, false);
    // The path line is there only if the flag is set, as in the writer.
    if (r.isPath2ParUsed) b.Path("path2par", r.path2par);
    unsigned count = 0;
    b.Count("numofmea", count, 0);
    // names past the slots are read and dropped, so the lines stay in step
    std::string name;
    // RawLine returns false once the block is broken, which ends the loop at once even if the file
    // claims a huge count.
    for (unsigned i = 0; i < count && b.RawLine(name); ++i)
      if (i < ExtSubForceRecord::kMeasureSlots) r.measureNames[i] = name;
    // The force is still added with the names that fit, but the load counts as failed.
    if (count > ExtSubForceRecord::kMeasureSlots)
      b.Report("holds " + std::to_string(count) + " measure names for the force " + r.name +
               "; the first " + std::to_string(ExtSubForceRecord::kMeasureSlots) + " are kept");
    r.numofmea = std::min(count, ExtSubForceRecord::kMeasureSlots);
    if (b.broken()) return;
    r.markerActor = view->CreateForceMarker();
    view->Render();
    AddExtSubForce(r);
  } else if (has("FORCE_GenericForce")) {
    GenericForceRecord r;
    b.Text("name", r.name);
    b.Text("body1", r.body1);
    b.Text("body2", r.body2);
    b.Numbers("PointOfApplication_Body1", r.pointOfApplicationBody1, 3);
    b.Numbers("PointOfApplication_Body2", r.pointOfApplicationBody2, 3);
    b.Text("mode", r.mode);
    b.Numbers("direction", r.direction, 3);
    b.Expression("ForceExpression", r.forceExpression);
    if (b.broken()) return;
    r.markerActor = view->CreateForceMarker();
    view->Render();
    AddGenericForce(r);
  } else if (has("FORCE_GenericTorque")) {
    GenericTorqueRecord r;
    b.Text("name", r.name);
    b.Text("body1", r.body1);
    b.Text("body2", r.body2);
    b.Text("mode", r.mode);
    b.Numbers("direction", r.direction, 3);
    b.Expression("TorqueExpression", r.torqueExpression);
    if (b.broken()) return;
    r.markerActor = view->CreateForceMarker();
    view->Render();
    AddGenericTorque(r);
  } else if (has("FORCE_TireForce")) {
    TireForceRecord r;
    b.Text("name", r.name);
    b.Text("body1", r.body1);
    b.Path("path2par", r.path2par);
    b.Text("unit", r.unit);
    if (b.broken()) return;
    r.markerActor = view->CreateForceMarker();
    view->Render();
    AddTireForce(r);
  } else {
    // LoadModelDatabase calls this method for five force words; with the four above ruled out,
    // this is the contact force.
    ContactForceRecord r;
    b.Text("name", r.name);
    b.Text("body1", r.body1);
    b.Text("body2", r.body2);
    int task = 0;
    b.Int("Task", task);
    r.task = ContactTaskText(task);
    b.Flag("IsNumericJacobiRequired", r.isNumericJacobiRequired, true);
    b.Number("MaxPenetration", r.maxPenetration);
    b.Number("DampingCompression", r.dampingCompression);
    b.Number("DampingExpansion", r.dampingExpansion);
    // -1 matches neither case below, so an unreadable line or a number other than 0 and 1 leaves
    // the record's own text in place.
    int transition = -1;
    b.Int("ModeOfDampingTransition", transition);
    if (transition == 1) r.modeOfDampingTransition = "Linear transition";
    if (transition == 0) r.modeOfDampingTransition = "No transition";
    b.Number("DepthOfDampingTransition", r.depthOfDampingTransition);
    b.Number("SlidingFrictionCoeff", r.slidingFrictionCoeff);
    b.Number("FrictionRegularizationVelocity", r.frictionRegularizationVelocity);
    b.Path("Path2ContactSurface1", r.path2ContactSurface1);
    b.Number("YoungsModulus1", r.youngsModulus1);
    b.Number("PoissonsRatio1", r.poissonsRatio1);
    b.Number("LayerThickness1", r.layerThickness1);
    b.Path("Path2ContactSurface2", r.path2ContactSurface2);
    b.Number("YoungsModulus2", r.youngsModulus2);
    b.Number("PoissonsRatio2", r.poissonsRatio2);
    b.Number("LayerThickness2", r.layerThickness2);
    if (b.broken()) return;
    r.markerActor = view->CreateForceMarker();
    view->Render();
    AddContactForce(r);
  }
}

// The caller passes spline and parameter words, so whatever is not a spline is read as a
// parameter.
void DATABASE::ReadDataObjectBlock(const std::string& word, StudioLineReader& in) {
  TV_BLOCK(word);
  if (word.find("DATAOBJECT_SPLINE_1D") != std::string::npos) {
    SplineRecord r;
    b.Text("name", r.name);
    b.Path("PathToSplineData", r.pathToSplineData);
    b.Count("NumberOfHeaderLines", r.numberOfHeaderLines);
    b.Count("ColumnXData", r.columnXData);
    b.Count("ColumnYData", r.columnYData);
    if (!b.broken()) AddSpline(r);
  } else {
    ParameterRecord r;
    b.Text("name", r.name);
    b.Number("InitialValue", r.initialValue);
    if (!b.broken()) AddParameter(r);
  }
}

void DATABASE::ReadMeasureBlock(StudioLineReader& in) {
  TV_BLOCK("MEASURE:");
  MeasureRecord r;
  b.Text("name", r.name);
  b.Text("body1", r.body1);
  b.Text("body2", r.body2);
  b.Text("type", r.type);
  // The same cases as in the writer. A type not listed reads no further lines and the measure is
  // added with what it has.
  if (r.type == "displacement" || r.type == "velocity" || r.type == "acceleration") {
    b.Int("component", r.component);
    b.Numbers("location_body1", r.locationBody1, 3);
    b.Numbers("location_body2", r.locationBody2, 3);
    b.Flag("use_initial_value", r.useInitialValue, true);
  } else if (r.type == "angle" || r.type == "angular velocity") {
    b.Numbers("vector_body1", r.vectorBody1, 3);
    b.Numbers("vector1_body2", r.vector1Body2, 3);
    b.Numbers("vector2_body2", r.vector2Body2, 3);
    b.Flag("use_initial_value", r.useInitialValue, true);
    // The file has no component line for these two types, so the value is set here.
    r.component = 4;
  } else if (r.type == "euler parameter" || r.type == "time der. euler parameter") {
    b.Int("EulerParameterIndex", r.eulerParameterIndex);
  }
  if (!b.broken()) AddMeasure(r);
}

// Unlike the element blocks, this one reads straight into the model's members. Values read before
// a break or a bad line therefore stay in effect.
void DATABASE::ReadSolverBlock(StudioLineReader& in) {
  TV_BLOCK("SOLVER:");
  // Read to consume its line and then dropped; the writer always stores 0.
  double begin = 0;
  b.Number("SimulationTimeBegin", begin);
  b.Number("SimulationTimeEnd", SimulationTimeEnd);
  b.Number("OutputTimeBegin", OutputTimeBegin);
  b.Number("OutputTimeStepSize", OutputTimeStepSize);
  b.Number("SimulationMinTimeStep", SimulationMinTimeStep);
  b.Number("SimulationMaxTimeStep", SimulationMaxTimeStep);
  b.Flag("isExactOutputTimeEnforced", isExactOutputTimeEnforced, true, 0);
  b.Flag("WriteConstraintForceResultFile", WriteConstraintForceResultFile, true, 0);
  b.Flag("WriteForceResultFile", WriteForceResultFile, true, 0);
  b.Flag("WriteStateResultFile", WriteStateResultFile, true, 0);
  b.Flag("WriteVelocityResultFile", WriteVelocityResultFile, true, 0);
  b.Flag("WriteAccelerationResultFile", WriteAccelerationResultFile, true, 0);
  b.Flag("WriteExtConstraintLagrangeResultFile", WriteExtConstraintLagrangeResultFile, true, 0);
  b.Flag("WriteMeasureResultFile", WriteMeasureResultFile, true, 0);
  b.Int("DebugLevel", DebugLevel);
  b.Number("DebugTimeBegin", DebugTimeBegin);
  b.Number("DebugTimeEnd", DebugTimeEnd);
  b.Flag("useSimTimeInterval", useSimTimeInterval, true, 0);
  b.Flag("IsInitialPositionFromFileUsed", IsInitialPositionFromFileUsed, true, 0);
  if (IsInitialPositionFromFileUsed)
    b.Path("UsePositionIniConditionsFromFile", UsePositionIniConditionsFromFile);
  b.Flag("IsInitialVelocityFromFileUsed", IsInitialVelocityFromFileUsed, true, 0);
  if (IsInitialVelocityFromFileUsed)
    b.Path("UseVelocityIniConditionsFromFile", UseVelocityIniConditionsFromFile);
  // A broken block must end here. Going on would take the next line from the file directly, past
  // the check that b makes.
  if (b.broken()) return;
  // the key of the next line tells the analysis kind
  std::string line;
  while (in.NextLine(line) && line.find_first_not_of(" \t") == std::string::npos) {
  }
  // Just the part before the colon is searched, so a value that happens to contain "Mode" or
  // "Alpha" does not decide the kind.
  const std::string key = line.substr(0, line.find(':'));
  if (key.find("Alpha") != std::string::npos) {
    // The line was read only to look at its key. It is put back so that b can take its value in
    // the normal way.
    in.PutBack(line);
    analysisType = 0;
    b.Number("Alpha", Alpha);
    // Read as long and clamped to 0 to INT_MAX below, so -3 becomes 0 and a number too large for
    // int becomes INT_MAX.
    long iterations[2] = {MaxNumberOfInnerIterations[0], MaxNumberOfInnerIterations[1]};
    std::string value;
    if (b.Value("MaxNumberOfInnerIterations", value)) {
      int used = -1;
      // %n stores how many characters were used, trailing blanks included, and is not counted in
      // the result. "5, 3" uses all 4 characters; "5, 3x" uses 4 of 5 and is refused, leaving both
      // limits as they were.
      if (std::sscanf(value.c_str(), "%ld , %ld %n", &iterations[0], &iterations[1], &used) == 2 &&
          used == static_cast<int>(value.size())) {
        MaxNumberOfInnerIterations[0] =
            static_cast<int>(std::clamp(iterations[0], 0L, long(INT_MAX)));
        MaxNumberOfInnerIterations[1] =
            static_cast<int>(std::clamp(iterations[1], 0L, long(INT_MAX)));
      } else {
        b.Report("holds \"" + value + "\", which is no value for \"MaxNumberOfInnerIterations\"");
      }
    }
    b.Number("GlobalErrorTolerance", GlobalErrorTolerance);
    b.Flag("ModifyNewmark", ModifyNewmark, true, 0);
    b.Int("MaxNumOfTimeStepsUsingSameFactorizedJacobian",
          MaxNumOfTimeStepsUsingSameFactorizedJacobian);
    b.Flag("UsePardisoScalingAndMatching", UsePardisoScalingAndMatching, true, 0);
  } else if (key.find("Mode") != std::string::npos) {
    in.PutBack(line);
    analysisType = 1;
    std::string mode;
    b.Text("Mode", mode);
    // If neither word is found, Mode keeps its earlier value.
    if (mode.find("svd") != std::string::npos)
      Mode = 0;
    else if (mode.find("pardiso") != std::string::npos)
      Mode = 1;
    b.Number("EpsForNormOfForceResiduum", EpsForNormOfForceResiduum);
    b.Number("EpsForNormOfConstraintResiduum", EpsForNormOfConstraintResiduum);
    b.Int("MaxNumberOfIterations", MaxNumberOfIterations);
    b.Int("MaxNumberOfStepSizeReductions", MaxNumberOfStepSizeReductions);
  } else {
    // The line may be the "$" line of the next block, which would be lost if it were not put back.
    if (!line.empty()) in.PutBack(line);
    b.Report("names no analysis kind (\"Alpha\" or \"Mode\") in its solver block");
  }
}

// Reads straight into the members, like the solver block, and applies the settings to the view
// once all required lines are there.
void DATABASE::ReadSettingsBlock(StudioLineReader& in) {
  TV_BLOCK("SETTINGS:");
  b.Colour("background color", backgroundColor);
  b.Int("bounding mode", boundingMode);
  // The mode just read decides which lines follow, exactly as in the writer.
  if (boundingMode == 1) b.Numbers("box dim", boxDim, 3);
  if (boundingMode == 2) {
    b.Path("STL file", stlFile);
    b.Colour("color", color);
    b.Number("transparency", transparency);
  }
  b.Number("COG marker scale", cogMarkerScale);
  b.Number("constraint icon scale", constraintIconScale);
  b.Number("force icon scale", forceIconScale);
  b.Numbers("gravity_vector", gravityVector, 3);
  if (b.broken()) return;
  markerSizesStored = true;
  // the end of the gravity run-in is the optional last line
  endOfActivationPeriod = 0;
  std::string line;
  while (in.NextLine(line) && line.find_first_not_of(" \t") == std::string::npos) line.clear();
  // The loop above clears blank lines, so a line that is not empty has a visible first character.
  // If that is not "E" the line belongs to something else and goes back to the main loop.
  if (!line.empty() && line[line.find_first_not_of(" \t")] == 'E') {
    in.PutBack(line);
    b.Number("End of activation period", endOfActivationPeriod);
  } else if (!line.empty()) {
    in.PutBack(line);
  }
  view->SetViewBackground(backgroundColor);
  view->ShowGravityArrow(gravityVector);
  // The geometry and markers are redone here because constraint markers read earlier were placed
  // with the icon scale in force before this block.
  UpdateBoundingGeometry();
  RefreshConstraintMarkers();
  RefreshForceMarkers();
  view->Render();
}

// ---- the plain flexible-body import ----

bool FlexibleBodyImport::ImportModes(FlexibleBodyModel& body, const std::string& path,
                                     StudioMessages& messages) {
  if (path == body.mtx) return true;
  // Stored before the file is tested, so the path survives a failed import and is written again on
  // saving. This version checks that the file opens and reads no modes from it.
  body.mtx = path;
  if (fileReadable(path)) return true;
  messages.Show("Import of modes failed! Please provide a valid .mtx file!", "Error!");
  return false;
}

bool FlexibleBodyImport::ImportMeshFaces(FlexibleBodyModel& body, const std::string& path,
                                         StudioMessages& messages) {
  if (path == body.mesh) return true;
  body.mesh = path;  // kept for the model file, also when it names no face list
  // A path without ".rpt" is kept but returns false without a message.
  if (path.empty() || path.find(".rpt") == std::string::npos) return false;
  if (fileReadable(path)) return true;
  messages.Show("Unable to open selected file >>" + path + "<< !", "Error while opening:");
  messages.Show("Import of mesh failed! Please provide a valid .rpt file!", "Error!");
  return false;
}

namespace {

// A label of an interface-node text: digits with an optional sign, 0 to 2^31 - 1 ("-0" is 0).
bool nodeLabel(std::string text, long long& value) {
  // Only tabs are trimmed, since the caller has already split the text at blanks.
  const std::size_t first = text.find_first_not_of('\t');
  if (first == std::string::npos) return false;
  text = text.substr(first, text.find_last_not_of('\t') - first + 1);
  std::size_t i = text[0] == '+' || text[0] == '-' ? 1 : 0;
  // A sign without digits is no label.
  if (i == text.size()) return false;
  value = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    value = value * 10 + (text[i] - '0');
    // Checked after each digit, so value never grows beyond one step past the limit and cannot
    // overflow, however long the text is.
    if (value > 2147483647LL) return false;
  }
  return text[0] != '-' || value == 0;
}

}  // namespace

void FlexibleBodyImport::ParseInterfaceNodes(FlexibleBodyModel& body, const std::string& text) {
  if (!body.hasModalData) {
    // Without modal data there are no labels to compare with. The text is kept, less its leading
    // blanks, and FormatInterfaceNodes writes it back.
    const std::size_t start = text.find_first_not_of(" \t");
    body.storedIntNodes = start == std::string::npos ? std::string() : text.substr(start);
    return;
  }
  body.intNodes.clear();
  // a range walks the labels the body holds, never the numbers between its ends
  std::vector<int> held = body.modalNodeLabels;
  // Sorted and free of duplicates, as the binary search below needs and so that one range adds a
  // label once.
  std::sort(held.begin(), held.end());
  held.erase(std::unique(held.begin(), held.end()), held.end());
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find(' ', start);
    if (end == std::string::npos) end = text.size();
    const std::string item = text.substr(start, end - start);
    start = end + 1;
    if (item.empty()) continue;
    long long first = 0, last = 0;
    const std::size_t colon = item.find(':');
    if (colon == std::string::npos) {
      // Items that are no label are dropped silently; this is how the text "no" becomes an empty
      // list.
      if (!nodeLabel(item, first)) continue;
      last = first;
    } else if (!nodeLabel(item.substr(0, colon), first) ||
               !nodeLabel(item.substr(colon + 1), last)) {
      continue;
    }
    // With held labels 1, 4, 6 and 9, the item "3:7" adds 4 and 6. A label the body does not hold
    // adds nothing, and neither does a reversed range such as "7:3".
    for (auto it = std::lower_bound(held.begin(), held.end(), first);
         it != held.end() && *it <= last; ++it)
      body.intNodes.push_back(*it);
  }
}

std::string FlexibleBodyImport::FormatInterfaceNodes(const FlexibleBodyModel& body) {
  // Returns "no" for an empty list, a text that ParseInterfaceNodes reads as no labels.
  if (!body.hasModalData) return body.storedIntNodes.empty() ? "no" : body.storedIntNodes;
  if (body.intNodes.empty()) return "no";
  // a run goes on while a label repeats the last one or is one above it; a step down starts a
  // new run, so every label of an unordered list is written
  std::string text;
  const std::vector<int>& n = body.intNodes;
  for (std::size_t i = 0; i < n.size();) {
    // j runs to the end of the run that starts at i. The list 1, 2, 3, 3, 7, 5, 6 becomes "1:3 7
    // 5:6 ". The comparison is made in long long so that adding one to the largest int does not
    // overflow.
    std::size_t j = i;
    while (j + 1 < n.size() && (n[j + 1] == n[j] || static_cast<long long>(n[j + 1]) == n[j] + 1LL))
      ++j;
    text += std::to_string(n[i]);
    // A run of one repeated label, such as 4, 4, has equal ends and is written as a single "4".
    if (n[j] > n[i]) text += ":" + std::to_string(n[j]);
    text += " ";
    i = j + 1;
  }
  return text;
}

// Sets the displayed frame back to the stored one. The copies must come before UpdatePose so that
// it works with the new frame.
void FlexibleBodyImport::ShowPlain(FlexibleBodyModel& body) {
  std::copy(body.position, body.position + 3, body.displayPosition);
  std::copy(body.xAxis, body.xAxis + 3, body.displayXAxis);
  std::copy(body.yAxis, body.yAxis + 3, body.displayYAxis);
  std::copy(body.zAxis, body.zAxis + 3, body.displayZAxis);
  UpdatePose(body);
}

void FlexibleBodyImport::SetColour(FlexibleBodyModel& body, const StudioColour& colour) {
  body.color = colour;
}
