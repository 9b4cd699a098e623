#pragma once

#include <string>

#include "MBM_DenseStandAloneVector.h"
#include "MBS_RiBoRiBoMeasure_Difference.h"

class MBS_ModelPhysicalDofVector;

/// One component of the relative velocity of two body points along an axis of body 1:
/// (A1 e) . (Pd2 - Pd1), Pd_i = rd_i + J(p_i, u_i) pd_i, e the body-1 axis of
/// "MeasureCoordinate" ("X", "Y" or "Z"). The velocities are absolute; only the axis turns
/// with body 1. Reads "MeasureLocation_Body1" and "MeasureLocation_Body2". Velocity level.
class MBS_RiBoRiBoMeasure_Vel_x : public MBS_RiBoRiBoMeasure_Difference {
 public:
  MBS_RiBoRiBoMeasure_Vel_x(IO_DataModelBlock* block, MBS_Model* owner);
  std::string getClassName() const override { return "MBS_RiBoRiBoMeasure_Vel_x"; }
  ~MBS_RiBoRiBoMeasure_Vel_x() override;

  double evaluate(double t, MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
                  MBS_ModelPhysicalDofVector* qdd, MBS_ModelConstraintDofVector* lambda) override;
  /// body 1: [0, J(p1, e)^T v - J(pd1, u1)^T a]; body 2: [0, J(pd2, u2)^T a]; a = A1 e,
  /// v = Pd2 - Pd1
  void getMeasure_q(double t, MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
                    MBS_ModelPhysicalDofVector* qdd, MBS_ModelConstraintDofVector* lambda,
                    unsigned bodyIndex, MBM_DenseMatrix* out) override;
  /// body 1: [-a, -J(p1, u1)^T a]; body 2: [a, J(p2, u2)^T a]
  void getMeasure_qd(double t, MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
                     MBS_ModelPhysicalDofVector* qdd, MBS_ModelConstraintDofVector* lambda,
                     unsigned bodyIndex, MBM_DenseMatrix* out) override;

  /// e, the selected unit axis in body-1 coordinates; zeros for an invalid coordinate (3)
  MBM_DenseStandAloneVector axis;
  /// a = A1 e of the last evaluation (3)
  MBM_DenseStandAloneVector axisGlobal;
  /// Pd1, Pd2 and Pd2 - Pd1 of the last evaluation (3 each)
  MBM_DenseStandAloneVector velocityBody1;
  MBM_DenseStandAloneVector velocityBody2;
  MBM_DenseStandAloneVector relativeVelocity;

 private:
  // a = A1 e, Pd1, Pd2 and v = Pd2 - Pd1; false when a vector lacks a body's part
  bool axisAndVelocity(MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd, double* a,
                       double* Pd1, double* Pd2, double* v) const;
};
