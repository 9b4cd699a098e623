/*
 * Ties a force element to a user-written shared library and turns the loads it returns into
 * generalized forces and Jacobian blocks of rigid bodies. readKeys must come first, as it resolves
 * the paths and collects the measures; loadAndCreate then binds the entries and obtains the
 * subroutine id that later calls pass on. During evaluation the measure values go into the
 * library, and chainRule joins the load derivatives it returns with the measures' own gradients.
 * The matrix helpers map forces and torques to three translations and four Euler parameters, in
 * column-major arrays. Unloading comes last, because the bound entries point into the library.
 */
#include "MBS_ExtSubForceForms.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <exception>
#include <locale>
#include <sstream>

#include "DynamicLibrary.h"
#include "IO_DataModelBlock.h"
#include "IO_FileIO.h"
#include "MBM_DenseMatrix.h"
#include "MBM_DenseStandAloneMatrix.h"
#include "MBM_DenseSubVector.h"
#include "MBS_Body.h"
#include "MBS_EulerParameterForms.h"
#include "MBS_ExpressionForceForms.h"
#include "MBS_Force.h"
#include "MBS_GeneralBodyBodyMatrix.h"
#include "MBS_InternalModel.h"
#include "MBS_Measure.h"
#include "MBS_ModelPhysicalDofVector.h"
#include "MBS_PluginError.h"

using EP = MBS_EulerParameterForms;

