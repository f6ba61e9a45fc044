#include "ui/platform.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "settings/shipped_presets.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <time.h>
#endif

namespace torvelin::ui {

QString DefaultSaveFolder() {
#ifdef _WIN32
  return QStringLiteral("C:\\Temp\\");
#else
  // TMPDIR when it names a folder that exists, else the system's own; never
  // the root folder, which an empty or missing TMPDIR would otherwise give.
  QString folder = QDir::tempPath();
  const QFileInfo info(folder);
  if (!info.isDir() || QDir(folder).isRoot()) folder = QStringLiteral("/tmp");
  return QDir::toNativeSeparators(QDir::cleanPath(folder)) + QDir::separator();
#endif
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
  const std::filesystem::path folder = FirstPresetFolder(
      ShippedPresetCandidates(ToFilesystemPath(QCoreApplication::applicationDirPath())));
  if (folder.empty()) return {};
#ifdef _WIN32
  return QDir::cleanPath(QString::fromStdWString(folder.wstring()));
#else
  return QDir::cleanPath(QFile::decodeName(folder.string().c_str()));
#endif
}

}  // namespace torvelin::ui
