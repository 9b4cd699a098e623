#include "MBS_RigidBody_EulerP_PAI_Commons.h"

#include "MBS_Body.h"
#include "MBS_RigidBody_EulerP_PAI_Parameter.h"

namespace {

inline double& at(MBM_DenseMatrix& M, unsigned i, unsigned j) { return M.data[i + j * M.numRows]; }

}  // namespace

MBS_RigidBody_EulerP_PAI_Commons::MBS_RigidBody_EulerP_PAI_Commons(MBS_Body* body)
    : MBS_BodyCommons(body),
      JB(3, 4, 0.0),
      Jomega(3, 0.0),
      BTOmegaJ(4, 3, 0.0),
      isZeroMass(body != nullptr && body->getMass() == 0.0) {}

MBS_RigidBody_EulerP_PAI_Commons::~MBS_RigidBody_EulerP_PAI_Commons() = default;

void MBS_RigidBody_EulerP_PAI_Commons::update(MBS_BodyParameter* parameter, double t,
                                              MBS_ModelPhysicalDofVector* q,
                                              MBS_ModelPhysicalDofVector* qd,
                                              MBS_ModelPhysicalDofVector* qdd) {
  MBS_BodyCommons::update(parameter, t, q, qd, qdd);
  if (isZeroMass || parameter == nullptr) return;

  const MBM_DiagonalDenseMatrix& inertia =
      static_cast<MBS_RigidBody_EulerP_PAI_Parameter*>(parameter)->inertia;
  const double J[3] = {inertia.getValue(0, 0), inertia.getValue(1, 1), inertia.getValue(2, 2)};

  // JB = J*B, row i of B = 2*Gbar(e) scaled by J_i
  const double Brows[3][4] = {{-e1x2, e0x2, e3x2, -e2x2},
                              {-e2x2, -e3x2, e0x2, e1x2},
                              {-e3x2, e2x2, -e1x2, e0x2}};
  for (unsigned i = 0; i < 3; ++i)
    for (unsigned j = 0; j < 4; ++j) at(JB, i, j) = J[i] * Brows[i][j];

  // BTOmegaJ(i, j) = sum_k B(k, i)*Omega(k, j)*J_j
  // with Omega = [0, -w2, w1; w2, 0, -w0; -w1, w0, 0]
  const double* w = omegaBar.data;
  for (unsigned i = 0; i < 4; ++i) {
    at(BTOmegaJ, i, 0) = (Brows[1][i] * w[2] - Brows[2][i] * w[1]) * J[0];
    at(BTOmegaJ, i, 1) = (Brows[2][i] * w[0] - Brows[0][i] * w[2]) * J[1];
    at(BTOmegaJ, i, 2) = (Brows[0][i] * w[1] - Brows[1][i] * w[0]) * J[2];
  }

  // Jomega = J*omega
  if (body != nullptr && body->regardVelocityInertiaForcesInsideJacobian) {
    Jomega.data[0] = J[0] * w[0];
    Jomega.data[1] = J[1] * w[1];
    Jomega.data[2] = J[2] * w[2];
  }
}

void MBS_RigidBody_EulerP_PAI_Commons::updateForJacobian(MBS_BodyParameter* /*parameter*/,
                                                         double /*t*/,
                                                         MBS_ModelPhysicalDofVector* /*q*/,
                                                         MBS_ModelPhysicalDofVector* /*qd*/,
                                                         MBS_ModelPhysicalDofVector* /*qdd*/) {}
