#pragma once

#include <string>

#include "MBM_GeneralBlockStorage.h"
#include "MBS_BodyBody_CqT.h"

class MBS_ModelPhysicalDofVector;
class MBS_RiBo_RiBo_RotFix;

/// Time derivative of the C_q^T of a two-body rotational lock for body 2:
///   r = M(p2, w2) (M(p1, u1)^T pd1) + M(pd2, w2) u
/// No translational block. Reads q and qd (null: at rest).
class MBS_RiBo_RiBo_RotFix_CqTdT_2 : private MBM_GeneralBlockRoom<1, 4>, public MBS_BodyBody_CqT {
 public:
  explicit MBS_RiBo_RiBo_RotFix_CqTdT_2(MBS_RiBo_RiBo_RotFix* lock);
  ~MBS_RiBo_RiBo_RotFix_CqTdT_2() override;
  std::string getClassName() const override { return "MBS_RiBo_RiBo_RotFix_CqTdT_2"; }
  void update(double t, MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
              MBS_ModelPhysicalDofVector* qdd) override;

  MBS_RiBo_RiBo_RotFix* lock;
};
