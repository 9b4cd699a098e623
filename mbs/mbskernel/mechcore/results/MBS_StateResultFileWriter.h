#pragma once

#include <string>
#include <vector>

#include "MBS_ResultFileWriter.h"

/// ".srf": per body its translations, its rotation matrix A column by column and its modal
/// coordinates divided by their angular eigenfrequencies.
class MBS_StateResultFileWriter : public MBS_ResultFileWriter {
 public:
  MBS_StateResultFileWriter(const std::string& fileName, MBS_InternalModel* model, bool appendMode);
  ~MBS_StateResultFileWriter() override;

  std::string getClassName() const override { return "MBS_StateResultFileWriter"; }
  void writeHeader() override;
  /// A from the bodies' kinematic state of the model's last update.
  void writeRow(double t, MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
                MBS_ModelPhysicalDofVector* qdd, MBS_ModelConstraintDofVector* lambda) override;

  /// getNumOfBodies of the model at creation
  unsigned numOfBodies;
  /// per body: omega_i of its modes
  std::vector<std::vector<double>> modalOmegas;
};
