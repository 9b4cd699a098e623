#include "MBS_RiBo_RiBo_RotFix.h"

#include "IO_DataModelBlock.h"
#include "MBS_Body.h"
#include "MBS_EulerParameterForms.h"
#include "MBS_LockForms.h"
#include "MBS_RiBo_RiBo_RotFix_CqT_1.h"
#include "MBS_RiBo_RiBo_RotFix_CqT_2.h"
#include "MBS_RiBo_RiBo_RotFix_CqTLe_q_11.h"
#include "MBS_RiBo_RiBo_RotFix_CqTLe_q_12.h"
#include "MBS_RiBo_RiBo_RotFix_CqTLe_q_21.h"
#include "MBS_RiBo_RiBo_RotFix_CqTLe_q_22.h"
#include "MBS_RiBo_RiBo_RotFix_CqTdT_1.h"
#include "MBS_RiBo_RiBo_RotFix_CqTdT_2.h"

using Forms = MBS_LockForms;

MBS_RiBo_RiBo_RotFix::MBS_RiBo_RiBo_RotFix(IO_DataModelBlock* block, MBS_Model* model,
                                           unsigned constraintIndex, unsigned axisIndex)
    : MBS_BodyBodyConstraint(block, model, constraintIndex, 1),
      localAxisBody1(3, 0.0),
      localAxisBody2(3, 0.0),
      axisBody1(3, 0.0),
      axisBody2(3, 0.0),
      localPointBody1(3, 0.0),
      localPointBody2(3, 0.0),
      initialAxisProduct(0.0) {
  if (block == nullptr || !errorString.empty() || axisIndex > 2) return;
  const MBS_Body* body1 = bodies[0];
  const MBS_Body* body2 = bodies[1];
  const double* L = location.data;
  const double* r1 = body1->r0.data;
  const double* A1 = body1->A0.data;
  const double* r2 = body2->r0.data;
  const double* A2 = body2->A0.data;

  // s1 = A1^T (L - r1), s2 = A2^T (L - r2)
  double x[3];
  for (int i = 0; i < 3; ++i) x[i] = L[i] - r1[i];
  Forms::rotateTransposed(A1, x, localPointBody1.data);
  for (int i = 0; i < 3; ++i) x[i] = L[i] - r2[i];
  Forms::rotateTransposed(A2, x, localPointBody2.data);

  // the two constraint axes other than the locked one: body 1 carries cu, body 2 cv
  const unsigned cu = axisIndex == 0 ? 1 : 0;
  const unsigned cv = axisIndex == 2 ? 1 : 2;
  for (int i = 0; i < 3; ++i) {
    axisBody1.data[i] = orientation.data[3 * cu + i];
    axisBody2.data[i] = orientation.data[3 * cv + i];
  }
  // u1 = A1^T u, w2 = A2^T w; c0 = (A1 u1) . (A2 w2)
  Forms::rotateTransposed(A1, axisBody1.data, localAxisBody1.data);
  Forms::rotateTransposed(A2, axisBody2.data, localAxisBody2.data);
  Forms::rotate(A1, localAxisBody1.data, axisBody1.data);
  Forms::rotate(A2, localAxisBody2.data, axisBody2.data);
  initialAxisProduct = Forms::dot(axisBody1.data, axisBody2.data);

  auto* piece11 = new MBS_RiBo_RiBo_RotFix_CqTLe_q_11(this);
  auto* piece12 = new MBS_RiBo_RiBo_RotFix_CqTLe_q_12(this);
  auto* piece21 = new MBS_RiBo_RiBo_RotFix_CqTLe_q_21(this, piece12);
  auto* piece22 = new MBS_RiBo_RiBo_RotFix_CqTLe_q_22(this);
  CqTLe_q_11 = piece11;
  CqTLe_q_12 = piece12;
  CqTLe_q_21 = piece21;
  CqTLe_q_22 = piece22;
  CqTLe_qPieces = {piece11, piece12, piece21, piece22};
  CqTLe_qRowBodyIndices = {bodyIndex1, bodyIndex1, bodyIndex2, bodyIndex2};
  CqTLe_qColBodyIndices = {bodyIndex1, bodyIndex2, bodyIndex1, bodyIndex2};

  CqT_1 = new MBS_RiBo_RiBo_RotFix_CqT_1(this);
  CqT_2 = new MBS_RiBo_RiBo_RotFix_CqT_2(this);
  CqTPieces = {CqT_1, CqT_2};
  CqTBodyIndices = {bodyIndex1, bodyIndex2};

  CqTdT_1 = new MBS_RiBo_RiBo_RotFix_CqTdT_1(this);
  CqTdT_2 = new MBS_RiBo_RiBo_RotFix_CqTdT_2(this);
  CqTdTPieces = {CqTdT_1, CqTdT_2};
}

