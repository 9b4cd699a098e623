/*
 * Computes the global velocities of the two measure points from the positions and velocities of
 * their bodies, for use by derived relative measures. Each result is the body's translational
 * velocity plus the part caused by its rotation.
 */
#include "MBS_RiBoRiBoMeasure_Difference.h"

#include "MBS_Body.h"
#include "MBS_EulerParameterForms.h"
#include "MBS_MeasureForms.h"

MBS_RiBoRiBoMeasure_Difference::MBS_RiBoRiBoMeasure_Difference(IO_DataModelBlock* block,
                                                               MBS_Model* owner)
    : MBS_RiBoRiBoMeasure(block, owner) {}

MBS_RiBoRiBoMeasure_Difference::~MBS_RiBoRiBoMeasure_Difference() = default;

bool MBS_RiBoRiBoMeasure_Difference::pointVelocities(MBS_ModelPhysicalDofVector* q,
                                                     MBS_ModelPhysicalDofVector* qd, double* Pd1,
                                                     double* Pd2) const {
  if (!hasBothBodies()) return false;
  const unsigned b1 = bodies[0]->bodyIndex, b2 = bodies[1]->bodyIndex;
  const double* p1 = rotationalData(q, b1);
  const double* p2 = rotationalData(q, b2);
  const double* rd1 = translationalData(qd, b1);
  const double* rd2 = translationalData(qd, b2);
  const double* pd1 = rotationalData(qd, b1);
  const double* pd2 = rotationalData(qd, b2);
  // All six parts are tested before the first write, which lets callers pass their stored members
  // as outputs and keep the old contents on failure.
  if (p1 == nullptr || p2 == nullptr || rd1 == nullptr || rd2 == nullptr || pd1 == nullptr ||
      pd2 == nullptr)
    return false;
  // Pd = rd + J(p, u) pd
  double J[12];
  // J is reused for body 2, so Pd1 must be computed before J is overwritten.
  MBS_EulerParameterForms::rotatedVectorDerivative(p1, localPoint1.data, J);
  MBS_MeasureForms::jacobianTimes(J, pd1, Pd1);
  MBS_EulerParameterForms::rotatedVectorDerivative(p2, localPoint2.data, J);
  MBS_MeasureForms::jacobianTimes(J, pd2, Pd2);
  for (unsigned i = 0; i < 3; ++i) {
    Pd1[i] += rd1[i];
    Pd2[i] += rd2[i];
  }
  return true;
}
