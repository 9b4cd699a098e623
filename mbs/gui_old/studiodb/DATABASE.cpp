/*
 * Holds a model's elements in doubly linked lists, one list and one cursor per kind, with flexible
 * bodies in a vector of owned pointers, and keeps the 3-D view and the model tree in step as
 * elements are added, changed and deleted by name. Shared templates do the list work, and macros
 * stamp out the operations that differ only in record type. Adding and deleting end with
 * CountElements, which walks the lists with the same cursors and leaves them null, so no list
 * cursor survives such a call. The rest sizes and places markers, highlights a selection, finds
 * the users of an element, converts paths and sets defaults.
 */
#include "DATABASE.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace {

// Used where the constructor gets a null pointer, so that the methods can call view and tree
// without a null check. Databases built that way share these objects.
StudioView gPlainView;
StudioTree gPlainTree;
StudioMessages gPlainMessages;
FlexibleBodyImport gPlainFlexImport;

// The first record of the list with the name; the cursor stays on it (null without a match).
template <class Record>
Record* findByName(Record* head, Record*& cursor, const std::string& name) {
  for (cursor = head; cursor != nullptr; cursor = cursor->next)
    if (cursor->name == name) return cursor;
  return nullptr;
}

// Appends a copy of the record at the tail; the cursor ends on the new record.
template <class Record>
Record* appendCopy(Record*& head, Record*& cursor, const Record& record) {
  Record* last = nullptr;
  // The list keeps no tail pointer, so each append walks it from the head; last ends on the tail,
  // or null for an empty list.
  for (cursor = head; cursor != nullptr; cursor = cursor->next) last = cursor;
  Record* added = new Record(record);
  // The copy brought the source's links along. Both are overwritten, so the new record belongs to
  // this list only.
  added->prev = last;
  added->next = nullptr;
  if (last == nullptr)
    head = added;
  else
    last->next = added;
  cursor = added;
  return added;
}

// Takes a record out of its list and frees it. The record must be in the list that starts at head,
// since one without a predecessor is taken for the head. Pointers and references into the record
// are invalid afterwards, including the cursor that findByName left on it.
template <class Record>
void unlink(Record*& head, Record* record) {
  if (record->prev == nullptr) {
    head = record->next;
    if (head != nullptr) head->prev = nullptr;
  } else {
    record->prev->next = record->next;
    if (record->next != nullptr) record->next->prev = record->prev;
  }
  delete record;
}

// Copies every member but the list links.
template <class Record>
void copyKeepingLinks(Record& target, const Record& source) {
  // The assignment below overwrites prev and next as well, so the target's own are saved and put
  // back. Without that a stored record would lose its neighbours.
  Record* prev = target.prev;
  Record* next = target.next;
  target = source;
  target.prev = prev;
  target.next = next;
}

// The cursor itself does the walking, so counting leaves it null and loses the place it held.
template <class Record>
int countList(Record* head, Record*& cursor) {
  int count = 0;
  for (cursor = head; cursor != nullptr; cursor = cursor->next) ++count;
  return count;
}

// The names are copies, so a caller can delete records while going through them, which a walk
// along the links would not survive. A name held by two records appears twice.
template <class Record>
std::vector<std::string> collectNames(Record* head, Record*& cursor) {
  std::vector<std::string> names;
  for (cursor = head; cursor != nullptr; cursor = cursor->next) names.push_back(cursor->name);
  return names;
}

// Transparency is a percentage: 0 gives opacity 1, 30 gives 0.7 and 100 gives 0.
double opacityOf(int transparency) { return (100 - transparency) * 0.01; }

// Of the measure-name slots only the first count are copied; the count is clamped to the slots.
void copyMeasureNames(ExtSubForceRecord& target, const ExtSubForceRecord& source) {
  const unsigned count = std::min(source.numofmea, ExtSubForceRecord::kMeasureSlots);
  for (unsigned i = 0; i < count; ++i) target.measureNames[i] = source.measureNames[i];
}

}  // namespace

void StudioMessages::Show(const std::string& text, const std::string& caption) {
  std::fprintf(stderr, "%s %s\n", caption.c_str(), text.c_str());
}

DATABASE::DATABASE(StudioView* view_, StudioTree* tree_, StudioMessages* messages_,
                   FlexibleBodyImport* flexImport_)
    : view(view_ ? view_ : &gPlainView),
      tree(tree_ ? tree_ : &gPlainTree),
      messages(messages_ ? messages_ : &gPlainMessages),
      flexImport(flexImport_ ? flexImport_ : &gPlainFlexImport) {
  // The marker is only created and given its unit pose here. HighlightSelection adds it to the
  // view once PlaceCogMarker has put it on the selected body.
  principalAxesActor = view->CreateAxesMarker();
  const double identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  const std::string captions[3] = {"I1", "I2", "I3"};
  const int fontSizes[3] = {12, 12, 12};
  view->SetMarkerPose(principalAxesActor, identity, captions, fontSizes);
}

// The view is still called here, so it has to outlive the database. The principal axes marker
// belongs to the database and not to an element, which is why ClearDatabase leaves it and it is
// released here.
DATABASE::~DATABASE() {
  ClearDatabase();
  view->ReleaseProp(principalAxesActor);
  ReleaseForceArrows();
}

// ---- clearing and deleting ----

