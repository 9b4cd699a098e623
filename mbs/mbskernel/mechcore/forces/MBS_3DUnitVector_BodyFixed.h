#pragma once

#include <string>

#include "MBM_GeneralDenseMatrix.h"
#include "MBS_3DUnitVector.h"

class MBS_Body;

/// A direction fixed in a body: given in global coordinates of the initial configuration,
/// kept in body coordinates and turned with the body. As SpaceFixed, a given norm other than
/// 1 (within 1e-5) leaves the output unchanged.
class MBS_3DUnitVector_BodyFixed : public MBS_3DUnitVector {
 public:
  MBS_3DUnitVector_BodyFixed(double x, double y, double z, MBS_Body* body);
  std::string getClassName() const override { return "MBS_3DUnitVector_BodyFixed"; }
  ~MBS_3DUnitVector_BodyFixed() override;

  /// out = A ubar with A of the body's commons (its last update); q is not read.
  bool getUnitVector(MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
                     MBM_DenseVector* out) override;
  /// [0 | d(A(p) ubar)/dp] for the body, p from q; zero for any other body.
  void getUnitVector_q(MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
                       unsigned bodyIndex, MBM_DenseMatrix* out) override;

  /// ubar = A0^T direction, the direction in body coordinates
  MBM_DenseStandAloneVector localDirection;
  /// 3 x 4 work: d(A ubar)/dp
  MBM_GeneralDenseMatrix localDirection_p;
};
