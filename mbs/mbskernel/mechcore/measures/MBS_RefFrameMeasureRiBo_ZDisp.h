#pragma once

#include <string>

#include "MBS_RefFrameMeasureRiBo_Disp.h"

/// Global Z coordinate of a rigid-body point against a fixed point: r_Z + (A(p) u)_Z - g_Z.
/// Also answers the rate of its row and its second derivative, for prescribed motions.
class MBS_RefFrameMeasureRiBo_ZDisp : public MBS_RefFrameMeasureRiBo_Disp {
 public:
  MBS_RefFrameMeasureRiBo_ZDisp(IO_DataModelBlock* block, MBS_Model* owner);
  std::string getClassName() const override { return "MBS_RefFrameMeasureRiBo_ZDisp"; }
  ~MBS_RefFrameMeasureRiBo_ZDisp() override;

  double evaluate(double t, MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
                  MBS_ModelPhysicalDofVector* qdd, MBS_ModelConstraintDofVector* lambda) override;
  void getMeasure_q(double t, MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
                    MBS_ModelPhysicalDofVector* qdd, MBS_ModelConstraintDofVector* lambda,
                    unsigned bodyIndex, MBM_DenseMatrix* out) override;
  void getMeasure_qdT(double t, MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
                      MBS_ModelPhysicalDofVector* qdd, MBS_ModelConstraintDofVector* lambda,
                      unsigned bodyIndex, MBM_DenseMatrix* out) override;
  void getMeasure_qTLe_q(double t, MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
                         MBS_ModelPhysicalDofVector* qdd, MBS_ModelConstraintDofVector* lambda,
                         unsigned constraintIndex, MBM_DenseStandAloneMatrix** blocks,
                         unsigned rowBodyIndex, unsigned colBodyIndex) override;
};
