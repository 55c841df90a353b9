#include "zebexp/alloc.h"

#include <cstdlib>
#include <mutex>

namespace {

// How many of the latest frees are remembered to tell a block freed twice
// from one MyAllocate never handed out. An older block freed again counts
// as foreign: either way it is counted and left alone.
constexpr std::size_t kRememberedFrees = 1u << 14;

// The addresses of the live blocks: an open-addressing table (linear
// probing, at most three quarters full), so a block costs the registry a
// few bytes of one array rather than a node of its own.
class LiveSet {
 public:
  std::size_t Size() const { return m_count; }

  // False when the table could not grow; nothing changed then.
  bool Insert(const void* block) {
    if ((m_count + 1) * 4 > m_capacity * 3 && !Grow()) return false;
    std::size_t i = Home(block);
    while (m_slots[i] != nullptr) i = (i + 1) & (m_capacity - 1);
    m_slots[i] = block;
    ++m_count;
    return true;
  }

  // False when `block` is not in the table.
  bool Erase(const void* block) {
    if (m_count == 0) return false;
    const std::size_t mask = m_capacity - 1;
    std::size_t i = Home(block);
    while (m_slots[i] != block) {
      if (m_slots[i] == nullptr) return false;
      i = (i + 1) & mask;
    }
    // Closes the gap: every later entry of the run that may move back
    // (its home is not within (i, j]) takes the emptied place.
    for (std::size_t j = (i + 1) & mask; m_slots[j] != nullptr; j = (j + 1) & mask) {
      const std::size_t home = Home(m_slots[j]);
      const bool between = i <= j ? (i < home && home <= j) : (i < home || home <= j);
      if (between) continue;
      m_slots[i] = m_slots[j];
      i = j;
    }
    m_slots[i] = nullptr;
    --m_count;
    return true;
  }

 private:
  std::size_t Home(const void* block) const {
    const auto bits = reinterpret_cast<std::uintptr_t>(block) >> 4;
    return static_cast<std::size_t>((bits * 0x9E3779B97F4A7C15ull) >> 32) & (m_capacity - 1);
  }

  bool Grow() {
    const std::size_t capacity = m_capacity == 0 ? 256 : 2 * m_capacity;
    auto** slots = static_cast<const void**>(std::calloc(capacity, sizeof(const void*)));
    if (slots == nullptr) return false;
    const void** old = m_slots;
    const std::size_t oldCapacity = m_capacity;
    m_slots = slots;
    m_capacity = capacity;
    for (std::size_t k = 0; k < oldCapacity; ++k) {
      if (old[k] == nullptr) continue;
      std::size_t i = Home(old[k]);
      while (m_slots[i] != nullptr) i = (i + 1) & (m_capacity - 1);
      m_slots[i] = old[k];
    }
    std::free(old);
    return true;
  }

  const void** m_slots = nullptr;
  std::size_t m_capacity = 0;  // a power of two, or 0
  std::size_t m_count = 0;
};

struct Allocator {
  std::mutex lock;
  LiveSet live;
  std::uint64_t requests = 0;
  std::uint64_t failAt = 0;    // absolute request number that fails, 0: none
  std::uint64_t failFrom = 0;  // every request from this absolute number fails, 0: none
  const void* lastFreed = nullptr;
  std::uint64_t foreign = 0;
  std::uint64_t doubles = 0;
  // The blocks of the latest frees, the oldest overwritten first. Searched
  // only for a block that is not live, which is rare.
  const void* freed[kRememberedFrees] = {};
  std::size_t freedNext = 0;

  void RememberFreed(const void* block) {
    freed[freedNext] = block;
    freedNext = (freedNext + 1) % kRememberedFrees;
  }
  bool FreedLately(const void* block) const {
    for (const void* f : freed)
      if (f == block) return true;
    return false;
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
  if (block != nullptr && !s.live.Insert(block)) {
    std::free(block);  // a block the registry cannot hold is not handed out
    return nullptr;
  }
  return block;
}

extern "C" void MyFree(void* block) {
  if (block == nullptr) return;
  Allocator& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  if (!s.live.Erase(block)) {
    // Not ours, or freed twice: leave it alone.
    ++s.foreign;
    if (s.FreedLately(block)) ++s.doubles;
    return;
  }
  s.lastFreed = block;
  s.RememberFreed(block);
  std::free(block);
}

namespace zebexp {

std::size_t LiveBlocks() {
  std::lock_guard<std::mutex> guard(State().lock);
  return State().live.Size();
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
