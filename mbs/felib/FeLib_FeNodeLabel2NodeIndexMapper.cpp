/*
 * Builds the label table of a node list once; nodes added to the list later are not found.
 */
#include "FeLib_FeNodeLabel2NodeIndexMapper.h"

#include <vector>

namespace {

// Labels 30 and 10 give the pairs (30, 0) and (10, 1).
std::vector<std::pair<uint32_t, int32_t>> labelPositions(const FeLib_FeNodeList& list) {
  std::vector<std::pair<uint32_t, int32_t>> entries;
  entries.reserve(list.nodes.size());
  for (std::size_t p = 0; p < list.nodes.size(); ++p)
    entries.emplace_back(list.nodes[p]->label, static_cast<int32_t>(p));
  return entries;
}

}  // namespace

FeLib_FeNodeLabel2NodeIndexMapper::FeLib_FeNodeLabel2NodeIndexMapper(const FeLib_FeNodeList& list)
    : positions(labelPositions(list)) {}
