#pragma once

#include <string>
#include <vector>

#include "FeLib_FeNode.h"

// Ordered list of node pointers; it does not own the nodes.
class FeLib_FeNodeList : public FeLib_Item {
 public:
  /// Empty, with room for capacity pointers.
  explicit FeLib_FeNodeList(unsigned capacity);
  /// The same node pointers (shared) and the same sorted flag.
  FeLib_FeNodeList(const FeLib_FeNodeList& other);
  FeLib_FeNodeList& operator=(const FeLib_FeNodeList&) = delete;
  ~FeLib_FeNodeList() override = default;

  std::string getClassName() const override { return "FeLib_FeNodeList"; }

  /// Appends the node; a null node is ignored. The sorted flag stays true only while every
  /// label is greater than the one before it.
  void addNode(FeLib_FeNode* node);

  std::vector<FeLib_FeNode*> nodes;
  bool sorted = true;
};
