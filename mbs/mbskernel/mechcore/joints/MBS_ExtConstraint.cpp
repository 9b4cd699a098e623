#include "MBS_ExtConstraint.h"

#include "MBS_ConstraintCommons.h"

namespace {

void setIdentity(MBM_GeneralDenseMatrix& m) {
  for (unsigned j = 0; j < 3; ++j)
    for (unsigned i = 0; i < 3; ++i) m.data[i + 3 * j] = (i == j) ? 1.0 : 0.0;
}

}  // namespace

MBS_ExtConstraint::MBS_ExtConstraint(IO_DataModelBlock* block, MBS_Model* model,
                                     unsigned constraintIndex, unsigned nEquations)
    : MBS_ModelObject(block, model),
      numOfConstraintEquations(nEquations),
      bodies(2, nullptr),
      constraintIndex(constraintIndex),
      location(3, 0.0),
      orientation(3, 3, 0.0),
      commons(nullptr),
      localLocation(3, 0.0),
      localOrientation(3, 3, 0.0) {
  setIdentity(orientation);
  setIdentity(localOrientation);
}

MBS_ExtConstraint::~MBS_ExtConstraint() = default;

void MBS_ExtConstraint::getConstraintForces(MBS_ModelConstraintDofVector*,
                                            MBS_ModelPhysicalDofVector*) {}

void MBS_ExtConstraint::setTimeOfLastSuccessfulStep(double) {}

void MBS_ExtConstraint::getAndUpdateConstraints(double, MBS_ModelPhysicalDofVector* q,
                                                MBS_ModelPhysicalDofVector* qd,
                                                MBS_ModelPhysicalDofVector* qdd,
                                                MBS_ModelConstraintDofVector*) {
  if (commons != nullptr) commons->update(q, qd, qdd, nullptr);
}

void MBS_ExtConstraint::getCqdT_Mult_Qd(MBS_ModelPhysicalDofVector*, MBS_ModelPhysicalDofVector*,
                                        MBS_ModelPhysicalDofVector*,
                                        MBS_ModelConstraintDofVector*) {}

void MBS_ExtConstraint::get_C_t(double, MBS_ModelPhysicalDofVector*, MBS_ModelPhysicalDofVector*,
                                MBS_ModelPhysicalDofVector*, MBS_ModelConstraintDofVector*) {}

void MBS_ExtConstraint::get_C_t_order2(double, MBS_ModelPhysicalDofVector*,
                                       MBS_ModelPhysicalDofVector*, MBS_ModelPhysicalDofVector*,
                                       MBS_ModelConstraintDofVector*) {}

void MBS_ExtConstraint::getConstraintForcesAndTorques4ResultFile(
    MBS_ModelPhysicalDofVector*, MBS_ModelPhysicalDofVector*, MBS_ModelPhysicalDofVector*,
    MBS_ModelConstraintDofVector*, MBM_DenseVector*, MBM_DenseVector*, MBM_DenseVector*,
    MBM_DenseVector*, MBM_DenseVector*, MBM_DenseVector*, MBM_DenseVector*, MBM_DenseVector*) {}

void MBS_ExtConstraint::recomputeRunIn() {}
