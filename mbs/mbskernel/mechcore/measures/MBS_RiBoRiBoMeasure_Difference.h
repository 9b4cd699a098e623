#pragma once

#include <string>

#include "MBS_RiBoRiBoMeasure.h"

/// Base of the relative measures of two rigid bodies. Its derivative rows are those of
/// MBS_Measure (zeros) until the concrete measure overrides them.
class MBS_RiBoRiBoMeasure_Difference : public MBS_RiBoRiBoMeasure {
 public:
  MBS_RiBoRiBoMeasure_Difference(IO_DataModelBlock* block, MBS_Model* owner);
  std::string getClassName() const override { return "MBS_RiBoRiBoMeasure_Difference"; }
  ~MBS_RiBoRiBoMeasure_Difference() override;
};
