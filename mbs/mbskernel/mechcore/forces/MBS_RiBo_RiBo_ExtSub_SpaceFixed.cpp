/*
 * Evaluates the plug-in force whose vectors are given in global axes, and chooses the Jacobian
 * pieces that belong to it. The constructor has the base read the block and load the library, then
 * passes newPiece to createPieces. As no vector has to be turned by body 1, addExternalForces
 * treats both bodies alike in one loop, which evaluates the plug-in for a body and adds its load
 * to out before the shared buffers are reused.
 */
#include "MBS_RiBo_RiBo_ExtSub_SpaceFixed.h"

#include "MBS_RiBo_RiBo_ExtSub_SpaceFixed_Qe_q_1x.h"
#include "MBS_RiBo_RiBo_ExtSub_SpaceFixed_Qe_q_2x.h"
#include "MBS_RiBo_RiBo_ExtSub_SpaceFixed_Qe_qd_1x.h"
#include "MBS_RiBo_RiBo_ExtSub_SpaceFixed_Qe_qd_2x.h"

using Forms = MBS_ExtSubForceForms;

namespace {

// the piece of body 1's (row 0) or body 2's rows against columnBody
MBS_GeneralBodyBodyMatrix* newPiece(MBS_Force* owner, unsigned row, MBS_Body* columnBody,
                                    bool velocityLevel) {
  // Valid because only this class's constructor passes newPiece on, so owner is this type.
  MBS_RiBo_RiBo_ExtSub_SpaceFixed* force = static_cast<MBS_RiBo_RiBo_ExtSub_SpaceFixed*>(owner);
  if (row == 0) {
    if (velocityLevel)
      return new MBS_RiBo_RiBo_ExtSub_SpaceFixed_Qe_qd_1x(force->body1, columnBody, force);
    return new MBS_RiBo_RiBo_ExtSub_SpaceFixed_Qe_q_1x(force->body1, columnBody, force);
  }
  if (velocityLevel)
    return new MBS_RiBo_RiBo_ExtSub_SpaceFixed_Qe_qd_2x(force->body2, columnBody, force);
  return new MBS_RiBo_RiBo_ExtSub_SpaceFixed_Qe_q_2x(force->body2, columnBody, force);
}

}  // namespace

MBS_RiBo_RiBo_ExtSub_SpaceFixed::MBS_RiBo_RiBo_ExtSub_SpaceFixed(IO_DataModelBlock* block,
                                                                 MBS_Model* owner)
    : MBS_RiBo_RiBo_ExtSubForceObject(block, owner, false) {
  createPieces(newPiece);
}

MBS_RiBo_RiBo_ExtSub_SpaceFixed::~MBS_RiBo_RiBo_ExtSub_SpaceFixed() = default;

void MBS_RiBo_RiBo_ExtSub_SpaceFixed::addExternalForces(double t, MBS_ModelPhysicalDofVector* q,
                                                        MBS_ModelPhysicalDofVector*,
                                                        MBS_ModelPhysicalDofVector*,
                                                        MBS_ModelPhysicalDofVector* out) {
  // Without a loaded library there are no entry points to call, and the force adds nothing.
  if (dllHandle == nullptr) return;
  const double* p[2] = {Forms::rotationalData(q, body1Index), Forms::rotationalData(q, body2Index)};
  // Checked for both bodies before the loop, so out cannot end up with the load of body 1 alone.
  if (p[0] == nullptr || p[1] == nullptr) return;
  Forms::copyMeasureValues(measures, &measureValues);
  double* values = Forms::valueData(&measureValues);
  const unsigned index[2] = {body1Index, body2Index};
  const double* u[2] = {localPointBody1.data, localPointBody2.data};
  double Qe[4];
  // Qr_i += F_i, Qe_i += 2 G_i^T T_i + D(p_i, u_i)^T F_i
  for (unsigned b = 0; b < 2; ++b) {
    evaluatePlugin(b, t, values, forceVector.data, torqueVector.data);
    // Only the rotational load depends on the body's rotation, through the torque map and the
    // lever arm.
    Forms::globalLoad(p[b], u[b], forceVector.data, torqueVector.data, Qe);
    // The global force goes into the position rows unchanged. With the common names, F = (0, 0, 5)
    // adds 5 to body 1's z row and -5 to body 2's.
    MBS_ExpressionForceForms::addToPart(Forms::translationalData(out, index[b]), forceVector.data,
                                        1.0, 3);
    MBS_ExpressionForceForms::addToPart(Forms::rotationalData(out, index[b]), Qe, 1.0, 4);
  }
}
