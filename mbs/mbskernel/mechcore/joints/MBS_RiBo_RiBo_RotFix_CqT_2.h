#pragma once

#include <string>

#include "MBM_GeneralBlockStorage.h"
#include "MBS_BodyBody_CqT.h"

class MBS_ModelPhysicalDofVector;
class MBS_RiBo_RiBo_RotFix;

/// C_q^T of a two-body rotational lock for body 2: r = M(p2, w2) u (rows: the body's Euler
/// parameters and modes; one column); no translational block. Reads q.
class MBS_RiBo_RiBo_RotFix_CqT_2 : private MBM_GeneralBlockRoom<1, 0>, public MBS_BodyBody_CqT {
 public:
  explicit MBS_RiBo_RiBo_RotFix_CqT_2(MBS_RiBo_RiBo_RotFix* lock);
  ~MBS_RiBo_RiBo_RotFix_CqT_2() override;
  std::string getClassName() const override { return "MBS_RiBo_RiBo_RotFix_CqT_2"; }
  void update(double t, MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
              MBS_ModelPhysicalDofVector* qdd) override;

  MBS_RiBo_RiBo_RotFix* lock;
};
