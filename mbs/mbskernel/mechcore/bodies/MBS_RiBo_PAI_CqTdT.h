#pragma once

#include <string>

#include "MBM_GeneralBlockStorage.h"
#include "MBS_InnerConstraint_CqT.h"

class MBS_Body;

/// Time derivative of the inner constraint's C_q^T: rotational block (4 x 1) = 2 ed;
/// no translational block.
class MBS_RiBo_PAI_CqTdT : private MBM_GeneralBlockRoom<1, 4>, public MBS_InnerConstraint_CqT {
 public:
  /// 3, 4, 0 rows and 1 equation; takes the body's index and commons (body may be null).
  explicit MBS_RiBo_PAI_CqTdT(MBS_Body* body);
  ~MBS_RiBo_PAI_CqTdT() override;
  std::string getClassName() const override { return "MBS_RiBo_PAI_CqTdT"; }
  /// ed from qd
  void update(double t, MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
              MBS_ModelPhysicalDofVector* qdd) override;
};