void DATABASE::ClearDatabase() {
  // Empties the model and its results but leaves the database usable. Each list goes through its
  // own delete operation, which also releases props and updates the tree. The names are collected
  // first because a delete frees the record and nulls the cursors. With duplicate names each
  // delete takes the first record left, so the list still ends empty.
  modelPath.clear();
  for (const std::string& name : collectNames(rigidBodyHead, rigidBodyCursor))
    DeleteRigidBody(name);
  // Flexible bodies are owned through raw pointers and have no delete operation in this loop: the
  // mesh prop is released while the body still holds its pointer, then the body is freed.
  for (FlexibleBodyModel* body : flexibleBodies) {
    if (body != nullptr) view->ReleaseProp(body->meshActor);
    delete body;
  }
  flexibleBodies.clear();
  for (const std::string& name : collectNames(constraintHead, constraintCursor))
    DeleteConstraint(name);
  for (const std::string& name : collectNames(gearHead, gearCursor)) DeleteGear(name);
  for (const std::string& name : collectNames(motionHead, motionCursor)) DeleteMotion(name);
  for (const std::string& name : collectNames(genericForceHead, genericForceCursor))
    DeleteGenericForce(name);
  for (const std::string& name : collectNames(genericTorqueHead, genericTorqueCursor))
    DeleteGenericTorque(name);
  for (const std::string& name : collectNames(extSubForceHead, extSubForceCursor))
    DeleteExtSubForce(name);
  for (const std::string& name : collectNames(tireForceHead, tireForceCursor))
    DeleteTireForce(name);
  for (const std::string& name : collectNames(contactForceHead, contactForceCursor))
    DeleteContactForce(name);
  for (const std::string& name : collectNames(measureHead, measureCursor)) DeleteMeasure(name);
  for (const std::string& name : collectNames(parameterHead, parameterCursor))
    DeleteParameter(name);
  for (const std::string& name : collectNames(splineHead, splineCursor)) DeleteSpline(name);
  rigidBodyCursor = nullptr;
  constraintCursor = nullptr;
  gearCursor = nullptr;
  motionCursor = nullptr;
  extSubForceCursor = nullptr;
  tireForceCursor = nullptr;
  measureCursor = nullptr;
  genericForceCursor = nullptr;
  genericTorqueCursor = nullptr;
  contactForceCursor = nullptr;
  splineCursor = nullptr;
  parameterCursor = nullptr;
  lastStateResultPath.clear();
  modelDirectory.clear();
  // the next model's runs are named after its own file
  analysisName.clear();
  solverInputBaseName.clear();
  FreeStateResults();
  FreeVelocityResults();
  FreeAccelerationResults();
  FreeForceAndMeasureResults();
  ReleaseForceArrows();
  resultStepCount = 0;
  tree->ResetCategories();
}

// NOLINTBEGIN(bugprone-macro-parentheses): Record names a type
#define TV_DELETE_WITH_MARKER(Operation, Record, head, cursor) \
  void DATABASE::Operation(const std::string& name) {          \
    Record* record = findByName(head, cursor, name);           \
    if (record == nullptr) return;                             \
    view->RemoveProp(record->markerActor);                     \
    view->Render();                                            \
    view->ReleaseProp(record->markerActor);                    \
    unlink(head, record);                                      \
    tree->UpdateTreeCounts(CountElements());                   \
  }
// For the kinds without a marker in the view. CountElements has to run after unlink, both to leave
// the deleted record out of the counts and to null the cursor that still points at the freed
// record.
#define TV_DELETE_PLAIN(Operation, Record, head, cursor) \
  void DATABASE::Operation(const std::string& name) {    \
    Record* record = findByName(head, cursor, name);     \
    if (record == nullptr) return;                       \
    unlink(head, record);                                \
    tree->UpdateTreeCounts(CountElements());             \
  }
// NOLINTEND(bugprone-macro-parentheses)

void DATABASE::DeleteRigidBody(const std::string& name) {
  // A rigid body has two props to release, so the macros do not fit. The actor is taken out of the
  // view before it is released, and the record is unlinked last because it holds both pointers.
  RigidBodyRecord* record = findByName(rigidBodyHead, rigidBodyCursor, name);
  if (record == nullptr) return;
  view->RemoveProp(record->bodyActor);
  view->Render();
  view->ReleaseProp(record->geometryMapper);
  view->ReleaseProp(record->bodyActor);
  unlink(rigidBodyHead, record);
  tree->UpdateTreeCounts(CountElements());
}
// Motions, measures, parameters and splines use the plain form because they have no marker to
// release. An unknown name returns before the view, list or tree is touched, though the cursor of
// that list ends null.
TV_DELETE_WITH_MARKER(DeleteConstraint, ConstraintRecord, constraintHead, constraintCursor)
TV_DELETE_WITH_MARKER(DeleteGear, GearRecord, gearHead, gearCursor)
TV_DELETE_PLAIN(DeleteMotion, MotionRecord, motionHead, motionCursor)
TV_DELETE_WITH_MARKER(DeleteGenericForce, GenericForceRecord, genericForceHead, genericForceCursor)
TV_DELETE_WITH_MARKER(DeleteGenericTorque, GenericTorqueRecord, genericTorqueHead,
                      genericTorqueCursor)
TV_DELETE_WITH_MARKER(DeleteExtSubForce, ExtSubForceRecord, extSubForceHead, extSubForceCursor)
TV_DELETE_WITH_MARKER(DeleteTireForce, TireForceRecord, tireForceHead, tireForceCursor)
TV_DELETE_WITH_MARKER(DeleteContactForce, ContactForceRecord, contactForceHead, contactForceCursor)
TV_DELETE_PLAIN(DeleteMeasure, MeasureRecord, measureHead, measureCursor)
TV_DELETE_PLAIN(DeleteParameter, ParameterRecord, parameterHead, parameterCursor)
TV_DELETE_PLAIN(DeleteSpline, SplineRecord, splineHead, splineCursor)
#undef TV_DELETE_WITH_MARKER
#undef TV_DELETE_PLAIN

