#include "MBS_RigidBody_EulerP_PAI.h"

#include <algorithm>
#include <cmath>

#include "IO_DataModelBlock.h"
#include "MBM_DenseSubVector.h"
#include "MBM_GeneralDenseMatrix.h"
#include "MBS_Math.h"
#include "MBS_Model.h"
#include "MBS_ModelPhysicalDofVector.h"
#include "MBS_RiBo_PAI_CqT.h"
#include "MBS_RiBo_PAI_CqTdT.h"
#include "MBS_RigidBody_EulerP_PAI_ABar4KinSolver.h"
#include "MBS_RigidBody_EulerP_PAI_Commons.h"
#include "MBS_RigidBody_EulerP_PAI_CqLi_q.h"
#include "MBS_RigidBody_EulerP_PAI_MQdd_q.h"
#include "MBS_RigidBody_EulerP_PAI_MassMatrix.h"
#include "MBS_RigidBody_EulerP_PAI_Parameter.h"
#include "MBS_RigidBody_EulerP_PAI_Qvv_q.h"
#include "MBS_RigidBody_EulerP_PAI_Qvv_qd.h"

struct MBS_RigidBody_EulerP_PAI::Pieces {
  // the parameter and the commons are in the body's members before the next members are
  // made: the commons reads the parameter, the pieces read both
  Pieces(MBS_RigidBody_EulerP_PAI* body, double mass, const double* inertia, double* commonsTerms)
      : parameter(mass, inertia),
        commons(withParameter(body, &parameter), commonsTerms,
                commonsTerms != nullptr ? laterTerms : nullptr),
        massMatrix(withCommons(body, &commons)),
        MQdd_q(body),
        Qvv_q(body),
        Qvv_qd(body),
        CqLi_q(body),
        innerCqT(body),
        innerCqTdT(body),
        innerConstraintValue(body->numInnerConstraintDof, 0.0) {}
  static MBS_Body* withParameter(MBS_Body* body, MBS_BodyParameter* parameter) {
    body->parameter = parameter;
    return body;
  }
  static MBS_Body* withCommons(MBS_Body* body, MBS_BodyCommons* commons) {
    body->commons = commons;
    return body;
  }
  alignas(64) double laterTerms[MBS_BodyCommons::kLaterTerms];
  MBS_RigidBody_EulerP_PAI_Parameter parameter;
  MBS_RigidBody_EulerP_PAI_Commons commons;
  MBS_RigidBody_EulerP_PAI_MassMatrix massMatrix;
  MBS_RigidBody_EulerP_PAI_MQdd_q MQdd_q;
  MBS_RigidBody_EulerP_PAI_Qvv_q Qvv_q;
  MBS_RigidBody_EulerP_PAI_Qvv_qd Qvv_qd;
  MBS_RigidBody_EulerP_PAI_CqLi_q CqLi_q;
  MBS_RiBo_PAI_CqT innerCqT;
  MBS_RiBo_PAI_CqTdT innerCqTdT;
  MBM_DenseStandAloneVector innerConstraintValue;
};

namespace {

void setToZero(MBM_DenseVector* v) {
  if (v == nullptr || v->data == nullptr) return;
  std::fill(v->data, v->data + v->size, 0.0);
}

// true when the nine numbers (column by column) are finite and their determinant is at least
// 0.5, i.e. not far from a proper rotation
bool isNearProperRotation(const double* R) {
  for (unsigned i = 0; i < 9; ++i)
    if (!std::isfinite(R[i])) return false;
  // det = c0 . (c1 x c2)
  const double det = R[0] * (R[4] * R[8] - R[5] * R[7]) - R[1] * (R[3] * R[8] - R[5] * R[6]) +
                     R[2] * (R[3] * R[7] - R[4] * R[6]);
  return det >= 0.5;
}

}  // namespace

MBS_RigidBody_EulerP_PAI::MBS_RigidBody_EulerP_PAI(IO_DataModelBlock* block, MBS_Model* model)
    : MBS_RigidBody_EulerP_PAI(block, model, model ? model->getNumOfBodies() : 0) {}

MBS_RigidBody_EulerP_PAI::MBS_RigidBody_EulerP_PAI(IO_DataModelBlock* block, MBS_Model* model,
                                                   unsigned bodyIndex)
    : MBS_RigidBody_EulerP_PAI(block, model, bodyIndex, nullptr) {}

