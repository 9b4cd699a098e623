/*
 * Writes the Lagrange multipliers of the external constraints, a group per constraint after the
 * time. The values are read straight from the external views of lambda, so the inner rows of the
 * bodies do not appear.
 */
#include "MBS_ExtConstraintsLagrangeResultFileWriter.h"

#include "MBS_ExtConstraint.h"
#include "MBS_InternalModel.h"
#include "MBS_ModelConstraintDofVector.h"

// The count is fixed here; a null model gives 0, which keeps the header loop from reading the
// model.
MBS_ExtConstraintsLagrangeResultFileWriter::MBS_ExtConstraintsLagrangeResultFileWriter(
    const std::string& fileName, MBS_InternalModel* model, bool appendMode)
    : MBS_ResultFileWriter(fileName, model, appendMode),
      numOfConstraints(model != nullptr ? model->getNumOfExternalConstraints() : 0u) {}

MBS_ExtConstraintsLagrangeResultFileWriter::~MBS_ExtConstraintsLagrangeResultFileWriter() = default;

void MBS_ExtConstraintsLagrangeResultFileWriter::writeHeader() {
  std::string identifiers;
  for (unsigned i = 0; i < numOfConstraints && i < model->externalConstraints.size(); ++i)
    appendIdentifier(&identifiers, i, model->externalConstraints[i]->identifier);
  writeModelFileHeader("External Constraints Lagrange Multipliers Result File (.lrf)", identifiers);
}

void MBS_ExtConstraintsLagrangeResultFileWriter::writeRow(double t, MBS_ModelPhysicalDofVector*,
                                                          MBS_ModelPhysicalDofVector*,
                                                          MBS_ModelPhysicalDofVector*,
                                                          MBS_ModelConstraintDofVector* lambda) {
  writeDoubleToFile(file, t);
  writeNewLine(file);
  for (unsigned i = 0; i < numOfConstraints; ++i) {
    // constraint i owns the rows of external view i
    if (lambda != nullptr && i < lambda->externalViews.size())
      writeVector(lambda->externalViews[i]);
    // Written even without multipliers, so the groups stay aligned with the constraints: with 3
    // and 1 rows, the first group has three values and the second one.
    writeNewLine(file);
  }
}
