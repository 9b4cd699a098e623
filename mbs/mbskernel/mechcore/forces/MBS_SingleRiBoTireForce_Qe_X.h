#pragma once

#include <string>

#include "MBM_DenseStandAloneVector.h"
#include "MBM_GeneralDenseMatrix.h"
#include "MBS_SingleBodyForce_Qe_X.h"

class MBS_SingleRiBoTireForce;

/// Jacobian piece of the tyre force on the wheel's own block, from the tyre's derivatives by
/// its inputs k (0-6: position and Euler parameters; 7-13: velocity and rates), or by central
/// differences where the tyre has none, taken to the wheel's coordinates through the
/// derivative rows of the internal measures:
///   [dF/dx; (2 G)^T dM/dx], and by q in addition d((2 G)^T M)/de at fixed M.
/// The differences take fixed absolute steps: 0.1 for lengths, 1.0 for velocities, 1e-6 for Euler
/// parameters and rates. The nominal input is the element's latest evaluation.
class MBS_SingleRiBoTireForce_Qe_X : public MBS_SingleBodyForce_Qe_X {
 public:
  std::string getClassName() const override { return "MBS_SingleRiBoTireForce_Qe_X"; }
  ~MBS_SingleRiBoTireForce_Qe_X() override;

  void update(double t, MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
              MBS_ModelPhysicalDofVector* qdd, MBS_ModelConstraintDofVector* lambda) override;

  MBS_SingleRiBoTireForce* tireForce;
  double pieceMeasureValues[14];
  double stepSizes[14];
  MBM_DenseStandAloneVector forceVector, torqueVector, forcePlus, torquePlus;
  /// 1 x 7 row of one measure; 3 x 7 force and torque derivatives
  MBM_GeneralDenseMatrix measureRow, forceDerivative, torqueDerivative;

 protected:
  MBS_SingleRiBoTireForce_Qe_X(MBS_Body* body, MBS_SingleRiBoTireForce* force, bool velocityLevel);

 private:
  bool velocityLevel;
};
