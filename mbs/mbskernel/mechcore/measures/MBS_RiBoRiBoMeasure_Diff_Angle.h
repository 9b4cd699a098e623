#pragma once

#include <string>

#include "MBM_DenseStandAloneVector.h"
#include "MBS_RiBoRiBoMeasure_Difference.h"

/// Angle of a vector fixed in body 1 turning in a plane fixed in body 2: atan2(s, c) with
/// g1 = A1 u, g2 = A2 p1, g3 = A2 p2, c = g1.g2, s = g1.g3, continued over full turns of 2 pi.
/// Reads "MeasureVec" (fixed in body 1), "MeasurePlaneVec1" (angle zero) and
/// "MeasurePlaneVec2" (positive angles), fixed in body 2, all global at the initial
/// configuration and not normalised, and the optional "UseInitialValueAsOffset".
///
/// The rows by q are c ds/de - s dc/de, the angle derivative times c^2 + s^2 (no division).
/// Every row is computed from its own q (and qd); none relies on an earlier call.
class MBS_RiBoRiBoMeasure_Diff_Angle : public MBS_RiBoRiBoMeasure_Difference {
 public:
  MBS_RiBoRiBoMeasure_Diff_Angle(IO_DataModelBlock* block, MBS_Model* owner);
  std::string getClassName() const override { return "MBS_RiBoRiBoMeasure_Diff_Angle"; }
  ~MBS_RiBoRiBoMeasure_Diff_Angle() override;

  double evaluate(double t, MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
                  MBS_ModelPhysicalDofVector* qdd, MBS_ModelConstraintDofVector* lambda) override;
  /// body 1: [0, J1^T (n x g1)], n = g2 x g3; body 2: [0, (c Jb^T - s Ja^T) g1]
  void getMeasure_q(double t, MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
                    MBS_ModelPhysicalDofVector* qdd, MBS_ModelConstraintDofVector* lambda,
                    unsigned bodyIndex, MBM_DenseMatrix* out) override;
  /// d(c sd - s cd)/de of the body with the rates held fixed
  void getMeasure_qdT(double t, MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
                      MBS_ModelPhysicalDofVector* qdd, MBS_ModelConstraintDofVector* lambda,
                      unsigned bodyIndex, MBM_DenseMatrix* out) override;
  /// lambda times the derivative of the row body's row by the column body's Euler parameters,
  /// into blocks[4] only; a pair with a body that is neither body writes nothing.
  void getMeasure_qTLe_q(double t, MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
                         MBS_ModelPhysicalDofVector* qdd, MBS_ModelConstraintDofVector* lambda,
                         unsigned constraintIndex, MBM_DenseStandAloneMatrix** blocks,
                         unsigned rowBodyIndex, unsigned colBodyIndex) override;
  /// turnCount = 0; the last principal angle and its sign are kept.
  void resetTurnCounter() override;

  /// "UseInitialValueAsOffset", default false
  bool useInitialValueAsOffset;
  /// s = g1.g3 and c = g1.g2 of the last evaluation
  double planeCoord2;
  double planeCoord1;
  /// theta0, the principal angle at the initial configuration
  double initialAngle;
  /// u = A1_0^T "MeasureVec", p1 = A2_0^T "MeasurePlaneVec1", p2 = A2_0^T "MeasurePlaneVec2"
  MBM_DenseStandAloneVector measureVecBody;
  MBM_DenseStandAloneVector planeVec1Body;
  MBM_DenseStandAloneVector planeVec2Body;
  /// g1, g2, g3 of the last evaluation (3 each)
  MBM_DenseStandAloneVector measureVecGlobal;
  MBM_DenseStandAloneVector planeVec1Global;
  MBM_DenseStandAloneVector planeVec2Global;
  /// principal angle of the last evaluation and whether it was not negative
  double lastPrincipalAngle;
  bool lastPrincipalNonNegative;
  /// full turns of 2 pi added to the principal angle
  int turnCount;
  /// pi/4: a sign change of the principal angle is a turn when it jumps by more than
  /// pi - branchMargin
  double branchMargin;
  /// lambda of the last getMeasure_qTLe_q
  double multiplier;
  /// n = g2 x g3 of the last body-1 row (3)
  MBM_DenseStandAloneVector planeNormal;

 private:
  // E1, E2 of q and g1, g2, g3; false when q lacks a body's part or a body is missing
  bool globalVectors(MBS_ModelPhysicalDofVector* q, const double** E1, const double** E2,
                     double* g1, double* g2, double* g3) const;
  // the row of the angle for body k (1 or 2) is numerator / rho: numerator (4) and
  // d(rho)/dE_k (4); returns rho = c^2 + s^2
  double angleRowNumerator(int k, const double* E1, const double* E2, const double* g1,
                           const double* g2, const double* g3, double* numerator,
                           double* gradRho) const;
};
