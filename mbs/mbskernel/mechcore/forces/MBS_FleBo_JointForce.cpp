/*
 * Applies lap-joint contact and friction as a load on the modal coordinates of one flexible body.
 * The constructor reads the keys, lets the calculator load its contact data, checks that data
 * against the body's modes and only then creates the Jacobian piece, so a non-null piece marks a
 * usable force. Each evaluation divides the modal coordinates by the angular frequencies, asks the
 * calculator for forces and divides those the same way. The calculator holds state between calls:
 * the analytic Jacobian uses the latest evaluation, and an accepted step commits the friction
 * history.
 */
#include "MBS_FleBo_JointForce.h"

#include <algorithm>
#include <cmath>

#include "CC_ModalForceCalculator.h"
#include "IO_DataModelBlock.h"
#include "MBM_DenseSubVector.h"
#include "MBS_Body.h"
#include "MBS_ExtSubForceForms.h"
#include "MBS_FleBo_JointForce_Qe_q.h"
#include "MBS_FlexBody_Full.h"
#include "MBS_FlexBody_Full_Parameter.h"
#include "MBS_ModelPhysicalDofVector.h"
#include "MBS_NumJacPhysDof_SiBo_Force.h"

namespace {

// The position here is the position in outputFlags. Entries 3 and 4 share one key, so those two
// flags are always equal.
const char* const outputKeys[6] = {"OutputNormalGap",
                                   "OutputContactPressure",
                                   "OutputContactStatus",
                                   "OutputRelativeTangentialDisplacement",
                                   "OutputRelativeTangentialDisplacement",
                                   "OutputTangentialStress"};

// Names must match letter for letter, including the spelling used here; any other name falls back
// to code 0 without an error.
int contactModelCode(const std::string& name) {
  if (name == "Exponential") return 1;
  if (name == "Quadaraticlinear") return 2;
  return 0;
}

// An unknown name gives 100, not an error here; the calculator receives that code and may answer
// through its errorText.
int frictionModelCode(const std::string& name) {
  if (name == "Coulomb") return 0;
  if (name == "Dahl") return 1;
  if (name == "Valanis") return 2;
  return 100;
}

// Empty text stays empty and a line end is never doubled: "a" becomes "a\n", while "a\n" is
// returned as it is.
std::string withLineEnd(std::string text) {
  if (!text.empty() && text.back() != '\n') text += '\n';
  return text;
}

}  // namespace

