/*
 * Measures the distance between a point on each of two bodies, optionally relative to its initial
 * value, and supplies its first derivatives, their time rate and the second derivatives weighted
 * by a multiplier. The constructor stores the points in body coordinates, and distanceAt rebuilds
 * d = P1 - P2 from them for every operation. evaluate alone refreshes the stored points, distance
 * and value; the derivative methods work on local copies of d, so they need no earlier evaluation.
 * The direction n = d/s is what the derivatives are built on, so they share one lower limit for s.
 */
#include "MBS_RiBoRiBoMeasure_Diff_GlobalDistance.h"

#include <cmath>

#include "IO_DataModelBlock.h"
#include "MBM_DenseMatrix.h"
#include "MBM_DenseStandAloneMatrix.h"
#include "MBS_Body.h"
#include "MBS_EulerParameterForms.h"
#include "MBS_MeasureForms.h"

namespace {

// no direction below this distance
const double smallestDistance = 1e-10;

// H (3 x 3) = I/s - d d^T/s^3
void unitVectorDerivative(const double* d, double s, double* H) {
  // Needs s = |d| and s not near zero; the callers check it against smallestDistance first. H
  // removes the part along d and divides the rest by s: for d = (0, 0, 2) it is diag(0.5, 0.5, 0),
  // as 1/2 - 4/8 = 0 in the last entry. It is symmetric, so the column-wise storage equals the
  // row-wise one.
  const double s3 = s * s * s;
  for (unsigned j = 0; j < 3; ++j)
    for (unsigned i = 0; i < 3; ++i) H[i + 3 * j] = (i == j ? 1.0 / s : 0.0) - d[i] * d[j] / s3;
}

}  // namespace

// Sets the starting value straight from the global input points, without needing a body, and then
// converts those points to body coordinates if both bodies exist.
MBS_RiBoRiBoMeasure_Diff_GlobalDistance::MBS_RiBoRiBoMeasure_Diff_GlobalDistance(
    IO_DataModelBlock* block, MBS_Model* owner)
    : MBS_RiBoRiBoMeasure_Difference(block, owner),
      pointBody1(3, 0.0),
      pointBody2(3, 0.0),
      distanceVector(3, 0.0),
      offset(0.0),
      multiplier(0.0),
      distance(0.0) {
  if (block == nullptr) return;
  bool useInitialValueAsOffset = false;
  block->getValue("MeasureLocation_Body1", measureLocation1.data, IO_DOUBLE_VECTOR_3);
  block->getValue("MeasureLocation_Body2", measureLocation2.data, IO_DOUBLE_VECTOR_3);
  // The key is optional, and without it the flag stays false, the offset stays 0 and the measure
  // is the plain distance.
  if (block->hasKey("UseInitialValueAsOffset"))
    block->getValue("UseInitialValueAsOffset", &useInitialValueAsOffset);
  if (block->isErrorOccured()) {
    appendErrorString(block->getErrorString());
  } else {
    // initial value |location1 - location2|
    double d0[3];
    for (unsigned i = 0; i < 3; ++i) d0[i] = measureLocation1.data[i] - measureLocation2.data[i];
    value = MBS_MeasureForms::length(d0);
    // With the points (3, 4, 0) and (0, 0, 0) the initial distance is 5. With the flag set, offset
    // = 5 and value = 0, and a later distance of 7 evaluates to 2.
    if (useInitialValueAsOffset) {
      offset = value;
      value = 0.0;
    }
  }
  if (isErrorOccured() || !hasBothBodies()) return;
  toLocalPoint(bodies[0], measureLocation1.data, localPoint1.data);
  toLocalPoint(bodies[1], measureLocation2.data, localPoint2.data);
}

MBS_RiBoRiBoMeasure_Diff_GlobalDistance::~MBS_RiBoRiBoMeasure_Diff_GlobalDistance() = default;

