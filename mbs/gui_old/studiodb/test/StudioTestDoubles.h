/*
 * Lets a test drive a DATABASE without a window and read back afterwards what it asked of its
 * surroundings. Studio wires one database to four doubles, whose public members take in each call:
 * props with their last state, tree and message calls in order. The builders at the end only fill
 * records; adding them to a database is left to the caller.
 */
#pragma once

// Recording stand-ins for the view, the tree, the message boxes and the flexible-body import,
// and a model with one element of every kind.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "DATABASE.h"

// Stands in the global namespace because it supplies the type that the StudioView interface
// handles by pointer. The -1 values show that SetLook has not run on the prop.
struct StudioProp {
  int id = 0;
  bool inRenderer = false;
  bool released = false;
  double origin[3] = {0, 0, 0};
  double matrix[16] = {0};
  std::string captions[3];
  int fontSizes[3] = {0, 0, 0};
  double ambient = -1, diffuse = -1, opacity = -1;
  bool axisLabels = false;
};

namespace studiotest {

// Props are flagged and never erased, so a test can still inspect one after it was removed or
// released.
class RecordingView : public StudioView {
 public:
  StudioProp* make() {
    // Each prop has its own allocation, so the pointers handed out stay valid when the vector
    // grows.
    props.push_back(std::make_unique<StudioProp>());
    // The size is taken after the push, so ids start at 1 and the prop with id n is props[n - 1].
    props.back()->id = static_cast<int>(props.size());
    props.back()->inRenderer = true;
    return props.back().get();
  }
  void BuildRigidBody(RigidBodyRecord& body) override {
    // Takes two props per body, mapper first: on a new view the first body gets ids 1 and 2.
    // Building the same body again replaces the handles and leaves the old props in the list.
    body.geometryMapper = make();
    body.bodyActor = make();
  }
  StudioProp* CreateAxesMarker() override { return make(); }
  StudioProp* CreateForceMarker() override { return make(); }
  void SetMarkerPose(StudioProp* marker, const double matrix[16], const std::string captions[3],
                     const int sizes[3]) override {
    std::copy(matrix, matrix + 16, marker->matrix);
    for (int i = 0; i < 3; ++i) {
      marker->captions[i] = captions[i];
      marker->fontSizes[i] = sizes[i];
    }
  }
  void SetUserTransform(StudioProp* prop, const double matrix[16]) override {
    std::copy(matrix, matrix + 16, prop->matrix);
  }
  void SetPropOrigin(StudioProp* prop, const double origin[3]) override {
    // Null is passed over here, in RemoveProp and in ReleaseProp; the other methods that take a
    // prop need a valid pointer.
    if (prop) std::copy(origin, origin + 3, prop->origin);
  }
  void AddProp(StudioProp* prop) override { prop->inRenderer = true; }
  void RemoveProp(StudioProp* prop) override {
    if (prop) prop->inRenderer = false;
  }
  void ReleaseProp(StudioProp* prop) override {
    if (prop) prop->released = true;
  }
  void SetLook(StudioProp* prop, double ambient, double diffuse, double opacity) override {
    prop->ambient = ambient;
    prop->diffuse = diffuse;
    prop->opacity = opacity;
  }
  void SetAxisLabels(StudioProp* marker, bool on) override { marker->axisLabels = on; }
  void GetCamera(double position[3], double focalPoint[3]) override {
    std::copy(camera, camera + 3, position);
    std::copy(focal, focal + 3, focalPoint);
  }
  void SetCamera(const double position[3], const double focalPoint[3]) override {
    std::copy(position, position + 3, camera);
    std::copy(focalPoint, focalPoint + 3, focal);
  }
  StudioProp* CreateForceArrow(const double colour[3]) override {
    StudioProp* arrow = make();
    // make marks every prop as shown; an arrow starts hidden until AddProp is called for it.
    arrow->inRenderer = false;
    std::copy(colour, colour + 3, arrow->origin);  // the colour, for the tests
    return arrow;
  }
  /// matrix holds point, direction and length of a placed arrow
  void PlaceForceArrow(StudioProp* arrow, const double point[3], const double direction[3],
                       double length) override {
    // Elements 0 to 2 hold the point, 3 to 5 the direction and 6 the length, so an arrow's matrix
    // is not a transform.
    std::copy(point, point + 3, arrow->matrix);
    std::copy(direction, direction + 3, arrow->matrix + 3);
    arrow->matrix[6] = length;
  }

