/*
 * Computes the speed at which a rigid-body point moves away from a fixed point, negative while it
 * approaches. evaluate builds the difference vector d, the point velocity v and the unit direction
 * n, and stores them as members. The row methods reuse these stored vectors, so they must follow
 * an evaluate at the same q and qd. The row by q joins two effects, the turning of the direction
 * and the change of the velocity, while the row by qd needs only the direction.
 */
#include "MBS_RefFrameMeasureRiBo_XYZVel.h"

#include <cmath>

#include "IO_DataModelBlock.h"
#include "MBM_DenseMatrix.h"
#include "MBS_BodyCommons.h"
#include "MBS_EulerParameterForms.h"

namespace {
// Shared by evaluate and getMeasure_q so that both take the same branch for a given distance.
const double minimumDistance = 1e-6;
}  // namespace

MBS_RefFrameMeasureRiBo_XYZVel::MBS_RefFrameMeasureRiBo_XYZVel(IO_DataModelBlock* block,
                                                               MBS_Model* owner)
    : MBS_RefFrameMeasureRiBo_Vel(block, owner),
      rotatedPoint(3, 0.0),
      distanceVector(3, 0.0),
      unitDirection(3, 0.0),
      pointVelocity(3, 0.0),
      distance(0.0),
      groundPoint(3, 0.0),
      directionTerm(7, 0.0) {
  // The null test is repeated because the early return in the base constructor does not stop this
  // one.
  if (block == nullptr) return;
  block->getValue("MeasureLocation_Body2", groundPoint.data, IO_DOUBLE_VECTOR_3);
  if (block->isErrorOccured()) appendErrorString(block->getErrorString());
}

MBS_RefFrameMeasureRiBo_XYZVel::~MBS_RefFrameMeasureRiBo_XYZVel() = default;

double MBS_RefFrameMeasureRiBo_XYZVel::evaluate(double, MBS_ModelPhysicalDofVector* q,
                                                MBS_ModelPhysicalDofVector* qd,
                                                MBS_ModelPhysicalDofVector*,
                                                MBS_ModelConstraintDofVector*) {
  unsigned b = 0;
  if (!bodyIndexOf(&b) || bodyCommons[0] == nullptr) return value;
  const double* r = translationalData(q, b);
  const double* p = rotationalData(q, b);
  const double* rd = translationalData(qd, b);
  const double* pd = rotationalData(qd, b);
  if (r == nullptr || p == nullptr || rd == nullptr || pd == nullptr) return value;
  // A is taken from the body's last update while J is built from p, so both must belong to the
  // same state.
  const double* A = bodyCommons[0]->A.data;
  const double* u = localPoint1.data;
  double* d = distanceVector.data;
  double* v = pointVelocity.data;
  // d = r + A u - g, v = rd + J(p, u) pd
  double J[12];
  MBS_EulerParameterForms::rotatedVectorDerivative(p, u, J);
  for (unsigned i = 0; i < 3; ++i) {
    rotatedPoint.data[i] = A[i] * u[0] + A[i + 3] * u[1] + A[i + 6] * u[2];
    d[i] = r[i] + rotatedPoint.data[i] - groundPoint.data[i];
    v[i] = rd[i] + J[i] * pd[0] + J[i + 3] * pd[1] + J[i + 6] * pd[2] + J[i + 9] * pd[3];
  }
  distance = std::hypot(d[0], d[1], d[2]);
  // Written as a negated comparison so that a NaN distance also ends here with value 0 rather than
  // passing on to the division.
  if (!(distance >= minimumDistance)) {
    value = 0.0;
    return value;
  }
  // value = n . v, n = d/|d|
  double* n = unitDirection.data;
  for (unsigned i = 0; i < 3; ++i) n[i] = d[i] / distance;
  // Only the part of v along the connecting line counts: d = (2, 0, 0) and v = (3, 4, 0) give n =
  // (1, 0, 0) and the value 3.
  value = n[0] * v[0] + n[1] * v[1] + n[2] * v[2];
  return value;
}

void MBS_RefFrameMeasureRiBo_XYZVel::getMeasure_q(double, MBS_ModelPhysicalDofVector* q,
                                                  MBS_ModelPhysicalDofVector* qd,
                                                  MBS_ModelPhysicalDofVector*,
                                                  MBS_ModelConstraintDofVector*, unsigned bodyIndex,
                                                  MBM_DenseMatrix* out) {
  if (!beginOwnRow(bodyIndex, out)) return;
  const double* p = rotationalData(q, bodyIndex);
  const double* pd = rotationalData(qd, bodyIndex);
  if (p == nullptr || pd == nullptr) return;
  const double* u = localPoint1.data;
  const double* n = unitDirection.data;
  double* term = directionTerm.data;
  if (distance >= minimumDistance) {
    // N v = (v - n (n . v)) / |d|, then directionTerm = [I | J(p, u)]^T N v
    const double* v = pointVelocity.data;
    const double nv = n[0] * v[0] + n[1] * v[1] + n[2] * v[2];
    double Nv[3];
    // Moving the point turns n only through the part of v across the line, and less so the farther
    // away it is. With d = (2, 0, 0) and v = (3, 4, 0), nv is 3 and Nv is (0, 2, 0).
    for (unsigned i = 0; i < 3; ++i) Nv[i] = (v[i] - n[i] * nv) / distance;
    double J[12];
    MBS_EulerParameterForms::rotatedVectorDerivative(p, u, J);
    for (unsigned i = 0; i < 3; ++i) term[i] = Nv[i];
    // J maps a change of the Euler parameters to a shift of the point, so its transpose carries Nv
    // over to the four rotational columns.
    for (unsigned k = 0; k < 4; ++k)
      term[3 + k] = J[3 * k] * Nv[0] + J[3 * k + 1] * Nv[1] + J[3 * k + 2] * Nv[2];
  }
  // w = J(pd, u)^T n, the derivative of v by p projected on n
  double Jd[12];
  MBS_EulerParameterForms::rotatedVectorDerivative(pd, u, Jd);
  // The translational columns hold only the direction term, since v does not depend on the body's
  // position r.
  for (unsigned i = 0; i < 3; ++i) setRowEntry(out, i, term[i]);
  for (unsigned k = 0; k < 4; ++k)
    setRowEntry(out, 3 + k,
                term[3 + k] + Jd[3 * k] * n[0] + Jd[3 * k + 1] * n[1] + Jd[3 * k + 2] * n[2]);
}

void MBS_RefFrameMeasureRiBo_XYZVel::getMeasure_qd(double, MBS_ModelPhysicalDofVector* q,
                                                   MBS_ModelPhysicalDofVector*,
                                                   MBS_ModelPhysicalDofVector*,
                                                   MBS_ModelConstraintDofVector*,
                                                   unsigned bodyIndex, MBM_DenseMatrix* out) {
  if (!beginOwnRow(bodyIndex, out)) return;
  const double* n = unitDirection.data;
  // The value is n . v and v contains rd with factor 1, so n itself is the derivative by the
  // translational velocity.
  for (unsigned i = 0; i < 3; ++i) setRowEntry(out, i, n[i]);
  const double* p = rotationalData(q, bodyIndex);
  if (p == nullptr) return;
  double J[12];
  MBS_EulerParameterForms::rotatedVectorDerivative(p, localPoint1.data, J);
  // The derivative of n . J(p, u) pd by pd is J(p, u)^T n, one column of J for each k.
  for (unsigned k = 0; k < 4; ++k)
    setRowEntry(out, 3 + k, J[3 * k] * n[0] + J[3 * k + 1] * n[1] + J[3 * k + 2] * n[2]);
}
