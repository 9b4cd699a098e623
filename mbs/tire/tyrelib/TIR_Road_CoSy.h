#pragma once

#include "TIR_CoSy.h"

/// Road frame: origin below the wheel centre at the road height, normal (0, 0, 1); the slopes
/// enter the origin velocity and the position derivatives only.
class TIR_Road_CoSy : public TIR_CoSy {
 public:
  TIR_Road_CoSy() {
    positionDerivative[0][0] = 1.0;
    positionDerivative[1][1] = 1.0;
  }
  void update(const double* q, const double* road) override {
    origin[0] = q[0];
    origin[1] = q[1];
    origin[2] = road[0];
    originVelocity[0] = q[7];
    originVelocity[1] = q[8];
    originVelocity[2] = q[7] * road[1] + q[8] * road[2];
    positionDerivative[0][2] = road[1];
    positionDerivative[1][2] = road[2];
  }
};
