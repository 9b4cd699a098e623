/*
 * Computes the Jacobian rows of the loaded body against the seven coordinates or velocities of one
 * column body. The chain rule through the measures first gives FX and TX, which are then mapped to
 * translational rows X and Euler parameter rows Y. If the column is the loaded body itself, at
 * coordinate level, the terms from its own rotation are added. X and Y are finally split into the
 * four blocks.
 */
#include "MBS_Single_RiBo_ExtSubForceObject_Qe_X.h"

#include "MBS_EulerParameterForms.h"
#include "MBS_ExtSubForceForms.h"
#include "MBS_Single_RiBo_ExtSubForceObject.h"

using Forms = MBS_ExtSubForceForms;
using EP = MBS_EulerParameterForms;

// The measure list is copied, so its length matches pieceMeasureValues for the life of the piece.
MBS_Single_RiBo_ExtSubForceObject_Qe_X::MBS_Single_RiBo_ExtSubForceObject_Qe_X(
    MBS_Body* columnBody, MBS_Single_RiBo_ExtSubForceObject* force, bool velocityLevel)
    : MBS_SingleBodyForce_Qe_X(columnBody, force),
      owningForce(force),
      pieceMeasures(force->measures),
      pieceMeasureValues(force->measures.size(), 0.0),
      measureRow(1, 7, 0.0),
      velocityLevel(velocityLevel) {}

MBS_Single_RiBo_ExtSubForceObject_Qe_X::~MBS_Single_RiBo_ExtSubForceObject_Qe_X() = default;

void MBS_Single_RiBo_ExtSubForceObject_Qe_X::updateForColumnBody(
    double t, MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
    MBS_ModelPhysicalDofVector* qdd, MBS_ModelConstraintDofVector* lambda, unsigned c) {
  MBS_Single_RiBo_ExtSubForceObject* f = owningForce;
  const double* e = Forms::rotationalData(q, f->bodyIndex);
  // The blocks keep their previous values in this case.
  if (e == nullptr) return;
  const double* u = f->localPointBody1.data;

  // FX, TX (3 x 7): dF/dx_c and dT/dx_c through the measures
  double FX[21], TX[21];
  Forms::chainRule(f->entries, 0, false, &f->subroutineId, pieceMeasures, &pieceMeasureValues,
                   velocityLevel, t, q, qd, qdd, lambda, c, &measureRow, FX, TX);

  // X (3 x 7): rows of r, Y (4 x 7): rows of e
  double X[21], Y[28], map[12], lever[12];
  if (f->bodyFixed) {
    double A[9];
    EP::rotationMatrix(e, A);
    Forms::product(A, 3, 3, FX, 7, X);
    Forms::bodyTorqueMap(e, map);
    Forms::bodyLever(e, u, lever);
  } else {
    for (unsigned i = 0; i < 21; ++i) X[i] = FX[i];
    Forms::globalTorqueMap(e, map);
    Forms::globalLever(e, u, lever);
  }
  // Y is uninitialised, so the torque part must be written before the force's lever part is added
  // to it.
  Forms::product(map, 4, 3, TX, 7, Y);
  Forms::addProduct(lever, 4, 3, FX, 7, Y);

  // the loads turn with the own body
  if (!velocityLevel && c == f->bodyIndex) {
    // Local F and T keep the force's own forceVector and torqueVector untouched.
    double F[3], T[3], K[16];
    double* values = Forms::valueData(&pieceMeasureValues);
    Forms::callVector(f->entries.forceEntry[0], &f->subroutineId, t, values, false, F);
    Forms::callVector(f->entries.torqueEntry[0], &f->subroutineId, t, values, false, T);
    if (f->bodyFixed) {
      // tr += D(e, F), rr += 2 S(T + u x F)
      double D[12];
      EP::rotatedVectorDerivative(e, F, D);
      // Storage is by columns: three translation columns of 3 rows fill X[0] to X[8], so the Euler
      // parameter columns start at 9. In Y, with 4 rows, they start at 12.
      for (unsigned i = 0; i < 12; ++i) X[9 + i] += D[i];
      // The moment about the body's reference point, in body axes: u = (1, 0, 0) and F = (0, 1, 0)
      // add (0, 0, 1) to T.
      const double M[3] = {T[0] + u[1] * F[2] - u[2] * F[1], T[1] + u[2] * F[0] - u[0] * F[2],
                           T[2] + u[0] * F[1] - u[1] * F[0]};
      EP::sMatrix(M, K);
      for (unsigned i = 0; i < 16; ++i) Y[12 + i] += 2.0 * K[i];
    } else {
      // rr += 2 T(T) + H(u, F)
      EP::tMatrix(T, K);
      for (unsigned i = 0; i < 16; ++i) Y[12 + i] += 2.0 * K[i];
      // K is reused, so the torque term has to be added before this call. H is already the full
      // derivative and takes no factor 2.
      EP::bilinearHessian(F, u, K);
      for (unsigned i = 0; i < 16; ++i) Y[12 + i] += K[i];
    }
  }
  Forms::setRigidBlocks(this, X, Y);
}
