/*
 * Writes the state rows of a model: a time line, then one line per body joining the translations
 * and modal coordinates of the passed q with the rotation matrix held in the body's commons. The
 * header lists the bodies in the same order, so line i of a row belongs to identifier i. The model
 * has to be updated with q before a row is written, or the matrix belongs to another state.
 */
#include "MBS_StateResultFileWriter.h"

#include "MBS_Body.h"
#include "MBS_BodyCommons.h"
#include "MBS_FlexBody_Full.h"
#include "MBS_InternalModel.h"
#include "MBS_ModelPhysicalDofVector.h"
#include "MBS_RigidBody_EulerP_PAI.h"

// numOfBodies must stay declared before modalOmegas, whose initializer reads it. A null model
// gives 0 bodies, which keeps the loops below from touching the model.
MBS_StateResultFileWriter::MBS_StateResultFileWriter(const std::string& fileName,
                                                     MBS_InternalModel* model, bool appendMode)
    : MBS_ResultFileWriter(fileName, model, appendMode),
      numOfBodies(model != nullptr ? model->getNumOfBodies() : 0u),
      modalOmegas(collectModalFrequencies(numOfBodies)) {}

MBS_StateResultFileWriter::~MBS_StateResultFileWriter() = default;

void MBS_StateResultFileWriter::writeHeader() {
  std::string identifiers;
  for (unsigned i = 0; i < numOfBodies && i < model->bodies.size(); ++i)
    appendIdentifier(&identifiers, i, model->bodies[i]->identifier);
  writeModelFileHeader("State Result File (.srf)", identifiers);
}

void MBS_StateResultFileWriter::writeRow(double t, MBS_ModelPhysicalDofVector* q,
                                         MBS_ModelPhysicalDofVector*, MBS_ModelPhysicalDofVector*,
                                         MBS_ModelConstraintDofVector*) {
  writeDoubleToFile(file, t);
  writeNewLine(file);
  for (unsigned i = 0; i < numOfBodies; ++i) {
    if (q != nullptr && i < q->translationalViews.size()) writeVector(q->translationalViews[i]);
    const MBS_Body* body = i < model->bodies.size() ? model->bodies[i] : nullptr;
    if (body != nullptr && body->commons != nullptr &&
        (MBS_hasClassName<MBS_RigidBody_EulerP_PAI>(*body, "MBS_RigidBody_EulerP_PAI") ||
         MBS_hasClassName<MBS_FlexBody_Full>(*body, "MBS_FlexBody_Full"))) {
      // A11, A21, A31, A12, ..., A33: the column-major storage of the 3 x 3 matrix
      writeValues(body->commons->A.data, 9);
    }
    if (q != nullptr && i < q->flexibleViews.size() && i < modalOmegas.size())
      writeModalValues(q->flexibleViews[i], modalOmegas[i]);
    // Ends the line even when the body gave no values, which keeps a row at 1 + numOfBodies lines.
    writeNewLine(file);
  }
}