MBS_RigidBody_EulerP_PAI::MBS_RigidBody_EulerP_PAI(IO_DataModelBlock* block, MBS_Model* model,
                                                   unsigned bodyIndex, double* commonsTerms)
    : MBS_Body(block, model, bodyIndex, 0), isZeroInertia(false), innerConstraintValue(nullptr) {
  construct(block, commonsTerms);
}

void MBS_RigidBody_EulerP_PAI::construct(IO_DataModelBlock* block, double* commonsTerms) {
  if (block == nullptr) return;

  // all six keys are read before the check, so one text reports every missing key
  double mass = 0.0;
  double inertia[3] = {0.0, 0.0, 0.0};
  double omegaGlobal[3] = {0.0, 0.0, 0.0};
  double orientationValues[9] = {0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
  MBM_GeneralDenseMatrix A(orientationValues, 3, 3);
  block->getValue("Mass", &mass, IO_DOUBLE);
  block->getValue("Inertia", inertia, IO_DOUBLE_VECTOR_3);
  block->getValue("LocationCenterMass", initialPositions.data, IO_DOUBLE_VECTOR_3);
  block->getValue("OrientationPAI", A.data, IO_DOUBLE_MATRIX_3X3);
  block->getValue("InitialVelocityVector", initialVelocities.data, IO_DOUBLE_VECTOR_3);
  block->getValue("InitialOmegaVector", omegaGlobal, IO_DOUBLE_VECTOR_3);
  if (block->isErrorOccured()) {
    appendErrorString(block->getErrorString());
    return;
  }

  // the columns of "OrientationPAI" are the principal axes in global components
  if (!isNearProperRotation(A.data)) {
    std::string text = block->getErrorString() + "WARNING: Key <OrientationPAI> of body <" + name +
                       "> is not finite or far from a proper rotation matrix "
                       "(determinant below 0.5)! Please check your input file!\n";
    reportWarning(text);
  }
  MBS_Math::performOrthonormalization(&A);

  // initial Euler parameters of A and the normalisation offset
  // c0 = e0^2 + e1^2 + e2^2 + e3^2 - 1
  MBM_DenseSubVector eView(4, 3, initialPositions);
  MBS_KinematicsScratch::eulerParametersFromRotationMatrix(3, A.data, &eView);
  const double* e = eView.data;
  normalizationOffset = (((-1.0 + e[0] * e[0]) + e[1] * e[1]) + e[2] * e[2]) + e[3] * e[3];

  // omega_b = A^T omega_g; ed = Gbar(e)^T omega_b / (2 e.e)
  double omegaBody[3];
  for (unsigned j = 0; j < 3; ++j)
    omegaBody[j] = A.data[3 * j] * omegaGlobal[0] + A.data[3 * j + 1] * omegaGlobal[1] +
                   A.data[3 * j + 2] * omegaGlobal[2];
  MBM_DenseSubVector edView(4, 3, initialVelocities);
  kinematics.eulerParameterRatesFromAngularVelocity(omegaBody, e, &edView);

  // the piece list order is read by position: 101, 102, 103, 104, 105, 111 (made on demand)
  pieces.reset(new Pieces(this, mass, inertia, commonsTerms));
  Pieces& p = *pieces;
  massMatrix = &p.massMatrix;
  MQdd_q = &p.MQdd_q;
  Qvv_q = &p.Qvv_q;
  Qvv_qd = &p.Qvv_qd;
  CqLi_q = &p.CqLi_q;
  pieceList = {massMatrix, MQdd_q, Qvv_q, Qvv_qd, CqLi_q, nullptr};

  innerCqT = &p.innerCqT;
  innerCqTdT = &p.innerCqTdT;
  innerConstraintValue = &p.innerConstraintValue;

  updateFrameFromState();
  isZeroInertia = (mass == 0.0);
}

MBS_GeneralBodyBodyMatrix* MBS_RigidBody_EulerP_PAI::kinematicSolverPiece() {
  if (ABar4KinSolver == nullptr && pieces != nullptr && pieceList.size() > 5) {
    kinematicPiece.reset(new MBS_RigidBody_EulerP_PAI_ABar4KinSolver(this));
    ABar4KinSolver = kinematicPiece.get();
    pieceList[5] = ABar4KinSolver;
  }
  return ABar4KinSolver;
}

void MBS_RigidBody_EulerP_PAI::reportWarning(const std::string& text) {
  // the model's by-value overload, reached through the public MBS_Item interface
  if (owner != nullptr) static_cast<MBS_Item*>(owner)->appendErrorString(text);
}

MBS_RigidBody_EulerP_PAI::~MBS_RigidBody_EulerP_PAI() {
  // the piece members, the parameter and the commons point into pieces
  kinematicPiece.reset();
  ABar4KinSolver = nullptr;
  pieces.reset();
  parameter = nullptr;
  commons = nullptr;
  innerConstraintValue = nullptr;
}

void MBS_RigidBody_EulerP_PAI::getVelInertiaForces(MBS_ModelPhysicalDofVector* /*q*/,
                                                   MBS_ModelPhysicalDofVector* /*qd*/,
                                                   MBS_ModelPhysicalDofVector* out) {
  if (out == nullptr) return;
  setToZero(out->translationalViews[bodyIndex]);
  MBM_DenseVector* outR = out->rotationalViews[bodyIndex];
  setToZero(outR);
  if (isZeroInertia || commons == nullptr || outR == nullptr) return;
  // Qv.r = -(B^T Omega J) omega = -B^T (omega x J omega)
  const MBS_RigidBody_EulerP_PAI_Commons* c =
      static_cast<const MBS_RigidBody_EulerP_PAI_Commons*>(commons);
  c->BTOmegaJ.matVecMult(c->omegaBar, *outR, false, -1.0, 0.0);
}

void MBS_RigidBody_EulerP_PAI::getElasticForces(MBS_ModelPhysicalDofVector* /*q*/,
                                                MBS_ModelPhysicalDofVector* out) {
  if (out != nullptr) setToZero(out->bodyViews[bodyIndex]);
}

void MBS_RigidBody_EulerP_PAI::getDampingForces(MBS_ModelPhysicalDofVector* /*qd*/,
                                                MBS_ModelPhysicalDofVector* out) {
  if (out != nullptr) setToZero(out->bodyViews[bodyIndex]);
}

void MBS_RigidBody_EulerP_PAI::addResidualForceTerms(const double* BTOmegaJ, const double* omega,
                                                     const double* massTT, const double* massRR,
                                                     const double* w, const double* x, double* f,
                                                     double* r, double* scales) {
  // Q_v = (0, -(B^T Omega J) omega)
  double qv[7] = {0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
  if (BTOmegaJ != nullptr) {
    const double* a = BTOmegaJ;
    for (unsigned i = 0; i < 4; ++i) {
      double sum = a[i] * omega[0];
      sum += a[i + 4] * omega[1];
      sum += a[i + 8] * omega[2];
      qv[3 + i] = -sum;
    }
  }
  double scale = scales[0];
  for (unsigned i = 0; i < 7; ++i) {
    scale = std::max(scale, std::fabs(f[i]));
    scale = std::max(scale, std::fabs(w[i]));
    scale = std::max(scale, std::fabs(qv[i]));
    // the elastic and damping terms are +0, whose sum turns a -0 into +0
    f[i] = ((f[i] - w[i]) - qv[i]) + 0.0;
  }
  scales[0] = scale;
  if (x == nullptr || r == nullptr) return;

  // M x = (M_tt x_t, M_rr x_r); each product is added to a zeroed part
  double mx[7] = {0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
  if (massTT != nullptr) {
    for (unsigned i = 0; i < 3; ++i) mx[i] = massTT[4 * i] * x[i] + 0.0;
  }
  if (massRR != nullptr) {
    const double* a = massRR;
    const double* xr = x + 3;
    for (unsigned i = 0; i < 4; ++i) {
      double sum = a[i] * xr[0];
      sum += a[i + 4] * xr[1];
      sum += a[i + 8] * xr[2];
      sum += a[i + 12] * xr[3];
      mx[3 + i] = sum + 0.0;
    }
  }
  scale = scales[1];
  for (unsigned i = 0; i < 7; ++i) {
    scale = std::max(scale, std::fabs(mx[i]));
    r[i] = mx[i] + f[i];
  }
  scales[1] = scale;
}
