#pragma once

#include <string>

#include "MBM_DenseStandAloneVector.h"
#include "MBS_RefFrameMeasureRiBo.h"

/// Rate at which a body-fixed vector a = A(e) u turns in a plane fixed in space:
/// ad . (n x a) = x dy/dt - y dx/dt with x = a.d1, y = a.d2, n = d1 x d2, ad = J(e, u) ed.
/// Reads "MeasureVec", "MeasurePlaneVec1" and "MeasurePlaneVec2" as the angle measure does;
/// u, d1 and d2 are normalised, so the value is the angle rate while a stays in the plane of
/// orthonormal d1, d2. Velocity level.
class MBS_RefFrameMeasureRiBo_AngleVel : public MBS_RefFrameMeasureRiBo {
 public:
  MBS_RefFrameMeasureRiBo_AngleVel(IO_DataModelBlock* block, MBS_Model* owner);
  std::string getClassName() const override { return "MBS_RefFrameMeasureRiBo_AngleVel"; }
  ~MBS_RefFrameMeasureRiBo_AngleVel() override;

  double evaluate(double t, MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
                  MBS_ModelPhysicalDofVector* qdd, MBS_ModelConstraintDofVector* lambda) override;
  /// [0, 0, 0, J(ed, u)^T (n x a) - J(e, u)^T (n x ad)]
  void getMeasure_q(double t, MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
                    MBS_ModelPhysicalDofVector* qdd, MBS_ModelConstraintDofVector* lambda,
                    unsigned bodyIndex, MBM_DenseMatrix* out) override;
  /// [0, 0, 0, J(e, u)^T (n x a)]
  void getMeasure_qd(double t, MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
                     MBS_ModelPhysicalDofVector* qdd, MBS_ModelConstraintDofVector* lambda,
                     unsigned bodyIndex, MBM_DenseMatrix* out) override;

  /// u = A0^T "MeasureVec" / |A0^T "MeasureVec"|, body coordinates (3)
  MBM_DenseStandAloneVector measureVecBody;
  /// d1 and d2, normalised, global (3 each)
  MBM_DenseStandAloneVector planeVec1;
  MBM_DenseStandAloneVector planeVec2;
  /// a = A u and ad = J(e, u) ed of the last evaluation (3 each)
  MBM_DenseStandAloneVector measureVecGlobal;
  MBM_DenseStandAloneVector measureVecRate;
  /// n = d1 x d2 of the normalised vectors (3)
  MBM_DenseStandAloneVector planeNormal;
};
