#pragma once

#include <string>

#include "FeLib_FeNodeList.h"

// Named list of nodes that a container owns.
class FeLib_FeNodeSubset : public FeLib_FeNodeList {
 public:
  /// Shares every node of the list, in its order, with its sorted flag.
  FeLib_FeNodeSubset(const FeLib_FeNodeList& list, const std::string& name);
  /// Empty.
  explicit FeLib_FeNodeSubset(const std::string& name);

  std::string getClassName() const override { return "FeLib_FeNodeSubset"; }

  std::string subsetName;
};
