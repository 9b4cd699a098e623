#pragma once

#include <string>

#include "MBM_DiagonalDenseMatrix.h"
#include "MBS_BodyParameter.h"

/// Mass and principal moments of inertia J = diag(J1, J2, J3) of a rigid body.
class MBS_RigidBody_EulerP_PAI_Parameter : public MBS_BodyParameter {
 public:
  /// inertia: J1, J2, J3
  MBS_RigidBody_EulerP_PAI_Parameter(double mass, const double inertia[3]);

  std::string getClassName() const override { return "MBS_RigidBody_EulerP_PAI_Parameter"; }
  ~MBS_RigidBody_EulerP_PAI_Parameter() override;
  double getMass() const override { return mass; }
  /// J1, J2, J3, 0.0, 0.0, 0.0
  void getInertiaComponents(double out[6]) const override;

  double mass;
  /// J on the diagonal (3 x 3)
  MBM_DiagonalDenseMatrix inertia;
};
