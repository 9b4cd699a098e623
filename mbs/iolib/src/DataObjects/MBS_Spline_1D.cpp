#include "MBS_Spline_1D.h"

#include <algorithm>
#include <cmath>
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

// Why the points cannot make a spline (a value that is no finite number, x values that do not
// increase strictly), or empty; the spline neither sorts nor merges points.
std::string pointProblem(const std::string& name, std::size_t n, const double* x, const double* y) {
  for (std::size_t i = 0; i < n; ++i) {
    const char* problem = nullptr;
    if (!std::isfinite(x[i]) || !std::isfinite(y[i]))
      problem = "> has a point that is no finite number (point ";
    else if (i > 0 && !(x[i] > x[i - 1]))
      problem = "> needs x values that increase from point to point (point ";
    if (problem == nullptr) continue;
    std::string text = "ERROR in MBS_Spline_1D: Spline <" + name;
    text += problem;
    text += std::to_string(i + 1);
    text += ")!";
    return text;
  }
  return std::string();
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
    // a relative path lies beside the model file
    block->getValue("PathToSplineData", &path, IO_FILE_PATH);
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
    const std::string problem =
        numPoints > 2 ? pointProblem(block->name, numPoints, x.data(), y.data()) : "";
    if (problem.empty())
      spline->setNewXAndYData(numPoints, x.data(), y.data());
    else
      spline->errorText = problem;
  } else {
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
    if (spline->errorText.empty())
      spline->errorText = pointProblem(block->name, spline->xValues.size(), spline->xValues.data(),
                                       spline->yValues.data());
    if (!spline->errorText.empty()) {
      // a refused table leaves a spline without points
      spline->xValues.clear();
      spline->yValues.clear();
    }
    spline->pointCount = spline->xValues.size();
    if (spline->errorText.empty()) spline->computeCoefficients();
  }
  if (!spline->errorText.empty()) appendErrorString(block->getErrorString() + spline->errorText);
  return spline;
}
