#pragma once

namespace torvelin {

// How hard an encoder works for a small file. Either way the file decodes
// to the same pixels; the default's bytes never change.
enum class CompressionEffort {
  Default,   // one quick pass
  Smallest,  // several trials, the smallest kept: slower
};

}  // namespace torvelin
