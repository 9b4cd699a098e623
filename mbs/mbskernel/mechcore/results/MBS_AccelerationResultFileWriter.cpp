/*
 * Writes one acceleration block per time step: the time, then for each body its translational,
 * angular and modal values, ended by a newline. Translational and modal values come from the views
 * of qdd, whereas the angular part also needs the matrix held by the body, so the model must have
 * been updated for the state that qdd belongs to.
 */
#include "MBS_AccelerationResultFileWriter.h"

#include "MBM_DenseSubVector.h"
#include "MBS_Body.h"
#include "MBS_BodyCommons.h"
#include "MBS_InternalModel.h"
#include "MBS_ModelPhysicalDofVector.h"

// modalOmegas is computed from numOfBodies, which therefore has to stay declared before it. A null
// model gives zero bodies, and the loops below then never touch the model.
MBS_AccelerationResultFileWriter::MBS_AccelerationResultFileWriter(const std::string& fileName,
                                                                   MBS_InternalModel* model,
                                                                   bool appendMode)
    : MBS_ResultFileWriter(fileName, model, appendMode),
      numOfBodies(model != nullptr ? model->getNumOfBodies() : 0u),
      angularAcceleration(3, 0.0),
      modalOmegas(collectModalFrequencies(numOfBodies)) {}

MBS_AccelerationResultFileWriter::~MBS_AccelerationResultFileWriter() = default;

void MBS_AccelerationResultFileWriter::writeHeader() {
  std::string identifiers;
  for (unsigned i = 0; i < numOfBodies && i < model->bodies.size(); ++i)
    appendIdentifier(&identifiers, i, model->bodies[i]->identifier);
  writeModelFileHeader("Acceleration Result File (.arf)", identifiers);
}

void MBS_AccelerationResultFileWriter::writeRow(double t, MBS_ModelPhysicalDofVector*,
                                                MBS_ModelPhysicalDofVector*,
                                                MBS_ModelPhysicalDofVector* qdd,
                                                MBS_ModelConstraintDofVector*) {
  writeDoubleToFile(file, t);
  writeNewLine(file);
  // A missing view or body skips only its own values. The newline is still written, so group i
  // keeps belonging to body i.
  for (unsigned i = 0; i < numOfBodies; ++i) {
    if (qdd != nullptr && i < qdd->translationalViews.size())
      writeVector(qdd->translationalViews[i]);
    const MBS_Body* body = i < model->bodies.size() ? model->bodies[i] : nullptr;
    const MBM_DenseSubVector* edd =
        qdd != nullptr && i < qdd->rotationalViews.size() ? qdd->rotationalViews[i] : nullptr;
    // Gbar maps four Euler-parameter accelerations to three components, so any other size is left
    // out.
    if (body != nullptr && body->commons != nullptr && edd != nullptr && edd->size == 4) {
      // alphaBar = 2 Gbar(e) edd
      body->commons->Gbar2.matVecMult(*edd, angularAcceleration, false, 1.0, 0.0);
      writeVector(&angularAcceleration);
    }
    if (qdd != nullptr && i < qdd->flexibleViews.size() && i < modalOmegas.size())
      writeModalValues(qdd->flexibleViews[i], modalOmegas[i]);
    writeNewLine(file);
  }
}
