#pragma once

#include <string>

#include "SOL_SimTimeManager.h"

/// Step-size control of the HHT integrator. After an accepted step the estimate is read as
/// c h^6; c is carried one step on along its trend over the last steps (at most a factor 2 per
/// step) and the next step is h = 0.9 c^(-1/6), joined with SolverMaxTimeStep as
/// 1/h^6 + 1/hMax^6; after a rejected step the requested size, capped at SolverMaxTimeStep.
/// With the end time enforced the last step lands on tEnd.
class SOL_SimTimeManagerHHT : public SOL_SimTimeManager {
 public:
  /// t = 0, h = SolverMaxTimeStep of the parameter object (not owned, must outlive this).
  explicit SOL_SimTimeManagerHHT(SOL_SolverParameter* parameter);

  std::string getClassName() const override { return "SOL_SimTimeManagerHHT"; }
  /// t -= h; h keeps the size of the rejected step and endReached becomes false.
  double stepBack() override;
  double advance(double hRequest) override;
  /// endReached false, t = tStart = tEnd = 0, h = SolverMaxTimeStep; safetyFactor and
  /// errorEstimate keep their values.
  void reset() override;

  /// With the end time enforced, less than two steps to go are taken as two halves instead of
  /// a step and a short remainder (set by the integrator under weak numerical damping, where a
  /// long and a short step at every output time drive the energy). Kept by reset.
  bool splitLastTwoSteps = false;

 private:
  double maxStep() const;
  double minStep() const;
  void rememberErrorConstant(double logC);
  /// change of ln c per step over the last kTrendSteps accepted steps, 0 until there are so many
  double errorConstantTrend() const;

  static constexpr int kTrendSteps = 6;
  /// ln c of the last accepted steps since the last rejection or reset, oldest first
  double logErrorConstants[kTrendSteps + 1] = {};
  int errorConstantCount = 0;
  /// the last proposed step was shortened by the landing rule
  bool shortenedOntoEnd = false;
};
