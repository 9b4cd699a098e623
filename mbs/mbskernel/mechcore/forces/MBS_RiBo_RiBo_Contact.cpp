/*
 * Reads a two-body mesh contact from a data-model block, creates the matching contactlib object
 * and adds its forces and torques to the model's force vector. The force, torque and position
 * members are views on contactlib's result buffers, so one update of the contact refreshes what
 * the force, result and Jacobian code reads. lastEvaluationSucceeded is shared by the force and
 * Jacobian paths and blocks the use of results after a failure. A force update has to come before
 * the Jacobian update, because the pieces stay zero unless isInContact holds.
 */
#include "MBS_RiBo_RiBo_Contact.h"

#include <cstring>
#include <new>

#include "IO_DataModelBlock.h"
#include "MBS_Body.h"
#include "MBS_BodyCommons.h"
#include "MBS_ExpressionForceForms.h"
#include "MBS_ExtSubForceForms.h"
#include "MBS_ModelPhysicalDofVector.h"
#include "MBS_RiBo_RiBo_Contact_Qe_q_1x.h"
#include "MBS_RiBo_RiBo_Contact_Qe_q_2x.h"
#include "MBS_RiBo_RiBo_Contact_Qe_qd_1x.h"
#include "MBS_RiBo_RiBo_Contact_Qe_qd_2x.h"
#include "PCM_ContactInterface.h"

using Forms = MBS_ExpressionForceForms;

namespace {

const std::string errorHead = "ERROR in MBS_RiBo_RiBo_Contact: ";

// text into a 1024-character buffer; false when it does not fit
bool copyText(const std::string& text, char* buffer) {
  // 1023 characters plus the terminator just fill the buffer; 1024 characters are refused.
  if (text.size() >= 1024) return false;
  std::memcpy(buffer, text.c_str(), text.size() + 1);
  return true;
}

// Packs body b's state as x[0..2] translation and x[3..6] Euler parameters, or their rates when v
// holds velocities. A null vector or a null part gives zeros, so all seven entries are written in
// every case.
void copyBodyState(MBS_ModelPhysicalDofVector* v, unsigned b, double* x) {
  const double* r = v != nullptr ? Forms::translationalData(v, b) : nullptr;
  const double* e = v != nullptr ? Forms::rotationalData(v, b) : nullptr;
  for (unsigned i = 0; i < 3; ++i) x[i] = r != nullptr ? r[i] : 0.0;
  for (unsigned i = 0; i < 4; ++i) x[3 + i] = e != nullptr ? e[i] : 0.0;
}

}  // namespace

