#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "IO_DataModel.h"
#include "IO_DataModelBlock.h"
#include "IO_OutputManager.h"
#include "IO_TvsFileReader.h"
#include "MBS_GlobalModelMatrix.h"
#include "MBS_InternalModel.h"
#include "TV_TempDir.h"

// A model whose global matrices are built directly over the kernel's assembly.
class SOL_TestInternalModel : public MBS_InternalModel {
 public:
  using MBS_InternalModel::MBS_InternalModel;
  MBS_GlobalModelMatrix* createModelRelatedMatrix(unsigned blockRows, unsigned blockCols,
                                                  std::vector<unsigned>* kinds,
                                                  std::vector<unsigned>* rowBlocks,
                                                  std::vector<unsigned>* colBlocks,
                                                  std::vector<double>* scalings,
                                                  bool modifiedHHT) override {
    auto* matrix = new MBS_GlobalModelMatrix(this, blockRows, blockCols, kinds, rowBlocks,
                                             colBlocks, scalings, modifiedHHT);
    if (matrix->isValid()) return matrix;
    delete matrix;
    return nullptr;
  }
};

// A solver-input text built into a model whose messages go to "model.status" (file only),
// its state read from the model, and solver blocks built in memory.
struct SOL_TestModel {
  explicit SOL_TestModel(const std::string& tvs) {
    reader.reset(new IO_TvsFileReader(dir.write("model.tvs", tvs)));
    output.reset(new IO_OutputManager(dir.path, "model", dir.file("model.status"), false, true));
    IO_DataModel* dataModel = reader->getDataModel();
    model.reset(new SOL_TestInternalModel(dataModel, output.get()));
    model->buildModelObjects(dataModel);
    model->countModelDofs();
  }

  std::string status() const { return tvtest::TempDir::read(dir.file("model.status")); }

  // a "Solver" block of the sub-name with the keys in order
  IO_DataModelBlock* solverBlock(const std::string& subName,
                                 const std::vector<std::pair<std::string, std::string>>& keys) {
    blocks.emplace_back(new IO_DataModelBlock("Solver", "", "solver", dir.path));
    blocks.back()->setSubName(subName);
    for (const auto& key : keys) blocks.back()->addKeyValue(key.first, key.second);
    return blocks.back().get();
  }

  tvtest::TempDir dir;
  std::unique_ptr<IO_TvsFileReader> reader;
  std::unique_ptr<IO_OutputManager> output;
  std::unique_ptr<SOL_TestInternalModel> model;
  std::vector<std::unique_ptr<IO_DataModelBlock>> blocks;
};

// A "Body" block of a rigid body of mass 2 and principal inertia (1, 2, 3) along the global
// axes, at (1, 2, 3) with velocity (4, 5, 6) and the angular velocity given.
inline std::string rigidBody(const std::string& id, const std::string& omega = "0, 0, 2") {
  return "Body Rigid_EulerParameter_PAI\n"
         "BodyName = Body_" +
         id +
         "\n"
         "BodyID = " +
         id +
         "\n"
         "Mass = 2.0\n"
         "Inertia = 1, 2, 3\n"
         "LocationCenterMass = 1, 2, 3\n"
         "OrientationPAI = 1, 0, 0, 0, 1, 0, 0, 0, 1\n"
         "InitialVelocityVector = 4, 5, 6\n"
         "InitialOmegaVector = " +
         omega +
         "\n"
         "EndBody\n";
}
