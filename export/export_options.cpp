#include "export/export_options.h"

#include <iterator>
#include <optional>
#include <string>

namespace torvelin {

bool IsChanged(const ExportOptionRow& row, const ExportOptions& options) {
  static const ExportOptions defaults;
  if (row.IsNumber()) return options.*row.number != defaults.*row.number;
  if (row.IsToggle()) return options.*row.toggle != defaults.*row.toggle;
  if (row.IsChoice()) return row.choice->get(options) != row.choice->get(defaults);
  // Text is the kind left over; a row naming no member would dereference a null member pointer
  // here.
  return options.*row.text != defaults.*row.text;
}

void ResetToDefault(const ExportOptionRow& row, ExportOptions& options) {
  static const ExportOptions defaults;
  if (row.IsNumber()) options.*row.number = defaults.*row.number;
  if (row.IsToggle()) options.*row.toggle = defaults.*row.toggle;
  if (row.IsChoice()) row.choice->set(options, row.choice->get(defaults));
  if (row.IsText()) options.*row.text = defaults.*row.text;
}

std::optional<size_t> OutOfRangeRow(const ExportOptions& options) {
  for (size_t i = 0; i < std::size(kExportOptionRows); ++i) {
    const ExportOptionRow& row = kExportOptionRows[i];
    // A default outside the range (the most square grid) means "choose".
    if (row.IsNumber() && IsChanged(row, options) && !row.range.Contains(options.*row.number)) {
      return i;
    }
  }
  return std::nullopt;
}

std::string ExportRangeProblem(const ExportOptions& options) {
  const std::optional<size_t> at = OutOfRangeRow(options);
  if (!at) return {};
  const ExportOptionRow& row = kExportOptionRows[*at];
  return std::string(row.flag) + ": " + std::to_string(options.*row.number) + " is outside " +
         RangeText(row.range);
}

}  // namespace torvelin
