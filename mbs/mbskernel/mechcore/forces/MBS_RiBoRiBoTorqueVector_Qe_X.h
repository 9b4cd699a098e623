#pragma once

#include <string>
#include <vector>

#include "MBM_GDSubM_of_GDM.h"
#include "MBM_GeneralDenseMatrix.h"
#include "MBM_MatMultWorkspace.h"
#include "MBM_SkewSymmetricDenseMatrix.h"
#include "MBS_BodyBodyForce_Qe_X.h"

class MBS_Body;
class MBS_BodyCommons;
class MBS_Measure;
class MBS_RiBoRiBoTorqueVector;

/// Jacobian piece of the two-body expression torque: the Euler-parameter rows of the row body
/// R (body 1 with s = +1, body 2 with s = -1) against the coordinates or velocities of a
/// column body c, in the blocks rt and rr:
///   [rt | rr] = (2 G_R)^T s (a g + tau da/dx_c),
///   rr += d(2 G(p)^T n)/dp at n = s tau a for the coordinates of c = R,
/// with g = dtau/dx_c through the measures. The translational rows stay zero.
class MBS_RiBoRiBoTorqueVector_Qe_X : public MBS_BodyBodyForce_Qe_X {
 public:
  std::string getClassName() const override { return "MBS_RiBoRiBoTorqueVector_Qe_X"; }
  ~MBS_RiBoRiBoTorqueVector_Qe_X() override;

  /// Recomputes rt and rr for the column body with model index columnIndex.
  void updateForColumnBody(double t, MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
                           MBS_ModelPhysicalDofVector* qdd, MBS_ModelConstraintDofVector* lambda,
                           unsigned columnIndex) override;

  /// 3 x 1: a; in the lever step n = s tau a
  MBM_GeneralDenseMatrix directionColumn;
  /// 1 x 7: dtau/dx_c
  MBM_GeneralDenseMatrix valueGradient;
  /// 1 x 7: one measure's derivative row
  MBM_GeneralDenseMatrix measureRow;
  /// 3 x 7: s a g
  MBM_GeneralDenseMatrix torqueGradient;
  /// 3 x 7: s tau da/dx_c
  MBM_GeneralDenseMatrix axisGradient;
  /// 3 x 7: torqueGradient + axisGradient
  MBM_GeneralDenseMatrix torqueGradientSum;
  /// 4 x 7: (2 G_R)^T torqueGradientSum
  MBM_GeneralDenseMatrix eulerRows;
  /// 4 x 4: d(2 G(p)^T n)/dp, zero diagonal
  MBM_SkewSymmetricDenseMatrix leverMatrix;
  /// columns 0-2 (4 x 3) and 3-6 (4 x 4) of eulerRows
  MBM_GDSubM_of_GDM eulerRowsTrans;
  MBM_GDSubM_of_GDM eulerRowsRot;
  /// the torque; not owned
  MBS_RiBoRiBoTorqueVector* owningForce;
  MBS_Body* body1;
  unsigned body1Index;
  MBS_BodyCommons* body1Commons;
  MBS_Body* body2;
  unsigned body2Index;
  MBS_BodyCommons* body2Commons;
  /// the torque's measures at construction; owned by the model
  std::vector<MBS_Measure*> measures;
  unsigned numOfMeasures;

 protected:
  /// rowOfBody1: rows of body 1 (s = +1), else of body 2 (s = -1); velocityLevel: derivative
  /// by the velocities (no axis or lever term).
  MBS_RiBoRiBoTorqueVector_Qe_X(MBS_Body* rowBody, MBS_Body* columnBody,
                                MBS_RiBoRiBoTorqueVector* torque, bool rowOfBody1,
                                bool velocityLevel);

 private:
  bool rowOfBody1;
  bool velocityLevel;
  MBM_MatMultWorkspace productWorkspace;
};