void DATABASE::FreeStateResults() {
  stateResults.clear();
  stateResultIds.clear();
  stateResultBodies.clear();
  resultTimes.clear();
  // The step count is one member for all kinds of results, so freeing one kind zeroes it for the
  // others too. Code that loads results has to set it after such a call.
  resultStepCount = 0;
  stateResultsLoaded = false;
}

void DATABASE::FreeVelocityResults() {
  velocityResults.clear();
  resultStepCount = 0;
  velocityResultsLoaded = false;
}

void DATABASE::FreeAccelerationResults() {
  accelerationResults.clear();
  resultStepCount = 0;
  accelerationResultsLoaded = false;
}

void DATABASE::FreeForceAndMeasureResults() {
  forceResults.clear();
  singleBodyForces.clear();
  forceResultWheels.clear();
  forceResultForces.clear();
  resultForceCount = 0;
  forceResultsLoaded = false;
  measureResults.clear();
  measureResultMeasures.clear();
  resultMeasureCount = 0;
  measureResultsLoaded = false;
  resultStepCount = 0;
}

// ---- display settings and markers ----

void DATABASE::SetDisplaySettings(DisplaySettings s) {
  backgroundColor = s.backgroundColor;
  boundingMode = s.boundingMode;
  std::copy(s.boxDim, s.boxDim + 3, boxDim);
  stlFile = s.stlFile;
  color = s.color;
  transparency = s.transparency;
  // This has to stand before the assignments below. A changed size marks the sizes as stored,
  // after which FitMarkerSizes no longer replaces them; handing back the values from
  // GetDisplaySettings leaves the flag as it was.
  if (s.cogMarkerScale != cogMarkerScale || s.constraintIconScale != constraintIconScale ||
      s.forceIconScale != forceIconScale)
    markerSizesStored = true;
  cogMarkerScale = s.cogMarkerScale;
  constraintIconScale = s.constraintIconScale;
  forceIconScale = s.forceIconScale;
}

void DATABASE::GetDisplaySettings(DisplaySettings& s) const {
  s.backgroundColor = backgroundColor;
  s.boundingMode = boundingMode;
  std::copy(boxDim, boxDim + 3, s.boxDim);
  s.stlFile = stlFile;
  s.color = color;
  s.transparency = transparency;
  s.cogMarkerScale = cogMarkerScale;
  s.constraintIconScale = constraintIconScale;
  s.forceIconScale = forceIconScale;
}

void DATABASE::UpdateBoundingGeometry() {
  // Mode 1 shows the box and mode 0 shows nothing. Another mode shows the STL file, or nothing
  // while no file is named. A transparency of 25 gives the STL shape an opacity of 0.75; the box
  // takes only its dimensions.
  if (boundingMode == 1) {
    view->ShowBoundingBox(boxDim);
  } else if (boundingMode == 0 || stlFile.empty()) {
    view->HideBoundingGeometry();
  } else {
    view->ShowBoundingStl(stlFile, color, 1.0 - transparency * 0.01);
  }
  view->Render();
}

// Works on a record that need not be stored, as it reads only the position, the axes, the lock
// flags and the marker. The axes are used as given, so an axis that is not of unit length would
// stretch the marker.
void PlaceConstraintMarker(StudioView& view, double scale, ConstraintRecord record) {
  const double* axes[3] = {record.xAxis, record.yAxis, record.zAxis};
  // M = T(position) R S(scale), R's columns the joint axes
  double matrix[16] = {0, 0, 0, record.position[0], 0, 0, 0, record.position[1],
                       0, 0, 0, record.position[2], 0, 0, 0, 1};
  // axes[c] becomes column c of a row-major matrix. With scale 5 and xAxis (0, 0, 1), matrix[8]
  // becomes 5 while matrix[0] and matrix[4] are 0.
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) matrix[4 * r + c] = axes[c][r] * scale;
  // Row i pairs the translation and rotation flags of axis i. With dx and ax set the x axis reads
  // "fixed", with dx alone "trans" and with ax alone "rot". With neither, the caption is "free" at
  // font size 0.
  const bool locks[3][2] = {{record.dx, record.ax}, {record.dy, record.ay}, {record.dz, record.az}};
  std::string captions[3];
  int sizes[3];
  for (int i = 0; i < 3; ++i) {
    const bool translation = locks[i][0], rotation = locks[i][1];
    captions[i] = translation && rotation ? "fixed"
                  : translation           ? "trans"
                  : rotation              ? "rot"
                                          : "free";
    sizes[i] = translation || rotation ? 10 : 0;
  }
  view.SetMarkerPose(record.markerActor, matrix, captions, sizes);
  view.Render();
}

// The scale is baked into each marker's matrix, so a new constraintIconScale shows only after this
// call. The cursor ends null.
void DATABASE::RefreshConstraintMarkers() {
  for (constraintCursor = constraintHead; constraintCursor != nullptr;
       constraintCursor = constraintCursor->next)
    PlaceConstraintMarker(*view, constraintIconScale, *constraintCursor);
  view->Render();
}

void DATABASE::RefreshForceMarkers() { view->Render(); }

namespace {

constexpr double kMarkerShare = 0.1;  // of the model's extent

// The diagonal of the box around the points and boxes added; 0 before any.
class ExtentBox {
 public:
  // The first call sets both corners instead of comparing with the initial zeros, which would
  // stretch the box back to the origin. Points (10, 0, 0) and (13, 4, 0) therefore give a diagonal
  // of 5.
  void add(const double* from, const double* to) {
    for (int i = 0; i < 3; ++i) {
      low_[i] = any_ ? std::min(low_[i], from[i]) : from[i];
      high_[i] = any_ ? std::max(high_[i], to[i]) : to[i];
    }
    any_ = true;
  }
  void add(const double* point) { add(point, point); }
  // a prop's bounds (xmin, xmax, ymin, ymax, zmin, zmax)
  void addBounds(const double bounds[6]) {
    const double from[3] = {bounds[0], bounds[2], bounds[4]};
    const double to[3] = {bounds[1], bounds[3], bounds[5]};
    add(from, to);
  }
  double diagonal() const {
    if (!any_) return 0;
    const double d[3] = {high_[0] - low_[0], high_[1] - low_[1], high_[2] - low_[2]};
    const double extent = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    // An infinite or undefined diagonal is reported as 0, which the callers treat as having no
    // extent.
    return std::isfinite(extent) ? extent : 0;
  }

