#pragma once

// A small model for tests of the force bases, gravity and direction vectors: rigid bodies
// built from solver-input text, state vectors q and qd, and a body of another class that a
// test can add to the model.

#include <memory>
#include <string>

#include "IO_DataModelBlock.h"
#include "MBS_Body.h"
#include "MBS_BodyCommons.h"
#include "MBS_ModelPhysicalDofVector.h"
#include "MBS_ModelTestFiles.h"

namespace force_test {

// A "Body" block of a rigid body at location with principal axes given column by column.
inline std::string bodyBlock(const std::string& id, const std::string& mass = "2.0",
                             const std::string& location = "1, 2, 3",
                             const std::string& orientation = "1, 0, 0, 0, 1, 0, 0, 0, 1") {
  return "Body Rigid_EulerParameter_PAI\n"
         "BodyName = Body_" +
         id +
         "\n"
         "BodyID = " +
         id +
         "\n"
         "Mass = " +
         mass +
         "\n"
         "Inertia = 1, 2, 3\n"
         "LocationCenterMass = " +
         location +
         "\n"
         "OrientationPAI = " +
         orientation +
         "\n"
         "InitialVelocityVector = 0, 0, 0\n"
         "InitialOmegaVector = 0, 0, 0\n"
         "EndBody\n";
}

// A "Force" block of the given sub-name with the lines of keys (each ending in "\n").
inline std::string forceBlock(const std::string& subName, const std::string& keys,
                              const std::string& id = "50") {
  return "Force " + subName + "\nForceID = " + id + "\nLabel = F_" + id + "\n" + keys +
         "EndForce\n";
}

// A body of a class other than the rigid body, with modes modal coordinates, at the origin
// with the identity orientation.
class OtherBody : public MBS_Body {
 public:
  OtherBody(MBS_Model* model, unsigned index, unsigned modes)
      : MBS_Body(nullptr, model, index, modes) {
    initialPositions.data[3] = 1.0;
    updateFrameFromState();
    commons = new MBS_BodyCommons(this);
  }
  ~OtherBody() override { delete commons; }
  std::string getClassName() const override { return "OtherBody"; }
  bool isRigidBody() const override { return false; }
};

// The model of a solver-input text with q and qd of its initial configuration.
class ForceBench {
 public:
  explicit ForceBench(const std::string& tvs)
      : built(tvs), model(built.internal()), q(model), qd(model) {
    model->copyInitialDataIntoPhysicalDofVector(&q, &qd);
    refresh();
  }

  // Adds an OtherBody with identifier id and rebuilds q and qd.
  MBS_Body* addOtherBody(const std::string& id, unsigned modes) {
    MBS_Body* body = new OtherBody(model, static_cast<unsigned>(model->bodies.size()), modes);
    model->bodies.push_back(body);
    model->bodyIdentifiers.push_back(id);
    model->countModelDofs();
    q.adaptStructureToModel(model);
    qd.adaptStructureToModel(model);
    model->copyInitialDataIntoPhysicalDofVector(&q, &qd);
    refresh();
    return body;
  }

  // The bodies' shared state at (q, qd).
  void refresh() {
    for (MBS_Body* b : model->bodies) b->commons->update(b->parameter, 0.0, &q, &qd, nullptr);
  }

  MBS_TestModel built;
  MBS_InternalModel* model;
  MBS_ModelPhysicalDofVector q, qd;
};

// A block built in memory: type "Force", the sub-name and key/value pairs.
inline std::unique_ptr<IO_DataModelBlock> memoryBlock(
    const std::string& subName, const std::vector<std::pair<std::string, std::string>>& keys) {
  std::unique_ptr<IO_DataModelBlock> block(new IO_DataModelBlock("Force", "50", "F", "/tmp"));
  block->setSubName(subName);
  for (const auto& key : keys) block->addKeyValue(key.first, key.second);
  return block;
}

}  // namespace force_test
