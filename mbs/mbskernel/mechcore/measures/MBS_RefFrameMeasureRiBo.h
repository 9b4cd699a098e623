#pragma once

#include <string>

#include "MBS_RefFrameMeasure.h"

/// Base of the one-body measures of a rigid body against the ground frame.
class MBS_RefFrameMeasureRiBo : public MBS_RefFrameMeasure {
 public:
  MBS_RefFrameMeasureRiBo(IO_DataModelBlock* block, MBS_Model* owner)
      : MBS_RefFrameMeasure(block, owner) {}
  std::string getClassName() const override { return "MBS_RefFrameMeasureRiBo"; }
  ~MBS_RefFrameMeasureRiBo() override = default;
};
