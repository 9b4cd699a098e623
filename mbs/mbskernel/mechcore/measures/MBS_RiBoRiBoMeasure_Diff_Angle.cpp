/*
 * Measures the angle of a vector fixed in the first body within a plane spanned by two vectors
 * fixed in the second, and counts full turns so the value can run beyond one revolution. The
 * constructor converts the global input vectors to body coordinates; globalVectors rotates them
 * back for each state. evaluate carries the branch history from call to call, so it must follow
 * the motion in order. The derivative methods work from the state they are given and share
 * angleRowNumerator, which keeps numerator and denominator apart for the quotient rule.
 */
#include "MBS_RiBoRiBoMeasure_Diff_Angle.h"

#include <cmath>

#include "IO_DataModelBlock.h"
#include "MBM_DenseMatrix.h"
#include "MBM_DenseStandAloneMatrix.h"
#include "MBS_Body.h"
#include "MBS_EulerParameterForms.h"
#include "MBS_MeasureForms.h"

namespace {

const double pi = 3.141592653589793;
// One counted turn adds this period to the principal angle.
const double twoPi = 6.283185307179586;

}  // namespace

MBS_RiBoRiBoMeasure_Diff_Angle::MBS_RiBoRiBoMeasure_Diff_Angle(IO_DataModelBlock* block,
                                                               MBS_Model* owner)
    : MBS_RiBoRiBoMeasure_Difference(block, owner),
      useInitialValueAsOffset(false),
      planeCoord2(0.0),
      planeCoord1(0.0),
      initialAngle(0.0),
      measureVecBody(3, 0.0),
      planeVec1Body(3, 0.0),
      planeVec2Body(3, 0.0),
      measureVecGlobal(3, 0.0),
      planeVec1Global(3, 0.0),
      planeVec2Global(3, 0.0),
      lastPrincipalAngle(0.0),
      lastPrincipalNonNegative(true),
      turnCount(0),
      branchMargin(0.7853981633974483),
      multiplier(0.0),
      planeNormal(3, 0.0) {
  // Without a block the vectors stay zero and the angle history keeps its defaults.
  if (block == nullptr) return;
  double measureVec[3] = {0.0, 0.0, 0.0};
  double plane1[3] = {0.0, 0.0, 0.0};
  double plane2[3] = {0.0, 0.0, 0.0};
  block->getValue("MeasureVec", measureVec, IO_DOUBLE_VECTOR_3);
  block->getValue("MeasurePlaneVec1", plane1, IO_DOUBLE_VECTOR_3);
  block->getValue("MeasurePlaneVec2", plane2, IO_DOUBLE_VECTOR_3);
  // One check after the three reads covers all the required vectors.
  if (block->isErrorOccured()) {
    appendErrorString(block->getErrorString());
    return;
  }
  // The key is optional; when it is absent the flag stays false and the absolute angle is
  // reported.
  if (block->hasKey("UseInitialValueAsOffset")) {
    block->getValue("UseInitialValueAsOffset", &useInitialValueAsOffset);
    if (block->isErrorOccured()) {
      appendErrorString(block->getErrorString());
      return;
    }
  }
  if (isErrorOccured() || !hasBothBodies()) return;

  // u = A1_0^T v, p1 = A2_0^T d1, p2 = A2_0^T d2
  const double* A10 = bodies[0]->A0.data;
  const double* A20 = bodies[1]->A0.data;
  // Body coordinates stay constant during the motion, so this conversion is needed once. Each
  // vector must use the frame of its own body, or relative rotation would not change the dot
  // products.
  MBS_MeasureForms::transposedTimes(A10, measureVec, measureVecBody.data);
  MBS_MeasureForms::transposedTimes(A20, plane1, planeVec1Body.data);
  MBS_MeasureForms::transposedTimes(A20, plane2, planeVec2Body.data);

  // theta0 = atan2(s0, c0) at the initial frames
  MBS_MeasureForms::times(A10, measureVecBody.data, measureVecGlobal.data);
  MBS_MeasureForms::times(A20, planeVec1Body.data, planeVec1Global.data);
  MBS_MeasureForms::times(A20, planeVec2Body.data, planeVec2Global.data);
  planeCoord1 = MBS_MeasureForms::dot(measureVecGlobal.data, planeVec1Global.data);
  planeCoord2 = MBS_MeasureForms::dot(measureVecGlobal.data, planeVec2Global.data);
  // The second plane vector supplies the sine and the first the cosine. Dot products (0, 1) with
  // the first and second vector give pi/2, and (0, -1) give -pi/2. A common scale cancels, so the
  // measured vector need not have unit length.
  initialAngle = std::atan2(planeCoord2, planeCoord1);
  lastPrincipalAngle = initialAngle;
  // The flag starts as true, so just the negative case needs setting. It must match
  // lastPrincipalAngle before the first evaluate compares against both.
  if (initialAngle < 0.0) lastPrincipalNonNegative = false;
  if (!useInitialValueAsOffset) value = initialAngle;
}

