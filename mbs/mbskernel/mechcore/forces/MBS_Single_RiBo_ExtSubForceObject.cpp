/*
 * Connects a force on one body to a user plug-in, from reading the keys to reporting results.
 * Construction runs in stages, each returning early on failure: find the model, read the keys,
 * load the library, size the measure buffer; the direction class then calls createPieces. During a
 * run evaluatePlugin leaves F and T in forceVector and torqueVector for the direction class, while
 * updateMatricesForJacobian passes the state to each piece. All plug-in calls share subroutineId,
 * which identifies this element.
 */
#include "MBS_Single_RiBo_ExtSubForceObject.h"

#include "IO_DataModelBlock.h"
#include "MBS_Single_RiBo_ExtSubForceObject_Qe_X.h"

using Forms = MBS_ExtSubForceForms;

MBS_Single_RiBo_ExtSubForceObject::MBS_Single_RiBo_ExtSubForceObject(IO_DataModelBlock* block,
                                                                     MBS_Model* owner,
                                                                     bool bodyFixed)
    : MBS_SingleBodyForce(block, owner),
      bodyFixed(bodyFixed),
      subroutineId(-1),
      localPointBody1(3, 0.0),
      forceVector(3, 0.0),
      torqueVector(3, 0.0),
      dllHandle(nullptr),
      entries(),
      measureValues(),
      path2Dll(),
      path2Par(),
      pointOfApplicationBody1(3, 0.0),
      pieceCount(0) {
  MBS_InternalModel* model = MBS_ExpressionForceForms::constructionModel(
      block, owner, this, body != nullptr && bodyCommons != nullptr);
  // Returning here leaves the members at their initial values: dllHandle stays null and pieceCount
  // stays 0.
  if (model == nullptr) return;
  Forms::Keys keys;
  // A virtual call inside a constructor resolves to this base, so the class name passed on is the
  // base's, not the direction class's.
  if (!Forms::readKeys(block, model, this, getClassName(), false, &keys)) return;
  path2Dll = keys.path2Dll;
  path2Par = keys.path2Par;
  for (unsigned i = 0; i < 3; ++i) pointOfApplicationBody1.data[i] = keys.point1[i];
  // u = A0^T (P - r0)
  MBS_ExpressionForceForms::toLocalPoint(body, keys.point1, localPointBody1.data);

  bool common = false;
  if (!Forms::loadAndCreate(this, getClassName(), false, keys, numOfMeasures, &dllHandle, &entries,
                            &common, &subroutineId))
    return;
  // Sized only after a successful load; the zeros stand until the first copy of measure values.
  measureValues.assign(numOfMeasures, 0.0);
}

MBS_Single_RiBo_ExtSubForceObject::~MBS_Single_RiBo_ExtSubForceObject() {
  MBS_ExpressionForceForms::deletePieces(this);
  Forms::unload(dllHandle);
}

void MBS_Single_RiBo_ExtSubForceObject::createPieces(MBS_ExpressionForceForms::PieceMaker maker) {
  // An element with error text keeps pieceCount at 0, which turns updateMatricesForJacobian into
  // an empty loop.
  if (isErrorOccured()) return;
  MBS_InternalModel* model = MBS_ExpressionForceForms::internalModel(owner);
  if (model == nullptr) return;
  MBS_ExpressionForceForms::createPieces(model, this, {bodyIndex}, maker);
  // This one count also bounds the loop over Qe_qdPieces, so both lists must have the same length.
  pieceCount = static_cast<unsigned>(Qe_qPieces.size());
}

void MBS_Single_RiBo_ExtSubForceObject::setTimeOfLastSuccessfulStep(double t) {
  Forms::callSetTime(entries.setTimeEntry, &subroutineId, t);
}

// Overwrites both vectors, so a caller must use F and T before the next evaluation.
void MBS_Single_RiBo_ExtSubForceObject::evaluatePlugin(double t, double* values) {
  Forms::callVector(entries.forceEntry[0], &subroutineId, t, values, false, forceVector.data);
  Forms::callVector(entries.torqueEntry[0], &subroutineId, t, values, false, torqueVector.data);
}

void MBS_Single_RiBo_ExtSubForceObject::updateMatricesForJacobian(double t,
                                                                  MBS_ModelPhysicalDofVector* q,
                                                                  MBS_ModelPhysicalDofVector* qd,
                                                                  MBS_ModelPhysicalDofVector* qdd) {
  // entry i belongs to column body i
  for (unsigned i = 0; i < pieceCount; ++i) {
    // A null entry marks a column body without influence on the force. The cast requires that the
    // maker return nothing but pieces derived from the Qe_X class.
    if (Qe_qPieces[i] != nullptr)
      static_cast<MBS_Single_RiBo_ExtSubForceObject_Qe_X*>(Qe_qPieces[i])
          ->updateForColumnBody(t, q, qd, qdd, nullptr, i);
    if (Qe_qdPieces[i] != nullptr)
      static_cast<MBS_Single_RiBo_ExtSubForceObject_Qe_X*>(Qe_qdPieces[i])
          ->updateForColumnBody(t, q, qd, qdd, nullptr, i);
  }
}

void MBS_Single_RiBo_ExtSubForceObject::getForceResults(
    MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector*, MBS_ModelPhysicalDofVector*,
    MBS_ModelConstraintDofVector*, MBM_DenseVector* pointOfApplication1, MBM_DenseVector* force1,
    MBM_DenseVector* referencePosition1, MBM_DenseVector* torque1,
    MBM_DenseVector* pointOfApplication2, MBM_DenseVector* force2,
    MBM_DenseVector* referencePosition2, MBM_DenseVector* torque2) {
  const double* r = Forms::translationalData(q, bodyIndex);
  const double* e = Forms::rotationalData(q, bodyIndex);
  // The point stays at the origin when the body has no translational or rotational data.
  double point[3] = {0.0, 0.0, 0.0}, F[3], T[3];
  if (r != nullptr && e != nullptr) {
    // point = r + A u
    Forms::rotate(e, localPointBody1.data, point);
    for (unsigned i = 0; i < 3; ++i) point[i] += r[i];
  }
  // F and T come from the plug-in's result entry rather than from forceVector and torqueVector, so
  // they may differ from the last evaluated load.
  Forms::callResult(entries.resultFileEntry, &subroutineId, F, T);
  MBS_ExpressionForceForms::setVector3(pointOfApplication1, point);
  MBS_ExpressionForceForms::setVector3(force1, F);
  MBS_ExpressionForceForms::setVector3(referencePosition1, r);
  MBS_ExpressionForceForms::setVector3(torque1, T);
  MBS_ExpressionForceForms::setVector3(pointOfApplication2, nullptr);
  MBS_ExpressionForceForms::setVector3(force2, nullptr);
  MBS_ExpressionForceForms::setVector3(referencePosition2, nullptr);
  MBS_ExpressionForceForms::setVector3(torque2, nullptr);
}
