/*
 * Expresses the vector between a point on each of two bodies in the axes of the first body,
 * returns one coordinate of it, and supplies its first and second derivatives. The constructor
 * reads the coordinate, locations and offset from the block and converts the locations to
 * body-fixed points. evaluate and the derivative methods each start from leverAt, which fetches
 * the Euler parameters and forms W, so no derivative call depends on an earlier evaluate. Small
 * matrices are held column by column, which explains the index arithmetic in the rows and blocks.
 */
#include "MBS_RiBoRiBoMeasure_Diff_x.h"

#include <string>

#include "IO_DataModelBlock.h"
#include "MBM_DenseMatrix.h"
#include "MBM_DenseStandAloneMatrix.h"
#include "MBS_Body.h"
#include "MBS_EulerParameterForms.h"
#include "MBS_MeasureForms.h"

MBS_RiBoRiBoMeasure_Diff_x::MBS_RiBoRiBoMeasure_Diff_x(IO_DataModelBlock* block, MBS_Model* owner)
    : MBS_RiBoRiBoMeasure_Difference(block, owner),
      pointBody1(3, 0.0),
      pointBody2(3, 0.0),
      relativeVector(3, 0.0),
      localRelativeVector(3, 0.0),
      multiplierAxis(3, 0.0),
      component(0),
      offsetVector(3, 0.0) {
  // Without a block the measure keeps component 0 and a zero offset, and no location is converted
  // to a local point.
  if (block == nullptr) return;
  std::string coordinate;
  block->getValue("MeasureCoordinate", &coordinate);
  // An invalid coordinate records an error but does not return at once, so the locations are still
  // read and errors in them are reported in the same pass.
  if (coordinate == "X")
    component = 0;
  else if (coordinate == "Y")
    component = 1;
  else if (coordinate == "Z")
    component = 2;
  else
    appendErrorString(block->getErrorString() + "MeasureCoordinate <" + coordinate +
                      "> not valid!\n");
  bool useInitialValueAsOffset = false;
  block->getValue("MeasureLocation_Body1", measureLocation1.data, IO_DOUBLE_VECTOR_3);
  block->getValue("MeasureLocation_Body2", measureLocation2.data, IO_DOUBLE_VECTOR_3);
  if (block->hasKey("UseInitialValueAsOffset"))
    block->getValue("UseInitialValueAsOffset", &useInitialValueAsOffset);
  // The offset is filled when the block was read without error and the flag is set. Locations (1,
  // 0, 0) and (4, 2, 0) then give o = (3, 2, 0); otherwise o stays zero.
  if (block->isErrorOccured()) {
    appendErrorString(block->getErrorString());
  } else if (useInitialValueAsOffset) {
    // o = location2 - location1, global axes
    for (unsigned i = 0; i < 3; ++i)
      offsetVector.data[i] = measureLocation2.data[i] - measureLocation1.data[i];
  }
  if (isErrorOccured() || !hasBothBodies()) return;
  if (bodies[0] == bodies[1]) {
    // a point of a body relative to itself in its own axes is a constant
    appendErrorString(block->getErrorString() +
                      "ERROR: Body1 and Body2 must be different bodies, bodyID: " +
                      bodies[0]->identifier + "!\n");
    return;
  }
  // evaluate and the derivatives work with these local points, so changing measureLocation1 or
  // measureLocation2 after construction has no effect on them.
  toLocalPoint(bodies[0], measureLocation1.data, localPoint1.data);
  toLocalPoint(bodies[1], measureLocation2.data, localPoint2.data);
}

MBS_RiBoRiBoMeasure_Diff_x::~MBS_RiBoRiBoMeasure_Diff_x() = default;

// W runs from the origin of body 1 to the point of body 2, so localPoint1 plays no part. On false
// W is untouched, but p1 and p2 may already be set and must not be used.
bool MBS_RiBoRiBoMeasure_Diff_x::leverAt(MBS_ModelPhysicalDofVector* q, const double** p1,
                                         const double** p2, double* W) const {
  if (!hasBothBodies()) return false;
  const double* r1 = translationalData(q, bodies[0]->bodyIndex);
  const double* r2 = translationalData(q, bodies[1]->bodyIndex);
  *p1 = rotationalData(q, bodies[0]->bodyIndex);
  *p2 = rotationalData(q, bodies[1]->bodyIndex);
  if (r1 == nullptr || r2 == nullptr || *p1 == nullptr || *p2 == nullptr) return false;
  // W = r2 + A2 u2 - r1
  MBS_MeasureForms::rotate(*p2, localPoint2.data, W);
  for (unsigned i = 0; i < 3; ++i) W[i] += r2[i] - r1[i];
  return true;
}

