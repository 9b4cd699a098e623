#pragma once

#include <string>
#include <vector>

#include "MBM_DenseStandAloneVector.h"
#include "MBM_GDSubM_of_GDM.h"
#include "MBM_GeneralDenseMatrix.h"
#include "MBM_MatMultWorkspace.h"
#include "MBM_SymmetricDenseMatrix.h"
#include "MBS_BodyBodyForce_Qe_X.h"

class MBS_Body;
class MBS_BodyCommons;
class MBS_Measure;
class MBS_RiBoRiBoForceVector;

/// Jacobian piece of the two-body expression force: the rows of the row body R (body 1 with
/// sign s = +1, or body 2 with s = -1) against the coordinates or velocities of a column body
/// c, in the blocks tt, tr, rt and rr (rigid bodies only):
///   [tt | tr] = s (e g + f de/dx_c),  [rt | rr] = M(p_R, u_R) [tt | tr]
///   rr += K(u_R, s f e) for the coordinates of c = R,
/// with g = df/dx_c through the measures and f, df/dmea from the force's last
/// addExternalForces.
class MBS_RiBoRiBoForceVector_Qe_X : public MBS_BodyBodyForce_Qe_X {
 public:
  std::string getClassName() const override { return "MBS_RiBoRiBoForceVector_Qe_X"; }
  ~MBS_RiBoRiBoForceVector_Qe_X() override;

  /// Recomputes tt, tr, rt and rr for the column body with model index columnIndex.
  void updateForColumnBody(double t, MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
                           MBS_ModelPhysicalDofVector* qdd, MBS_ModelConstraintDofVector* lambda,
                           unsigned columnIndex) override;

  /// 3 x 1: e
  MBM_GeneralDenseMatrix directionColumn;
  /// 1 x 7: df/dx_c over the column body's translations and Euler parameters
  MBM_GeneralDenseMatrix valueGradient;
  /// 1 x 7: one measure's derivative row
  MBM_GeneralDenseMatrix measureRow;
  /// 3 x 7: e g
  MBM_GeneralDenseMatrix forceGradient;
  /// 3 x 7: f de/dx_c
  MBM_GeneralDenseMatrix directionGradient;
  /// 4 x 3: M(p_R, u_R)
  MBM_GeneralDenseMatrix rowPointMap;
  /// 4 x 4: K(u_R, w)
  MBM_SymmetricDenseMatrix leverHessian;
  /// w = s f e
  MBM_DenseStandAloneVector leverForce;
  /// columns 0-2 (3 x 3) and 3-6 (3 x 4) of forceGradient and of directionGradient
  MBM_GDSubM_of_GDM forceGradientTrans;
  MBM_GDSubM_of_GDM forceGradientRot;
  MBM_GDSubM_of_GDM directionGradientTrans;
  MBM_GDSubM_of_GDM directionGradientRot;
  /// the force; not owned
  MBS_RiBoRiBoForceVector* owningForce;
  MBS_Body* body1;
  unsigned body1Index;
  MBS_BodyCommons* body1Commons;
  MBS_Body* body2;
  unsigned body2Index;
  MBS_BodyCommons* body2Commons;
  /// the force's measures at construction; owned by the model
  std::vector<MBS_Measure*> measures;
  unsigned numOfMeasures;

 protected:
  /// rowOfBody1: rows of body 1 (s = +1), else of body 2 (s = -1); velocityLevel: derivative
  /// by the velocities (no direction or lever term).
  MBS_RiBoRiBoForceVector_Qe_X(MBS_Body* rowBody, MBS_Body* columnBody,
                               MBS_RiBoRiBoForceVector* force, bool rowOfBody1, bool velocityLevel);

 private:
  bool rowOfBody1;
  bool velocityLevel;
  MBM_MatMultWorkspace productWorkspace;
};
