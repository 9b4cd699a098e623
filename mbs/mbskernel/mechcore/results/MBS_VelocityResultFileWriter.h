#pragma once

#include <string>
#include <vector>

#include "MBS_ResultFileWriter.h"

/// ".vrf": per body its translational velocities, its body-fixed angular velocity and its
/// modal velocities divided by their angular eigenfrequencies.
class MBS_VelocityResultFileWriter : public MBS_ResultFileWriter {
 public:
  MBS_VelocityResultFileWriter(const std::string& fileName, MBS_InternalModel* model,
                               bool appendMode);
  ~MBS_VelocityResultFileWriter() override;

  std::string getClassName() const override { return "MBS_VelocityResultFileWriter"; }
  void writeHeader() override;
  /// The angular velocity from the bodies' kinematic state of the model's last update.
  void writeRow(double t, MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
                MBS_ModelPhysicalDofVector* qdd, MBS_ModelConstraintDofVector* lambda) override;

  /// getNumOfBodies of the model at creation
  unsigned numOfBodies;
  /// per body: omega_i of its modes
  std::vector<std::vector<double>> modalOmegas;
};
