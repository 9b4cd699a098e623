/*
 * Declares a velocity measure that narrows the shared rigid-body velocity base to one global axis.
 * It overrides the value and the rows by position and velocity, and adds no data of its own.
 */
#pragma once

#include <string>

#include "MBS_RefFrameMeasureRiBo_Vel.h"

/// Global Y component of a rigid-body point's velocity, rd_Y + J_Y(p, u) pd.
class MBS_RefFrameMeasureRiBo_YVel : public MBS_RefFrameMeasureRiBo_Vel {
 public:
  MBS_RefFrameMeasureRiBo_YVel(IO_DataModelBlock* block, MBS_Model* owner)
      : MBS_RefFrameMeasureRiBo_Vel(block, owner) {}
  std::string getClassName() const override { return "MBS_RefFrameMeasureRiBo_YVel"; }
  ~MBS_RefFrameMeasureRiBo_YVel() override;

  double evaluate(double t, MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
                  MBS_ModelPhysicalDofVector* qdd, MBS_ModelConstraintDofVector* lambda) override;
  // The row varies with qd, because the velocity is linear in p with pd as coefficient.
  void getMeasure_q(double t, MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
                    MBS_ModelPhysicalDofVector* qdd, MBS_ModelConstraintDofVector* lambda,
                    unsigned bodyIndex, MBM_DenseMatrix* out) override;
  // The row varies with q and is the same for every qd.
  void getMeasure_qd(double t, MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
                     MBS_ModelPhysicalDofVector* qdd, MBS_ModelConstraintDofVector* lambda,
                     unsigned bodyIndex, MBM_DenseMatrix* out) override;
};
