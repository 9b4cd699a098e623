/*
 * Writes the reactions of the external constraints, one group per constraint after the time. The
 * constructor collects the constraints once, and header and rows both walk that list, which keeps
 * their order the same. The constraints compute the values themselves and fill a shared set of
 * eight buffers.
 */
#include "MBS_ConstraintResultFileWriter.h"

#include "MBS_ExtConstraint.h"
#include "MBS_InternalModel.h"

MBS_ConstraintResultFileWriter::MBS_ConstraintResultFileWriter(const std::string& fileName,
                                                               MBS_InternalModel* model,
                                                               bool appendMode)
    : MBS_ResultFileWriter(fileName, model, appendMode),
      numOfConstraints(0),
      resultBuffers(8, MBM_DenseStandAloneVector(3, 0.0)) {
  if (model == nullptr) return;
  // Null entries are dropped, so an index in this list can differ from the index in the model.
  // Later loops need no null check.
  for (MBS_ExtConstraint* constraint : model->externalConstraints)
    if (constraint != nullptr) constraints.push_back(constraint);
  numOfConstraints = static_cast<unsigned>(constraints.size());
}

MBS_ConstraintResultFileWriter::~MBS_ConstraintResultFileWriter() = default;

void MBS_ConstraintResultFileWriter::writeHeader() {
  std::string identifiers;
  for (unsigned i = 0; i < numOfConstraints; ++i)
    appendIdentifier(&identifiers, i, constraints[i]->identifier);
  writeModelFileHeader("Constraint Result File (.crf)", identifiers);
}

void MBS_ConstraintResultFileWriter::writeRow(double t, MBS_ModelPhysicalDofVector* q,
                                              MBS_ModelPhysicalDofVector* qd,
                                              MBS_ModelPhysicalDofVector* qdd,
                                              MBS_ModelConstraintDofVector* lambda) {
  std::vector<MBM_DenseStandAloneVector>& b = resultBuffers;
  writeDoubleToFile(file, t);
  writeNewLine(file);
  for (unsigned i = 0; i < numOfConstraints; ++i) {
    MBS_ExtConstraint* constraint = constraints[i];
    // All eight buffers are passed, even for a single body. Buffers 4 to 7 may then still hold
    // values of an earlier constraint, so they must not be written out.
    constraint->getConstraintForcesAndTorques4ResultFile(q, qd, qdd, lambda, &b[0], &b[1], &b[2],
                                                         &b[3], &b[4], &b[5], &b[6], &b[7]);
    // the second body's four vectors only for a constraint between two bodies
    const unsigned count = constraint->isSingleBodyConstraint() ? 4u : 8u;
    for (unsigned k = 0; k < count; ++k) {
      checkFinite(b[k].data, b[k].size, "constraint", constraint->identifier);
      writeVector(&b[k]);
    }
    writeNewLine(file);
  }
}
