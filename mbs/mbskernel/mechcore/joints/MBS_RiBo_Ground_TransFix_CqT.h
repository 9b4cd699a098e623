#pragma once

#include <string>

#include "MBM_GeneralBlockStorage.h"
#include "MBS_SingleBody_CqT.h"

class MBS_ModelPhysicalDofVector;
class MBS_RiBo_Ground_TransFix;

/// C_q^T of a ground translational lock (rows: the body's translations, Euler parameters,
/// modes; one column): t = g, r = M(p1, u1) g. Reads q.
class MBS_RiBo_Ground_TransFix_CqT : private MBM_GeneralBlockRoom<2, 7>, public MBS_SingleBody_CqT {
 public:
  explicit MBS_RiBo_Ground_TransFix_CqT(MBS_RiBo_Ground_TransFix* lock);
  ~MBS_RiBo_Ground_TransFix_CqT() override;
  std::string getClassName() const override { return "MBS_RiBo_Ground_TransFix_CqT"; }
  void update(double t, MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
              MBS_ModelPhysicalDofVector* qdd) override;

  MBS_RiBo_Ground_TransFix* lock;
  unsigned bodyIndex;
};
