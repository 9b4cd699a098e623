#pragma once

#include <string>

#include "runcontrol_export.h"

class IO_DataModelBlock;
class SIM_SimulationObject;

/// Hands model blocks to a simulation object and changes the data objects of its built model.
/// Holds the simulation object without owning it; any number of interfaces may be made and
/// destroyed over one simulation object, and destroying one never touches it.
class RUNCONTROL_API SIM_ModelInterface {
 public:
  explicit SIM_ModelInterface(SIM_SimulationObject* simulationObject);
  SIM_ModelInterface(const SIM_ModelInterface&) = default;
  SIM_ModelInterface& operator=(const SIM_ModelInterface&) = default;
  ~SIM_ModelInterface() = default;

  /// A copy of the block becomes part of the model that create builds.
  void addModelObject(IO_DataModelBlock* block);
  /// The "Parameter" data object of that name (letter case ignored) takes the value.
  void modifyParameter(std::string* name, double value);
  /// The "Spline_1D" data object of that name (letter case ignored) takes the points.
  void modifySpline(std::string* name, int numOfPoints, double* x, double* y);

  /// not owned
  SIM_SimulationObject* simulationObject;

 private:
  // the "DataObject" block of the name and sub-name in the built data model; null and a
  // warning on the simulation object when there is none
  IO_DataModelBlock* findDataObjectBlock(const std::string& name, const std::string& subName);
};
