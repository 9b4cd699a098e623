/*
 * Computes the direction between two body-attached points and its derivative by either body's
 * coordinates. The constructor stores each point in its body's own coordinates, so a later state q
 * alone is enough to place it again. Value and derivative each rerun computeLineOfSight, so
 * neither depends on the other having been called first. That step leaves the difference vector
 * and its coincidence threshold in members, which the base helpers and pointsCoincide then read.
 */
#include "MBS_3DUnitVector_BodyBody.h"

#include <cmath>
#include <limits>

#include "MBM_DenseMatrix.h"
#include "MBS_Body.h"
#include "MBS_ExpressionForceForms.h"

using Forms = MBS_ExpressionForceForms;

MBS_3DUnitVector_BodyBody::MBS_3DUnitVector_BodyBody(double x1, double y1, double z1, double x2,
                                                     double y2, double z2, MBS_Body* body1,
                                                     MBS_Body* body2)
    : MBS_3DUnitVector(),
      localPoint1(3, 0.0),
      localPoint2(3, 0.0),
      lineOfSight(3, 0.0),
      localPoint_p(3, 4, 0.0),
      projection(3, 3, 0.0),
      inverseLength(3, 3, 0.0),
      outerProduct(3, 3, 0.0),
      pointJacobian(3, 7, 0.0),
      lineOfSightColumn(3, 1, 0.0) {
  // Both entries are stored even when null, so bodies[0] and bodies[1] can be indexed later; a
  // null body keeps a zero local point and makes each evaluation stop early.
  bodies.push_back(body1);
  bodies.push_back(body2);
  const double P1[3] = {x1, y1, z1};
  const double P2[3] = {x2, y2, z2};
  if (body1 != nullptr) Forms::toLocalPoint(body1, P1, localPoint1.data);
  if (body2 != nullptr) Forms::toLocalPoint(body2, P2, localPoint2.data);
}

MBS_3DUnitVector_BodyBody::~MBS_3DUnitVector_BodyBody() = default;

bool MBS_3DUnitVector_BodyBody::computeLineOfSight(MBS_ModelPhysicalDofVector* q) {
  // Failing here or at the data check below leaves the results of the last successful evaluation
  // in place, and pointsCoincide keeps reporting on those.
  if (bodies[0] == nullptr || bodies[1] == nullptr) return false;
  const double* r1 = Forms::translationalData(q, bodies[0]->bodyIndex);
  const double* p1 = Forms::rotationalData(q, bodies[0]->bodyIndex);
  const double* r2 = Forms::translationalData(q, bodies[1]->bodyIndex);
  const double* p2 = Forms::rotationalData(q, bodies[1]->bodyIndex);
  if (r1 == nullptr || p1 == nullptr || r2 == nullptr || p2 == nullptr) return false;
  // Pi = ri + A(pi) ui; P1 is kept in direction, d = P2 - P1 in lineOfSight
  double* A = kinematics.matrix3x3.data;
  double* P1 = direction.data;
  double P2[3];
  bodyPoint(r1, p1, localPoint1.data, A, P1);
  // A is overwritten here, which is harmless because P1 has already been formed from the first
  // rotation.
  bodyPoint(r2, p2, localPoint2.data, A, P2);
  for (unsigned i = 0; i < 3; ++i) {
    lineOfSight.data[i] = P2[i] - P1[i];
    lineOfSightColumn.data[i] = lineOfSight.data[i];
  }
  auto length = [](const double* v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); };
  // The threshold grows with the magnitudes that were added and subtracted, as their rounding
  // error limits how small a meaningful d can be. Lengths summing to 1000 give about 16 * 2.2e-16
  // * 1000 = 3.6e-12.
  coincidenceLength =
      16.0 * std::numeric_limits<double>::epsilon() *
      (length(r1) + length(localPoint1.data) + length(r2) + length(localPoint2.data));
  return true;
}

bool MBS_3DUnitVector_BodyBody::pointsCoincide() const {
  // Same comparison as in unitLineOfSight, so both agree on the boundary and on NaN. Before the
  // first evaluation both sides are 0 and the result is true.
  return !(MBM_DenseVector::euclideanNorm(&lineOfSight, nullptr) > coincidenceLength);
}

bool MBS_3DUnitVector_BodyBody::getUnitVector(MBS_ModelPhysicalDofVector* q,
                                              MBS_ModelPhysicalDofVector*, MBM_DenseVector* out) {
  if (out == nullptr || out->data == nullptr || out->size < 3) return false;
  if (!computeLineOfSight(q)) return false;
  return unitLineOfSight(lineOfSight, coincidenceLength, out);
}

void MBS_3DUnitVector_BodyBody::getUnitVector_q(MBS_ModelPhysicalDofVector* q,
                                                MBS_ModelPhysicalDofVector*, unsigned bodyIndex,
                                                MBM_DenseMatrix* out) {
  // Clearing first means that every early return, including the one for coincident points inside
  // lineOfSightDerivative, leaves a zero derivative.
  setZero(out);
  if (out == nullptr || out->numRows < 3 || out->numCols < 7) return;
  if (bodies[0] == nullptr || bodies[1] == nullptr) return;
  double s = 0.0;
  const MBM_DenseStandAloneVector* u = nullptr;
  // Since d = P2 - P1, shifting body 1 by +0.1 in x lowers d[0] by 0.1, while the same shift of
  // body 2 raises it.
  if (bodyIndex == bodies[0]->bodyIndex) {
    s = -1.0;
    u = &localPoint1;
  } else if (bodyIndex == bodies[1]->bodyIndex) {
    s = 1.0;
    u = &localPoint2;
  } else {
    return;
  }
  if (!computeLineOfSight(q)) return;
  // The rotational data fetched again here was already checked for null by computeLineOfSight, so
  // that call has to come first.
  lineOfSightDerivative(lineOfSight, coincidenceLength, s, Forms::rotationalData(q, bodyIndex),
                        u->data, &localPoint_p, &inverseLength, &outerProduct, &projection,
                        &pointJacobian, out);
}
