#pragma once

#include <string>
#include <vector>

#include "SOL_DebugFileHHT_LevelX.h"

class MBS_ModelConstraintDofVector;
class MBS_ModelPhysicalDofVector;

/// ".db2": per attempt t, the Euclidean norms of q, qd, qdd, e1, lambda, e2 and the local
/// error, each in a field of 12 without separators.
class SOL_DebugFileHHT_Level2 : public SOL_DebugFileHHT_LevelX {
 public:
  /// Takes q, qd, qdd, e1 and lambda, e2 of the solver.
  SOL_DebugFileHHT_Level2(const std::string& fileName, MBS_Model* model, SOL_DynSolverHHT* solver);

  std::string getClassName() const override { return "SOL_DebugFileHHT_Level2"; }
  void writeHeader(std::string* extraTitle) override;
  void writeRow(double* t, double* h, double* hMax, double* localError, unsigned* reason,
                std::string* extraText) override;

  /// the solver's vectors; not owned
  std::vector<MBS_ModelPhysicalDofVector*> physicalVectors;
  std::vector<MBS_ModelConstraintDofVector*> constraintVectors;
};
