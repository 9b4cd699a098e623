/*
 * Returns one component of a body's angular velocity in its own axes, computed from the Euler
 * parameters and their rates. The constructor picks the component, and evaluate computes all three
 * into omegaBody before selecting it.
 */
#include "MBS_SingleRiBo_LocalAngleVel.h"

#include <cstdint>

#include "IO_DataModelBlock.h"
#include "MBS_EulerParameterForms.h"

MBS_SingleRiBo_LocalAngleVel::MBS_SingleRiBo_LocalAngleVel(IO_DataModelBlock* block,
                                                           MBS_Model* owner)
    : MBS_RefFrameMeasureRiBo(block, owner), component(0), omegaBody(3, 0.0) {
  if (block == nullptr) return;
  uint32_t index = 0;
  block->getValue("Component", &index);
  if (block->isErrorOccured()) {
    appendErrorString(block->getErrorString());
  } else if (index > 2) {
    // omegaBar has three components
    appendErrorString(block->getErrorString() + "ERROR: Component <" + std::to_string(index) +
                      "> not valid!\n");
  } else {
    component = index;
  }
  if (isErrorOccured()) return;
  // Reached only with a block that was read without error.
  derivativeLevel = 1;
}

MBS_SingleRiBo_LocalAngleVel::~MBS_SingleRiBo_LocalAngleVel() = default;

double MBS_SingleRiBo_LocalAngleVel::evaluate(double, MBS_ModelPhysicalDofVector* q,
                                              MBS_ModelPhysicalDofVector* qd,
                                              MBS_ModelPhysicalDofVector*,
                                              MBS_ModelConstraintDofVector*) {
  unsigned b = 0;
  // If the body or one of its parts is not found, the previous value is returned and omegaBody is
  // not changed.
  if (!bodyIndexOf(&b)) return value;
  const double* e = rotationalData(q, b);
  const double* ed = rotationalData(qd, b);
  if (e == nullptr || ed == nullptr) return value;
  // omegaBar = 2 Gbar(e) ed
  MBS_EulerParameterForms::angularVelocityBody(e, ed, omegaBody.data);
  value = omegaBody.data[component];
  return value;
}
