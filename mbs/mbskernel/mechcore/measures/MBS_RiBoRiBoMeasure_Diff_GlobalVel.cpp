/*
 * Computes the rate at which the distance between a point on each of two bodies changes, n . dd,
 * with its rows by position and by velocity. distanceAt and velocityAt deliver the point
 * positions, velocities and differences; evaluate stores them in members, while the row methods
 * use local arrays. One member links the calls: unitVector, the last well-defined direction, which
 * the row methods fall back on when the points nearly coincide. Away from that limit the rows
 * depend only on the q and qd passed in.
 */
#include "MBS_RiBoRiBoMeasure_Diff_GlobalVel.h"

#include <cmath>

#include "IO_DataModelBlock.h"
#include "MBM_DenseMatrix.h"
#include "MBS_Body.h"
#include "MBS_MeasureForms.h"

namespace {

// no direction below this distance
const double smallestDistance = 1e-6;

}  // namespace

// unitVector starts at zero, so rows asked for at coinciding points are zero until an evaluate has
// found a usable direction.
MBS_RiBoRiBoMeasure_Diff_GlobalVel::MBS_RiBoRiBoMeasure_Diff_GlobalVel(IO_DataModelBlock* block,
                                                                       MBS_Model* owner)
    : MBS_RiBoRiBoMeasure_Difference(block, owner),
      pointBody1(3, 0.0),
      pointBody2(3, 0.0),
      distanceVector(3, 0.0),
      unitVector(3, 0.0),
      velocityBody1(3, 0.0),
      velocityBody2(3, 0.0),
      relativeVelocity(3, 0.0),
      distance(0.0) {
  if (block == nullptr) return;
  block->getValue("MeasureLocation_Body1", measureLocation1.data, IO_DOUBLE_VECTOR_3);
  block->getValue("MeasureLocation_Body2", measureLocation2.data, IO_DOUBLE_VECTOR_3);
  if (block->isErrorOccured()) appendErrorString(block->getErrorString());
  if (isErrorOccured() || !hasBothBodies()) return;
  derivativeLevel = 1;
  toLocalPoint(bodies[0], measureLocation1.data, localPoint1.data);
  toLocalPoint(bodies[1], measureLocation2.data, localPoint2.data);
}

MBS_RiBoRiBoMeasure_Diff_GlobalVel::~MBS_RiBoRiBoMeasure_Diff_GlobalVel() = default;

// Checks all four parts before writing, so P1, P2 and d are untouched on false.
bool MBS_RiBoRiBoMeasure_Diff_GlobalVel::distanceAt(MBS_ModelPhysicalDofVector* q, double* P1,
                                                    double* P2, double* d) const {
  if (!hasBothBodies()) return false;
  const unsigned b1 = bodies[0]->bodyIndex, b2 = bodies[1]->bodyIndex;
  const double* r1 = translationalData(q, b1);
  const double* r2 = translationalData(q, b2);
  const double* p1 = rotationalData(q, b1);
  const double* p2 = rotationalData(q, b2);
  if (r1 == nullptr || r2 == nullptr || p1 == nullptr || p2 == nullptr) return false;
  // P = r + A(p) u, d = P1 - P2
  MBS_MeasureForms::rotate(p1, localPoint1.data, P1);
  MBS_MeasureForms::rotate(p2, localPoint2.data, P2);
  // rotate has put only A(p) u into P1 and P2, so the body positions must be added before the
  // difference is taken.
  for (unsigned i = 0; i < 3; ++i) {
    P1[i] += r1[i];
    P2[i] += r2[i];
    d[i] = P1[i] - P2[i];
  }
  return true;
}

// Takes the difference in the same order as distanceAt does for d; with opposite orders the rate
// would change sign.
bool MBS_RiBoRiBoMeasure_Diff_GlobalVel::velocityAt(MBS_ModelPhysicalDofVector* q,
                                                    MBS_ModelPhysicalDofVector* qd, double* Pd1,
                                                    double* Pd2, double* dd) const {
  if (!pointVelocities(q, qd, Pd1, Pd2)) return false;
  // dd = Pd1 - Pd2
  for (unsigned i = 0; i < 3; ++i) dd[i] = Pd1[i] - Pd2[i];
  return true;
}

double MBS_RiBoRiBoMeasure_Diff_GlobalVel::evaluate(double, MBS_ModelPhysicalDofVector* q,
                                                    MBS_ModelPhysicalDofVector* qd,
                                                    MBS_ModelPhysicalDofVector*,
                                                    MBS_ModelConstraintDofVector*) {
  double* d = distanceVector.data;
  double* dd = relativeVelocity.data;
  // The positions come first, and the velocities are not computed if they fail. In either failure
  // value keeps its last result.
  if (!distanceAt(q, pointBody1.data, pointBody2.data, d) ||
      !velocityAt(q, qd, velocityBody1.data, velocityBody2.data, dd))
    return value;
  distance = MBS_MeasureForms::length(d);
  // Without a direction the rate is taken as 0, and returning here also avoids dividing by a
  // vanishing distance.
  if (distance < smallestDistance) {
    // the direction of the last evaluation is kept
    value = 0.0;
    return value;
  }
  for (unsigned i = 0; i < 3; ++i) unitVector.data[i] = d[i] / distance;
  // Positive when the points move apart. With d = (0, 0, 2) and dd = (1, 0, 3), n = (0, 0, 1) and
  // the value is 3; the sideways 1 does not count.
  value = MBS_MeasureForms::dot(unitVector.data, dd);
  return value;
}

