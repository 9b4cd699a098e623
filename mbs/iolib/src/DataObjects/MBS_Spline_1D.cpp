#include "MBS_Spline_1D.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "FL_XYCubicAkimaSpline.h"
#include "IO_DataModelBlock.h"
#include "IO_FileIO.h"
#include "IO_TableDataReader.h"

namespace {

// Upper bound of the numbers a key's value can hold (its comma-separated pieces), so that a
// point count from the file never sizes a buffer beyond what the reader can fill.
uint32_t numberOfPieces(const IO_DataModelBlock* block, const std::string& key) {
  for (std::size_t i = 0; i < block->keys.size(); ++i) {
    if (block->keys[i] != key) continue;
    const std::string& value = block->values[i];
    return static_cast<uint32_t>(std::count(value.begin(), value.end(), ',')) + 1u;
  }
  return 1u;
}

}  // namespace

MBS_Spline_1D::MBS_Spline_1D(IO_DataModelBlock* block, MBS_Model* owner)
    : MBS_1D_DataObject(block, owner) {
  FL_XYCubicAkimaSpline* spline = readSplineData(block);
  if (spline != nullptr) replaceFunction(spline);
}

MBS_Spline_1D::~MBS_Spline_1D() = default;

void MBS_Spline_1D::modifyModelElement(IO_DataModelBlock* block) {
  if (block == nullptr) return;
  MBS_1D_DataObject::modifyModelElement(block);
  const std::size_t errorLength = errorString.size();
  FL_XYCubicAkimaSpline* spline = readSplineData(block);
  // a re-read that reported anything keeps the previous spline
  if (spline != nullptr && errorString.size() == errorLength)
    replaceFunction(spline);
  else
    delete spline;
}

void MBS_Spline_1D::setNewXAndYData(std::size_t n, const double* x, const double* y) {
  FL_XYCubicAkimaSpline* spline = dynamic_cast<FL_XYCubicAkimaSpline*>(function);
  if (spline == nullptr) return;
  spline->setNewXAndYData(n, x, y);
  if (!spline->errorText.empty()) appendErrorString(spline->errorText);
}

FL_XYCubicAkimaSpline* MBS_Spline_1D::readSplineData(IO_DataModelBlock* block) {
  if (block == nullptr) return nullptr;
  const bool inlineForm = block->hasKey("NumDataPts");
  uint32_t numPoints = 0;
  std::vector<double> x, y;
  std::string path;
  uint32_t headerLines = 0, columnX = 0, columnY = 0;

  if (inlineForm) {
    block->getValue("NumDataPts", &numPoints);
    if (!block->isErrorOccured()) {
      // a count the texts cannot fill makes the reader fail without writing
      x.resize(std::min(numPoints, numberOfPieces(block, "XData")) + 1u);
      y.resize(std::min(numPoints, numberOfPieces(block, "YData")) + 1u);
      block->getValue("XData", x.data(), numPoints);
      block->getValue("YData", y.data(), numPoints);
    }
  } else if (block->hasKey("PathToSplineData")) {
    block->getValue("PathToSplineData", &path);
    block->getValue("NumberOfHeaderLines", &headerLines);
    block->getValue("ColumnXData", &columnX);
    block->getValue("ColumnYData", &columnY);
  } else {
    appendErrorString(block->getErrorString() +
                      "ERROR in MBS_Spline_1D: Either define PathToSpline or NumDataPts!");
    return nullptr;
  }
  if (forwardBlockErrors(block)) return nullptr;

  FL_XYCubicAkimaSpline* spline = new FL_XYCubicAkimaSpline();
  if (inlineForm) {
    spline->setNewXAndYData(numPoints, x.data(), y.data());
  } else {
    std::replace(path.begin(), path.end(), '\\', '/');
    IO_FileIO check(path);
    if (!check.checkFileExists()) {
      appendErrorString(check.errorText +
                        "ERROR in MBS_Spline_1D: files containing spline data does not exist!");
      delete spline;
      return nullptr;
    }
    IO_TableDataReader reader(path, headerLines);
    reader.readColumns(columnX, columnY, &spline->xValues, &spline->yValues);
    if (reader.isErrorOccured()) spline->errorText = reader.errorText;
    spline->pointCount = spline->xValues.size();
    if (spline->errorText.empty()) spline->computeCoefficients();
  }
  if (!spline->errorText.empty()) appendErrorString(block->getErrorString() + spline->errorText);
  return spline;
}