MBS_FleBo_JointForce::MBS_FleBo_JointForce(IO_DataModelBlock* block, MBS_Model* owner)
    : MBS_SingleBodyForce(block, owner),
      resultWriter(nullptr),
      numOfModes(body != nullptr ? body->numFlexDof : 0),
      outputFlags(6, false),
      isOutputRequested(false),
      modalForce(0u),
      scaledModalCoordinates(0u),
      modalAngularFrequencies(0u),
      jacobianPiece(nullptr) {
  // Every early return from here on leaves jacobianPiece null and the piece lists empty, so the
  // force then adds no load and no Jacobian.
  if (block == nullptr || body == nullptr || isErrorOccured()) return;
  if (body->getClassName() != "MBS_FlexBody_Full") {
    appendErrorString(block->getErrorString() +
                      "FleBo_JointForce only can act on a flexible body!\n");
    return;
  }

  std::string folder;
  double c[2] = {0.0, 0.0};
  double f[4] = {0.0, 0.0, 0.0, 0.0};
  block->getValue("FilesCreatedViaContactDefiner", &folder);
  block->getValue("ContactModel", &contactModelName);
  block->getValue("ContactParameter", c, IO_DOUBLE_VECTOR_2);
  block->getValue("FrictionModel", &frictionModelName);
  block->getValue("FrictionParameter", f, IO_DOUBLE_VECTOR_4);
  for (unsigned i = 0; i < 6; ++i) {
    if (!block->hasKey(outputKeys[i])) continue;
    bool flag = false;
    block->getValue(outputKeys[i], &flag);
    outputFlags[i] = flag;
  }
  if (block->isErrorOccured()) {
    appendErrorString(block->getErrorString());
    return;
  }

  const int contactCode = contactModelCode(contactModelName);
  // Code 0 passes one contact parameter, the other codes two. Friction passes three values, and a
  // fourth only for code 2; with "NoFriction" the list stays empty and no friction model is set.
  contactParameters = {c[0]};
  if (contactCode != 0) contactParameters.push_back(c[1]);
  const bool frictionOn = frictionModelName != "NoFriction";
  const int frictionCode = frictionModelCode(frictionModelName);
  if (frictionOn) {
    frictionParameters.assign(f, f + 3);
    if (frictionCode == 2) frictionParameters.push_back(f[3]);
  }

  // a relative folder lies beside the model file
  const std::string path = MBS_ExtSubForceForms::resolvePath(block, folder);
  calculator = std::make_unique<CC_ModalForceCalculator>();
  calculator->readContactData(path);
  calculator->setContactModel(contactCode, c[0], contactParameters);
  if (frictionOn) calculator->setFrictionModel(frictionCode, frictionParameters);
  if (!calculator->isDataRead) {
    appendErrorString(block->getErrorString() + "ERROR: Lap-joint contact data <" + path +
                      "> not usable: " + withLineEnd(calculator->errorText));
    return;
  }
  // parameters the friction law refuses
  if (!calculator->errorText.empty()) {
    appendErrorString(block->getErrorString() + "ERROR: " + withLineEnd(calculator->errorText));
    return;
  }
  if (calculator->numOfModes != numOfModes) {
    appendErrorString(block->getErrorString() + "ERROR: Lap-joint contact data <" + path +
                      "> hold " + std::to_string(calculator->numOfModes) +
                      " modes, the flexible body " + std::to_string(numOfModes) + "!\n");
    return;
  }
  // The cast relies on the class name check at the top of the constructor.
  const auto* flexBody = static_cast<const MBS_FlexBody_Full*>(body);
  const MBM_DenseStandAloneVector* omega = flexBody->flexParameter != nullptr
                                               ? flexBody->flexParameter->angularFrequencies.get()
                                               : nullptr;
  if (omega == nullptr || omega->size != numOfModes) {
    appendErrorString(
        block->getErrorString() +
        "ERROR: FleBo_JointForce finds no angular frequencies of the body's modes!\n");
    return;
  }
  // The negated comparison also rejects NaN, which a test for equality with zero would let
  // through; a negative frequency passes.
  for (unsigned i = 0; i < numOfModes; ++i) {
    // the coordinates and forces are scaled by 1/omega
    if (!(std::fabs(omega->data[i]) > 0.0) || !std::isfinite(omega->data[i])) {
      appendErrorString(block->getErrorString() + "ERROR: FleBo_JointForce needs a non-zero " +
                        "angular frequency for every mode; mode " + std::to_string(i + 1) +
                        " of the flexible body has none!\n");
      return;
    }
  }
  modalAngularFrequencies.allocate(numOfModes, 0.0);
  std::copy(omega->data, omega->data + numOfModes, modalAngularFrequencies.data);
  modalForce.allocate(numOfModes, 0.0);
  scaledModalCoordinates.allocate(numOfModes, 0.0);

  // Created last, because the other methods take a non-null piece as proof that the calculator and
  // the work vectors are ready.
  jacobianPiece = new MBS_FleBo_JointForce_Qe_q(body, this);
  if (frictionModelName == "Dahl" || frictionModelName == "Valanis") {
    auto numeric = std::make_unique<MBS_NumJacPhysDof_SiBo_Force>(jacobianPiece, owner, this);
    numeric->setBodies(body, body);
    jacobianPiece->numericalJacobian = std::move(numeric);
  }
  Qe_qPieces.push_back(jacobianPiece);
  // The load does not read velocities, so there is no dQ/dqd piece; the null entry keeps the four
  // lists parallel.
  Qe_qdPieces.push_back(nullptr);
  rowBodyIndices.push_back(bodyIndex);
  columnBodyIndices.push_back(bodyIndex);
  for (bool flag : outputFlags) isOutputRequested = isOutputRequested || flag;
}

// The base class does not delete pieces, so the force does; clearing the lists leaves no dangling
// pointers for the base destructor.
MBS_FleBo_JointForce::~MBS_FleBo_JointForce() {
  delete jacobianPiece;
  Qe_qPieces.clear();
  Qe_qdPieces.clear();
}

void MBS_FleBo_JointForce::addExternalForces(double, MBS_ModelPhysicalDofVector* q,
                                             MBS_ModelPhysicalDofVector*,
                                             MBS_ModelPhysicalDofVector*,
                                             MBS_ModelPhysicalDofVector* out) {
  if (jacobianPiece == nullptr || q == nullptr || out == nullptr) return;
  if (bodyIndex >= q->flexibleViews.size() || bodyIndex >= out->flexibleViews.size()) return;
  const MBM_DenseSubVector* modal = q->flexibleViews[bodyIndex];
  MBM_DenseSubVector* target = out->flexibleViews[bodyIndex];
  if (modal == nullptr || target == nullptr || modal->size != numOfModes ||
      target->size != numOfModes)
    return;
  const double* omega = modalAngularFrequencies.data;
  // With omega = 2, a modal coordinate of 6 goes to the calculator as 3, and a returned force of 8
  // is added to out as 4.
  for (unsigned i = 0; i < numOfModes; ++i)
    scaledModalCoordinates.data[i] = modal->data[i] / omega[i];
  calculator->computeModalContactForces(scaledModalCoordinates, modalForce);
  for (unsigned i = 0; i < numOfModes; ++i) {
    // Divided in place, so modalForce keeps the force in the body's own modal basis after the
    // call.
    modalForce.data[i] /= omega[i];
    target->data[i] += modalForce.data[i];
  }
}

// The commit belongs here and not in addExternalForces, which may run several times within a step
// at trial coordinates.
void MBS_FleBo_JointForce::setTimeOfLastSuccessfulStep(double) {
  if (jacobianPiece != nullptr) calculator->commitFrictionState();
}
