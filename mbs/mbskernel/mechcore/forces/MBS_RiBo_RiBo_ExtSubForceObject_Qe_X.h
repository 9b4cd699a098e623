#pragma once

#include <string>
#include <vector>

#include "MBM_GeneralDenseMatrix.h"
#include "MBS_BodyBodyForce_Qe_X.h"

class MBS_Body;
class MBS_Measure;
class MBS_ModelConstraintDofVector;
class MBS_ModelPhysicalDofVector;
class MBS_RiBo_RiBo_ExtSubForceObject;

/// Jacobian piece of a two-body user-subroutine force: the rows of row body n (p_n its Euler
/// parameters, u_n its point of application) against the coordinates (kind 108) or
/// velocities (kind 109) of a column body c. With FX = dF_n/dx_c and TX = dT_n/dx_c through
/// the measures (chain rule over the plug-in's derivatives by measure values):
///   SpaceFixed:      [tt | tr] = FX, [rt | rr] = 2 G_n^T TX + D(p_n, u_n)^T FX,
///                    rr += K(T_n) + H(u_n, F_n) for the coordinates of c = n;
///   BodyFixed, n=1:  [tt | tr] = A1 FX, [rt | rr] = 2 Gbar1^T (TX + ũ1 FX),
///                    tr += D(p1, F1), rr += Kbar(T1 + ũ1 F1) for the coordinates of c = 1;
///   BodyFixed, n=2:  [tt | tr] = A1 FX, [rt | rr] = 2 G2^T A1 TX + D(p2, u2)^T [tt | tr],
///                    for c = 1: tr += D(p1, F2), rr += D(p2, u2)^T D(p1, F2) + 2 G2^T D(p1, T2),
///                    for c = 2: rr += K(A1 T2) + H(u2, A1 F2);
/// D(e, v) = d(A(e) v)/de, Kbar(m) = d(2 Gbar^T m)/de, K(m) = d(2 G^T m)/de,
/// H(u, F) = d(D(e, u)^T F)/de.
class MBS_RiBo_RiBo_ExtSubForceObject_Qe_X : public MBS_BodyBodyForce_Qe_X {
 public:
  std::string getClassName() const override { return "MBS_RiBo_RiBo_ExtSubForceObject_Qe_X"; }
  ~MBS_RiBo_RiBo_ExtSubForceObject_Qe_X() override;

  /// Recomputes tt, tr, rt and rr for the column body with model index columnIndex.
  void updateForColumnBody(double t, MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
                           MBS_ModelPhysicalDofVector* qdd, MBS_ModelConstraintDofVector* lambda,
                           unsigned columnIndex) override;

  /// the force; not owned
  MBS_RiBo_RiBo_ExtSubForceObject* owningForce;
  /// the force's measures at construction and their values as the piece hands them over
  std::vector<MBS_Measure*> pieceMeasures;
  std::vector<double> pieceMeasureValues;
  /// 1 x 7: one measure's derivative row
  MBM_GeneralDenseMatrix measureRow;

 protected:
  /// rowOfBody1: rows of body 1, else of body 2.
  MBS_RiBo_RiBo_ExtSubForceObject_Qe_X(MBS_Body* rowBody, MBS_Body* columnBody,
                                       MBS_RiBo_RiBo_ExtSubForceObject* force, bool rowOfBody1,
                                       bool velocityLevel);

 private:
  bool rowOfBody1;
  bool velocityLevel;
};
