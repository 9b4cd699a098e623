#pragma once

#include <string>

#include "MBM_GeneralBlockStorage.h"
#include "MBS_BodyBodyConstraint_CqTLe_q.h"

class MBS_ModelConstraintDofVector;
class MBS_ModelPhysicalDofVector;
class MBS_RiBo_RiBo_TransFix;

/// (C_q^T lambda)_q of a two-body translational lock, rows and columns of body 1:
///   tr = -lambda M(p1, d1)^T (3 x 4), rt = -lambda M(p1, d1) (4 x 3),
///   rr = lambda H(d1, w) (4 x 4, symmetric storage); no tt block.
class MBS_RiBo_RiBo_TransFix_CqTLe_q_11 : private MBM_GeneralBlockRoom<3, 40>,
                                          public MBS_BodyBodyConstraint_CqTLe_q {
 public:
  explicit MBS_RiBo_RiBo_TransFix_CqTLe_q_11(MBS_RiBo_RiBo_TransFix* lock);
  ~MBS_RiBo_RiBo_TransFix_CqTLe_q_11() override;
  std::string getClassName() const override { return "MBS_RiBo_RiBo_TransFix_CqTLe_q_11"; }
  void update(double t, MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
              MBS_ModelPhysicalDofVector* qdd, MBS_ModelConstraintDofVector* lambda) override;

  MBS_RiBo_RiBo_TransFix* lock;
};
