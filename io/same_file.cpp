#include "io/same_file.h"

namespace torvelin {

namespace {

using NameText = std::filesystem::path::string_type;

// A name with ASCII letters in lower case and every other non-ASCII unit
// left out: names a file system can take for one (by case, or by Unicode
// form) are the same after this; most names that are not, are not.
NameText Folded(const NameText& name) {
  using Unit = NameText::value_type;
  NameText folded;
  for (const Unit c : name) {
    const auto unit = static_cast<uint32_t>(c);
    if (unit >= 0x80) continue;
    folded.push_back(unit >= 'A' && unit <= 'Z' ? static_cast<Unit>(unit + 32) : c);
  }
  return folded;
}

bool AsciiCaseEqual(const NameText& a, const NameText& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const auto x = static_cast<uint32_t>(a[i]);
    const auto y = static_cast<uint32_t>(b[i]);
    const auto lower = [](uint32_t u) { return u >= 'A' && u <= 'Z' ? u + 32 : u; };
    if (lower(x) != lower(y)) return false;
  }
  return true;
}

bool SameFolder(const NamedFile& a, const NamedFile& b) {
  if (a.folderId && b.folderId && *a.folderId == *b.folderId) return true;
  if (a.folder == b.folder) return true;
  // A folder missing (its files cannot be written anyway) is compared by
  // its name; folders named in two cases are compared like files.
  if (!a.folderId || !b.folderId) return a.lexical.parent_path() == b.lexical.parent_path();
  return SameFile(LookUpName(a.folder), LookUpName(b.folder));
}

}  // namespace

NamedFile LookUpName(const std::filesystem::path& path) {
  NamedFile named;
  named.path = path;
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(path, error);
  named.lexical = (error ? path : absolute).lexically_normal();
  named.id = platform::IdOf(path);
  named.folder = named.lexical.has_relative_path() ? named.lexical.parent_path() : named.lexical;
  named.folderId = platform::IdOf(named.folder);
  return named;
}

bool SameFile(const NamedFile& a, const NamedFile& b) {
  if (a.id && b.id && *a.id == *b.id) return true;
  if (a.lexical == b.lexical) return true;
  const NameText nameA = a.lexical.filename().native();
  const NameText nameB = b.lexical.filename().native();
  if (Folded(nameA) != Folded(nameB) || !SameFolder(a, b)) return false;
  if (nameA == nameB) return true;
  // One there and one not: the file system told them apart when it looked
  // the second one up.
  if (a.id.has_value() != b.id.has_value()) return false;
  // Both new, or both there under numbers given per name (FUSE drivers of
  // FAT): the folder says.
  const std::optional<bool> meet =
      platform::NamesMeet(a.folder, a.lexical.filename(), b.lexical.filename());
  return meet.value_or(AsciiCaseEqual(nameA, nameB));
}

bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b) {
  return SameFile(LookUpName(a), LookUpName(b));
}

}  // namespace torvelin
