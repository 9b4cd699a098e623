#pragma once

#include "MBS_NumJacPhysDof.h"

/// Numerical Jacobian of a force acting on a single body: step factor 1e-5.
class MBS_NumJacPhysDof_SiBo_Force : public MBS_NumJacPhysDof {
 public:
  MBS_NumJacPhysDof_SiBo_Force(MBS_GeneralBodyBodyMatrix* piece, MBS_Model* model,
                               MBS_Force* force);
  ~MBS_NumJacPhysDof_SiBo_Force() override;
};
