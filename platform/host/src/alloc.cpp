#include "zebexp/alloc.h"

#include <cstdlib>
#include <mutex>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace {

// How many of the latest frees are remembered to tell a block freed twice
// from one MyAllocate never handed out. An older block freed again counts
// as foreign: either way it is counted and left alone.
constexpr std::size_t kRememberedFrees = 1u << 14;

struct Allocator {
  std::mutex lock;
  std::unordered_set<const void*> live;
  std::uint64_t requests = 0;
  std::uint64_t failAt = 0;    // absolute request number that fails, 0: none
  std::uint64_t failFrom = 0;  // every request from this absolute number fails, 0: none
  const void* lastFreed = nullptr;
  std::uint64_t foreign = 0;
  std::uint64_t doubles = 0;
  // Blocks given back lately, by the number of their free; `ring` holds the
  // same (block, number) pairs oldest first, to forget the oldest.
  std::unordered_map<const void*, std::uint64_t> freed;
  std::vector<std::pair<const void*, std::uint64_t>> ring;
  std::size_t ringNext = 0;
  std::uint64_t frees = 0;

  void RememberFreed(const void* block) {
    const std::uint64_t n = ++frees;
    if (ring.size() < kRememberedFrees) {
      ring.emplace_back(block, n);
    } else {
      auto& oldest = ring[ringNext];
      auto it = freed.find(oldest.first);
      if (it != freed.end() && it->second == oldest.second) freed.erase(it);
      oldest = {block, n};
      ringNext = (ringNext + 1) % kRememberedFrees;
    }
    freed[block] = n;
  }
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
  if (block != nullptr) {
    s.live.insert(block);
    s.freed.erase(block);  // the address serves a new block now
  }
  return block;
}

extern "C" void MyFree(void* block) {
  if (block == nullptr) return;
  Allocator& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  if (s.live.erase(block) == 0) {
    // Not ours, or freed twice: leave it alone.
    ++s.foreign;
    if (s.freed.count(block) != 0) ++s.doubles;
    return;
  }
  s.lastFreed = block;
  s.RememberFreed(block);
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

std::uint64_t DoubleFrees() {
  std::lock_guard<std::mutex> guard(State().lock);
  return State().doubles;
}

}  // namespace zebexp
