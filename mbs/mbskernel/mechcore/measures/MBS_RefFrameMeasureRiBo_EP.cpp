/*
 * Reports a single Euler parameter of a body, or its time derivative, straight from the state
 * vectors. The constructor picks the parameter and the level; evaluate then reads that entry from
 * q or qd. Since the value is itself a state entry, its derivative is a constant 1.0 in one
 * column, placed by getMeasure_q for a state measure and by getMeasure_qd for a rate measure.
 */
#include "MBS_RefFrameMeasureRiBo_EP.h"

#include <cstdint>

#include "IO_DataModelBlock.h"
#include "MBM_DenseMatrix.h"

MBS_RefFrameMeasureRiBo_EP::MBS_RefFrameMeasureRiBo_EP(IO_DataModelBlock* block, MBS_Model* owner)
    : MBS_RefFrameMeasureRiBo(block, owner), isStateMeasure(true), eulerParameterIndex(0) {
  if (block == nullptr) return;
  // The index is read into a local first, so a refused number never reaches the member that later
  // indexes p.
  uint32_t index = 0;
  block->getValue("EulerParameterIndex", &index);
  block->getValue("IsStateMeasure", &isStateMeasure);
  if (block->isErrorOccured()) {
    appendErrorString(block->getErrorString());
  } else if (index > 3) {
    // only e0..e3 exist
    appendErrorString(block->getErrorString() + "ERROR: EulerParameterIndex <" +
                      std::to_string(index) + "> not valid!\n");
  } else {
    eulerParameterIndex = index;
  }
  if (isErrorOccured()) return;
  // Level 0 marks a value taken from positions and level 1 one taken from velocities; after an
  // error the level is left alone.
  derivativeLevel = isStateMeasure ? 0 : 1;
}

MBS_RefFrameMeasureRiBo_EP::~MBS_RefFrameMeasureRiBo_EP() = default;

double MBS_RefFrameMeasureRiBo_EP::evaluate(double, MBS_ModelPhysicalDofVector* q,
                                            MBS_ModelPhysicalDofVector* qd,
                                            MBS_ModelPhysicalDofVector*,
                                            MBS_ModelConstraintDofVector*) {
  unsigned b = 0;
  if (!bodyIndexOf(&b)) return value;
  const double* p = rotationalData(isStateMeasure ? q : qd, b);
  // Without data the last value is kept and returned.
  if (p != nullptr) value = p[eulerParameterIndex];
  return value;
}

void MBS_RefFrameMeasureRiBo_EP::getMeasure_q(double, MBS_ModelPhysicalDofVector*,
                                              MBS_ModelPhysicalDofVector*,
                                              MBS_ModelPhysicalDofVector*,
                                              MBS_ModelConstraintDofVector*, unsigned bodyIndex,
                                              MBM_DenseMatrix* out) {
  // beginOwnRow stands first so that it runs for a rate measure too, whose row by q holds no 1.0.
  // Index 3 lands in column 6, the last of the seven.
  if (beginOwnRow(bodyIndex, out) && isStateMeasure) setRowEntry(out, 3 + eulerParameterIndex, 1.0);
}

void MBS_RefFrameMeasureRiBo_EP::getMeasure_qd(double, MBS_ModelPhysicalDofVector*,
                                               MBS_ModelPhysicalDofVector*,
                                               MBS_ModelPhysicalDofVector*,
                                               MBS_ModelConstraintDofVector*, unsigned bodyIndex,
                                               MBM_DenseMatrix* out) {
  // Mirror case of getMeasure_q: the same column, filled only when the value was read from qd.
  if (beginOwnRow(bodyIndex, out) && !isStateMeasure)
    setRowEntry(out, 3 + eulerParameterIndex, 1.0);
}
