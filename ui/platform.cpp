#include "ui/platform.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <iterator>

#ifdef _WIN32
#include <windows.h>
#else
#include <time.h>
#endif

namespace torvelin::ui {

namespace {

// A folder strips can go to: it exists, and it is not the root folder (or a
// drive's root), which an empty or missing variable would otherwise give.
bool UsableSaveFolder(const QString& folder) {
  return !folder.isEmpty() && QFileInfo(folder).isDir() && !QDir(folder).isRoot();
}

}  // namespace

QString DefaultSaveFolder() {
#ifdef _WIN32
  // C:\Temp\ when it exists; a fresh Windows has none, so else the user's
  // temporary folder (TMP or TEMP), then the system's.
  const QString candidates[] = {QStringLiteral("C:/Temp"), QDir::tempPath(),
                                qEnvironmentVariable("SystemRoot") + QStringLiteral("/Temp")};
#else
  // TMPDIR when it names a folder, else the system's own.
  const QString candidates[] = {QDir::tempPath(), QStringLiteral("/tmp")};
#endif
  QString folder = candidates[std::size(candidates) - 1];
  for (const QString& candidate : candidates) {
    if (UsableSaveFolder(candidate)) {
      folder = candidate;
      break;
    }
  }
  // Native separators, as the save button's caption shows it, and a trailing
  // separator to put the file name after.
  return QDir::toNativeSeparators(QDir::cleanPath(folder)) + QDir::separator();
}

uint32_t TickCountMs() {
#ifdef _WIN32
  return static_cast<uint32_t>(GetTickCount());
#else
#ifdef CLOCK_BOOTTIME
  // Counts time spent suspended too, as a tick count since start-up does.
  constexpr clockid_t kClock = CLOCK_BOOTTIME;
#else
  constexpr clockid_t kClock = CLOCK_MONOTONIC;
#endif
  timespec now{};
  clock_gettime(kClock, &now);
  const uint64_t ms =
      static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u;
  return static_cast<uint32_t>(ms);
#endif
}

std::filesystem::path ToFilesystemPath(const QString& path) {
#ifdef _WIN32
  return std::filesystem::path(path.toStdWString());
#else
  return std::filesystem::path(QFile::encodeName(path).toStdString());
#endif
}

QString ShippedPresetFolder() {
  const QDir programFolder(QCoreApplication::applicationDirPath());
  const QString candidates[] = {
      programFolder.filePath(QStringLiteral(TORVELIN_INSTALLED_PRESETS)),
      QStringLiteral(TORVELIN_SOURCE_PRESETS),
  };
  for (const QString& folder : candidates) {
    if (QFileInfo(folder).isDir()) return QDir::cleanPath(folder);
  }
  return {};
}

}  // namespace torvelin::ui
