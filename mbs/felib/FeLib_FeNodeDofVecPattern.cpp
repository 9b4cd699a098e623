/*
 * Numbers the active dofs of a node list, one row each.
 */
#include "FeLib_FeNodeDofVecPattern.h"

FeLib_FeNodeDofVecPattern::FeLib_FeNodeDofVecPattern(const FeLib_FeNodeList& list) {
  nodePositions.reserve(6 * list.nodes.size());
  dofNumbers.reserve(6 * list.nodes.size());
  for (std::size_t p = 0; p < list.nodes.size(); ++p) {
    for (uint16_t d = 0; d < 6; ++d) {
      // Nodes with dofs {0, 1, 2} and {0, 5} give positions 0, 0, 0, 1, 1.
      if (!list.nodes[p]->dofFlags[d]) continue;
      nodePositions.push_back(static_cast<int32_t>(p));
      dofNumbers.push_back(d);
      ++dofRowCount;
    }
  }
}
