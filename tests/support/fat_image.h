#pragma once

// A FAT or exFAT file system in an image file, mounted through FUSE in a
// fresh folder for the life of the object: no hard links, no unnamed files,
// no permissions, names compared without case. Mounting needs the Debian
// packages dosfstools and fusefat (FAT) or exfatprogs and exfat-fuse
// (exFAT, which also needs root for its loop device); where the machine
// does not allow it, Mounted() is false and WhyNot() says why, for a test to
// skip with.
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

namespace torvelin::testing {

class FatImage {
 public:
  enum class Kind { Fat, Exfat };

  FatImage(Kind kind, int megabytes) : kind_(kind) {
    std::string pattern = (std::filesystem::temp_directory_path() / "torvelin-fat-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    folder_ = pattern;
    // Open to other users, whom a test may run a program as.
    std::filesystem::permissions(folder_, std::filesystem::perms::owner_all |
                                              std::filesystem::perms::group_exec |
                                              std::filesystem::perms::others_exec);
    image_ = folder_ / "disk.img";
    mount_ = folder_ / "mount";
    std::filesystem::create_directory(mount_);
    std::ofstream(image_, std::ios::binary).close();
    std::filesystem::resize_file(image_, static_cast<std::uintmax_t>(megabytes) * 1024 * 1024);
    whyNot_ = kind == Kind::Fat ? MountFat() : MountExfat();
  }
  FatImage(const FatImage&) = delete;
  FatImage& operator=(const FatImage&) = delete;
  ~FatImage() {
    // A driver still busy with a file just closed refuses for a moment; a
    // lazy unmount at last detaches it whatever holds it.
    const std::string unmount = "fusermount -u " + mount_.string();
    for (int attempt = 0; mounted_ && attempt < 20; ++attempt) {
      if (Run(unmount)) mounted_ = false;
      if (mounted_) ::usleep(50000);
    }
    if (mounted_) Run(unmount + " -z");
    if (!loop_.empty()) Run("losetup -d " + loop_);
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

  bool Mounted() const { return mounted_; }
  const std::string& WhyNot() const { return whyNot_; }
  // The mounted file system's top folder.
  const std::filesystem::path& Path() const { return mount_; }
  std::filesystem::path operator/(const std::string& name) const { return mount_ / name; }
  const char* Name() const { return kind_ == Kind::Fat ? "FAT" : "exFAT"; }

  // Free bytes on the file system.
  uint64_t FreeBytes() const {
    struct statvfs info {};
    if (::statvfs(mount_.c_str(), &info) != 0) return 0;
    return static_cast<uint64_t>(info.f_bavail) * info.f_frsize;
  }

  // Fills the file system with a file named `name` until `left` bytes or
  // fewer are free (to a cluster).
  void FillLeaving(uint64_t left, const std::string& name = "filler") const {
    const uint64_t free = FreeBytes();
    if (free <= left) return;
    std::ofstream out(mount_ / name, std::ios::binary);
    const std::string block(4096, 'f');
    for (uint64_t written = 0; written + left < free; written += block.size()) {
      out.write(block.data(), static_cast<std::streamsize>(block.size()));
    }
  }

 private:
  static bool Run(const std::string& command) {
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
  }
  static bool Have(const std::string& program) { return Run("command -v " + program); }

  // Mounted when the folder sits on a file system of its own.
  bool CheckMounted() {
    struct stat inside {};
    struct stat outside {};
    mounted_ = ::stat(mount_.c_str(), &inside) == 0 && ::stat(folder_.c_str(), &outside) == 0 &&
               inside.st_dev != outside.st_dev;
    return mounted_;
  }

  std::string MountFat() {
    if (!Have("mkfs.vfat") || !Have("fusefat"))
      return "no mkfs.vfat or fusefat (dosfstools, fusefat)";
    if (!Run("mkfs.vfat " + image_.string())) return "mkfs.vfat failed";
    Run("fusefat -o rw+ " + image_.string() + " " + mount_.string());
    return CheckMounted() ? "" : "fusefat could not mount the image (no FUSE here?)";
  }

  std::string MountExfat() {
    if (!Have("mkfs.exfat") || !Have("mount.exfat-fuse")) {
      return "no mkfs.exfat or mount.exfat-fuse (exfatprogs, exfat-fuse)";
    }
    if (::geteuid() != 0) return "exFAT through FUSE needs a loop device, which needs root";
    if (!Run("mkfs.exfat " + image_.string())) return "mkfs.exfat failed";
    const std::filesystem::path device = folder_ / "device";
    const std::string attach = "losetup -f --show " + image_.string() + " > " + device.string();
    if (std::system((attach + " 2>/dev/null").c_str()) != 0) return "no loop device here";
    std::ifstream(device) >> loop_;
    Run("mount.exfat-fuse " + loop_ + " " + mount_.string());
    return CheckMounted() ? "" : "mount.exfat-fuse could not mount the image (no FUSE here?)";
  }

  Kind kind_;
  std::filesystem::path folder_;
  std::filesystem::path image_;
  std::filesystem::path mount_;
  std::string loop_;
  bool mounted_ = false;
  std::string whyNot_;
};

}  // namespace torvelin::testing
