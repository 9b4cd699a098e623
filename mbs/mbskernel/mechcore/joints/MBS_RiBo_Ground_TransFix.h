#pragma once

#include <string>

#include "MBM_DenseStandAloneVector.h"
#include "MBS_SingleBodyConstraint.h"

class IO_DataModelBlock;
class MBM_DenseVector;
class MBS_Model;
class MBS_ModelConstraintDofVector;
class MBS_ModelPhysicalDofVector;

/// Translational lock of a body against the ground, one row: the body's attachment point keeps
/// its coordinate along an axis fixed in space,
///   C = g . rP1 - gL - c0,  rP1 = r1 + A1 u1
/// The point starts at "Location"; g is column k of the orthonormalised
/// "ConstraintOrientation". Pieces: C_q^T, C_q^T-dot and (C_q^T lambda)_q.
class MBS_RiBo_Ground_TransFix : public MBS_SingleBodyConstraint {
 public:
  /// direction k: 0, 1, 2 for x, y, z of the constraint frame. A block without "Location"
  /// is refused with the missing-key text.
  MBS_RiBo_Ground_TransFix(IO_DataModelBlock* block, MBS_Model* model, unsigned constraintIndex,
                           unsigned direction, const MBS_ExtConstraint* sameBlock = nullptr);
  MBS_RiBo_Ground_TransFix(const MBS_RiBo_Ground_TransFix&) = delete;
  MBS_RiBo_Ground_TransFix& operator=(const MBS_RiBo_Ground_TransFix&) = delete;
  ~MBS_RiBo_Ground_TransFix() override;

  std::string getClassName() const override { return "MBS_RiBo_Ground_TransFix"; }
  /// The lock's row of c from q alone; also refreshes A1 u1 and rP1.
  void getAndUpdateConstraints(double t, MBS_ModelPhysicalDofVector* q,
                               MBS_ModelPhysicalDofVector* qd, MBS_ModelPhysicalDofVector* qdd,
                               MBS_ModelConstraintDofVector* c) override;
  /// Attachment point, force -g lambda, the point again, moment about the point
  /// 1/2 G (M(p1, u1) g - P) lambda (zero up to rounding); b5 to b8 stay as they are.
  void getConstraintForcesAndTorques4ResultFile(
      MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
      MBS_ModelPhysicalDofVector* qdd, MBS_ModelConstraintDofVector* lambda, MBM_DenseVector* b1,
      MBM_DenseVector* b2, MBM_DenseVector* b3, MBM_DenseVector* b4, MBM_DenseVector* b5,
      MBM_DenseVector* b6, MBM_DenseVector* b7, MBM_DenseVector* b8) override;

  /// gL = g . L
  double axisDotLocation;
  /// c0, the residual of the initial configuration
  double initialResidual;
  /// g, the lock axis, global and fixed
  MBM_DenseStandAloneVector groundAxis;
  /// u1, the attachment point in body coordinates
  MBM_DenseStandAloneVector localPointBody1;
  /// rP1 = r1 + A1 u1 of the last residual
  MBM_DenseStandAloneVector pointBody1;
  /// A1 u1 of the last residual
  MBM_DenseStandAloneVector rotatedPointBody1;
  /// u1 once more, for the result output
  MBM_DenseStandAloneVector outputPointBody1;
};