 private:
  double low_[3] = {0, 0, 0}, high_[3] = {0, 0, 0};
  bool any_ = false;
};

}  // namespace

// A body counts with the bounds of its prop where the view can give them, and with its centre of
// mass in either case, so a body without a drawn shape still widens the box. The walk uses
// pointers of its own and leaves the cursors alone.
double DATABASE::ModelExtent() {
  ExtentBox box;
  for (const RigidBodyRecord* b = rigidBodyHead; b != nullptr; b = b->next) {
    double bounds[6];
    if (view->GetBounds(b->bodyActor, bounds)) box.addBounds(bounds);
    box.add(b->cog);
  }
  for (const ConstraintRecord* c = constraintHead; c != nullptr; c = c->next) box.add(c->position);
  return box.diagonal();
}

// Sets the centre-of-mass and constraint markers to a tenth of the model's extent, so an extent of
// 50 gives 5, unless the sizes count as stored. An empty model, or one whose points all coincide,
// has extent 0 and keeps the scales it has.
void DATABASE::FitMarkerSizes() {
  if (markerSizesStored) return;
  const double extent = ModelExtent();
  if (!(extent > 0)) return;
  cogMarkerScale = constraintIconScale = kMarkerShare * extent;
  RefreshConstraintMarkers();
}

// Gives the marker scale for a body that need not be in the list yet. Stored sizes, or a model
// that already has an extent, decide first. Only otherwise is the body measured alone, from its
// shape's bounds, its position and its centre of mass.
double DATABASE::CogMarkerScaleOf(const RigidBodyRecord& body, StudioProp* shape) {
  if (markerSizesStored || ModelExtent() > 0) return cogMarkerScale;
  ExtentBox box;
  double bounds[6];
  if (shape != nullptr && view->GetBounds(shape, bounds)) box.addBounds(bounds);
  box.add(body.position);
  box.add(body.cog);
  double extent = box.diagonal();
  // Position and centre of mass coincide and the shape adds no extent, so the diagonal of the
  // inertia cube is taken: a side of 2 gives an extent of 3.46 and a scale of 0.346. If that is 0
  // too, the database's own scale is returned.
  if (!(extent > 0)) extent = std::sqrt(3.0) * StudioInertiaCubeSide(body);
  return std::isfinite(extent) && extent > 0 ? kMarkerShare * extent : cogMarkerScale;
}

// Side of the solid cube with the body's mass m and its mean moment of inertia I. For a cube I = m
// s^2 / 6, so s = sqrt(6 I / m): mass 3 with moments 2, 2, 2 gives sqrt(12 / 3) = 2. A mass or
// mean moment that is not positive gives 0, which also avoids dividing by zero.
double StudioInertiaCubeSide(const RigidBodyRecord& body) {
  const double moment = (body.inertia[0] + body.inertia[1] + body.inertia[2]) / 3;
  const double side = body.mass > 0 && moment > 0 ? std::sqrt(6 * moment / body.mass) : 0;
  return std::isfinite(side) ? side : 0;
}

void DATABASE::PlaceCogMarker(const RigidBodyRecord& body, StudioProp* prop) {
  PlaceCogMarker(body, prop, cogMarkerScale);
}

// Takes the scale as an argument, so a caller can use one other than cogMarkerScale, such as the
// result of CogMarkerScaleOf. As in PlaceConstraintMarker the axes fill the columns: with I1 axis
// (0, 1, 0) and scale 5, matrix[4] becomes 5.
void DATABASE::PlaceCogMarker(const RigidBodyRecord& body, StudioProp* prop, double scale) {
  const double* axes[3] = {body.i1Axis, body.i2Axis, body.i3Axis};
  // M = T(cog) R(principal axes) S(scale)
  double matrix[16] = {0, 0, 0, body.cog[0], 0, 0, 0, body.cog[1],
                       0, 0, 0, body.cog[2], 0, 0, 0, 1};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) matrix[4 * r + c] = axes[c][r] * scale;
  view->SetUserTransform(prop, matrix);
  view->Render();
}

