/*
 * Supplies the defaults of a force: empty load, result and parameter hooks that derived forces
 * override, and a Jacobian update that runs through the piece lists they fill. Errors stay with
 * the force, while messages can go to the owning model instead.
 */
#include "MBS_Force.h"

#include "IO_DataModelBlock.h"
#include "MBS_GeneralBodyBodyMatrix.h"
#include "MBS_InternalModel.h"

MBS_Force::MBS_Force(IO_DataModelBlock* block, MBS_Model* owner)
    : MBS_ModelObject(block, owner), numOfMeasures(0) {
  if (block != nullptr && block->isErrorOccured()) appendErrorString(block->getErrorString());
}

MBS_Force::~MBS_Force() = default;

void MBS_Force::addExternalForces(double, MBS_ModelPhysicalDofVector*, MBS_ModelPhysicalDofVector*,
                                  MBS_ModelPhysicalDofVector*, MBS_ModelPhysicalDofVector*) {}

void MBS_Force::setTimeOfLastSuccessfulStep(double) {}

void MBS_Force::updateMatricesForJacobian(double t, MBS_ModelPhysicalDofVector* q,
                                          MBS_ModelPhysicalDofVector* qd,
                                          MBS_ModelPhysicalDofVector* qdd) {
  // The dQ/dq list sets the number of positions, so a force with only a velocity piece still needs
  // a null entry there. The velocity list may be shorter. Pieces get a null lambda and must not
  // rely on it.
  for (std::size_t j = 0; j < Qe_qPieces.size(); ++j) {
    if (Qe_qPieces[j] != nullptr) Qe_qPieces[j]->update(t, q, qd, qdd, nullptr);
    if (j < Qe_qdPieces.size() && Qe_qdPieces[j] != nullptr)
      Qe_qdPieces[j]->update(t, q, qd, qdd, nullptr);
  }
}

void MBS_Force::getForceResults(MBS_ModelPhysicalDofVector*, MBS_ModelPhysicalDofVector*,
                                MBS_ModelPhysicalDofVector*, MBS_ModelConstraintDofVector*,
                                MBM_DenseVector*, MBM_DenseVector*, MBM_DenseVector*,
                                MBM_DenseVector*, MBM_DenseVector*, MBM_DenseVector*,
                                MBM_DenseVector*, MBM_DenseVector*) {}

void MBS_Force::getForceDPar(double, MBS_ModelPhysicalDofVector*, MBS_ModelPhysicalDofVector*,
                             MBS_ModelPhysicalDofVector*, const std::string&,
                             MBS_ModelPhysicalDofVector*) {}

// The exact class name guards the cast; with no owner or another class of owner the text is
// dropped silently.
void MBS_Force::appendMessageToModel(const std::string& text) {
  if (owner == nullptr || owner->getClassName() != "MBS_InternalModel") return;
  static_cast<MBS_InternalModel*>(owner)->appendErrorString(text);
}
