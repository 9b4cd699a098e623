/*
 * Logs every entry of the solver's vectors, with a two-line header whose blocks match the cells of
 * the rows. The vectors are read through pointers at each row, so the solver must outlive this
 * object, but the two dof counts are copied once at construction. writeHeader comes first, as it
 * sets the left alignment.
 */
#include "SOL_DebugFileHHT_Level3.h"

#include <algorithm>
#include <iomanip>

#include "MBM_DenseVector.h"
#include "MBS_ModelConstraintDofVector.h"
#include "MBS_ModelPhysicalDofVector.h"
#include "SOL_DynSolverHHT.h"

SOL_DebugFileHHT_Level3::SOL_DebugFileHHT_Level3(const std::string& fileName, MBS_Model* model,
                                                 SOL_DynSolverHHT* solver)
    : SOL_DebugFileHHT_LevelX(fileName, model, solver),
      physicalVectors{&solver->q, &solver->qd, &solver->qdd, &solver->e1},
      constraintVectors{&solver->lambda, &solver->e2},
      numOfPhysicalDof(solver->numOfPhysicalDof),
      numOfConstraintDof(solver->numOfConstraintDof) {}

void SOL_DebugFileHHT_Level3::writeHeader(std::string*) {
  const unsigned n = numOfPhysicalDof;
  const unsigned m = numOfConstraintDof;
  // One count per column in the order of the names: t, then four physical vectors and two
  // constraint vectors.
  const std::vector<unsigned> counts = {1, n, n, n, n, m, m};
  std::vector<std::string> countTexts;
  countTexts.reserve(counts.size());
  for (unsigned count : counts) countTexts.push_back(std::to_string(count));
  lineStream << std::left;
  writeHeaderLine({"t", "q^T", "qd^T", "qdd^T", "e1^T", "lambda^T", "e2^T"}, counts);
  writeHeaderLine(countTexts, counts);
}

void SOL_DebugFileHHT_Level3::writeHeaderLine(const std::vector<std::string>& columns,
                                              const std::vector<unsigned>& counts) {
  lineStream << std::setw(12) << columns[0] << " ";
  for (size_t i = 1; i < columns.size(); ++i) {
    lineStream << std::setw(12) << columns[i] << " ";
    // The name has used one cell of 13, so a count of 3 adds 26 blanks to reach 39. Testing for
    // more than 1 also keeps a count of 0 from wrapping in the unsigned subtraction.
    if (counts[i] > 1) lineStream << std::string(13 * (counts[i] - 1), ' ');
  }
  flushLine();
}

void SOL_DebugFileHHT_Level3::writeRow(double* t, double*, double*, double*, unsigned*,
                                       std::string*) {
  // No separator follows t, since each entry brings its own leading blank or sign.
  lineStream << std::setw(12) << *t;
  for (MBS_ModelPhysicalDofVector* v : physicalVectors)
    if (v->wholeVector != nullptr)
      writeEntries(v->wholeVector->data, std::min(numOfPhysicalDof, v->wholeVector->size));
  for (MBS_ModelConstraintDofVector* v : constraintVectors)
    if (v->wholeVector != nullptr)
      writeEntries(v->wholeVector->data, std::min(numOfConstraintDof, v->wholeVector->size));
}

void SOL_DebugFileHHT_Level3::writeEntries(const double* values, unsigned n) {
  for (unsigned i = 0; i < n; ++i) {
    // Both branches fill 13 characters, and the minus sign takes the place of the blank: 1.5 and
    // -1.5 have their digits in the same columns.
    if (values[i] >= 0.0)
      lineStream << " " << std::setw(12) << values[i];
    else
      lineStream << std::setw(13) << values[i];
  }
}
