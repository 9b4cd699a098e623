/*
 * Fills the 4 x 4 rotational block of the derivative of the quadratic velocity forces with respect
 * to the Euler parameter rates. The constructor reserves the block and update overwrites it from
 * commons terms alone, so these must already belong to the current state.
 */
#include "MBS_RigidBody_EulerP_PAI_Qvv_qd.h"

#include "MBS_RigidBody_EulerP_PAI_Commons.h"

MBS_RigidBody_EulerP_PAI_Qvv_qd::MBS_RigidBody_EulerP_PAI_Qvv_qd(MBS_Body* body)
    : MBS_RigidBody_EulerP_PAI_Matrix(body, blockBit(1, 1), blockRoom(), blockRoomBytes) {
  if (isZeroMass) deleteBlock(1, 1);
}

MBS_RigidBody_EulerP_PAI_Qvv_qd::~MBS_RigidBody_EulerP_PAI_Qvv_qd() = default;

void MBS_RigidBody_EulerP_PAI_Qvv_qd::update(double /*t*/, MBS_ModelPhysicalDofVector* /*q*/,
                                             MBS_ModelPhysicalDofVector* /*qd*/,
                                             MBS_ModelPhysicalDofVector* /*qdd*/,
                                             MBS_ModelConstraintDofVector* /*lambda*/) {
  MBM_DenseStandAloneMatrix* RR = blocks[1][1];
  // qd is not read here, so it needs no null test; on this return the block keeps its former
  // values.
  if (isZeroMass || !commons || !RR) return;
  const double* B = commons->Gbar2.data;
  const double* BTOmegaJ = commons->BTOmegaJ.data;
  const double* Jw = commons->Jomega.data;

  // C = B^T Omega J - B^T [J omega]x
  const double X[9] = {0.0, Jw[2], -Jw[1], -Jw[2], 0.0, Jw[0], Jw[1], -Jw[0], 0.0};
  // Since d omega/d ed = B and B^T does not depend on ed, one product with C is the whole
  // derivative.
  double C[12];
  for (unsigned j = 0; j < 3; ++j)
    for (unsigned k = 0; k < 4; ++k)
      C[k + 4 * j] = BTOmegaJ[k + 4 * j] - (B[3 * k] * X[3 * j] + B[3 * k + 1] * X[3 * j + 1] +
                                            B[3 * k + 2] * X[3 * j + 2]);

  // (R,R) = -C B
  for (unsigned l = 0; l < 4; ++l)
    for (unsigned k = 0; k < 4; ++k)
      RR->data[k + 4 * l] = -(C[k] * B[3 * l] + C[k + 4] * B[3 * l + 1] + C[k + 8] * B[3 * l + 2]);
}
