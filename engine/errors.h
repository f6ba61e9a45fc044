#pragma once

#include <stdexcept>
#include <string>

namespace torvelin {

// A fault inside the engine: an index or size it cannot handle. Raised instead
// of reading or writing outside the field.
class EngineError : public std::runtime_error {
 public:
  explicit EngineError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace torvelin
