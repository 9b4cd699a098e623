#pragma once

#include <string>

#include "MBM_DenseStandAloneVector.h"
#include "MBS_RefFrameMeasureRiBo_Disp.h"

/// Distance |r + A u - g| of a rigid-body point from a fixed point, with A the rotation matrix
/// of the body's last shared-state update. getMeasure_q reads distanceVector of the last
/// evaluate, which must have been made at the same state.
class MBS_RefFrameMeasureRiBo_XYZDisp : public MBS_RefFrameMeasureRiBo_Disp {
 public:
  MBS_RefFrameMeasureRiBo_XYZDisp(IO_DataModelBlock* block, MBS_Model* owner);
  std::string getClassName() const override { return "MBS_RefFrameMeasureRiBo_XYZDisp"; }
  ~MBS_RefFrameMeasureRiBo_XYZDisp() override;

  double evaluate(double t, MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
                  MBS_ModelPhysicalDofVector* qdd, MBS_ModelConstraintDofVector* lambda) override;
  /// [s d, s J(p, u)^T d] with s = 1/|d|, or 0 when |d| < 1e-6.
  void getMeasure_q(double t, MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
                    MBS_ModelPhysicalDofVector* qdd, MBS_ModelConstraintDofVector* lambda,
                    unsigned bodyIndex, MBM_DenseMatrix* out) override;

  /// A u of the last evaluate (3)
  MBM_DenseStandAloneVector rotatedPoint;
  /// d = r + A u - g of the last evaluate (3)
  MBM_DenseStandAloneVector distanceVector;
};
