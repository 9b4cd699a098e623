/*
 * Turns the four texts of a tree item into one number. lookUpResultValue picks the category from
 * the labels and hands the path to the body, force or measure branch. Each branch first checks the
 * names against the model, then answers 0.0 if that kind of result is not loaded, and only then
 * looks for the imported row and checks the step. A misspelt name is therefore refused even when
 * nothing is loaded. Rows are looked up by name, as the model's lists may have changed since the
 * import.
 */
#include "XYResultValue.h"

#include <cstddef>
#include <cstdio>
#include <vector>

#include "DATABASE.h"

namespace {

// Upper limit of the mode names tried, whatever the body's own mode count: "mode 201" is refused
// as a name.
constexpr int kMaxModes = 200;

// The detour through float drops the digits that single precision cannot hold, so a stored sqrt(2)
// comes back slightly different from the double.
XYResultValue value(double v) { return {true, static_cast<double>(static_cast<float>(v)), {}}; }

XYResultValue noValue(const std::string& problem) { return {false, 0.0, problem}; }

// Steps count from 0 in the code and from 1 in messages: step 1 reads "output step 2".
std::string stepText(int step) { return "output step " + std::to_string(step + 1); }

// entry `entry` of row `step` of a flat array of rows of `width` values
template <class T>
bool readRow(const std::vector<T>& rows, int width, int step, int entry, double& out) {
  // An entry past the width must be refused here, since it would still land inside the array: with
  // width 13, entry 13 of step 0 is the first value of step 1.
  if (step < 0 || width <= 0 || entry < 0 || entry >= width) return false;
  // The product is formed in size_t, so a large step does not overflow int. Step 1, width 13,
  // entry 1 gives index 14.
  const std::size_t at = static_cast<std::size_t>(step) * width + entry;
  if (at >= rows.size()) return false;
  out = rows[at];
  return true;
}

// The magnitude is stored right behind its three components, hence index 3.
int componentIndex(const std::string& leaf) {
  if (leaf == "X") return 0;
  if (leaf == "Y") return 1;
  if (leaf == "Z") return 2;
  if (leaf == "magnitude") return 3;
  return -1;
}

// Compares with the exact text built for each number, so "mode 03" does not match. The result
// counts from 1; the caller subtracts 1 for the array entry.
int modeNumber(const std::string& leaf) {
  char text[32];
  for (int k = 1; k <= kMaxModes; ++k) {
    std::snprintf(text, sizeof text, "mode %d", k);
    if (leaf == text) return k;
  }
  return -1;
}

XYResultValue bodyValue(DATABASE& db, const XYChannelPath& path, int step) {
  const int bodyId = db.GetBodyId(path.grandparent);
  const std::string& group = path.parent;
  if (bodyId < 1) return noValue("The model has no body \"" + path.grandparent + "\".");
  // The group name settles two things: whether the row is modal or a motion row, and which of the
  // three result sets holds it. CM_position and modal_coord belong to the state results.
  const bool modal = group == "modal_coord" || group == "modal_vel" || group == "modal_acc";
  const bool motion = group == "CM_velocity" || group == "CM_omega" || group == "CM_acceleration" ||
                      group == "CM_alpha";
  if (!modal && !motion && group != "CM_position")
    return noValue("\"" + group + "\" is no channel group of a body.");
  const bool velocity = group == "CM_velocity" || group == "CM_omega" || group == "modal_vel";
  const bool acceleration =
      group == "CM_acceleration" || group == "CM_alpha" || group == "modal_acc";
  const bool loaded = velocity       ? db.velocityResultsLoaded
                      : acceleration ? db.accelerationResultsLoaded
                                     : db.stateResultsLoaded;
  int entry = -1;
  if (modal) {
    const int k = modeNumber(path.leaf);
    if (k < 0) return noValue("\"" + path.leaf + "\" is no mode of \"" + group + "\".");
    entry = k - 1;
  } else {
    entry = componentIndex(path.leaf);
    if (entry < 0) return noValue("\"" + path.leaf + "\" is no component of \"" + group + "\".");
    // A motion row holds the linear X, Y, Z and magnitude at 0 to 3 and the angular ones at 4 to
    // 7, so the magnitude of CM_omega is entry 7.
    if (group == "CM_omega" || group == "CM_alpha") entry += 4;
  }
  // The body's mode count is known only from loaded results, so before the import a mode number up
  // to the limit reads 0.0 even for a body without modes.
  if (!loaded) return value(0.0);
  const int row = db.ResultRowOfBody(path.grandparent);
  // The body exists in the model, but the import recorded no row for it.
  if (row < 0) return noValue("The bodies of the model changed after the import of the results.");
  const std::size_t slot = static_cast<std::size_t>(row);
  if (step < 0 || step >= db.resultStepCount)
    return noValue("The results hold no " + stepText(step) + ".");
  double v = 0.0;
  const std::string beyond = "Body \"" + path.grandparent + "\" has no imported " + group +
                             " results at " + stepText(step) + ".";
  // A pose row is 13 values wide, of which the component names reach the first four. Modal rows
  // are as wide as the body's mode count, so a body with no modes is refused here.
  if (!velocity && !acceleration) {
    if (slot >= db.stateResults.size()) return noValue(beyond);
    const BodyStateResult& r = db.stateResults[slot];
    const bool ok = modal ? entry < r.modeCount && readRow(r.modal, r.modeCount, step, entry, v)
                          : readRow(r.pose, 13, step, entry, v);
    return ok ? value(v) : noValue(beyond);
  }
  const std::vector<BodyMotionResult>& all = velocity ? db.velocityResults : db.accelerationResults;
  if (slot >= all.size()) return noValue(beyond);
  const BodyMotionResult& r = all[slot];
  const bool ok = modal ? entry < r.modeCount && readRow(r.modal, r.modeCount, step, entry, v)
                        : readRow(r.motion, 8, step, entry, v);
  return ok ? value(v) : noValue(beyond);
}

// entries of the 28-value force row
int forceEntry(const std::string& leaf, bool tire) {
  static const char* const kForce[16] = {"Body1_FX", "Body1_FY", "Body1_FZ", "Body1_F_Magnitude",
                                         "Body2_FX", "Body2_FY", "Body2_FZ", "Body2_F_Magnitude",
                                         "Body1_MX", "Body1_MY", "Body1_MZ", "Body1_M_Magnitude",
                                         "Body2_MX", "Body2_MY", "Body2_MZ", "Body2_M_Magnitude"};
  // Parallel to kForce: the names and entries must keep the same order. "Body2_M_Magnitude", the
  // last name, gives entry 27.
  static const int kForceEntry[16] = {3, 4, 5, 6, 17, 18, 19, 20, 10, 11, 12, 13, 24, 25, 26, 27};
  static const char* const kTire[6] = {"F_Longitudinal",   "F_Lateral",
                                       "F_Vertical",       "M_OverturningCouple",
                                       "M_ReactionTorque", "M_AligningTorque"};
  static const int kTireEntry[6] = {3, 4, 5, 10, 11, 12};
  if (tire) {
    for (int i = 0; i < 6; ++i)
      if (leaf == kTire[i]) return kTireEntry[i];
    return -1;
  }
  for (int i = 0; i < 16; ++i)
    if (leaf == kForce[i]) return kForceEntry[i];
  return -1;
}

// An empty list, with a null head, holds no name.
template <class Record>
bool hasNamed(const Record* head, const std::string& name) {
  for (const Record* r = head; r != nullptr; r = r->next)
    if (r->name == name) return true;
  return false;
}

// The kind and the list head must belong together: the head proves that the force exists, and the
// kind selects the names and the imported row.
template <class Record>
XYResultValue forceValue(DATABASE& db, StudioElementKind kind, const Record* head,
                         const XYChannelPath& path, int step) {
  if (!hasNamed(head, path.parent))
    return noValue("The model has no force \"" + path.parent + "\" of its kind.");
  const int entry = forceEntry(path.leaf, kind == StudioElementKind::TireForce);
  if (entry < 0) return noValue("\"" + path.leaf + "\" is no channel of \"" + path.parent + "\".");
  if (!db.forceResultsLoaded) return value(0.0);
  const int row = db.ResultRowOfForce(kind, path.parent);
  if (row < 0)
    return noValue("The forces of the model changed after the import of the force results.");
  const std::size_t slot = static_cast<std::size_t>(row);
  // The slot is tested first because the next condition already indexes forceResults with it.
  if (slot >= db.forceResults.size() || step < 0 ||
      static_cast<std::size_t>(step) >= db.forceResults[slot].size() || step >= db.resultStepCount)
    return noValue("Force \"" + path.parent + "\" has no imported results at " + stepText(step) +
                   ".");
  // The entry needs no check, as forceEntry returns only values from 3 to 27 once -1 is ruled out.
  return value(db.forceResults[slot][step].values[entry]);
}

// Same order of checks as for forces, but a measure has one number per step and the single channel
// "Value".
XYResultValue measureValue(DATABASE& db, const XYChannelPath& path, int step) {
  if (!hasNamed(db.measureHead, path.parent))
    return noValue("The model has no measure \"" + path.parent + "\".");
  if (path.leaf != "Value") return noValue("\"" + path.leaf + "\" is no channel of a measure.");
  if (!db.measureResultsLoaded) return value(0.0);
  const int row = db.ResultRowOfMeasure(path.parent);
  if (row < 0)
    return noValue("The measures of the model changed after the import of the measure results.");
  const std::size_t slot = static_cast<std::size_t>(row);
  if (slot >= db.measureResults.size() || step < 0 ||
      static_cast<std::size_t>(step) >= db.measureResults[slot].size() ||
      step >= db.resultStepCount)
    return noValue("Measure \"" + path.parent + "\" has no imported results at " + stepText(step) +
                   ".");
  return value(db.measureResults[slot][step]);
}

}  // namespace

XYResultValue lookUpResultValue(DATABASE& db, const XYCategoryLabels& labels,
                                const XYChannelPath& path, int step) {
  // Measures and forces lie two levels below their category (leaf, element, category), while body
  // channels lie three below (leaf, group, body, category). That is why bodies are matched by the
  // great-grandparent.
  if (path.grandparent == labels.measures) return measureValue(db, path, step);
  if (path.greatGrandparent == labels.rigidBodies || path.greatGrandparent == labels.flexibleBodies)
    return bodyValue(db, path, step);
  using Kind = StudioElementKind;
  if (path.grandparent == labels.genericForces)
    return forceValue(db, Kind::GenericForce, db.genericForceHead, path, step);
  if (path.grandparent == labels.genericTorques)
    return forceValue(db, Kind::GenericTorque, db.genericTorqueHead, path, step);
  if (path.grandparent == labels.tires)
    return forceValue(db, Kind::TireForce, db.tireForceHead, path, step);
  if (path.grandparent == labels.contacts)
    return forceValue(db, Kind::ContactForce, db.contactForceHead, path, step);
  if (path.grandparent == labels.extSubroutines)
    return forceValue(db, Kind::ExtSubForce, db.extSubForceHead, path, step);
  return value(0.0);
}
