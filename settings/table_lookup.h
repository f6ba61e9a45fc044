#pragma once

#include <cstddef>
#include <optional>

namespace torvelin {

// The first row of a constexpr table whose `column` holds `key`, or null.
// Every table of names (palettes, formats, layouts, loop modes) is read
// through this.
template <class Row, size_t N, class Column, class Key>
constexpr const Row* RowWhere(const Row (&table)[N], Column Row::*column, const Key& key) {
  for (const Row& row : table) {
    if (row.*column == key) return &row;
  }
  return nullptr;
}

// The `wanted` column of the row whose `column` holds `key`, if any.
template <class Row, size_t N, class Column, class Key, class Wanted>
constexpr std::optional<Wanted> ValueWhere(const Row (&table)[N], Column Row::*column,
                                           const Key& key, Wanted Row::*wanted) {
  const Row* row = RowWhere(table, column, key);
  return row != nullptr ? std::optional<Wanted>(row->*wanted) : std::nullopt;
}

}  // namespace torvelin
