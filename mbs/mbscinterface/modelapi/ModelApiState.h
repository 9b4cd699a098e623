#pragma once

#include <algorithm>

#include "MBS_Model.h"
#include "MBS_ModelConstraintDofVector.h"
#include "MBS_ModelPhysicalDofVector.h"

/// Fresh dof vectors of a model holding a caller's state. The caller's arrays are read for
/// the model's counts: q, qd, qdd one value per physical dof, lambda one per constraint dof.
struct ModelApiState {
  ModelApiState(MBS_Model* model, const double* qIn, const double* qdIn, const double* qddIn,
                const double* lambdaIn)
      : q(model),
        qd(model),
        qdd(model),
        lambda(model),
        numOfPhysicalDof(model->getNumOfPhysicalDof()),
        numOfConstraintDof(model->getNumOfInnerConstraintDof() +
                           model->getNumOfExternalConstraintDof()) {
    copyIn(qIn, &q);
    copyIn(qdIn, &qd);
    copyIn(qddIn, &qdd);
    if (lambda.wholeVector != nullptr)
      std::copy(lambdaIn, lambdaIn + numOfConstraintDof, lambda.wholeVector->data);
  }

  void copyIn(const double* values, MBS_ModelPhysicalDofVector* vector) const {
    if (vector->wholeVector != nullptr)
      std::copy(values, values + numOfPhysicalDof, vector->wholeVector->data);
  }

  MBS_ModelPhysicalDofVector q;
  MBS_ModelPhysicalDofVector qd;
  MBS_ModelPhysicalDofVector qdd;
  MBS_ModelConstraintDofVector lambda;
  unsigned numOfPhysicalDof;
  unsigned numOfConstraintDof;
};

/// The first n values of a dof vector into a caller's array (zeros where it has none).
template <typename Vector>
void copyOut(const Vector& vector, unsigned n, double* out) {
  if (vector.wholeVector == nullptr) {
    std::fill(out, out + n, 0.0);
    return;
  }
  std::copy(vector.wholeVector->data, vector.wholeVector->data + n, out);
}
