#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "IO_DataModel.h"
#include "IO_OutputManager.h"
#include "IO_TvsFileReader.h"
#include "MBS_InternalModel.h"
#include "MBS_Model.h"
#include "TV_TempDir.h"

using MBS_TestDir = tvtest::TempDir;

// A solver-input text read with the solver-input reader and built into a model whose messages
// go to the status file "model.status" (file output only).
struct MBS_TestModel {
  explicit MBS_TestModel(const std::string& tvs) {
    reader.reset(new IO_TvsFileReader(dir.write("model.tvs", tvs)));
    output.reset(new IO_OutputManager(dir.path, "model", dir.file("model.status"), false, true));
    model.reset(MBS_Model::makeModel(reader->getDataModel(), output.get()));
  }

  MBS_InternalModel* internal() const { return static_cast<MBS_InternalModel*>(model.get()); }
  std::string status() const { return MBS_TestDir::read(dir.file("model.status")); }
  IO_DataModelBlock* block(const std::string& type, uint32_t n) const {
    return reader->getDataModel()->getBlockOfType(type, n);
  }

  MBS_TestDir dir;
  std::unique_ptr<IO_TvsFileReader> reader;
  std::unique_ptr<IO_OutputManager> output;
  std::unique_ptr<MBS_Model> model;
};

// A "Body" block of a rigid body with principal axes along the global axes.
inline std::string rigidBodyBlock(const std::string& name, const std::string& id,
                                  const std::string& mass = "2.0",
                                  const std::string& location = "1, 2, 3",
                                  const std::string& extraKeys = "") {
  return "Body Rigid_EulerParameter_PAI\n"
         "BodyName = " +
         name +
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
         "OrientationPAI = 1, 0, 0, 0, 1, 0, 0, 0, 1\n"
         "InitialVelocityVector = 4, 5, 6\n"
         "InitialOmegaVector = 0, 0, 2\n" +
         extraKeys + "EndBody\n";
}
