#pragma once

#include <string>
#include <vector>

#include "MBM_DenseStandAloneVector.h"
#include "MBS_ResultFileWriter.h"

class MBS_ExtConstraint;

/// ".crf": reaction forces and torques of every external constraint, four 3-vectors for the
/// first body and, for a constraint between two bodies, four for the second.
class MBS_ConstraintResultFileWriter : public MBS_ResultFileWriter {
 public:
  MBS_ConstraintResultFileWriter(const std::string& fileName, MBS_InternalModel* model,
                                 bool appendMode);
  ~MBS_ConstraintResultFileWriter() override;

  std::string getClassName() const override { return "MBS_ConstraintResultFileWriter"; }
  void writeHeader() override;
  /// Per constraint 12 values (body against ground) or 24 (two bodies).
  void writeRow(double t, MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
                MBS_ModelPhysicalDofVector* qdd, MBS_ModelConstraintDofVector* lambda) override;

  /// the model's external constraints in model order; not owned
  std::vector<MBS_ExtConstraint*> constraints;
  unsigned numOfConstraints;
  /// eight 3-vectors, reused for every constraint and row without clearing
  std::vector<MBM_DenseStandAloneVector> resultBuffers;
};
