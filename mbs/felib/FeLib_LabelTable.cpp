/*
 * Builds a lookup from label to value once in the constructor and answers it from one of two
 * stores. The constructor finds the smallest and largest label, then fills either a direct table
 * over that span or a sorted list without duplicates. The lookup rejects labels outside the span
 * first and then uses the table whenever it is not empty.
 */
#include "FeLib_LabelTable.h"

#include <algorithm>

FeLib_LabelTable::FeLib_LabelTable(const std::vector<std::pair<uint32_t, int32_t>>& entries) {
  if (entries.empty()) {
    // One absent slot matches minLabel = maxLabel = 0, so find needs no case of its own for an
    // empty input: label 0 reads -1 and larger labels fail the range test.
    table.assign(1, -1);
    return;
  }
  minLabel = maxLabel = entries.front().first;
  for (const auto& entry : entries) {
    minLabel = std::min(minLabel, entry.first);
    maxLabel = std::max(maxLabel, entry.first);
  }
  // Widened to 64 bits before the + 1, because labels 0 and 4294967295 span 4294967296 slots,
  // which would wrap to 0 in 32 bits.
  const uint64_t range = static_cast<uint64_t>(maxLabel) - minLabel + 1;
  // Two entries allow 16 * 2 + 4096 = 4128 slots, so labels 1 and 4128 still get a table, while 1
  // and 4129 go to the list.
  if (range <= 16 * static_cast<uint64_t>(entries.size()) + 4096) {
    table.assign(range, -1);
    for (const auto& entry : entries) table[entry.first - minLabel] = entry.second;
    return;
  }
  // stable sort keeps equal labels in input order; the last of them wins
  sortedEntries = entries;
  std::stable_sort(sortedEntries.begin(), sortedEntries.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::pair<uint32_t, int32_t>> unique;
  unique.reserve(sortedEntries.size());
  for (const auto& entry : sortedEntries) {
    if (!unique.empty() && unique.back().first == entry.first)
      unique.back().second = entry.second;
    else
      unique.push_back(entry);
  }
  sortedEntries.swap(unique);
}

int32_t FeLib_LabelTable::find(uint32_t label) const {
  if (label < minLabel || label > maxLabel) return -1;
  if (!table.empty()) return table[label - minLabel];
  auto it = std::lower_bound(sortedEntries.begin(), sortedEntries.end(), label,
                             [](const auto& entry, uint32_t l) { return entry.first < l; });
  return it != sortedEntries.end() && it->first == label ? it->second : -1;
}
