#pragma once

#include <string>
#include <vector>

#include "SOL_DebugFileHHT_LevelX.h"

class MBS_ModelConstraintDofVector;
class MBS_ModelPhysicalDofVector;

/// ".db3": per attempt t and every entry of q, qd, qdd, e1 (nPhys each) and of lambda, e2
/// (nConstr each), one 13-character cell per entry.
class SOL_DebugFileHHT_Level3 : public SOL_DebugFileHHT_LevelX {
 public:
  /// Takes q, qd, qdd, e1 and lambda, e2 of the solver and its two dof counts.
  SOL_DebugFileHHT_Level3(const std::string& fileName, MBS_Model* model, SOL_DynSolverHHT* solver);

  std::string getClassName() const override { return "SOL_DebugFileHHT_Level3"; }
  /// Two lines, the names and then the counts, each block as wide as its row cells.
  void writeHeader(std::string* extraTitle) override;
  /// t in a field of 12; an entry >= 0 as a blank and a field of 12, a negative one (or NaN)
  /// in a field of 13.
  void writeRow(double* t, double* h, double* hMax, double* localError, unsigned* reason,
                std::string* extraText) override;

  /// the solver's vectors; not owned
  std::vector<MBS_ModelPhysicalDofVector*> physicalVectors;
  std::vector<MBS_ModelConstraintDofVector*> constraintVectors;
  unsigned numOfPhysicalDof;
  unsigned numOfConstraintDof;

 private:
  // first column in a field of 12 and a blank, each further one in a field of 12, a blank
  // and 13 (count - 1) blanks
  void writeHeaderLine(const std::vector<std::string>& columns,
                       const std::vector<unsigned>& counts);
  void writeEntries(const double* values, unsigned n);
};
