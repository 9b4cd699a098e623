/*
 * Tracks the angle of a body-fixed vector in a plane and supplies its first and second
 * derivatives. The constructor takes the vector into body coordinates and seeds the branch state;
 * evaluate rotates it by the Euler parameters in q, takes the one-argument arctangent and adds
 * counted half turns. The result therefore depends on the preceding evaluations, which must follow
 * the motion in small steps. The derivative methods share angleRowNumerator and leave the counter
 * untouched, since half turns and offset are constants that drop out.
 */
#include "MBS_RefFrameMeasureRiBo_Angle.h"

#include <cmath>

#include "IO_DataModelBlock.h"
#include "MBM_DenseMatrix.h"
#include "MBM_DenseStandAloneMatrix.h"
#include "MBS_Body.h"
#include "MBS_EulerParameterForms.h"
#include "MBS_MeasureForms.h"

namespace {

const double pi = 3.141592653589793;

}  // namespace

MBS_RefFrameMeasureRiBo_Angle::MBS_RefFrameMeasureRiBo_Angle(IO_DataModelBlock* block,
                                                             MBS_Model* owner)
    : MBS_RefFrameMeasureRiBo(block, owner),
      useInitialValueAsOffset(false),
      planeCoord2(0.0),
      planeCoord1(0.0),
      initialAngle(0.0),
      measureVecBody(3, 0.0),
      planeVec1(3, 0.0),
      planeVec2(3, 0.0),
      measureVecGlobal(3, 0.0),
      planeNormal(3, 0.0),
      lastPrincipalAngle(0.0),
      lastPrincipalNonNegative(true),
      halfTurnCount(0),
      branchMargin(0.7853981633974483) {
  if (block == nullptr) return;
  double measureVec[3] = {0.0, 0.0, 0.0};
  block->getValue("MeasureVec", measureVec, IO_DOUBLE_VECTOR_3);
  block->getValue("MeasurePlaneVec1", planeVec1.data, IO_DOUBLE_VECTOR_3);
  block->getValue("MeasurePlaneVec2", planeVec2.data, IO_DOUBLE_VECTOR_3);
  if (block->isErrorOccured()) {
    appendErrorString(block->getErrorString());
  } else if (block->hasKey("UseInitialValueAsOffset")) {
    // an unreadable flag leaves the offset off and is not reported
    block->getValue("UseInitialValueAsOffset", &useInitialValueAsOffset);
  }
  if (isErrorOccured() || body() == nullptr) return;

  // u = A0^T v, n = d1 x d2, a = A0 u
  const double* A0 = body()->A0.data;
  MBS_MeasureForms::transposedTimes(A0, measureVec, measureVecBody.data);
  MBS_MeasureForms::cross(planeVec1.data, planeVec2.data, planeNormal.data);
  MBS_MeasureForms::times(A0, measureVecBody.data, measureVecGlobal.data);
  planeCoord1 = MBS_MeasureForms::dot(measureVecGlobal.data, planeVec1.data);
  planeCoord2 = MBS_MeasureForms::dot(measureVecGlobal.data, planeVec2.data);
  // theta0 = atan(y0 / x0), in (-pi/2, pi/2)
  initialAngle = std::atan(planeCoord2 / planeCoord1);
  // The initial angle is the reference for the first evaluate. With a seed of -0.3 the sign flag
  // must be false, or that call could see a sign change that never happened.
  lastPrincipalAngle = initialAngle;
  if (initialAngle < 0.0) lastPrincipalNonNegative = false;
  if (!useInitialValueAsOffset) value = initialAngle;
}

MBS_RefFrameMeasureRiBo_Angle::~MBS_RefFrameMeasureRiBo_Angle() = default;

void MBS_RefFrameMeasureRiBo_Angle::measureVectorAndLever(const double* e, double* a,
                                                          double* w) const {
  MBS_MeasureForms::rotate(e, measureVecBody.data, a);
  // w = n x a = x d2 - y d1
  MBS_MeasureForms::cross(planeNormal.data, a, w);
}

