#pragma once

#include <string>

#include "MBS_Measure.h"

/// Base of the measures of one body against the ground frame. Reads "BodyIDs" and looks up
/// the first identifier; the second (the ground, "0") is the factory's concern.
class MBS_RefFrameMeasure : public MBS_Measure {
 public:
  MBS_RefFrameMeasure(IO_DataModelBlock* block, MBS_Model* owner);
  std::string getClassName() const override { return "MBS_RefFrameMeasure"; }
  ~MBS_RefFrameMeasure() override;

 protected:
  /// The body of the measure; null when the lookup failed.
  MBS_Body* body() const { return bodies.empty() ? nullptr : bodies[0]; }
  /// The index of the measure's body; true only when the measure has a body.
  bool bodyIndexOf(unsigned* index) const;
  /// true when the measure has a body and its index is bodyIndex
  bool isOwnBody(unsigned bodyIndex) const;
  /// Zeros in out; true when bodyIndex is the measure's body and out takes the 7 rigid-body
  /// entries.
  bool beginOwnRow(unsigned bodyIndex, MBM_DenseMatrix* out) const {
    return beginRow(isOwnBody(bodyIndex), out, 7);
  }
};
