#pragma once

#include <string>
#include <vector>

#include "MBM_DenseStandAloneVector.h"
#include "MBS_ResultFileWriter.h"

class MBS_Force;

/// ".frf": eight 3-vectors of result quantities per listed force. Gravity is not listed; the
/// header tells whether the model has it and with which acceleration.
class MBS_ForceResultFileWriter : public MBS_ResultFileWriter {
 public:
  /// Lists the model's forces in force order, leaving out gravity (the last gravity force is
  /// kept as the gravity force) and the forces not written to this file.
  MBS_ForceResultFileWriter(const std::string& fileName, MBS_InternalModel* model, bool appendMode);
  ~MBS_ForceResultFileWriter() override;

  std::string getClassName() const override { return "MBS_ForceResultFileWriter"; }
  /// The model header with the gravity lines between the title and "Topology".
  void writeHeader() override;
  /// Per listed force its 24 values of getForceResults.
  void writeRow(double t, MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
                MBS_ModelPhysicalDofVector* qdd, MBS_ModelConstraintDofVector* lambda) override;

  /// not owned
  std::vector<MBS_Force*> forces;
  unsigned numOfForces;
  bool isGravityOn;
  /// position of the gravity force in the model's force list; -1 without gravity
  int gravityForceIndex;
  /// eight 3-vectors, reused for every force and row without clearing
  std::vector<MBM_DenseStandAloneVector> resultBuffers;
};
