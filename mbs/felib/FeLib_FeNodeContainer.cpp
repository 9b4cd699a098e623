/*
 * Manages the lifetime of the listed nodes, which must be created with new.
 */
#include "FeLib_FeNodeContainer.h"

FeLib_FeNodeContainer::FeLib_FeNodeContainer() : FeLib_FeNodeList(1000) {}

FeLib_FeNodeContainer::FeLib_FeNodeContainer(const FeLib_FeNodeContainer& other)
    : FeLib_FeNodeList(other) {
  // The base copy shares the source's pointers; cloning keeps two destructors from deleting one
  // node.
  for (FeLib_FeNode*& node : nodes) node = new FeLib_FeNode(*node);
}

FeLib_FeNodeContainer::~FeLib_FeNodeContainer() {
  for (FeLib_FeNode* node : nodes) delete node;
}
