/*
 * Leads a point of a rigid body to a target in steps of limited length. The constructor reads the
 * scales, the acting point and the goal, and enters the actor with its body only if nothing
 * failed. Each later call of isFinalStateReached moves the target on by one step, and
 * modifyModelElement can set a new goal that starts from the current target. Read errors are
 * collected in errorString.
 */
#include "MBS_Actor.h"

#include <cmath>
#include <iomanip>
#include <locale>
#include <sstream>

#include "IO_DataModelBlock.h"
#include "MBM_DenseSubVector.h"
#include "MBS_Body.h"
#include "MBS_EulerParameterForms.h"
#include "MBS_InternalModel.h"
#include "MBS_ModelPhysicalDofVector.h"

namespace {

// "%f" in the "C" locale
std::string fixed6(double x) {
  std::ostringstream out;
  // The classic locale keeps the decimal point whatever the global locale is; a decimal comma
  // would clash with the commas between coordinates.
  out.imbue(std::locale::classic());
  out << std::fixed << std::setprecision(6) << x;
  return out.str();
}

}  // namespace

MBS_Actor::MBS_Actor(IO_DataModelBlock* block, MBS_Model* owner)
    : MBS_ModelObject(block, owner),
      bodyIndex(0),
      actingPoint{0.0, 0.0, 0.0},
      actingPointConverted(false),
      targetPoint{0.0, 0.0, 0.0},
      moveStart{0.0, 0.0, 0.0},
      step{0.0, 0.0, 0.0},
      stepCount(0),
      stepCounter(0),
      scaleA_t(1.0),
      scaleA_r(1.0),
      scaleB(1.0),
      scaleBMatrix(3, 1.0),
      maxUpdate(-1.0),
      body(nullptr),
      Bu(3, 4, 0.0),
      WBu(3, 4, 0.0),
      WBuTBu(4, 4, 0.0) {
  // Without a block the actor keeps its defaults and is not entered with any body.
  if (block == nullptr) return;
  std::string bodyID;
  block->getValue("BodyID", &bodyID);
  if (block->isErrorOccured()) {
    appendErrorString(block->getErrorString() + "\n");
    return;
  }
  // The class name is checked because the cast itself checks nothing; with any other owner the
  // body stays null and is reported as missing.
  if (owner != nullptr && owner->getClassName() == "MBS_InternalModel")
    body = static_cast<MBS_InternalModel*>(owner)->getBodyByID(bodyID);
  if (body == nullptr) {
    appendErrorString("Body with ID " + bodyID + " does not exist!\n");
    return;
  }
  if (!body->isRigidBody()) {
    appendErrorString(block->getErrorString() + "ERROR: Body with ID " + bodyID +
                      " is a flexible body; a KinematicActor moves rigid bodies only!\n");
    body = nullptr;
    return;
  }
  bodyIndex = body->bodyIndex;

  double value = 0.0;
  if (!readScalar(block, "ScaleA_t", &scaleA_t) || !readScalar(block, "ScaleA_r", &scaleA_r) ||
      !readScalar(block, "ScaleB", &value))
    return;
  setScaleB(value);
  // The limit is optional, and its default of -1 means no stepping. It has to be read before the
  // goal, which uses it.
  if (block->hasKey("MaxUpdateOfActorTargets") &&
      !readScalar(block, "MaxUpdateOfActorTargets", &maxUpdate))
    return;
  if (!readPoint(block, "ActingPointIRF", actingPoint)) return;
  // The first move starts at the acting point, because readGoal takes the current target as its
  // start.
  for (int i = 0; i < 3; ++i) targetPoint[i] = actingPoint[i];
  if (!readGoal(block)) return;
  // only a fully read actor becomes visible to its body
  if (errorString.empty()) registerWithBody();
}

MBS_Actor::~MBS_Actor() = default;

bool MBS_Actor::readScalar(IO_DataModelBlock* block, const std::string& key, double* value) {
  // Reads into a copy, so a failed read leaves the caller's value as it was.
  double x = *value;
  block->getValue(key, &x);
  if (block->isErrorOccured()) {
    appendErrorString(block->getErrorString() + "\n");
    return false;
  }
  *value = x;
  return true;
}

bool MBS_Actor::readPoint(IO_DataModelBlock* block, const std::string& key, double* point) {
  double x[3] = {point[0], point[1], point[2]};
  block->getValue(key, x, IO_DOUBLE_VECTOR_3);
  if (block->isErrorOccured()) {
    appendErrorString(block->getErrorString() + "\n");
    return false;
  }
  for (int i = 0; i < 3; ++i) point[i] = x[i];
  return true;
}

void MBS_Actor::setScaleB(double value) {
  // The number and the diagonal of the matrix have to agree, so both are set here.
  scaleB = value;
  for (unsigned i = 0; i < 3; ++i) scaleBMatrix.setValue(i, i, value);
}

