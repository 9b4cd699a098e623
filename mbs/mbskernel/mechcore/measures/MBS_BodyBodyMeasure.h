#pragma once

#include <string>

#include "MBM_DenseStandAloneVector.h"
#include "MBS_Measure.h"

/// Base of the measures between two bodies. Reads "BodyIDs" and looks up body 1, then body 2;
/// the derived classes fill the four points.
class MBS_BodyBodyMeasure : public MBS_Measure {
 public:
  MBS_BodyBodyMeasure(IO_DataModelBlock* block, MBS_Model* owner);
  std::string getClassName() const override { return "MBS_BodyBodyMeasure"; }
  ~MBS_BodyBodyMeasure() override;

  /// point of body 1 in global coordinates as read from the block (3)
  MBM_DenseStandAloneVector measureLocation1;
  /// the same point in body-1 coordinates (3)
  MBM_DenseStandAloneVector localPoint1;
  /// point of body 2 in global coordinates as read from the block (3)
  MBM_DenseStandAloneVector measureLocation2;
  /// the same point in body-2 coordinates (3)
  MBM_DenseStandAloneVector localPoint2;

 protected:
  /// true when both bodies were found
  bool hasBothBodies() const { return bodies.size() == 2; }
};
