#include "MBS_RigidBody_EulerP_PAI_Parameter.h"

MBS_RigidBody_EulerP_PAI_Parameter::MBS_RigidBody_EulerP_PAI_Parameter(double mass,
                                                                       const double inertia[3])
    : mass(mass), inertia(3, 0.0) {
  for (unsigned i = 0; i < 3; ++i) this->inertia.setValue(i, i, inertia[i]);
}

MBS_RigidBody_EulerP_PAI_Parameter::~MBS_RigidBody_EulerP_PAI_Parameter() = default;

void MBS_RigidBody_EulerP_PAI_Parameter::getInertiaComponents(double out[6]) const {
  // Ixx, Iyy, Izz, then the products of inertia, which vanish in principal axes
  for (unsigned i = 0; i < 3; ++i) out[i] = inertia.getValue(i, i);
  out[3] = 0.0;
  out[4] = 0.0;
  out[5] = 0.0;
}
