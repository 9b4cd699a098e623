/*
 * Adds the load of a user plug-in, with F and T taken in global axes, to the generalized force of
 * one body. The base constructor reads the block and loads the library, then the constructor here
 * builds the Jacobian pieces through newPiece. A force evaluation refreshes the measure values,
 * calls the plug-in and projects F and T onto the translations and Euler parameters.
 */
#include "MBS_SingleRiBo_ExtSub_SpaceFixed.h"

#include "MBS_SingleRiBo_ExtSub_SpaceFixed_Qe_q.h"
#include "MBS_SingleRiBo_ExtSub_SpaceFixed_Qe_qd.h"

using Forms = MBS_ExtSubForceForms;

namespace {

// The downcast holds because newPiece is handed on solely by the constructor below, which passes
// itself as owner.
MBS_GeneralBodyBodyMatrix* newPiece(MBS_Force* owner, unsigned, MBS_Body* columnBody,
                                    bool velocityLevel) {
  MBS_SingleRiBo_ExtSub_SpaceFixed* force = static_cast<MBS_SingleRiBo_ExtSub_SpaceFixed*>(owner);
  if (velocityLevel) return new MBS_SingleRiBo_ExtSub_SpaceFixed_Qe_qd(columnBody, force);
  return new MBS_SingleRiBo_ExtSub_SpaceFixed_Qe_q(columnBody, force);
}

}  // namespace

MBS_SingleRiBo_ExtSub_SpaceFixed::MBS_SingleRiBo_ExtSub_SpaceFixed(IO_DataModelBlock* block,
                                                                   MBS_Model* owner)
    : MBS_Single_RiBo_ExtSubForceObject(block, owner, false) {
  createPieces(newPiece);
}

MBS_SingleRiBo_ExtSub_SpaceFixed::~MBS_SingleRiBo_ExtSub_SpaceFixed() = default;

void MBS_SingleRiBo_ExtSub_SpaceFixed::addExternalForces(double t, MBS_ModelPhysicalDofVector* q,
                                                         MBS_ModelPhysicalDofVector*,
                                                         MBS_ModelPhysicalDofVector*,
                                                         MBS_ModelPhysicalDofVector* out) {
  // Without a loaded library there is nothing to call, so out keeps its contents.
  if (dllHandle == nullptr) return;
  Forms::copyMeasureValues(measures, &measureValues);
  evaluatePlugin(t, Forms::valueData(&measureValues));
  const double* e = Forms::rotationalData(q, bodyIndex);
  if (e == nullptr) return;
  // Qr += F, Qe += 2 G^T T + D(e, u)^T F
  double Qe[4];
  Forms::globalLoad(e, localPointBody1.data, forceVector.data, torqueVector.data, Qe);
  MBS_ExpressionForceForms::addToPart(Forms::translationalData(out, bodyIndex), forceVector.data,
                                      1.0, 3);
  MBS_ExpressionForceForms::addToPart(Forms::rotationalData(out, bodyIndex), Qe, 1.0, 4);
}
