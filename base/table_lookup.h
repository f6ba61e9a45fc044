#pragma once

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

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

// The row whose `column` holds `key`, for tables that have a row for every
// key (the static_asserts beside each table check it).
template <class Row, size_t N, class Column, class Key>
constexpr const Row& RowFor(const Row (&table)[N], Column Row::*column, const Key& key) {
  const Row* row = RowWhere(table, column, key);
  if (row == nullptr) throw std::logic_error("a value without a row in its table");
  return *row;
}

// Whether each of `values` has a row. Beside each table, a switch over the
// enum names every value (so -Wswitch fails the build when one is added)
// and a static_assert holds them all to rows.
template <class Row, size_t N, class Column, class Key, size_t M>
constexpr bool EveryValueHasRow(const Row (&table)[N], Column Row::*column,
                                const Key (&values)[M]) {
  for (const Key& key : values) {
    if (RowWhere(table, column, key) == nullptr) return false;
  }
  return true;
}

// "a, b or c": the names a value may take, for messages.
inline std::string ChoiceList(std::span<const std::string_view> names) {
  std::string text;
  for (size_t i = 0; i < names.size(); ++i) {
    if (i > 0) text += i + 1 == names.size() ? " or " : ", ";
    text += names[i];
  }
  return text;
}

// The `name` column of every row, in order.
template <class Row, size_t N>
std::vector<std::string_view> NamesOf(const Row (&table)[N]) {
  std::vector<std::string_view> names;
  for (const Row& row : table) names.push_back(row.name);
  return names;
}

// A path's extension in lower case with its dot (".png"), or empty.
inline std::string LowerCaseExtension(const std::filesystem::path& path) {
  std::string extension = path.extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension;
}

// The first row whose `column` holds the path's extension (any case).
template <class Row, size_t N, class Column>
const Row* RowWithExtension(const Row (&table)[N], Column Row::*column,
                            const std::filesystem::path& path) {
  const std::string extension = LowerCaseExtension(path);
  if (extension.empty()) return nullptr;
  return RowWhere(table, column, extension);
}

}  // namespace torvelin
