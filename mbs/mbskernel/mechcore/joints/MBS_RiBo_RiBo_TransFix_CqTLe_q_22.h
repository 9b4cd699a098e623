#pragma once

#include <string>

#include "MBM_GeneralBlockStorage.h"
#include "MBS_BodyBodyConstraint_CqTLe_q.h"

class MBS_ModelConstraintDofVector;
class MBS_ModelPhysicalDofVector;
class MBS_RiBo_RiBo_TransFix;

/// (C_q^T lambda)_q of a two-body translational lock, rows and columns of body 2:
///   rr = lambda H(u2, a) (4 x 4, symmetric storage); no tt, tr, rt.
class MBS_RiBo_RiBo_TransFix_CqTLe_q_22 : private MBM_GeneralBlockRoom<1, 16>,
                                          public MBS_BodyBodyConstraint_CqTLe_q {
 public:
  explicit MBS_RiBo_RiBo_TransFix_CqTLe_q_22(MBS_RiBo_RiBo_TransFix* lock);
  ~MBS_RiBo_RiBo_TransFix_CqTLe_q_22() override;
  std::string getClassName() const override { return "MBS_RiBo_RiBo_TransFix_CqTLe_q_22"; }
  void update(double t, MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
              MBS_ModelPhysicalDofVector* qdd, MBS_ModelConstraintDofVector* lambda) override;

  MBS_RiBo_RiBo_TransFix* lock;
};
