#pragma once

#include <string>

#include "integrator_export.h"

/// Root of the solver-side classes: solvers, parameter objects, the initial-condition manager.
class INTEGRATOR_API SOL_Item {
 public:
  SOL_Item() = default;
  SOL_Item(const SOL_Item&) = default;
  SOL_Item& operator=(const SOL_Item&) = default;
  virtual ~SOL_Item() = default;

  virtual std::string getClassName() const { return "SOL_Item"; }

  /// written by no solver; copied with the object
  std::string spareText;
  /// accumulated error texts; empty means that no error has been reported
  std::string errorText;
};
