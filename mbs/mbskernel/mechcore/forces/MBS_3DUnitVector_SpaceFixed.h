#pragma once

#include <string>

#include "MBS_3DUnitVector.h"

/// A direction fixed in space, used as given (not normalised) when its norm is 1 within
/// 1e-5; with any other norm getUnitVector leaves its output unchanged.
class MBS_3DUnitVector_SpaceFixed : public MBS_3DUnitVector {
 public:
  MBS_3DUnitVector_SpaceFixed(double x, double y, double z);
  std::string getClassName() const override { return "MBS_3DUnitVector_SpaceFixed"; }

  bool getUnitVector(MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
                     MBM_DenseVector* out) override;
  /// zero
  void getUnitVector_q(MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
                       unsigned bodyIndex, MBM_DenseMatrix* out) override;
};