namespace {

// stat follows symbolic links, so a link to a regular file passes, while a directory, a device or
// a path that stat cannot reach gives false.
bool isRegularFile(const std::string& path) {
  struct stat status;
  return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

// "name.dll" (any letter case): the library files that stand for it, "name.so" and
// "libname.so" in the same folder; otherwise path itself.
std::vector<std::string> libraryCandidates(const std::string& path) {
  // Example: "models/Tire.DLL" gives "models/Tire.so" and then "models/libTire.so". The order
  // matters, since readKeys takes the first candidate that exists.
  const std::string::size_type slash = path.find_last_of('/');
  const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  const std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
  // A file name needs more than four characters to have a suffix here, so a bare ".dll" comes back
  // unchanged instead of yielding an empty stem.
  std::string suffix = file.size() > 4 ? file.substr(file.size() - 4) : "";
  // Only the copied suffix is lowered; the stem keeps its letter case. The lambda takes unsigned
  // char because std::tolower is undefined for negative values other than EOF.
  std::transform(suffix.begin(), suffix.end(), suffix.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (suffix != ".dll") return {path};
  const std::string stem = file.substr(0, file.size() - 4);
  return {folder + stem + ".so", folder + "lib" + stem + ".so"};
}

// The text "ERROR in <className>: <what>" of the element's messages.
std::string errorIn(const std::string& className, const std::string& what) {
  return "ERROR in " + className + ": " + what;
}

// The cast does not check the signature: Entry has to match what the library really exports under
// name, or the later call is undefined.
template <typename Entry>
Entry bind(void* handle, const char* name) {
  return reinterpret_cast<Entry>(tv_dynlib::symbol(handle, name));
}

// The entry of name, else (fallback not null) of fallback; the message naming both when
// neither is exported.
template <typename Entry>
Entry require(void* handle, const char* name, const char* fallback, const std::string& className,
              const std::string& path, std::string* errors) {
  // A failure only appends to *errors and returns null, so the caller can go on and report all
  // missing exports together.
  Entry entry = bind<Entry>(handle, name);
  if (entry == nullptr && fallback != nullptr) entry = bind<Entry>(handle, fallback);
  if (entry != nullptr) return entry;
  const std::string names = fallback == nullptr
                                ? std::string("<") + name + ">"
                                : std::string("<") + name + "> or <" + fallback + ">";
  *errors +=
      errorIn(className, "the dynamic library <" + path + "> does not export " + names + "!\n");
  return nullptr;
}

// The text of whatever the plug-in threw.
std::string thrownText() {
  // The bare throw rethrows the exception being handled, so this may be called only from inside a
  // catch block; without a current exception the program would terminate.
  try {
    throw;
  } catch (const std::exception& error) {
    return error.what();
  } catch (...) {
    return "an exception that is no std::exception";
  }
}

// Runs one call into the plug-in; what it throws ends there and goes on as MBS_PluginError,
// whose text names the time (negative: none).
template <typename Call>
void callPlugin(double t, Call call) {
  try {
    call();
  } catch (...) {
    std::ostringstream text;
    // The classic locale keeps a decimal point and no digit grouping in the time, whatever global
    // locale the host program has set.
    text.imbue(std::locale::classic());
    text << "ERROR: A user-subroutine plug-in threw an exception";
    if (t >= 0.0) text << " at time <" << t << ">";
    text << ": " << thrownText() << "!";
    throw MBS_PluginError(text.str());
  }
}

}  // namespace

std::string MBS_ExtSubForceForms::resolvePath(const IO_DataModelBlock* block,
                                              const std::string& value) {
  // Backslashes are turned before the test for an absolute path. With the model directory
  // "/work/car", the value "sub\tire.dll" becomes "/work/car/sub/tire.dll"; an empty value stays
  // empty.
  std::string path = value;
  std::replace(path.begin(), path.end(), '\\', '/');
  if (path.empty() || path[0] == '/') return path;
  // a model named without a folder lies in the working directory
  if (block->directory.empty()) return "./" + path;
  std::string directory = block->directory;
  std::replace(directory.begin(), directory.end(), '\\', '/');
  return directory + "/" + path;
}

// Returns true only if the files exist, the block reports no error, each measure label is known
// and no measure depends on a modal body. On false the reason has been appended to the force, but
// measures found so far stay in its list, and keys may be partly filled.
bool MBS_ExtSubForceForms::readKeys(IO_DataModelBlock* block, MBS_InternalModel* model,
                                    MBS_Force* force, const std::string& className, bool twoBodies,
                                    Keys* keys) {
  // Presence is noted before reading, because the file checks below run only for keys that were
  // given; an absent key leaves the verdict to the block's own error state.
  const bool hasDll = block->hasKey("Path2Dll");
  std::string text;
  block->getValue("Path2Dll", &text);
  const std::vector<std::string> candidates = libraryCandidates(resolvePath(block, text));
  const bool hasPar = block->hasKey("Path2Par");
  if (hasPar) {
    block->getValue("Path2Par", &text);
    keys->path2Par = resolvePath(block, text);
  }
  block->getValue("PointOfApplication_Body1", keys->point1, IO_DOUBLE_VECTOR_3);
  if (twoBodies)
    block->getValue("PointOfApplication_Body2", keys->point2, IO_DOUBLE_VECTOR_3);
  else
    block->hasKey("PointOfApplication_Body2");  // the studio writes it for every force

  // "Measure_0", "Measure_1", ... up to the first missing index
  std::vector<std::string> missingMeasures;
  // Indices must run without a gap: with Measure_0, Measure_1 and Measure_3 the loop ends at 2 and
  // Measure_3 is not read. The order found here is the order of the values and of the derivative
  // index k handed to the plug-in.
  for (unsigned i = 0; block->hasKey("Measure_" + std::to_string(i)); ++i) {
    std::string label;
    block->getValue("Measure_" + std::to_string(i), &label);
    MBS_Measure* measure = model->getMeasureByLabel(label);
    if (measure != nullptr)
      force->measures.push_back(measure);
    else
      missingMeasures.push_back("Measure_" + std::to_string(i) + "> <" + label);
  }
  // Unknown labels are not pushed, so the count matches the list and not the number of keys read.
  force->numOfMeasures = static_cast<unsigned>(force->measures.size());

  if (hasDll) {
    // the first candidate that is a file; all candidates' texts when none exists
    std::string fileTexts;
    // Cleared so that an empty path after the loop means that no candidate exists.
    keys->path2Dll.clear();
    for (const std::string& candidate : candidates) {
      IO_FileIO file(candidate);
      if (file.checkFileExists()) {
        keys->path2Dll = candidate;
        break;
      }
      // Texts of failed candidates are kept aside and used only when all fail; a hit on the second
      // name leaves no error behind.
      fileTexts += file.errorText;
    }
    if (keys->path2Dll.empty()) {
      force->appendErrorString(fileTexts + errorIn(className, "path to dll does not exist!"));
      return false;
    }
    // The search stops at the first existing candidate, so a directory of that name is refused
    // here and the next candidate is not tried.
    if (!isRegularFile(keys->path2Dll)) {
      force->appendErrorString(
          errorIn(className, "path to dll <" + keys->path2Dll + "> is not a regular file!\n"));
      return false;
    }
  }
  if (hasPar) {
    IO_FileIO file(keys->path2Par);
    if (!file.checkFileExists()) {
      force->appendErrorString(file.errorText +
                               errorIn(className, "path to force parameter file does not exist!"));
      return false;
    }
  }
  // Block errors are looked at only after the file checks, so a missing file is reported ahead of
  // a bad key.
  if (block->isErrorOccured()) {
    force->appendErrorString(block->getErrorString());
    return false;
  }
  // Each stored text already holds the inner brackets: "Measure_2> <Gap" is completed to "key
  // <Measure_2> <Gap> names no measure!". All unknown labels are listed before the construction
  // gives up.
  for (const std::string& missing : missingMeasures)
    force->appendErrorString(errorIn(className, "key <" + missing + "> names no measure!\n"));
  if (!missingMeasures.empty()) return false;
  std::string modal;
  // The chain rule works with rows of seven entries, the coordinates of a rigid body, and has no
  // columns for modal coordinates.
  if (MBS_ExpressionForceForms::findModalMeasure(force->measures, &modal)) {
    force->appendErrorString(errorIn(className, "Measure <" + modal +
                                                    "> depends on a body with modal coordinates, "
                                                    "which user-subroutine forces do not "
                                                    "support!\n"));
    return false;
  }
  return true;
}

// On success the caller holds the library through *handle and must release it with unload. On
// failure the library is closed again and an error is appended to the force. Failures before the
// create call leave *handle and *entries as they were; a create call that throws resets both.
bool MBS_ExtSubForceForms::loadAndCreate(MBS_Force* force, const std::string& className,
                                         bool twoBodies, const Keys& keys, unsigned count,
                                         void** handle, MBS_ExtSubEntries* entries,
                                         bool* usesCommonEntryPoints, int* subroutineId) {
  std::string reason;
  void* library = tv_dynlib::open(keys.path2Dll, &reason);
  if (library == nullptr) {
    force->appendErrorString("ERROR: Could not load the dynamic library <" + keys.path2Dll + "> (" +
                             reason + ")!\n");
    return false;
  }

  const std::string& path = keys.path2Dll;
  // Without measures there is nothing to differentiate by, so a plug-in may then omit the
  // derivative entries.
  const bool derivatives = count > 0;
  std::string errors;
  MBS_ExtSubEntries e;
  // The name is looked up letter for letter, so this spelling is part of the interface that
  // plug-ins must export.
  e.createEntry = require<MBS_ExtSubCreateEntry>(library, "createExteralSubroutine", nullptr,
                                                 className, path, &errors);
  e.setTimeEntry = require<MBS_ExtSubSetTimeEntry>(library, "setTimeOfLastSuccessfulStep", nullptr,
                                                   className, path, &errors);
  e.resultFileEntry = require<MBS_ExtSubResultEntry>(
      library, "get3x1ForceAndTorqueVector4ResultFile", nullptr, className, path, &errors);
  *usesCommonEntryPoints = false;
  if (!twoBodies) {
    // each entry by its common name, else by its body-1 name
    e.forceEntry[0] = require<MBS_ExtSubVectorEntry>(
        library, "get3x1ForceVector", "get3x1ForceVector_Body1", className, path, &errors);
    e.torqueEntry[0] = require<MBS_ExtSubVectorEntry>(
        library, "get3x1TorqueVector", "get3x1TorqueVector_Body1", className, path, &errors);
    if (derivatives) {
      e.forceDerivativeEntry[0] = require<MBS_ExtSubDerivativeEntry>(
          library, "get3x1ForceDerivative", "get3x1ForceDerivative_Body1", className, path,
          &errors);
      e.torqueDerivativeEntry[0] = require<MBS_ExtSubDerivativeEntry>(
          library, "get3x1TorqueDerivative", "get3x1TorqueDerivative_Body1", className, path,
          &errors);
    }
  } else if (bind<MBS_ExtSubVectorEntry>(library, "get3x1ForceVector") != nullptr) {
    // the common names serve both bodies; body 2 takes the negated results
    *usesCommonEntryPoints = true;
    // The common force name alone selects this branch. The other entries must then have common
    // names too, as mixing in "_Body1" or "_Body2" names is not accepted here. Both slots hold the
    // same pointer, and the flag tells the caller to ask for negated results for body 2.
    e.forceEntry[0] = e.forceEntry[1] = bind<MBS_ExtSubVectorEntry>(library, "get3x1ForceVector");
    e.torqueEntry[0] = e.torqueEntry[1] = require<MBS_ExtSubVectorEntry>(
        library, "get3x1TorqueVector", nullptr, className, path, &errors);
    if (derivatives) {
      e.forceDerivativeEntry[0] = e.forceDerivativeEntry[1] = require<MBS_ExtSubDerivativeEntry>(
          library, "get3x1ForceDerivative", nullptr, className, path, &errors);
      e.torqueDerivativeEntry[0] = e.torqueDerivativeEntry[1] = require<MBS_ExtSubDerivativeEntry>(
          library, "get3x1TorqueDerivative", nullptr, className, path, &errors);
    }
  } else {
    // Without the common force name each body needs its own full set, and index b selects body 1
    // (0) or body 2 (1) in all entry arrays.
    static const char* const suffixes[2] = {"_Body1", "_Body2"};
    for (unsigned b = 0; b < 2; ++b) {
      const std::string s = suffixes[b];
      e.forceEntry[b] = require<MBS_ExtSubVectorEntry>(library, ("get3x1ForceVector" + s).c_str(),
                                                       nullptr, className, path, &errors);
      e.torqueEntry[b] = require<MBS_ExtSubVectorEntry>(library, ("get3x1TorqueVector" + s).c_str(),
                                                        nullptr, className, path, &errors);
      if (!derivatives) continue;
      e.forceDerivativeEntry[b] = require<MBS_ExtSubDerivativeEntry>(
          library, ("get3x1ForceDerivative" + s).c_str(), nullptr, className, path, &errors);
      e.torqueDerivativeEntry[b] = require<MBS_ExtSubDerivativeEntry>(
          library, ("get3x1TorqueDerivative" + s).c_str(), nullptr, className, path, &errors);
    }
  }
  // Checked after all lookups, so one message lists each missing export, and before the create
  // call, so no subroutine is created in an incomplete library.
  if (!errors.empty()) {
    force->appendErrorString(errors);
    tv_dynlib::close(library);
    return false;
  }

  *entries = e;
  *handle = library;
  int numOfMeasures = static_cast<int>(count);
  // The entry takes a writable C string, so the path is copied with its terminator; without a
  // parameter file it receives "". The buffer ends with this function, so the pointer is valid
  // only during the create call.
  std::vector<char> parameterText(keys.path2Par.begin(), keys.path2Par.end());
  parameterText.push_back('\0');
  try {
    e.createEntry(&numOfMeasures, parameterText.data(), subroutineId);
  } catch (...) {
    force->appendErrorString(errorIn(className, "the dynamic library <" + path +
                                                    "> threw an exception in "
                                                    "<createExteralSubroutine>: " +
                                                    thrownText() + "!\n"));
    *entries = MBS_ExtSubEntries();
    *handle = nullptr;
    tv_dynlib::close(library);
    return false;
  }
  return true;
}

// The pointers in MBS_ExtSubEntries lead into this library, so none of them may be called
// afterwards.
void MBS_ExtSubForceForms::unload(void* handle) { tv_dynlib::close(handle); }

// Takes the values the measures currently store and evaluates nothing, so the measures must be up
// to date. The shorter of the two lists sets the number copied, hence values should be sized to
// the measures beforehand.
void MBS_ExtSubForceForms::copyMeasureValues(const std::vector<MBS_Measure*>& measures,
                                             std::vector<double>* values) {
  for (std::size_t k = 0; k < measures.size() && k < values->size(); ++k)
    (*values)[k] = measures[k]->value;
}

// data() of an empty vector may be non-null, so null is passed explicitly to mark that there are
// no values.
double* MBS_ExtSubForceForms::valueData(std::vector<double>* values) {
  return values->empty() ? nullptr : values->data();
}

void MBS_ExtSubForceForms::callVector(MBS_ExtSubVectorEntry entry, int* id, double t,
                                      double* values, bool negate, double* out) {
  // Zeroed first, so a missing entry means no load and components the plug-in does not write stay
  // 0.
  out[0] = out[1] = out[2] = 0.0;
  if (entry == nullptr) return;
  // The interface passes arguments by pointer; the local copy keeps the caller's t unchanged if
  // the plug-in writes to it.
  double time = t;
  callPlugin(t, [&] { entry(id, &time, values, out); });
  // Gives the reaction on the second body when one entry serves both: (1, -2, 0) becomes (-1, 2,
  // 0).
  if (negate)
    for (unsigned i = 0; i < 3; ++i) out[i] = -out[i];
}

void MBS_ExtSubForceForms::callDerivative(MBS_ExtSubDerivativeEntry entry, int* id, double t,
                                          double* values, int k, bool negate, double* out) {
  out[0] = out[1] = out[2] = 0.0;
  if (entry == nullptr) return;
  double time = t;
  // k counts measures from 0, in the order of the value array, and is copied so that the plug-in
  // cannot change the caller's loop index.
  int index = k;
  callPlugin(t, [&] { entry(id, &time, values, &index, out); });
  if (negate)
    for (unsigned i = 0; i < 3; ++i) out[i] = -out[i];
}

void MBS_ExtSubForceForms::callResult(MBS_ExtSubResultEntry entry, int* id, double* force3,
                                      double* torque3) {
  for (unsigned i = 0; i < 3; ++i) force3[i] = torque3[i] = 0.0;
  // This entry receives no time, and the negative value keeps the "at time" part out of the error
  // text.
  if (entry != nullptr) callPlugin(-1.0, [&] { entry(id, force3, torque3); });
}

void MBS_ExtSubForceForms::callSetTime(MBS_ExtSubSetTimeEntry entry, int* id, double t) {
  double time = t;
  if (entry != nullptr) callPlugin(t, [&] { entry(id, &time); });
}

// Computes FX = sum over k of dF/dm_k times dm_k/dq_c, and TX likewise for the torque, both 3 x 7;
// at velocity level the measures are differentiated by qd of body c instead. The force law enters
// only through the measures, so without any the result is zero. values must hold at least one
// entry per measure, since the plug-in receives the bare array.
void MBS_ExtSubForceForms::chainRule(const MBS_ExtSubEntries& entries, unsigned row, bool negate,
                                     int* id, const std::vector<MBS_Measure*>& measures,
                                     std::vector<double>* values, bool velocityLevel, double t,
                                     MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
                                     MBS_ModelPhysicalDofVector* qdd,
                                     MBS_ModelConstraintDofVector* lambda, unsigned c,
                                     MBM_DenseMatrix* measureRow, double* FX, double* TX) {
  for (unsigned i = 0; i < 21; ++i) FX[i] = TX[i] = 0.0;
  if (measures.empty()) return;
  copyMeasureValues(measures, values);
  double dF[3], dT[3];
  for (unsigned k = 0; k < measures.size(); ++k) {
    // The derivatives are fetched before the body test, so the sequence of plug-in calls does not
    // depend on c.
    callDerivative(entries.forceDerivativeEntry[row], id, t, values->data(), static_cast<int>(k),
                   negate, dF);
    callDerivative(entries.torqueDerivativeEntry[row], id, t, values->data(), static_cast<int>(k),
                   negate, dT);
    MBS_Measure* m = measures[k];
    bool involved = false;
    // A measure that does not list body c has a zero gradient there and adds nothing; null entries
    // in its body list are passed over.
    for (const MBS_Body* b : m->bodies) involved = involved || (b != nullptr && b->bodyIndex == c);
    if (!involved) continue;
    // measureRow is shared by all measures, so it is cleared to keep entries of the previous one
    // out of this sum.
    for (unsigned j = 0; j < 7; ++j) measureRow->data[j] = 0.0;
    if (velocityLevel)
      m->getMeasure_qd(t, q, qd, qdd, lambda, c, measureRow);
    else
      m->getMeasure_q(t, q, qd, qdd, lambda, c, measureRow);
    // FX += dF row, TX += dT row
    const double* g = measureRow->data;
    // Outer product of column dF and row g. With dF = (2, 0, 0) and g[3] = 0.5, the entry for the
    // first Euler parameter, FX[0 + 3*3] = FX[9], grows by 1.
    for (unsigned j = 0; j < 7; ++j) {
      for (unsigned i = 0; i < 3; ++i) {
        FX[i + 3 * j] += dF[i] * g[j];
        TX[i + 3 * j] += dT[i] * g[j];
      }
    }
  }
}

// C (m x n) = A (m x k) B (k x n). C is cleared before A and B are read, so it must not overlap
// either of them.
void MBS_ExtSubForceForms::product(const double* A, unsigned m, unsigned k, const double* B,
                                   unsigned n, double* C) {
  for (unsigned i = 0; i < m * n; ++i) C[i] = 0.0;
  addProduct(A, m, k, B, n, C);
}

// Adds to C, which must hold valid numbers on entry. The columns of A are scaled by one entry of B
// at a time, following the column-major storage.
void MBS_ExtSubForceForms::addProduct(const double* A, unsigned m, unsigned k, const double* B,
                                      unsigned n, double* C) {
  for (unsigned j = 0; j < n; ++j)
    for (unsigned l = 0; l < k; ++l) {
      const double b = B[l + j * k];
      // Skips the zeros of sparse factors such as ũ; as a result an infinite or NaN entry of A
      // does not spread through a zero in B.
      if (b == 0.0) continue;
      for (unsigned i = 0; i < m; ++i) C[i + j * m] += A[i + l * m] * b;
    }
}

// Turns body-axis components u into global ones, x = A(e) u. x must be a separate array, since
// product clears it before reading u.
void MBS_ExtSubForceForms::rotate(const double* e, const double* u, double* x) {
  double A[9];
  EP::rotationMatrix(e, A);
  product(A, 3, 3, u, 1, x);
}

// Gb2T (4 x 3) takes a torque in body axes to the generalized force on the Euler parameters.
// Source and target are both column-major, so the transposition swaps the strides: Gb2T[1 + 4*2] =
// Gb2T[9] is 2 Gb[2 + 3*1] = 2 Gb[5].
void MBS_ExtSubForceForms::bodyTorqueMap(const double* e, double* Gb2T) {
  double Gb[12];
  EP::gBar(e, Gb);
  // (2 Gbar^T)(k, i) = 2 Gbar(i, k)
  for (unsigned i = 0; i < 3; ++i)
    for (unsigned k = 0; k < 4; ++k) Gb2T[k + 4 * i] = 2.0 * Gb[i + 3 * k];
}

// Counterpart of bodyTorqueMap for a torque in global axes, with G in place of Gbar and the same 4
// x 3 layout.
void MBS_ExtSubForceForms::globalTorqueMap(const double* e, double* G2T) {
  double G[12];
  EP::g(e, G);
  for (unsigned i = 0; i < 3; ++i)
    for (unsigned k = 0; k < 4; ++k) G2T[k + 4 * i] = 2.0 * G[i + 3 * k];
}

// P (4 x 3) = 2 Gbar^T ũ, so P F is the Euler-parameter load of a body-axes force F acting at u.
// It equals bodyTorqueMap applied to the moment u x F.
void MBS_ExtSubForceForms::bodyLever(const double* e, const double* u, double* P) {
  double Gb2T[12];
  bodyTorqueMap(e, Gb2T);
  // ũ: rows (0, -u3, u2), (u3, 0, -u1), (-u2, u1, 0)
  const double tilde[9] = {0.0, u[2], -u[1], -u[2], 0.0, u[0], u[1], -u[0], 0.0};
  // tilde is written column by column, so its first three numbers are the column (0, u3, -u2), not
  // the first row.
  product(Gb2T, 4, 3, tilde, 3, P);
}

// B (4 x 3) maps a force in global axes, while the lever u stays in body axes. B already holds the
// full derivative of A(e) u, so it needs no further factor 2.
void MBS_ExtSubForceForms::globalLever(const double* e, const double* u, double* B) {
  MBS_ExpressionForceForms::pointMap(e, u, B);
}

// F, T and u must all be in body axes. For u = (1, 0, 0), F = (0, 2, 0) and T = 0 the moment M is
// (0, 0, 2), and Qe becomes 2 Gbar^T M.
void MBS_ExtSubForceForms::bodyAxesLoad(const double* e, const double* u, const double* F,
                                        const double* T, double* Qe) {
  // M = T + u x F
  const double M[3] = {T[0] + u[1] * F[2] - u[2] * F[1], T[1] + u[2] * F[0] - u[0] * F[2],
                       T[2] + u[0] * F[1] - u[1] * F[0]};
  EP::gBarTransposedTimes(e, M, Qe);
  for (unsigned k = 0; k < 4; ++k) Qe[k] *= 2.0;
}

// F and T are in global axes, u in body axes; Qe = 2 G^T T + B F, where B comes from globalLever.
void MBS_ExtSubForceForms::globalLoad(const double* e, const double* u, const double* F,
                                      const double* T, double* Qe) {
  double B[12];
  EP::gTransposedTimes(e, T, Qe);
  // The doubling belongs to the torque term only and has to come before the force term is added.
  for (unsigned k = 0; k < 4; ++k) Qe[k] *= 2.0;
  globalLever(e, u, B);
  addProduct(B, 4, 3, F, 1, Qe);
}

// X (3 x 7) holds the force rows and Y (4 x 7) the Euler-parameter rows of the piece. If a block
// is missing the result is false and nothing is written.
bool MBS_ExtSubForceForms::setRigidBlocks(MBS_GeneralBodyBodyMatrix* piece, const double* X,
                                          const double* Y) {
  MBM_DenseStandAloneMatrix *tt, *tr, *rt, *rr;
  if (!MBS_ExpressionForceForms::rigidBlocks(piece, &tt, &tr, &rt, &rr)) return false;
  // columns 0-2 of X and Y are the translations, 3-6 the Euler parameters
  std::copy(X, X + 9, tt->data);
  // Column-major storage lets each block be one contiguous range: three columns of X fill entries
  // 0 to 8 and its four Euler columns 9 to 20, while Y, with four rows, splits at 12 and ends at
  // 28.
  std::copy(X + 9, X + 21, tr->data);
  std::copy(Y, Y + 12, rt->data);
  std::copy(Y + 12, Y + 28, rr->data);
  return true;
}

// May return null when v has no such part for body b, so callers must test the pointer before use.
double* MBS_ExtSubForceForms::translationalData(const MBS_ModelPhysicalDofVector* v, unsigned b) {
  return MBS_ExpressionForceForms::translationalData(v, b);
}

double* MBS_ExtSubForceForms::rotationalData(const MBS_ModelPhysicalDofVector* v, unsigned b) {
  return MBS_ExpressionForceForms::rotationalData(v, b);
}
