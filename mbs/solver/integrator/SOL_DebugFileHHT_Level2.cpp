/*
 * Logs the size of the solver's vectors as norms, one row per attempt. The constructor stores
 * addresses of the solver's members, so each row shows their values at the time of the call and
 * the solver must outlive this object. As writeHeader sets the left alignment, it comes before the
 * rows.
 */
#include "SOL_DebugFileHHT_Level2.h"

#include <iomanip>

#include "MBM_DenseVector.h"
#include "MBS_ModelConstraintDofVector.h"
#include "MBS_ModelPhysicalDofVector.h"
#include "SOL_DynSolverHHT.h"

namespace {
// a vector without rows has no storage and the norm 0
double norm(const MBM_DenseVector* x) {
  return x != nullptr ? MBM_DenseVector::euclideanNorm(x, nullptr) : 0.0;
}
}  // namespace

SOL_DebugFileHHT_Level2::SOL_DebugFileHHT_Level2(const std::string& fileName, MBS_Model* model,
                                                 SOL_DynSolverHHT* solver)
    : SOL_DebugFileHHT_LevelX(fileName, model, solver),
      physicalVectors{&solver->q, &solver->qd, &solver->qdd, &solver->e1},
      constraintVectors{&solver->lambda, &solver->e2} {}

void SOL_DebugFileHHT_Level2::writeHeader(std::string*) {
  lineStream << std::left;
  for (const char* name :
       {"t", "|q|", "|qd|", "|qdd|", "|e1|", "|lambda|", "|e2|", "|local error|"})
    lineStream << std::setw(12) << name;
  flushLine();
}

void SOL_DebugFileHHT_Level2::writeRow(double* t, double*, double*, double* localError, unsigned*,
                                       std::string*) {
  // A value such as 1.0000e+00 takes 10 of the 12 characters, so the padding alone keeps the
  // columns apart.
  lineStream << std::setw(12) << *t;
  for (MBS_ModelPhysicalDofVector* v : physicalVectors)
    lineStream << std::setw(12) << norm(v->wholeVector);
  for (MBS_ModelConstraintDofVector* v : constraintVectors)
    lineStream << std::setw(12) << norm(v->wholeVector);
  lineStream << std::setw(12) << *localError;
}
