#pragma once

#include <string>

#include "MBM_DenseStandAloneVector.h"
#include "MBS_RiBoRiBoMeasure_Difference.h"

class MBS_ModelPhysicalDofVector;

/// One coordinate k of the vector from a point of body 1 to a point of body 2 along the axes
/// of body 1: m = (A1^T d)_k - o_k, d = P2 - P1, P_i = r_i + A(p_i) u_i, k from
/// "MeasureCoordinate" ("X", "Y" or "Z"). Reads "MeasureLocation_Body1",
/// "MeasureLocation_Body2" and the optional "UseInitialValueAsOffset" (o = location2 -
/// location1 in global axes, else 0). A block naming one body twice is refused.
///
/// The derivatives are those of (A1^T W)_k - (u1)_k - o_k with W = r2 + A2 u2 - r1, equal to m
/// for normalised p1; K(p, w) = d(A(p)^T w)/dp. Modal coordinates do not enter.
class MBS_RiBoRiBoMeasure_Diff_x : public MBS_RiBoRiBoMeasure_Difference {
 public:
  MBS_RiBoRiBoMeasure_Diff_x(IO_DataModelBlock* block, MBS_Model* owner);
  std::string getClassName() const override { return "MBS_RiBoRiBoMeasure_Diff_x"; }
  ~MBS_RiBoRiBoMeasure_Diff_x() override;

  double evaluate(double t, MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
                  MBS_ModelPhysicalDofVector* qdd, MBS_ModelConstraintDofVector* lambda) override;
  /// body 1: [-(A1^T)(k, :), K(p1, W)(k, :)]; body 2: [(A1^T)(k, :), (A1^T J(p2, u2))(k, :)]
  void getMeasure_q(double t, MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
                    MBS_ModelPhysicalDofVector* qdd, MBS_ModelConstraintDofVector* lambda,
                    unsigned bodyIndex, MBM_DenseMatrix* out) override;
  /// the time derivative of the getMeasure_q row, linear in qd
  void getMeasure_qdT(double t, MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
                      MBS_ModelPhysicalDofVector* qdd, MBS_ModelConstraintDofVector* lambda,
                      unsigned bodyIndex, MBM_DenseMatrix* out) override;
  /// lambda d2m/(dq_row dq_col) into blocks[0], [1], [3] and [4]; other pairs write nothing.
  void getMeasure_qTLe_q(double t, MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
                         MBS_ModelPhysicalDofVector* qdd, MBS_ModelConstraintDofVector* lambda,
                         unsigned constraintIndex, MBM_DenseStandAloneMatrix** blocks,
                         unsigned rowBodyIndex, unsigned colBodyIndex) override;

  /// P1, P2 and d = P2 - P1 of the last evaluation, global (3 each)
  MBM_DenseStandAloneVector pointBody1;
  MBM_DenseStandAloneVector pointBody2;
  MBM_DenseStandAloneVector relativeVector;
  /// A1^T d - o of the last evaluation (3); entry component is the value
  MBM_DenseStandAloneVector localRelativeVector;
  /// v = lambda e_k of the last getMeasure_qTLe_q (3)
  MBM_DenseStandAloneVector multiplierAxis;
  /// k: 0 for "X", 1 for "Y", 2 for "Z"
  unsigned component;
  /// o (3)
  MBM_DenseStandAloneVector offsetVector;

 private:
  // p1, p2 of q and W = r2 + A2 u2 - r1; false when q lacks a body's part or a body is missing
  bool leverAt(MBS_ModelPhysicalDofVector* q, const double** p1, const double** p2,
               double* W) const;
};
