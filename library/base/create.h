// The one way the library creates an object for the host: factories, element
// creators, default-instance creators, default creators and dummy-instance
// creators all come here.
#pragma once

#include <new>
#include <utility>

#include "base/host_memory.h"

namespace qz {

// Allocates from the host and constructs T in the block.
// No block: null, and no constructor runs. A throwing constructor: the block
// goes back to the host and the exception passes on. No reference is added.
template <class T, class... Args>
T* CreateObject(Args&&... args) {
  void* block = HostAllocate(sizeof(T));
  if (block == nullptr) return nullptr;
  try {
    return ::new (block) T(std::forward<Args>(args)...);
  } catch (...) {
    HostFree(block);
    throw;
  }
}

// An instance for a factory to hand the host: constructed with its build
// enabled and no container, holding the one reference the factory hands
// over; null when the host has no block.
template <class T>
T* NewForHost() {
  T* object = CreateObject<T>(true, nullptr);
  if (object != nullptr) object->AddRef();
  return object;
}

}  // namespace qz
