#pragma once

// Faults a disk can have, made real for a test and for it alone: a child
// process with its own mount namespace (and, for a normal user, its own user
// namespace) mounts a small tmpfs that can fill up or turn read-only, and
// the machine stays untouched.
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

namespace torvelin::testing {

// What InChild returns when namespaces are not available here.
inline constexpr int kNoNamespaces = 77;

// Runs `body` in a child with its own mount namespace. Returns the child's
// exit code (98 for an exception, 100 + the signal when killed).
inline int InChild(const std::function<int()>& body) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    const uid_t uid = ::geteuid();
    const gid_t gid = ::getegid();
    const int flags = uid == 0 ? CLONE_NEWNS : CLONE_NEWUSER | CLONE_NEWNS;
    if (::unshare(flags) != 0) ::_exit(kNoNamespaces);
    if (uid != 0) {
      std::ofstream("/proc/self/setgroups") << "deny";
      std::ofstream("/proc/self/uid_map") << "0 " << uid << " 1";
      std::ofstream("/proc/self/gid_map") << "0 " << gid << " 1";
    }
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) ::_exit(kNoNamespaces);
    int code = 99;
    try {
      code = body();
    } catch (...) {
      code = 98;
    }
    ::_exit(code);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

// A tmpfs of `size` (as mount takes it: "64k") over `at`, in the child.
inline int MountSmallTmpfs(const std::filesystem::path& at, const char* size = "64k") {
  const std::string options = std::string("size=") + size + ",mode=0777";
  return ::mount("tmpfs", at.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str());
}

}  // namespace torvelin::testing
