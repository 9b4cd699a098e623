/*
 * Fills a body-body matrix piece with the derivative of one force, taken by finite differences.
 * computeJacobian chooses a step for each coordinate of the column body and passes the two end
 * values through lowerValue and upperValue to computeJacobianColumn, which leaves the force
 * difference in the accumulator. computeJacobian then divides it by divisor and spreads it over
 * the blocks of the piece. setBodies has to come first, because the vectors are checked against
 * the indices and sizes it stores. The state vector is changed in place during a column and put
 * back after it.
 */
#include "MBS_NumJacPhysDof.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "MBM_DenseStandAloneMatrix.h"
#include "MBM_DenseSubVector.h"
#include "MBS_Body.h"
#include "MBS_BodyCommons.h"
#include "MBS_Force.h"
#include "MBS_GeneralBodyBodyMatrix.h"
#include "MBS_General_CqT.h"
#include "MBS_Measure.h"

MBS_NumJacPhysDof::MBS_NumJacPhysDof(MBS_GeneralBodyBodyMatrix* piece, MBS_Model* model,
                                     MBS_Force* force)
    : force(force),
      piece(piece),
      model(model),
      positionMode(true),
      lowerValue(0.0),
      upperValue(0.0),
      divisor(1.0),
      accumulator(model),
      rowBody(nullptr),
      rowBodyIndex(0),
      rowNumOfDof(0),
      rowNumOfTransDof(0),
      rowNumOfRotDof(0),
      rowNumOfFlexDof(0),
      columnBody(nullptr),
      columnBodyIndex(0),
      columnNumOfDof(0),
      columnNumOfTransDof(0),
      columnNumOfRotDof(0),
      columnNumOfFlexDof(0),
      stepFactor(0.01) {
  MBM_DenseStandAloneVector* values = accumulator.wholeVector;
  if (values != nullptr && values->data != nullptr)
    std::fill(values->data, values->data + values->size, 0.0);
}

MBS_NumJacPhysDof::~MBS_NumJacPhysDof() = default;

// A null body leaves its old index and sizes in place, but fitsBodies then returns false, so the
// Jacobian methods do nothing with them.
void MBS_NumJacPhysDof::setBodies(MBS_Body* row, MBS_Body* column) {
  rowBody = row;
  columnBody = column;
  if (row != nullptr) {
    rowBodyIndex = row->bodyIndex;
    rowNumOfTransDof = row->numTransDof;
    rowNumOfRotDof = row->numRotDof;
    rowNumOfFlexDof = row->numFlexDof;
    rowNumOfDof = rowNumOfTransDof + rowNumOfRotDof + rowNumOfFlexDof;
  }
  if (column != nullptr) {
    columnBodyIndex = column->bodyIndex;
    columnNumOfTransDof = column->numTransDof;
    columnNumOfRotDof = column->numRotDof;
    columnNumOfFlexDof = column->numFlexDof;
    columnNumOfDof = columnNumOfTransDof + columnNumOfRotDof + columnNumOfFlexDof;
  }
}

MBS_ModelPhysicalDofVector* MBS_NumJacPhysDof::perturbedVector(
    MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd) const {
  return positionMode ? q : qd;
}

bool MBS_NumJacPhysDof::fitsBodies(const MBS_ModelPhysicalDofVector* v) const {
  if (v == nullptr || rowBody == nullptr || columnBody == nullptr) return false;
  if (rowBodyIndex >= v->bodyViews.size() || columnBodyIndex >= v->bodyViews.size()) return false;
  const MBM_DenseSubVector* row = v->bodyViews[rowBodyIndex];
  const MBM_DenseSubVector* column = v->bodyViews[columnBodyIndex];
  return row != nullptr && column != nullptr && row->size == rowNumOfDof &&
         column->size == columnNumOfDof;
}

void MBS_NumJacPhysDof::evaluateForce(double t, MBS_ModelPhysicalDofVector* q,
                                      MBS_ModelPhysicalDofVector* qd,
                                      MBS_ModelPhysicalDofVector* qdd) {
  if (force == nullptr) return;
  // the force reads the measure values of this state
  for (MBS_Measure* measure : force->measures)
    if (measure != nullptr) measure->evaluate(t, q, qd, qdd, nullptr);
  force->addExternalForces(t, q, qd, qdd, &accumulator);
}

void MBS_NumJacPhysDof::refreshBodies(double t, MBS_ModelPhysicalDofVector* q,
                                      MBS_ModelPhysicalDofVector* qd,
                                      MBS_ModelPhysicalDofVector* qdd) {
  // If row and column are the same body, the second slot is null and the body is refreshed once.
  MBS_Body* both[2] = {rowBody, columnBody != rowBody ? columnBody : nullptr};
  for (MBS_Body* body : both) {
    if (body == nullptr) continue;
    if (body->commons != nullptr) body->commons->update(body->parameter, t, q, qd, qdd);
    if (body->massMatrix != nullptr) body->massMatrix->update(t, q, qd, qdd, nullptr);
    if (body->innerCqT != nullptr) body->innerCqT->update(t, q, qd, qdd);
  }
}

