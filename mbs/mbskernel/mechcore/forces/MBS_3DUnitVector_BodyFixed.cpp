/*
 * Supplies a direction that turns with a body, and its derivative by the body's Euler parameters.
 * The constructor turns the global vector once into body axes; getUnitVector turns it back with
 * the rotation matrix held in the body's commons, while getUnitVector_q takes the parameters from
 * q. Value and derivative therefore belong to the same state only if the commons were last updated
 * with that q.
 */
#include "MBS_3DUnitVector_BodyFixed.h"

#include "MBM_DenseMatrix.h"
#include "MBS_Body.h"
#include "MBS_BodyCommons.h"
#include "MBS_EulerParameterForms.h"
#include "MBS_ExpressionForceForms.h"

using Forms = MBS_ExpressionForceForms;

MBS_3DUnitVector_BodyFixed::MBS_3DUnitVector_BodyFixed(double x, double y, double z, MBS_Body* body)
    : MBS_3DUnitVector(), localDirection(3, 0.0), localDirection_p(3, 4, 0.0) {
  bodies.push_back(body);
  direction.data[0] = x;
  direction.data[1] = y;
  direction.data[2] = z;
  norm = MBM_DenseVector::euclideanNorm(&direction, nullptr);
  // Without a body localDirection stays zero; getUnitVector then returns false and the derivative
  // is zero.
  if (body == nullptr) return;
  // ubar = A0^T direction
  const double* A0 = body->A0.data;
  // A0 is stored by columns, so the dot product of column i with the vector is row i of the
  // transposed product.
  for (unsigned i = 0; i < 3; ++i)
    localDirection.data[i] = A0[3 * i] * direction.data[0] + A0[3 * i + 1] * direction.data[1] +
                             A0[3 * i + 2] * direction.data[2];
}

MBS_3DUnitVector_BodyFixed::~MBS_3DUnitVector_BodyFixed() = default;

bool MBS_3DUnitVector_BodyFixed::getUnitVector(MBS_ModelPhysicalDofVector*,
                                               MBS_ModelPhysicalDofVector*, MBM_DenseVector* out) {
  if (!isUnitNorm() || out == nullptr || out->data == nullptr || out->size < 3) return false;
  const MBS_Body* body = bodies[0];
  if (body == nullptr || body->commons == nullptr) return false;
  // out = A ubar, A of the body's last commons update
  const double* A = body->commons->A.data;
  const double* u = localDirection.data;
  for (unsigned i = 0; i < 3; ++i) out->data[i] = A[i] * u[0] + A[i + 3] * u[1] + A[i + 6] * u[2];
  return true;
}

void MBS_3DUnitVector_BodyFixed::getUnitVector_q(MBS_ModelPhysicalDofVector* q,
                                                 MBS_ModelPhysicalDofVector*, unsigned bodyIndex,
                                                 MBM_DenseMatrix* out) {
  // Zeroed ahead of the exits below, so an early return leaves a zero derivative and not old
  // values.
  setZero(out);
  const MBS_Body* body = bodies[0];
  if (out == nullptr || out->numRows < 3 || out->numCols < 7) return;
  // a direction that is not a unit vector gives no load, so no derivative either
  if (!isUnitNorm() || body == nullptr || body->bodyIndex != bodyIndex) return;
  const double* p = Forms::rotationalData(q, bodyIndex);
  if (p == nullptr) return;
  // columns 3..6: d(A(p) ubar)/dp
  MBS_EulerParameterForms::rotatedVectorDerivative(p, localDirection.data, localDirection_p.data);
  for (unsigned j = 0; j < 4; ++j)
    for (unsigned i = 0; i < 3; ++i) out->setValue(i, 3 + j, localDirection_p.data[i + 3 * j]);
}
