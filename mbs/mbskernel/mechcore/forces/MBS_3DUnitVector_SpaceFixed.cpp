/*
 * Supplies a constant global direction, whatever the coordinates. The norm taken in the
 * constructor decides whether getUnitVector hands the vector out: (1, 1, 0), with length 1.414, is
 * refused and the output keeps its former contents, so a caller must preset it.
 */
#include "MBS_3DUnitVector_SpaceFixed.h"

#include "MBM_DenseMatrix.h"

MBS_3DUnitVector_SpaceFixed::MBS_3DUnitVector_SpaceFixed(double x, double y, double z)
    : MBS_3DUnitVector() {
  direction.data[0] = x;
  direction.data[1] = y;
  direction.data[2] = z;
  norm = MBM_DenseVector::euclideanNorm(&direction, nullptr);
}

bool MBS_3DUnitVector_SpaceFixed::getUnitVector(MBS_ModelPhysicalDofVector*,
                                                MBS_ModelPhysicalDofVector*, MBM_DenseVector* out) {
  if (!isUnitNorm() || out == nullptr || out->data == nullptr || out->size < 3) return false;
  // the given direction, not normalised
  for (unsigned i = 0; i < 3; ++i) out->data[i] = direction.data[i];
  return true;
}

void MBS_3DUnitVector_SpaceFixed::getUnitVector_q(MBS_ModelPhysicalDofVector*,
                                                  MBS_ModelPhysicalDofVector*, unsigned,
                                                  MBM_DenseMatrix* out) {
  setZero(out);
}
