#pragma once

#include <string>

#include "MBS_ModelObject.h"

class IO_DataModelBlock;
class MBS_Model;

/// Base of the elements of "DataObject" blocks: parameters, splines and step functions, which
/// model expressions find by their lower-cased name.
class MBS_DataObject : public MBS_ModelObject {
 public:
  /// The model-object part; a block that already carries error text adds its error report.
  MBS_DataObject(IO_DataModelBlock* block, MBS_Model* owner);
  MBS_DataObject(const MBS_DataObject&) = delete;
  MBS_DataObject& operator=(const MBS_DataObject&) = delete;

  std::string getClassName() const override { return "MBS_DataObject"; }
  ~MBS_DataObject() override;
  /// Re-reads the model-object part, then forwards the block's error report.
  void modifyModelElement(IO_DataModelBlock* block) override;

  /// The value of a parameter; 0.0 for every other data object.
  virtual double getValue();

 protected:
  // appends the block's error report when the block carries error text; true when it did
  bool forwardBlockErrors(IO_DataModelBlock* block);
};
