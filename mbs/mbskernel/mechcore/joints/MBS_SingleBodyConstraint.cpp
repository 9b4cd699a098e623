/*
 * Gives derived one-equation constraints on a single body their common part. The constructor finds
 * the body's index and sizes the work vector, then the derived constraint hands over its matrix
 * pieces through setPieces. From there the force and velocity products work on those pieces, while
 * the residual is left empty here for the derived constraint to override.
 */
#include "MBS_SingleBodyConstraint.h"

#include "MBM_DenseSubVector.h"
#include "MBS_GeneralBodyBodyMatrix.h"
#include "MBS_General_CqT.h"
#include "MBS_ModelConstraintDofVector.h"
#include "MBS_ModelPhysicalDofVector.h"

MBS_SingleBodyConstraint::MBS_SingleBodyConstraint(IO_DataModelBlock* block, MBS_Model* model,
                                                   unsigned constraintIndex,
                                                   const MBS_ExtConstraint* sameBlock)
    : MBS_ExtConstraint(block, model, constraintIndex, 1, sameBlock),
      bodyIndex(0),
      CqT(nullptr),
      CqTdT(nullptr),
      CqTLe_q(nullptr),
      bodyCommons(nullptr),
      workVector(1, 0.0),
      workGroups{0, 0, 0} {
  // After a failed base constructor bodyIndex keeps 0, which is also a valid index, so only
  // errorString or the null bodyCommons shows the failure.
  if (errorString.empty() && bodies[0] != nullptr)
    setUpBodyData(bodies[0], &bodyCommons, &bodyIndex, &workVector, workGroups);
}

MBS_SingleBodyConstraint::~MBS_SingleBodyConstraint() = default;

void MBS_SingleBodyConstraint::setPieces(MBS_General_CqT* cqt, MBS_General_CqT* cqtdt,
                                         MBS_GeneralBodyBodyMatrix* cqtleq) {
  CqTLe_q = cqtleq;
  CqTLe_qPieces = {cqtleq};
  CqTLe_qRowBodyIndices = {bodyIndex};
  CqTLe_qColBodyIndices = {bodyIndex};
  CqT = cqt;
  CqTPieces = {cqt};
  CqTBodyIndices = {bodyIndex};
  // The C_q^T-dot piece gets no index list of its own: it shares CqTBodyIndices, entry by entry.
  CqTdT = cqtdt;
  CqTdTPieces = {cqtdt};
}

// Members and lists still hold the old pointers afterwards, so nothing may use the pieces after
// this call.
void MBS_SingleBodyConstraint::deletePieces() {
  delete CqTLe_q;
  delete CqT;
  delete CqTdT;
}

void MBS_SingleBodyConstraint::getConstraintForces(MBS_ModelConstraintDofVector* lambda,
                                                   MBS_ModelPhysicalDofVector* out) {
  addConstraintForcesOfBody(CqT, bodyIndex, &workVector, workGroups, lambda, out);
}

void MBS_SingleBodyConstraint::getAndUpdateConstraints(double, MBS_ModelPhysicalDofVector*,
                                                       MBS_ModelPhysicalDofVector*,
                                                       MBS_ModelPhysicalDofVector*,
                                                       MBS_ModelConstraintDofVector*) {}

void MBS_SingleBodyConstraint::getCqdT_Mult_Qd(MBS_ModelPhysicalDofVector* q,
                                               MBS_ModelPhysicalDofVector* qd,
                                               MBS_ModelPhysicalDofVector* qdd,
                                               MBS_ModelConstraintDofVector* c) {
  // The row is zeroed before the product is added, so old content in c does not survive.
  MBM_DenseVector* rows = clearedRows(c);
  if (rows == nullptr) return;
  addCqdTMultQdOfBody(CqTdT, bodyIndex, q, qd, qdd, rows);
}
