#pragma once

#include <string>

#include "MBM_GeneralBlockStorage.h"
#include "MBS_BodyBodyConstraint_CqTLe_q.h"

class MBS_ModelConstraintDofVector;
class MBS_ModelPhysicalDofVector;
class MBS_RiBo_RiBo_RotFix;

/// (C_q^T lambda)_q of a two-body rotational lock, rows of body 1, columns of body 2:
///   rr = lambda M(p1, u1) M(p2, w2)^T (4 x 4); no translational blocks.
class MBS_RiBo_RiBo_RotFix_CqTLe_q_12 : private MBM_GeneralBlockRoom<1, 16>,
                                        public MBS_BodyBodyConstraint_CqTLe_q {
 public:
  explicit MBS_RiBo_RiBo_RotFix_CqTLe_q_12(MBS_RiBo_RiBo_RotFix* lock);
  ~MBS_RiBo_RiBo_RotFix_CqTLe_q_12() override;
  std::string getClassName() const override { return "MBS_RiBo_RiBo_RotFix_CqTLe_q_12"; }
  void update(double t, MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
              MBS_ModelPhysicalDofVector* qdd, MBS_ModelConstraintDofVector* lambda) override;

  MBS_RiBo_RiBo_RotFix* lock;
};
