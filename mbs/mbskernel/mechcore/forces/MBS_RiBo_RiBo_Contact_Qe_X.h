#pragma once

#include <string>

#include "MBM_DenseMatrix_ExternalDatas.h"
#include "MBS_BodyBodyForce_Qe_X.h"

class MBS_RiBo_RiBo_Contact;

/// Jacobian piece of the rigid contact: the rows of the row body R (body 1: F and T_1, body 2:
/// -F and T_2) against the coordinates or velocities of the column body, from contactlib's
/// 3 x 7 blocks K (force) and M (torque on R):
///   tt | tr = s K,  rt | rr = (2 G_R)^T M,
///   rr += d((2 G_R)^T T_R)/de_R at fixed T_R for the coordinates of R itself.
/// All blocks are zero out of contact.
class MBS_RiBo_RiBo_Contact_Qe_X : public MBS_BodyBodyForce_Qe_X {
 public:
  std::string getClassName() const override { return "MBS_RiBo_RiBo_Contact_Qe_X"; }
  ~MBS_RiBo_RiBo_Contact_Qe_X() override;

  void update(double t, MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
              MBS_ModelPhysicalDofVector* qdd, MBS_ModelConstraintDofVector* lambda) override;

  MBS_RiBo_RiBo_Contact* contactForce;

 protected:
  /// rowOfBody1: rows of body 1, else of body 2; velocityLevel: blocks by the rates.
  /// refreshBlocks: the piece asks contactlib for its blocks of the last force update (the
  /// first piece of an update pass).
  MBS_RiBo_RiBo_Contact_Qe_X(MBS_Body* rowBody, MBS_Body* columnBody,
                             MBS_RiBo_RiBo_Contact* contact, bool rowOfBody1, bool velocityLevel,
                             bool refreshBlocks);

 private:
  bool rowOfBody1;
  bool velocityLevel;
  bool refreshBlocks;
  /// contactlib's force and torque blocks of this piece, column by column
  MBM_DenseMatrix_ExternalDatas forceBlock;
  MBM_DenseMatrix_ExternalDatas torqueBlock;
  /// contactlib's torque on the row body
  const double* rowTorque;
};
