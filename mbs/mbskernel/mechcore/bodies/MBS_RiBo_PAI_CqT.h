#pragma once

#include <string>

#include "MBM_GeneralBlockStorage.h"
#include "MBS_InnerConstraint_CqT.h"

class MBS_Body;

/// C_q^T of a rigid body's inner constraint e.e - 1 - c0 = 0: rotational block (4 x 1) = 2 e;
/// no translational block. A rigid body's block keeps its values in the body's commons block.
class MBS_RiBo_PAI_CqT : private MBM_GeneralBlockRoom<1, 0>, public MBS_InnerConstraint_CqT {
 public:
  /// 3, 4, 0 rows and 1 equation; takes the body's index and commons (body may be null).
  explicit MBS_RiBo_PAI_CqT(MBS_Body* body);
  ~MBS_RiBo_PAI_CqT() override;
  std::string getClassName() const override { return "MBS_RiBo_PAI_CqT"; }
  /// e from q
  void update(double t, MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
              MBS_ModelPhysicalDofVector* qdd) override;
  /// The same from the body's Euler parameters e (4).
  void update(const double* e);
};
