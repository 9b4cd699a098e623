#pragma once

#include <string>

#include "MBM_GeneralBlockStorage.h"
#include "MBS_SingleBody_CqT.h"

class MBS_ModelPhysicalDofVector;
class MBS_RiBo_Ground_RotFix;

/// Time derivative of the C_q^T of a ground rotational lock: r = M(pd1, u1) w0; no
/// translational block. Reads qd only (null: at rest).
class MBS_RiBo_Ground_RotFix_CqTdT : private MBM_GeneralBlockRoom<1, 4>, public MBS_SingleBody_CqT {
 public:
  explicit MBS_RiBo_Ground_RotFix_CqTdT(MBS_RiBo_Ground_RotFix* lock);
  ~MBS_RiBo_Ground_RotFix_CqTdT() override;
  std::string getClassName() const override { return "MBS_RiBo_Ground_RotFix_CqTdT"; }
  void update(double t, MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
              MBS_ModelPhysicalDofVector* qdd) override;

  MBS_RiBo_Ground_RotFix* lock;
  unsigned bodyIndex;
};
