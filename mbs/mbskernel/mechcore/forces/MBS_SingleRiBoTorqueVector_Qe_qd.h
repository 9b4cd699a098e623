#pragma once

#include <string>
#include <vector>

#include "MBM_GDSubM_of_GDM.h"
#include "MBM_GeneralDenseMatrix.h"
#include "MBM_MatMultWorkspace.h"
#include "MBS_SingleBodyForce_Qe_X.h"

class MBS_Body;
class MBS_BodyCommons;
class MBS_Measure;
class MBS_ModelConstraintDofVector;
class MBS_ModelPhysicalDofVector;
class MBS_SingleRiBoTorqueVector;

/// dQ_p/dqd_c of the single-body expression torque (kind 109) for a column body c:
///   [rt | rr] = (2 G)^T a g,  g = dT/dqd_c through the measures (no axis depends on
/// velocities). tt and tr stay zero.
class MBS_SingleRiBoTorqueVector_Qe_qd : public MBS_SingleBodyForce_Qe_X {
 public:
  MBS_SingleRiBoTorqueVector_Qe_qd(MBS_Body* columnBody, MBS_SingleRiBoTorqueVector* torque);
  std::string getClassName() const override { return "MBS_SingleRiBoTorqueVector_Qe_qd"; }
  ~MBS_SingleRiBoTorqueVector_Qe_qd() override;

  /// Recomputes rt and rr for the column body with model index columnIndex.
  virtual void updateForColumnBody(double t, MBS_ModelPhysicalDofVector* q,
                                   MBS_ModelPhysicalDofVector* qd, MBS_ModelPhysicalDofVector* qdd,
                                   MBS_ModelConstraintDofVector* lambda, unsigned columnIndex);

  /// 3 x 1: a
  MBM_GeneralDenseMatrix directionColumn;
  /// 1 x 7: g = dT/dqd_c
  MBM_GeneralDenseMatrix valueGradient;
  /// 1 x 7: one measure's derivative row
  MBM_GeneralDenseMatrix measureRow;
  /// 3 x 7: a g (+ T da/dqd_c, which is zero)
  MBM_GeneralDenseMatrix torqueGradient;
  /// 3 x 7: T da/dqd_c
  MBM_GeneralDenseMatrix axisGradient;
  /// 4 x 7: (2 G)^T torqueGradient
  MBM_GeneralDenseMatrix eulerRows;
  /// columns 0-2 (4 x 3) and 3-6 (4 x 4) of eulerRows
  MBM_GDSubM_of_GDM eulerRowsTrans;
  MBM_GDSubM_of_GDM eulerRowsRot;
  /// the torque; not owned
  MBS_SingleRiBoTorqueVector* owningForce;
  /// the torque's measures at construction; owned by the model
  std::vector<MBS_Measure*> measures;
  unsigned numOfMeasures;
  /// the torque's body and its shared state
  MBS_Body* forceBody;
  MBS_BodyCommons* forceBodyCommons;

 private:
  MBM_MatMultWorkspace productWorkspace;
};
