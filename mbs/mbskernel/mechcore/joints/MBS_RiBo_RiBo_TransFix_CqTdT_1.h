#pragma once

#include <string>

#include "MBM_GeneralBlockStorage.h"
#include "MBS_BodyBody_CqT.h"

class MBS_ModelPhysicalDofVector;
class MBS_RiBo_RiBo_TransFix;

/// Time derivative of the C_q^T of a two-body translational lock for body 1:
///   t = -ad, r = M(pd1, d1) w + M(p1, d1) wd,
/// ad = M(p1, d1)^T pd1, wd = rd2 + M(p2, u2)^T pd2 - rd1. Reads q and qd (null: at rest).
class MBS_RiBo_RiBo_TransFix_CqTdT_1 : private MBM_GeneralBlockRoom<2, 7>, public MBS_BodyBody_CqT {
 public:
  explicit MBS_RiBo_RiBo_TransFix_CqTdT_1(MBS_RiBo_RiBo_TransFix* lock);
  ~MBS_RiBo_RiBo_TransFix_CqTdT_1() override;
  std::string getClassName() const override { return "MBS_RiBo_RiBo_TransFix_CqTdT_1"; }
  void update(double t, MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
              MBS_ModelPhysicalDofVector* qdd) override;

  MBS_RiBo_RiBo_TransFix* lock;
};