MBS_RiBoRiBoMeasure_Diff_Angle::~MBS_RiBoRiBoMeasure_Diff_Angle() = default;

// Writes to caller-supplied arrays, which lets evaluate refresh the members while the derivative
// methods use locals. On false the three vectors have not been written.
bool MBS_RiBoRiBoMeasure_Diff_Angle::globalVectors(MBS_ModelPhysicalDofVector* q, const double** E1,
                                                   const double** E2, double* g1, double* g2,
                                                   double* g3) const {
  if (!hasBothBodies()) return false;
  *E1 = rotationalData(q, bodies[0]->bodyIndex);
  *E2 = rotationalData(q, bodies[1]->bodyIndex);
  if (*E1 == nullptr || *E2 == nullptr) return false;
  // g1 = A1 u, g2 = A2 p1, g3 = A2 p2
  MBS_MeasureForms::rotate(*E1, measureVecBody.data, g1);
  MBS_MeasureForms::rotate(*E2, planeVec1Body.data, g2);
  MBS_MeasureForms::rotate(*E2, planeVec2Body.data, g3);
  return true;
}

double MBS_RiBoRiBoMeasure_Diff_Angle::evaluate(double, MBS_ModelPhysicalDofVector* q,
                                                MBS_ModelPhysicalDofVector*,
                                                MBS_ModelPhysicalDofVector*,
                                                MBS_ModelConstraintDofVector*) {
  const double *E1 = nullptr, *E2 = nullptr;
  // If a body or its rotational data is missing, the previous value is returned and the turn
  // history is left alone.
  if (!globalVectors(q, &E1, &E2, measureVecGlobal.data, planeVec1Global.data,
                     planeVec2Global.data))
    return value;
  planeCoord1 = MBS_MeasureForms::dot(measureVecGlobal.data, planeVec1Global.data);
  planeCoord2 = MBS_MeasureForms::dot(measureVecGlobal.data, planeVec2Global.data);
  // a = atan2(s, c) in (-pi, pi]
  const double a = std::atan2(planeCoord2, planeCoord1);

  // a sign change of a is a turn unless a moved by at most pi - margin
  MBS_MeasureForms::countBranchCrossing(a, pi - branchMargin, &lastPrincipalAngle,
                                        &lastPrincipalNonNegative, &turnCount);

  // With the default margin the limit is about 2.356. A step from 3.0 to -3.0 moves a by 6.0 and
  // counts as a turn, while 0.1 to -0.1 moves it by 0.2 and does not. With turnCount 1 and a =
  // -3.0 the value is about 3.283, which continues smoothly from 3.0.
  value = turnCount * twoPi + a;
  // Subtracted after the turns are added, so the initial position with no turns reads zero while
  // the branch history still works on the raw angle.
  if (useInitialValueAsOffset) value -= initialAngle;
  return value;
}

// Turn count and offset are constants under differentiation, so the row is that of atan2 alone. It
// does not touch the branch history and can be requested without advancing it.
void MBS_RiBoRiBoMeasure_Diff_Angle::getMeasure_q(double, MBS_ModelPhysicalDofVector* q,
                                                  MBS_ModelPhysicalDofVector*,
                                                  MBS_ModelPhysicalDofVector*,
                                                  MBS_ModelConstraintDofVector*, unsigned bodyIndex,
                                                  MBM_DenseMatrix* out) {
  const int k = MBS_MeasureForms::bodyNumber(bodies, bodyIndex);
  if (!beginRow(k != 0, out, 7)) return;
  const double *E1 = nullptr, *E2 = nullptr;
  double g1[3], g2[3], g3[3], row[4], gradRho[4];
  if (!globalVectors(q, &E1, &E2, g1, g2, g3)) return;
  if (k == 1) MBS_MeasureForms::cross(g2, g3, planeNormal.data);
  const double rho = angleRowNumerator(k, E1, E2, g1, g2, g3, row, gradRho);
  // Entries 0 to 2 belong to translation, on which the angle does not depend; the four Euler
  // parameters start at index 3.
  for (unsigned i = 0; i < 4; ++i) setRowEntry(out, 3 + i, row[i] / rho);
}

