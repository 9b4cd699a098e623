#include "MBS_SingleBodyConstraint.h"

#include <algorithm>

#include "MBM_DenseSubVector.h"
#include "MBS_ModelConstraintDofVector.h"
#include "MBS_ModelPhysicalDofVector.h"

MBS_SingleBodyConstraint::MBS_SingleBodyConstraint(IO_DataModelBlock* block, MBS_Model* model,
                                                   unsigned constraintIndex)
    : MBS_ExtConstraint(block, model, constraintIndex, 1),
      bodyIndex(0),
      CqT(nullptr),
      CqTdT(nullptr),
      CqTLe_q(nullptr),
      bodyCommons(nullptr),
      workVector(1, 0.0),
      workTrans(nullptr),
      workRot(nullptr),
      workFlex(nullptr) {
  if (errorString.empty() && bodies[0] != nullptr)
    setUpBodyData(bodies[0], &bodyCommons, &bodyIndex, &workVector, &workTrans, &workRot,
                  &workFlex);
}

MBS_SingleBodyConstraint::~MBS_SingleBodyConstraint() {
  delete workTrans;
  delete workRot;
  delete workFlex;
}

void MBS_SingleBodyConstraint::getConstraintForces(MBS_ModelConstraintDofVector* lambda,
                                                   MBS_ModelPhysicalDofVector* out) {
  addConstraintForcesOfBody(CqT, bodyIndex, &workVector, workTrans, workRot, workFlex, lambda,
                            out);
}

void MBS_SingleBodyConstraint::getAndUpdateConstraints(double, MBS_ModelPhysicalDofVector*,
                                                       MBS_ModelPhysicalDofVector*,
                                                       MBS_ModelPhysicalDofVector*,
                                                       MBS_ModelConstraintDofVector*) {}

void MBS_SingleBodyConstraint::getCqdT_Mult_Qd(MBS_ModelPhysicalDofVector* q,
                                               MBS_ModelPhysicalDofVector* qd,
                                               MBS_ModelPhysicalDofVector* qdd,
                                               MBS_ModelConstraintDofVector* c) {
  if (c == nullptr || constraintIndex >= c->externalViews.size()) return;
  MBM_DenseVector* rows = c->externalViews[constraintIndex];
  if (rows == nullptr) return;
  std::fill(rows->data, rows->data + rows->size, 0.0);
  addCqdTMultQdOfBody(CqTdT, bodyIndex, q, qd, qdd, rows);
}