// Expects lowerValue and upperValue to be set, and leaves the undivided difference in the row
// body's view of the accumulator. If the vectors do not fit the bodies or i is out of range, it
// returns before changing anything.
void MBS_NumJacPhysDof::computeJacobianColumn(unsigned i, double t, MBS_ModelPhysicalDofVector* q,
                                              MBS_ModelPhysicalDofVector* qd,
                                              MBS_ModelPhysicalDofVector* qdd,
                                              MBS_ModelConstraintDofVector* /*lambda*/) {
  MBS_ModelPhysicalDofVector* perturbed = perturbedVector(q, qd);
  if (!fitsBodies(perturbed) || !fitsBodies(&accumulator) || i >= columnNumOfDof) return;
  MBM_DenseVector* column = accumulator.bodyViews[rowBodyIndex];
  double* x = perturbed->bodyViews[columnBodyIndex]->data + i;

  // the whole accumulator, so that no view gathers values over the columns
  MBM_DenseStandAloneVector* values = accumulator.wholeVector;
  std::fill(values->data, values->data + values->size, 0.0);
  const double saved = *x;

  // column = F(x-)
  *x = lowerValue;
  refreshBodies(t, q, qd, qdd);
  evaluateForce(t, q, qd, qdd);
  // Turning the sign lets the second evaluation add onto the first, so no other buffer is needed:
  // forces of 2 and then 5 give -2 + 5 = 3.
  for (unsigned k = 0; k < column->size; ++k) column->data[k] = -column->data[k];

  // column = F(x+) - F(x-)
  *x = upperValue;
  refreshBodies(t, q, qd, qdd);
  evaluateForce(t, q, qd, qdd);

  *x = saved;
  // Restoring the value alone is not enough: without this refresh the data derived from it in both
  // bodies would stay at the upper value.
  refreshBodies(t, q, qd, qdd);
}

void MBS_NumJacPhysDof::computeJacobian(double t, MBS_ModelPhysicalDofVector* q,
                                        MBS_ModelPhysicalDofVector* qd,
                                        MBS_ModelPhysicalDofVector* qdd,
                                        MBS_ModelConstraintDofVector* lambda) {
  MBS_ModelPhysicalDofVector* perturbed = perturbedVector(q, qd);
  // The reference is the rate of the perturbed vector, qd for q and qdd for qd, so that its size
  // times h estimates how far the coordinate moves in the time h.
  MBS_ModelPhysicalDofVector* reference = positionMode ? qd : qdd;
  if (piece == nullptr || force == nullptr || !fitsBodies(perturbed) || !fitsBodies(reference) ||
      !fitsBodies(&accumulator))
    return;
  const double* x = perturbed->bodyViews[columnBodyIndex]->data;
  const double* ref = reference->bodyViews[columnBodyIndex]->data;
  double* column = accumulator.bodyViews[rowBodyIndex]->data;

  // h = factor (t - t_last); zero at the time of the last successful step
  const double h = stepFactor * (t - columnBody->timeOfLastSuccessfulStep);
  const double sqrtEps = std::sqrt(std::numeric_limits<double>::epsilon());
  const unsigned rowStart[3] = {0, rowNumOfTransDof, rowNumOfTransDof + rowNumOfRotDof};

  for (unsigned i = 0; i < columnNumOfDof; ++i) {
    double c = 0.0;
    bool forward = false;
    if (h > 0.0) {
      // With t = 2, a last step at 1 and the factor 0.01, h is 0.01: a rate of 3 gives c = 0.03,
      // and a rate of 0 falls back to h / 10 = 0.001. The negated comparison also sends a NaN to
      // the fallback, and the step cannot become zero through a vanishing rate.
      c = std::fabs(ref[i]) * h;
      if (!(c >= 1e-10)) c = h / 10.0;
      forward = t - h <= 0.0;
    } else {
      // Without elapsed time the step follows the size of the coordinate, about 1.5e-8 for values
      // up to 1 and 3e-6 for 200. At t = 0 the test below selects the forward difference.
      c = sqrtEps * std::max(1.0, std::fabs(x[i]));
      forward = t - c <= 0.0;
    }
    if (forward) {
      // (F(x + c) - F(x)) / c
      lowerValue = x[i];
      upperValue = x[i] + c;
      divisor = c;
    } else {
      // (F(x + c) - F(x - c)) / 2c
      lowerValue = x[i] - c;
      upperValue = x[i] + c;
      divisor = 2.0 * c;
    }
    computeJacobianColumn(i, t, q, qd, qdd, lambda);
    for (unsigned k = 0; k < rowNumOfDof; ++k) column[k] /= divisor;

    // column i of the column body belongs to its t, r or f group
    unsigned colKind = 0, j = i;
    if (i >= columnNumOfTransDof + columnNumOfRotDof) {
      colKind = 2;
      j = i - columnNumOfTransDof - columnNumOfRotDof;
    } else if (i >= columnNumOfTransDof) {
      colKind = 1;
      j = i - columnNumOfTransDof;
    }
    // With 3 translational, 4 rotational and 2 flexible coordinates, column 8 is flexible column 1
    // and rowStart is {0, 3, 7}, so rotational row 2 is read from column[5]. Blocks that are null
    // or too narrow are passed over.
    for (unsigned rowKind = 0; rowKind < 3; ++rowKind) {
      MBM_DenseStandAloneMatrix* block = piece->blocks[rowKind][colKind];
      if (block == nullptr || j >= block->numCols) continue;
      for (unsigned a = 0; a < block->numRows && rowStart[rowKind] + a < rowNumOfDof; ++a)
        block->setValue(a, j, column[rowStart[rowKind] + a]);
    }
  }

  // the force and its measures end at the unperturbed state
  evaluateForce(t, q, qd, qdd);
  for (MBS_Measure* measure : force->measures)
    if (measure != nullptr) measure->evaluate(t, q, qd, qdd, nullptr);
}