// Common entry of the operations below. On false, d is not written, but p1 and p2 may already have
// been set, possibly to null, so callers must not use them then.
bool MBS_RiBoRiBoMeasure_Diff_GlobalDistance::distanceAt(MBS_ModelPhysicalDofVector* q,
                                                         const double** p1, const double** p2,
                                                         double* d) const {
  if (!hasBothBodies()) return false;
  const double* r1 = translationalData(q, bodies[0]->bodyIndex);
  const double* r2 = translationalData(q, bodies[1]->bodyIndex);
  *p1 = rotationalData(q, bodies[0]->bodyIndex);
  *p2 = rotationalData(q, bodies[1]->bodyIndex);
  if (r1 == nullptr || r2 == nullptr || *p1 == nullptr || *p2 == nullptr) return false;
  // d = (r1 + A1 u1) - (r2 + A2 u2)
  double a1[3], a2[3];
  MBS_MeasureForms::rotate(*p1, localPoint1.data, a1);
  MBS_MeasureForms::rotate(*p2, localPoint2.data, a2);
  // d points from P2 to P1. This choice fixes the signs of every row: plus for body 1, minus for
  // body 2.
  for (unsigned i = 0; i < 3; ++i) d[i] = r1[i] + a1[i] - r2[i] - a2[i];
  return true;
}

double MBS_RiBoRiBoMeasure_Diff_GlobalDistance::evaluate(double, MBS_ModelPhysicalDofVector* q,
                                                         MBS_ModelPhysicalDofVector*,
                                                         MBS_ModelPhysicalDofVector*,
                                                         MBS_ModelConstraintDofVector*) {
  const double *p1 = nullptr, *p2 = nullptr;
  // A failed read returns before the points, distance and value are touched.
  if (!distanceAt(q, &p1, &p2, distanceVector.data)) return value;
  // These need no null check, because distanceAt has just succeeded with the same q and bodies.
  const double* r1 = translationalData(q, bodies[0]->bodyIndex);
  const double* r2 = translationalData(q, bodies[1]->bodyIndex);
  MBS_MeasureForms::rotate(p1, localPoint1.data, pointBody1.data);
  MBS_MeasureForms::rotate(p2, localPoint2.data, pointBody2.data);
  for (unsigned i = 0; i < 3; ++i) {
    pointBody1.data[i] += r1[i];
    pointBody2.data[i] += r2[i];
  }
  // The length needs no lower limit, unlike the derivatives: coinciding points simply give
  // distance 0 and value -offset.
  distance = MBS_MeasureForms::length(distanceVector.data);
  value = distance - offset;
  return value;
}

// Multiplies the transposed Jacobian by d itself and brings in 1/s and the sign through f at the
// end. For d = (0, 0, 2), f is 0.5 for body 1 and -0.5 for body 2, so the translation entries
// become (0, 0, 1) and (0, 0, -1).
void MBS_RiBoRiBoMeasure_Diff_GlobalDistance::getMeasure_q(
    double, MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector*, MBS_ModelPhysicalDofVector*,
    MBS_ModelConstraintDofVector*, unsigned bodyIndex, MBM_DenseMatrix* out) {
  const int k = MBS_MeasureForms::bodyNumber(bodies, bodyIndex);
  if (!beginRow(k != 0, out, 7)) return;
  const double *p1 = nullptr, *p2 = nullptr;
  double d[3];
  if (!distanceAt(q, &p1, &p2, d)) return;
  const double s = MBS_MeasureForms::length(d);
  // Leaves before the division by s, with the row as beginRow prepared it.
  if (s < smallestDistance) return;
  // body 1: [n, J1^T n]; body 2: [-n, -J2^T n]
  const double f = (k == 1 ? 1.0 : -1.0) / s;
  double row[4];
  if (k == 1)
    MBS_MeasureForms::pointJacobianTransposedTimes(p1, localPoint1.data, d, row);
  else
    MBS_MeasureForms::pointJacobianTransposedTimes(p2, localPoint2.data, d, row);
  for (unsigned i = 0; i < 3; ++i) setRowEntry(out, i, f * d[i]);
  for (unsigned i = 0; i < 4; ++i) setRowEntry(out, 3 + i, f * row[i]);
}

