#pragma once

#include <QString>
#include <cstdint>
#include <filesystem>

namespace torvelin::ui {

// The folder strips are saved to, in native form with a trailing separator:
// C:\Temp\ on Windows, the system's temporary folder elsewhere.
QString DefaultSaveFolder();

// Milliseconds since the system started, wrapping at 32 bits.
uint32_t TickCountMs();

std::filesystem::path ToFilesystemPath(const QString& path);

}  // namespace torvelin::ui
