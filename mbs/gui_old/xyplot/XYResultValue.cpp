#include "XYResultValue.h"

#include <cstddef>
#include <cstdio>
#include <vector>

#include "DATABASE.h"

namespace {

constexpr int kMaxModes = 200;

XYResultValue value(double v) { return {true, static_cast<double>(static_cast<float>(v)), {}}; }

XYResultValue noValue(const std::string& problem) { return {false, 0.0, problem}; }

template <class Record>
int positionOf(const Record* head, const std::string& name, int& count) {
  int found = -1;
  count = 0;
  for (const Record* r = head; r != nullptr; r = r->next, ++count)
    if (found < 0 && r->name == name) found = count;
  return found;
}

std::string stepText(int step) { return "output step " + std::to_string(step + 1); }

// entry `entry` of row `step` of a flat array of rows of `width` values
template <class T>
bool readRow(const std::vector<T>& rows, int width, int step, int entry, double& out) {
  if (step < 0 || width <= 0 || entry < 0 || entry >= width) return false;
  const std::size_t at = static_cast<std::size_t>(step) * width + entry;
  if (at >= rows.size()) return false;
  out = rows[at];
  return true;
}

int componentIndex(const std::string& leaf) {
  if (leaf == "X") return 0;
  if (leaf == "Y") return 1;
  if (leaf == "Z") return 2;
  if (leaf == "magnitude") return 3;
  return -1;
}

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
    if (group == "CM_omega" || group == "CM_alpha") entry += 4;
  }
  if (!loaded) return value(0.0);
  const int row = db.ResultRowOfBody(path.grandparent);
  if (row < 0) return noValue("The bodies of the model changed after the import of the results.");
  const std::size_t slot = static_cast<std::size_t>(row);
  if (step < 0 || step >= db.resultStepCount)
    return noValue("The results hold no " + stepText(step) + ".");
  double v = 0.0;
  const std::string beyond = "Body \"" + path.grandparent + "\" has no imported " + group +
                             " results at " + stepText(step) + ".";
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

enum ForceKind { GENERIC_FORCE, GENERIC_TORQUE, TIRE, CONTACT, EXT_SUBROUTINE };

XYResultValue forceValue(DATABASE& db, ForceKind kind, const XYChannelPath& path, int step) {
  int counts[5] = {0, 0, 0, 0, 0};
  int positions[5] = {-1, -1, -1, -1, -1};
  positions[GENERIC_FORCE] = positionOf(db.genericForceHead, path.parent, counts[GENERIC_FORCE]);
  positions[GENERIC_TORQUE] = positionOf(db.genericTorqueHead, path.parent, counts[GENERIC_TORQUE]);
  positions[TIRE] = positionOf(db.tireForceHead, path.parent, counts[TIRE]);
  positions[CONTACT] = positionOf(db.contactForceHead, path.parent, counts[CONTACT]);
  positions[EXT_SUBROUTINE] = positionOf(db.extSubForceHead, path.parent, counts[EXT_SUBROUTINE]);
  const int p = positions[kind];
  if (p < 0) return noValue("The model has no force \"" + path.parent + "\" of its kind.");
  const int entry = forceEntry(path.leaf, kind == TIRE);
  if (entry < 0) return noValue("\"" + path.leaf + "\" is no channel of \"" + path.parent + "\".");
  int slot = p;
  for (int k = 0; k < kind; ++k) slot += counts[k];
  if (!db.forceResultsLoaded) return value(0.0);
  const int total = counts[0] + counts[1] + counts[2] + counts[3] + counts[4];
  if (total != db.resultForceCount)
    return noValue("The forces of the model changed after the import of the force results.");
  if (static_cast<std::size_t>(slot) >= db.forceResults.size() || step < 0 ||
      static_cast<std::size_t>(step) >= db.forceResults[slot].size() || step >= db.resultStepCount)
    return noValue("Force \"" + path.parent + "\" has no imported results at " + stepText(step) +
                   ".");
  return value(db.forceResults[slot][step].values[entry]);
}

XYResultValue measureValue(DATABASE& db, const XYChannelPath& path, int step) {
  int count = 0;
  const int p = positionOf(db.measureHead, path.parent, count);
  if (p < 0) return noValue("The model has no measure \"" + path.parent + "\".");
  if (path.leaf != "Value") return noValue("\"" + path.leaf + "\" is no channel of a measure.");
  if (!db.measureResultsLoaded) return value(0.0);
  if (count != db.resultMeasureCount)
    return noValue("The measures of the model changed after the import of the measure results.");
  if (static_cast<std::size_t>(p) >= db.measureResults.size() || step < 0 ||
      static_cast<std::size_t>(step) >= db.measureResults[p].size() || step >= db.resultStepCount)
    return noValue("Measure \"" + path.parent + "\" has no imported results at " + stepText(step) +
                   ".");
  return value(db.measureResults[p][step]);
}

}  // namespace

XYResultValue lookUpResultValue(DATABASE& db, const XYCategoryLabels& labels,
                                const XYChannelPath& path, int step) {
  if (path.grandparent == labels.measures) return measureValue(db, path, step);
  if (path.greatGrandparent == labels.rigidBodies || path.greatGrandparent == labels.flexibleBodies)
    return bodyValue(db, path, step);
  if (path.grandparent == labels.genericForces) return forceValue(db, GENERIC_FORCE, path, step);
  if (path.grandparent == labels.genericTorques) return forceValue(db, GENERIC_TORQUE, path, step);
  if (path.grandparent == labels.tires) return forceValue(db, TIRE, path, step);
  if (path.grandparent == labels.contacts) return forceValue(db, CONTACT, path, step);
  if (path.grandparent == labels.extSubroutines) return forceValue(db, EXT_SUBROUTINE, path, step);
  return value(0.0);
}