// Differentiates n . dd by the position of one body. n varies with the point, giving h, and the
// point velocity varies with the Euler parameters through J(pd, u), giving the term with n. This
// is the same row as the time rate of the distance row.
void MBS_RiBoRiBoMeasure_Diff_GlobalVel::getMeasure_q(double, MBS_ModelPhysicalDofVector* q,
                                                      MBS_ModelPhysicalDofVector* qd,
                                                      MBS_ModelPhysicalDofVector*,
                                                      MBS_ModelConstraintDofVector*,
                                                      unsigned bodyIndex, MBM_DenseMatrix* out) {
  const int k = MBS_MeasureForms::bodyNumber(bodies, bodyIndex);
  if (!beginRow(k != 0, out, 7)) return;
  double P1[3], P2[3], Pd1[3], Pd2[3], d[3], dd[3], n[3];
  if (!distanceAt(q, P1, P2, d) || !velocityAt(q, qd, Pd1, Pd2, dd)) return;
  const double s = MBS_MeasureForms::length(d);
  // Below the limit the stored direction stands in for d/s, so the term with n can still be
  // formed.
  for (unsigned i = 0; i < 3; ++i) n[i] = s < smallestDistance ? unitVector.data[i] : d[i] / s;

  const double sign = k == 1 ? 1.0 : -1.0;
  // The index k - 1 relies on beginRow having turned away k = 0.
  const unsigned b = bodies[k - 1]->bodyIndex;
  const double* p = rotationalData(q, b);
  const double* pd = rotationalData(qd, b);
  const double* u = k == 1 ? localPoint1.data : localPoint2.data;
  // h = H dd = (dd - n (n . dd)) / s; zero below the smallest distance
  double h[3] = {0.0, 0.0, 0.0};
  if (s >= smallestDistance) {
    const double ndd = MBS_MeasureForms::dot(n, dd);
    // Subtracting the part along n leaves the sideways velocity, divided by s. The numbers above
    // give h = (1, 0, 0) / 2 = (0.5, 0, 0).
    for (unsigned i = 0; i < 3; ++i) h[i] = (dd[i] - n[i] * ndd) / s;
  }
  // sign * [h, J(p, u)^T h + J(pd, u)^T n]
  double r1[4], r2[4];
  MBS_MeasureForms::pointJacobianTransposedTimes(p, u, h, r1);
  MBS_MeasureForms::pointJacobianTransposedTimes(pd, u, n, r2);
  for (unsigned i = 0; i < 3; ++i) setRowEntry(out, i, sign * h[i]);
  for (unsigned i = 0; i < 4; ++i) setRowEntry(out, 3 + i, sign * (r1[i] + r2[i]));
}

// The value is linear in the velocities, so this row does not need qd. It equals the derivative of
// the distance itself by position, because the velocity of a point depends on the rates through
// the same Jacobian J(p, u).
void MBS_RiBoRiBoMeasure_Diff_GlobalVel::getMeasure_qd(double, MBS_ModelPhysicalDofVector* q,
                                                       MBS_ModelPhysicalDofVector*,
                                                       MBS_ModelPhysicalDofVector*,
                                                       MBS_ModelConstraintDofVector*,
                                                       unsigned bodyIndex, MBM_DenseMatrix* out) {
  const int k = MBS_MeasureForms::bodyNumber(bodies, bodyIndex);
  if (!beginRow(k != 0, out, 7)) return;
  double P1[3], P2[3], d[3], n[3];
  if (!distanceAt(q, P1, P2, d)) return;
  const double s = MBS_MeasureForms::length(d);
  // With the stored direction the row does not drop to zero when the points meet, provided an
  // earlier evaluate has set one.
  for (unsigned i = 0; i < 3; ++i) n[i] = s < smallestDistance ? unitVector.data[i] : d[i] / s;
  // sign * [n, J(p, u)^T n]
  const double sign = k == 1 ? 1.0 : -1.0;
  const double* p = rotationalData(q, bodies[k - 1]->bodyIndex);
  const double* u = k == 1 ? localPoint1.data : localPoint2.data;
  double row[4];
  MBS_MeasureForms::pointJacobianTransposedTimes(p, u, n, row);
  for (unsigned i = 0; i < 3; ++i) setRowEntry(out, i, sign * n[i]);
  for (unsigned i = 0; i < 4; ++i) setRowEntry(out, 3 + i, sign * row[i]);
}
