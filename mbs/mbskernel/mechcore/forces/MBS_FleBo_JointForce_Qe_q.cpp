/*
 * Fills the modal-modal block of the joint force's Jacobian, either through the numerical
 * Jacobian, when the force has attached one, or from the calculator. The calculator's matrix
 * belongs to its latest force evaluation, so the analytic way needs addExternalForces at the same
 * coordinates first.
 */
#include "MBS_FleBo_JointForce_Qe_q.h"

#include "CC_ModalForceCalculator.h"
#include "MBM_DenseStandAloneMatrix.h"
#include "MBS_Body.h"
#include "MBS_FleBo_JointForce.h"
#include "MBS_NumJacPhysDof_SiBo_Force.h"

MBS_FleBo_JointForce_Qe_q::MBS_FleBo_JointForce_Qe_q(MBS_Body* body, MBS_FleBo_JointForce* force)
    : MBS_SingleBodyForce_Qe_X(body, force),
      jointForce(force),
      numOfModes(body != nullptr ? body->numFlexDof : 0) {
  // the force loads only the modal rows and depends only on the modal coordinates
  for (unsigned r = 0; r < 3; ++r)
    for (unsigned c = 0; c < 3; ++c)
      if (r != 2 || c != 2) deleteBlock(r, c);
}

MBS_FleBo_JointForce_Qe_q::~MBS_FleBo_JointForce_Qe_q() = default;

void MBS_FleBo_JointForce_Qe_q::update(double t, MBS_ModelPhysicalDofVector* q,
                                       MBS_ModelPhysicalDofVector* qd,
                                       MBS_ModelPhysicalDofVector* qdd,
                                       MBS_ModelConstraintDofVector* lambda) {
  MBM_DenseStandAloneMatrix* block = blocks[2][2];
  if (jointForce == nullptr || jointForce->calculator == nullptr || block == nullptr ||
      block->numRows != numOfModes || block->numCols != numOfModes)
    return;
  // The finite differences replace the analytic form completely, so no frequency scaling follows.
  if (numericalJacobian != nullptr) {
    numericalJacobian->computeJacobian(t, q, qd, qdd, lambda);
    return;
  }
  // J(r, c) = dF_r/dq_c of F = f(q / omega) / omega, f's Jacobian at the latest evaluation
  double* J = block->data;
  // The calculator gets only a bare pointer, so the columns must lie without gaps.
  const unsigned ld = block->getLeadingDimension();
  if (ld != numOfModes) return;
  jointForce->calculator->computeNormalJacobian(J);
  const double* omega = jointForce->modalAngularFrequencies.data;
  // One division comes from the scaled coordinate, one from the scaled force: with omega_r = 2 and
  // omega_c = 4, an entry of 16 becomes 2.
  for (unsigned c = 0; c < numOfModes; ++c)
    for (unsigned r = 0; r < numOfModes; ++r) J[r + c * ld] /= omega[r] * omega[c];
}
