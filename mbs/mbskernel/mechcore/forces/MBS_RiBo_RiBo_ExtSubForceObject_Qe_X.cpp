/*
 * Computes how one body's generalized plug-in force changes with the seven coordinates or
 * velocities of a column body. Each update first gets FX and TX through the measures, maps them to
 * the position rows X and the Euler parameter rows Y, and then adds the terms that come from the
 * rotations themselves. Global axes, body-1 axes with rows of body 1, and body-1 axes with rows of
 * body 2 are handled in three separate branches, and each ends by storing X and Y in the piece's
 * blocks.
 */
#include "MBS_RiBo_RiBo_ExtSubForceObject_Qe_X.h"

#include "MBS_EulerParameterForms.h"
#include "MBS_ExtSubForceForms.h"
#include "MBS_RiBo_RiBo_ExtSubForceObject.h"

using Forms = MBS_ExtSubForceForms;
using EP = MBS_EulerParameterForms;

MBS_RiBo_RiBo_ExtSubForceObject_Qe_X::MBS_RiBo_RiBo_ExtSubForceObject_Qe_X(
    MBS_Body* rowBody, MBS_Body* columnBody, MBS_RiBo_RiBo_ExtSubForceObject* force,
    bool rowOfBody1, bool velocityLevel)
    : MBS_BodyBodyForce_Qe_X(rowBody, columnBody, force),
      owningForce(force),
      pieceMeasures(force->measures),
      pieceMeasureValues(force->measures.size(), 0.0),
      measureRow(1, 7, 0.0),
      rowOfBody1(rowOfBody1),
      velocityLevel(velocityLevel) {}

MBS_RiBo_RiBo_ExtSubForceObject_Qe_X::~MBS_RiBo_RiBo_ExtSubForceObject_Qe_X() = default;

