#pragma once

#include <string>

#include "MBM_GeneralDenseMatrix.h"
#include "MBS_3DUnitVector.h"

class MBS_Body;

/// The line of sight from a point of body 1 to a point of body 2: e = d / |d| with
/// d = P2 - P1, Pi = ri + A(pi) ui. Points that coincide to the round-off of their own size
/// leave the output unchanged.
class MBS_3DUnitVector_BodyBody : public MBS_3DUnitVector {
 public:
  /// P1 = (x1, y1, z1) on body 1 and P2 = (x2, y2, z2) on body 2, global coordinates of the
  /// initial configuration.
  MBS_3DUnitVector_BodyBody(double x1, double y1, double z1, double x2, double y2, double z2,
                            MBS_Body* body1, MBS_Body* body2);
  std::string getClassName() const override { return "MBS_3DUnitVector_BodyBody"; }
  ~MBS_3DUnitVector_BodyBody() override;

  bool getUnitVector(MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
                     MBM_DenseVector* out) override;
  /// (I - e e^T)/l * s [I | d(A(p) u)/dp], s = -1 for body 1, +1 for body 2; zero for any
  /// other body.
  void getUnitVector_q(MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
                       unsigned bodyIndex, MBM_DenseMatrix* out) override;

  /// true when the points of the last evaluation coincide, so that the direction is undefined
  bool pointsCoincide() const;

  /// u1, u2: the points in body-1 and body-2 coordinates
  MBM_DenseStandAloneVector localPoint1;
  MBM_DenseStandAloneVector localPoint2;
  /// d = P2 - P1 of the last evaluation
  MBM_DenseStandAloneVector lineOfSight;
  // work matrices
  MBM_GeneralDenseMatrix localPoint_p;       ///< 3 x 4: d(A u)/dp
  MBM_GeneralDenseMatrix projection;         ///< 3 x 3: (I - e e^T)/l
  MBM_GeneralDenseMatrix inverseLength;      ///< 3 x 3: I/l
  MBM_GeneralDenseMatrix outerProduct;       ///< 3 x 3: d d^T / l^3
  MBM_GeneralDenseMatrix pointJacobian;      ///< 3 x 7: s [I | d(A u)/dp]
  MBM_GeneralDenseMatrix lineOfSightColumn;  ///< 3 x 1: d
  /// |d| at or below which the points coincide: round-off of |r1| + |u1| + |r2| + |u2|
  double coincidenceLength = 0.0;

 private:
  // P1, P2 and d = P2 - P1 from q into direction and lineOfSight, and coincidenceLength;
  // false when q lacks a body
  bool computeLineOfSight(MBS_ModelPhysicalDofVector* q);
};
