/*
 * Assembles the body's kinematic solver block from the current position and orientation. The
 * constructor keeps a pointer to the body's actor list, not a copy, so each update sees the list
 * as it then stands. An update clears the four blocks, sets the diagonal regularisation and then
 * sums one contribution per active actor, leaving the intermediate products in that actor.
 */
#include "MBS_RigidBody_EulerP_PAI_ABar4KinSolver.h"

#include "MBM_DenseSubVector.h"
#include "MBS_Actor.h"
#include "MBS_Body.h"
#include "MBS_EulerParameterForms.h"
#include "MBS_ModelPhysicalDofVector.h"

// The block room is the first base class, so its memory exists before the matrix base makes the
// blocks in it: 9 + 12 + 12 + 16 = 49 values.
MBS_RigidBody_EulerP_PAI_ABar4KinSolver::MBS_RigidBody_EulerP_PAI_ABar4KinSolver(MBS_Body* body)
    : MBS_RigidBody_EulerP_PAI_Matrix(body, allBlocks, blockRoom(), blockRoomBytes),
      actors(body ? &body->actors : nullptr) {}

MBS_RigidBody_EulerP_PAI_ABar4KinSolver::~MBS_RigidBody_EulerP_PAI_ABar4KinSolver() = default;

void MBS_RigidBody_EulerP_PAI_ABar4KinSolver::update(double /*t*/, MBS_ModelPhysicalDofVector* q,
                                                     MBS_ModelPhysicalDofVector* /*qd*/,
                                                     MBS_ModelPhysicalDofVector* /*qdd*/,
                                                     MBS_ModelConstraintDofVector* /*lambda*/) {
  MBM_DenseStandAloneMatrix* TT = blocks[0][0];
  MBM_DenseStandAloneMatrix* TR = blocks[0][1];
  MBM_DenseStandAloneMatrix* RT = blocks[1][0];
  MBM_DenseStandAloneMatrix* RR = blocks[1][1];
  if (!TT || !TR || !RT || !RR || !q) return;
  for (MBM_DenseStandAloneMatrix* block : {TT, TR, RT, RR})
    for (unsigned k = 0; k < block->numRows * block->numCols; ++k) block->data[k] = 0.0;

  // regularisation diag(a_t I3, a_r I4) from the first actor of the body
  double scaleT = 1.0, scaleR = 1.0;
  // The front actor supplies both scales even when it is inactive.
  if (actors && !actors->empty() && actors->front()) {
    scaleT = actors->front()->scaleA_t;
    scaleR = actors->front()->scaleA_r;
  }
  // Assigned, not added, so this has to stay between the clearing and the actor sums. The
  // column-major diagonals sit at 0, 4, 8 (3 x 3) and 0, 5, 10, 15 (4 x 4).
  for (unsigned i = 0; i < 3; ++i) TT->data[4 * i] = scaleT;
  for (unsigned i = 0; i < 4; ++i) RR->data[5 * i] = scaleR;
  if (!actors) return;

  const double* r = q->translationalViews[bodyIndex]->data;
  const double* e = q->rotationalViews[bodyIndex]->data;
  for (MBS_Actor* actor : *actors) {
    if (!actor || !actor->active) continue;
    double* u = actor->actingPoint;
    // Runs at the actor's first update while active, with that update's r and e; a second pass
    // would transform body coordinates again.
    if (!actor->actingPointConverted) {
      // u = A(e)^T (p - r), kept in body coordinates from now on
      double A[9];
      MBS_EulerParameterForms::rotationMatrix(e, A);
      // d is complete before u is overwritten, since u holds both p and the result.
      const double d[3] = {u[0] - r[0], u[1] - r[1], u[2] - r[2]};
      for (unsigned j = 0; j < 3; ++j)
        u[j] = A[3 * j] * d[0] + A[3 * j + 1] * d[1] + A[3 * j + 2] * d[2];
      actor->actingPointConverted = true;
    }
    // B_u = d(A(e) u)/de
    double* Bu = actor->Bu.data;
    MBS_EulerParameterForms::rotatedVectorDerivative(e, u, Bu);
    const double W[3] = {actor->scaleBMatrix.getValue(0, 0), actor->scaleBMatrix.getValue(1, 1),
                         actor->scaleBMatrix.getValue(2, 2)};
    double* WBu = actor->WBu.data;
    double* WBuTBu = actor->WBuTBu.data;
    // (T,T) += W
    for (unsigned i = 0; i < 3; ++i) TT->data[4 * i] += W[i];
    // W B_u; (T,R) += W B_u; (R,T) += (W B_u)^T
    for (unsigned l = 0; l < 4; ++l) {
      for (unsigned i = 0; i < 3; ++i) {
        WBu[i + 3 * l] = W[i] * Bu[i + 3 * l];
        TR->data[i + 3 * l] += WBu[i + 3 * l];
        // Transposed index: entry (2,1) of (T,R) at 2 + 3*1 = 5 goes to (1,2) of (R,T) at 1 + 4*2
        // = 9.
        RT->data[l + 4 * i] += WBu[i + 3 * l];
      }
    }
    // (R,R) += (W B_u)^T B_u
    for (unsigned l = 0; l < 4; ++l) {
      for (unsigned k = 0; k < 4; ++k) {
        WBuTBu[k + 4 * l] = WBu[3 * k] * Bu[3 * l] + WBu[3 * k + 1] * Bu[3 * l + 1] +
                            WBu[3 * k + 2] * Bu[3 * l + 2];
        RR->data[k + 4 * l] += WBuTBu[k + 4 * l];
      }
    }
  }
}
