/*
 * Keeps node pointers in order and tracks whether their labels rise strictly.
 */
#include "FeLib_FeNodeList.h"

FeLib_FeNodeList::FeLib_FeNodeList(unsigned capacity) { nodes.reserve(capacity); }

FeLib_FeNodeList::FeLib_FeNodeList(const FeLib_FeNodeList& other)
    : FeLib_Item(other), nodes(other.nodes), sorted(other.sorted) {}

void FeLib_FeNodeList::addNode(FeLib_FeNode* node) {
  if (!node) return;
  // Labels 3, 7, 7 clear the flag for good.
  if (sorted && !nodes.empty()) sorted = node->label > nodes.back()->label;
  nodes.push_back(node);
}
