/*
 * Passes model blocks on to a simulation object and changes parameters and splines of its built
 * model. A change looks up the data object's block, fills a separate block with the new values and
 * gives that to the model's modifyModelElement. Refused input leaves the model as it is and adds a
 * warning, not an error, to the simulation object, so a run can still be started.
 */
#include "SIM_ModelInterface.h"

#include <cctype>
#include <cmath>
#include <locale>
#include <sstream>

#include "IO_DataModel.h"
#include "IO_DataModelBlock.h"
#include "MBS_Model.h"
#include "SIM_SimulationObject.h"

namespace {

std::string lowerCase(std::string text) {
  // The cast matters: tolower is undefined for the negative values that a signed char can hold.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Numbers joined by commas, exact to the last bit, in the "C" locale.
std::string numberList(const double* values, int count) {
  std::ostringstream stream;
  stream.imbue(std::locale::classic());
  // 17 significant digits are enough to read any double back unchanged; 0.1 is written as
  // 0.10000000000000001.
  stream.precision(17);
  for (int i = 0; i < count; ++i) {
    if (i > 0) stream << ',';
    stream << values[i];
  }
  return stream.str();
}

}  // namespace

SIM_ModelInterface::SIM_ModelInterface(SIM_SimulationObject* object) : simulationObject(object) {}

void SIM_ModelInterface::addModelObject(IO_DataModelBlock* block) {
  if (simulationObject != nullptr) simulationObject->addModelBlock(block);
}

IO_DataModelBlock* SIM_ModelInterface::findDataObjectBlock(const std::string& name,
                                                           const std::string& subName) {
  if (simulationObject == nullptr) return nullptr;
  IO_DataModel* dataModel = simulationObject->getDataModel();
  if (dataModel == nullptr || simulationObject->getModel() == nullptr) {
    simulationObject->appendWarningString("WARNING: Data object <" + name +
                                          "> cannot be changed before the model is built!\n");
    return nullptr;
  }
  const std::string key = lowerCase(name);
  const int32_t count = dataModel->getNumOfBlocksOfType("DataObject");
  for (int32_t i = 0; i < count; ++i) {
    IO_DataModelBlock* block = dataModel->getBlockOfType("DataObject", static_cast<uint32_t>(i));
    // Only the name ignores letter case; the sub-name must match exactly. The first match in block
    // order is taken.
    if (block != nullptr && block->subName == subName && lowerCase(block->name) == key)
      return block;
  }
  simulationObject->appendWarningString("WARNING: Data object <" + name + "> of type <" + subName +
                                        "> not found!\n");
  return nullptr;
}

void SIM_ModelInterface::modifyParameter(std::string* name, double value) {
  if (name == nullptr) return;
  IO_DataModelBlock* original = findDataObjectBlock(*name, "Parameter");
  // A block that was found implies that the simulation object and its model exist, so both are
  // used below without another check.
  if (original == nullptr) return;
  if (!std::isfinite(value)) {
    simulationObject->appendWarningString("WARNING: Parameter <" + *name + "> cannot take <" +
                                          numberList(&value, 1) +
                                          ">, which is no finite number! It is not changed.\n");
    return;
  }
  IO_DataModelBlock block(*original);
  // The copy brings along the original's error text, which does not belong to this change.
  block.errorString.clear();
  const std::string text = numberList(&value, 1);
  if (block.hasKey("InitialValue"))
    block.setValue("InitialValue", text);
  else
    block.addKeyValue("InitialValue", text);
  simulationObject->getModel()->modifyModelElement(&block);
}

void SIM_ModelInterface::modifySpline(std::string* name, int numOfPoints, double* x, double* y) {
  if (name == nullptr) return;
  IO_DataModelBlock* original = findDataObjectBlock(*name, "Spline_1D");
  if (original == nullptr) return;
  // what the spline would refuse or turn into infinite slopes keeps the spline as it is
  std::string problem;
  if (numOfPoints < 3 || x == nullptr || y == nullptr) {
    problem = "needs at least 3 points";
  } else {
    // Stops at the first bad point and counts points from 1: x = (0, 1, 1) is refused at point 3,
    // since equal neighbours would mean a division by zero in the slope.
    for (int i = 0; i < numOfPoints && problem.empty(); ++i) {
      if (!std::isfinite(x[i]) || !std::isfinite(y[i]))
        problem = "has a point that is no finite number (point " + std::to_string(i + 1) + ")";
      else if (i > 0 && !(x[i] > x[i - 1]))
        problem = "needs x values that increase from point to point (point " +
                  std::to_string(i + 1) + ")";
    }
  }
  if (!problem.empty()) {
    simulationObject->appendWarningString("WARNING: Spline <" + *name + "> " + problem +
                                          "! It is not changed.\n");
    return;
  }
  // the points in the inline form of a spline block
  IO_DataModelBlock block(original->blockType, original->uuid, original->name, original->directory);
  // The block was made new and not copied, so no key of the original remains beside the new
  // points; sub-name and line number have to be carried over by hand.
  block.setSubName(original->subName);
  block.lineNumber = original->lineNumber;
  block.addKeyValue("NumDataPts", std::to_string(numOfPoints));
  block.addKeyValue("XData", numberList(x, numOfPoints));
  block.addKeyValue("YData", numberList(y, numOfPoints));
  simulationObject->getModel()->modifyModelElement(&block);
}
