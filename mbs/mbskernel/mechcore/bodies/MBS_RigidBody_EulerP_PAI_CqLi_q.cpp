/*
 * Supplies the derivative of the inner constraint's force with respect to the Euler parameters,
 * which depends on the multiplier alone. The constructor makes the single rotational block and
 * each update rewrites its diagonal.
 */
#include "MBS_RigidBody_EulerP_PAI_CqLi_q.h"

#include "MBM_DenseSubVector.h"
#include "MBS_BlockStorage.h"
#include "MBS_ModelConstraintDofVector.h"

MBS_RigidBody_EulerP_PAI_CqLi_q::MBS_RigidBody_EulerP_PAI_CqLi_q(MBS_Body* body)
    : MBS_RigidBody_EulerP_PAI_Matrix(body, 0) {
  createBlock(1, 1, MBS_BlockStorage::diagonal, 4, 4, 0.0);
}

MBS_RigidBody_EulerP_PAI_CqLi_q::~MBS_RigidBody_EulerP_PAI_CqLi_q() = default;

void MBS_RigidBody_EulerP_PAI_CqLi_q::update(double /*t*/, MBS_ModelPhysicalDofVector* /*q*/,
                                             MBS_ModelPhysicalDofVector* /*qd*/,
                                             MBS_ModelPhysicalDofVector* /*qdd*/,
                                             MBS_ModelConstraintDofVector* lambda) {
  MBM_DenseStandAloneMatrix* RR = blocks[1][1];
  // Without a multiplier for this body the block keeps its previous values.
  if (!RR || !lambda || bodyIndex >= lambda->innerViews.size() || !lambda->innerViews[bodyIndex])
    return;
  // d(2 e lambda_b)/de = 2 lambda_b I4
  const double lambdaB = lambda->innerViews[bodyIndex]->data[0];
  // Only the diagonal changes with lambda_b: a multiplier of 3 puts 6 at 0, 5, 10 and 15.
  for (unsigned i = 0; i < 4; ++i) RR->data[5 * i] = 2.0 * lambdaB;
}
