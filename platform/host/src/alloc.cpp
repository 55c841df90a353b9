#include "zebexp/alloc.h"

#include <cstdlib>
#include <mutex>
#include <unordered_set>

namespace {

struct Allocator {
  std::mutex lock;
  std::unordered_set<const void*> live;
  std::uint64_t requests = 0;
  std::uint64_t failAt = 0;    // absolute request number that fails, 0: none
  std::uint64_t failFrom = 0;  // every request from this absolute number fails, 0: none
  const void* lastFreed = nullptr;
  std::uint64_t foreign = 0;
};

Allocator& State() {
  static Allocator* state = new Allocator;  // never destroyed: blocks may be freed at exit
  return *state;
}

}  // namespace

extern "C" void* MyAllocate(unsigned int size) {
  Allocator& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  const std::uint64_t n = ++s.requests;
  if (n == s.failAt || (s.failFrom != 0 && n >= s.failFrom)) {
    if (n == s.failAt) s.failAt = 0;
    return nullptr;
  }
  void* block = std::malloc(size == 0 ? 1 : size);
  if (block != nullptr) s.live.insert(block);
  return block;
}

extern "C" void MyFree(void* block) {
  if (block == nullptr) return;
  Allocator& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  if (s.live.erase(block) == 0) {
    ++s.foreign;  // not ours, or freed twice: leave it alone
    return;
  }
  s.lastFreed = block;
  std::free(block);
}

namespace zebexp {

std::size_t LiveBlocks() {
  std::lock_guard<std::mutex> guard(State().lock);
  return State().live.size();
}

std::uint64_t AllocationRequests() {
  std::lock_guard<std::mutex> guard(State().lock);
  return State().requests;
}

void FailAllocationAt(std::uint64_t n) {
  std::lock_guard<std::mutex> guard(State().lock);
  State().failAt = n == 0 ? 0 : State().requests + n;
}

void FailAllocationsFrom(std::uint64_t n) {
  std::lock_guard<std::mutex> guard(State().lock);
  State().failFrom = n == 0 ? 0 : State().requests + n;
}

const void* LastFreedBlock() {
  std::lock_guard<std::mutex> guard(State().lock);
  return State().lastFreed;
}

std::uint64_t ForeignFrees() {
  std::lock_guard<std::mutex> guard(State().lock);
  return State().foreign;
}

}  // namespace zebexp
