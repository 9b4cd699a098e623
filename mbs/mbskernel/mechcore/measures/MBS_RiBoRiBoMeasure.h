#pragma once

#include <string>

#include "MBS_BodyBodyMeasure.h"

/// Base of the measures between two rigid bodies.
class MBS_RiBoRiBoMeasure : public MBS_BodyBodyMeasure {
 public:
  MBS_RiBoRiBoMeasure(IO_DataModelBlock* block, MBS_Model* owner)
      : MBS_BodyBodyMeasure(block, owner) {}
  std::string getClassName() const override { return "MBS_RiBoRiBoMeasure"; }
  ~MBS_RiBoRiBoMeasure() override = default;
};
