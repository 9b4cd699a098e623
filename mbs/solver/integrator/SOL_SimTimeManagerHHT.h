#pragma once

#include <string>

#include "SOL_SimTimeManager.h"

/// Step-size control of the HHT integrator: h_new = errorEstimate^(-1/6) * 0.9 * h after an
/// accepted step, the requested size after a rejected one, capped at SolverMaxTimeStep; with
/// the end time enforced the last step lands on tEnd.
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

 private:
  double maxStep() const;
  double minStep() const;
};
