#pragma once

// What the model database asks of the 3-D view, the model tree, the message boxes and the
// flexible-body import. The studio's shell fills these with its window objects; the plain forms
// here do nothing (no window, no display), which is what batch mode and the tests start from.
#include <string>
#include <vector>

#include "StudioRecords.h"

struct FlexibleBodyModel;

/// The 3-D view. Props are the view's handles (actors, mappers, markers); null when the view
/// builds nothing.
class StudioView {
 public:
  virtual ~StudioView() = default;
  /// Mapper and actor of a rigid body from its geometry text (shape word and numbers, or a mesh
  /// file path that can be opened), colour, opacity and frame; the actor is in the renderer.
  virtual void BuildRigidBody(RigidBodyRecord& /*body*/) {}
  /// An axes marker for a constraint or gear, in the renderer.
  virtual StudioProp* CreateAxesMarker() { return nullptr; }
  /// A placeholder actor without mapper for a force element, in the renderer.
  virtual StudioProp* CreateForceMarker() { return nullptr; }
  /// User matrix (row-major 4x4) and the three axis captions with their font sizes.
  virtual void SetMarkerPose(StudioProp* /*marker*/, const double /*matrix*/[16],
                             const std::string /*captions*/[3], const int /*fontSizes*/[3]) {}
  /// User transform (row-major 4x4) of a prop.
  virtual void SetUserTransform(StudioProp* /*prop*/, const double /*matrix*/[16]) {}
  virtual void SetPropOrigin(StudioProp* /*prop*/, const double /*origin*/[3]) {}
  virtual void AddProp(StudioProp* /*prop*/) {}
  virtual void RemoveProp(StudioProp* /*prop*/) {}
  /// Drops the view's reference to the prop.
  virtual void ReleaseProp(StudioProp* /*prop*/) {}
  /// Ambient and diffuse coefficients and opacity; on an axes marker, of each of its parts.
  virtual void SetLook(StudioProp* /*prop*/, double /*ambient*/, double /*diffuse*/,
                       double /*opacity*/) {}
  virtual void SetAxisLabels(StudioProp* /*marker*/, bool /*on*/) {}
  virtual void Render() {}
  /// The box a prop takes in the scene, in its current pose; false when it has none.
  virtual bool GetBounds(StudioProp* /*prop*/, double /*bounds*/[6]) { return false; }
  virtual void ResetCamera() {}
  virtual void SetViewBackground(const StudioColour& /*colour*/) {}
  virtual void ShowGravityArrow(const double /*gravity*/[3]) {}
  virtual void ShowBoundingBox(const double /*boxDim*/[3]) {}
  virtual void ShowBoundingStl(const std::string& /*stlFile*/, const StudioColour& /*colour*/,
                               double /*opacity*/) {}
  virtual void HideBoundingGeometry() {}
  /// Position and focal point of the view's camera.
  virtual void GetCamera(double position[3], double focalPoint[3]) {
    for (int i = 0; i < 3; ++i) position[i] = focalPoint[i] = 0;
  }
  virtual void SetCamera(const double /*position*/[3], const double /*focalPoint*/[3]) {}
  /// An arrow of the result playback in the colour (components 0 to 1), not in the renderer.
  virtual StudioProp* CreateForceArrow(const double /*colour*/[3]) { return nullptr; }
  /// Places an arrow at point along the unit direction with the given length; tip length 0.35,
  /// tip radius 0.1 and shaft radius 0.03 of the length. A length of 0 shows nothing.
  virtual void PlaceForceArrow(StudioProp* /*arrow*/, const double /*point*/[3],
                               const double /*direction*/[3], double /*length*/) {}
};

enum class StudioElementKind {
  RigidBody,
  FlexibleBody,
  Constraint,
  Gear,
  Motion,
  ExtSubForce,
  TireForce,
  GenericForce,
  GenericTorque,
  ContactForce,
  Measure,
  Parameter,
  Spline
};

/// Number of elements of each kind, for the category labels of the model tree.
struct StudioElementCounts {
  int rigidBodies = 0, flexibleBodies = 0;
  int constraints = 0, gears = 0, motions = 0;
  int extSubForces = 0, tireForces = 0, genericForces = 0, genericTorques = 0, contactForces = 0;
  int measures = 0, parameters = 0, splines = 0;
};

/// The model tree.
class StudioTree {
 public:
  virtual ~StudioTree() = default;
  /// Empty old name: append an item with the new name under the kind's category; otherwise
  /// rename the group's stored item. Then sort the category's children.
  virtual void Upsert(StudioElementKind /*kind*/, const std::string& /*oldName*/,
                      const std::string& /*newName*/) {}
  virtual void UpdateTreeCounts(const StudioElementCounts& /*counts*/) {}
  /// Deletes the element items and shows zero counts (the model was cleared).
  virtual void ResetCategories() {}
};

/// Message boxes; the plain form writes "caption text" lines to stderr. The status texts go
/// into the main window's status bar, each replacing the one before; the plain form drops them.
class StudioMessages {
 public:
  virtual ~StudioMessages() = default;
  virtual void Show(const std::string& text, const std::string& caption);
  virtual void ShowStatus(const std::string& /*text*/) {}
};

/// The flexible body's imports and display, which the body-editing code provides. The plain
/// form stores the paths, checks that the files can be opened and holds no modal data.
class FlexibleBodyImport {
 public:
  virtual ~FlexibleBodyImport() = default;
  /// Modes from an MTX file; false (after a message) when it cannot be read.
  virtual bool ImportModes(FlexibleBodyModel& body, const std::string& path,
                           StudioMessages& messages);
  /// Faces from a face-list report (".rpt"); false for another path or an unreadable file.
  virtual bool ImportMeshFaces(FlexibleBodyModel& body, const std::string& path,
                               StudioMessages& messages);
  /// Interface nodes from labels and "a:b" ranges; nothing without modal data.
  virtual void ParseInterfaceNodes(FlexibleBodyModel& body, const std::string& text);
  /// "1:2 5 " for the labels 1, 2, 5; "no" without modal data or interface nodes.
  virtual std::string FormatInterfaceNodes(const FlexibleBodyModel& body);
  virtual void SetColour(FlexibleBodyModel& body, const StudioColour& colour);
  virtual void UpdatePose(FlexibleBodyModel& /*body*/) {}
  /// The body at its display pose, each node moved by its displacement (three per node of the
  /// modal data) times scale and coloured by the displacement's length.
  virtual void ShowDeformation(FlexibleBodyModel& body, const std::vector<double>& /*u*/,
                               double /*scale*/) {
    UpdatePose(body);
  }
  /// The undeformed body at its model pose.
  virtual void ShowPlain(FlexibleBodyModel& body);
  virtual void ApplyLook(FlexibleBodyModel& /*body*/) {}
  virtual void Show(FlexibleBodyModel& /*body*/) {}
};