// Uses d atan2(s, c) = (c ds - s dc) / (c^2 + s^2) but returns the denominator instead of
// dividing, since the second-order methods differentiate both parts. For c = 3, s = 4, dc = 1, ds
// = 2 the numerator is 2, gradRho is 22 and 25 is returned.
double MBS_RiBoRiBoMeasure_Diff_Angle::angleRowNumerator(int k, const double* E1, const double* E2,
                                                         const double* g1, const double* g2,
                                                         const double* g3, double* numerator,
                                                         double* gradRho) const {
  const double c = MBS_MeasureForms::dot(g1, g2);
  const double s = MBS_MeasureForms::dot(g1, g3);
  // numerator = c ds/dE - s dc/dE, d(c^2 + s^2)/dE = 2 (c dc/dE + s ds/dE) for body k
  double dc[4], ds[4];
  // Body 1 moves g1 alone and body 2 moves g2 and g3, so the vector of the body held fixed becomes
  // the weight. Any k other than 1 is taken as body 2.
  if (k == 1) {
    MBS_MeasureForms::pointJacobianTransposedTimes(E1, measureVecBody.data, g2, dc);
    MBS_MeasureForms::pointJacobianTransposedTimes(E1, measureVecBody.data, g3, ds);
  } else {
    MBS_MeasureForms::pointJacobianTransposedTimes(E2, planeVec1Body.data, g1, dc);
    MBS_MeasureForms::pointJacobianTransposedTimes(E2, planeVec2Body.data, g1, ds);
  }
  for (unsigned i = 0; i < 4; ++i) {
    numerator[i] = c * ds[i] - s * dc[i];
    gradRho[i] = 2.0 * (c * dc[i] + s * ds[i]);
  }
  return c * c + s * s;
}

// The time rate of the row equals the derivative of the angle's rate by the same parameters, as
// the order of differentiation can be swapped. The method therefore differentiates N / rho, with N
// = c sd - s cd.
void MBS_RiBoRiBoMeasure_Diff_Angle::getMeasure_qdT(double, MBS_ModelPhysicalDofVector* q,
                                                    MBS_ModelPhysicalDofVector* qd,
                                                    MBS_ModelPhysicalDofVector*,
                                                    MBS_ModelConstraintDofVector*,
                                                    unsigned bodyIndex, MBM_DenseMatrix* out) {
  const int k = MBS_MeasureForms::bodyNumber(bodies, bodyIndex);
  if (!beginRow(k != 0, out, 7)) return;
  const double *E1 = nullptr, *E2 = nullptr;
  double g1[3], g2[3], g3[3];
  if (!globalVectors(q, &E1, &E2, g1, g2, g3)) return;
  // Both bodies' rates are needed even for a single body's row, because c and s depend on both
  // orientations.
  const double* Ed1 = rotationalData(qd, bodies[0]->bodyIndex);
  const double* Ed2 = rotationalData(qd, bodies[1]->bodyIndex);
  if (Ed1 == nullptr || Ed2 == nullptr) return;
  const double* u = measureVecBody.data;
  const double* p1 = planeVec1Body.data;
  const double* p2 = planeVec2Body.data;
  double J1[12], Ja[12], Jb[12];
  MBS_EulerParameterForms::rotatedVectorDerivative(E1, u, J1);
  MBS_EulerParameterForms::rotatedVectorDerivative(E2, p1, Ja);
  MBS_EulerParameterForms::rotatedVectorDerivative(E2, p2, Jb);
  // rates: g1d = J1 Ed1, g2d = Ja Ed2, g3d = Jb Ed2; cd = g1d.g2 + g1.g2d, sd = g1d.g3 + g1.g3d
  double g1d[3], g2d[3], g3d[3];
  MBS_MeasureForms::jacobianTimes(J1, Ed1, g1d);
  MBS_MeasureForms::jacobianTimes(Ja, Ed2, g2d);
  MBS_MeasureForms::jacobianTimes(Jb, Ed2, g3d);
  const double c = MBS_MeasureForms::dot(g1, g2);
  const double s = MBS_MeasureForms::dot(g1, g3);
  const double cd = MBS_MeasureForms::dot(g1d, g2) + MBS_MeasureForms::dot(g1, g2d);
  const double sd = MBS_MeasureForms::dot(g1d, g3) + MBS_MeasureForms::dot(g1, g3d);

  double row[4];
  if (k == 1) {
    // J(Ed1, u)^T (c g3 - s g2) + J1^T (sd g2 - cd g3 + c g3d - s g2d)
    double w1[3], w2[3], r1[4], r2[4];
    // w1 gathers the terms in which E1 acts through g1d, and w2 those in which it acts through g1.
    // g2d and g3d belong to body 2 and count as constants here.
    for (unsigned i = 0; i < 3; ++i) {
      w1[i] = c * g3[i] - s * g2[i];
      w2[i] = sd * g2[i] - cd * g3[i] + c * g3d[i] - s * g2d[i];
    }
    MBS_MeasureForms::pointJacobianTransposedTimes(Ed1, u, w1, r1);
    MBS_MeasureForms::jacobianTransposedTimes(J1, w2, r2);
    for (unsigned i = 0; i < 4; ++i) row[i] = r1[i] + r2[i];
  } else {
    // Ja^T (sd g1 - s g1d) + Jb^T (c g1d - cd g1) + c J(Ed2, p2)^T g1 - s J(Ed2, p1)^T g1
    double wa[3], wb[3], ra[4], rb[4], rda[4], rdb[4];
    // Now g1 and g1d are constant, while E2 acts through g2, g3 and their rates. The plane vectors
    // have different Jacobians, so their weights cannot be merged into one.
    for (unsigned i = 0; i < 3; ++i) {
      wa[i] = sd * g1[i] - s * g1d[i];
      wb[i] = c * g1d[i] - cd * g1[i];
    }
    MBS_MeasureForms::jacobianTransposedTimes(Ja, wa, ra);
    MBS_MeasureForms::jacobianTransposedTimes(Jb, wb, rb);
    MBS_MeasureForms::pointJacobianTransposedTimes(Ed2, p1, g1, rda);
    MBS_MeasureForms::pointJacobianTransposedTimes(Ed2, p2, g1, rdb);
    for (unsigned i = 0; i < 4; ++i) row[i] = ra[i] + rb[i] + c * rdb[i] - s * rda[i];
  }
  // row = dN/dE for N = c sd - s cd; the rate of the angle is N / rho
  double numerator[4], gradRho[4], rate[4];
  const double rho = angleRowNumerator(k, E1, E2, g1, g2, g3, numerator, gradRho);
  const double N = c * sd - s * cd;
  // rho varies with E as well, so dividing row by rho alone would lose the term -N gradRho /
  // rho^2.
  MBS_MeasureForms::quotientDerivative(row, &N, gradRho, rho, 1, 4, rate);
  for (unsigned i = 0; i < 4; ++i) setRowEntry(out, 3 + i, rate[i]);
}

