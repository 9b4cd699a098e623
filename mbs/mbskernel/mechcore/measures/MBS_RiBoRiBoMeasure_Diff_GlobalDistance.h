#pragma once

#include <string>

#include "MBM_DenseStandAloneVector.h"
#include "MBS_RiBoRiBoMeasure_Difference.h"

class MBS_ModelPhysicalDofVector;

/// Distance s = |P1 - P2| of a point fixed on body 1 and a point fixed on body 2,
/// P_i = r_i + A(p_i) u_i. Reads "MeasureLocation_Body1", "MeasureLocation_Body2" (global, at
/// the initial configuration) and the optional "UseInitialValueAsOffset". Also answers the
/// rate of its rows and their multiplier-weighted second derivatives, for prescribed motions.
/// With n = d/s and H = I/s - d d^T/s^3 (dn/dd): rows [n, n^T J1] and [-n, -n^T J2].
/// Below a distance of 1e-10 the direction is undefined and every derivative is zero.
class MBS_RiBoRiBoMeasure_Diff_GlobalDistance : public MBS_RiBoRiBoMeasure_Difference {
 public:
  MBS_RiBoRiBoMeasure_Diff_GlobalDistance(IO_DataModelBlock* block, MBS_Model* owner);
  std::string getClassName() const override { return "MBS_RiBoRiBoMeasure_Diff_GlobalDistance"; }
  ~MBS_RiBoRiBoMeasure_Diff_GlobalDistance() override;

  double evaluate(double t, MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
                  MBS_ModelPhysicalDofVector* qdd, MBS_ModelConstraintDofVector* lambda) override;
  void getMeasure_q(double t, MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
                    MBS_ModelPhysicalDofVector* qdd, MBS_ModelConstraintDofVector* lambda,
                    unsigned bodyIndex, MBM_DenseMatrix* out) override;
  /// body 1: [nd, J1^T nd + J1d^T n], body 2: the negative with J2, J2d; nd = H dd
  void getMeasure_qdT(double t, MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
                      MBS_ModelPhysicalDofVector* qdd, MBS_ModelConstraintDofVector* lambda,
                      unsigned bodyIndex, MBM_DenseMatrix* out) override;
  /// lambda d2s/(dq_a dq_b) into blocks[0], [1], [3] and [4] (translation and Euler
  /// parameters of the row body a and the column body b); other pairs write nothing.
  void getMeasure_qTLe_q(double t, MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
                         MBS_ModelPhysicalDofVector* qdd, MBS_ModelConstraintDofVector* lambda,
                         unsigned constraintIndex, MBM_DenseStandAloneMatrix** blocks,
                         unsigned rowBodyIndex, unsigned colBodyIndex) override;

  /// P1, P2 and d = P1 - P2 of the last evaluation (3 each)
  MBM_DenseStandAloneVector pointBody1;
  MBM_DenseStandAloneVector pointBody2;
  MBM_DenseStandAloneVector distanceVector;
  /// subtracted from the distance; the initial distance with "UseInitialValueAsOffset"
  double offset;
  /// lambda of the last getMeasure_qTLe_q
  double multiplier;
  /// s = |d| of the last evaluation, before the offset
  double distance;

 private:
  // p1, p2 of q and d = P1 - P2; false when q lacks a body's part or a body is missing
  bool distanceAt(MBS_ModelPhysicalDofVector* q, const double** p1, const double** p2,
                  double* d) const;
};
