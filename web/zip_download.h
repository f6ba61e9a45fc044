#pragma once

#include <string>
#include <vector>

#include "web/web_session.h"

namespace torvelin::web {

// The files of an export as one download: a zip named `name` holding each
// file under its own name, in order, made by zlib's minizip. Every entry is
// dated 1980-01-01 00:00, so the same files always give the same bytes.
// Throws std::runtime_error when minizip refuses.
DownloadFile ZipOfFiles(const std::string& name, const std::vector<DownloadFile>& files);

}  // namespace torvelin::web
