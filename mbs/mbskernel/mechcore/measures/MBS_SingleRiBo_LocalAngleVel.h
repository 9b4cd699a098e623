#pragma once

#include <string>

#include "MBM_DenseStandAloneVector.h"
#include "MBS_RefFrameMeasureRiBo.h"

/// One component of a rigid body's angular velocity in body axes, omegaBar = 2 Gbar(e) ed.
/// Reads "Component" (0, 1 or 2 for the body x, y or z axis; a larger value is refused).
/// Velocity level; its rows are zeros.
class MBS_SingleRiBo_LocalAngleVel : public MBS_RefFrameMeasureRiBo {
 public:
  MBS_SingleRiBo_LocalAngleVel(IO_DataModelBlock* block, MBS_Model* owner);
  std::string getClassName() const override { return "MBS_SingleRiBo_LocalAngleVel"; }
  ~MBS_SingleRiBo_LocalAngleVel() override;

  double evaluate(double t, MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
                  MBS_ModelPhysicalDofVector* qdd, MBS_ModelConstraintDofVector* lambda) override;

  /// "Component": index into omegaBar
  unsigned component;
  /// omegaBar of the last evaluation (3)
  MBM_DenseStandAloneVector omegaBody;
};
