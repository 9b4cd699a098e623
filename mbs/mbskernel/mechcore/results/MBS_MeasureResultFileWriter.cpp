/*
 * Writes the time and then one line per measure for each output time. The number of measures is
 * fixed at construction, and header and rows both use it in model order, so a measure is
 * identified by its line position.
 */
#include "MBS_MeasureResultFileWriter.h"

#include "MBS_InternalModel.h"
#include "MBS_Measure.h"

MBS_MeasureResultFileWriter::MBS_MeasureResultFileWriter(const std::string& fileName,
                                                         MBS_InternalModel* model, bool appendMode)
    : MBS_ResultFileWriter(fileName, model, appendMode),
      numOfMeasures(model != nullptr ? model->getNumOfMeasures() : 0u),
      lastValue(0.0) {}

MBS_MeasureResultFileWriter::~MBS_MeasureResultFileWriter() = default;

void MBS_MeasureResultFileWriter::writeHeader() {
  std::string identifiers;
  for (unsigned i = 0; i < numOfMeasures && i < model->measures.size(); ++i)
    appendIdentifier(&identifiers, i, model->measures[i]->identifier);
  writeModelFileHeader("Measures Result File (.mrf)", identifiers);
}

void MBS_MeasureResultFileWriter::writeRow(double t, MBS_ModelPhysicalDofVector* q,
                                           MBS_ModelPhysicalDofVector* qd,
                                           MBS_ModelPhysicalDofVector* qdd,
                                           MBS_ModelConstraintDofVector* lambda) {
  writeDoubleToFile(file, t);
  writeNewLine(file);
  for (unsigned i = 0; i < numOfMeasures; ++i) {
    if (i < model->measures.size() && model->measures[i] != nullptr) {
      MBS_Measure* measure = model->measures[i];
      // evaluate has to come first, since it brings the value member to the state of this row.
      measure->evaluate(t, q, qd, qdd, lambda);
      lastValue = measure->value;
      checkFinite(&lastValue, 1, "measure", measure->identifier);
      writeValue(lastValue);
    }
    // The line end is written even for a measure that is gone or null, so the lines of the
    // following measures keep their positions.
    writeNewLine(file);
  }
}
