// The library's allocation and release operators. Every block the library
// allocates comes from the host's MyAllocate and goes back to MyFree, so a
// block is always freed by the allocator that made it, whichever side frees
// it. The linker map keeps these operators local to the plug-in.

#include <new>

#include "base/host_memory.h"

namespace {

using qz::HostAllocate;
using qz::HostFree;

void* Allocate(std::size_t size) noexcept { return HostAllocate(size); }

void* AllocateOrThrow(std::size_t size) {
  void* block = Allocate(size);
  if (block == nullptr) throw std::bad_alloc();
  return block;
}

// MyAllocate's blocks are aligned like malloc's; stricter alignment cannot be
// had from the host.
constexpr std::size_t kHostAlignment = alignof(std::max_align_t);

}  // namespace

void* operator new(std::size_t size) { return AllocateOrThrow(size); }
void* operator new[](std::size_t size) { return AllocateOrThrow(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }

void* operator new(std::size_t size, std::align_val_t align) {
  if (static_cast<std::size_t>(align) > kHostAlignment) throw std::bad_alloc();
  return AllocateOrThrow(size);
}
void* operator new[](std::size_t size, std::align_val_t align) {
  if (static_cast<std::size_t>(align) > kHostAlignment) throw std::bad_alloc();
  return AllocateOrThrow(size);
}
void* operator new(std::size_t size, std::align_val_t align, const std::nothrow_t&) noexcept {
  return static_cast<std::size_t>(align) > kHostAlignment ? nullptr : Allocate(size);
}
void* operator new[](std::size_t size, std::align_val_t align, const std::nothrow_t&) noexcept {
  return static_cast<std::size_t>(align) > kHostAlignment ? nullptr : Allocate(size);
}

void operator delete(void* block) noexcept { HostFree(block); }
void operator delete[](void* block) noexcept { HostFree(block); }
void operator delete(void* block, std::size_t) noexcept { HostFree(block); }
void operator delete[](void* block, std::size_t) noexcept { HostFree(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { HostFree(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { HostFree(block); }
void operator delete(void* block, std::align_val_t) noexcept { HostFree(block); }
void operator delete[](void* block, std::align_val_t) noexcept { HostFree(block); }
void operator delete(void* block, std::size_t, std::align_val_t) noexcept { HostFree(block); }
void operator delete[](void* block, std::size_t, std::align_val_t) noexcept { HostFree(block); }
void operator delete(void* block, std::align_val_t, const std::nothrow_t&) noexcept {
  HostFree(block);
}
void operator delete[](void* block, std::align_val_t, const std::nothrow_t&) noexcept {
  HostFree(block);
}