double MBS_RiBoRiBoMeasure_Diff_x::evaluate(double, MBS_ModelPhysicalDofVector* q,
                                            MBS_ModelPhysicalDofVector*,
                                            MBS_ModelPhysicalDofVector*,
                                            MBS_ModelConstraintDofVector*) {
  const double *p1 = nullptr, *p2 = nullptr;
  double W[3];
  // When a part is missing, the last value is returned again and the stored vectors stay as they
  // were.
  if (!leverAt(q, &p1, &p2, W)) return value;
  // r1 needs no null test here because leverAt has already rejected a q without it.
  const double* r1 = translationalData(q, bodies[0]->bodyIndex);
  double A1[9];
  MBS_EulerParameterForms::rotationMatrix(p1, A1);
  // P1 = r1 + A1 u1, P2 = W + r1, d = P2 - P1
  MBS_MeasureForms::times(A1, localPoint1.data, pointBody1.data);
  // With unrotated bodies, zero local points, r1 = (1, 0, 0) and r2 = (4, 2, 0), W is (3, 2, 0),
  // P2 is (4, 2, 0) and d is (3, 2, 0). For "Y" and a zero offset the value is 2.
  for (unsigned i = 0; i < 3; ++i) {
    pointBody1.data[i] += r1[i];
    pointBody2.data[i] = W[i] + r1[i];
    relativeVector.data[i] = pointBody2.data[i] - pointBody1.data[i];
  }
  // A1^T d - o
  MBS_MeasureForms::transposedTimes(A1, relativeVector.data, localRelativeVector.data);
  // The offset is subtracted after the turn into body-1 axes, so its entries act as body-1
  // components.
  for (unsigned i = 0; i < 3; ++i) localRelativeVector.data[i] -= offsetVector.data[i];
  value = localRelativeVector.data[component];
  return value;
}

void MBS_RiBoRiBoMeasure_Diff_x::getMeasure_q(double, MBS_ModelPhysicalDofVector* q,
                                              MBS_ModelPhysicalDofVector*,
                                              MBS_ModelPhysicalDofVector*,
                                              MBS_ModelConstraintDofVector*, unsigned bodyIndex,
                                              MBM_DenseMatrix* out) {
  const int k = MBS_MeasureForms::bodyNumber(bodies, bodyIndex);
  // The row has 7 columns: 0 to 2 for the translation of the body and 3 to 6 for its four Euler
  // parameters.
  if (!beginRow(k != 0, out, 7)) return;
  const double *p1 = nullptr, *p2 = nullptr;
  double W[3];
  if (!leverAt(q, &p1, &p2, W)) return;
  const unsigned c = component;
  double A1[9];
  MBS_EulerParameterForms::rotationMatrix(p1, A1);
  if (k == 1) {
    // [-(A1^T)(c, :), K(p1, W)(c, :)]
    double K[12];
    MBS_EulerParameterForms::transposedRotatedVectorDerivative(p1, W, K);
    // Index j + 3 * c walks down column c of A1, which is row c of A1^T; for "Y" these are entries
    // 3, 4 and 5. The minus comes from -r1 in W.
    for (unsigned j = 0; j < 3; ++j) setRowEntry(out, j, -A1[j + 3 * c]);
    // K is 3 x 4, so its row c is spread over the columns; for "Y" the entries are 1, 4, 7 and 10.
    for (unsigned j = 0; j < 4; ++j) setRowEntry(out, 3 + j, K[c + 3 * j]);
  } else {
    // [(A1^T)(c, :), (A1^T J(p2, u2))(c, :)] with (A1^T)(c, :) = (A1 e_c)^T
    double J2[12], row[4];
    MBS_EulerParameterForms::rotatedVectorDerivative(p2, localPoint2.data, J2);
    // A1 + 3 * c passes column c of A1 as a vector, which yields the four rotational entries
    // without forming the whole 3 x 4 product.
    MBS_MeasureForms::jacobianTransposedTimes(J2, A1 + 3 * c, row);
    for (unsigned j = 0; j < 3; ++j) setRowEntry(out, j, A1[j + 3 * c]);
    for (unsigned j = 0; j < 4; ++j) setRowEntry(out, 3 + j, row[j]);
  }
}

