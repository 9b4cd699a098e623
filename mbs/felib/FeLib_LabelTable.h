#pragma once

#include <cstdint>
#include <utility>
#include <vector>

// Map from node labels to integers for the label mappers. Labels are sparse numbers chosen by
// the FE program: a table over min..max answers in constant time when the range is moderate;
// a range far wider than the number of labels (a file naming labels 1 and 4000000000, say) is
// kept as a sorted list instead, so that no label range can exhaust the memory.
class FeLib_LabelTable {
 public:
  /// Entries of (label, value); a label given twice keeps its later value. No entries: every
  /// lookup answers the absent value.
  explicit FeLib_LabelTable(const std::vector<std::pair<uint32_t, int32_t>>& entries);

  /// The value of the label, or -1 when the table has none.
  int32_t find(uint32_t label) const;

  uint32_t minLabel = 0;
  uint32_t maxLabel = 0;
  /// value of label minLabel + k at k, -1 where absent; empty when the sorted list is used
  std::vector<int32_t> table;
  /// (label, value) sorted by label, one entry per label; used when the table is empty
  std::vector<std::pair<uint32_t, int32_t>> sortedEntries;
};
