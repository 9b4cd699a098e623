#pragma once

#include <string>
#include <vector>

#include "MBM_DenseStandAloneVector.h"
#include "MBS_ResultFileWriter.h"

/// ".arf": per body its translational accelerations, its body-fixed angular acceleration
/// 2 Gbar(e) edd and its modal accelerations divided by their angular eigenfrequencies.
class MBS_AccelerationResultFileWriter : public MBS_ResultFileWriter {
 public:
  MBS_AccelerationResultFileWriter(const std::string& fileName, MBS_InternalModel* model,
                                   bool appendMode);
  ~MBS_AccelerationResultFileWriter() override;

  std::string getClassName() const override { return "MBS_AccelerationResultFileWriter"; }
  void writeHeader() override;
  /// 2 Gbar(e) from the bodies' kinematic state of the model's last update.
  void writeRow(double t, MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
                MBS_ModelPhysicalDofVector* qdd, MBS_ModelConstraintDofVector* lambda) override;

  /// getNumOfBodies of the model at creation
  unsigned numOfBodies;
  /// the angular acceleration of one body (3)
  MBM_DenseStandAloneVector angularAcceleration;
  /// per body: omega_i of its modes
  std::vector<std::vector<double>> modalOmegas;
};
