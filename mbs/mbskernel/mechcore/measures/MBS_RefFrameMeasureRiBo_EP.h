#pragma once

#include <string>

#include "MBS_RefFrameMeasureRiBo.h"

/// One Euler parameter e_k of a body ("IsStateMeasure" yes) or its rate ("no"), k from
/// "EulerParameterIndex" (0..3; other values are refused).
class MBS_RefFrameMeasureRiBo_EP : public MBS_RefFrameMeasureRiBo {
 public:
  MBS_RefFrameMeasureRiBo_EP(IO_DataModelBlock* block, MBS_Model* owner);
  std::string getClassName() const override { return "MBS_RefFrameMeasureRiBo_EP"; }
  ~MBS_RefFrameMeasureRiBo_EP() override;

  double evaluate(double t, MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
                  MBS_ModelPhysicalDofVector* qdd, MBS_ModelConstraintDofVector* lambda) override;
  /// 1.0 in column 3 + k for a state measure of this body, zeros otherwise.
  void getMeasure_q(double t, MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
                    MBS_ModelPhysicalDofVector* qdd, MBS_ModelConstraintDofVector* lambda,
                    unsigned bodyIndex, MBM_DenseMatrix* out) override;
  /// 1.0 in column 3 + k for a rate measure of this body, zeros otherwise.
  void getMeasure_qd(double t, MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
                     MBS_ModelPhysicalDofVector* qdd, MBS_ModelConstraintDofVector* lambda,
                     unsigned bodyIndex, MBM_DenseMatrix* out) override;

  /// "IsStateMeasure": true for e_k from q, false for its rate from qd
  bool isStateMeasure;
  /// "EulerParameterIndex": k of e_k
  unsigned eulerParameterIndex;
};
