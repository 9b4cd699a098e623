#pragma once

#include <string>

#include "MBS_GeneralBodyBodyMatrix.h"

/// Base of the (C_q^T lambda)_q pieces of a two-body constraint for one body pair.
class MBS_BodyBodyConstraint_CqTLe_q : public MBS_GeneralBodyBodyMatrix {
 public:
  MBS_BodyBodyConstraint_CqTLe_q(unsigned rowsTrans, unsigned rowsRot, unsigned rowsFlex,
                                 unsigned colsTrans, unsigned colsRot, unsigned colsFlex,
                                 unsigned generalBlocks = allBlocks, void* room = nullptr,
                                 std::size_t roomBytes = 0, unsigned symmetricBlocks = 0);
  ~MBS_BodyBodyConstraint_CqTLe_q() override;
  std::string getClassName() const override { return "MBS_BodyBodyConstraint_CqTLe_q"; }
};
