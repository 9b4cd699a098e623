/*
 * Measures the straight-line distance between a rigid-body point and a fixed point, optionally
 * less its initial amount. The base constructor reads the points and the flag, then this one sets
 * the starting distance. evaluate stores the difference vector and the value, and getMeasure_q
 * divides the one by the length recovered from the other, so evaluate has to come first at the
 * same state.
 */
#include "MBS_RefFrameMeasureRiBo_XYZDisp.h"

#include <cmath>

#include "MBM_DenseMatrix.h"
#include "MBS_BodyCommons.h"
#include "MBS_EulerParameterForms.h"

MBS_RefFrameMeasureRiBo_XYZDisp::MBS_RefFrameMeasureRiBo_XYZDisp(IO_DataModelBlock* block,
                                                                 MBS_Model* owner)
    : MBS_RefFrameMeasureRiBo_Disp(block, owner), rotatedPoint(3, 0.0), distanceVector(3, 0.0) {
  if (isErrorOccured() || body() == nullptr) return;
  // initial value |P0 - g|
  const double* P0 = measureLocation1.data;
  const double* g = groundPoint.data;
  const double d0 = std::hypot(P0[0] - g[0], P0[1] - g[1], P0[2] - g[2]);
  // For a body point (3, 4, 0) and a ground point at the origin d0 is 5; with the offset on, a
  // later distance of 7 is reported as 2.
  if (useInitialValueAsOffset) {
    offset = d0;
    value = 0.0;
  } else {
    value = d0;
  }
}

MBS_RefFrameMeasureRiBo_XYZDisp::~MBS_RefFrameMeasureRiBo_XYZDisp() = default;

double MBS_RefFrameMeasureRiBo_XYZDisp::evaluate(double, MBS_ModelPhysicalDofVector* q,
                                                 MBS_ModelPhysicalDofVector*,
                                                 MBS_ModelPhysicalDofVector*,
                                                 MBS_ModelConstraintDofVector*) {
  unsigned b = 0;
  if (!bodyIndexOf(&b) || bodyCommons[0] == nullptr) return value;
  const double* r = translationalData(q, b);
  if (r == nullptr) return value;
  // d = r + A u - g, A of the body's last update
  const MBS_BodyCommons* commons = bodyCommons[0];
  // The matrix is the one kept by the body, not one computed from q here, so the body must have
  // been updated to the same q beforehand.
  const double* A = commons->A.data;
  const double* u = localPoint1.data;
  double* d = distanceVector.data;
  for (unsigned i = 0; i < 3; ++i) {
    rotatedPoint.data[i] = A[i] * u[0] + A[i + 3] * u[1] + A[i + 6] * u[2];
    d[i] = r[i] + rotatedPoint.data[i] - groundPoint.data[i];
  }
  value = std::hypot(d[0], d[1], d[2]) - offset;
  return value;
}

void MBS_RefFrameMeasureRiBo_XYZDisp::getMeasure_q(double, MBS_ModelPhysicalDofVector* q,
                                                   MBS_ModelPhysicalDofVector*,
                                                   MBS_ModelPhysicalDofVector*,
                                                   MBS_ModelConstraintDofVector*,
                                                   unsigned bodyIndex, MBM_DenseMatrix* out) {
  if (!beginOwnRow(bodyIndex, out)) return;
  // s = 1/|d|, 0 at a coincident point
  const double distance = value + offset;
  if (distance < 1e-6) return;
  const double s = 1.0 / distance;
  const double* d = distanceVector.data;
  // The derivative of a length by the point's position is the unit vector d / |d|.
  for (unsigned i = 0; i < 3; ++i) setRowEntry(out, i, s * d[i]);
  const double* p = rotationalData(q, bodyIndex);
  if (p == nullptr) return;
  // d|d|/dp = s J(p, u)^T d
  double J[12];
  MBS_EulerParameterForms::rotatedVectorDerivative(p, localPoint1.data, J);
  // Each Euler parameter moves the point along one column of J, and the dot product with d keeps
  // the part that changes the distance.
  for (unsigned k = 0; k < 4; ++k)
    setRowEntry(out, 3 + k, s * (J[3 * k] * d[0] + J[3 * k + 1] * d[1] + J[3 * k + 2] * d[2]));
}
