#pragma once

#include <memory>
#include <string>
#include <vector>

#include "MBM_DenseStandAloneVector.h"
#include "MBS_SingleBodyForce.h"

class CC_ContactResultFileWriter;
class CC_ModalForceCalculator;
class IO_DataModelBlock;
class MBS_FleBo_JointForce_Qe_q;
class MBS_Model;

/// Contact and friction between the two sides of a lap joint inside one modally reduced
/// flexible body, from a folder of precomputed contact data ("FilesCreatedViaContactDefiner").
/// The forces are internal to the body and load only its modal coordinates: the calculator
/// gets q_modal / omega and its modal force f is added as f / omega. One Jacobian piece on the
/// body's modal-modal block, analytic for "NoFriction", "Coulomb" and unknown friction names,
/// by finite differences for "Dahl" and "Valanis".
///
/// Refused with an error text: a body that is not a flexible body, missing or malformed keys,
/// a data folder that cannot be read or whose mode count differs from the body's, a mode with
/// angular frequency 0.
class MBS_FleBo_JointForce : public MBS_SingleBodyForce {
 public:
  MBS_FleBo_JointForce(IO_DataModelBlock* block, MBS_Model* owner);
  ~MBS_FleBo_JointForce() override;
  std::string getClassName() const override { return "MBS_FleBo_JointForce"; }

  /// out.body.modal += f(q_modal / omega) / omega; t, qd and qdd are not used.
  void addExternalForces(double t, MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
                         MBS_ModelPhysicalDofVector* qdd, MBS_ModelPhysicalDofVector* out) override;
  /// The friction law keeps the slip of the latest evaluation as its history, so that the
  /// sides that slid during the step stay displaced.
  void setTimeOfLastSuccessfulStep(double t) override;
  bool isWrittenToForceResultFile() const override { return false; }

  /// the contact calculator; null when construction stopped before it
  std::unique_ptr<CC_ModalForceCalculator> calculator;
  /// the lap-joint result writer of the latest result-file manager, which owns it; null until
  /// one is made
  CC_ContactResultFileWriter* resultWriter;
  unsigned numOfModes;
  std::string contactModelName;
  std::string frictionModelName;
  std::vector<double> contactParameters;
  std::vector<double> frictionParameters;
  /// "OutputNormalGap", "OutputContactPressure", "OutputContactStatus",
  /// "OutputRelativeTangentialDisplacement" (twice: both directions), "OutputTangentialStress"
  std::vector<bool> outputFlags;
  bool isOutputRequested;
  /// of the latest evaluation, in the body's modal basis; allocated once
  MBM_DenseStandAloneVector modalForce;
  MBM_DenseStandAloneVector scaledModalCoordinates;
  /// angular frequency of each mode of the body, none zero
  MBM_DenseStandAloneVector modalAngularFrequencies;
  /// the one Jacobian piece, owned; null when construction failed
  MBS_FleBo_JointForce_Qe_q* jacobianPiece;
};
