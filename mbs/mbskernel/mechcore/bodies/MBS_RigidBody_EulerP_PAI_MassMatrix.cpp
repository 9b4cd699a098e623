#include "MBS_RigidBody_EulerP_PAI_MassMatrix.h"

#include "MBS_BlockStorage.h"
#include "MBS_Body.h"
#include "MBS_RigidBody_EulerP_PAI_Commons.h"

MBS_RigidBody_EulerP_PAI_MassMatrix::MBS_RigidBody_EulerP_PAI_MassMatrix(MBS_Body* body)
    : MBS_RigidBody_EulerP_PAI_Matrix(body, 0) {
  if (isZeroMass) return;
  const double mass = body ? body->getMass() : 0.0;
  // (T,T) = m I3, written once
  createBlock(0, 0, MBS_BlockStorage::diagonal, 3, 3, mass);
  createBlock(1, 1, MBS_BlockStorage::symmetric, 4, 4, 0.0);
  if (!commons) return;
  // the values in the commons' block, beside the terms they are formed from
  blocks[0][0]->placeArray(commons->massTTValues());
  blocks[1][1]->placeArray(commons->massRRValues());
  B = commons->Gbar2.data;
  JB = commons->JB.data;
}

MBS_RigidBody_EulerP_PAI_MassMatrix::~MBS_RigidBody_EulerP_PAI_MassMatrix() = default;

void MBS_RigidBody_EulerP_PAI_MassMatrix::update(double /*t*/, MBS_ModelPhysicalDofVector* /*q*/,
                                                 MBS_ModelPhysicalDofVector* /*qd*/,
                                                 MBS_ModelPhysicalDofVector* /*qdd*/,
                                                 MBS_ModelConstraintDofVector* /*lambda*/) {
  MBM_DenseStandAloneMatrix* block = blocks[1][1];
  if (block == nullptr || B == nullptr) return;
  // (R,R) = B^T (J B) into the block's values, wherever they are (a block made since
  // construction may sit where the placed one was)
  MBS_RigidBody_EulerP_PAI_Commons::formMassRR(B, JB, block->data);
}
