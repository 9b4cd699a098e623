/*
 * Couples a tyre model to one rigid body. Fourteen measures created here read the body's state,
 * the tyre turns them into a force and a torque, and addExternalForces adds both to the body's
 * rows. The Jacobian side goes through evaluateTireJacobians, which keeps the last result and asks
 * the tyre again only for a new time or state. The tyre object holds a state of its own, so the
 * code records which input it last saw and drops that record when a step is completed.
 */
#include "MBS_SingleRiBoTireForce.h"

#include <algorithm>
#include <locale>
#include <memory>
#include <sstream>

#include "IO_DataModelBlock.h"
#include "IO_TextFunctions.h"
#include "MBS_Body.h"
#include "MBS_BodyCommons.h"
#include "MBS_ExpressionForceForms.h"
#include "MBS_Measure.h"
#include "MBS_RefFrameMeasureRiBo_EP.h"
#include "MBS_RefFrameMeasureRiBo_XDisp.h"
#include "MBS_RefFrameMeasureRiBo_XVel.h"
#include "MBS_RefFrameMeasureRiBo_YDisp.h"
#include "MBS_RefFrameMeasureRiBo_YVel.h"
#include "MBS_RefFrameMeasureRiBo_ZDisp.h"
#include "MBS_RefFrameMeasureRiBo_ZVel.h"
#include "MBS_SingleRiBoTireForce_Qe_q.h"
#include "MBS_SingleRiBoTireForce_Qe_qd.h"
#include "TIR_ExportTire.h"

using Forms = MBS_ExpressionForceForms;

namespace {

// every digit of the value, so that the measures' point is the body's centre itself
std::string exactText(double value) {
  // With 17 significant digits a double survives the way through text unchanged; 0.1 is written as
  // 0.10000000000000001. The classic locale keeps the point as decimal sign, which matters because
  // commas separate the three coordinates.
  std::ostringstream out;
  out.imbue(std::locale::classic());
  out.precision(17);
  out << value;
  return out.str();
}

}  // namespace

MBS_SingleRiBoTireForce::MBS_SingleRiBoTireForce(IO_DataModelBlock* block, MBS_Model* owner)
    : MBS_SingleBodyForce(block, owner),
      measureValues(),
      roadValues{0.0, 0.0, 0.0},
      forceVector(3, 0.0),
      torqueVector(3, 0.0),
      eulerParameterForce(4, 0.0),
      tire(nullptr),
      tireForceJacobian(),
      tireTorqueJacobian(),
      tireTorque(),
      tireStateMeasures(),
      tireLengthFactor(1.0),
      tireTorqueFactor(1.0),
      scratchForce(3, 0.0),
      scratchTorque(3, 0.0) {
  // The lists start empty so that the pair built below sits at index 0, the only entry
  // updateMatricesForJacobian looks at.
  Qe_qPieces.clear();
  Qe_qdPieces.clear();
  rowBodyIndices.clear();
  columnBodyIndices.clear();
  if (block == nullptr || body == nullptr || isErrorOccured()) return;

  // The measures exist before the tyre does. If the tyre is refused they remain, and the
  // destructor frees them.
  createTireStateMeasures(block);
  // the tyre library finds a relative property file beside the model file
  std::string messages;
  tire = TIR_ExportTire::makeTire(block, &messages);
  if (tire == nullptr) {
    // refused: the model learns the tyre library's reasons
    std::string text = block->isErrorOccured() ? block->getErrorString() : std::string();
    // The block's own error text comes first, then the tyre library's messages, then the closing
    // line, all in one error string.
    text += messages;
    appendErrorString(text + "ERROR in MBS_SingleRiBoTireForce: no tyre made from the block!\n");
    return;
  }
  // A tyre was made, so whatever the library reported goes to the model as a message and not as an
  // error.
  if (!messages.empty()) appendMessageToModel(messages);
  tireLengthFactor = tire->getLengthFactor();
  tireTorqueFactor = tire->getTorqueFactor();

  // One pair of pieces is enough: the tyre's inputs are measures of this body alone, so the body
  // is both row and column.
  auto* positionPiece = new MBS_SingleRiBoTireForce_Qe_q(body, this);
  auto* velocityPiece = new MBS_SingleRiBoTireForce_Qe_qd(body, this);
  Qe_qPieces.push_back(positionPiece);
  Qe_qdPieces.push_back(velocityPiece);
  ownQe_qPieces.push_back(positionPiece);
  ownQe_qdPieces.push_back(velocityPiece);
  rowBodyIndices.push_back(bodyIndex);
  columnBodyIndices.push_back(bodyIndex);
}