// Works in a fixed order: defaults, block values, paths, contactlib object, result views, Jacobian
// pieces. Any return before the creation leaves contact null, which addExternalForces and
// isInContact test before they use it.
MBS_RiBo_RiBo_Contact::MBS_RiBo_RiBo_Contact(IO_DataModelBlock* block, MBS_Model* owner)
    : MBS_BodyBodyForce(block, owner),
      contact(nullptr),
      youngsModulus1(0.0),
      youngsModulus2(0.0),
      poissonsRatio1(0.0),
      poissonsRatio2(0.0),
      layerThickness1(0.0),
      layerThickness2(0.0),
      maxPenetration(0.0),
      dampingCompression(0.0),
      dampingExpansion(0.0),
      slidingFrictionCoeff(0.0),
      depthOfDampingTransition(0.0),
      frictionRegularizationVelocity(0.0),
      task(0),
      modeOfDampingTransition(0),
      isNumericJacobiRequired(false),
      positionContactGraphics1(3, 0.0),
      positionContactGraphics2(3, 0.0),
      orientationContactGraphics1(3, 3, 0.0),
      orientationContactGraphics2(3, 3, 0.0),
      contactForce(3, nullptr),
      contactTorque1(3, nullptr),
      contactTorque2(3, nullptr),
      contactPosition(3, nullptr),
      eulerParameterForce(4, 0.0),
      q1(),
      q2(),
      qd1(),
      qd2(),
      lastEvaluationSucceeded(true) {
  pathContactSurface1[0] = pathContactSurface2[0] = contactName[0] = '\0';
  // Index i * 4 hits 0, 4 and 8, the diagonal of a 3 x 3 matrix, so both orientations start as the
  // identity.
  for (unsigned i = 0; i < 3; ++i) {
    orientationContactGraphics1.data[i * 4] = 1.0;
    orientationContactGraphics2.data[i * 4] = 1.0;
  }
  // null entries unless the pieces are built
  Qe_qPieces.assign(4, nullptr);
  // The destructor walks both piece lists with one index, so they must keep the same length.
  Qe_qdPieces.assign(4, nullptr);
  rowBodyIndices.assign(4, 0);
  columnBodyIndices.assign(4, 0);
  if (block == nullptr || body1 == nullptr || body2 == nullptr || isErrorOccured()) return;

  std::string path1, path2;
  block->getValue("Path2ContactSurface1", &path1);
  block->getValue("Path2ContactSurface2", &path2);
  block->getValue("YoungsModulus1", &youngsModulus1);
  block->getValue("YoungsModulus2", &youngsModulus2);
  block->getValue("PoissonsRatio1", &poissonsRatio1);
  block->getValue("PoissonsRatio2", &poissonsRatio2);
  block->getValue("LayerThickness1", &layerThickness1);
  block->getValue("LayerThickness2", &layerThickness2);
  block->getValue("IsNumericJacobiRequired", &isNumericJacobiRequired);
  int32_t value = 0;
  block->getValue("Task", &value);
  task = value;
  block->getValue("MaxPenetration", &maxPenetration);
  block->getValue("DampingCompression", &dampingCompression);
  block->getValue("DampingExpansion", &dampingExpansion);
  // Reset, so that a read which leaves value untouched gives mode 0 and not the task number read
  // before.
  value = 0;
  block->getValue("ModeOfDampingTransition", &value);
  modeOfDampingTransition = value;
  block->getValue("DepthOfDampingTransition", &depthOfDampingTransition);
  block->getValue("SlidingFrictionCoeff", &slidingFrictionCoeff);
  block->getValue("FrictionRegularizationVelocity", &frictionRegularizationVelocity);
  // The four graphics entries are optional: without its key a position stays zero and an
  // orientation stays the identity.
  if (block->hasKey("PositionContactGraphics1"))
    block->getValue("PositionContactGraphics1", positionContactGraphics1.data, IO_DOUBLE_VECTOR_3);
  if (block->hasKey("OrientationContactGraphics1"))
    block->getValue("OrientationContactGraphics1", orientationContactGraphics1.data,
                    IO_DOUBLE_MATRIX_3X3);
  if (block->hasKey("PositionContactGraphics2"))
    block->getValue("PositionContactGraphics2", positionContactGraphics2.data, IO_DOUBLE_VECTOR_3);
  if (block->hasKey("OrientationContactGraphics2"))
    block->getValue("OrientationContactGraphics2", orientationContactGraphics2.data,
                    IO_DOUBLE_MATRIX_3X3);
  // Read errors are tested once, after the last read and before any value reaches contactlib.
  if (block->isErrorOccured()) {
    appendErrorString(block->getErrorString());
    return;
  }
  // relative surface files lie beside the model file
  if (!copyText(MBS_ExtSubForceForms::resolvePath(block, path1), pathContactSurface1) ||
      !copyText(MBS_ExtSubForceForms::resolvePath(block, path2), pathContactSurface2) ||
      !copyText(identifier, contactName)) {
    appendErrorString(block->getErrorString() + errorHead +
                      "path or identifier longer than 1023 characters!\n");
    return;
  }

  double r10[3], r20[3], R10[9], R20[9];
  for (unsigned i = 0; i < 3; ++i) {
    r10[i] = body1->r0.data[i];
    r20[i] = body2->r0.data[i];
  }
  // Copied entry by entry in storage order, so R10 and R20 keep the layout of A0.data.
  for (unsigned i = 0; i < 9; ++i) {
    R10[i] = body1->A0.data[i];
    R20[i] = body2->A0.data[i];
  }
  contact = PCM_Contact_Create(task, contactName, pathContactSurface1, pathContactSurface2,
                               youngsModulus1, youngsModulus2, poissonsRatio1, poissonsRatio2,
                               layerThickness1, layerThickness2, maxPenetration, dampingCompression,
                               dampingExpansion, modeOfDampingTransition, depthOfDampingTransition,
                               slidingFrictionCoeff, frictionRegularizationVelocity, r10, R10, r20,
                               R20, positionContactGraphics1.data, orientationContactGraphics1.data,
                               positionContactGraphics2.data, orientationContactGraphics2.data);
  if (contact == nullptr) {
    // the contact library's reasons (a surface file that does not read, say) come first
    appendErrorString(std::string(PCM_Contact_GetCreateErrorText()) +
                      "ERROR: definition of contact not possible!");
    return;
  }
  // The views are bound once and then see each new result without a copy. They rely on the buffers
  // staying in place as long as the contact exists, and must not be read after its release.
  contactForce.data = PCM_Contact_GetContactForce(contact);
  contactTorque1.data = PCM_Contact_GetContactTorque_E(contact);
  contactTorque2.data = PCM_Contact_GetContactTorque_F(contact);
  contactPosition.data = PCM_Contact_GetWeightedContactPosition(contact);

  // The pieces come last because their constructors fetch buffer pointers from the contact, which
  // must exist by then.
  if (!isNumericJacobiRequired) return;
  MBS_Body* bodies[2] = {body1, body2};
  const unsigned indices[2] = {body1Index, body2Index};
  for (unsigned row = 0; row < 2; ++row) {
    for (unsigned col = 0; col < 2; ++col) {
      // Row-major numbering of the body pairs: row 1, col 0 gives k = 2, the rows of body 2
      // against the columns of body 1.
      const unsigned k = 2 * row + col;
      MBS_Body* R = bodies[row];
      MBS_Body* C = bodies[col];
      if (row == 0) {
        Qe_qPieces[k] = new MBS_RiBo_RiBo_Contact_Qe_q_1x(R, C, this);
        Qe_qdPieces[k] = new MBS_RiBo_RiBo_Contact_Qe_qd_1x(R, C, this);
      } else {
        Qe_qPieces[k] = new MBS_RiBo_RiBo_Contact_Qe_q_2x(R, C, this);
        Qe_qdPieces[k] = new MBS_RiBo_RiBo_Contact_Qe_qd_2x(R, C, this);
      }
      rowBodyIndices[k] = indices[row];
      columnBodyIndices[k] = indices[col];
    }
  }
}

