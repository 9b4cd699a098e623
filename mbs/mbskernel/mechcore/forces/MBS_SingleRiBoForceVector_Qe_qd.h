#pragma once

#include <string>
#include <vector>

#include "MBM_GDSubM_of_GDM.h"
#include "MBM_GeneralDenseMatrix.h"
#include "MBM_MatMultWorkspace.h"
#include "MBS_SingleBodyForce_Qe_X.h"

class MBS_Body;
class MBS_Measure;
class MBS_ModelConstraintDofVector;
class MBS_ModelPhysicalDofVector;
class MBS_SingleRiBoForceVector;

/// dQ/dqd_c of the single-body expression force (kind 109) for a column body c:
///   [tt | tr] = d g,  [rt | rr] = M(e, u) [tt | tr],  g = dF/dqd_c through the measures
/// (no direction depends on velocities).
class MBS_SingleRiBoForceVector_Qe_qd : public MBS_SingleBodyForce_Qe_X {
 public:
  MBS_SingleRiBoForceVector_Qe_qd(MBS_Body* columnBody, MBS_SingleRiBoForceVector* force);
  std::string getClassName() const override { return "MBS_SingleRiBoForceVector_Qe_qd"; }
  ~MBS_SingleRiBoForceVector_Qe_qd() override;

  /// Recomputes tt, tr, rt and rr for the column body with model index columnIndex.
  virtual void updateForColumnBody(double t, MBS_ModelPhysicalDofVector* q,
                                   MBS_ModelPhysicalDofVector* qd, MBS_ModelPhysicalDofVector* qdd,
                                   MBS_ModelConstraintDofVector* lambda, unsigned columnIndex);

  /// 3 x 1: d
  MBM_GeneralDenseMatrix directionColumn;
  /// 1 x 7: g = dF/dqd_c
  MBM_GeneralDenseMatrix valueGradient;
  /// 1 x 7: one measure's derivative row
  MBM_GeneralDenseMatrix measureRow;
  /// 3 x 7: d g
  MBM_GeneralDenseMatrix forceGradient;
  /// 3 x 7: F dd/dqd_c (zero)
  MBM_GeneralDenseMatrix directionGradient;
  /// 4 x 3: M(e, u)
  MBM_GeneralDenseMatrix rowPointMap;
  /// columns 0-2 (3 x 3) and 3-6 (3 x 4) of forceGradient and of directionGradient
  MBM_GDSubM_of_GDM forceGradientTrans;
  MBM_GDSubM_of_GDM forceGradientRot;
  MBM_GDSubM_of_GDM directionGradientTrans;
  MBM_GDSubM_of_GDM directionGradientRot;
  /// the force; not owned
  MBS_SingleRiBoForceVector* owningForce;
  /// the force's measures at construction; owned by the model
  std::vector<MBS_Measure*> measures;
  unsigned numOfMeasures;

 private:
  MBM_MatMultWorkspace productWorkspace;
};