// Gives the time derivative of the getMeasure_q row along qd. The direction n changes through the
// relative velocity, and the Jacobian changes through the Euler parameter rates, so the rotational
// part has two terms.
void MBS_RiBoRiBoMeasure_Diff_GlobalDistance::getMeasure_qdT(double, MBS_ModelPhysicalDofVector* q,
                                                             MBS_ModelPhysicalDofVector* qd,
                                                             MBS_ModelPhysicalDofVector*,
                                                             MBS_ModelConstraintDofVector*,
                                                             unsigned bodyIndex,
                                                             MBM_DenseMatrix* out) {
  const int k = MBS_MeasureForms::bodyNumber(bodies, bodyIndex);
  if (!beginRow(k != 0, out, 7)) return;
  const double *p1 = nullptr, *p2 = nullptr;
  double d[3];
  if (!distanceAt(q, &p1, &p2, d)) return;
  const double* rd1 = translationalData(qd, bodies[0]->bodyIndex);
  const double* rd2 = translationalData(qd, bodies[1]->bodyIndex);
  const double* pd1 = rotationalData(qd, bodies[0]->bodyIndex);
  const double* pd2 = rotationalData(qd, bodies[1]->bodyIndex);
  if (rd1 == nullptr || rd2 == nullptr || pd1 == nullptr || pd2 == nullptr) return;
  const double s = MBS_MeasureForms::length(d);
  if (s < smallestDistance) return;

  // dd = (rd1 + J(p1, u1) pd1) - (rd2 + J(p2, u2) pd2)
  double J1[12], J2[12], v1[3], v2[3], dd[3];
  MBS_EulerParameterForms::rotatedVectorDerivative(p1, localPoint1.data, J1);
  MBS_EulerParameterForms::rotatedVectorDerivative(p2, localPoint2.data, J2);
  MBS_MeasureForms::jacobianTimes(J1, pd1, v1);
  MBS_MeasureForms::jacobianTimes(J2, pd2, v2);
  // The relative velocity of the two points, in the same order as d so that the signs agree.
  for (unsigned i = 0; i < 3; ++i) dd[i] = rd1[i] + v1[i] - rd2[i] - v2[i];
  // nd = H dd, n = d/s
  double H[9], nd[3], n[3];
  unitVectorDerivative(d, s, H);
  // Only the motion across d turns the direction. With d = (0, 0, 2) and dd = (1, 0, 3), nd =
  // (0.5, 0, 0); the 3 along d changes the length alone.
  MBS_MeasureForms::times(H, dd, nd);
  for (unsigned i = 0; i < 3; ++i) n[i] = d[i] / s;

  // body k: sign * [nd, J_k^T nd + J(pd_k, u_k)^T n]
  const double sign = k == 1 ? 1.0 : -1.0;
  const double* J = k == 1 ? J1 : J2;
  const double* pd = k == 1 ? pd1 : pd2;
  const double* u = k == 1 ? localPoint1.data : localPoint2.data;
  double r1[4], r2[4];
  MBS_MeasureForms::jacobianTransposedTimes(J, nd, r1);
  // J is linear in the Euler parameters, so putting their rates pd in place of p gives the rate of
  // J, here applied to n.
  MBS_MeasureForms::pointJacobianTransposedTimes(pd, u, n, r2);
  for (unsigned i = 0; i < 3; ++i) setRowEntry(out, i, sign * nd[i]);
  for (unsigned i = 0; i < 4; ++i) setRowEntry(out, 3 + i, sign * (r1[i] + r2[i]));
}