MBS_RiBo_RiBo_RotFix::~MBS_RiBo_RiBo_RotFix() {
  delete CqT_1;
  delete CqTdT_1;
  delete CqTLe_q_11;
  delete CqTLe_q_12;
  delete CqT_2;
  delete CqTdT_2;
  delete CqTLe_q_21;
  delete CqTLe_q_22;
}

bool MBS_RiBo_RiBo_RotFix::formAxes(const MBS_ModelPhysicalDofVector* q, double* u,
                                    double* w) const {
  const double* p1 = Forms::group(q, bodyIndex1, 1);
  const double* p2 = Forms::group(q, bodyIndex2, 1);
  if (p1 == nullptr || p2 == nullptr) return false;
  double A1[9], A2[9];
  MBS_EulerParameterForms::rotationMatrix(p1, A1);
  MBS_EulerParameterForms::rotationMatrix(p2, A2);
  // u = A1 u1, w = A2 w2
  Forms::rotate(A1, localAxisBody1.data, u);
  Forms::rotate(A2, localAxisBody2.data, w);
  return true;
}

void MBS_RiBo_RiBo_RotFix::getAndUpdateConstraints(double t, MBS_ModelPhysicalDofVector* q,
                                                   MBS_ModelPhysicalDofVector* qd,
                                                   MBS_ModelPhysicalDofVector* qdd,
                                                   MBS_ModelConstraintDofVector* c) {
  MBS_ExtConstraint::getAndUpdateConstraints(t, q, qd, qdd, c);
  double* row = Forms::rows(c, constraintIndex);
  if (row == nullptr || !formAxes(q, axisBody1.data, axisBody2.data)) return;
  // C = u . w - c0
  row[0] = Forms::dot(axisBody1.data, axisBody2.data) - initialAxisProduct;
}

void MBS_RiBo_RiBo_RotFix::getConstraintForcesAndTorques4ResultFile(
    MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector*, MBS_ModelPhysicalDofVector*,
    MBS_ModelConstraintDofVector* lambda, MBM_DenseVector* b1, MBM_DenseVector* b2,
    MBM_DenseVector* b3, MBM_DenseVector* b4, MBM_DenseVector* b5, MBM_DenseVector* b6,
    MBM_DenseVector* b7, MBM_DenseVector* b8) {
  double u[3], w[3];
  if (!formAxes(q, u, w)) return;
  const double lambdaL = Forms::multiplier(lambda, constraintIndex);
  MBM_DenseVector* outputs[2][4] = {{b1, b2, b3, b4}, {b5, b6, b7, b8}};
  const unsigned indices[2] = {bodyIndex1, bodyIndex2};
  const double* localPoints[2] = {localPointBody1.data, localPointBody2.data};

  for (int k = 0; k < 2; ++k) {
    const double* r = Forms::group(q, indices[k], 0);
    const double* p = Forms::group(q, indices[k], 1);
    if (r == nullptr) continue;
    // point = r + A(p) s
    double A[9], As[3], point[3];
    MBS_EulerParameterForms::rotationMatrix(p, A);
    Forms::rotate(A, localPoints[k], As);
    for (int i = 0; i < 3; ++i) point[i] = r[i] + As[i];
    // B = C_p^T: M(p1, u1) w for body 1, M(p2, w2) u for body 2; N = -1/2 G(p) B lambda
    double B[4], N[3];
    if (k == 0)
      Forms::mTimes(p, localAxisBody1.data, w, B);
    else
      Forms::mTimes(p, localAxisBody2.data, u, B);
    for (int i = 0; i < 4; ++i) B[i] *= -0.5 * lambdaL;
    MBS_EulerParameterForms::gTimes(p, B, N);

    const double zero[3] = {0.0, 0.0, 0.0};
    const double* values[4] = {point, zero, point, N};
    for (int j = 0; j < 4; ++j)
      if (outputs[k][j] != nullptr && outputs[k][j]->size >= 3)
        for (int i = 0; i < 3; ++i) outputs[k][j]->data[i] = values[j][i];
  }
}
