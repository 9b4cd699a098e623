/*
 * Fills the 4 x 4 rotational block of the derivative of the quadratic velocity forces with respect
 * to the Euler parameters. The constructor reserves that one block, and update overwrites it from
 * the rates in qd and from terms held in the commons. Those terms must be formed for the same
 * state before update runs.
 */
#include "MBS_RigidBody_EulerP_PAI_Qvv_q.h"

#include "MBM_DenseSubVector.h"
#include "MBS_EulerParameterForms.h"
#include "MBS_ModelPhysicalDofVector.h"
#include "MBS_RigidBody_EulerP_PAI_Commons.h"

MBS_RigidBody_EulerP_PAI_Qvv_q::MBS_RigidBody_EulerP_PAI_Qvv_q(MBS_Body* body)
    : MBS_RigidBody_EulerP_PAI_Matrix(body, blockBit(1, 1), blockRoom(), blockRoomBytes) {
  // With the block dropped, RR in update is null, hence the test there before writing.
  if (isZeroMass) deleteBlock(1, 1);
}

MBS_RigidBody_EulerP_PAI_Qvv_q::~MBS_RigidBody_EulerP_PAI_Qvv_q() = default;

void MBS_RigidBody_EulerP_PAI_Qvv_q::update(double /*t*/, MBS_ModelPhysicalDofVector* /*q*/,
                                            MBS_ModelPhysicalDofVector* qd,
                                            MBS_ModelPhysicalDofVector* /*qdd*/,
                                            MBS_ModelConstraintDofVector* /*lambda*/) {
  MBM_DenseStandAloneMatrix* RR = blocks[1][1];
  if (isZeroMass || !commons || !RR || !qd) return;
  const double* ed = qd->rotationalViews[bodyIndex]->data;
  const double* B = commons->Gbar2.data;
  const double* BTOmegaJ = commons->BTOmegaJ.data;
  const double* w = commons->omegaBar.data;
  const double* Jw = commons->Jomega.data;

  // Bd = 2 Gbar(ed)
  double Bd[12];
  // omega = 2 Gbar(e) ed = -2 Gbar(ed) e, so d omega/de = -Bd, which gives the term +C Bd below.
  MBS_EulerParameterForms::gBar(ed, Bd);
  for (double& b : Bd) b *= 2.0;

  // C = B^T Omega J - B^T [J omega]x; column j of [J omega]x is J omega x unit_j
  const double X[9] = {0.0, Jw[2], -Jw[1], -Jw[2], 0.0, Jw[0], Jw[1], -Jw[0], 0.0};
  double C[12];
  for (unsigned j = 0; j < 3; ++j)
    for (unsigned k = 0; k < 4; ++k)
      C[k + 4 * j] = BTOmegaJ[k + 4 * j] - (B[3 * k] * X[3 * j] + B[3 * k + 1] * X[3 * j + 1] +
                                            B[3 * k + 2] * X[3 * j + 2]);

  // f = omega x J omega
  const double f[3] = {w[1] * Jw[2] - w[2] * Jw[1], w[2] * Jw[0] - w[0] * Jw[2],
                       w[0] * Jw[1] - w[1] * Jw[0]};
  double S[16];
  // B^T f is linear in e and equals 2 S(f) e, which gives the second term at fixed f.
  MBS_EulerParameterForms::sMatrix(f, S);

  // (R,R) = C Bd - 2 S(f)
  for (unsigned l = 0; l < 4; ++l)
    for (unsigned k = 0; k < 4; ++k)
      RR->data[k + 4 * l] = C[k] * Bd[3 * l] + C[k + 4] * Bd[3 * l + 1] + C[k + 8] * Bd[3 * l + 2] -
                            2.0 * S[k + 4 * l];
}
