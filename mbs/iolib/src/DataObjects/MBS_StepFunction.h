#pragma once

#include <string>

#include "MBS_1D_DataObject.h"

/// Step from "InitialValue" to "FinalValue" between "Begin" and "End"; "Mode" "polynomial" or
/// "cosine" gives a smooth transition, any other text a hard step at "Begin".
class MBS_StepFunction : public MBS_1D_DataObject {
 public:
  MBS_StepFunction(IO_DataModelBlock* block, MBS_Model* owner);

  std::string getClassName() const override { return "MBS_StepFunction"; }
  ~MBS_StepFunction() override;
  /// Also re-reads the step keys; a failed re-read keeps the previous step.
  void modifyModelElement(IO_DataModelBlock* block) override;

 private:
  void readStepData(IO_DataModelBlock* block);
};
