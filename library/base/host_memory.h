// The library's one path to the host's allocator; the allocation operators
// and the creation helper both use it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "zebexp/alloc.h"

namespace qz {

// A block from MyAllocate, or null. The host takes a 32-bit size: larger
// requests are refused here, never truncated.
inline void* HostAllocate(std::size_t size) noexcept {
  if (size > UINT32_MAX) return nullptr;
  return MyAllocate(static_cast<unsigned int>(size));
}

inline void HostFree(void* block) noexcept { MyFree(block); }

}  // namespace qz
