#pragma once

#include <string>

#include "MBS_DataObject.h"

/// A scalar parameter ("InitialValue") that expressions read by label.
class MBS_Parameter : public MBS_DataObject {
 public:
  MBS_Parameter(IO_DataModelBlock* block, MBS_Model* owner);

  std::string getClassName() const override { return "MBS_Parameter"; }
  ~MBS_Parameter() override;
  /// Also re-reads "InitialValue"; a failed read keeps the value.
  void modifyModelElement(IO_DataModelBlock* block) override;
  double getValue() override { return value; }

  double value;

 private:
  void readValue(IO_DataModelBlock* block);
};
