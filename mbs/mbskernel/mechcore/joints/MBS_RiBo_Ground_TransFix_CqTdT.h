#pragma once

#include <string>

#include "MBM_GeneralBlockStorage.h"
#include "MBS_SingleBody_CqT.h"

class MBS_ModelPhysicalDofVector;
class MBS_RiBo_Ground_TransFix;

/// Time derivative of the C_q^T of a ground translational lock: r = M(pd1, u1) g; no
/// translational block. Reads qd only (null: at rest).
class MBS_RiBo_Ground_TransFix_CqTdT : private MBM_GeneralBlockRoom<1, 4>,
                                       public MBS_SingleBody_CqT {
 public:
  explicit MBS_RiBo_Ground_TransFix_CqTdT(MBS_RiBo_Ground_TransFix* lock);
  ~MBS_RiBo_Ground_TransFix_CqTdT() override;
  std::string getClassName() const override { return "MBS_RiBo_Ground_TransFix_CqTdT"; }
  void update(double t, MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
              MBS_ModelPhysicalDofVector* qdd) override;

  MBS_RiBo_Ground_TransFix* lock;
  unsigned bodyIndex;
};
