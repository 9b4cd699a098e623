#pragma once

#include <string>

#include "MBM_DenseStandAloneVector.h"
#include "MBS_RefFrameMeasureRiBo.h"

/// Angle of a body-fixed vector a = A(e) u turning in a plane fixed in space: the principal
/// angle atan(y/x) of x = a.d1, y = a.d2, continued over half turns of pi so that it keeps
/// counting over several turns. Reads "MeasureVec" (u at the initial configuration, global),
/// "MeasurePlaneVec1" (d1, angle zero), "MeasurePlaneVec2" (d2, positive angles) and the
/// optional "UseInitialValueAsOffset". None of the vectors is normalised.
///
/// The row by q is x dy/de - y dx/de, the angle derivative times x^2 + y^2 (no division);
/// it is the exact derivative when a is a unit vector in the plane of orthonormal d1, d2.
class MBS_RefFrameMeasureRiBo_Angle : public MBS_RefFrameMeasureRiBo {
 public:
  MBS_RefFrameMeasureRiBo_Angle(IO_DataModelBlock* block, MBS_Model* owner);
  std::string getClassName() const override { return "MBS_RefFrameMeasureRiBo_Angle"; }
  ~MBS_RefFrameMeasureRiBo_Angle() override;

  double evaluate(double t, MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
                  MBS_ModelPhysicalDofVector* qdd, MBS_ModelConstraintDofVector* lambda) override;
  /// [0, 0, 0, J(e, u)^T (n x a)] with n = d1 x d2
  void getMeasure_q(double t, MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
                    MBS_ModelPhysicalDofVector* qdd, MBS_ModelConstraintDofVector* lambda,
                    unsigned bodyIndex, MBM_DenseMatrix* out) override;
  /// d(ad . (n x a))/de = J(ed, u)^T (n x a) - J(e, u)^T (n x ad), ad = J(e, u) ed
  void getMeasure_qdT(double t, MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
                      MBS_ModelPhysicalDofVector* qdd, MBS_ModelConstraintDofVector* lambda,
                      unsigned bodyIndex, MBM_DenseMatrix* out) override;
  /// lambda (J^T [n]x J + S(u, n x a)) into the Euler-parameter block blocks[4] only; the
  /// body indices are not consulted.
  void getMeasure_qTLe_q(double t, MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
                         MBS_ModelPhysicalDofVector* qdd, MBS_ModelConstraintDofVector* lambda,
                         unsigned constraintIndex, MBM_DenseStandAloneMatrix** blocks,
                         unsigned rowBodyIndex, unsigned colBodyIndex) override;
  /// halfTurnCount = 0; the last principal angle and its sign are kept.
  void resetTurnCounter() override;

  /// "UseInitialValueAsOffset", default false
  bool useInitialValueAsOffset;
  /// y = a.d2 and x = a.d1 of the last evaluation (of the initial configuration at first)
  double planeCoord2;
  double planeCoord1;
  /// theta0, the principal angle at the initial configuration
  double initialAngle;
  /// u = A0^T "MeasureVec", body coordinates (3)
  MBM_DenseStandAloneVector measureVecBody;
  /// d1 and d2 as read, global (3 each)
  MBM_DenseStandAloneVector planeVec1;
  MBM_DenseStandAloneVector planeVec2;
  /// a = A u of the last evaluation (3)
  MBM_DenseStandAloneVector measureVecGlobal;
  /// n = d1 x d2 (3)
  MBM_DenseStandAloneVector planeNormal;
  /// principal angle of the last evaluation and whether it was not negative
  double lastPrincipalAngle;
  bool lastPrincipalNonNegative;
  /// half turns of pi added to the principal angle
  int halfTurnCount;
  /// pi/4: a sign change of the principal angle is a branch crossing when it jumps by more
  /// than pi - branchMargin
  double branchMargin;

 private:
  // a = A(e) u and w = n x a for the Euler parameters e
  void measureVectorAndLever(const double* e, double* a, double* w) const;
  // the row of the angle is numerator / rho: J = J(e, u), numerator (4) and d(rho)/de (4);
  // returns rho = x^2 + y^2
  double angleRowNumerator(const double* e, double* J, double* numerator, double* gradRho) const;
};