// The pieces hold pointers into contactlib's buffers, so they are deleted before the contact is
// released.
MBS_RiBo_RiBo_Contact::~MBS_RiBo_RiBo_Contact() {
  for (std::size_t k = 0; k < Qe_qPieces.size(); ++k) {
    delete Qe_qPieces[k];
    delete Qe_qdPieces[k];
  }
  // The base class destructor runs after this one and must not find pointers to deleted pieces in
  // the lists.
  Qe_qPieces.clear();
  Qe_qdPieces.clear();
  // this contact alone: the other contacts of the process (of other models too) stay defined
  PCM_Contact_Release(contact);
}

// The null and failure tests stand first, so contactlib is not asked about a missing contact or a
// failed evaluation.
bool MBS_RiBo_RiBo_Contact::isInContact() const {
  return contact != nullptr && lastEvaluationSucceeded && PCM_Contact_IsInContact(contact);
}

// The flag is tested before it is cleared: three failures in a row append one message, and a
// failure after a later success appends another. Jacobian pieces call this too, and from then on
// isInContact is false until addExternalForces succeeds.
void MBS_RiBo_RiBo_Contact::evaluationFailed(int status) {
  // reported once per run of failed evaluations; no result of it is applied
  if (lastEvaluationSucceeded)
    appendErrorString(errorHead + "evaluation of contact <" + identifier +
                      "> failed, contactlib status " + std::to_string(status) + "!\n");
  lastEvaluationSucceeded = false;
}

// Overwrites the four state arrays that both the force update and the Jacobian refresh pass to
// contactlib; the order within each array is that of copyBodyState.
void MBS_RiBo_RiBo_Contact::copyStates(MBS_ModelPhysicalDofVector* q,
                                       MBS_ModelPhysicalDofVector* qd) {
  copyBodyState(q, body1Index, q1);
  copyBodyState(q, body2Index, q2);
  copyBodyState(qd, body1Index, qd1);
  copyBodyState(qd, body2Index, qd2);
}

