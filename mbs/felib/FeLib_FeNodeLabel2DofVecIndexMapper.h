#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "FeLib_FeNodeDofVecPattern.h"
#include "FeLib_LabelTable.h"

// Finds, from a node label, the dof-vector rows of the node's six dofs.
class FeLib_FeNodeLabel2DofVecIndexMapper : public FeLib_Item {
 public:
  /// Over the nodes that have rows in the pattern. Labels of any order are covered; when two
  /// nodes share a label the later one wins.
  FeLib_FeNodeLabel2DofVecIndexMapper(const FeLib_FeNodeDofVecPattern& pattern,
                                      const FeLib_FeNodeList& list);
  FeLib_FeNodeLabel2DofVecIndexMapper(const FeLib_FeNodeLabel2DofVecIndexMapper& other) = default;

  std::string getClassName() const override { return "FeLib_FeNodeLabel2DofVecIndexMapper"; }

  /// The rows of dofs 0 to 5 of the node (absentMarker for a dof it lacks), or null when no
  /// node with rows has the label.
  const std::array<int32_t, 6>* getDofRows(uint32_t label) const;

  /// stands for a dof the node lacks: the pattern's row count plus 10
  uint32_t absentMarker = 10;
  /// per ordinal: rows of dofs 0 to 5 (declared before the table, which is built with it)
  std::vector<std::array<int32_t, 6>> dofRows;
  /// ordinal of each node with rows (pattern order), by label
  FeLib_LabelTable ordinals;
};
