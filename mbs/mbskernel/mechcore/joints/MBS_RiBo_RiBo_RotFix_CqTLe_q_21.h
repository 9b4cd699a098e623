#pragma once

#include <string>

#include "MBM_GeneralBlockStorage.h"
#include "MBS_BodyBodyConstraint_CqTLe_q.h"

class MBS_ModelConstraintDofVector;
class MBS_ModelPhysicalDofVector;
class MBS_RiBo_RiBo_RotFix;
class MBS_RiBo_RiBo_RotFix_CqTLe_q_12;

/// (C_q^T lambda)_q of a two-body rotational lock, rows of body 2, columns of body 1:
/// rr = rr12^T (4 x 4); no translational blocks. Piece 12 must be updated first.
class MBS_RiBo_RiBo_RotFix_CqTLe_q_21 : private MBM_GeneralBlockRoom<1, 16>,
                                        public MBS_BodyBodyConstraint_CqTLe_q {
 public:
  MBS_RiBo_RiBo_RotFix_CqTLe_q_21(MBS_RiBo_RiBo_RotFix* lock,
                                  MBS_RiBo_RiBo_RotFix_CqTLe_q_12* piece12);
  ~MBS_RiBo_RiBo_RotFix_CqTLe_q_21() override;
  std::string getClassName() const override { return "MBS_RiBo_RiBo_RotFix_CqTLe_q_21"; }
  void update(double t, MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
              MBS_ModelPhysicalDofVector* qdd, MBS_ModelConstraintDofVector* lambda) override;

  MBS_RiBo_RiBo_RotFix* lock;
  /// the (body 1, body 2) piece whose block is transposed; owned by the lock
  MBS_RiBo_RiBo_RotFix_CqTLe_q_12* piece12;
};
