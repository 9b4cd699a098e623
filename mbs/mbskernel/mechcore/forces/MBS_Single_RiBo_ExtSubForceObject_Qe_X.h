#pragma once

#include <string>
#include <vector>

#include "MBM_GeneralDenseMatrix.h"
#include "MBS_SingleBodyForce_Qe_X.h"

class MBS_Body;
class MBS_Measure;
class MBS_ModelConstraintDofVector;
class MBS_ModelPhysicalDofVector;
class MBS_Single_RiBo_ExtSubForceObject;

/// Jacobian piece of a single-body user-subroutine force: the rows of the force's body (e its
/// Euler parameters, u the point of application) against the coordinates (kind 108) or
/// velocities (kind 109) of a column body c. With FX = dF/dx_c and TX = dT/dx_c through the
/// measures (chain rule over the plug-in's derivatives by measure values):
///   BodyFixed:  [tt | tr] = A FX,  [rt | rr] = 2 Gbar^T (TX + ũ FX),
///               tr += D(e, F) and rr += Kbar(T + ũ F) for the coordinates of the own body;
///   SpaceFixed: [tt | tr] = FX,    [rt | rr] = 2 G^T TX + D(e, u)^T FX,
///               rr += K(T) + H(u, F) for the coordinates of the own body;
/// D(e, v) = d(A(e) v)/de, Kbar(m) = d(2 Gbar^T m)/de, K(m) = d(2 G^T m)/de,
/// H(u, F) = d(D(e, u)^T F)/de.
class MBS_Single_RiBo_ExtSubForceObject_Qe_X : public MBS_SingleBodyForce_Qe_X {
 public:
  std::string getClassName() const override { return "MBS_Single_RiBo_ExtSubForceObject_Qe_X"; }
  ~MBS_Single_RiBo_ExtSubForceObject_Qe_X() override;

  /// Recomputes tt, tr, rt and rr for the column body with model index columnIndex.
  void updateForColumnBody(double t, MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
                           MBS_ModelPhysicalDofVector* qdd, MBS_ModelConstraintDofVector* lambda,
                           unsigned columnIndex);

  /// the force; not owned
  MBS_Single_RiBo_ExtSubForceObject* owningForce;
  /// the force's measures at construction and their values as the piece hands them over
  std::vector<MBS_Measure*> pieceMeasures;
  std::vector<double> pieceMeasureValues;
  /// 1 x 7: one measure's derivative row
  MBM_GeneralDenseMatrix measureRow;

 protected:
  MBS_Single_RiBo_ExtSubForceObject_Qe_X(MBS_Body* columnBody,
                                         MBS_Single_RiBo_ExtSubForceObject* force,
                                         bool velocityLevel);

 private:
  bool velocityLevel;
};