MBS_SingleRiBoTireForce::~MBS_SingleRiBoTireForce() {
  delete tire;
  // Both lists are indexed with the length of the first, so every position piece needs a velocity
  // piece at the same index.
  for (std::size_t k = 0; k < Qe_qPieces.size(); ++k) {
    delete Qe_qPieces[k];
    delete Qe_qdPieces[k];
  }
  Qe_qPieces.clear();
  Qe_qdPieces.clear();
  // These lists hold the same pointers as the two above, so they are emptied without a second
  // delete.
  ownQe_qPieces.clear();
  ownQe_qdPieces.clear();
  // measures holds the same fourteen pointers; clearing it as well leaves no pointer to a deleted
  // measure.
  for (MBS_Measure* m : tireStateMeasures) delete m;
  tireStateMeasures.clear();
  measures.clear();
}

void MBS_SingleRiBoTireForce::createTireStateMeasures(IO_DataModelBlock*) {
  struct Row {
    const char* prefix;
    const char* subName;
    int kind;  // 0-2 displacement x y z, 3 Euler parameter, 4-6 velocity x y z
    const char* index;
    const char* state;
  };
  // The order of the rows is the order of the tyre's input vector: 0-2 position, 3-6 Euler
  // parameters, 7-9 velocity, 10-13 the Euler measures with state "no". Rows 3 and 10 share class
  // and index and differ only in IsStateMeasure. Reordering the table would hand the tyre the
  // wrong quantities.
  static const Row rows[14] = {{"X_LOC_tire_", "Translational", 0, "", ""},
                               {"Y_LOC_tire_", "Translational", 1, "", ""},
                               {"Z_LOC_tire_", "Translational", 2, "", ""},
                               {"T0_tire_", "EP", 3, "0", "yes"},
                               {"T1_tire_", "EP", 3, "1", "yes"},
                               {"T2_tire_", "EP", 3, "2", "yes"},
                               {"T3_tire_", "EP", 3, "3", "yes"},
                               {"X_VELO_tire_", "Translational", 4, "", ""},
                               {"Y_VELO_tire_", "Translational", 5, "", ""},
                               {"Z_VELO_tire_", "Translational", 6, "", ""},
                               {"T0D_tire_", "EP", 3, "0", "no"},
                               {"T1D_tire_", "EP", 3, "1", "no"},
                               {"T2D_tire_", "EP", 3, "2", "no"},
                               {"T3D_tire_", "EP", 3, "3", "no"}};
  const double* r0 = body->initialPositions.data;
  const std::string initial = exactText(r0[0]) + "," + exactText(r0[1]) + "," + exactText(r0[2]);
  tireStateMeasures.assign(14, nullptr);
  for (unsigned i = 0; i < 14; ++i) {
    const Row& row = rows[i];
    auto measureBlock =
        std::make_unique<IO_DataModelBlock>("Measure", "noUUID", row.prefix + identifier, "");
    measureBlock->setSubName(row.subName);
    measureBlock->addKeyValue("BodyIDs", body->identifier + ",0");
    if (row.kind == 3) {
      measureBlock->addKeyValue("EulerParameterIndex", row.index);
      measureBlock->addKeyValue("IsStateMeasure", row.state);
    } else {
      measureBlock->addKeyValue("MeasureLocation_Body1", initial);
      // Only displacement rows (kind 0 to 2) get a second point, the origin; velocity rows give
      // the body point alone.
      if (row.kind < 3) measureBlock->addKeyValue("MeasureLocation_Body2", "0.0,0.0,0.0");
    }
    // The block is freed at the end of each pass of the loop, so it serves only the constructor of
    // the measure.
    IO_DataModelBlock* b = measureBlock.get();
    MBS_Measure* m = nullptr;
    switch (row.kind) {
      case 0: m = new MBS_RefFrameMeasureRiBo_XDisp(b, owner); break;
      case 1: m = new MBS_RefFrameMeasureRiBo_YDisp(b, owner); break;
      case 2: m = new MBS_RefFrameMeasureRiBo_ZDisp(b, owner); break;
      case 3: m = new MBS_RefFrameMeasureRiBo_EP(b, owner); break;
      case 4: m = new MBS_RefFrameMeasureRiBo_XVel(b, owner); break;
      case 5: m = new MBS_RefFrameMeasureRiBo_YVel(b, owner); break;
      default: m = new MBS_RefFrameMeasureRiBo_ZVel(b, owner); break;
    }
    tireStateMeasures[i] = m;
  }
  // addExternalForces uses this count to index both measures and measureValues, so the three must
  // change together.
  numOfMeasures = 14;
  measures.assign(tireStateMeasures.begin(), tireStateMeasures.end());
  measureValues.assign(14, 0.0);
}

// Runs the tyre for input v and notes time and input, so that evaluateTireJacobians can tell
// whether the tyre already stands at the state it needs. The caller chooses where force and torque
// go.
void MBS_SingleRiBoTireForce::evaluateTire(double t, double* v, MBM_DenseVector* F,
                                           MBM_DenseVector* M) {
  tire->update(t, v, roadValues);
  tireHeld = true;
  tireTime = t;
  std::copy(v, v + 14, tireInput);
  tire->getForce(F, false);
  tire->getTorque(M, false);
}

