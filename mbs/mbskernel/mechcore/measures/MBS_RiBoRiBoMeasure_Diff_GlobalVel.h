#pragma once

#include <string>

#include "MBM_DenseStandAloneVector.h"
#include "MBS_RiBoRiBoMeasure_Difference.h"

class MBS_ModelPhysicalDofVector;

/// Rate of change of the distance of a point fixed on body 1 and a point fixed on body 2:
/// n . dd with d = P1 - P2, n = d/|d|, dd = Pd1 - Pd2, Pd_i = rd_i + J(p_i, u_i) pd_i.
/// Reads "MeasureLocation_Body1" and "MeasureLocation_Body2". Velocity level. Below a
/// distance of 1e-6 the value is 0 and the rows use the direction of the last evaluation at a
/// larger distance (zeros before there was one).
class MBS_RiBoRiBoMeasure_Diff_GlobalVel : public MBS_RiBoRiBoMeasure_Difference {
 public:
  MBS_RiBoRiBoMeasure_Diff_GlobalVel(IO_DataModelBlock* block, MBS_Model* owner);
  std::string getClassName() const override { return "MBS_RiBoRiBoMeasure_Diff_GlobalVel"; }
  ~MBS_RiBoRiBoMeasure_Diff_GlobalVel() override;

  double evaluate(double t, MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
                  MBS_ModelPhysicalDofVector* qdd, MBS_ModelConstraintDofVector* lambda) override;
  /// body 1: [(H dd)^T, (H dd)^T J1 + n^T J1d], H = I/s - d d^T/s^3; body 2: the negative
  /// with J2, J2d. Below 1e-6 only the n^T J_d terms remain.
  void getMeasure_q(double t, MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
                    MBS_ModelPhysicalDofVector* qdd, MBS_ModelConstraintDofVector* lambda,
                    unsigned bodyIndex, MBM_DenseMatrix* out) override;
  /// body 1: [n, J1^T n]; body 2: [-n, -J2^T n]
  void getMeasure_qd(double t, MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
                     MBS_ModelPhysicalDofVector* qdd, MBS_ModelConstraintDofVector* lambda,
                     unsigned bodyIndex, MBM_DenseMatrix* out) override;

  /// P1, P2, d = P1 - P2 of the last evaluation (3 each)
  MBM_DenseStandAloneVector pointBody1;
  MBM_DenseStandAloneVector pointBody2;
  MBM_DenseStandAloneVector distanceVector;
  /// n = d/s of the last evaluation at s >= 1e-6 (3)
  MBM_DenseStandAloneVector unitVector;
  /// Pd1, Pd2 and dd = Pd1 - Pd2 of the last evaluation (3 each)
  MBM_DenseStandAloneVector velocityBody1;
  MBM_DenseStandAloneVector velocityBody2;
  MBM_DenseStandAloneVector relativeVelocity;
  /// s = |d| of the last evaluation
  double distance;

 private:
  // d = P1 - P2 from q; false when q lacks a body's part or a body is missing
  bool distanceAt(MBS_ModelPhysicalDofVector* q, double* P1, double* P2, double* d) const;
  // Pd1, Pd2 and dd = Pd1 - Pd2 from q and qd; false when a vector lacks a body's part
  bool velocityAt(MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd, double* Pd1,
                  double* Pd2, double* dd) const;
};