// Applies the chain rule twice to s = |d|. Both bodies enter d linearly through their points, so
// all blocks contain T = +-lambda H between the two points' Jacobians; the curvature of the
// rotation itself adds a term only when row and column belong to the same body.
void MBS_RiBoRiBoMeasure_Diff_GlobalDistance::getMeasure_qTLe_q(
    double, MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector*, MBS_ModelPhysicalDofVector*,
    MBS_ModelConstraintDofVector* lambda, unsigned constraintIndex,
    MBM_DenseStandAloneMatrix** blocks, unsigned rowBodyIndex, unsigned colBodyIndex) {
  const int a = MBS_MeasureForms::bodyNumber(bodies, rowBodyIndex);
  const int b = MBS_MeasureForms::bodyNumber(bodies, colBodyIndex);
  if (a == 0 || b == 0 || blocks == nullptr) return;
  const double *p1 = nullptr, *p2 = nullptr;
  double d[3];
  if (!distanceAt(q, &p1, &p2, d)) return;
  multiplier = firstMultiplier(lambda, constraintIndex);
  const double l = multiplier;
  const double s = MBS_MeasureForms::length(d);

  // T = +-lambda H (+ for equal bodies), Ja = J(p_a, u_a), Jb = J(p_b, u_b)
  double T[9] = {0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
  double Ja[12], Jb[12], TJb[12], JaT[12], rr[16];
  const double* pa = a == 1 ? p1 : p2;
  const double* pb = b == 1 ? p1 : p2;
  const double* ua = a == 1 ? localPoint1.data : localPoint2.data;
  const double* ub = b == 1 ? localPoint1.data : localPoint2.data;
  MBS_EulerParameterForms::rotatedVectorDerivative(pa, ua, Ja);
  MBS_EulerParameterForms::rotatedVectorDerivative(pb, ub, Jb);
  // Zeros are needed because the blocks are also handed over when the distance is below the limit
  // and the next part is skipped.
  for (unsigned i = 0; i < 12; ++i) TJb[i] = JaT[i] = 0.0;
  for (unsigned i = 0; i < 16; ++i) rr[i] = 0.0;
  if (s >= smallestDistance) {
    // The sign is the product of the two bodies' signs in d. For lambda = 10 and d = (0, 0, 2), T
    // is diag(5, 5, 0) for equal bodies and diag(-5, -5, 0) for different ones.
    const double sign = a == b ? 1.0 : -1.0;
    double H[9];
    unitVectorDerivative(d, s, H);
    for (unsigned i = 0; i < 9; ++i) T[i] = sign * l * H[i];
    // T Jb (3 x 4) and Ja^T T (4 x 3)
    for (unsigned j = 0; j < 4; ++j) MBS_MeasureForms::times(T, Jb + 3 * j, TJb + 3 * j);
    // T and Ja are stored by columns, so each pass takes three entries of T and fills one column
    // of four in JaT.
    for (unsigned j = 0; j < 3; ++j) {
      double col[4];
      MBS_MeasureForms::jacobianTransposedTimes(Ja, T + 3 * j, col);
      for (unsigned i = 0; i < 4; ++i) JaT[i + 4 * j] = col[i];
    }
    // Ja^T T Jb, plus lambda/s S(u_a, d) for a == b, with the sign of body a's row
    for (unsigned j = 0; j < 4; ++j) {
      double col[4];
      // Uses TJb, which must be complete by now; one product with Ja^T then finishes Ja^T T Jb.
      MBS_MeasureForms::jacobianTransposedTimes(Ja, TJb + 3 * j, col);
      for (unsigned i = 0; i < 4; ++i) rr[i + 4 * j] = col[i];
    }
    // A point depends on the Euler parameters of its own body only, so its second derivative
    // vanishes for mixed pairs. Here the sign is that of d, not a product of two signs, because
    // the point enters this term once.
    if (a == b) {
      double S[16];
      MBS_MeasureForms::secondDerivative(ua, d, S);
      const double f = (a == 1 ? 1.0 : -1.0) * l / s;
      for (unsigned i = 0; i < 16; ++i) rr[i] += f * S[i];
    }
  }
  // The first index step of 3 separates translation rows from Euler parameter rows: 0 and 1 are
  // the former, 3 and 4 the latter. Each block has its own check, so one that does not fit does
  // not hold back the others.
  if (blockFits(blocks[0], 3, 3)) MBS_MeasureForms::setBlock(blocks[0], 3, 3, T, 1.0);
  if (blockFits(blocks[1], 3, 4)) MBS_MeasureForms::setBlock(blocks[1], 3, 4, TJb, 1.0);
  if (blockFits(blocks[3], 4, 3)) MBS_MeasureForms::setBlock(blocks[3], 4, 3, JaT, 1.0);
  if (blockFits(blocks[4], 4, 4)) MBS_MeasureForms::setBlock(blocks[4], 4, 4, rr, 1.0);
}
