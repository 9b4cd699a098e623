#include "MBS_Force.h"

#include "IO_DataModelBlock.h"

MBS_Force::MBS_Force(IO_DataModelBlock* block, MBS_Model* owner) : MBS_ModelObject(block, owner) {
  if (block != nullptr && block->isErrorOccured()) appendErrorString(block->getErrorString());
}

MBS_Force::~MBS_Force() = default;

void MBS_Force::addExternalForces(double, MBS_ModelPhysicalDofVector*, MBS_ModelPhysicalDofVector*,
                                  MBS_ModelPhysicalDofVector*, MBS_ModelPhysicalDofVector*) {}

void MBS_Force::setTimeOfLastSuccessfulStep(double) {}

void MBS_Force::updateMatricesForJacobian(double, MBS_ModelPhysicalDofVector*,
                                          MBS_ModelPhysicalDofVector*,
                                          MBS_ModelPhysicalDofVector*) {}

void MBS_Force::getForceDPar(double, MBS_ModelPhysicalDofVector*, MBS_ModelPhysicalDofVector*,
                             MBS_ModelPhysicalDofVector*, std::string,
                             MBS_ModelPhysicalDofVector*) {}

void MBS_Force::getForceResults(MBS_ModelPhysicalDofVector*, MBS_ModelPhysicalDofVector*,
                                MBS_ModelPhysicalDofVector*, MBS_ModelConstraintDofVector*,
                                MBM_DenseVector*, MBM_DenseVector*, MBM_DenseVector*,
                                MBM_DenseVector*, MBM_DenseVector*, MBM_DenseVector*,
                                MBM_DenseVector*, MBM_DenseVector*) {}
