#pragma once

#include <string>

#include "MBM_DenseStandAloneVector.h"
#include "MBS_SingleBodyConstraint.h"

class IO_DataModelBlock;
class MBM_DenseVector;
class MBS_Model;
class MBS_ModelConstraintDofVector;
class MBS_ModelPhysicalDofVector;

/// Rotational lock of a body against the ground, one row: an axis fixed in the body stays at
/// its initial angle to an axis fixed in space,
///   C = (A1 u1) . w0 - c0
/// with the axes chosen as for the two-body rotational lock (axis index 0: body y, space z;
/// 1: x, z; 2: x, y). Pieces: C_q^T, C_q^T-dot and (C_q^T lambda)_q, Euler parameters only.
class MBS_RiBo_Ground_RotFix : public MBS_SingleBodyConstraint {
 public:
  /// axis index 0, 1, 2 for "axFixed", "ayFixed", "azFixed"
  MBS_RiBo_Ground_RotFix(IO_DataModelBlock* block, MBS_Model* model, unsigned constraintIndex,
                         unsigned axisIndex, const MBS_ExtConstraint* sameBlock = nullptr);
  MBS_RiBo_Ground_RotFix(const MBS_RiBo_Ground_RotFix&) = delete;
  MBS_RiBo_Ground_RotFix& operator=(const MBS_RiBo_Ground_RotFix&) = delete;
  ~MBS_RiBo_Ground_RotFix() override;

  std::string getClassName() const override { return "MBS_RiBo_Ground_RotFix"; }
  /// The lock's row of c from q alone; also refreshes u.
  void getAndUpdateConstraints(double t, MBS_ModelPhysicalDofVector* q,
                               MBS_ModelPhysicalDofVector* qd, MBS_ModelPhysicalDofVector* qdd,
                               MBS_ModelConstraintDofVector* c) override;
  /// Joint point r1 + A1 s1, zero force, the point again, torque -1/2 G(p1) C_p1^T lambda;
  /// b5 to b8 stay as they are.
  void getConstraintForcesAndTorques4ResultFile(
      MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
      MBS_ModelPhysicalDofVector* qdd, MBS_ModelConstraintDofVector* lambda, MBM_DenseVector* b1,
      MBM_DenseVector* b2, MBM_DenseVector* b3, MBM_DenseVector* b4, MBM_DenseVector* b5,
      MBM_DenseVector* b6, MBM_DenseVector* b7, MBM_DenseVector* b8) override;

  /// u1, the body axis in body coordinates
  MBM_DenseStandAloneVector localAxisBody1;
  /// u = A1 u1 of the last residual
  MBM_DenseStandAloneVector axisBody1;
  /// w0, the axis fixed in space
  MBM_DenseStandAloneVector groundAxis;
  /// s1: the joint point ("Location", the origin without the key) in body coordinates
  MBM_DenseStandAloneVector localPointBody1;
  /// c0 = u . w0 at construction
  double initialAxisProduct;
};
