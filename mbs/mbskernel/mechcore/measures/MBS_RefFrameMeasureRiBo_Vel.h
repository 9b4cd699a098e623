#pragma once

#include <string>

#include "MBM_DenseStandAloneVector.h"
#include "MBS_RefFrameMeasureRiBo.h"

/// Base of the velocity measures of a rigid-body point, v = rd + J(p, u) pd. Reads
/// "MeasureLocation_Body1" (the point at the initial configuration, global). The component
/// classes give one global coordinate c of v.
class MBS_RefFrameMeasureRiBo_Vel : public MBS_RefFrameMeasureRiBo {
 public:
  MBS_RefFrameMeasureRiBo_Vel(IO_DataModelBlock* block, MBS_Model* owner);
  std::string getClassName() const override { return "MBS_RefFrameMeasureRiBo_Vel"; }
  ~MBS_RefFrameMeasureRiBo_Vel() override;

  /// the body point at the initial configuration, global (3)
  MBM_DenseStandAloneVector measureLocation1;
  /// the same point u in body coordinates (3)
  MBM_DenseStandAloneVector localPoint1;

 protected:
  /// value = rd_c + J_c(p, u) pd.
  double evaluateComponent(unsigned c, MBS_ModelPhysicalDofVector* q,
                           MBS_ModelPhysicalDofVector* qd);
  /// dv_c/dq = [0, 0, 0, J_c(pd, u)].
  void componentRow_q(unsigned c, MBS_ModelPhysicalDofVector* qd, unsigned bodyIndex,
                      MBM_DenseMatrix* out) const;
  /// dv_c/dqd = [delta(c, 0..2), J_c(p, u)].
  void componentRow_qd(unsigned c, MBS_ModelPhysicalDofVector* q, unsigned bodyIndex,
                       MBM_DenseMatrix* out) const;
};
