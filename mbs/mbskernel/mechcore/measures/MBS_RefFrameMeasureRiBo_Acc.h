#pragma once

#include <string>

#include "MBM_DenseStandAloneVector.h"
#include "MBM_GeneralDenseMatrix.h"
#include "MBS_RefFrameMeasureRiBo.h"

/// Base of the acceleration measures of a rigid-body point. The component classes report
/// (A^T (a_P + (0, 0, 9810)))_k, the point acceleration a_P = rdd + J(p, u) pdd + J(pd, u) pd
/// in body axes with a fixed 9810 along global +z, whatever the model's gravity or units.
/// Their rows are those of the global component (a_P)_k, without the constant and without
/// the rotation into body axes. Reads "MeasureLocation_Body1".
class MBS_RefFrameMeasureRiBo_Acc : public MBS_RefFrameMeasureRiBo {
 public:
  MBS_RefFrameMeasureRiBo_Acc(IO_DataModelBlock* block, MBS_Model* owner);
  std::string getClassName() const override { return "MBS_RefFrameMeasureRiBo_Acc"; }
  ~MBS_RefFrameMeasureRiBo_Acc() override;

  /// the body point at the initial configuration, global (3)
  MBM_DenseStandAloneVector measureLocation1;
  /// the same point u in body coordinates (3)
  MBM_DenseStandAloneVector localPoint1;

  /// a_P + (0, 0, 9810) of the last evaluate (3)
  MBM_DenseStandAloneVector pointAcc;
  /// work: J(p, u) pdd, then (0, 0, 9810), then A^T pointAcc (3)
  MBM_DenseStandAloneVector work3a;
  /// J(pd, u) of the last evaluate (3 x 4)
  MBM_GeneralDenseMatrix rateJacobian;
  /// J(p, u) of the last evaluate with qdd (3 x 4)
  MBM_GeneralDenseMatrix jacobian;

 protected:
  /// value = (A^T (a_P + (0, 0, 9810)))_k; without qdd, a_P keeps only J(pd, u) pd.
  double evaluateComponent(unsigned k, MBS_ModelPhysicalDofVector* q,
                           MBS_ModelPhysicalDofVector* qd, MBS_ModelPhysicalDofVector* qdd);
  /// d(a_P)_k/dq = [0, 0, 0, J_k(pdd, u)]; zeros in columns 3..6 without qdd.
  void componentRow_q(unsigned k, MBS_ModelPhysicalDofVector* qdd, unsigned bodyIndex,
                      MBM_DenseMatrix* out) const;
  /// d(a_P)_k/dqd = [0, 0, 0, 2 J_k(pd, u)].
  void componentRow_qd(unsigned k, MBS_ModelPhysicalDofVector* qd, unsigned bodyIndex,
                       MBM_DenseMatrix* out) const;
  /// d(a_P)_k/dqdd = [delta(k, 0..2), J_k(p, u)].
  void componentRow_qdd(unsigned k, MBS_ModelPhysicalDofVector* q, unsigned bodyIndex,
                        MBM_DenseMatrix* out) const;
};
