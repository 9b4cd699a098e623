/*
 * Computes how fast a body-fixed direction turns in a plane fixed in space, together with its
 * derivatives by position and velocity. The constructor turns the block's global vectors into a
 * unit body vector u and a plane normal n, which the later methods only read. evaluate rotates u
 * with the current Euler parameters and projects its rate on n x a. The two row methods rebuild a
 * and its rate from the q and qd they are given, so they need no earlier evaluate at the same
 * state.
 */
#include "MBS_RefFrameMeasureRiBo_AngleVel.h"

#include <cmath>

#include "IO_DataModelBlock.h"
#include "MBM_DenseMatrix.h"
#include "MBS_Body.h"
#include "MBS_EulerParameterForms.h"
#include "MBS_MeasureForms.h"

namespace {

// v := v / |v|; a zero vector stays zero, so its measure reads 0 instead of NaN
void normalise(double* v) {
  // The length is taken before the loop because v is overwritten in place: (0, 3, 4) has norm 5
  // and becomes (0, 0.6, 0.8).
  const double norm = MBS_MeasureForms::length(v);
  if (norm > 0.0)
    for (unsigned i = 0; i < 3; ++i) v[i] /= norm;
}

}  // namespace

MBS_RefFrameMeasureRiBo_AngleVel::MBS_RefFrameMeasureRiBo_AngleVel(IO_DataModelBlock* block,
                                                                   MBS_Model* owner)
    : MBS_RefFrameMeasureRiBo(block, owner),
      measureVecBody(3, 0.0),
      planeVec1(3, 0.0),
      planeVec2(3, 0.0),
      measureVecGlobal(3, 0.0),
      measureVecRate(3, 0.0),
      planeNormal(3, 0.0) {
  // Without a block the vectors keep the zeros of the initialiser list, so n and u are zero.
  if (block == nullptr) return;
  double measureVec[3] = {0.0, 0.0, 0.0};
  block->getValue("MeasureVec", measureVec, IO_DOUBLE_VECTOR_3);
  block->getValue("MeasurePlaneVec1", planeVec1.data, IO_DOUBLE_VECTOR_3);
  block->getValue("MeasurePlaneVec2", planeVec2.data, IO_DOUBLE_VECTOR_3);
  if (block->isErrorOccured()) appendErrorString(block->getErrorString());
  // A0 belongs to the body, so the vector can be moved to body coordinates only once a body is
  // known and the input was read without error.
  if (isErrorOccured() || body() == nullptr) return;

  derivativeLevel = 1;
  // u = A0^T v; u, d1, d2 normalised; n = d1 x d2
  MBS_MeasureForms::transposedTimes(body()->A0.data, measureVec, measureVecBody.data);
  // a and its rate both scale with |u|, so the value scales with its square; a "MeasureVec" of
  // length 2 left as read would give four times the rate.
  normalise(measureVecBody.data);
  normalise(planeVec1.data);
  normalise(planeVec2.data);
  // n is not normalised again: its length is the sine of the angle between d1 and d2.
  // Perpendicular vectors give 1, vectors 30 degrees apart give 0.5 and halve the value, and
  // parallel ones give 0.
  MBS_MeasureForms::cross(planeVec1.data, planeVec2.data, planeNormal.data);
}

MBS_RefFrameMeasureRiBo_AngleVel::~MBS_RefFrameMeasureRiBo_AngleVel() = default;

double MBS_RefFrameMeasureRiBo_AngleVel::evaluate(double, MBS_ModelPhysicalDofVector* q,
                                                  MBS_ModelPhysicalDofVector* qd,
                                                  MBS_ModelPhysicalDofVector*,
                                                  MBS_ModelConstraintDofVector*) {
  unsigned b = 0;
  // When the body index or the state data cannot be had, the value of the previous evaluation is
  // returned unchanged.
  if (!bodyIndexOf(&b)) return value;
  const double* e = rotationalData(q, b);
  const double* ed = rotationalData(qd, b);
  if (e == nullptr || ed == nullptr) return value;
  // a = A u, ad = Ad u = J(e, u) ed
  double J[12], w[3];
  MBS_MeasureForms::rotate(e, measureVecBody.data, measureVecGlobal.data);
  MBS_EulerParameterForms::rotatedVectorDerivative(e, measureVecBody.data, J);
  MBS_MeasureForms::jacobianTimes(J, ed, measureVecRate.data);
  // value = ad . (n x a)
  MBS_MeasureForms::cross(planeNormal.data, measureVecGlobal.data, w);
  // With n = (0, 0, 1), a = (1, 0, 0) and ad = (0, 2, 0), w is (0, 1, 0) and the value is 2.
  value = MBS_MeasureForms::dot(measureVecRate.data, w);
  return value;
}

void MBS_RefFrameMeasureRiBo_AngleVel::getMeasure_q(double, MBS_ModelPhysicalDofVector* q,
                                                    MBS_ModelPhysicalDofVector* qd,
                                                    MBS_ModelPhysicalDofVector*,
                                                    MBS_ModelConstraintDofVector*,
                                                    unsigned bodyIndex, MBM_DenseMatrix* out) {
  if (!beginOwnRow(bodyIndex, out)) return;
  const double* e = rotationalData(q, bodyIndex);
  const double* ed = rotationalData(qd, bodyIndex);
  if (e == nullptr || ed == nullptr) return;
  const double* u = measureVecBody.data;
  const double* n = planeNormal.data;
  // Local arrays are used instead of the members, so asking for a row does not disturb the vectors
  // stored by evaluate.
  double a[3], ad[3], w[3], nxad[3], J[12], r1[4], r2[4];
  MBS_MeasureForms::rotate(e, u, a);
  MBS_EulerParameterForms::rotatedVectorDerivative(e, u, J);
  MBS_MeasureForms::jacobianTimes(J, ed, ad);
  MBS_MeasureForms::cross(n, a, w);
  // The minus sign in the row comes from the triple product: ad . (n x a) = -a . (n x ad), so
  // varying a at fixed ad brings in n x ad.
  MBS_MeasureForms::cross(n, ad, nxad);
  // dm/de = J(ed, u)^T (n x a) - J(e, u)^T (n x ad)
  MBS_MeasureForms::pointJacobianTransposedTimes(ed, u, w, r1);
  MBS_MeasureForms::jacobianTransposedTimes(J, nxad, r2);
  // Columns 0 to 2 belong to the translation, which cannot turn a vector; the four Euler
  // parameters take columns 3 to 6.
  for (unsigned k = 0; k < 4; ++k) setRowEntry(out, 3 + k, r1[k] - r2[k]);
}

void MBS_RefFrameMeasureRiBo_AngleVel::getMeasure_qd(double, MBS_ModelPhysicalDofVector* q,
                                                     MBS_ModelPhysicalDofVector*,
                                                     MBS_ModelPhysicalDofVector*,
                                                     MBS_ModelConstraintDofVector*,
                                                     unsigned bodyIndex, MBM_DenseMatrix* out) {
  if (!beginOwnRow(bodyIndex, out)) return;
  const double* e = rotationalData(q, bodyIndex);
  if (e == nullptr) return;
  double a[3], w[3], row[4];
  MBS_MeasureForms::rotate(e, measureVecBody.data, a);
  // The value is linear in ed, so w and the row depend on q alone and qd is not needed.
  MBS_MeasureForms::cross(planeNormal.data, a, w);
  // dm/ded = J(e, u)^T (n x a)
  MBS_MeasureForms::pointJacobianTransposedTimes(e, measureVecBody.data, w, row);
  for (unsigned k = 0; k < 4; ++k) setRowEntry(out, 3 + k, row[k]);
}
