#pragma once

#include <cstdint>
#include <string>

#include "FeLib_FeNodeList.h"
#include "FeLib_LabelTable.h"

// Finds the position of a node in a node list from its label.
class FeLib_FeNodeLabel2NodeIndexMapper : public FeLib_Item {
 public:
  /// Over the nodes of the list; when two nodes share a label the later position wins.
  explicit FeLib_FeNodeLabel2NodeIndexMapper(const FeLib_FeNodeList& list);

  std::string getClassName() const override { return "FeLib_FeNodeLabel2NodeIndexMapper"; }

  /// Position of the node in the list, -1 when no node has the label.
  int32_t getNodeIndex(uint32_t label) const { return positions.find(label); }

  /// positions.minLabel and positions.maxLabel are the label range (0 and 0 for no nodes)
  FeLib_LabelTable positions;
};
