/*
 * Writes a time line per output call and below it one line per body: translational velocities from
 * qd, angular velocity from the body's commons, modal velocities from qd scaled by the frequencies
 * collected at construction. As the angular part is not computed from qd here, the model has to be
 * updated with the same qd before the row is written.
 */
#include "MBS_VelocityResultFileWriter.h"

#include "MBS_Body.h"
#include "MBS_BodyCommons.h"
#include "MBS_InternalModel.h"
#include "MBS_ModelPhysicalDofVector.h"

MBS_VelocityResultFileWriter::MBS_VelocityResultFileWriter(const std::string& fileName,
                                                           MBS_InternalModel* model,
                                                           bool appendMode)
    : MBS_ResultFileWriter(fileName, model, appendMode),
      numOfBodies(model != nullptr ? model->getNumOfBodies() : 0u),
      modalOmegas(collectModalFrequencies(numOfBodies)) {}

MBS_VelocityResultFileWriter::~MBS_VelocityResultFileWriter() = default;

void MBS_VelocityResultFileWriter::writeHeader() {
  std::string identifiers;
  for (unsigned i = 0; i < numOfBodies && i < model->bodies.size(); ++i)
    appendIdentifier(&identifiers, i, model->bodies[i]->identifier);
  writeModelFileHeader("Velocity Result File (.vrf)", identifiers);
}

void MBS_VelocityResultFileWriter::writeRow(double t, MBS_ModelPhysicalDofVector*,
                                            MBS_ModelPhysicalDofVector* qd,
                                            MBS_ModelPhysicalDofVector*,
                                            MBS_ModelConstraintDofVector*) {
  writeDoubleToFile(file, t);
  writeNewLine(file);
  // The count taken at creation governs the row: a body added to the model later gets no line.
  for (unsigned i = 0; i < numOfBodies; ++i) {
    if (qd != nullptr && i < qd->translationalViews.size()) writeVector(qd->translationalViews[i]);
    const MBS_Body* body = i < model->bodies.size() ? model->bodies[i] : nullptr;
    // omegaBar = 2 Gbar(e) ed
    if (body != nullptr && body->commons != nullptr) writeVector(&body->commons->omegaBar);
    // A rigid body has no modes and adds nothing here, so its line holds 3 + 3 = 6 values; with
    // two modes it holds 8.
    if (qd != nullptr && i < qd->flexibleViews.size() && i < modalOmegas.size())
      writeModalValues(qd->flexibleViews[i], modalOmegas[i]);
    writeNewLine(file);
  }
}
