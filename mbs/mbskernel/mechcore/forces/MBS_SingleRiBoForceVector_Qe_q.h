#pragma once

#include <string>
#include <vector>

#include "MBM_DenseStandAloneVector.h"
#include "MBM_GDSubM_of_GDM.h"
#include "MBM_GeneralDenseMatrix.h"
#include "MBM_MatMultWorkspace.h"
#include "MBM_SymmetricDenseMatrix.h"
#include "MBS_SingleBodyForce_Qe_X.h"

class MBS_Body;
class MBS_BodyCommons;
class MBS_Measure;
class MBS_ModelConstraintDofVector;
class MBS_ModelPhysicalDofVector;
class MBS_SingleRiBoForceVector;

/// dQ/dq_c of the single-body expression force (kind 108) for a column body c, in the blocks
/// tt, tr, rt and rr:
///   [tt | tr] = d g + [c = own body] F dd/dq_c,  [rt | rr] = M(e, u) [tt | tr],
///   rr += H(u, F d) for c = own body,
/// with g = dF/dq_c through the measures and F, dF/dmea of the force's last
/// addExternalForces.
class MBS_SingleRiBoForceVector_Qe_q : public MBS_SingleBodyForce_Qe_X {
 public:
  MBS_SingleRiBoForceVector_Qe_q(MBS_Body* columnBody, MBS_SingleRiBoForceVector* force);
  std::string getClassName() const override { return "MBS_SingleRiBoForceVector_Qe_q"; }
  ~MBS_SingleRiBoForceVector_Qe_q() override;

  /// Recomputes tt, tr, rt and rr for the column body with model index columnIndex.
  virtual void updateForColumnBody(double t, MBS_ModelPhysicalDofVector* q,
                                   MBS_ModelPhysicalDofVector* qd, MBS_ModelPhysicalDofVector* qdd,
                                   MBS_ModelConstraintDofVector* lambda, unsigned columnIndex);

  /// 3 x 1: d
  MBM_GeneralDenseMatrix directionColumn;
  /// 1 x 7: g = dF/dq_c
  MBM_GeneralDenseMatrix valueGradient;
  /// 1 x 7: one measure's derivative row
  MBM_GeneralDenseMatrix measureRow;
  /// 3 x 7: d g
  MBM_GeneralDenseMatrix forceGradient;
  /// 3 x 7: F dd/dq_c
  MBM_GeneralDenseMatrix directionGradient;
  /// 4 x 3: M(e, u)
  MBM_GeneralDenseMatrix rowPointMap;
  /// 4 x 4: H(u, f)
  MBM_SymmetricDenseMatrix leverHessian;
  /// f = F d
  MBM_DenseStandAloneVector leverForce;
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
  /// the force's body and its shared state
  MBS_Body* forceBody;
  MBS_BodyCommons* forceBodyCommons;

 private:
  MBM_MatMultWorkspace productWorkspace;
};
