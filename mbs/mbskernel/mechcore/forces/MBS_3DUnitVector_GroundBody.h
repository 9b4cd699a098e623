#pragma once

#include <string>

#include "MBM_GeneralDenseMatrix.h"
#include "MBS_3DUnitVector.h"

class MBS_Body;

/// The line of sight from a ground point G to a point of the body: e = d / |d| with
/// d = P - G, P = r + A(p) u. Points closer than 1e-10 leave the output unchanged.
class MBS_3DUnitVector_GroundBody : public MBS_3DUnitVector {
 public:
  /// G = (x1, y1, z1); P = (x2, y2, z2) on the body, global coordinates of the initial
  /// configuration.
  MBS_3DUnitVector_GroundBody(double x1, double y1, double z1, double x2, double y2, double z2,
                              MBS_Body* body);
  std::string getClassName() const override { return "MBS_3DUnitVector_GroundBody"; }
  ~MBS_3DUnitVector_GroundBody() override;

  bool getUnitVector(MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
                     MBM_DenseVector* out) override;
  /// (I - e e^T)/l * [I | d(A(p) u)/dp] for the body; zero for any other body.
  void getUnitVector_q(MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
                       unsigned bodyIndex, MBM_DenseMatrix* out) override;

  /// G, global coordinates
  MBM_DenseStandAloneVector groundPoint;
  /// u, the body point in body coordinates
  MBM_DenseStandAloneVector localPoint;
  /// d = P - G of the last evaluation
  MBM_DenseStandAloneVector lineOfSight;
  // work matrices
  MBM_GeneralDenseMatrix localPoint_p;       ///< 3 x 4: d(A u)/dp
  MBM_GeneralDenseMatrix projection;         ///< 3 x 3: (I - e e^T)/l
  MBM_GeneralDenseMatrix inverseLength;      ///< 3 x 3: I/l
  MBM_GeneralDenseMatrix outerProduct;       ///< 3 x 3: d d^T / l^3
  MBM_GeneralDenseMatrix pointJacobian;      ///< 3 x 7: [I | d(A u)/dp]
  MBM_GeneralDenseMatrix lineOfSightColumn;  ///< 3 x 1: d

 private:
  // P and d = P - G from q into direction and lineOfSight; false when q lacks the body
  bool computeLineOfSight(MBS_ModelPhysicalDofVector* q);
};
