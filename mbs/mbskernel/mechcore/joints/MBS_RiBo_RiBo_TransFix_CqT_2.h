#pragma once

#include <string>

#include "MBM_GeneralBlockStorage.h"
#include "MBS_BodyBody_CqT.h"

class MBS_ModelPhysicalDofVector;
class MBS_RiBo_RiBo_TransFix;

/// C_q^T of a two-body translational lock for body 2: t = a, r = M(p2, u2) a
/// (rows: the body's translations, Euler parameters, modes; one column). Reads q.
class MBS_RiBo_RiBo_TransFix_CqT_2 : private MBM_GeneralBlockRoom<2, 0>, public MBS_BodyBody_CqT {
 public:
  explicit MBS_RiBo_RiBo_TransFix_CqT_2(MBS_RiBo_RiBo_TransFix* lock);
  ~MBS_RiBo_RiBo_TransFix_CqT_2() override;
  std::string getClassName() const override { return "MBS_RiBo_RiBo_TransFix_CqT_2"; }
  void update(double t, MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
              MBS_ModelPhysicalDofVector* qdd) override;

  MBS_RiBo_RiBo_TransFix* lock;
};
