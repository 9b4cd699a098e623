#pragma once

#include <string>

#include "MBS_RiBoRiBoMeasure.h"

class MBS_ModelPhysicalDofVector;

/// Base of the relative measures of two rigid bodies. Its derivative rows are those of
/// MBS_Measure (zeros) until the concrete measure overrides them.
class MBS_RiBoRiBoMeasure_Difference : public MBS_RiBoRiBoMeasure {
 public:
  MBS_RiBoRiBoMeasure_Difference(IO_DataModelBlock* block, MBS_Model* owner);
  std::string getClassName() const override { return "MBS_RiBoRiBoMeasure_Difference"; }
  ~MBS_RiBoRiBoMeasure_Difference() override;

 protected:
  // Pd_k = rd_k + J(p_k, u_k) pd_k of both measure points (3 each) from q and qd; false, and
  // the outputs untouched, when a body is missing or a vector lacks a body's part
  bool pointVelocities(MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd, double* Pd1,
                       double* Pd2) const;
};
