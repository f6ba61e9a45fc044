/*
 * Reads a small file whole through one open handle: its kind and size are checked on that handle
 * before any content is read, and a refusal at any step is thrown as a FileReadError.
 */
#include "io/read_file.h"

#include "io/platform_files.h"

namespace torvelin {

namespace {

[[noreturn]] void Refuse(const std::filesystem::path& path, const std::string& why) {
  throw FileReadError(path, why);
}

std::string SizeText(size_t bytes) {
  return bytes % (1024 * 1024) == 0 ? std::to_string(bytes / (1024 * 1024)) + " MiB"
                                    : std::to_string(bytes) + " bytes";
}

}  // namespace

std::string ReadSmallFile(const std::filesystem::path& path, size_t maxBytes) {
  const platform::FileReader file(path);
  if (file.OpenError()) Refuse(path, file.OpenError().message());
  platform::FileKind kind{};
  uint64_t size = 0;
  if (const std::error_code error = file.Inspect(kind, size)) Refuse(path, error.message());
  if (kind == platform::FileKind::Folder) Refuse(path, "it is a folder");
  if (kind != platform::FileKind::Regular) Refuse(path, "it is not a regular file");
  if (size > maxBytes) Refuse(path, "it is larger than " + SizeText(maxBytes));
  std::string text;
  // One byte over the limit, so that growth shows: with maxBytes 10, an eleventh byte makes total
  // 11, which is refused below.
  text.resize(maxBytes + 1);
  size_t total = 0;
  // A read may give fewer bytes than asked for; only zero ends the file.
  while (total < text.size()) {
    size_t got = 0;
    if (const std::error_code error = file.Read(text.data() + total, text.size() - total, got)) {
      Refuse(path, error.message());
    }
    if (got == 0) break;
    total += got;
  }
  // It may have grown since it was measured.
  if (total > maxBytes) Refuse(path, "it is larger than " + SizeText(maxBytes));
  text.resize(total);
  return text;
}

}  // namespace torvelin
