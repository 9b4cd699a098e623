/*
 * Declares the X variant of the point acceleration measure, a thin class over a base that does the
 * reading and the arithmetic. It overrides the value and the rows by q, qd and qdd, and adds no
 * data members.
 */
#pragma once

#include <string>

#include "MBS_RefFrameMeasureRiBo_Acc.h"

/// Body-axis X component of a rigid-body point's acceleration plus a fixed 9810 along
/// global +z; rows of the global X component of the acceleration.
class MBS_RefFrameMeasureRiBo_XAcc : public MBS_RefFrameMeasureRiBo_Acc {
 public:
  // Both arguments go straight to the base; nothing more is set up here.
  MBS_RefFrameMeasureRiBo_XAcc(IO_DataModelBlock* block, MBS_Model* owner)
      : MBS_RefFrameMeasureRiBo_Acc(block, owner) {}
  std::string getClassName() const override { return "MBS_RefFrameMeasureRiBo_XAcc"; }
  ~MBS_RefFrameMeasureRiBo_XAcc() override;

  /// qdd may be null.
  double evaluate(double t, MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
                  MBS_ModelPhysicalDofVector* qdd, MBS_ModelConstraintDofVector* lambda) override;
  // Of the state vectors only qdd is used.
  void getMeasure_q(double t, MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
                    MBS_ModelPhysicalDofVector* qdd, MBS_ModelConstraintDofVector* lambda,
                    unsigned bodyIndex, MBM_DenseMatrix* out) override;
  // Of the state vectors only qd is used.
  void getMeasure_qd(double t, MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
                     MBS_ModelPhysicalDofVector* qdd, MBS_ModelConstraintDofVector* lambda,
                     unsigned bodyIndex, MBM_DenseMatrix* out) override;
  // Of the state vectors only q is used.
  void getMeasure_qdd(double t, MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
                      MBS_ModelPhysicalDofVector* qdd, MBS_ModelConstraintDofVector* lambda,
                      unsigned bodyIndex, MBM_DenseMatrix* out) override;
};
