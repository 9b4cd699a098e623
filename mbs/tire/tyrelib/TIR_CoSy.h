#pragma once

/// A frame of a wheel: origin, origin velocity, angular velocity and rotation (column k the
/// k-th axis in global components, column by column), with the derivatives of origin and
/// rotation with respect to the 14 wheel coordinates (only 0..6 are ever non-zero).
class TIR_CoSy {
 public:
  static const int numCoordinates = 14;
  TIR_CoSy() {
    for (int k = 0; k < 3; ++k) rotation[4 * k] = 1.0;
  }
  virtual ~TIR_CoSy() = default;
  /// q: 14 wheel coordinates; road: height and slopes along x and y.
  virtual void update(const double* /*q*/, const double* /*road*/) {}

  double origin[3] = {};
  double originVelocity[3] = {};
  double angularVelocity[3] = {};
  double rotation[9] = {};
  double positionDerivative[numCoordinates][3] = {};
  double rotationDerivative[numCoordinates][9] = {};
};