// Adds to out and does not clear it, so contributions already there are kept. On a failed
// evaluation or without contact, out is left unchanged.
void MBS_RiBo_RiBo_Contact::addExternalForces(double, MBS_ModelPhysicalDofVector* q,
                                              MBS_ModelPhysicalDofVector* qd,
                                              MBS_ModelPhysicalDofVector*,
                                              MBS_ModelPhysicalDofVector* out) {
  if (contact == nullptr || out == nullptr) return;
  copyStates(q, qd);
  const int status = PCM_Contact_UpdateContactForce(contact, q1, q2, qd1, qd2);
  // Status 1 is the one value taken as success.
  if (status != 1) {
    evaluationFailed(status);
    return;
  }
  // Set before the contact query: a valid evaluation that finds no contact also ends a run of
  // failures.
  lastEvaluationSucceeded = true;
  if (!PCM_Contact_IsInContact(contact)) return;
  // Equal and opposite forces: F = (0, 0, 100) adds +100 to body 1's third component and -100 to
  // body 2's.
  Forms::addToPart(Forms::translationalData(out, body1Index), contactForce.data, 1.0, 3);
  Forms::addToPart(Forms::translationalData(out, body2Index), contactForce.data, -1.0, 3);
  // Both torques enter with factor +1, unlike the force, since contactlib supplies a separate
  // torque for each body. eulerParameterForce is scratch space that the second call reuses.
  Forms::addAxisMoment(body1Commons, contactTorque1, 1.0, &eulerParameterForce, out, body1Index);
  Forms::addAxisMoment(body2Commons, contactTorque2, 1.0, &eulerParameterForce, out, body2Index);
}

void MBS_RiBo_RiBo_Contact::updateMatricesForJacobian(double t, MBS_ModelPhysicalDofVector* q,
                                                      MBS_ModelPhysicalDofVector* qd,
                                                      MBS_ModelPhysicalDofVector* qdd) {
  // The order matters: a piece that refreshes contactlib's derivative blocks has to run before the
  // pieces that only read them. Null entries mean that no pieces were built.
  for (MBS_GeneralBodyBodyMatrix* piece : Qe_qPieces)
    if (piece != nullptr) piece->update(t, q, qd, qdd, nullptr);
  for (MBS_GeneralBodyBodyMatrix* piece : Qe_qdPieces)
    if (piece != nullptr) piece->update(t, q, qd, qdd, nullptr);
}

// Reports the last evaluation, not one at the states passed in, which are ignored.
void MBS_RiBo_RiBo_Contact::getForceResults(
    MBS_ModelPhysicalDofVector*, MBS_ModelPhysicalDofVector*, MBS_ModelPhysicalDofVector*,
    MBS_ModelConstraintDofVector*, MBM_DenseVector* pointOfApplication1, MBM_DenseVector* force1,
    MBM_DenseVector* referencePosition1, MBM_DenseVector* torque1,
    MBM_DenseVector* pointOfApplication2, MBM_DenseVector* force2,
    MBM_DenseVector* referencePosition2, MBM_DenseVector* torque2) {
  // Clearing all eight outputs first makes the early return report zeros, and the reference
  // positions, which are not set again below, stay zero.
  for (MBM_DenseVector* v : {pointOfApplication1, force1, referencePosition1, torque1,
                             pointOfApplication2, force2, referencePosition2, torque2})
    Forms::setVector3(v, nullptr);
  if (!isInContact()) return;
  // Negated in a local array, because contactForce.data is contactlib's own buffer and other code
  // still reads it.
  double minusF[3];
  for (unsigned i = 0; i < 3; ++i) minusF[i] = -contactForce.data[i];
  Forms::setVector3(pointOfApplication1, contactPosition.data);
  Forms::setVector3(force1, contactForce.data);
  Forms::setVector3(torque1, contactTorque1.data);
  Forms::setVector3(pointOfApplication2, contactPosition.data);
  Forms::setVector3(force2, minusF);
  Forms::setVector3(torque2, contactTorque2.data);
}
