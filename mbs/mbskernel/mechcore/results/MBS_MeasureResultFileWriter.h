#pragma once

#include <string>

#include "MBS_ResultFileWriter.h"

/// ".mrf": the value of every measure, evaluated at the state of the row.
class MBS_MeasureResultFileWriter : public MBS_ResultFileWriter {
 public:
  MBS_MeasureResultFileWriter(const std::string& fileName, MBS_InternalModel* model,
                              bool appendMode);
  ~MBS_MeasureResultFileWriter() override;

  std::string getClassName() const override { return "MBS_MeasureResultFileWriter"; }
  void writeHeader() override;
  /// Per measure one value: evaluate, then its value member.
  void writeRow(double t, MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
                MBS_ModelPhysicalDofVector* qdd, MBS_ModelConstraintDofVector* lambda) override;

  /// getNumOfMeasures of the model at creation
  unsigned numOfMeasures;
  /// the value written last
  double lastValue;
};
