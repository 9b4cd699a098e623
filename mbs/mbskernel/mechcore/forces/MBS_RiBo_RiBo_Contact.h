#pragma once

#include <string>

#include "MBM_DenseStandAloneMatrix.h"
#include "MBM_DenseStandAloneVector.h"
#include "MBM_DenseVectorExternalField.h"
#include "MBS_BodyBodyForce.h"

class IO_DataModelBlock;
class MBS_Model;
class PCM_ContactInterface;

/// Contact between two rigid bodies whose surfaces are triangle meshes, evaluated by contactlib:
/// body 1 is its body E, body 2 its body F. Body 1 gets the contact force F and its torque
/// T_1, body 2 gets -F and T_2; torques load the Euler parameters with (2 G)^T T.
/// With "IsNumericJacobiRequired" the element owns eight pieces from contactlib's analytic
/// blocks: position pieces q_1x (1,1), (1,2), q_2x (2,1), (2,2), then the velocity pieces in
/// the same order; otherwise four null entries in each list.
class MBS_RiBo_RiBo_Contact : public MBS_BodyBodyForce {
 public:
  MBS_RiBo_RiBo_Contact(IO_DataModelBlock* block, MBS_Model* owner);
  std::string getClassName() const override { return "MBS_RiBo_RiBo_Contact"; }
  /// Deletes the pieces and releases the element's contact (its core contact and the surfaces
  /// no other contact uses); the other contacts of the process stay defined.
  ~MBS_RiBo_RiBo_Contact() override;

  void addExternalForces(double t, MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
                         MBS_ModelPhysicalDofVector* qdd, MBS_ModelPhysicalDofVector* out) override;
  /// The position pieces, then the velocity pieces, in list order.
  void updateMatricesForJacobian(double t, MBS_ModelPhysicalDofVector* q,
                                 MBS_ModelPhysicalDofVector* qd,
                                 MBS_ModelPhysicalDofVector* qdd) override;
  /// In contact: the weighted contact position, F, zero, T_1 for body 1; the position, -F,
  /// zero, T_2 for body 2. Out of contact (or after a failed evaluation) all zeros.
  void getForceResults(MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
                       MBS_ModelPhysicalDofVector* qdd, MBS_ModelConstraintDofVector* lambda,
                       MBM_DenseVector* pointOfApplication1, MBM_DenseVector* force1,
                       MBM_DenseVector* referencePosition1, MBM_DenseVector* torque1,
                       MBM_DenseVector* pointOfApplication2, MBM_DenseVector* force2,
                       MBM_DenseVector* referencePosition2, MBM_DenseVector* torque2) override;

  /// Whether the last evaluation succeeded and found contact.
  bool isInContact() const;
  /// A failed evaluation of contactlib (force or Jacobian), with its status: reported once per
  /// run of failures; out of contact until an evaluation succeeds.
  void evaluationFailed(int status);
  /// Copies of the two bodies' 7 coordinates and 7 rates of the last evaluation.
  void copyStates(MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd);

  /// the contactlib object; null until created
  PCM_ContactInterface* contact;
  char pathContactSurface1[1024];
  char pathContactSurface2[1024];
  char contactName[1024];
  double youngsModulus1, youngsModulus2, poissonsRatio1, poissonsRatio2;
  double layerThickness1, layerThickness2;
  double maxPenetration, dampingCompression, dampingExpansion, slidingFrictionCoeff;
  double depthOfDampingTransition, frictionRegularizationVelocity;
  int task;
  int modeOfDampingTransition;
  bool isNumericJacobiRequired;
  /// world poses of the frames the surface files are written in
  MBM_DenseStandAloneVector positionContactGraphics1, positionContactGraphics2;
  MBM_DenseStandAloneMatrix orientationContactGraphics1, orientationContactGraphics2;
  /// contactlib's result buffers
  MBM_DenseVectorExternalField contactForce, contactTorque1, contactTorque2, contactPosition;
  /// the generalized torque of one body
  MBM_DenseStandAloneVector eulerParameterForce;
  /// the bodies' states handed to contactlib
  double q1[7], q2[7], qd1[7], qd2[7];
  /// false after an evaluation that contactlib refused, until one succeeds
  bool lastEvaluationSucceeded;
};
