/*
 * Measures one global coordinate of a flexible body's point relative to a fixed point. The
 * constructor parses the input, has the mode-shape file checked and takes the point into body
 * coordinates; evaluate and getMeasure_q combine these stored data with the current coordinates.
 * The rotation in evaluate comes from the shared body state and not from q, so that state has to
 * be updated for the same q first, while getMeasure_q derives its rotational part from q itself.
 */
#include "MBS_RefFrameMeasureFleBo_Disp.h"

#include <locale.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>

#include "IO_DataModelBlock.h"
#include "MBM_DenseMatrix.h"
#include "MBS_Body.h"
#include "MBS_BodyCommons.h"
#include "MBS_EulerParameterForms.h"

namespace {

// A token that is a whole positive number below 2^32.
bool positiveCount(const std::string& token, unsigned long long* value) {
  // The limit of ten characters keeps std::stoull from overflowing; the range test below still
  // refuses ten-digit values such as 4294967296. Signs and decimal points fail the digit test.
  if (token.empty() || token.size() > 10 ||
      token.find_first_not_of("0123456789") != std::string::npos)
    return false;
  *value = std::stoull(token);
  return *value > 0 && *value < 4294967296ull;
}

bool finiteNumber(const std::string& token) {
  // The C locale is created once and kept, so a decimal point is read the same way whatever locale
  // the process has set.
  static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  char* end = nullptr;
  const double value = strtod_l(token.c_str(), &end, cLocale);
  // The whole token must be consumed, so 1.5x is refused; inf, nan and an overflowing 1e999 fail
  // the finiteness test.
  return !token.empty() && end == token.c_str() + token.size() && std::isfinite(value);
}

// Why the text of a matrix file is not "rows cols" followed by exactly rows*cols finite
// numbers, or empty.
std::string matrixFileProblem(const std::string& path) {
  std::ifstream in(path);
  std::string token;
  unsigned long long counts[2] = {0, 0};
  for (unsigned long long& count : counts) {
    if (!(in >> token) || !positiveCount(token, &count))
      return "has a row or column count that is no whole positive number";
  }
  // Both counts are below 2^32, so their product fits in 64 bits.
  const unsigned long long declared = counts[0] * counts[1];
  unsigned long long values = 0;
  while (in >> token) {
    if (!finiteNumber(token))
      return "holds a value that is no finite number (value " + std::to_string(values + 1) + ")";
    ++values;
  }
  // Counting up to the end of the file catches surplus values as well as missing ones: a 3 x 2
  // header needs exactly 6.
  if (values != declared)
    return "holds " + std::to_string(values) + " values where its header declares " +
           std::to_string(counts[0]) + " x " + std::to_string(counts[1]);
  return std::string();
}

}  // namespace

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
  // After an error or without a body, localPoint1 and offset keep their zeros.
  if (isErrorOccured() || body() == nullptr) return;
  toLocalPoint(body(), measureLocation1.data, localPoint1.data);
  // The offset holds the rigid distance alone: a point at 120 and ground at 100 give 20, so the
  // value starts at 0 if the modal coordinates are zero.
  if (useInitialValueAsOffset)
    offset = measureLocation1.data[coordinate] - groundPoint.data[coordinate];
}

MBS_RefFrameMeasureFleBo_Disp::~MBS_RefFrameMeasureFleBo_Disp() = default;

void MBS_RefFrameMeasureFleBo_Disp::checkModeShapes(IO_DataModelBlock* block,
                                                    const std::string& path) {
  MBM_GeneralDenseMatrix read(path);
  if (read.errorCode != 0 || read.data == nullptr) {
    appendErrorString(block->getErrorString() + "ERROR: ModeShapeFile <" + path +
                      "> could not be read (" + read.getErrorString() + ")!\n");
    return;
  }
  const std::string problem = matrixFileProblem(path);
  if (!problem.empty()) {
    appendErrorString(block->getErrorString() + "ERROR: ModeShapeFile <" + path + "> " + problem +
                      "!\n");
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
  // Reached only by a matrix that passed the checks above, so a refused file leaves modeShapes as
  // constructed.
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
  // A is stored by columns: a quarter turn about z has A[1] = 1 and A[3] = -1 and takes u = (2, 0,
  // 0) to (0, 2, 0).
  for (unsigned i = 0; i < 3; ++i)
    rotatedPoint.data[i] = A[i] * u[0] + A[i + 3] * u[1] + A[i + 6] * u[2];
  // value = r_c + (A u)_c + sum_k Phi(c, k) eta_k - g_c - offset
  double elastic = 0.0;
  const unsigned n = body()->numFlexDof;
  const double* eta = flexibleData(q, b, n);
  if (n > 0 && eta != nullptr && modeShapes.numRows >= 3 && modeShapes.numCols >= n) {
    const unsigned ld = modeShapes.numRows;
    // Phi is stored by columns with numRows as the stride: with 3 rows, coordinate Y and mode 2
    // read index 1 + 2 * 3 = 7.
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
  // The row spans 3 translations, 4 Euler parameters and n modes; 2 modes give 9 columns, the
  // modal ones being 7 and 8.
  if (!beginRow(isOwnBody(bodyIndex), out, 7 + n)) return;
  const unsigned c = static_cast<unsigned>(coordinate);
  setRowEntry(out, c, 1.0);
  const double* p = rotationalData(q, bodyIndex);
  if (p != nullptr) {
    double J[12];
    MBS_EulerParameterForms::rotatedVectorDerivative(p, localPoint1.data, J);
    for (unsigned k = 0; k < 4; ++k) setRowEntry(out, 3 + k, J[c + 3 * k]);
  }
  // Without a fitting matrix the modal columns stay zero, matching the elastic part that evaluate
  // leaves out in that case.
  if (modeShapes.numRows < 3 || modeShapes.numCols < n) return;
  const unsigned ld = modeShapes.numRows;
  for (unsigned k = 0; k < n; ++k) setRowEntry(out, 7 + k, modeShapes.data[c + k * ld]);
}