// Returns false when the tyre has no Jacobians or fails to deliver them; the matrices and
// tireTorque may be used only after true.
bool MBS_SingleRiBoTireForce::evaluateTireJacobians(double t, const double* v) {
  if (!tire->hasJacobians()) return false;
  // Time and all fourteen inputs are compared exactly, so the smallest change of state leads to a
  // new evaluation.
  if (jacobianHeld && t == jacobianTime && std::equal(v, v + 14, jacobianInput)) return true;
  // The mark is cleared before the new input is stored. If getJacobians fails, a repeated call
  // with the same state then does not take the old matrices for valid.
  jacobianHeld = false;
  // A needed tyre run writes to the scratch vectors, so forceVector and torqueVector stay those of
  // the last addExternalForces.
  std::copy(v, v + 14, jacobianInput);
  jacobianTime = t;
  // the tyre at that state: as a rule its latest update already
  if (!tireHeld || t != tireTime || !std::equal(v, v + 14, tireInput))
    evaluateTire(t, jacobianInput, &scratchForce, &scratchTorque);
  if (!tire->getJacobians(t, tireForceJacobian, tireTorqueJacobian)) return false;
  // The torque is stored together with the Jacobians, so that tireTorque belongs to the same state
  // as the matrices.
  tire->getTorque(&scratchTorque, false);
  std::copy(scratchTorque.data, scratchTorque.data + 3, tireTorque);
  jacobianHeld = true;
  return true;
}

void MBS_SingleRiBoTireForce::addExternalForces(double t, MBS_ModelPhysicalDofVector* q,
                                                MBS_ModelPhysicalDofVector* qd,
                                                MBS_ModelPhysicalDofVector* qdd,
                                                MBS_ModelPhysicalDofVector* out) {
  if (tire == nullptr || out == nullptr) return;
  for (unsigned i = 0; i < numOfMeasures; ++i)
    measureValues[i] = measures[i]->evaluate(t, q, qd, qdd, nullptr);
  // The force goes into the translational rows as it is; the torque is first converted to the four
  // Euler-parameter components.
  evaluateTire(t, measureValues.data(), &forceVector, &torqueVector);
  Forms::addToPart(Forms::translationalData(out, bodyIndex), forceVector.data, 1.0, 3);
  Forms::addAxisMoment(bodyCommons, torqueVector, 1.0, &eulerParameterForce, out, bodyIndex);
}

void MBS_SingleRiBoTireForce::setTimeOfLastSuccessfulStep(double t) {
  // Telling the tyre about a finished step can change its inner state, so equal time and input no
  // longer prove that the kept results apply.
  jacobianHeld = tireHeld = false;
  if (tire != nullptr) tire->setTimeOfLastSuccessfulStep(t);
}

void MBS_SingleRiBoTireForce::updateMatricesForJacobian(double t, MBS_ModelPhysicalDofVector* q,
                                                        MBS_ModelPhysicalDofVector* qd,
                                                        MBS_ModelPhysicalDofVector* qdd) {
  // After a refused construction both lists are empty and nothing is updated.
  if (!Qe_qPieces.empty()) Qe_qPieces[0]->update(t, q, qd, qdd, nullptr);
  if (!Qe_qdPieces.empty()) Qe_qdPieces[0]->update(t, q, qd, qdd, nullptr);
}

void MBS_SingleRiBoTireForce::getForceResults(
    MBS_ModelPhysicalDofVector*, MBS_ModelPhysicalDofVector*, MBS_ModelPhysicalDofVector*,
    MBS_ModelConstraintDofVector*, MBM_DenseVector* pointOfApplication1, MBM_DenseVector* force1,
    MBM_DenseVector* referencePosition1, MBM_DenseVector* torque1,
    MBM_DenseVector* pointOfApplication2, MBM_DenseVector* force2,
    MBM_DenseVector* referencePosition2, MBM_DenseVector* torque2) {
  // Zeros go in first, so the outputs are defined without a tyre, and the reference position and
  // the whole second side stay zero with one.
  for (MBM_DenseVector* v : {pointOfApplication1, force1, referencePosition1, torque1,
                             pointOfApplication2, force2, referencePosition2, torque2})
    Forms::setVector3(v, nullptr);
  if (tire == nullptr) return;
  // The results come from the tyre's latest update; the state arguments are not used. The tyre
  // must therefore have been run at the wanted state before.
  tire->getForce(force1, true);
  tire->getContactPatchPosition(pointOfApplication1);
  tire->getTorque(torque1, true);
  // the patch position in model lengths, the patch torque in model torque units
  for (unsigned i = 0; i < 3; ++i) {
    // Lengths are divided by their factor and torques multiplied by theirs: a length factor of
    // 0.001 turns 0.35 into 350, a torque factor of 1000 turns 2.5 into 2500. The force is passed
    // on unscaled.
    if (pointOfApplication1 != nullptr && pointOfApplication1->size >= 3)
      pointOfApplication1->data[i] /= tireLengthFactor;
    if (torque1 != nullptr && torque1->size >= 3) torque1->data[i] *= tireTorqueFactor;
  }
}
