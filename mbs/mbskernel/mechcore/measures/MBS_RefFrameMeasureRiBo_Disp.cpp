/*
 * Supplies the shared arithmetic for measuring one global coordinate c of the vector from a fixed
 * point to a point on a rigid body. Construction reads both points and converts the body point to
 * body coordinates u; initializeComponent then sets the starting value or offset for a chosen c.
 * After that, value, row, rate row and second derivative are all formed from u and the state
 * passed in. The rows do not use the stored value or offset, since a constant shift drops out of a
 * derivative.
 */
#include "MBS_RefFrameMeasureRiBo_Disp.h"

#include "IO_DataModelBlock.h"
#include "MBM_DenseMatrix.h"
#include "MBM_DenseStandAloneMatrix.h"
#include "MBS_Body.h"
#include "MBS_EulerParameterForms.h"

MBS_RefFrameMeasureRiBo_Disp::MBS_RefFrameMeasureRiBo_Disp(IO_DataModelBlock* block,
                                                           MBS_Model* owner)
    : MBS_RefFrameMeasureRiBo(block, owner),
      groundPoint(3, 0.0),
      useInitialValueAsOffset(false),
      offset(0.0),
      measureLocation1(3, 0.0),
      localPoint1(3, 0.0) {
  if (block == nullptr) return;
  block->getValue("MeasureLocation_Body1", measureLocation1.data, IO_DOUBLE_VECTOR_3);
  block->getValue("MeasureLocation_Body2", groundPoint.data, IO_DOUBLE_VECTOR_3);
  // The flag is looked at only if both points were read without error, so a bad point is reported
  // first.
  if (block->isErrorOccured()) {
    appendErrorString(block->getErrorString());
  } else if (block->hasKey("UseInitialValueAsOffset")) {
    // an unreadable flag leaves the offset off and is not reported
    block->getValue("UseInitialValueAsOffset", &useInitialValueAsOffset);
  }
  if (isErrorOccured() || body() == nullptr) return;
  // u is fixed here once, which is why later evaluations need only the translation and Euler
  // parameters of the body.
  toLocalPoint(body(), measureLocation1.data, localPoint1.data);
}

MBS_RefFrameMeasureRiBo_Disp::~MBS_RefFrameMeasureRiBo_Disp() = default;

void MBS_RefFrameMeasureRiBo_Disp::initializeComponent(unsigned c) {
  if (isErrorOccured() || body() == nullptr) return;
  // d0 = P0_c - g_c
  const double d0 = measureLocation1.data[c] - groundPoint.data[c];
  // With a body coordinate of 5 and a ground coordinate of 2, d0 is 3: either 3 is subtracted from
  // each later value, or 3 is the value held before the first evaluation.
  if (useInitialValueAsOffset)
    offset = d0;
  else
    value = d0;
}

double MBS_RefFrameMeasureRiBo_Disp::evaluateComponent(unsigned c, MBS_ModelPhysicalDofVector* q) {
  unsigned b = 0;
  if (!bodyIndexOf(&b)) return value;
  const double* r = translationalData(q, b);
  const double* p = rotationalData(q, b);
  if (r == nullptr || p == nullptr) return value;
  // value = r_c + (A(p) u)_c - g_c - offset
  double A[9];
  MBS_EulerParameterForms::rotationMatrix(p, A);
  const double* u = localPoint1.data;
  // A is stored by columns, so row c is found at c, c + 3 and c + 6; for c = 1 these are A[1],
  // A[4] and A[7].
  const double Au = A[c] * u[0] + A[c + 3] * u[1] + A[c + 6] * u[2];
  value = r[c] + Au - groundPoint.data[c] - offset;
  return value;
}

void MBS_RefFrameMeasureRiBo_Disp::componentRow(unsigned c, MBS_ModelPhysicalDofVector* q,
                                                unsigned bodyIndex, MBM_DenseMatrix* out) const {
  if (!beginOwnRow(bodyIndex, out)) return;
  const double* p = rotationalData(q, bodyIndex);
  // The translational entry is written before p is tested, so it stands even when no Euler
  // parameters are available.
  setRowEntry(out, c, 1.0);
  if (p == nullptr) return;
  double J[12];
  MBS_EulerParameterForms::rotatedVectorDerivative(p, localPoint1.data, J);
  // J is a 3 x 4 matrix stored by columns: k picks the Euler parameter and c the coordinate, so c
  // = 2, k = 1 reads J[5] into column 4.
  for (unsigned k = 0; k < 4; ++k) setRowEntry(out, 3 + k, J[c + 3 * k]);
}

void MBS_RefFrameMeasureRiBo_Disp::componentRateRow(unsigned c, MBS_ModelPhysicalDofVector* qd,
                                                    unsigned bodyIndex,
                                                    MBM_DenseMatrix* out) const {
  if (!beginOwnRow(bodyIndex, out)) return;
  const double* pd = rotationalData(qd, bodyIndex);
  if (pd == nullptr) return;
  // d/dt J(p, u) = J(pd, u)
  double J[12];
  // J is linear in its first argument, so putting the rates in place of p gives the time
  // derivative directly.
  MBS_EulerParameterForms::rotatedVectorDerivative(pd, localPoint1.data, J);
  for (unsigned k = 0; k < 4; ++k) setRowEntry(out, 3 + k, J[c + 3 * k]);
}

void MBS_RefFrameMeasureRiBo_Disp::componentHessian(unsigned c,
                                                    MBS_ModelConstraintDofVector* lambda,
                                                    unsigned constraintIndex,
                                                    MBM_DenseStandAloneMatrix** blocks) const {
  // Only the block coupling the Euler parameters with themselves is written, because the
  // translation enters the measure linearly.
  if (blocks == nullptr || !blockFits(blocks[4], 4, 4)) return;
  MBM_DenseStandAloneMatrix* H = blocks[4];
  const double l = firstMultiplier(lambda, constraintIndex);
  const double ux = localPoint1.data[0], uy = localPoint1.data[1], uz = localPoint1.data[2];
  // lambda d2(A(p) u)_c/dp2, constant in p; only its non-zero entries
  auto set = [H, l](unsigned i, unsigned j, double h) {
    H->setValue(i, j, l * h);
    H->setValue(j, i, l * h);
  };
  // For c = 0, u = (1, 2, 3) and l = 0.5, entries (0, 2) and (2, 0) become 3 and entry (2, 2)
  // becomes -2. Each c other than 0 and 1 is treated as the third coordinate.
  switch (c) {
    case 0:
      set(0, 2, 2.0 * uz);
      set(0, 3, -2.0 * uy);
      set(1, 2, 2.0 * uy);
      set(1, 3, 2.0 * uz);
      set(2, 2, -4.0 * ux);
      set(3, 3, -4.0 * ux);
      break;
    case 1:
      set(0, 1, -2.0 * uz);
      set(0, 3, 2.0 * ux);
      set(1, 1, -4.0 * uy);
      set(1, 2, 2.0 * ux);
      set(2, 3, 2.0 * uz);
      set(3, 3, -4.0 * uy);
      break;
    default:
      set(0, 1, 2.0 * uy);
      set(0, 2, -2.0 * ux);
      set(1, 1, -4.0 * uz);
      set(1, 3, 2.0 * ux);
      set(2, 3, 2.0 * uy);
      set(2, 2, -4.0 * uz);
      break;
  }
}
