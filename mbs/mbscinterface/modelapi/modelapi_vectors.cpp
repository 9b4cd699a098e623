// Evaluation of the active model at a caller's state, and its dof-related vectors.
#include <algorithm>
#include <cstring>

#include "MBS_Math.h"
#include "MBS_Model.h"
#include "MBS_ModelConstraintDofVector.h"
#include "MBS_ModelPhysicalDofVector.h"
#include "ModelApiState.h"
#include "ModelRegistry.h"
#include "modelapi.h"

namespace {

void setOk(int* ok, int value) {
  if (ok != nullptr) *ok = value;
}

}  // namespace

extern "C" {

MODELAPI_API void updateSystem(double* t, double* q, double* qd, double* qdd, double* lambda,
                               int* ok) {
  evaluateGuarded(ok, [&] {
    MBS_Model* model = modelRegistry().activeMbsModel();
    if (model == nullptr || t == nullptr || q == nullptr || qd == nullptr || qdd == nullptr ||
        lambda == nullptr) {
      // A missing pointer answers 0 here, while the two vector exports below leave the status
      // alone in that case.
      setOk(ok, 0);
      return;
    }
    ModelApiState state(model, q, qd, qdd, lambda);
    // Neither vector goes back to the caller. The calls below serve for what they update in the
    // model, so an unread result is no reason to drop one.
    MBS_ModelPhysicalDofVector scratch(model);
    MBS_ModelConstraintDofVector residual(model);
    model->updateMatricesForEquationOfMotionAndComputeResiduumForConstrDOF(*t, &state.q, &state.qd,
                                                                           &state.qdd, &residual);
    model->getConstraintForces(&state.lambda, &scratch);
    model->getExternalForces(*t, &state.q, &state.qd, &state.qdd, &scratch);
    model->getVelInertiaForces(&state.q, &state.qd, &scratch);
    model->getElasticForces(&state.q, &scratch);
    model->getDampingForces(&state.qd, &scratch);
    model->updateMatricesForJacobian(*t, &state.q, &state.qd, &state.qdd, &state.lambda);
    setOk(ok, 1);
  });
}

MODELAPI_API void getPhysicalDofRelatedVector(const char* quantity, double* t, double* q,
                                              double* qd, double* qdd, double* lambda, double* out,
                                              int* ok) {
  evaluateGuarded(ok, [&] {
    MBS_Model* model = modelRegistry().activeMbsModel();
    // A missing model or pointer leaves both the status and out as they were.
    if (model == nullptr || quantity == nullptr || t == nullptr || q == nullptr || qd == nullptr ||
        qdd == nullptr || lambda == nullptr || out == nullptr)
      return;
    ModelApiState state(model, q, qd, qdd, lambda);
    MBS_ModelPhysicalDofVector result(model);
    MBS_ModelPhysicalDofVector scratch(model);
    const std::string name = quantity;
    // The names are compared exactly, letter case included. A misspelt quantity is not refused
    // here but falls through to the last branch and is taken as a parameter name.
    if (name == "MBS_ACCINERTIAFORCE") {
      model->getAccInertiaForces(&state.qdd, &result);
    } else if (name == "MBS_VELINERTIAFORCE") {
      model->getVelInertiaForces(&state.q, &state.qd, &result);
    } else if (name == "MBS_ELASTICFORCES") {
      model->getElasticForces(&state.q, &result);
    } else if (name == "MBS_DAMPINGFORCES") {
      model->getDampingForces(&state.qd, &result);
    } else if (name == "MBS_CONSTRFORCE") {
      model->getConstraintForces(&state.lambda, &result);
    } else if (name == "MBS_SUMOFEXTFORCES") {
      model->getExternalForces(*t, &state.q, &state.qd, &state.qdd, &result);
    } else if (name == "MBS_SUMOFALLFORCES") {
      MBS_Math math;
      // result = Q_e + Q_v - C_q^T lambda [- K q_f - D qd_f]
      model->getExternalForces(*t, &state.q, &state.qd, &state.qdd, &result);
      // scratch is used again for each force, so the sum relies on every getter setting the whole
      // vector instead of adding to it.
      model->getVelInertiaForces(&state.q, &state.qd, &scratch);
      math.vecVecSumInPlaceScaling(&scratch, &result, 1.0, 1.0);
      model->getConstraintForces(&state.lambda, &scratch);
      // The last two arguments scale scratch and result. With Q_e = 5, Q_v = 1 and C_q^T lambda =
      // 2 in one dof, result goes from 5 to 6 and then to 4.
      math.vecVecSumInPlaceScaling(&scratch, &result, -1.0, 1.0);
      // Elastic and damping forces are left out for a model of rigid bodies only. Otherwise both
      // are subtracted, so K q_f = 1 and D qd_f = 0.5 would turn the 4 into 2.5.
      if (model->getNumOfFlexBodies() != 0) {
        model->getElasticForces(&state.q, &scratch);
        math.vecVecSumInPlaceScaling(&scratch, &result, -1.0, 1.0);
        model->getDampingForces(&state.qd, &scratch);
        math.vecVecSumInPlaceScaling(&scratch, &result, -1.0, 1.0);
      }
    } else {
      // any other name is a parameter
      std::string parameter = name;
      // Delivers the derivative of the external forces with respect to the parameter, not a force.
      model->getExternalForcesDPar(*t, &state.q, &state.qd, &state.qdd, &parameter, &result);
    }
    // out needs room for one value per physical dof.
    copyOut(result, model->getNumOfPhysicalDof(), out);
    setOk(ok, 1);
  });
}

MODELAPI_API void getLagrangeMultiplierRelatedVector(const char* quantity, double* t, double* q,
                                                     double* qd, double* qdd, double* lambda,
                                                     double* out, int* ok) {
  evaluateGuarded(ok, [&] {
    MBS_Model* model = modelRegistry().activeMbsModel();
    if (model == nullptr || quantity == nullptr || t == nullptr || q == nullptr || qd == nullptr ||
        qdd == nullptr || lambda == nullptr || out == nullptr)
      return;
    ModelApiState state(model, q, qd, qdd, lambda);
    MBS_ModelConstraintDofVector result(model);
    const unsigned n = state.numOfConstraintDof;
    // Cleared before the name is looked at, so an unknown name hands zeros to the caller together
    // with status -1.
    if (result.wholeVector != nullptr)
      std::fill(result.wholeVector->data, result.wholeVector->data + n, 0.0);
    const std::string name = quantity;
    // Stays 1 for the four names below. A name of the physical-dof export, such as
    // MBS_CONSTRFORCE, is unknown here and gives -1.
    int status = 1;
    if (name == "MBS_CONSTRERROR")
      model->getAndUpdateConstraints(*t, &state.q, nullptr, nullptr, &result);
    else if (name == "MBS_DCONSTRDT")
      model->get_C_t(*t, &state.q, &state.qd, nullptr, &result);
    else if (name == "MBS_DCQDTMULTQD")
      model->getCqdT_Mult_Qd(&state.q, &state.qd, nullptr, &result);
    else if (name == "MBS_D2CONSTRDT2")
      model->get_C_t_order2(*t, &state.q, &state.qd, nullptr, &result);
    else
      status = -1;
    // Runs for an unknown name too, so out is overwritten with n values in any case that gets this
    // far.
    copyOut(result, n, out);
    setOk(ok, status);
  });
}

}  // extern "C"