// Dims the elements it visits except the named one; an empty name gives all of them their normal
// look back. The kind is needed because elements of different kinds may share a name: 0 is a rigid
// body, 1 a flexible body, 2 a constraint and 3 a force, torque, tire or contact.
void DATABASE::HighlightSelection(std::string name, int kind) {
  // The marker may still sit on the body selected before, so it is taken out first and comes back
  // only when a rigid body matches.
  view->RemoveProp(principalAxesActor);
  view->Render();
  const bool restore = name.empty();
  for (rigidBodyCursor = rigidBodyHead; rigidBodyCursor; rigidBodyCursor = rigidBodyCursor->next) {
    const RigidBodyRecord& body = *rigidBodyCursor;
    if (restore || (kind == 0 && body.name == name)) {
      view->SetLook(body.bodyActor, 0, 1, opacityOf(body.transparency));
      if (!restore) {
        PlaceCogMarker(body, principalAxesActor);
        view->AddProp(principalAxesActor);
        view->Render();
      }
    } else {
      // A dimmed body keeps a fifth of its own opacity but at least 0.05, so that it stays
      // visible: transparency 0 gives 0.2, and from 75 upwards the floor applies.
      view->SetLook(body.bodyActor, 0, 0.2, std::max(0.05, (100 - body.transparency) * 0.002));
    }
  }
  for (FlexibleBodyModel* body : flexibleBodies) {
    if (body->meshActor == nullptr) continue;
    const bool selected = restore || (kind == 1 && body->name == name);
    // A flexible body is dimmed through the diffuse part alone and keeps its own opacity.
    view->SetLook(body->meshActor, 0, selected ? 1 : 0.2, opacityOf(body->transparency));
  }
  for (constraintCursor = constraintHead; constraintCursor;
       constraintCursor = constraintCursor->next) {
    StudioProp* marker = constraintCursor->markerActor;
    // Labels go off for each constraint first, so at most the selected one shows them and a
    // restore leaves none.
    view->SetAxisLabels(marker, false);
    if (restore || (kind == 2 && constraintCursor->name == name)) {
      view->SetLook(marker, 0, 1, 1);
      if (!restore) view->SetAxisLabels(marker, true);
    } else {
      view->SetLook(marker, 0, 0.2, 0.2);
    }
  }
  // The records looped over below differ in type, so the lambda takes just the marker and the
  // name.
  auto forceLook = [&](StudioProp* marker, const std::string& forceName) {
    const bool selected = restore || (kind == 3 && forceName == name);
    view->SetLook(marker, 0, selected ? 1 : 0.2, selected ? 1 : 0.2);
  };
  for (genericForceCursor = genericForceHead; genericForceCursor;
       genericForceCursor = genericForceCursor->next)
    forceLook(genericForceCursor->markerActor, genericForceCursor->name);
  for (genericTorqueCursor = genericTorqueHead; genericTorqueCursor;
       genericTorqueCursor = genericTorqueCursor->next)
    forceLook(genericTorqueCursor->markerActor, genericTorqueCursor->name);
  for (tireForceCursor = tireForceHead; tireForceCursor; tireForceCursor = tireForceCursor->next)
    forceLook(tireForceCursor->markerActor, tireForceCursor->name);
  for (contactForceCursor = contactForceHead; contactForceCursor;
       contactForceCursor = contactForceCursor->next)
    forceLook(contactForceCursor->markerActor, contactForceCursor->name);
  view->Render();
}

// ---- lookups ----

int DATABASE::GetBodyId(const std::string& name) {
  // Ids run from 1 through the rigid bodies and on through the flexible ones: with two rigid
  // bodies the first flexible body has id 3. They are positions, not stored values, so deleting a
  // body shifts the ids after it. An unknown name gives -1.
  int id = 1;
  for (rigidBodyCursor = rigidBodyHead; rigidBodyCursor != nullptr;
       rigidBodyCursor = rigidBodyCursor->next, ++id)
    if (rigidBodyCursor->name == name) return id;
  for (FlexibleBodyModel* body : flexibleBodies) {
    if (body->name == name) return id;
    ++id;
  }
  return -1;
}

void DATABASE::GetRigidBodyFrame(const std::string& name, double position[3], double xAxis[3],
                                 double yAxis[3], double zAxis[3]) {
  // The walk goes on after a match, so among duplicate names the last one's frame is returned,
  // where findByName would take the first. Without a match the four outputs keep what the caller
  // put in them.
  for (rigidBodyCursor = rigidBodyHead; rigidBodyCursor != nullptr;
       rigidBodyCursor = rigidBodyCursor->next) {
    if (rigidBodyCursor->name != name) continue;
    std::copy(rigidBodyCursor->position, rigidBodyCursor->position + 3, position);
    std::copy(rigidBodyCursor->xAxis, rigidBodyCursor->xAxis + 3, xAxis);
    std::copy(rigidBodyCursor->yAxis, rigidBodyCursor->yAxis + 3, yAxis);
    std::copy(rigidBodyCursor->zAxis, rigidBodyCursor->zAxis + 3, zAxis);
  }
}

bool DATABASE::IsFlexibleBody(const std::string& name) const {
  return GetFlexibleBody(name) != nullptr;
}

// The database keeps ownership of the body it returns; callers must not delete it.
FlexibleBodyModel* DATABASE::GetFlexibleBody(const std::string& name) const {
  for (FlexibleBodyModel* body : flexibleBodies)
    if (body->name == name) return body;
  return nullptr;
}

// Counts by walking each list, which leaves every list cursor null. A caller that still needs a
// cursor's record has to keep its own pointer or look the name up again.
StudioElementCounts DATABASE::CountElements() {
  StudioElementCounts c;
  c.rigidBodies = countList(rigidBodyHead, rigidBodyCursor);
  c.flexibleBodies = static_cast<int>(flexibleBodies.size());
  c.constraints = countList(constraintHead, constraintCursor);
  c.gears = countList(gearHead, gearCursor);
  c.motions = countList(motionHead, motionCursor);
  c.extSubForces = countList(extSubForceHead, extSubForceCursor);
  c.tireForces = countList(tireForceHead, tireForceCursor);
  c.genericForces = countList(genericForceHead, genericForceCursor);
  c.genericTorques = countList(genericTorqueHead, genericTorqueCursor);
  c.contactForces = countList(contactForceHead, contactForceCursor);
  c.measures = countList(measureHead, measureCursor);
  c.parameters = countList(parameterHead, parameterCursor);
  c.splines = countList(splineHead, splineCursor);
  return c;
}

// ---- adding ----

