/*
 * Finds the dof rows of a node by its label. One walk over the pattern fills dofRows with a record
 * per node and returns label and ordinal pairs for the label table; a lookup then goes from label
 * to ordinal to record.
 */
#include "FeLib_FeNodeLabel2DofVecIndexMapper.h"

#include <utility>

namespace {

// Walks the pattern rows: consecutive rows of one node form one record.
std::vector<std::pair<uint32_t, int32_t>> walkPattern(const FeLib_FeNodeDofVecPattern& pattern,
                                                      const FeLib_FeNodeList& list, int32_t absent,
                                                      std::vector<std::array<int32_t, 6>>* rows) {
  std::vector<std::pair<uint32_t, int32_t>> ordinals;
  const FeLib_FeNode* current = nullptr;
  for (uint32_t i = 0; i < pattern.dofRowCount; ++i) {
    const int32_t position = pattern.nodePositions[i];
    const FeLib_FeNode* node =
        position >= 0 && static_cast<std::size_t>(position) < list.nodes.size()
            ? list.nodes[position]
            : nullptr;
    if (!node) continue;
    // Comparing with the previous node is enough because the pattern keeps the rows of a node
    // together.
    if (node != current) {
      current = node;
      ordinals.emplace_back(node->label, static_cast<int32_t>(rows->size()));
      std::array<int32_t, 6> record;
      // Dofs without a row keep the marker: with 9 rows in all, a node with translations in rows 6
      // to 8 ends as {6, 7, 8, 19, 19, 19}.
      record.fill(absent);
      rows->push_back(record);
    }
    if (pattern.dofNumbers[i] < 6) rows->back()[pattern.dofNumbers[i]] = static_cast<int32_t>(i);
  }
  return ordinals;
}

}  // namespace

FeLib_FeNodeLabel2DofVecIndexMapper::FeLib_FeNodeLabel2DofVecIndexMapper(
    const FeLib_FeNodeDofVecPattern& pattern, const FeLib_FeNodeList& list)
    : absentMarker(pattern.dofRowCount + 10),
      ordinals(
          walkPattern(pattern, list, static_cast<int32_t>(pattern.dofRowCount + 10), &dofRows)) {}

const std::array<int32_t, 6>* FeLib_FeNodeLabel2DofVecIndexMapper::getDofRows(
    uint32_t label) const {
  const int32_t ordinal = ordinals.find(label);
  if (ordinal < 0 || static_cast<std::size_t>(ordinal) >= dofRows.size()) return nullptr;
  // Points into dofRows, so the result is valid only while this mapper lives.
  return &dofRows[ordinal];
}