  std::vector<std::unique_ptr<StudioProp>> props;
  double camera[3] = {0, 0, 10}, focal[3] = {0, 0, 0};
};

class RecordingTree : public StudioTree {
 public:
  void Upsert(StudioElementKind kind, const std::string& oldName,
              const std::string& newName) override {
    upserts.push_back({kind, oldName, newName});
  }
  // Keeps only the latest counts, while upserts keeps every call in order.
  void UpdateTreeCounts(const StudioElementCounts& c) override { counts = c; }
  void ResetCategories() override { ++resets; }

  struct Upserted {
    StudioElementKind kind;
    std::string oldName, newName;
  };
  std::vector<Upserted> upserts;
  StudioElementCounts counts;
  int resets = 0;
};

class RecordingMessages : public StudioMessages {
 public:
  void Show(const std::string& text, const std::string& caption) override {
    shown.push_back(caption + " " + text);
  }
  void ShowStatus(const std::string& text) override { statusTexts.push_back(text); }
  // Joins the message boxes only, as "caption text" lines; status texts are left out. The result
  // is empty when no box was shown.
  std::string all() const {
    std::string text;
    for (const std::string& line : shown) text += line + "\n";
    return text;
  }
  std::vector<std::string> shown, statusTexts;
};

/// Import that gives every body modal data holding the node labels 1 to 100.
class ModalFlexImport : public FlexibleBodyImport {
 public:
  bool ImportModes(FlexibleBodyModel& body, const std::string& path, StudioMessages&) override {
    body.mtx = path;
    body.hasModalData = true;
    // Without this, a second import into the same body would leave 200 labels instead of 100.
    body.modalNodeLabels.clear();
    for (int label = 1; label <= 100; ++label) body.modalNodeLabels.push_back(label);
    return true;
  }
  bool ImportMeshFaces(FlexibleBodyModel& body, const std::string& path, StudioMessages&) override {
    body.mesh = path;
    return true;
  }
};

/// A database on the recording doubles with the new-model settings.
struct Studio {
  Studio() : db(&view, &tree, &messages, &flex) { SetNewModelDefaults(db); }
  RecordingView view;
  RecordingTree tree;
  RecordingMessages messages;
  ModalFlexImport flex;
  // Must stay the last member: it takes the addresses of the doubles, which are therefore
  // constructed before it and destroyed after it.
  DATABASE db;
};

// target must have room for three doubles; nothing checks it.
inline void set3(double* target, double x, double y, double z) {
  target[0] = x;
  target[1] = y;
  target[2] = z;
}

// The mapper and actor are not set here; a view has to supply them through BuildRigidBody.
inline RigidBodyRecord rigidBody(const std::string& name, double x) {
  RigidBodyRecord b;
  b.name = name;
  b.geometry = "Box 1.000000 2.500000 3.000000";
  set3(b.position, x, 0, 0);
  b.color = StudioColour{10, 20, 30, 255, true};
  b.transparency = 40;
  b.considerVelInertiaForces = true;
  b.mass = 2.0;
  // Follows the position, so the centre of mass stays at the body's own place for any x.
  set3(b.cog, x, 0, 0);
  set3(b.inertia, 0.1, 0.2, 0.3);
  set3(b.initialVelocity, 0, 0, 0.5);
  set3(b.initialOmega, 0, 0, 1);
  return b;
}

// Switches on the three translations and the rotations ax and ay but leaves az alone, which makes
// a revolute about z. Callers alter the returned record for other joints or another second body.
inline ConstraintRecord groundJoint(const std::string& name, const std::string& body, double x) {
  ConstraintRecord c;
  c.name = name;
  c.body1 = body;
  c.body2 = "GROUND";
  c.dx = c.dy = c.dz = true;
  c.ax = c.ay = true;
  set3(c.position, x, 0, 0);
  return c;
}

}  // namespace studiotest
