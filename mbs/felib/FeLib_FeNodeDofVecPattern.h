#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "FeLib_FeNodeList.h"

// Node and dof of every row of a dof vector over a node list: the active dofs of each node in
// dof order (0-2 translation x, y, z; 3-5 rotation about x, y, z), nodes in list order.
class FeLib_FeNodeDofVecPattern : public FeLib_Item {
 public:
  explicit FeLib_FeNodeDofVecPattern(const FeLib_FeNodeList& list);
  FeLib_FeNodeDofVecPattern(const FeLib_FeNodeDofVecPattern& other) = default;

  std::string getClassName() const override { return "FeLib_FeNodeDofVecPattern"; }

  uint32_t dofRowCount = 0;
  /// per row: position of its node in the list
  std::vector<int32_t> nodePositions;
  /// per row: dof of its node
  std::vector<uint16_t> dofNumbers;
};
