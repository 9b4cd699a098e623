/*
 * Forms the derivative of the rotational inertia force M_RR(e) edd with respect to e, holding edd
 * fixed. The update combines edd with the J B kept by the commons, so the commons must already be
 * updated at the same e.
 */
#include "MBS_RigidBody_EulerP_PAI_MQdd_q.h"

#include "MBM_DenseSubVector.h"
#include "MBS_EulerParameterForms.h"
#include "MBS_ModelPhysicalDofVector.h"
#include "MBS_RigidBody_EulerP_PAI_Commons.h"

MBS_RigidBody_EulerP_PAI_MQdd_q::MBS_RigidBody_EulerP_PAI_MQdd_q(MBS_Body* body)
    : MBS_RigidBody_EulerP_PAI_Matrix(body, blockBit(1, 1), blockRoom(), blockRoomBytes) {
  if (isZeroMass) deleteBlock(1, 1);
}

MBS_RigidBody_EulerP_PAI_MQdd_q::~MBS_RigidBody_EulerP_PAI_MQdd_q() = default;

void MBS_RigidBody_EulerP_PAI_MQdd_q::update(double /*t*/, MBS_ModelPhysicalDofVector* /*q*/,
                                             MBS_ModelPhysicalDofVector* /*qd*/,
                                             MBS_ModelPhysicalDofVector* qdd,
                                             MBS_ModelConstraintDofVector* /*lambda*/) {
  MBM_DenseStandAloneMatrix* RR = blocks[1][1];
  // For zero mass the commons do not form J B, so there is nothing to read.
  if (isZeroMass || !commons || !RR || !qdd) return;
  const double* edd = qdd->rotationalViews[bodyIndex]->data;
  const double* JB = commons->JB.data;

  // Bdd = 2 Gbar(edd)
  double Bdd[12];
  // Gbar(e) edd = -Gbar(edd) e, so the derivative of B edd is -Bdd; this gives the minus sign of
  // the first term below.
  MBS_EulerParameterForms::gBar(edd, Bdd);
  for (double& b : Bdd) b *= 2.0;
  // f = J B edd
  double f[3] = {0.0, 0.0, 0.0};
  // f is held fixed in the second term, where only B^T is differentiated.
  for (unsigned l = 0; l < 4; ++l)
    for (unsigned i = 0; i < 3; ++i) f[i] += JB[i + 3 * l] * edd[l];
  double S[16];
  MBS_EulerParameterForms::sMatrix(f, S);

  // (R,R) = -(J B)^T Bdd + 2 S(f)
  for (unsigned l = 0; l < 4; ++l) {
    for (unsigned k = 0; k < 4; ++k) {
      const double Y =
          JB[3 * k] * Bdd[3 * l] + JB[3 * k + 1] * Bdd[3 * l + 1] + JB[3 * k + 2] * Bdd[3 * l + 2];
      RR->data[k + 4 * l] = -Y + 2.0 * S[k + 4 * l];
    }
  }
}
