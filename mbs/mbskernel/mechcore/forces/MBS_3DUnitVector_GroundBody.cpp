/*
 * Computes the unit vector from a fixed ground point to a point carried by a body, and its
 * derivative by the body's seven coordinates. The constructor stores the body point in body axes;
 * each evaluation then rebuilds the global point and the difference vector from q through
 * computeLineOfSight. Both evaluations share those members and the work matrices, but neither
 * relies on an earlier call of the other.
 */
#include "MBS_3DUnitVector_GroundBody.h"

#include "MBM_DenseMatrix.h"
#include "MBS_Body.h"
#include "MBS_ExpressionForceForms.h"

using Forms = MBS_ExpressionForceForms;

MBS_3DUnitVector_GroundBody::MBS_3DUnitVector_GroundBody(double x1, double y1, double z1, double x2,
                                                         double y2, double z2, MBS_Body* body)
    : MBS_3DUnitVector(),
      groundPoint(3, 0.0),
      localPoint(3, 0.0),
      lineOfSight(3, 0.0),
      localPoint_p(3, 4, 0.0),
      projection(3, 3, 0.0),
      inverseLength(3, 3, 0.0),
      outerProduct(3, 3, 0.0),
      pointJacobian(3, 7, 0.0),
      lineOfSightColumn(3, 1, 0.0) {
  bodies.push_back(body);
  groundPoint.data[0] = x1;
  groundPoint.data[1] = y1;
  groundPoint.data[2] = z1;
  const double P[3] = {x2, y2, z2};
  if (body != nullptr) Forms::toLocalPoint(body, P, localPoint.data);
}

MBS_3DUnitVector_GroundBody::~MBS_3DUnitVector_GroundBody() = default;

// Overwrites direction, which here holds the current body point and not a unit vector. On failure
// it returns before writing, so the members keep the values of the last successful call.
bool MBS_3DUnitVector_GroundBody::computeLineOfSight(MBS_ModelPhysicalDofVector* q) {
  if (bodies[0] == nullptr) return false;
  const double* r = Forms::translationalData(q, bodies[0]->bodyIndex);
  const double* p = Forms::rotationalData(q, bodies[0]->bodyIndex);
  if (r == nullptr || p == nullptr) return false;
  // P = r + A(p) u is kept in direction, d = P - G in lineOfSight
  double* P = direction.data;
  bodyPoint(r, p, localPoint.data, kinematics.matrix3x3.data, P);
  for (unsigned i = 0; i < 3; ++i) {
    lineOfSight.data[i] = P[i] - groundPoint.data[i];
    lineOfSightColumn.data[i] = lineOfSight.data[i];
  }
  return true;
}

bool MBS_3DUnitVector_GroundBody::getUnitVector(MBS_ModelPhysicalDofVector* q,
                                                MBS_ModelPhysicalDofVector*, MBM_DenseVector* out) {
  if (out == nullptr || out->data == nullptr || out->size < 3) return false;
  if (!computeLineOfSight(q)) return false;
  return unitLineOfSight(lineOfSight, 1e-10, out);
}

void MBS_3DUnitVector_GroundBody::getUnitVector_q(MBS_ModelPhysicalDofVector* q,
                                                  MBS_ModelPhysicalDofVector*, unsigned bodyIndex,
                                                  MBM_DenseMatrix* out) {
  setZero(out);
  if (out == nullptr || out->numRows < 3 || out->numCols < 7) return;
  // The ground point does not move, so only the coordinates of this body contribute.
  if (bodies[0] == nullptr || bodyIndex != bodies[0]->bodyIndex) return;
  if (!computeLineOfSight(q)) return;
  // The parameters cannot be null here, because computeLineOfSight has just read them from the
  // same q.
  lineOfSightDerivative(lineOfSight, 1e-10, 1.0, Forms::rotationalData(q, bodyIndex),
                        localPoint.data, &localPoint_p, &inverseLength, &outerProduct, &projection,
                        &pointJacobian, out);
}
