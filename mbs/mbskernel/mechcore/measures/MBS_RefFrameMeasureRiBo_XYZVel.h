#pragma once

#include <string>

#include "MBM_DenseStandAloneVector.h"
#include "MBS_RefFrameMeasureRiBo_Vel.h"

/// Rate at which a rigid-body point leaves a fixed point g: n . v with d = r + A u - g,
/// n = d/|d| and v = rd + J(p, u) pd; A of the body's last shared-state update. Below a
/// distance of 1e-6 the value is 0 and the rows use the direction of the last evaluation at a
/// larger distance. The rows read the quantities of the last evaluate at the same state.
class MBS_RefFrameMeasureRiBo_XYZVel : public MBS_RefFrameMeasureRiBo_Vel {
 public:
  MBS_RefFrameMeasureRiBo_XYZVel(IO_DataModelBlock* block, MBS_Model* owner);
  std::string getClassName() const override { return "MBS_RefFrameMeasureRiBo_XYZVel"; }
  ~MBS_RefFrameMeasureRiBo_XYZVel() override;

  double evaluate(double t, MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
                  MBS_ModelPhysicalDofVector* qdd, MBS_ModelConstraintDofVector* lambda) override;
  /// [directionTerm(0..2), directionTerm(3..6) + J(pd, u)^T n], directionTerm = (N [I | J])^T v
  /// with N = dn/dd = I/|d| - d d^T/|d|^3.
  void getMeasure_q(double t, MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
                    MBS_ModelPhysicalDofVector* qdd, MBS_ModelConstraintDofVector* lambda,
                    unsigned bodyIndex, MBM_DenseMatrix* out) override;
  /// [n, J(p, u)^T n].
  void getMeasure_qd(double t, MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
                     MBS_ModelPhysicalDofVector* qdd, MBS_ModelConstraintDofVector* lambda,
                     unsigned bodyIndex, MBM_DenseMatrix* out) override;

  /// A u of the last evaluate (3)
  MBM_DenseStandAloneVector rotatedPoint;
  /// d of the last evaluate (3)
  MBM_DenseStandAloneVector distanceVector;
  /// n, kept while the distance is below 1e-6; zero before the first larger distance (3)
  MBM_DenseStandAloneVector unitDirection;
  /// v of the last evaluate (3)
  MBM_DenseStandAloneVector pointVelocity;
  /// |d| of the last evaluate
  double distance;
  /// fixed point g, "MeasureLocation_Body2" (3)
  MBM_DenseStandAloneVector groundPoint;
  /// (N [I | J(p, u)])^T v of the last getMeasure_q at a distance of at least 1e-6 (7)
  MBM_DenseStandAloneVector directionTerm;
};