void MBS_RiBo_RiBo_ExtSubForceObject_Qe_X::updateForColumnBody(
    double t, MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
    MBS_ModelPhysicalDofVector* qdd, MBS_ModelConstraintDofVector* lambda, unsigned c) {
  MBS_RiBo_RiBo_ExtSubForceObject* f = owningForce;
  const unsigned n = rowOfBody1 ? 0 : 1;
  const unsigned R = rowOfBody1 ? f->body1Index : f->body2Index;
  const double* pR = Forms::rotationalData(q, R);
  const double* p1 = Forms::rotationalData(q, f->body1Index);
  // Nothing has been written yet, so the blocks keep the content of the previous update. Body 1's
  // rotation is required for the global-axes form as well.
  if (pR == nullptr || p1 == nullptr) return;
  const double* uR = rowOfBody1 ? f->localPointBody1.data : f->localPointBody2.data;
  const bool negate = n == 1 && f->usesCommonEntryPoints;

  // FX, TX (3 x 7): dF_n/dx_c and dT_n/dx_c through the measures
  double FX[21], TX[21];
  Forms::chainRule(f->entries, n, negate, &f->subroutineId, pieceMeasures, &pieceMeasureValues,
                   velocityLevel, t, q, qd, qdd, lambda, c, &measureRow, FX, TX);
  // The rotation matrices depend on coordinates but not on velocities, so both flags are false on
  // velocity level. For rows of body 1 the two flags are equal.
  const bool ownColumn = !velocityLevel && c == R;
  const bool body1Column = !velocityLevel && c == f->body1Index;
  double F[3] = {0.0, 0.0, 0.0}, T[3] = {0.0, 0.0, 0.0};
  // F and T enter only the direct terms, so other columns skip this plug-in call; a third body
  // that acts through a measure needs just FX and TX. The call follows chainRule because both work
  // on the same value buffer.
  if ((f->bodyFixed && body1Column) || ownColumn)
    f->evaluatePlugin(n, t, Forms::valueData(&pieceMeasureValues), F, T);

  // X (3 x 7): rows of r_n, Y (4 x 7): rows of p_n
  double X[21], Y[28], map[12], lever[12], K[16];
  if (!f->bodyFixed) {
    for (unsigned i = 0; i < 21; ++i) X[i] = FX[i];
    Forms::globalTorqueMap(pR, map);
    Forms::globalLever(pR, uR, lever);
    Forms::product(map, 4, 3, TX, 7, Y);
    Forms::addProduct(lever, 4, 3, FX, 7, Y);
    if (ownColumn) {
      // rr += 2 T(T_n) + H(u_n, F_n)
      EP::tMatrix(T, K);
      // The matrices are stored column by column: the first three columns of the 4 x 7 Y take
      // entries 0 to 11, so the four rotation columns start at 12. In the 3 x 7 X they start at 9.
      for (unsigned i = 0; i < 16; ++i) Y[12 + i] += 2.0 * K[i];
      EP::bilinearHessian(F, uR, K);
      for (unsigned i = 0; i < 16; ++i) Y[12 + i] += K[i];
    }
    Forms::setRigidBlocks(this, X, Y);
    return;
  }

  double A1[9];
  // A1 turns the vectors of both bodies, so the rows of body 2 depend on body 1's rotation even
  // when the plug-in's values are constant.
  EP::rotationMatrix(p1, A1);
  Forms::product(A1, 3, 3, FX, 7, X);
  if (rowOfBody1) {
    // [rt | rr] = 2 Gbar1^T TX + 2 Gbar1^T ũ1 FX
    Forms::bodyTorqueMap(p1, map);
    Forms::bodyLever(p1, uR, lever);
    Forms::product(map, 4, 3, TX, 7, Y);
    Forms::addProduct(lever, 4, 3, FX, 7, Y);
    if (ownColumn) {
      // tr += D(p1, F1), rr += 2 S(T1 + u1 x F1)
      double D[12];
      EP::rotatedVectorDerivative(p1, F, D);
      for (unsigned i = 0; i < 12; ++i) X[9 + i] += D[i];
      const double* u = uR;
      // The moment about body 1's reference point, in body-1 axes: T = 0, u = (1, 0, 0) and F =
      // (0, 2, 0) give M = (0, 0, 2).
      const double M[3] = {T[0] + u[1] * F[2] - u[2] * F[1], T[1] + u[2] * F[0] - u[0] * F[2],
                           T[2] + u[0] * F[1] - u[1] * F[0]};
      EP::sMatrix(M, K);
      for (unsigned i = 0; i < 16; ++i) Y[12 + i] += 2.0 * K[i];
    }
    Forms::setRigidBlocks(this, X, Y);
    return;
  }

  // row body 2: R2 = 2 G2^T A1, B2 = D(p2, u2)^T; [rt | rr] = R2 TX + B2 [tt | tr]
  double R2[12];
  Forms::globalTorqueMap(pR, map);
  Forms::product(map, 4, 3, A1, 3, R2);
  Forms::globalLever(pR, uR, lever);
  Forms::product(R2, 4, 3, TX, 7, Y);
  if (body1Column) {
    // tr += D(p1, F2) (before the lever rows, which then carry it), rr += 2 G2^T D(p1, T2)
    double D[12];
    EP::rotatedVectorDerivative(p1, F, D);
    for (unsigned i = 0; i < 12; ++i) X[9 + i] += D[i];
    EP::rotatedVectorDerivative(p1, T, D);
    Forms::addProduct(map, 4, 3, D, 4, Y + 12);
  }
  Forms::addProduct(lever, 4, 3, X, 7, Y);
  // A1 does not contain p2, so X gets no direct term here; only the torque map and the lever of
  // body 2 change with p2. Both need the vectors in global axes, hence the products with A1.
  if (ownColumn) {
    // rr += 2 T(A1 T2) + H(u2, A1 F2)
    double a[3], b[3];
    Forms::product(A1, 3, 3, T, 1, a);
    Forms::product(A1, 3, 3, F, 1, b);
    EP::tMatrix(a, K);
    for (unsigned i = 0; i < 16; ++i) Y[12 + i] += 2.0 * K[i];
    EP::bilinearHessian(b, uR, K);
    for (unsigned i = 0; i < 16; ++i) Y[12 + i] += K[i];
  }
  Forms::setRigidBlocks(this, X, Y);
}