// Applies the product rule to the getMeasure_q row. J and K are linear in the Euler parameters, so
// their rates come from the same helper functions with pd in place of p.
void MBS_RiBoRiBoMeasure_Diff_x::getMeasure_qdT(double, MBS_ModelPhysicalDofVector* q,
                                                MBS_ModelPhysicalDofVector* qd,
                                                MBS_ModelPhysicalDofVector*,
                                                MBS_ModelConstraintDofVector*, unsigned bodyIndex,
                                                MBM_DenseMatrix* out) {
  const int k = MBS_MeasureForms::bodyNumber(bodies, bodyIndex);
  if (!beginRow(k != 0, out, 7)) return;
  const double *p1 = nullptr, *p2 = nullptr;
  double W[3];
  if (!leverAt(q, &p1, &p2, W)) return;
  const double* rd1 = translationalData(qd, bodies[0]->bodyIndex);
  const double* rd2 = translationalData(qd, bodies[1]->bodyIndex);
  const double* pd1 = rotationalData(qd, bodies[0]->bodyIndex);
  const double* pd2 = rotationalData(qd, bodies[1]->bodyIndex);
  // leverAt tests q alone, so the velocity parts are tested here; if one is missing, no entries
  // are set after beginRow.
  if (rd1 == nullptr || rd2 == nullptr || pd1 == nullptr || pd2 == nullptr) return;
  const unsigned c = component;
  // (A1d^T)(c, :) = (A1d e_c)^T
  double A1d[9], J2[12];
  MBS_EulerParameterForms::rotationMatrixRate(p1, pd1, A1d);
  MBS_EulerParameterForms::rotatedVectorDerivative(p2, localPoint2.data, J2);
  if (k == 1) {
    // [-(A1d^T)(c, :), (K(p1, Wd) + K(pd1, W))(c, :)], Wd = rd2 + J(p2, u2) pd2 - rd1
    double Wd[3], K1[12], K2[12];
    // K depends on both p1 and W, so its rate has two terms: K1 holds p1 and uses the rate of W,
    // K2 holds W and uses pd1.
    MBS_MeasureForms::jacobianTimes(J2, pd2, Wd);
    for (unsigned i = 0; i < 3; ++i) Wd[i] += rd2[i] - rd1[i];
    MBS_EulerParameterForms::transposedRotatedVectorDerivative(p1, Wd, K1);
    MBS_EulerParameterForms::transposedRotatedVectorDerivative(pd1, W, K2);
    for (unsigned j = 0; j < 3; ++j) setRowEntry(out, j, -A1d[j + 3 * c]);
    for (unsigned j = 0; j < 4; ++j) setRowEntry(out, 3 + j, K1[c + 3 * j] + K2[c + 3 * j]);
  } else {
    // [(A1d^T)(c, :), (A1d^T J(p2, u2) + A1^T J(pd2, u2))(c, :)]
    double A1[9], J2d[12], r1[4], r2[4];
    MBS_EulerParameterForms::rotationMatrix(p1, A1);
    MBS_EulerParameterForms::rotatedVectorDerivative(pd2, localPoint2.data, J2d);
    // r1 and r2 are the two product-rule parts of the rotational entries here, not body positions.
    MBS_MeasureForms::jacobianTransposedTimes(J2, A1d + 3 * c, r1);
    MBS_MeasureForms::jacobianTransposedTimes(J2d, A1 + 3 * c, r2);
    for (unsigned j = 0; j < 3; ++j) setRowEntry(out, j, A1d[j + 3 * c]);
    for (unsigned j = 0; j < 4; ++j) setRowEntry(out, 3 + j, r1[j] + r2[j]);
  }
}

