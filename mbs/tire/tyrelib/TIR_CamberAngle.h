#pragma once

/// Camber: gamma* = -(n . s), gamma = asin(gamma*).
class TIR_CamberAngle {
 public:
  virtual ~TIR_CamberAngle() = default;
  double gamma = 0.0;
  double gammaStar = 0.0;
};
