/*
 * Sets up a plug-in force between two rigid bodies, calls the plug-in for it and reports its
 * results. Construction reads the keys, moves the points of application into body axes, loads the
 * library and sizes the measure buffer; a step that fails returns early and leaves the later
 * members at their initial values. The derived constructor then runs createPieces, after which
 * both the derived force evaluation and the Jacobian pieces get their vectors through
 * evaluatePlugin. The calls share the bound entries and subroutineId, which is passed by address.
 */
#include "MBS_RiBo_RiBo_ExtSubForceObject.h"

#include "IO_DataModelBlock.h"
#include "MBS_BodyBodyForce_Qe_X.h"

using Forms = MBS_ExtSubForceForms;

MBS_RiBo_RiBo_ExtSubForceObject::MBS_RiBo_RiBo_ExtSubForceObject(IO_DataModelBlock* block,
                                                                 MBS_Model* owner, bool bodyFixed)
    : MBS_BodyBodyForce(block, owner),
      bodyFixed(bodyFixed),
      usesCommonEntryPoints(false),
      subroutineId(-1),
      localPointBody1(3, 0.0),
      localPointBody2(3, 0.0),
      forceVector(3, 0.0),
      torqueVector(3, 0.0),
      dllHandle(nullptr),
      entries(),
      measureValues(),
      path2Dll(),
      path2Par(),
      pointOfApplicationBody1(3, 0.0),
      pointOfApplicationBody2(3, 0.0),
      pieceCount(0) {
  MBS_InternalModel* model = MBS_ExpressionForceForms::constructionModel(
      block, owner, this, body1 != nullptr && body2 != nullptr);
  if (model == nullptr) return;
  Forms::Keys keys;
  if (!Forms::readKeys(block, model, this, getClassName(), true, &keys)) return;
  // The members are filled only once the keys were accepted, so a rejected block leaves the paths
  // empty and the points at zero.
  path2Dll = keys.path2Dll;
  path2Par = keys.path2Par;
  // The points are kept twice: here as given, and below in body axes, the form that the loads and
  // Jacobian pieces use as lever arms.
  for (unsigned i = 0; i < 3; ++i) {
    pointOfApplicationBody1.data[i] = keys.point1[i];
    pointOfApplicationBody2.data[i] = keys.point2[i];
  }
  // u_i = A0_i^T (P_i - r0_i)
  MBS_ExpressionForceForms::toLocalPoint(body1, keys.point1, localPointBody1.data);
  MBS_ExpressionForceForms::toLocalPoint(body2, keys.point2, localPointBody2.data);

  if (!Forms::loadAndCreate(this, getClassName(), true, keys, numOfMeasures, &dllHandle, &entries,
                            &usesCommonEntryPoints, &subroutineId))
    return;
  measureValues.assign(numOfMeasures, 0.0);
}

MBS_RiBo_RiBo_ExtSubForceObject::~MBS_RiBo_RiBo_ExtSubForceObject() {
  MBS_ExpressionForceForms::deletePieces(this);
  // The library goes last because entries holds addresses inside it, which may no longer be valid
  // once it is unloaded.
  Forms::unload(dllHandle);
}

// Must be called from a derived constructor: the maker casts this force to its final class, which
// the object does not have yet while the base constructor runs.
void MBS_RiBo_RiBo_ExtSubForceObject::createPieces(MBS_ExpressionForceForms::PieceMaker maker) {
  if (isErrorOccured()) return;
  MBS_InternalModel* model = MBS_ExpressionForceForms::internalModel(owner);
  if (model == nullptr) return;
  MBS_ExpressionForceForms::createPieces(model, this, {body1Index, body2Index}, maker);
  // Counts the null entries too: a model with 5 bodies gives 10, whichever bodies the force
  // depends on.
  pieceCount = static_cast<unsigned>(Qe_qPieces.size());
}

void MBS_RiBo_RiBo_ExtSubForceObject::setTimeOfLastSuccessfulStep(double t) {
  Forms::callSetTime(entries.setTimeEntry, &subroutineId, t);
}

void MBS_RiBo_RiBo_ExtSubForceObject::evaluatePlugin(unsigned row, double t, double* values,
                                                     double* F, double* T) {
  // With the common names, a row 0 force of (1, 0, -2) becomes (-1, 0, 2) for row 1, so action and
  // reaction cancel. Separate names are taken with their own sign.
  const bool negate = row == 1 && usesCommonEntryPoints;
  Forms::callVector(entries.forceEntry[row], &subroutineId, t, values, negate, F);
  Forms::callVector(entries.torqueEntry[row], &subroutineId, t, values, negate, T);
}

void MBS_RiBo_RiBo_ExtSubForceObject::updateMatricesForJacobian(double t,
                                                                MBS_ModelPhysicalDofVector* q,
                                                                MBS_ModelPhysicalDofVector* qd,
                                                                MBS_ModelPhysicalDofVector* qdd) {
  MBS_ExpressionForceForms::updateBodyBodyPieces(this, pieceCount, t, q, qd, qdd);
}

void MBS_RiBo_RiBo_ExtSubForceObject::getForceResults(
    MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector*, MBS_ModelPhysicalDofVector*,
    MBS_ModelConstraintDofVector*, MBM_DenseVector* pointOfApplication1, MBM_DenseVector* force1,
    MBM_DenseVector* referencePosition1, MBM_DenseVector* torque1,
    MBM_DenseVector* pointOfApplication2, MBM_DenseVector* force2,
    MBM_DenseVector* referencePosition2, MBM_DenseVector* torque2) {
  const double* r[2] = {Forms::translationalData(q, body1Index),
                        Forms::translationalData(q, body2Index)};
  const double* e[2] = {Forms::rotationalData(q, body1Index), Forms::rotationalData(q, body2Index)};
  const double* u[2] = {localPointBody1.data, localPointBody2.data};
  double point[2][3] = {{0.0, 0.0, 0.0}, {0.0, 0.0, 0.0}};
  // An unrotated body at r = (1, 2, 3) with u = (0, 0, 0.5) gives the point (1, 2, 3.5).
  for (unsigned b = 0; b < 2; ++b) {
    // A body without position or rotation data in q keeps the zero point set above.
    if (r[b] == nullptr || e[b] == nullptr) continue;
    // point = r + A u
    Forms::rotate(e[b], u[b], point[b]);
    for (unsigned i = 0; i < 3; ++i) point[b][i] += r[b][i];
  }
  double F[3], T[3], minusF[3], minusT[3];
  Forms::callResult(entries.resultFileEntry, &subroutineId, F, T);
  for (unsigned i = 0; i < 3; ++i) {
    minusF[i] = -F[i];
    minusT[i] = -T[i];
  }
  MBS_ExpressionForceForms::setVector3(pointOfApplication1, point[0]);
  MBS_ExpressionForceForms::setVector3(force1, F);
  MBS_ExpressionForceForms::setVector3(referencePosition1, r[0]);
  MBS_ExpressionForceForms::setVector3(torque1, T);
  MBS_ExpressionForceForms::setVector3(pointOfApplication2, point[1]);
  MBS_ExpressionForceForms::setVector3(force2, minusF);
  MBS_ExpressionForceForms::setVector3(referencePosition2, r[1]);
  MBS_ExpressionForceForms::setVector3(torque2, minusT);
}
