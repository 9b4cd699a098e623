#pragma once

#include <string>

#include "MBS_General_CqT.h"

/// Base of the C_q^T and C_q^T-dot pieces of a two-body constraint for one of its bodies.
class MBS_BodyBody_CqT : public MBS_General_CqT {
 public:
  MBS_BodyBody_CqT(unsigned rowsTrans, unsigned rowsRot, unsigned rowsFlex, unsigned nEquations,
                   unsigned kinds = allKinds, void* room = nullptr, std::size_t roomBytes = 0,
                   double* values = nullptr);
  ~MBS_BodyBody_CqT() override;
  std::string getClassName() const override { return "MBS_BodyBody_CqT"; }
};
