#pragma once

#include <string>
#include <vector>

#include "MBM_DenseStandAloneVector.h"
#include "MBM_GeneralDenseMatrix.h"
#include "MBS_BodyBodyConstraint.h"
#include "MBS_BodyBody_CqT.h"
#include "MBS_ConstraintCommons.h"

class MBS_RiBo_FleBo_FixJoint;

/// Terms of the fixed joint that its rows and pieces share: D = I + sum_i q_f,i S_i, the axes
/// x1 = A1 a1x, y1 = A1 a1y, y2 = A2 D a2y, z2 = A2 D a2z.
class MBS_RiBo_FleBo_ConstraintCommons : public MBS_ConstraintCommons {
 public:
  explicit MBS_RiBo_FleBo_ConstraintCommons(MBS_RiBo_FleBo_FixJoint* joint);
  std::string getClassName() const override { return "MBS_RiBo_FleBo_ConstraintCommons"; }
  void update(MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
              MBS_ModelPhysicalDofVector* qdd, MBS_ModelConstraintDofVector* lambda) override;

  MBS_RiBo_FleBo_FixJoint* joint;
  MBM_GeneralDenseMatrix nodeRotation;  ///< D
  MBM_DenseStandAloneVector xAxisBody1, yAxisBody1, yAxisBody2, zAxisBody2;
};

/// Fixed joint between a rigid body (body 1) and the interface node of a flexible body
/// (body 2), six rows:
///   C[0..2] = (r1 + A1 u1) - (r2 + A2 (u2 + Phi_t q_f)),
///   C[3] = y1 . z2, C[4] = x1 . z2, C[5] = x1 . y2.
/// Keys "BodyIDs", "Location", "InterfaceNode" (node label of the body's modal data). A node
/// that the modal data do not hold with six dofs, or a body without modes, is refused.
class MBS_RiBo_FleBo_FixJoint : public MBS_BodyBodyConstraint {
 public:
  MBS_RiBo_FleBo_FixJoint(IO_DataModelBlock* block, MBS_Model* model, unsigned constraintIndex);
  ~MBS_RiBo_FleBo_FixJoint() override;
  std::string getClassName() const override { return "MBS_RiBo_FleBo_FixJoint"; }
  void getAndUpdateConstraints(double t, MBS_ModelPhysicalDofVector* q,
                               MBS_ModelPhysicalDofVector* qd, MBS_ModelPhysicalDofVector* qdd,
                               MBS_ModelConstraintDofVector* c) override;
  /// vector 1: the joint point of the last residual; vector 2: minus the translational part of
  /// the body's constraint force; vectors 3 and 4 zero.
  void getConstraintForcesAndTorques4ResultFile(
      MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
      MBS_ModelPhysicalDofVector* qdd, MBS_ModelConstraintDofVector* lambda, MBM_DenseVector* b1,
      MBM_DenseVector* b2, MBM_DenseVector* b3, MBM_DenseVector* b4, MBM_DenseVector* b5,
      MBM_DenseVector* b6, MBM_DenseVector* b7, MBM_DenseVector* b8) override;

  /// C_q^T blocks of both bodies at q (qd null) or their exact time derivatives along qd:
  /// rot1, rot2 4 x 6, modal n x 6 (column-major)
  void jacobianBlocks(const MBS_ModelPhysicalDofVector* q, const MBS_ModelPhysicalDofVector* qd,
                      double* rot1, double* rot2, double* modal) const;

  unsigned numModes;
  MBM_DenseStandAloneVector localPointBody1, localPointBody2;
  MBM_DenseStandAloneVector localXAxisBody1, localYAxisBody1, localYAxisBody2, localZAxisBody2;
  /// rows of the interface node (3 translations, 3 rotations) x modes
  MBM_GeneralDenseMatrix nodeModeShapes;
  MBM_DenseStandAloneVector jointPointBody1;
  MBM_DenseStandAloneVector deformedLocalPointBody2;
  MBS_RiBo_FleBo_ConstraintCommons* fixCommons;
};

/// C_q^T (trans, rot) of the rigid body, or its time derivative (rot only)
class MBS_RiBo_FleBo_FixJoint_CqT_1 : public MBS_BodyBody_CqT {
 public:
  explicit MBS_RiBo_FleBo_FixJoint_CqT_1(MBS_RiBo_FleBo_FixJoint* joint, bool rate = false);
  std::string getClassName() const override {
    return rate ? "MBS_RiBo_FleBo_FixJoint_CqTdT_1" : "MBS_RiBo_FleBo_FixJoint_CqT_1";
  }
  void update(double t, MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
              MBS_ModelPhysicalDofVector* qdd) override;
  MBS_RiBo_FleBo_FixJoint* joint;
  bool rate;
  std::vector<double> rot2, modal;
};

/// C_q^T (trans, rot, modal) of the flexible body, or its time derivative (rot, modal)
class MBS_RiBo_FleBo_FixJoint_CqT_2 : public MBS_BodyBody_CqT {
 public:
  explicit MBS_RiBo_FleBo_FixJoint_CqT_2(MBS_RiBo_FleBo_FixJoint* joint, bool rate = false);
  std::string getClassName() const override {
    return rate ? "MBS_RiBo_FleBo_FixJoint_CqTdT_2" : "MBS_RiBo_FleBo_FixJoint_CqT_2";
  }
  void update(double t, MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
              MBS_ModelPhysicalDofVector* qdd) override;
  MBS_RiBo_FleBo_FixJoint* joint;
  bool rate;
  std::vector<double> rot1, modal;
};

/// The rate pieces are the same classes in their rate mode.
class MBS_RiBo_FleBo_FixJoint_CqTdT_1 : public MBS_RiBo_FleBo_FixJoint_CqT_1 {
 public:
  explicit MBS_RiBo_FleBo_FixJoint_CqTdT_1(MBS_RiBo_FleBo_FixJoint* joint)
      : MBS_RiBo_FleBo_FixJoint_CqT_1(joint, true) {}
};

class MBS_RiBo_FleBo_FixJoint_CqTdT_2 : public MBS_RiBo_FleBo_FixJoint_CqT_2 {
 public:
  explicit MBS_RiBo_FleBo_FixJoint_CqTdT_2(MBS_RiBo_FleBo_FixJoint* joint)
      : MBS_RiBo_FleBo_FixJoint_CqT_2(joint, true) {}
};
