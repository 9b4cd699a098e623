#pragma once

#include <string>

#include "MBM_GeneralBlockStorage.h"
#include "MBS_BodyBody_CqT.h"

class MBS_ModelPhysicalDofVector;
class MBS_RiBo_RiBo_RotFix;

/// Time derivative of the C_q^T of a two-body rotational lock for body 1:
///   r = M(p1, u1) (M(p2, w2)^T pd2) + M(pd1, u1) w
/// No translational block. Reads q and qd (null: at rest).
class MBS_RiBo_RiBo_RotFix_CqTdT_1 : private MBM_GeneralBlockRoom<1, 4>, public MBS_BodyBody_CqT {
 public:
  explicit MBS_RiBo_RiBo_RotFix_CqTdT_1(MBS_RiBo_RiBo_RotFix* lock);
  ~MBS_RiBo_RiBo_RotFix_CqTdT_1() override;
  std::string getClassName() const override { return "MBS_RiBo_RiBo_RotFix_CqTdT_1"; }
  void update(double t, MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
              MBS_ModelPhysicalDofVector* qdd) override;

  MBS_RiBo_RiBo_RotFix* lock;
};