double MBS_RefFrameMeasureRiBo_Angle::evaluate(double, MBS_ModelPhysicalDofVector* q,
                                               MBS_ModelPhysicalDofVector*,
                                               MBS_ModelPhysicalDofVector*,
                                               MBS_ModelConstraintDofVector*) {
  unsigned b = 0;
  if (!bodyIndexOf(&b)) return value;
  const double* e = rotationalData(q, b);
  // Without Euler parameters neither the value nor the branch state changes.
  if (e == nullptr) return value;
  MBS_MeasureForms::rotate(e, measureVecBody.data, measureVecGlobal.data);
  planeCoord1 = MBS_MeasureForms::dot(measureVecGlobal.data, planeVec1.data);
  planeCoord2 = MBS_MeasureForms::dot(measureVecGlobal.data, planeVec2.data);
  // c = atan(y / x), one-argument: the counter below counts half turns
  const double c = std::atan(planeCoord2 / planeCoord1);

  // a sign change of c is a branch crossing unless c moved by at most pi - margin
  MBS_MeasureForms::countBranchCrossing(c, pi - branchMargin, &lastPrincipalAngle,
                                        &lastPrincipalNonNegative, &halfTurnCount);

  // With a count of 1 and c = -1.4 the sum is 3.142 - 1.4 = 1.742, a steady continuation of an
  // earlier 1.4.
  value = halfTurnCount * pi + c;
  if (useInitialValueAsOffset) value -= initialAngle;
  return value;
}

void MBS_RefFrameMeasureRiBo_Angle::getMeasure_q(double, MBS_ModelPhysicalDofVector* q,
                                                 MBS_ModelPhysicalDofVector*,
                                                 MBS_ModelPhysicalDofVector*,
                                                 MBS_ModelConstraintDofVector*, unsigned bodyIndex,
                                                 MBM_DenseMatrix* out) {
  if (!beginOwnRow(bodyIndex, out)) return;
  const double* e = rotationalData(q, bodyIndex);
  if (e == nullptr) return;
  double J[12], row[4], gradRho[4];
  // Dividing by rho makes the row independent of the length of a: doubling a makes numerator and
  // rho both four times as large.
  const double rho = angleRowNumerator(e, J, row, gradRho);
  // dm/de = J(e, u)^T (n x a) / (x^2 + y^2)
  for (unsigned k = 0; k < 4; ++k) setRowEntry(out, 3 + k, row[k] / rho);
}

void MBS_RefFrameMeasureRiBo_Angle::getMeasure_qdT(double, MBS_ModelPhysicalDofVector* q,
                                                   MBS_ModelPhysicalDofVector* qd,
                                                   MBS_ModelPhysicalDofVector*,
                                                   MBS_ModelConstraintDofVector*,
                                                   unsigned bodyIndex, MBM_DenseMatrix* out) {
  if (!beginOwnRow(bodyIndex, out)) return;
  const double* e = rotationalData(q, bodyIndex);
  const double* ed = rotationalData(qd, bodyIndex);
  if (e == nullptr || ed == nullptr) return;
  const double* u = measureVecBody.data;
  double a[3], w[3], J[12], ad[3], adxn[3], r1[4], r2[4], numerator[4], gradRho[4];
  measureVectorAndLever(e, a, w);
  const double rho = angleRowNumerator(e, J, numerator, gradRho);
  // N = numerator . ed; ad = J(e, u) ed; dN/de = r1 + r2 with r1 = J(e, u)^T (ad x n) and
  // r2 = S(u, n x a) ed = J(ed, u)^T (n x a)
  MBS_MeasureForms::jacobianTimes(J, ed, ad);
  // The order of the factors sets the sign: (n x da) . ad equals da . (ad x n), and swapping them
  // would negate r1.
  MBS_MeasureForms::cross(ad, planeNormal.data, adxn);
  MBS_MeasureForms::jacobianTransposedTimes(J, adxn, r1);
  MBS_MeasureForms::pointJacobianTransposedTimes(ed, u, w, r2);
  double dN[4], row[4];
  double N = 0.0;
  for (unsigned k = 0; k < 4; ++k) {
    dN[k] = r1[k] + r2[k];
    N += numerator[k] * ed[k];
  }
  // d(N / rho)/de
  MBS_MeasureForms::quotientDerivative(dN, &N, gradRho, rho, 1, 4, row);
  for (unsigned k = 0; k < 4; ++k) setRowEntry(out, 3 + k, row[k]);
}