void MBS_Actor::registerWithBody() {
  if (body == nullptr) return;
  const std::size_t position = body->actors.size();
  // IDs and actors share the same position, so the ID array has to grow before the write: at a
  // capacity of 50 the 51st actor, position 50, raises it to 100.
  if (position >= body->actorCapacity) {
    body->actorCapacity += 50;
    body->actorIDs.resize(body->actorIDs.size() + 50);
  }
  body->actorIDs.set(position, identifier);
  body->actors.push_back(this);
}

// Splits the way to the goal into equal steps no longer than maxUpdate and applies the first. From
// 0 to 10 with a limit of 3 there are 4 steps of 2.5, and the target is at 2.5 on return.
bool MBS_Actor::readGoal(IO_DataModelBlock* block) {
  double goal[3] = {0.0, 0.0, 0.0};
  block->getValue("TargetPointIRF", goal, IO_DOUBLE_VECTOR_3);
  if (block->isErrorOccured()) {
    appendErrorString(block->getErrorString() + "\n");
    return false;
  }
  for (int i = 0; i < 3; ++i) {
    moveStart[i] = targetPoint[i];
    targetPoint[i] = goal[i];
    step[i] = targetPoint[i] - moveStart[i];
  }
  // Starts at 1 because the first step is already taken here; with a step count of 0 the move
  // counts as finished at once.
  stepCounter = 1;
  const double x = std::sqrt(step[0] * step[0] + step[1] * step[1] + step[2] * step[2]);
  // no stepping for a tiny (or NaN) move and for a maximum update <= 0
  if (!(x >= 1e-10) || !(maxUpdate > 0.0)) {
    stepCount = 0;
    return true;
  }
  // n = ceil(x / maxUpdate), kept within the counter's range
  const double n = std::ceil(x / maxUpdate);
  // Converting a double beyond the range of uint32_t is undefined, so the count is capped first;
  // the steps are then longer than the limit.
  stepCount = n >= 4294967295.0 ? 4294967295u : static_cast<uint32_t>(n);
  for (int i = 0; i < 3; ++i) {
    step[i] *= 1.0 / static_cast<double>(stepCount);
    targetPoint[i] = moveStart[i] + step[i];
  }
  return true;
}

bool MBS_Actor::isFinalStateReached() {
  if (!active) return true;
  // In the example of 4 steps, three calls set 5, 7.5 and 10 and return false, and the fourth
  // returns true. The last target is thus reported as pending once before the move ends.
  if (stepCounter >= stepCount) return true;
  ++stepCounter;
  // target = move start + counter * step
  for (int i = 0; i < 3; ++i)
    targetPoint[i] = moveStart[i] + step[i] * static_cast<double>(stepCounter);
  return false;
}

void MBS_Actor::modifyModelElement(IO_DataModelBlock* block) {
  if (block == nullptr) return;
  MBS_ModelObject::modifyModelElement(block);
  // Keys are optional here; a failed read stops the method, and values read before it stay in
  // force.
  if (block->hasKey("ScaleA_t") && !readScalar(block, "ScaleA_t", &scaleA_t)) return;
  if (block->hasKey("ScaleA_r") && !readScalar(block, "ScaleA_r", &scaleA_r)) return;
  if (block->hasKey("ScaleB")) {
    double value = scaleB;
    if (!readScalar(block, "ScaleB", &value)) return;
    setScaleB(value);
  }
  if (block->hasKey("ActingPointIRF")) {
    if (!readPoint(block, "ActingPointIRF", actingPoint)) return;
    // The new point is again in global coordinates, so an earlier conversion no longer holds.
    actingPointConverted = false;
  }
  if (block->hasKey("TargetPointIRF")) readGoal(block);
}

// Reports where the acting point is for the state q, using actingPoint as body coordinates. If the
// key, a view or its entries are absent, the block stays unchanged.
void MBS_Actor::getDataModelOfObject(MBS_ModelPhysicalDofVector* q, IO_DataModelBlock* block) {
  if (q == nullptr || block == nullptr || !block->hasKey("ActingPointIRF")) return;
  if (bodyIndex >= q->translationalViews.size() || bodyIndex >= q->rotationalViews.size()) return;
  const MBM_DenseSubVector* rv = q->translationalViews[bodyIndex];
  const MBM_DenseSubVector* ev = q->rotationalViews[bodyIndex];
  if (rv == nullptr || ev == nullptr || rv->size < 3 || ev->size < 4) return;
  // p = r + A(e) u
  double A[9], p[3];
  // A is stored by columns, so row i is made of entries i, i + 3 and i + 6.
  MBS_EulerParameterForms::rotationMatrix(ev->data, A);
  for (int i = 0; i < 3; ++i)
    p[i] =
        rv->data[i] + A[i] * actingPoint[0] + A[i + 3] * actingPoint[1] + A[i + 6] * actingPoint[2];
  block->setValue("ActingPointIRF", fixed6(p[0]) + ", " + fixed6(p[1]) + ", " + fixed6(p[2]));
}
