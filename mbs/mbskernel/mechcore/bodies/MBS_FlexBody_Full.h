#pragma once

#include <string>

#include "MBM_DenseStandAloneVector.h"
#include "MBS_Body.h"

class IO_DataModelBlock;
class MBS_Model;
class MBS_ModelPhysicalDofVector;
class MBS_FlexBody_Full_Parameter;

/// Modally reduced flexible body in a floating frame at its centre of mass: position of the
/// frame (3), Euler parameters of the frame (4) and the modal coordinates of the body's MTX
/// modes (n). Keys and modal data: MBS_FlexBody_Full_Parameter.
class MBS_FlexBody_Full : public MBS_Body {
 public:
  MBS_FlexBody_Full(IO_DataModelBlock* block, MBS_Model* owner, unsigned bodyIndex);
  ~MBS_FlexBody_Full() override;
  std::string getClassName() const override { return "MBS_FlexBody_Full"; }
  /// Qv = (0, -B^T Jdot omega - 2 Bd^T (J omega + Itf qd_f), C omega - 2 Itfdot^T omega), the
  /// Itf terms only with "Is_Itf_active"; from the commons of the same state.
  void getVelInertiaForces(MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
                           MBS_ModelPhysicalDofVector* out) override;
  /// out.body = (0, 0, K q_f)
  void getElasticForces(MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* out) override;
  /// out.body = (0, 0, D qd_f)
  void getDampingForces(MBS_ModelPhysicalDofVector* qd, MBS_ModelPhysicalDofVector* out) override;
  bool isRigidBody() const override { return false; }
  bool isZeroInertiaRigidBody() const override { return false; }

  /// the body's parameter (null when the body was refused)
  MBS_FlexBody_Full_Parameter* flexParameter;
  /// value of the inner constraint (1 entry, 0)
  MBM_DenseStandAloneVector* innerConstraintValue;
};
