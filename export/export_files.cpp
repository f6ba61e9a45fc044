/*
 * Plans the paths an export writes and finds the MIME type for a file name, touching no file
 * itself. The format's kind decides the picture paths, then the rows of kCompanionFiles whose
 * option is on add theirs. Both lookups follow the tables, so a new companion row is planned and
 * typed without a change here.
 */
#include "export/export_files.h"

#include "base/table_lookup.h"
#include "export/export_formats.h"

namespace torvelin {

// Needs index < count: a count of 0 wraps around, and an index with more digits than count - 1
// makes the padding length wrap. With count 10 the width is 1, so index 3 gives "_3"; with 11 it
// gives "_03".
std::string NumberedName(const std::string& stem, size_t index, size_t count) {
  const size_t width = std::to_string(count - 1).size();
  std::string digits = std::to_string(index);
  digits.insert(0, width - digits.size(), '0');
  return stem + "_" + digits;
}

std::vector<PlannedFile> ExportFileList(const ExportOptions& options,
                                        const std::filesystem::path& output, int32_t frameCount) {
  const FormatInfo& format = InfoOf(options.format);
  std::vector<PlannedFile> files;
  switch (format.kind) {
    case FormatKind::Sheet:
      files.push_back({output, FileRole::Sheet});
      break;
    case FormatKind::Sequence: {
      const auto count = static_cast<size_t>(frameCount);
      for (size_t k = 0; k < count; ++k) {
        files.push_back({output.parent_path() / (NumberedName(output.stem().string(), k, count) +
                                                 std::string(format.extension)),
                         FileRole::Frame});
      }
      break;
    }
    case FormatKind::Animation:
      files.push_back({output, FileRole::Animation});
      break;
    case FormatKind::kCount:
      break;
  }
  for (const CompanionFileInfo& companion : kCompanionFiles) {
    if (options.*companion.asked) {
      // Only the last extension is swapped, on a copy: "a.b.png" gives "a.b.json". A sequence also
      // gets one such file, without a frame number.
      files.push_back(
          {std::filesystem::path(output).replace_extension(companion.extension), companion.role});
    }
  }
  return files;
}

std::string_view ExportFileMimeType(const std::filesystem::path& path) {
  if (const FormatInfo* format = RowWithExtension(kExportFormats, &FormatInfo::extension, path)) {
    return format->mimeType;
  }
  if (const CompanionFileInfo* companion =
          RowWithExtension(kCompanionFiles, &CompanionFileInfo::extension, path)) {
    return companion->mimeType;
  }
  return "text/plain";
}

}  // namespace torvelin