// Differentiates (A1 v) . W, the part of lambda times the measure that varies with q, once by the
// row body and once by the column body. The case taken follows from which of the two is body 1.
void MBS_RiBoRiBoMeasure_Diff_x::getMeasure_qTLe_q(
    double, MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector*, MBS_ModelPhysicalDofVector*,
    MBS_ModelConstraintDofVector* lambda, unsigned constraintIndex,
    MBM_DenseStandAloneMatrix** blocks, unsigned rowBodyIndex, unsigned colBodyIndex) {
  const int a = MBS_MeasureForms::bodyNumber(bodies, rowBodyIndex);
  const int b = MBS_MeasureForms::bodyNumber(bodies, colBodyIndex);
  if (a == 0 || b == 0 || blocks == nullptr) return;
  const double *p1 = nullptr, *p2 = nullptr;
  double W[3];
  if (!leverAt(q, &p1, &p2, W)) return;
  // v = lambda e_k
  for (unsigned i = 0; i < 3; ++i) multiplierAxis.data[i] = 0.0;
  // The other two entries are zero, so a multiplier of 5 with "Z" gives v = (0, 0, 5).
  multiplierAxis.data[component] = firstMultiplier(lambda, constraintIndex);
  const double* v = multiplierAxis.data;

  double tt[9], tr[12], rt[12], rr[16];
  // The cases below fill tr and rt only where they are nonzero, so both must start at zero. tt
  // stays zero because the measure is linear in the translations.
  for (unsigned i = 0; i < 9; ++i) tt[i] = 0.0;
  for (unsigned i = 0; i < 12; ++i) tr[i] = rt[i] = 0.0;
  // Jv = J(p1, v) (3 x 4), J2 = J(p2, u2)
  double Jv[12], J2[12];
  MBS_EulerParameterForms::rotatedVectorDerivative(p1, v, Jv);
  MBS_EulerParameterForms::rotatedVectorDerivative(p2, localPoint2.data, J2);
  if (a == 1 && b == 1) {
    // tr = -Jv, rt = -Jv^T, rr = H(W, v)
    for (unsigned j = 0; j < 4; ++j)
      for (unsigned i = 0; i < 3; ++i) {
        // The same entry goes to both blocks with row and column swapped: for i = 1, j = 0 it
        // lands in tr[1] and rt[4].
        tr[i + 3 * j] = -Jv[i + 3 * j];
        rt[j + 4 * i] = -Jv[i + 3 * j];
      }
    MBS_EulerParameterForms::bilinearHessian(W, v, rr);
  } else if (a == 1) {
    // rt = Jv^T, rr = Jv^T J2
    for (unsigned j = 0; j < 4; ++j)
      for (unsigned i = 0; i < 3; ++i) rt[j + 4 * i] = Jv[i + 3 * j];
    // Column j of rr is Jv^T times column j of J2; the case with the bodies swapped produces the
    // transpose.
    for (unsigned j = 0; j < 4; ++j)
      MBS_MeasureForms::jacobianTransposedTimes(Jv, J2 + 3 * j, rr + 4 * j);
  } else if (b == 1) {
    // tr = Jv, rr = J2^T Jv
    for (unsigned i = 0; i < 12; ++i) tr[i] = Jv[i];
    for (unsigned j = 0; j < 4; ++j)
      MBS_MeasureForms::jacobianTransposedTimes(J2, Jv + 3 * j, rr + 4 * j);
  } else {
    // rr = H(A1 v, u2)
    double A1v[3];
    // With both derivatives taken for body 2, A1 v is a constant vector, and only the A2 u2 part
    // of W has a second derivative.
    MBS_MeasureForms::rotate(p1, v, A1v);
    MBS_EulerParameterForms::bilinearHessian(A1v, localPoint2.data, rr);
  }
  // Each block is tested by itself, so one that does not fit is skipped while the others are still
  // written.
  if (blockFits(blocks[0], 3, 3)) MBS_MeasureForms::setBlock(blocks[0], 3, 3, tt, 1.0);
  if (blockFits(blocks[1], 3, 4)) MBS_MeasureForms::setBlock(blocks[1], 3, 4, tr, 1.0);
  if (blockFits(blocks[3], 4, 3)) MBS_MeasureForms::setBlock(blocks[3], 4, 3, rt, 1.0);
  if (blockFits(blocks[4], 4, 4)) MBS_MeasureForms::setBlock(blocks[4], 4, 4, rr, 1.0);
}
