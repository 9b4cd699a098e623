#pragma once

#include <cstddef>
#include <string>

#include "MBS_General_CqT.h"

/// Base of the C_q^T and C_q^T-dot pieces of a body-ground constraint.
class MBS_SingleBody_CqT : public MBS_General_CqT {
 public:
  MBS_SingleBody_CqT(unsigned rowsTrans, unsigned rowsRot, unsigned rowsFlex, unsigned nEquations,
                     unsigned kinds = allKinds, void* room = nullptr, std::size_t roomBytes = 0);
  ~MBS_SingleBody_CqT() override;
  std::string getClassName() const override { return "MBS_SingleBody_CqT"; }
};
