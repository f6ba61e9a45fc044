#include "web/zip_download.h"

#include <minizip/zip.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace torvelin::web {

namespace {

// The zip minizip writes, in memory: it writes each entry's header, its
// data, then seeks back to fill in the header's sizes and checksum.
struct MemoryFile {
  std::vector<uint8_t> bytes;
  size_t position = 0;
};

voidpf ZCALLBACK OpenMemory(voidpf opaque, const char* /*name*/, int /*mode*/) {
  return opaque;
}

uLong ZCALLBACK ReadMemory(voidpf /*opaque*/, voidpf stream, void* buffer, uLong size) {
  auto& file = *static_cast<MemoryFile*>(stream);
  const size_t count =
      std::min<size_t>(size, file.bytes.size() - std::min(file.position, file.bytes.size()));
  std::memcpy(buffer, file.bytes.data() + file.position, count);
  file.position += count;
  return static_cast<uLong>(count);
}

uLong ZCALLBACK WriteMemory(voidpf /*opaque*/, voidpf stream, const void* buffer, uLong size) {
  auto& file = *static_cast<MemoryFile*>(stream);
  if (file.position + size > file.bytes.size()) file.bytes.resize(file.position + size);
  std::memcpy(file.bytes.data() + file.position, buffer, size);
  file.position += size;
  return size;
}

long ZCALLBACK TellMemory(voidpf /*opaque*/, voidpf stream) {
  return static_cast<long>(static_cast<MemoryFile*>(stream)->position);
}

long ZCALLBACK SeekMemory(voidpf /*opaque*/, voidpf stream, uLong offset, int origin) {
  auto& file = *static_cast<MemoryFile*>(stream);
  size_t base = 0;
  if (origin == ZLIB_FILEFUNC_SEEK_CUR) base = file.position;
  if (origin == ZLIB_FILEFUNC_SEEK_END) base = file.bytes.size();
  file.position = base + offset;
  return 0;
}

int ZCALLBACK CloseMemory(voidpf /*opaque*/, voidpf /*stream*/) {
  return 0;
}

int ZCALLBACK MemoryError(voidpf /*opaque*/, voidpf /*stream*/) {
  return 0;
}

void Check(int status, const std::string& what) {
  if (status != ZIP_OK) {
    throw std::runtime_error("the zip could not be made (" + what + ", minizip error " +
                             std::to_string(status) + ")");
  }
}

}  // namespace

DownloadFile ZipOfFiles(const std::string& name, const std::vector<DownloadFile>& files) {
  MemoryFile memory;
  zlib_filefunc_def calls{};
  calls.zopen_file = &OpenMemory;
  calls.zread_file = &ReadMemory;
  calls.zwrite_file = &WriteMemory;
  calls.ztell_file = &TellMemory;
  calls.zseek_file = &SeekMemory;
  calls.zclose_file = &CloseMemory;
  calls.zerror_file = &MemoryError;
  calls.opaque = &memory;
  zipFile zip = zipOpen2(name.c_str(), APPEND_STATUS_CREATE, nullptr, &calls);
  if (zip == nullptr) Check(ZIP_ERRNO, "opening " + name);
  try {
    for (const DownloadFile& file : files) {
      zip_fileinfo info{};
      info.tmz_date.tm_year = 1980;
      info.tmz_date.tm_mday = 1;
      Check(zipOpenNewFileInZip(zip, file.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                Z_DEFLATED, Z_DEFAULT_COMPRESSION),
            file.name);
      Check(zipWriteInFileInZip(zip, file.bytes.data(), static_cast<unsigned>(file.bytes.size())),
            file.name);
      Check(zipCloseFileInZip(zip), file.name);
    }
  } catch (...) {
    zipClose(zip, nullptr);
    throw;
  }
  Check(zipClose(zip, nullptr), "closing " + name);
  return {name, "application/zip", std::move(memory.bytes)};
}

}  // namespace torvelin::web
