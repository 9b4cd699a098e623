#pragma once

#include <string>

#include "MBS_ResultFileWriter.h"

/// ".lrf": the Lagrange multipliers of every external constraint, one value per constraint
/// row.
class MBS_ExtConstraintsLagrangeResultFileWriter : public MBS_ResultFileWriter {
 public:
  MBS_ExtConstraintsLagrangeResultFileWriter(const std::string& fileName, MBS_InternalModel* model,
                                             bool appendMode);
  ~MBS_ExtConstraintsLagrangeResultFileWriter() override;

  std::string getClassName() const override { return "MBS_ExtConstraintsLagrangeResultFileWriter"; }
  void writeHeader() override;
  /// Per constraint the values of its rows in lambda; an empty line for a constraint without
  /// rows.
  void writeRow(double t, MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
                MBS_ModelPhysicalDofVector* qdd, MBS_ModelConstraintDofVector* lambda) override;

  /// getNumOfExternalConstraints of the model at creation
  unsigned numOfConstraints;
};
