/*
 * Chains the tyre's sensitivity to its inputs with the derivative rows of the internal measures to
 * fill the wheel's four blocks. For each of seven inputs, update takes dF and dM from the
 * element's Jacobian arrays or from two shifted tyre evaluations, and sums their products with the
 * measure row into 3 x 7 derivatives. These are split into translational and Euler-parameter
 * columns, the torque rows going through G2 transposed. The inputs and the torque come from the
 * element, so its force must have been evaluated at the same state beforehand.
 */
#include "MBS_SingleRiBoTireForce_Qe_X.h"

#include "MBS_BodyCommons.h"
#include "MBS_EulerParameterForms.h"
#include "MBS_Measure.h"
#include "MBS_SingleRiBoTireForce.h"

MBS_SingleRiBoTireForce_Qe_X::MBS_SingleRiBoTireForce_Qe_X(MBS_Body* body,
                                                           MBS_SingleRiBoTireForce* force,
                                                           bool velocityLevel)
    : MBS_SingleBodyForce_Qe_X(body, force),
      tireForce(force),
      pieceMeasureValues(),
      stepSizes(),
      forceVector(3, 0.0),
      torqueVector(3, 0.0),
      forcePlus(3, 0.0),
      torquePlus(3, 0.0),
      measureRow(1, 7, 0.0),
      forceDerivative(3, 7, 0.0),
      torqueDerivative(3, 7, 0.0),
      velocityLevel(velocityLevel) {
  for (unsigned k = 0; k < 3; ++k) stepSizes[k] = 0.1;
  for (unsigned k = 3; k < 7; ++k) stepSizes[k] = 1e-6;
  for (unsigned k = 7; k < 10; ++k) stepSizes[k] = 1.0;
  for (unsigned k = 10; k < 14; ++k) stepSizes[k] = 1e-6;
}

MBS_SingleRiBoTireForce_Qe_X::~MBS_SingleRiBoTireForce_Qe_X() = default;

void MBS_SingleRiBoTireForce_Qe_X::update(double t, MBS_ModelPhysicalDofVector* q,
                                          MBS_ModelPhysicalDofVector* qd,
                                          MBS_ModelPhysicalDofVector* qdd,
                                          MBS_ModelConstraintDofVector* lambda) {
  MBM_DenseStandAloneMatrix* tt = blocks[0][0];
  MBM_DenseStandAloneMatrix* tr = blocks[0][1];
  MBM_DenseStandAloneMatrix* rt = blocks[1][0];
  MBM_DenseStandAloneMatrix* rr = blocks[1][1];
  if (tt == nullptr || tr == nullptr || rt == nullptr || rr == nullptr) return;
  MBS_SingleRiBoTireForce* element = tireForce;
  // The loop below indexes measures up to 13, hence the size check. Returning here leaves the
  // blocks with their previous values, not with zeros.
  if (element->tire == nullptr || element->measures.size() < 14 || bodyCommons == nullptr) return;
  // A copy, because the difference branch shifts entries of it in place and the element's own
  // values must stay nominal.
  for (unsigned i = 0; i < 14; ++i) pieceMeasureValues[i] = element->measureValues[i];
  for (unsigned i = 0; i < 21; ++i) forceDerivative.data[i] = torqueDerivative.data[i] = 0.0;

  double* v = pieceMeasureValues;
  const unsigned first = velocityLevel ? 7 : 0;
  // Asked once, before any entry is shifted, so the derivatives and the element's tireTorque
  // belong to the nominal input.
  const bool exact = element->evaluateTireJacobians(t, v);
  for (unsigned k = first; k < first + 7; ++k) {
    double dF[3], dM[3];
    if (exact) {
      for (unsigned i = 0; i < 3; ++i) {
        dF[i] = element->tireForceJacobian[i + 3 * k];
        dM[i] = element->tireTorqueJacobian[i + 3 * k];
      }
    } else {
      // Example: with h = 0.1 and force components 1010 and 990 at the two shifted inputs, dF is
      // 20 / 0.2 = 100. The entry is reset from the saved value, so no rounding is carried into
      // the next input.
      const double h = stepSizes[k];
      const double nominal = v[k];
      v[k] = nominal + h;
      element->evaluateTire(t, v, &forcePlus, &torquePlus);
      v[k] = nominal - h;
      element->evaluateTire(t, v, &forceVector, &torqueVector);
      v[k] = nominal;
      for (unsigned i = 0; i < 3; ++i) {
        dF[i] = (forcePlus.data[i] - forceVector.data[i]) / (h + h);
        dM[i] = (torquePlus.data[i] - torqueVector.data[i]) / (h + h);
      }
    }
    MBS_Measure* m = element->measures[k];
    if (velocityLevel)
      m->getMeasure_qd(t, q, qd, qdd, lambda, bodyIndex, &measureRow);
    else
      m->getMeasure_q(t, q, qd, qdd, lambda, bodyIndex, &measureRow);
    // d/dx += (derivative by the input) measure row
    for (unsigned i = 0; i < 3; ++i)
      for (unsigned j = 0; j < 7; ++j) {
        forceDerivative.data[i + 3 * j] += dF[i] * measureRow.data[j];
        torqueDerivative.data[i + 3 * j] += dM[i] * measureRow.data[j];
      }
  }
  bodyCommons->formLaterTerms();
  const double* G2 = bodyCommons->G2.data;  // 3 x 4
  for (unsigned j = 0; j < 7; ++j) {
    for (unsigned i = 0; i < 3; ++i) {
      // Column-major split: j = 5 goes to column 2 of tr, so its entry i lands at i + 6.
      if (j < 3)
        tt->data[i + 3 * j] = forceDerivative.data[i + 3 * j];
      else
        tr->data[i + 3 * (j - 3)] = forceDerivative.data[i + 3 * j];
    }
    for (unsigned r = 0; r < 4; ++r) {
      double p = 0.0;
      for (unsigned i = 0; i < 3; ++i) p += G2[i + 3 * r] * torqueDerivative.data[i + 3 * j];
      if (j < 3)
        rt->data[r + 4 * j] = p;
      else
        rr->data[r + 4 * (j - 3)] = p;
    }
  }
  // G depends on the Euler parameters but not on their rates, so the velocity piece is complete
  // here.
  if (velocityLevel) return;
  // G turns with the Euler parameters: 2 T(M) at the nominal torque
  const double* M = element->tireTorque;
  // After the loop torqueVector holds the torque at input 6 shifted by -h, so it has to be
  // evaluated again before it can serve as the nominal torque.
  if (!exact) {
    // the tyre back at the nominal input
    element->evaluateTire(t, v, &forceVector, &torqueVector);
    M = torqueVector.data;
  }
  double T4[16];
  MBS_EulerParameterForms::tMatrix(M, T4);
  // This must follow the loop above, which assigns rr and would overwrite the term.
  for (unsigned i = 0; i < 16; ++i) rr->data[i] += 2.0 * T4[i];
}
