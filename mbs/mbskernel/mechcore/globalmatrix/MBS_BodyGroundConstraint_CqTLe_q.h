/*
 * Gives body-ground constraint pieces a common type over the single-body matrix, adding a class
 * name but no data.
 */
#pragma once

#include <cstddef>
#include <string>

#include "MBS_GeneralSingleBodyMatrix.h"

/// Base of the (C_q^T lambda)_q piece of a body-ground constraint.
class MBS_BodyGroundConstraint_CqTLe_q : public MBS_GeneralSingleBodyMatrix {
 public:
  // By default all general blocks are selected, none is marked symmetric, and a null room of 0
  // bytes means the caller supplies no memory.
  MBS_BodyGroundConstraint_CqTLe_q(unsigned rowsTrans, unsigned rowsRot, unsigned rowsFlex,
                                   unsigned colsTrans, unsigned colsRot, unsigned colsFlex,
                                   unsigned generalBlocks = allBlocks, void* room = nullptr,
                                   std::size_t roomBytes = 0, unsigned symmetricBlocks = 0);
  ~MBS_BodyGroundConstraint_CqTLe_q() override;
  std::string getClassName() const override { return "MBS_BodyGroundConstraint_CqTLe_q"; }
};
