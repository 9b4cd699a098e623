#pragma once

#include <string>

#include "MBM_DenseMatrix_ExternalDatas.h"
#include "MBS_KinematicsScratch.h"

class MBS_ModelConstraintDofVector;
class MBS_ModelPhysicalDofVector;

/// Base of the terms that the pieces of one constraint share; empty updates in the base.
class MBS_ConstraintCommons {
 public:
  MBS_ConstraintCommons() = default;
  MBS_ConstraintCommons(const MBS_ConstraintCommons&) = delete;
  MBS_ConstraintCommons& operator=(const MBS_ConstraintCommons&) = delete;
  virtual ~MBS_ConstraintCommons();

  virtual std::string getClassName() const { return "MBS_ConstraintCommons"; }
  virtual void update(MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
                      MBS_ModelPhysicalDofVector* qdd, MBS_ModelConstraintDofVector* lambda);
  /// The Jacobian stage, before the constraint's pieces are updated.
  virtual void updateForJacobian(double t, MBS_ModelPhysicalDofVector* q,
                                 MBS_ModelPhysicalDofVector* qd, MBS_ModelPhysicalDofVector* qdd,
                                 MBS_ModelConstraintDofVector* lambda);

  MBM_DenseMatrix_ExternalDatas externalData1;
  MBM_DenseMatrix_ExternalDatas externalData2;
  MBS_KinematicsScratch kinematics;
};
