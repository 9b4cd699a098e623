#include "MBS_RefFrameMeasureFleBo_Disp.h"

#include "IO_DataModelBlock.h"
#include "MBM_DenseMatrix.h"
#include "MBS_Body.h"
#include "MBS_BodyCommons.h"
#include "MBS_EulerParameterForms.h"

MBS_RefFrameMeasureFleBo_Disp::MBS_RefFrameMeasureFleBo_Disp(IO_DataModelBlock* block,
                                                             MBS_Model* owner)
    : MBS_RefFrameMeasure(block, owner),
      rotatedPoint(3, 0.0),
      modeShapes(),
      groundPoint(3, 0.0),
      useInitialValueAsOffset(false),
      offset(0.0),
      measureLocation1(3, 0.0),
      localPoint1(3, 0.0),
      coordinate(0) {
  if (block == nullptr) return;
  std::string text;
  block->getValue("MeasureCoordinate", &text);
  if (text == "X") {
    coordinate = 0;
  } else if (text == "Y") {
    coordinate = 1;
  } else if (text == "Z") {
    coordinate = 2;
  } else {
    appendErrorString(block->getErrorString() + "MeasureCoordinate <" + text + "> not valid!\n");
  }
  block->getValue("MeasureLocation_Body1", measureLocation1.data, IO_DOUBLE_VECTOR_3);
  block->getValue("MeasureLocation_Body2", groundPoint.data, IO_DOUBLE_VECTOR_3);
  if (block->isErrorOccured()) {
    appendErrorString(block->getErrorString());
  } else {
    if (block->hasKey("UseInitialValueAsOffset"))
      block->getValue("UseInitialValueAsOffset", &useInitialValueAsOffset);
    std::string path;
    block->getValue("ModeShapeFile", &path, IO_FILE_PATH);
    if (block->isErrorOccured())
      appendErrorString(block->getErrorString());
    else
      checkModeShapes(block, path);
  }
  if (isErrorOccured() || body() == nullptr) return;
  toLocalPoint(body(), measureLocation1.data, localPoint1.data);
  if (useInitialValueAsOffset)
    offset = measureLocation1.data[coordinate] - groundPoint.data[coordinate];
}

MBS_RefFrameMeasureFleBo_Disp::~MBS_RefFrameMeasureFleBo_Disp() = default;

void MBS_RefFrameMeasureFleBo_Disp::checkModeShapes(IO_DataModelBlock* block,
                                                    const std::string& path) {
  MBM_GeneralDenseMatrix read(path);
  if (read.errorCode != 0 || read.data == nullptr) {
    appendErrorString(block->getErrorString() + "ERROR: ModeShapeFile <" + path +
                      "> could not be read (" + read.errorText + ")!\n");
    return;
  }
  const unsigned modes = body() != nullptr ? body()->numFlexDof : 0;
  if (read.numRows < 3 || read.numCols < modes) {
    appendErrorString(block->getErrorString() + "ERROR: ModeShapeFile <" + path + "> has " +
                      std::to_string(read.numRows) + " rows and " + std::to_string(read.numCols) +
                      " columns; at least 3 rows and " + std::to_string(modes) +
                      " columns are needed!\n");
    return;
  }
  modeShapes = read;
}

double MBS_RefFrameMeasureFleBo_Disp::evaluate(double, MBS_ModelPhysicalDofVector* q,
                                               MBS_ModelPhysicalDofVector*,
                                               MBS_ModelPhysicalDofVector*,
                                               MBS_ModelConstraintDofVector*) {
  unsigned b = 0;
  if (!bodyIndexOf(&b) || bodyCommons[0] == nullptr) return value;
  const double* r = translationalData(q, b);
  if (r == nullptr) return value;
  const unsigned c = static_cast<unsigned>(coordinate);
  const double* A = bodyCommons[0]->A.data;
  const double* u = localPoint1.data;
  for (unsigned i = 0; i < 3; ++i)
    rotatedPoint.data[i] = A[i] * u[0] + A[i + 3] * u[1] + A[i + 6] * u[2];
  // value = r_c + (A u)_c + sum_k Phi(c, k) eta_k - g_c - offset
  double elastic = 0.0;
  const unsigned n = body()->numFlexDof;
  const double* eta = flexibleData(q, b, n);
  if (n > 0 && eta != nullptr && modeShapes.numRows >= 3 && modeShapes.numCols >= n) {
    const unsigned ld = modeShapes.numRows;
    for (unsigned k = 0; k < n; ++k) elastic += modeShapes.data[c + k * ld] * eta[k];
  }
  value = r[c] + rotatedPoint.data[c] + elastic - groundPoint.data[c] - offset;
  return value;
}

void MBS_RefFrameMeasureFleBo_Disp::getMeasure_q(double, MBS_ModelPhysicalDofVector* q,
                                                 MBS_ModelPhysicalDofVector*,
                                                 MBS_ModelPhysicalDofVector*,
                                                 MBS_ModelConstraintDofVector*, unsigned bodyIndex,
                                                 MBM_DenseMatrix* out) {
  const unsigned n = body() != nullptr ? body()->numFlexDof : 0;
  if (!beginRow(isOwnBody(bodyIndex), out, 7 + n)) return;
  const unsigned c = static_cast<unsigned>(coordinate);
  setRowEntry(out, c, 1.0);
  const double* p = rotationalData(q, bodyIndex);
  if (p != nullptr) {
    double J[12];
    MBS_EulerParameterForms::rotatedVectorDerivative(p, localPoint1.data, J);
    for (unsigned k = 0; k < 4; ++k) setRowEntry(out, 3 + k, J[c + 3 * k]);
  }
  if (modeShapes.numRows < 3 || modeShapes.numCols < n) return;
  const unsigned ld = modeShapes.numRows;
  for (unsigned k = 0; k < n; ++k) setRowEntry(out, 7 + k, modeShapes.data[c + k * ld]);
}
