#pragma once

#include <cstddef>
#include <string>

#include "MBS_General_CqT.h"

class MBS_Body;
class MBS_BodyCommons;

/// Base of the C_q^T pieces of a body's inner constraint (Euler-parameter normalisation).
/// bodyIndex, body and commons are set by the body right after it creates the piece.
class MBS_InnerConstraint_CqT : public MBS_General_CqT {
 public:
  MBS_InnerConstraint_CqT(unsigned rowsTrans, unsigned rowsRot, unsigned rowsFlex,
                          unsigned nEquations, unsigned kinds = allKinds, void* room = nullptr,
                          std::size_t roomBytes = 0, double* values = nullptr);
  ~MBS_InnerConstraint_CqT() override;
  std::string getClassName() const override { return "MBS_InnerConstraint_CqT"; }

  unsigned bodyIndex;
  MBS_Body* body;
  MBS_BodyCommons* commons;
};
