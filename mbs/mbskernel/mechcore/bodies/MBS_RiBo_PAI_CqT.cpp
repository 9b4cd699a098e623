#include "MBS_RiBo_PAI_CqT.h"

#include "MBM_DenseSubVector.h"
#include "MBS_Body.h"
#include "MBS_ModelPhysicalDofVector.h"
#include "MBS_RigidBody_EulerP_PAI_Commons.h"

namespace {

// the values in the rigid commons' block, which the body's update touches anyway; null for
// other commons
double* commonsValues(const MBS_Body* body) {
  MBS_BodyCommons* commons = body != nullptr ? body->commons : nullptr;
  if (commons == nullptr || !MBS_hasClassName<MBS_RigidBody_EulerP_PAI_Commons>(
                                *commons, "MBS_RigidBody_EulerP_PAI_Commons"))
    return nullptr;
  return static_cast<MBS_RigidBody_EulerP_PAI_Commons*>(commons)->innerCqTValues();
}

}  // namespace

MBS_RiBo_PAI_CqT::MBS_RiBo_PAI_CqT(MBS_Body* body)
    : MBS_InnerConstraint_CqT(3, 4, 0, 1, allKinds & ~kindBit(0), blockRoom(), blockRoomBytes,
                              commonsValues(body)) {
  if (!body) return;
  this->body = body;
  bodyIndex = body->bodyIndex;
  commons = body->commons;
}

MBS_RiBo_PAI_CqT::~MBS_RiBo_PAI_CqT() = default;

void MBS_RiBo_PAI_CqT::update(double /*t*/, MBS_ModelPhysicalDofVector* q,
                              MBS_ModelPhysicalDofVector* /*qd*/,
                              MBS_ModelPhysicalDofVector* /*qdd*/) {
  if (blocks[1] != nullptr && q != nullptr) update(q->rotationalViews[bodyIndex]->data);
}

void MBS_RiBo_PAI_CqT::update(const double* e) {
  MBM_DenseStandAloneMatrix* rot = blocks[1];
  if (!rot) return;
  // C_q^T of e.e - 1 - c0: 2 e, into the block's values wherever they are (the rigid
  // commons' update forms the same where the constructor placed them)
  for (unsigned k = 0; k < 4; ++k) rot->data[k] = 2.0 * e[k];
}
