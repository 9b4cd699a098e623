/*
 * Evaluates the plug-in force whose vectors turn with body 1, and chooses the Jacobian pieces that
 * belong to it. The constructor has the base read the block and load the library, then passes
 * newPiece to createPieces. For a load, addExternalForces refreshes the measure values, evaluates
 * body 1 and then body 2, and adds each result to out. Both bodies use the same force and torque
 * buffers, so body 1 must be finished before body 2 is evaluated.
 */
#include "MBS_RiBo_RiBo_ExtSub_BodyFixed.h"

#include "MBS_RiBo_RiBo_ExtSub_BodyFixed_Qe_q_1x.h"
#include "MBS_RiBo_RiBo_ExtSub_BodyFixed_Qe_q_2x.h"
#include "MBS_RiBo_RiBo_ExtSub_BodyFixed_Qe_qd_1x.h"
#include "MBS_RiBo_RiBo_ExtSub_BodyFixed_Qe_qd_2x.h"

using Forms = MBS_ExtSubForceForms;

namespace {

// the piece of body 1's (row 0) or body 2's rows against columnBody
MBS_GeneralBodyBodyMatrix* newPiece(MBS_Force* owner, unsigned row, MBS_Body* columnBody,
                                    bool velocityLevel) {
  // The cast holds because newPiece is handed out only by this class's constructor, so owner is
  // this type.
  MBS_RiBo_RiBo_ExtSub_BodyFixed* force = static_cast<MBS_RiBo_RiBo_ExtSub_BodyFixed*>(owner);
  if (row == 0) {
    if (velocityLevel)
      return new MBS_RiBo_RiBo_ExtSub_BodyFixed_Qe_qd_1x(force->body1, columnBody, force);
    return new MBS_RiBo_RiBo_ExtSub_BodyFixed_Qe_q_1x(force->body1, columnBody, force);
  }
  if (velocityLevel)
    return new MBS_RiBo_RiBo_ExtSub_BodyFixed_Qe_qd_2x(force->body2, columnBody, force);
  return new MBS_RiBo_RiBo_ExtSub_BodyFixed_Qe_q_2x(force->body2, columnBody, force);
}

}  // namespace

MBS_RiBo_RiBo_ExtSub_BodyFixed::MBS_RiBo_RiBo_ExtSub_BodyFixed(IO_DataModelBlock* block,
                                                               MBS_Model* owner)
    : MBS_RiBo_RiBo_ExtSubForceObject(block, owner, true) {
  createPieces(newPiece);
}

MBS_RiBo_RiBo_ExtSub_BodyFixed::~MBS_RiBo_RiBo_ExtSub_BodyFixed() = default;

void MBS_RiBo_RiBo_ExtSub_BodyFixed::addExternalForces(double t, MBS_ModelPhysicalDofVector* q,
                                                       MBS_ModelPhysicalDofVector*,
                                                       MBS_ModelPhysicalDofVector*,
                                                       MBS_ModelPhysicalDofVector* out) {
  // Without a loaded library there are no entry points to call, and the force adds nothing.
  if (dllHandle == nullptr) return;
  const double* p[2] = {Forms::rotationalData(q, body1Index), Forms::rotationalData(q, body2Index)};
  // Both rotations are checked before the first addition, so out cannot receive the load of one
  // body without its counterpart.
  if (p[0] == nullptr || p[1] == nullptr) return;
  Forms::copyMeasureValues(measures, &measureValues);
  double* values = Forms::valueData(&measureValues);
  double A1F[3], A1T[3], Qe[4];
  // body 1: Qr1 += A1 F1, Qe1 += 2 Gbar1^T (T1 + u1 x F1)
  evaluatePlugin(0, t, values, forceVector.data, torqueVector.data);
  // With body 1 turned by 90 degrees about z, F1 = (2, 0, 0) becomes (0, 2, 0) in global axes.
  Forms::rotate(p[0], forceVector.data, A1F);
  // This load stays in body-1 axes, so it takes the unrotated vectors: u1 = (0, 0, 1) and F1 = (1,
  // 0, 0) contribute the moment (0, 1, 0).
  Forms::bodyAxesLoad(p[0], localPointBody1.data, forceVector.data, torqueVector.data, Qe);
  MBS_ExpressionForceForms::addToPart(Forms::translationalData(out, body1Index), A1F, 1.0, 3);
  MBS_ExpressionForceForms::addToPart(Forms::rotationalData(out, body1Index), Qe, 1.0, 4);
  // body 2: its vectors in body-1 axes too; Qr2 += A1 F2, Qe2 += 2 G2^T A1 T2 + D(p2, u2)^T A1 F2
  evaluatePlugin(1, t, values, forceVector.data, torqueVector.data);
  Forms::rotate(p[0], forceVector.data, A1F);
  Forms::rotate(p[0], torqueVector.data, A1T);
  // The lever arm is in body 2's own axes while force and torque are global, so body 2's rotation
  // enters here and not in the two rotations above.
  Forms::globalLoad(p[1], localPointBody2.data, A1F, A1T, Qe);
  MBS_ExpressionForceForms::addToPart(Forms::translationalData(out, body2Index), A1F, 1.0, 3);
  MBS_ExpressionForceForms::addToPart(Forms::rotationalData(out, body2Index), Qe, 1.0, 4);
}
