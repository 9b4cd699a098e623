/*
 * Gives one global velocity coordinate of a point fixed to a rigid body, and its derivatives by q
 * and qd. Construction stores the point in body coordinates u; the component methods combine u
 * with the body's state through the matrix J. They take the coordinate c as an argument and hold
 * no state for it, so a derived class only has to pass its own c.
 */
#include "MBS_RefFrameMeasureRiBo_Vel.h"

#include "IO_DataModelBlock.h"
#include "MBM_DenseMatrix.h"
#include "MBS_EulerParameterForms.h"

MBS_RefFrameMeasureRiBo_Vel::MBS_RefFrameMeasureRiBo_Vel(IO_DataModelBlock* block, MBS_Model* owner)
    : MBS_RefFrameMeasureRiBo(block, owner), measureLocation1(3, 0.0), localPoint1(3, 0.0) {
  if (block == nullptr) return;
  block->getValue("MeasureLocation_Body1", measureLocation1.data, IO_DOUBLE_VECTOR_3);
  if (block->isErrorOccured()) appendErrorString(block->getErrorString());
  // The conversion needs the body's data, so without a body localPoint1 stays zero.
  if (isErrorOccured() || body() == nullptr) return;
  derivativeLevel = 1;
  toLocalPoint(body(), measureLocation1.data, localPoint1.data);
}

MBS_RefFrameMeasureRiBo_Vel::~MBS_RefFrameMeasureRiBo_Vel() = default;

double MBS_RefFrameMeasureRiBo_Vel::evaluateComponent(unsigned c, MBS_ModelPhysicalDofVector* q,
                                                      MBS_ModelPhysicalDofVector* qd) {
  unsigned b = 0;
  if (!bodyIndexOf(&b)) return value;
  const double* p = rotationalData(q, b);
  const double* rd = translationalData(qd, b);
  const double* pd = rotationalData(qd, b);
  if (p == nullptr || rd == nullptr || pd == nullptr) return value;
  // v_c = rd_c + J_c(p, u) pd
  double J[12];
  MBS_EulerParameterForms::rotatedVectorDerivative(p, localPoint1.data, J);
  // Row c of the column-stored 3 x 4 matrix J is used; for c = 1 that is J[1], J[4], J[7] and
  // J[10].
  value = rd[c] + J[c] * pd[0] + J[c + 3] * pd[1] + J[c + 6] * pd[2] + J[c + 9] * pd[3];
  return value;
}

void MBS_RefFrameMeasureRiBo_Vel::componentRow_q(unsigned c, MBS_ModelPhysicalDofVector* qd,
                                                 unsigned bodyIndex, MBM_DenseMatrix* out) const {
  if (!beginOwnRow(bodyIndex, out)) return;
  const double* pd = rotationalData(qd, bodyIndex);
  if (pd == nullptr) return;
  // v is linear in p: dv_c/dp = J_c(pd, u)
  double J[12];
  // J(p, u) pd equals J(pd, u) p, so the factor standing before p is J built from the rates, and q
  // itself is not needed.
  MBS_EulerParameterForms::rotatedVectorDerivative(pd, localPoint1.data, J);
  for (unsigned k = 0; k < 4; ++k) setRowEntry(out, 3 + k, J[c + 3 * k]);
}

void MBS_RefFrameMeasureRiBo_Vel::componentRow_qd(unsigned c, MBS_ModelPhysicalDofVector* q,
                                                  unsigned bodyIndex, MBM_DenseMatrix* out) const {
  if (!beginOwnRow(bodyIndex, out)) return;
  // The body's translational velocity enters v_c with factor 1, whatever the rotation, hence it is
  // set before p is tested.
  setRowEntry(out, c, 1.0);
  const double* p = rotationalData(q, bodyIndex);
  if (p == nullptr) return;
  double J[12];
  MBS_EulerParameterForms::rotatedVectorDerivative(p, localPoint1.data, J);
  for (unsigned k = 0; k < 4; ++k) setRowEntry(out, 3 + k, J[c + 3 * k]);
}
