/*
 * Turns contactlib's force and torque derivatives into the four Jacobian blocks of one body pair.
 * The constructor binds the piece to the buffers for its row body, column body and level; update
 * clears the blocks, has contactlib recompute the derivatives if refreshBlocks is set, and then
 * applies the sign and the row body's G2. Pieces without that flag read what an earlier piece
 * refreshed, so the refreshing one must run first.
 */
#include "MBS_RiBo_RiBo_Contact_Qe_X.h"

#include "MBS_BodyCommons.h"
#include "MBS_EulerParameterForms.h"
#include "MBS_RiBo_RiBo_Contact.h"
#include "PCM_ContactInterface.h"

MBS_RiBo_RiBo_Contact_Qe_X::MBS_RiBo_RiBo_Contact_Qe_X(MBS_Body* rowBody, MBS_Body* columnBody,
                                                       MBS_RiBo_RiBo_Contact* contact,
                                                       bool rowOfBody1, bool velocityLevel,
                                                       bool refreshBlocks)
    : MBS_BodyBodyForce_Qe_X(rowBody, columnBody, contact),
      contactForce(contact),
      rowOfBody1(rowOfBody1),
      velocityLevel(velocityLevel),
      refreshBlocks(refreshBlocks),
      forceBlock(),
      torqueBlock(),
      rowTorque(nullptr) {
  PCM_ContactInterface* h = contact->contact;
  // a = 1 by body 1's coordinates, 2 by body 2's; b = 1 by q, 2 by qd
  const int a = columnBody == contact->body1 ? 1 : 2;
  // Body 2's rows against body 1's velocities, for example, use a = 1 and b = 2.
  const int b = velocityLevel ? 2 : 1;
  for (MBM_DenseMatrix_ExternalDatas* m : {&forceBlock, &torqueBlock}) {
    m->numRows = 3;
    m->numCols = 7;
  }
  forceBlock.data = PCM_Contact_GetContactForce_Jac(h, a, b);
  torqueBlock.data = rowOfBody1 ? PCM_Contact_GetContactTorque_E_Jac(h, a, b)
                                : PCM_Contact_GetContactTorque_F_Jac(h, a, b);
  rowTorque = rowOfBody1 ? PCM_Contact_GetContactTorque_E(h) : PCM_Contact_GetContactTorque_F(h);
}

MBS_RiBo_RiBo_Contact_Qe_X::~MBS_RiBo_RiBo_Contact_Qe_X() = default;

void MBS_RiBo_RiBo_Contact_Qe_X::update(double, MBS_ModelPhysicalDofVector* q,
                                        MBS_ModelPhysicalDofVector* qd, MBS_ModelPhysicalDofVector*,
                                        MBS_ModelConstraintDofVector*) {
  MBM_DenseStandAloneMatrix* tt = blocks[0][0];
  MBM_DenseStandAloneMatrix* tr = blocks[0][1];
  MBM_DenseStandAloneMatrix* rt = blocks[1][0];
  MBM_DenseStandAloneMatrix* rr = blocks[1][1];
  if (tt == nullptr || tr == nullptr || rt == nullptr || rr == nullptr) return;
  // Cleared before the tests below, so each later return leaves zero blocks and no values of an
  // earlier step.
  for (MBM_DenseStandAloneMatrix* m : {tt, tr, rt, rr})
    for (unsigned i = 0; i < m->numRows * m->numCols; ++i) m->data[i] = 0.0;
  MBS_RiBo_RiBo_Contact* element = contactForce;
  if (!element->isInContact() || forceBlock.data == nullptr || torqueBlock.data == nullptr ||
      rowBodyCommons == nullptr)
    return;
  if (refreshBlocks) {
    // the blocks come from evaluations of the contact about the last force update's state
    element->copyStates(q, qd);
    const int status = PCM_Contact_UpdateContactForceJacobian(
        element->contact, element->q1, element->q2, element->qd1, element->qd2);
    if (status != 1) {
      // This also makes isInContact false, so the pieces that follow in the same pass stay zero.
      element->evaluationFailed(status);
      return;
    }
  }
  const double s = rowOfBody1 ? 1.0 : -1.0;
  const double* K = forceBlock.data;
  const double* M = torqueBlock.data;
  rowBodyCommons->formLaterTerms();
  const double* G2 = rowBodyCommons->G2.data;  // 3 x 4
  // The data is stored by columns: j = 4, i = 2 reads K[14] and writes tr->data[5], column 1 of
  // tr.
  for (unsigned j = 0; j < 7; ++j) {
    for (unsigned i = 0; i < 3; ++i) {
      const double v = s * K[i + 3 * j];
      if (j < 3)
        tt->data[i + 3 * j] = v;
      else
        tr->data[i + 3 * (j - 3)] = v;
    }
    // P(:, j) = (2 G_R)^T M(:, j)
    for (unsigned r = 0; r < 4; ++r) {
      // No factor s here, since M already belongs to the torque on the row body.
      double p = 0.0;
      for (unsigned i = 0; i < 3; ++i) p += G2[i + 3 * r] * M[i + 3 * j];
      if (j < 3)
        rt->data[r + 4 * j] = p;
      else
        rr->data[r + 4 * (j - 3)] = p;
    }
  }
  // G_R turns with the row body's Euler parameters: d((2 G)^T T)/de = 2 T(T)
  if (velocityLevel || columnBody != rowBody) return;
  // Added only after the loop has assigned rr. The torque is held fixed in this term; its own
  // change is already in M.
  double T4[16];
  MBS_EulerParameterForms::tMatrix(rowTorque, T4);
  for (unsigned i = 0; i < 16; ++i) rr->data[i] += 2.0 * T4[i];
}