// NOLINTBEGIN(bugprone-macro-parentheses): Record names a type
#define TV_ADD(Operation, Record, head, cursor, kind)       \
  void DATABASE::Operation(const Record& record) {          \
    Record* added = appendCopy(head, cursor, record);       \
    tree->Upsert(StudioElementKind::kind, "", added->name); \
    tree->UpdateTreeCounts(CountElements());                \
  }
// NOLINTEND(bugprone-macro-parentheses)

void DATABASE::AddRigidBody(const RigidBodyRecord& record) {
  // The stored copy holds the same prop pointers as the record passed in, and DeleteRigidBody
  // releases them, so the caller must not release them as well.
  RigidBodyRecord* added = appendCopy(rigidBodyHead, rigidBodyCursor, record);
  view->SetPropOrigin(added->bodyActor, added->cog);
  tree->Upsert(StudioElementKind::RigidBody, "", added->name);
  tree->UpdateTreeCounts(CountElements());
}

// Takes ownership: the pointer itself is stored, not a copy, and ClearDatabase deletes it.
void DATABASE::AddFlexibleBody(FlexibleBodyModel* body) {
  if (body == nullptr) return;
  flexibleBodies.push_back(body);
  tree->Upsert(StudioElementKind::FlexibleBody, "", body->name);
  tree->UpdateTreeCounts(CountElements());
}

// The last argument names the StudioElementKind of the tree entry. An add gives Upsert an empty
// old name, where a modify gives it the name the element had.
TV_ADD(AddConstraint, ConstraintRecord, constraintHead, constraintCursor, Constraint)
TV_ADD(AddGear, GearRecord, gearHead, gearCursor, Gear)
TV_ADD(AddMotion, MotionRecord, motionHead, motionCursor, Motion)
TV_ADD(AddGenericForce, GenericForceRecord, genericForceHead, genericForceCursor, GenericForce)
TV_ADD(AddGenericTorque, GenericTorqueRecord, genericTorqueHead, genericTorqueCursor, GenericTorque)
TV_ADD(AddTireForce, TireForceRecord, tireForceHead, tireForceCursor, TireForce)
TV_ADD(AddContactForce, ContactForceRecord, contactForceHead, contactForceCursor, ContactForce)
TV_ADD(AddMeasure, MeasureRecord, measureHead, measureCursor, Measure)
TV_ADD(AddParameter, ParameterRecord, parameterHead, parameterCursor, Parameter)
TV_ADD(AddSpline, SplineRecord, splineHead, splineCursor, Spline)
#undef TV_ADD

void DATABASE::AddExtSubForce(const ExtSubForceRecord& record) {
  // Built in a fresh record so that slots past the count are stored empty, whatever the caller's
  // array holds there. The count is cut to the number of slots, so that loops over the stored
  // names stay inside the array.
  ExtSubForceRecord stored;
  copyKeepingLinks(stored, record);
  for (std::string& slot : stored.measureNames) slot.clear();
  stored.numofmea = std::min(record.numofmea, ExtSubForceRecord::kMeasureSlots);
  copyMeasureNames(stored, record);
  ExtSubForceRecord* added = appendCopy(extSubForceHead, extSubForceCursor, stored);
  tree->Upsert(StudioElementKind::ExtSubForce, "", added->name);
  tree->UpdateTreeCounts(CountElements());
}

// ---- reading and modifying ----

// NOLINTBEGIN(bugprone-macro-parentheses): Record names a type
#define TV_GET(Operation, Record, head, cursor)                                           \
  void DATABASE::Operation(const std::string& name, Record& record) {                     \
    if (Record* found = findByName(head, cursor, name)) copyKeepingLinks(record, *found); \
  }
// NOLINTEND(bugprone-macro-parentheses)
TV_GET(GetRigidBody, RigidBodyRecord, rigidBodyHead, rigidBodyCursor)
TV_GET(GetConstraint, ConstraintRecord, constraintHead, constraintCursor)
TV_GET(GetGear, GearRecord, gearHead, gearCursor)
TV_GET(GetMotion, MotionRecord, motionHead, motionCursor)
TV_GET(GetTireForce, TireForceRecord, tireForceHead, tireForceCursor)
TV_GET(GetGenericForce, GenericForceRecord, genericForceHead, genericForceCursor)
TV_GET(GetGenericTorque, GenericTorqueRecord, genericTorqueHead, genericTorqueCursor)
TV_GET(GetContactForce, ContactForceRecord, contactForceHead, contactForceCursor)
TV_GET(GetMeasure, MeasureRecord, measureHead, measureCursor)
TV_GET(GetSpline, SplineRecord, splineHead, splineCursor)
TV_GET(GetParameter, ParameterRecord, parameterHead, parameterCursor)
#undef TV_GET

void DATABASE::GetExtSubForce(const std::string& name, ExtSubForceRecord& record) {
  // Hands over only the names in use. copyKeepingLinks overwrites all slots, so the caller's names
  // are saved, put back, and then the used ones copied on top: with A, B in the caller's record
  // and a single stored name X, the result is X, B. An unknown name leaves the record unchanged.
  ExtSubForceRecord* found = findByName(extSubForceHead, extSubForceCursor, name);
  if (found == nullptr) return;
  std::string kept[ExtSubForceRecord::kMeasureSlots];
  std::copy(record.measureNames, record.measureNames + ExtSubForceRecord::kMeasureSlots, kept);
  copyKeepingLinks(record, *found);
  std::copy(kept, kept + ExtSubForceRecord::kMeasureSlots, record.measureNames);
  copyMeasureNames(record, *found);
}

