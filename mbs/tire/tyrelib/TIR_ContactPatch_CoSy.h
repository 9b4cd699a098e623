#pragma once

#include "TIR_CoSy.h"

class TIR_Tire_CoSy;
class TIR_Road_CoSy;

/// Contact-patch frame: x = n x s / |n x s|, y the unit projection of the spin axis s onto the
/// road plane, z = -n; origin the contact point P where the wheel plane's line through the
/// wheel centre W along d = (s.s) n - (n.s) s meets the road plane. Also the radius vector
/// r = P - W, its rate and its derivatives. All derivatives are exact (forward-mode dual
/// numbers through the same expressions); those of the axes only after
/// updateRotationDerivative.
class TIR_ContactPatch_CoSy : public TIR_CoSy {
 public:
  TIR_ContactPatch_CoSy(const TIR_Tire_CoSy* wheel, const TIR_Road_CoSy* road);
  void update(const double* q, const double* road) override;
  /// The derivatives of the axes x and y at the last update, for the Jacobian.
  void updateRotationDerivative();

  double spin[3] = {};
  double normal[3] = {};
  double radius[3] = {};
  double radiusRate[3] = {};
  double radiusDerivative[numCoordinates][3] = {};

 private:
  const TIR_Tire_CoSy* wheelFrame;
  const TIR_Road_CoSy* roadFrame;
};
