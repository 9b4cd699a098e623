#include "MBS_RiBo_PAI_CqT.h"

#include "MBM_DenseSubVector.h"
#include "MBS_Body.h"
#include "MBS_ModelPhysicalDofVector.h"

MBS_RiBo_PAI_CqT::MBS_RiBo_PAI_CqT(MBS_Body* body) : MBS_InnerConstraint_CqT(3, 4, 0, 1) {
  deleteBlock(0);
  if (!body) return;
  this->body = body;
  bodyIndex = body->bodyIndex;
  commons = body->commons;
}

MBS_RiBo_PAI_CqT::~MBS_RiBo_PAI_CqT() = default;

void MBS_RiBo_PAI_CqT::update(double /*t*/, MBS_ModelPhysicalDofVector* q,
                              MBS_ModelPhysicalDofVector* /*qd*/,
                              MBS_ModelPhysicalDofVector* /*qdd*/) {
  MBM_DenseStandAloneMatrix* rot = blocks[1];
  if (!rot || !q) return;
  // C_q^T of e.e - 1 - c0: 2 e
  const double* e = q->rotationalViews[bodyIndex]->data;
  for (unsigned k = 0; k < 4; ++k) rot->data[k] = 2.0 * e[k];
}