// The old name is taken by value: it may be the stored record's own name, which the
// modification overwrites.
// NOLINTBEGIN(performance-unnecessary-value-param)
// NOLINTBEGIN(bugprone-macro-parentheses): Record names a type
#define TV_MODIFY(Operation, Record, head, cursor, kind)                \
  void DATABASE::Operation(std::string oldName, const Record& record) { \
    Record* found = findByName(head, cursor, oldName);                  \
    if (found == nullptr) return;                                       \
    copyKeepingLinks(*found, record);                                   \
    tree->Upsert(StudioElementKind::kind, oldName, record.name);        \
  }
// NOLINTEND(bugprone-macro-parentheses)
TV_MODIFY(ModifyMotion, MotionRecord, motionHead, motionCursor, Motion)
TV_MODIFY(ModifyGenericForce, GenericForceRecord, genericForceHead, genericForceCursor,
          GenericForce)
TV_MODIFY(ModifyGenericTorque, GenericTorqueRecord, genericTorqueHead, genericTorqueCursor,
          GenericTorque)
TV_MODIFY(ModifyContactForce, ContactForceRecord, contactForceHead, contactForceCursor,
          ContactForce)
TV_MODIFY(ModifyMeasure, MeasureRecord, measureHead, measureCursor, Measure)
TV_MODIFY(ModifySpline, SplineRecord, splineHead, splineCursor, Spline)
#undef TV_MODIFY

void DATABASE::ModifyRigidBody(std::string oldName, RigidBodyRecord record) {
  RigidBodyRecord* found = findByName(rigidBodyHead, rigidBodyCursor, oldName);
  if (found == nullptr) return;
  // The stored props win over those in the record passed in. Taking over other pointers would lose
  // the ones in the view, which DeleteRigidBody still has to release.
  record.geometryMapper = found->geometryMapper;
  record.bodyActor = found->bodyActor;
  copyKeepingLinks(*found, record);
  // The centre of mass may have changed, and the prop's origin has to follow it as in
  // AddRigidBody.
  view->SetPropOrigin(found->bodyActor, found->cog);
  tree->Upsert(StudioElementKind::RigidBody, oldName, record.name);
}

void DATABASE::ModifyExtSubForce(std::string oldName, ExtSubForceRecord record) {
  ExtSubForceRecord* found = findByName(extSubForceHead, extSubForceCursor, oldName);
  if (found == nullptr) return;
  // The count is cut first, so the stored count cannot exceed the slots either.
  record.numofmea = std::min(record.numofmea, ExtSubForceRecord::kMeasureSlots);
  // The same save and restore as in GetExtSubForce, the other way round. Changing stored names A,
  // B to the single name C leaves C, B with a count of 1, so readers must go by numofmea and not
  // by which slots are filled.
  std::string kept[ExtSubForceRecord::kMeasureSlots];
  std::copy(found->measureNames, found->measureNames + ExtSubForceRecord::kMeasureSlots, kept);
  copyKeepingLinks(*found, record);
  std::copy(kept, kept + ExtSubForceRecord::kMeasureSlots, found->measureNames);
  copyMeasureNames(*found, record);
  tree->Upsert(StudioElementKind::ExtSubForce, oldName, record.name);
}
// NOLINTEND(performance-unnecessary-value-param)

// ---- helpers ----

void ResolveProgramRelativePath(std::string& path, const std::string& executablePath) {
  // Rewrites only a path that begins with "../" or "..\" and drops that one step. With the program
  // at "/opt/studio/bin/app", "../lib/a.stl" becomes "/opt/studio/lib/a.stl".
  if (path.size() < 3 || path[0] != '.' || path[1] != '.' || (path[2] != '\\' && path[2] != '/'))
    return;
  // prefix: the parent of the program's folder, without a closing separator
  std::string prefix = executablePath;
  // The first pass removes the program's file name, the second the folder it lies in.
  for (int level = 0; level < 2; ++level) {
    const std::size_t slash = prefix.find_last_of('/');
    prefix = slash == std::string::npos ? std::string() : prefix.substr(0, slash);
  }
  path = prefix + "/" + path.substr(3);
}

namespace {

// Accepts Unix and Windows forms on either platform: "/a", "\a" and "C:/a" are absolute, "C:a" is
// not. The cast is needed because isalpha is undefined for negative char values.
bool isAbsolutePath(const std::string& path) {
  if (!path.empty() && (path[0] == '/' || path[0] == '\\')) return true;
  return path.size() >= 3 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':' &&
         (path[2] == '/' || path[2] == '\\');
}

}  // namespace

namespace {

// The record type needs body1, body2 and name. A record with the body on both sides is listed
// once.
template <class Record>
void addBodyUsers(const Record* head, const std::string& body, std::vector<std::string>& users) {
  for (const Record* r = head; r != nullptr; r = r->next)
    if (r->body1 == body || r->body2 == body) users.push_back(r->name);
}

}  // namespace

// The names come kind by kind, in list order within a kind. The kind is not part of the result, so
// two elements of different kinds with the same name give two equal entries.
std::vector<std::string> DATABASE::UsersOfBody(const std::string& name) const {
  std::vector<std::string> users;
  addBodyUsers(constraintHead, name, users);
  addBodyUsers(gearHead, name, users);
  addBodyUsers(motionHead, name, users);
  addBodyUsers(extSubForceHead, name, users);
  // A tire force is matched by body1 alone, which addBodyUsers does not do.
  for (const TireForceRecord* r = tireForceHead; r != nullptr; r = r->next)
    if (r->body1 == name) users.push_back(r->name);
  addBodyUsers(genericForceHead, name, users);
  addBodyUsers(genericTorqueHead, name, users);
  addBodyUsers(contactForceHead, name, users);
  addBodyUsers(measureHead, name, users);
  return users;
}

