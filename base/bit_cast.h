#pragma once

#include <bit>

namespace torvelin {

// std::bit_cast, which the C++ library of Debian's emscripten predates; the
// compiler's builtin is what std::bit_cast is made of.
template <class To, class From>
constexpr To BitCast(From value) {
#if defined(__cpp_lib_bit_cast)
  return std::bit_cast<To>(value);
#else
  return __builtin_bit_cast(To, value);
#endif
}

}  // namespace torvelin
