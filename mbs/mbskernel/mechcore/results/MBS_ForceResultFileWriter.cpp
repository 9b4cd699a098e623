/*
 * Writes one block per output time: the time on its own line, then one line of 24 numbers per
 * listed force. The constructor picks the listed forces once, and header and rows walk that same
 * list, so the n-th identifier in the header belongs to the n-th line after the time. writeRow
 * only notes a value that is not finite; writeFiniteRow of the base class, which calls it, decides
 * whether the block is kept.
 */
#include "MBS_ForceResultFileWriter.h"

#include "IO_TextFunctions.h"
#include "MBS_Force.h"
#include "MBS_InternalModel.h"

MBS_ForceResultFileWriter::MBS_ForceResultFileWriter(const std::string& fileName,
                                                     MBS_InternalModel* model, bool appendMode)
    : MBS_ResultFileWriter(fileName, model, appendMode),
      numOfForces(0),
      isGravityOn(false),
      gravityForceIndex(-1),
      resultBuffers(8, MBM_DenseStandAloneVector(3, 0.0)) {
  // Without a model the list stays empty and gravity stays off, so neither writeHeader nor
  // writeRow reaches for the model.
  if (model == nullptr) return;
  for (std::size_t i = 0; i < model->forces.size(); ++i) {
    MBS_Force* force = model->forces[i];
    if (force == nullptr) continue;
    if (force->isGravity()) {
      isGravityOn = true;
      gravityForceIndex = static_cast<int>(i);
    } else if (force->isWrittenToForceResultFile()) {
      forces.push_back(force);
    }
  }
  numOfForces = static_cast<unsigned>(forces.size());
}

MBS_ForceResultFileWriter::~MBS_ForceResultFileWriter() = default;

void MBS_ForceResultFileWriter::writeHeader() {
  writeCommonHeader();
  writeLine("Force Result File (.frf)");
  writeSeparatorLine();
  if (isGravityOn) {
    double g[3] = {0.0, 0.0, 0.0};
    // The index was taken at construction; should the force list have become shorter since, the
    // header shows 0 0 0 instead of reading past its end.
    if (gravityForceIndex >= 0 &&
        static_cast<std::size_t>(gravityForceIndex) < model->forces.size())
      model->forces[gravityForceIndex]->getGravityAcceleration(g);
    writeLine("Gravity On (with acceleration:)");
    writeLine(double2String(g[0]) + " " + double2String(g[1]) + " " + double2String(g[2]));
  } else {
    writeLine("Gravity Off");
  }
  writeSeparatorLine();
  writeLine("Topology");
  writeSeparatorLine();
  std::string identifiers;
  for (unsigned i = 0; i < numOfForces; ++i)
    appendIdentifier(&identifiers, i, forces[i]->identifier);
  writeLine(identifiers);
  writeDataSectionHeader();
}

void MBS_ForceResultFileWriter::writeRow(double t, MBS_ModelPhysicalDofVector* q,
                                         MBS_ModelPhysicalDofVector* qd,
                                         MBS_ModelPhysicalDofVector* qdd,
                                         MBS_ModelConstraintDofVector* lambda) {
  std::vector<MBM_DenseStandAloneVector>& b = resultBuffers;
  writeDoubleToFile(file, t);
  writeNewLine(file);
  for (unsigned i = 0; i < numOfForces; ++i) {
    forces[i]->getForceResults(q, qd, qdd, lambda, &b[0], &b[1], &b[2], &b[3], &b[4], &b[5], &b[6],
                               &b[7]);
    // The buffers go out in the order of the arguments above, 8 times 3 values on one line. A
    // value that is not finite does not stop the line.
    for (const MBM_DenseStandAloneVector& buffer : b) {
      checkFinite(buffer.data, buffer.size, "force", forces[i]->identifier);
      writeVector(&buffer);
    }
    writeNewLine(file);
  }
}