void MBS_RefFrameMeasureRiBo_Angle::getMeasure_qTLe_q(
    double, MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector*, MBS_ModelPhysicalDofVector*,
    MBS_ModelConstraintDofVector* lambda, unsigned constraintIndex,
    MBM_DenseStandAloneMatrix** blocks, unsigned, unsigned) {
  unsigned b = 0;
  // The block is checked before any work, and a missing or wrongly sized one leaves the blocks as
  // they were.
  if (blocks == nullptr || !blockFits(blocks[4], 4, 4) || !bodyIndexOf(&b)) return;
  const double* e = rotationalData(q, b);
  if (e == nullptr) return;
  const double l = firstMultiplier(lambda, constraintIndex);
  const double* u = measureVecBody.data;
  const double* n = planeNormal.data;
  double a[3], w[3], J[12], S[16], numerator[4], gradRho[4], dNumerator[16], R[16];
  measureVectorAndLever(e, a, w);
  const double rho = angleRowNumerator(e, J, numerator, gradRho);
  // S is the derivative of J(e, u)^T w with w held fixed; the loop below adds the part that arises
  // because w = n x a itself moves with e.
  MBS_MeasureForms::secondDerivative(u, w, S);
  // d(numerator)/de = J^T [n]x J + S(u, n x a); column k of [n]x J is n x J(:, k)
  for (unsigned k = 0; k < 4; ++k) {
    double nJk[3], col[4];
    MBS_MeasureForms::cross(n, J + 3 * k, nJk);
    MBS_MeasureForms::jacobianTransposedTimes(J, nJk, col);
    for (unsigned i = 0; i < 4; ++i) dNumerator[i + 4 * k] = col[i] + S[i + 4 * k];
  }
  // R = lambda d(numerator / rho)/de
  MBS_MeasureForms::quotientDerivative(dNumerator, numerator, gradRho, rho, 4, 4, R);
  // The multiplier is applied here; the quotient rule above worked without it.
  MBS_MeasureForms::setBlock(blocks[4], 4, 4, R, l);
}

double MBS_RefFrameMeasureRiBo_Angle::angleRowNumerator(const double* e, double* J,
                                                        double* numerator, double* gradRho) const {
  double a[3], w[3], p[3];
  measureVectorAndLever(e, a, w);
  MBS_EulerParameterForms::rotatedVectorDerivative(e, measureVecBody.data, J);
  const double x = MBS_MeasureForms::dot(a, planeVec1.data);
  const double y = MBS_MeasureForms::dot(a, planeVec2.data);
  // numerator = J^T (n x a) = J^T (x d2 - y d1); d(x^2 + y^2)/de = 2 J^T (x d1 + y d2)
  MBS_MeasureForms::jacobianTransposedTimes(J, w, numerator);
  // The gradient follows from 2x dx + 2y dy with dx = d1 . (J de) and dy = d2 . (J de), so one
  // product with J^T serves both terms.
  for (unsigned i = 0; i < 3; ++i) p[i] = 2.0 * (x * planeVec1.data[i] + y * planeVec2.data[i]);
  MBS_MeasureForms::jacobianTransposedTimes(J, p, gradRho);
  // The sum is zero when a is perpendicular to both d1 and d2, so callers that divide by it need a
  // to have a part in the plane.
  return x * x + y * y;
}

// The stored value is not recomputed here: after two counted half turns the next evaluate comes
// out 2 pi lower, provided it crosses no branch.
void MBS_RefFrameMeasureRiBo_Angle::resetTurnCounter() { halfTurnCount = 0; }
