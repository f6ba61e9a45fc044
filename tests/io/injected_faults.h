#pragma once

// Faults injected into the C library's calls for the program that defines
// them (commit_rollback_test.cpp): its own link(), rename(), fchmod() and
// statvfs()
// take the place of the library's (an executable's definition wins) and
// fail on demand, for root too.
#include <filesystem>

namespace torvelin::testing {

// The rename onto `path` after `passing` renames onto it have gone through
// fails: just before it, the destination becomes a folder that is not
// empty, which no rename can replace. The folder stays.
void BlockRenameOnto(const std::filesystem::path& path, int passing = 0);
// Whether every blocked rename came; clears them all.
bool BlockedRenamesStruck();
void ClearBlockedRenames();

// link() fails as on a file system without hard links (FAT, emscripten's),
// counting its calls.
extern bool noHardLinks;
extern int linkCalls;
// fchmod() fails as on a file system without permissions (fusefat).
extern bool noPermissions;
// statvfs() tells of far more free room than there is, as when the disk
// fills while a file is being written.
extern bool roomOverstated;

}  // namespace torvelin::testing
