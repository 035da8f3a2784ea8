// std::make_unique_for_overwrite for arrays where the standard library has
// it, and the same spelled out where it does not (libc++ before version
// 16, as in the WebAssembly build): the elements are default-initialised,
// so a buffer that is about to be filled is not zeroed first.
#pragma once

#include <cstddef>
#include <memory>
#include <type_traits>

namespace quorvane {

template <typename Array>
requires std::is_unbounded_array_v<Array> std::unique_ptr<Array> makeUniqueForOverwrite(
    std::size_t size) {
#if defined(__cpp_lib_smart_ptr_for_overwrite)
  return std::make_unique_for_overwrite<Array>(size);
#else
  return std::unique_ptr<Array>(new std::remove_extent_t<Array>[size]);
#endif
}

}  // namespace quorvane
