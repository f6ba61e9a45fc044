// Arbitrary text as the page's export request: reading must never crash,
// and every refusal is an ExportOptionError that says what is wrong.
#include <cstddef>
#include <cstdint>
#include <string>

#include "web/web_session.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  try {
    const torvelin::web::ExportRequest request = torvelin::web::ExportRequestFromJson(text);
    // What is accepted is a whole request: a name to write and a cycle to render.
    if (request.name.empty() || request.setup.cycle < 2) __builtin_trap();
  } catch (const torvelin::ExportOptionError& refused) {
    if (std::string(refused.what()).empty()) __builtin_trap();
  }
  return 0;
}