// Builds the multiplier-weighted second derivative for one pair of bodies, with the row body
// giving the first differentiation and the column body the second. Only the rotational block
// blocks[4] is written, as translations do not enter the angle.
void MBS_RiBoRiBoMeasure_Diff_Angle::getMeasure_qTLe_q(
    double, MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector*, MBS_ModelPhysicalDofVector*,
    MBS_ModelConstraintDofVector* lambda, unsigned constraintIndex,
    MBM_DenseStandAloneMatrix** blocks, unsigned rowBodyIndex, unsigned colBodyIndex) {
  const int a = MBS_MeasureForms::bodyNumber(bodies, rowBodyIndex);
  const int b = MBS_MeasureForms::bodyNumber(bodies, colBodyIndex);
  // A body outside this measure contributes nothing, and the target must hold 4 by 4 entries
  // before any work is done.
  if (a == 0 || b == 0 || blocks == nullptr || !blockFits(blocks[4], 4, 4)) return;
  const double *E1 = nullptr, *E2 = nullptr;
  double g1[3], g2[3], g3[3];
  if (!globalVectors(q, &E1, &E2, g1, g2, g3)) return;
  multiplier = firstMultiplier(lambda, constraintIndex);
  const double l = multiplier;
  const double* u = measureVecBody.data;
  const double* p1 = planeVec1Body.data;
  const double* p2 = planeVec2Body.data;
  double J1[12], Ja[12], Jb[12];
  MBS_EulerParameterForms::rotatedVectorDerivative(E1, u, J1);
  MBS_EulerParameterForms::rotatedVectorDerivative(E2, p1, Ja);
  MBS_EulerParameterForms::rotatedVectorDerivative(E2, p2, Jb);
  const double c = MBS_MeasureForms::dot(g1, g2);
  const double s = MBS_MeasureForms::dot(g1, g3);
  // dc = Ja^T g1 = dc/dE2, ds = Jb^T g1 = ds/dE2
  double dc[4], ds[4];
  MBS_MeasureForms::jacobianTransposedTimes(Ja, g1, dc);
  MBS_MeasureForms::jacobianTransposedTimes(Jb, g1, ds);

  // Stored by columns: R[i + 4 * j] is numerator entry i of body a differentiated by parameter j
  // of body b.
  double R[16];
  if (a == 1 && b == 1) {
    // J1^T [n]x J1 + S(u, n x g1)
    double n[3], w[3], S[16];
    // Since c g3 - s g2 = (g2 x g3) x g1, body 1's numerator is J1^T (n x g1). With body 2 held
    // fixed n is constant, leaving one term from g1 and one from J1.
    MBS_MeasureForms::cross(g2, g3, n);
    MBS_MeasureForms::cross(n, g1, w);
    MBS_MeasureForms::secondDerivative(u, w, S);
    for (unsigned j = 0; j < 4; ++j) {
      double nJ[3], col[4];
      MBS_MeasureForms::cross(n, J1 + 3 * j, nJ);
      MBS_MeasureForms::jacobianTransposedTimes(J1, nJ, col);
      for (unsigned i = 0; i < 4; ++i) R[i + 4 * j] = col[i] + S[i + 4 * j];
    }
  } else if (a == 1) {
    // J1^T (c Jb - s Ja + g3 dc^T - g2 ds^T), the last factor d(n x g1)/dE2
    for (unsigned j = 0; j < 4; ++j) {
      // M is column j of d(c g3 - s g2)/dE2. J1 can stay outside because it does not depend on
      // body 2.
      double M[3], col[4];
      for (unsigned m = 0; m < 3; ++m)
        M[m] = c * Jb[m + 3 * j] - s * Ja[m + 3 * j] + g3[m] * dc[j] - g2[m] * ds[j];
      MBS_MeasureForms::jacobianTransposedTimes(J1, M, col);
      for (unsigned i = 0; i < 4; ++i) R[i + 4 * j] = col[i];
    }
  } else if (b == 1) {
    // (c Jb^T - s Ja^T + ds g2^T - dc g3^T) J1
    for (unsigned j = 0; j < 4; ++j) {
      // This is not the transpose of the previous case: the terms with dc and ds have opposite
      // signs. The two blocks become transposes of each other only after the quotient rule below,
      // so neither can be copied from the other at this stage.
      const double* J1j = J1 + 3 * j;
      double cbj[4], caj[4];
      MBS_MeasureForms::jacobianTransposedTimes(Jb, J1j, cbj);
      MBS_MeasureForms::jacobianTransposedTimes(Ja, J1j, caj);
      const double g2J = MBS_MeasureForms::dot(g2, J1j);
      const double g3J = MBS_MeasureForms::dot(g3, J1j);
      for (unsigned i = 0; i < 4; ++i)
        R[i + 4 * j] = c * cbj[i] - s * caj[i] + ds[i] * g2J - dc[i] * g3J;
    }
  } else {
    // ds dc^T - dc ds^T - s S(p1, g1) + c S(p2, g1)
    double S1[16], S2[16];
    // The S terms come from the curvature of the rotated plane vectors, and the outer products
    // from differentiating the factors c and s.
    MBS_MeasureForms::secondDerivative(p1, g1, S1);
    MBS_MeasureForms::secondDerivative(p2, g1, S2);
    for (unsigned j = 0; j < 4; ++j)
      for (unsigned i = 0; i < 4; ++i)
        R[i + 4 * j] = ds[i] * dc[j] - dc[i] * ds[j] - s * S1[i + 4 * j] + c * S2[i + 4 * j];
  }
  // R is d(numerator_a)/dE_b; the row is numerator_a / rho
  double numerator[4], gradRho[4], unused[4], quotient[16];
  // The numerator must come from the row body and gradRho from the column body, hence two calls
  // with the other output discarded. rho is the same for both, since c and s do not depend on k.
  const double rho = angleRowNumerator(a, E1, E2, g1, g2, g3, numerator, unused);
  angleRowNumerator(b, E1, E2, g1, g2, g3, unused, gradRho);
  MBS_MeasureForms::quotientDerivative(R, numerator, gradRho, rho, 4, 4, quotient);
  // The multiplier is applied here once, so R and the quotient stay unweighted.
  MBS_MeasureForms::setBlock(blocks[4], 4, 4, quotient, l);
}

// Clears the count but keeps the last principal angle and its sign, so the next evaluate still
// compares with the latest position. The stored value changes at that evaluate: without an offset,
// one turn plus 0.5 then reads 0.5 if the angle has not moved.
void MBS_RiBoRiBoMeasure_Diff_Angle::resetTurnCounter() { turnCount = 0; }
