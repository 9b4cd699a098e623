#pragma once

#include <memory>
#include <string>

#include "MBS_SingleBodyForce_Qe_X.h"

class MBS_FleBo_JointForce;
class MBS_NumJacPhysDof_SiBo_Force;

/// dQ/dq of the lap-joint force on its body's own block; only the modal-modal block exists.
/// Analytic: J(r, c) = (P_N D_N Phi_N + friction terms)(r, c) / (omega_r omega_c) at the
/// force's latest evaluation (q is not read). With a numerical Jacobian (Dahl, Valanis): finite
/// differences of the force over the body's coordinates, steps of the call's own vectors.
class MBS_FleBo_JointForce_Qe_q : public MBS_SingleBodyForce_Qe_X {
 public:
  MBS_FleBo_JointForce_Qe_q(MBS_Body* body, MBS_FleBo_JointForce* force);
  ~MBS_FleBo_JointForce_Qe_q() override;
  std::string getClassName() const override { return "MBS_FleBo_JointForce_Qe_q"; }

  void update(double t, MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
              MBS_ModelPhysicalDofVector* qdd, MBS_ModelConstraintDofVector* lambda) override;

  MBS_FleBo_JointForce* jointForce;
  unsigned numOfModes;
  /// owned; null for the analytic form
  std::unique_ptr<MBS_NumJacPhysDof_SiBo_Force> numericalJacobian;
};
