#pragma once

#include <string>

#include "MBM_GeneralBlockStorage.h"
#include "MBM_SymmetricDenseMatrix.h"
#include "MBS_BodyGroundConstraint_CqTLe_q.h"

class MBS_ModelConstraintDofVector;
class MBS_ModelPhysicalDofVector;
class MBS_RiBo_Ground_TransFix;

/// (C_q^T lambda)_q of a ground translational lock: rr = lambda H(u1, g) (4 x 4, symmetric
/// storage), the only block. Reads lambda only.
class MBS_RiBo_Ground_TransFix_CqTLe_q : private MBM_GeneralBlockRoom<1, 16>,
                                         public MBS_BodyGroundConstraint_CqTLe_q {
 public:
  /// Needs the lock's u1 and g.
  explicit MBS_RiBo_Ground_TransFix_CqTLe_q(MBS_RiBo_Ground_TransFix* lock);
  ~MBS_RiBo_Ground_TransFix_CqTLe_q() override;
  std::string getClassName() const override { return "MBS_RiBo_Ground_TransFix_CqTLe_q"; }
  void update(double t, MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
              MBS_ModelPhysicalDofVector* qdd, MBS_ModelConstraintDofVector* lambda) override;

  MBS_RiBo_Ground_TransFix* lock;
  unsigned bodyIndex;
  /// H(u1, g), constant
  MBM_SymmetricDenseMatrix groundHessian;
};
