#pragma once

#include <memory>
#include <string>

#include "FeLib_FeDisplacementShapes.h"
#include "FeLib_FeNodeList.h"

// Mode shapes of a node set with their mode numbers and eigenfrequencies. The node list must
// outlive the mode set.
class FeLib_FeModes : public FeLib_FeDisplacementShapes {
 public:
  /// No shapes yet; dof pattern and dof mapper over the list, u zero, n frequencies of 0.0
  /// (one when n is 0).
  FeLib_FeModes(const FeLib_FeNodeList& list, unsigned n);
  /// Copy with zero q and u and an empty item text.
  FeLib_FeModes(const FeLib_FeModes& source);
  /// Rebuilds everything from the source, its item text included.
  FeLib_FeModes& operator=(const FeLib_FeModes& source);

  std::string getClassName() const override { return "FeLib_FeModes"; }

  /// one eigenfrequency per mode, in the unit of the source file; may be null
  std::unique_ptr<MBM_DenseStandAloneVector> frequencies;
};
