#pragma once

#include <string>

#include "mechcore_export.h"

/// Base of the two model dof vectors; holds no data.
class MECHCORE_API MBS_ModelDofVector {
 public:
  MBS_ModelDofVector() = default;
  MBS_ModelDofVector(const MBS_ModelDofVector&) {}
  /// Copies nothing.
  MBS_ModelDofVector& operator=(const MBS_ModelDofVector&) { return *this; }
  virtual ~MBS_ModelDofVector();
  virtual std::string getClassName() const { return "MBS_ModelDofVector"; }
};
