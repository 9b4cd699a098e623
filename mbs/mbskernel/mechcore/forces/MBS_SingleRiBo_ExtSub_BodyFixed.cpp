/*
 * Applies a plug-in's force and torque, both in body axes, to one body and creates the matching
 * Jacobian pieces. addExternalForces refreshes the measure values, calls the plug-in with them,
 * and maps forceVector and torqueVector to the body's translational and Euler-parameter rows.
 */
#include "MBS_SingleRiBo_ExtSub_BodyFixed.h"

#include "MBS_SingleRiBo_ExtSub_BodyFixed_Qe_q.h"
#include "MBS_SingleRiBo_ExtSub_BodyFixed_Qe_qd.h"

using Forms = MBS_ExtSubForceForms;

namespace {

MBS_GeneralBodyBodyMatrix* newPiece(MBS_Force* owner, unsigned, MBS_Body* columnBody,
                                    bool velocityLevel) {
  MBS_SingleRiBo_ExtSub_BodyFixed* force = static_cast<MBS_SingleRiBo_ExtSub_BodyFixed*>(owner);
  if (velocityLevel) return new MBS_SingleRiBo_ExtSub_BodyFixed_Qe_qd(columnBody, force);
  return new MBS_SingleRiBo_ExtSub_BodyFixed_Qe_q(columnBody, force);
}

}  // namespace

MBS_SingleRiBo_ExtSub_BodyFixed::MBS_SingleRiBo_ExtSub_BodyFixed(IO_DataModelBlock* block,
                                                                 MBS_Model* owner)
    : MBS_Single_RiBo_ExtSubForceObject(block, owner, true) {
  // newPiece casts the owner to this class, which is valid here because the base is already
  // constructed.
  createPieces(newPiece);
}

MBS_SingleRiBo_ExtSub_BodyFixed::~MBS_SingleRiBo_ExtSub_BodyFixed() = default;

void MBS_SingleRiBo_ExtSub_BodyFixed::addExternalForces(double t, MBS_ModelPhysicalDofVector* q,
                                                        MBS_ModelPhysicalDofVector*,
                                                        MBS_ModelPhysicalDofVector*,
                                                        MBS_ModelPhysicalDofVector* out) {
  // Without a plug-in handle nothing is added to out.
  if (dllHandle == nullptr) return;
  Forms::copyMeasureValues(measures, &measureValues);
  evaluatePlugin(t, Forms::valueData(&measureValues));
  const double* e = Forms::rotationalData(q, bodyIndex);
  if (e == nullptr) return;
  // Qr += A F, Qe += 2 Gbar^T (T + u x F)
  double AF[3], Qe[4];
  Forms::rotate(e, forceVector.data, AF);
  // The force acts at localPointBody1, so it adds a moment: u = (1, 0, 0) and F = (0, 0, 10) give
  // u x F = (0, -10, 0). Everything stays in body axes, as Gbar expects.
  Forms::bodyAxesLoad(e, localPointBody1.data, forceVector.data, torqueVector.data, Qe);
  MBS_ExpressionForceForms::addToPart(Forms::translationalData(out, bodyIndex), AF, 1.0, 3);
  MBS_ExpressionForceForms::addToPart(Forms::rotationalData(out, bodyIndex), Qe, 1.0, 4);
}
