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

// The first row of a constexpr table whose `column` holds `key`, or null:
// a value from its name, a format from its extension.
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

// Tables of an enum's values: the enum counts from 0 and ends in kCount,
// and row i of its table describes value i. One static_assert beside each
// table holds it to that, so a value without a row, a row too many or rows
// out of order do not compile:
//   static_assert(RowsInEnumOrder(kLoopModes, &LoopModeInfo::mode));
// Values are compared as integers, which stays a constant expression under
// every sanitizer.
template <class Row, size_t N, class Enum>
constexpr bool RowsInEnumOrder(const Row (&table)[N], Enum Row::*column) {
  if (static_cast<size_t>(Enum::kCount) != N) return false;
  for (size_t i = 0; i < N; ++i) {
    if (static_cast<size_t>(table[i].*column) != i) return false;
  }
  return true;
}

// The row of `value` in a table that RowsInEnumOrder holds.
template <class Row, size_t N, class Enum>
constexpr const Row& RowOf(const Row (&table)[N], Enum value) {
  const auto index = static_cast<size_t>(value);
  if (index >= N) throw std::logic_error("a value without a row in its table");
  return table[index];
}

// How a list of names ends: "a, b or c", or "a, b, c".
enum class ListEnd { Or, Comma };

// The names a value may take, for messages and help.
inline std::string ChoiceList(std::span<const std::string_view> names, ListEnd end = ListEnd::Or) {
  std::string text;
  for (size_t i = 0; i < names.size(); ++i) {
    if (i > 0) text += end == ListEnd::Or && i + 1 == names.size() ? " or " : ", ";
    text += names[i];
  }
  return text;
}

// Each distinct value of a table's `column`, in the table's order (two
// formats share the extension ".png").
template <class Row, size_t N>
std::vector<std::string_view> ColumnOf(const Row (&table)[N], std::string_view Row::*column) {
  std::vector<std::string_view> values;
  for (const Row& row : table) {
    if (std::find(values.begin(), values.end(), row.*column) == values.end()) {
      values.push_back(row.*column);
    }
  }
  return values;
}

// "bmp, png, png-frames or gif": a table's names (or another column) as a
// message lists them.
template <class Row, size_t N>
std::string NamesText(const Row (&table)[N], std::string_view Row::*column,
                      ListEnd end = ListEnd::Or) {
  return ChoiceList(ColumnOf(table, column), end);
}
template <class Row, size_t N>
std::string NamesText(const Row (&table)[N], ListEnd end = ListEnd::Or) {
  return NamesText(table, &Row::name, end);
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
