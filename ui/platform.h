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

// The folder of the presets that ship with the program: installed beside it
// (share/torvelin/presets next to its bin folder), else the source tree's
// presets/ when it runs from a build folder; empty when neither exists.
QString ShippedPresetFolder();

}  // namespace torvelin::ui