std::vector<std::string> DATABASE::UsersOfMeasure(const std::string& name) const {
  std::vector<std::string> users;
  for (const MotionRecord* r = motionHead; r != nullptr; r = r->next)
    if (r->measure == name) users.push_back(r->name);
  for (const ExtSubForceRecord* r = extSubForceHead; r != nullptr; r = r->next)
    for (unsigned i = 0; i < r->numofmea && i < ExtSubForceRecord::kMeasureSlots; ++i)
      if (r->measureNames[i] == name) {
        // One entry per force, even when several of its slots name the measure.
        users.push_back(r->name);
        break;
      }
  return users;
}

// The match is case-sensitive and the extension may stand anywhere in the text, the same rule that
// GUI_shapeSource describes for mesh files.
bool StudioIsMeshGeometry(const std::string& geometry) {
  return geometry.find(".stl") != std::string::npos || geometry.find(".obj") != std::string::npos;
}

// The two parts are joined without a separator, so the directory has to end in one: "/m/" and
// "a.stl" give "/m/a.stl".
std::string StudioResolvePath(const std::string& path, const std::string& directory) {
  if (path.empty() || directory.empty() || isAbsolutePath(path)) return path;
  return directory + path;
}

// The reverse of StudioResolvePath: with directory "/m/", "/m/parts/a.stl" is stored as
// "parts/a.stl". A path outside the directory, or equal to it, is returned whole.
std::string StudioStoredPath(const std::string& path, const std::string& directory) {
  if (directory.empty() || path.size() <= directory.size() ||
      path.compare(0, directory.size(), directory) != 0)
    return path;
  std::string rest = path.substr(directory.size());
  // a ".." part would leave the folder (and reads as program-relative for flexible bodies)
  const std::string wrapped = "/" + rest + "/";
  // The slashes put around the rest let one search find a ".." part at either end too, without
  // tripping over a name such as "a..b". A rest with a leading slash would read back as absolute;
  // it also arises when the directory lacks its closing separator. The size test above ensures
  // that rest[0] exists.
  if (wrapped.find("/../") != std::string::npos || rest[0] == '/') return path;
  return rest;
}

// Resets settings only and leaves the element lists as they are, so replacing a loaded model also
// takes ClearDatabase.
void SetNewModelDefaults(DATABASE& db) {
  db.backgroundColor = StudioColour{255, 255, 255, 255, true};
  db.boundingMode = 0;
  db.stlFile.clear();
  db.color = StudioColour{0, 255, 0, 255, true};
  db.transparency = 0;
  db.boxDim[0] = db.boxDim[1] = db.boxDim[2] = 100;
  // These are starting sizes. With the flag below cleared, FitMarkerSizes may replace the first
  // two as soon as the model has an extent.
  db.cogMarkerScale = db.constraintIconScale = db.forceIconScale = 25;
  db.markerSizesStored = false;
  db.gravityVector[0] = 0;
  db.gravityVector[1] = 0;
  db.gravityVector[2] = -9.81;
  db.endOfActivationPeriod = 0;
  db.SimulationTimeEnd = 10.0;
  db.SimulationMinTimeStep = 1e-14;
  db.SimulationMaxTimeStep = 10.0;
  db.OutputTimeBegin = 0.0;
  db.OutputTimeStepSize = 0.01;
  db.isExactOutputTimeEnforced = true;
  db.WriteStateResultFile = db.WriteMeasureResultFile = true;
  db.WriteConstraintForceResultFile = db.WriteForceResultFile = db.WriteVelocityResultFile =
      db.WriteAccelerationResultFile = db.WriteExtConstraintLagrangeResultFile = false;
  db.IsInitialPositionFromFileUsed = db.IsInitialVelocityFromFileUsed = false;
  db.UsePositionIniConditionsFromFile.clear();
  db.UseVelocityIniConditionsFromFile.clear();
  db.analysisType = 0;
  db.DebugLevel = 0;
  db.DebugTimeBegin = 0.0;
  db.DebugTimeEnd = 10.0;
  db.useSimTimeInterval = true;
  db.Alpha = -0.3;
  db.MaxNumberOfInnerIterations[0] = 10;
  db.MaxNumberOfInnerIterations[1] = 0;
  db.GlobalErrorTolerance = 1e-5;
  db.ModifyNewmark = false;
  db.MaxNumOfTimeStepsUsingSameFactorizedJacobian = 0;
  db.UsePardisoScalingAndMatching = false;
  db.Mode = 0;
  db.EpsForNormOfForceResiduum = db.EpsForNormOfConstraintResiduum = 1e-5;
  db.MaxNumberOfIterations = db.MaxNumberOfStepSizeReductions = 10;
  db.modelPath = "new model";
  db.modelDirectory.clear();
  db.analysisName.clear();
}

namespace {
// Indexed by task number + 3, so the order is part of the meaning: -3 comes first, 0 is in the
// middle and 3 last. Moving a text changes its number.
const char* const kTaskTexts[] = {"contact/penetration: base/target = body2/body1",
                                  "contact/penetration: base/target = body1/body2",
                                  "contact/penetration: 2-pass base/target",
                                  "collision detection",
                                  "contact/intersection: 2-pass base/target",
                                  "contact/intersection: base/target = body1/body2",
                                  "contact/intersection: base/target = body2/body1"};
}

// Needs the exact text. "contact/intersection: 2-pass base/target" sits at index 4 and gives 1;
// "collision detection" and any unknown text both give 0.
int ContactTaskNumber(const std::string& task) {
  for (int number = -3; number <= 3; ++number)
    if (number != 0 && task == kTaskTexts[number + 3]) return number;
  return 0;
}

// A number outside -3 to 3 gets the text of 0, so it does not survive a round trip: 7 becomes
// "collision detection", which reads back as 0.
std::string ContactTaskText(int number) {
  return number >= -3 && number <= 3 ? kTaskTexts[number + 3] : "collision detection";
}
