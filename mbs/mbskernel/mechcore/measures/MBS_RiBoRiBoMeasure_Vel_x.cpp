/*
 * Projects the relative velocity of two body points onto an axis that turns with body 1, and gives
 * the derivatives of that projection by positions and velocities. axisAndVelocity builds the
 * turned axis and both point velocities; evaluate stores them in members, while getMeasure_q uses
 * local arrays and leaves the last evaluation intact. getMeasure_qd needs positions alone, since
 * the value is linear in the velocities.
 */
#include "MBS_RiBoRiBoMeasure_Vel_x.h"

#include <string>

#include "IO_DataModelBlock.h"
#include "MBM_DenseMatrix.h"
#include "MBS_Body.h"
#include "MBS_MeasureForms.h"

MBS_RiBoRiBoMeasure_Vel_x::MBS_RiBoRiBoMeasure_Vel_x(IO_DataModelBlock* block, MBS_Model* owner)
    : MBS_RiBoRiBoMeasure_Difference(block, owner),
      axis(3, 0.0),
      axisGlobal(3, 0.0),
      velocityBody1(3, 0.0),
      velocityBody2(3, 0.0),
      relativeVelocity(3, 0.0) {
  if (block == nullptr) return;
  std::string coordinate;
  block->getValue("MeasureCoordinate", &coordinate);
  // axis starts as zeros, so one assignment makes it a unit vector; for "Y" it becomes (0, 1, 0).
  if (coordinate == "X")
    axis.data[0] = 1.0;
  else if (coordinate == "Y")
    axis.data[1] = 1.0;
  else if (coordinate == "Z")
    axis.data[2] = 1.0;
  else
    appendErrorString(block->getErrorString() + "ERROR: MeasureCoordinate <" + coordinate +
                      "> not valid!\n");
  block->getValue("MeasureLocation_Body1", measureLocation1.data, IO_DOUBLE_VECTOR_3);
  block->getValue("MeasureLocation_Body2", measureLocation2.data, IO_DOUBLE_VECTOR_3);
  if (block->isErrorOccured()) appendErrorString(block->getErrorString());
  if (isErrorOccured() || !hasBothBodies()) return;
  // The level is raised only after the block was read without error and both bodies were found.
  derivativeLevel = 1;
  toLocalPoint(bodies[0], measureLocation1.data, localPoint1.data);
  toLocalPoint(bodies[1], measureLocation2.data, localPoint2.data);
}

MBS_RiBoRiBoMeasure_Vel_x::~MBS_RiBoRiBoMeasure_Vel_x() = default;

bool MBS_RiBoRiBoMeasure_Vel_x::axisAndVelocity(MBS_ModelPhysicalDofVector* q,
                                                MBS_ModelPhysicalDofVector* qd, double* a,
                                                double* Pd1, double* Pd2, double* v) const {
  if (!pointVelocities(q, qd, Pd1, Pd2)) return false;
  // v = Pd2 - Pd1, a = A1 e
  for (unsigned i = 0; i < 3; ++i) v[i] = Pd2[i] - Pd1[i];
  // pointVelocities has already rejected a q without the rotational part of body 1, so the result
  // is passed on untested.
  MBS_MeasureForms::rotate(rotationalData(q, bodies[0]->bodyIndex), axis.data, a);
  return true;
}

double MBS_RiBoRiBoMeasure_Vel_x::evaluate(double, MBS_ModelPhysicalDofVector* q,
                                           MBS_ModelPhysicalDofVector* qd,
                                           MBS_ModelPhysicalDofVector*,
                                           MBS_ModelConstraintDofVector*) {
  // On failure none of these members is written, so they still match the value that is returned.
  if (!axisAndVelocity(q, qd, axisGlobal.data, velocityBody1.data, velocityBody2.data,
                       relativeVelocity.data))
    return value;
  // value = (A1 e) . (Pd2 - Pd1)
  value = MBS_MeasureForms::dot(axisGlobal.data, relativeVelocity.data);
  return value;
}

void MBS_RiBoRiBoMeasure_Vel_x::getMeasure_q(double, MBS_ModelPhysicalDofVector* q,
                                             MBS_ModelPhysicalDofVector* qd,
                                             MBS_ModelPhysicalDofVector*,
                                             MBS_ModelConstraintDofVector*, unsigned bodyIndex,
                                             MBM_DenseMatrix* out) {
  const int k = MBS_MeasureForms::bodyNumber(bodies, bodyIndex);
  if (!beginRow(k != 0, out, 7)) return;
  double a[3], Pd1[3], Pd2[3], v[3];
  if (!axisAndVelocity(q, qd, a, Pd1, Pd2, v)) return;
  // The index k - 1 relies on beginRow having returned false for k = 0.
  const double* pd = rotationalData(qd, bodies[k - 1]->bodyIndex);
  double row[4];
  if (k == 1) {
    // J(p1, e)^T v - J(pd1, u1)^T a
    const double* p1 = rotationalData(q, bodies[0]->bodyIndex);
    double ra[4], rv[4];
    // p1 acts in two ways: ra comes from the turning axis, rv from the rotational part of Pd1. rv
    // is subtracted because Pd1 enters v with a minus.
    MBS_MeasureForms::pointJacobianTransposedTimes(p1, axis.data, v, ra);
    MBS_MeasureForms::pointJacobianTransposedTimes(pd, localPoint1.data, a, rv);
    for (unsigned i = 0; i < 4; ++i) row[i] = ra[i] - rv[i];
  } else {
    // J(pd2, u2)^T a
    MBS_MeasureForms::pointJacobianTransposedTimes(pd, localPoint2.data, a, row);
  }
  // Columns 0 to 2 are not set, because the value does not depend on where the bodies are, only on
  // their rotation and velocities.
  for (unsigned i = 0; i < 4; ++i) setRowEntry(out, 3 + i, row[i]);
}

void MBS_RiBoRiBoMeasure_Vel_x::getMeasure_qd(double, MBS_ModelPhysicalDofVector* q,
                                              MBS_ModelPhysicalDofVector*,
                                              MBS_ModelPhysicalDofVector*,
                                              MBS_ModelConstraintDofVector*, unsigned bodyIndex,
                                              MBM_DenseMatrix* out) {
  const int k = MBS_MeasureForms::bodyNumber(bodies, bodyIndex);
  if (!beginRow(k != 0, out, 7) || !hasBothBodies()) return;
  // p1 is needed for both bodies because the axis belongs to body 1; for k = 1, p is the same
  // data.
  const double* p1 = rotationalData(q, bodies[0]->bodyIndex);
  const double* p = rotationalData(q, bodies[k - 1]->bodyIndex);
  if (p1 == nullptr || p == nullptr) return;
  // sign * [a, J(p, u)^T a], a = A1 e; minus for body 1
  double a[3], row[4];
  MBS_MeasureForms::rotate(p1, axis.data, a);
  const double sign = k == 1 ? -1.0 : 1.0;
  MBS_MeasureForms::pointJacobianTransposedTimes(p, k == 1 ? localPoint1.data : localPoint2.data, a,
                                                 row);
  for (unsigned i = 0; i < 3; ++i) setRowEntry(out, i, sign * a[i]);
  for (unsigned i = 0; i < 4; ++i) setRowEntry(out, 3 + i, sign * row[i]);
}
