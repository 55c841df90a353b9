#include "zebexp/alloc.h"

#include <sys/mman.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <new>

#include "asan_poison.h"
#include "open_index.h"

namespace {

// How many of the latest frees are remembered to tell a block freed twice
// from one MyAllocate never handed out. An older block freed again counts
// as foreign: either way it is counted and left alone.
constexpr std::size_t kRememberedFrees = 1u << 14;

// Small blocks come from slabs: 64 KiB of address space aligned to their
// size, cut into slots of one size class (16-byte steps up to 512 bytes, so
// every block is aligned to 16 as malloc's are). A block then costs its
// rounded size and one bit; a block of malloc's costs a header, rounding and
// an entry in the registry of live blocks. Most host objects are 24 to 96
// bytes.
constexpr std::size_t kSlabBytes = std::size_t{1} << 16;
constexpr std::size_t kGrain = 16;
constexpr std::size_t kLargestPooled = 512;
constexpr std::size_t kClasses = kLargestPooled / kGrain;
constexpr std::size_t kBitmapWords = kSlabBytes / kGrain / 64;
// Empty slabs a class keeps for its next blocks; further ones go back to
// the system, so a class that shrinks and grows around a slab's edge does
// not map and unmap it each time.
constexpr std::size_t kSpareSlabsPerClass = 1;

#ifdef ZEBEXP_UNDER_ASAN
// Under AddressSanitizer every block is a malloc block of its own, so the
// sanitizer sees its edges; tests turn the pool on to check it there too.
constexpr bool kPoolByDefault = false;
#else
constexpr bool kPoolByDefault = true;
#endif

// One slab's description, kept apart from the slab so that nothing a caller
// writes past a block can reach it.
struct Slab {
  std::uintptr_t base = 0;
  std::size_t slotSize = 0;
  std::size_t slots = 0;
  std::size_t used = 0;
  std::size_t firstOpenWord = 0;  // every word of `inUse` below it is full
  std::size_t sizeClass = 0;
  // In its class's list of slabs with a free slot, while it has one.
  Slab* prev = nullptr;
  Slab* next = nullptr;
  // A bit per slot, set while the slot is handed out. The bits past the
  // last slot stay set, so a search for a free slot never finds them.
  std::uint64_t inUse[kBitmapWords] = {};
};

const void* BlockKey(const void* block) { return block; }
const void* SlabKey(Slab* slab) { return reinterpret_cast<const void*>(slab->base); }

// Room for the allocator's own tables from calloc, given back to free:
// they stay out of the blocks they count.
template <class T>
struct SystemRoom {
  using value_type = T;
  SystemRoom() = default;
  template <class U>
  SystemRoom(const SystemRoom<U>&) {}
  T* allocate(std::size_t n) {
    void* block = std::calloc(n, sizeof(T));
    if (block == nullptr) throw std::bad_alloc();
    return static_cast<T*>(block);
  }
  void deallocate(T* block, std::size_t) { std::free(block); }
  friend bool operator==(const SystemRoom&, const SystemRoom&) { return true; }
  friend bool operator!=(const SystemRoom&, const SystemRoom&) { return false; }
};

// A set of entries found by an address (open_index.h, at most three
// quarters full), so an entry costs a few bytes of one array rather than a
// node of its own. Serves the live malloc blocks (the entry is the address)
// and the slabs (found by their base).
template <typename Entry, const void* (*Key)(Entry)>
class AddressTable {
 public:
  std::size_t Size() const { return m_index.size(); }

  // False when the table could not grow; nothing changed then.
  bool Insert(Entry entry) {
    try {
      m_index.Insert(entry, Home(Key(entry)), HomeOf);
    } catch (const std::bad_alloc&) {
      return false;
    }
    return true;
  }

  // The entry of `key`, or null.
  Entry Find(const void* key) const {
    const Entry* found = m_index.Find(Home(key), [key](Entry e) { return Key(e) == key; });
    return found != nullptr ? *found : nullptr;
  }

  // False when `key` is not in the table.
  bool Erase(const void* key) {
    Entry* found = m_index.Find(Home(key), [key](Entry e) { return Key(e) == key; });
    if (found == nullptr) return false;
    m_index.Erase(found, HomeOf);
    return true;
  }

 private:
  struct Rules {
    static Entry Free() { return nullptr; }
    static bool IsFree(Entry e) { return e == nullptr; }
    static constexpr std::size_t kFirst = 256;
    static constexpr std::size_t kFullTimes = 3, kFullPer = 4;
  };
  static std::size_t Home(const void* key) {
    return zebexp::SpreadBits(reinterpret_cast<std::uintptr_t>(key) >> 4);
  }
  static std::size_t HomeOf(Entry e) { return Home(Key(e)); }

  zebexp::OpenIndex<Entry, Rules, SystemRoom<Entry>> m_index;
};

// The slabs of every size class.
class Pool {
 public:
  static bool Serves(unsigned int size) { return size <= kLargestPooled; }

  std::size_t LiveBlocks() const { return m_live; }

  // A slot for `size` bytes (at most kLargestPooled), or null when no slab
  // could be had.
  void* Allocate(unsigned int size) {
    const std::size_t sizeClass = size == 0 ? 0 : (size - 1) / kGrain;
    Slab* slab = m_open[sizeClass];
    if (slab == nullptr && (slab = NewSlab(sizeClass)) == nullptr) return nullptr;
    if (slab->used == 0) --m_empty[sizeClass];
    // The lowest free slot: the slab is not full, so a word at or past the
    // first open one has a clear bit.
    std::size_t word = slab->firstOpenWord;
    while (slab->inUse[word] == ~std::uint64_t{0}) ++word;
    const auto bit = static_cast<std::size_t>(__builtin_ctzll(~slab->inUse[word]));
    slab->inUse[word] |= std::uint64_t{1} << bit;
    slab->firstOpenWord = word;
    if (++slab->used == slab->slots) Unlink(slab);
    ++m_live;
    auto* block = reinterpret_cast<void*>(slab->base + (word * 64 + bit) * slab->slotSize);
    ZEBEXP_UNPOISON(block, size);
    return block;
  }

  enum class Owner { kNotPooled, kFreed, kNotLive };

  // Takes `block` back when it is a live slot. kNotPooled: the address is
  // in no slab; kNotLive: it is in one, but not at a slot handed out.
  Owner Free(const void* block) {
    const auto address = reinterpret_cast<std::uintptr_t>(block);
    const std::uintptr_t base = address & ~(kSlabBytes - 1);
    Slab* slab = m_slabs.Find(reinterpret_cast<const void*>(base));
    if (slab == nullptr) return Owner::kNotPooled;
    const std::size_t offset = address - base;
    if (offset % slab->slotSize != 0) return Owner::kNotLive;
    const std::size_t slot = offset / slab->slotSize;
    if (slot >= slab->slots) return Owner::kNotLive;
    const std::size_t word = slot / 64;
    const std::uint64_t bit = std::uint64_t{1} << (slot % 64);
    if ((slab->inUse[word] & bit) == 0) return Owner::kNotLive;

    slab->inUse[word] &= ~bit;
    if (word < slab->firstOpenWord) slab->firstOpenWord = word;
    ZEBEXP_POISON(reinterpret_cast<void*>(address), slab->slotSize);
    if (slab->used-- == slab->slots) Link(slab);
    --m_live;
    if (slab->used == 0) {
      if (m_empty[slab->sizeClass] < kSpareSlabsPerClass)
        ++m_empty[slab->sizeClass];
      else
        Release(slab);
    }
    return Owner::kFreed;
  }

 private:
  // A new, empty slab of the class, first in the class's list; null when
  // the system gives no memory.
  Slab* NewSlab(std::size_t sizeClass) {
    // Twice the size is mapped so that an aligned slab lies inside; the
    // rest is given back at once.
    const std::size_t span = 2 * kSlabBytes;
    void* mapped = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) return nullptr;
    const auto start = reinterpret_cast<std::uintptr_t>(mapped);
    const std::uintptr_t base = (start + kSlabBytes - 1) & ~(kSlabBytes - 1);
    if (base > start) munmap(mapped, base - start);
    if (start + span > base + kSlabBytes)
      munmap(reinterpret_cast<void*>(base + kSlabBytes), start + span - (base + kSlabBytes));

    auto* slab = static_cast<Slab*>(std::malloc(sizeof(Slab)));
    if (slab == nullptr) {
      munmap(reinterpret_cast<void*>(base), kSlabBytes);
      return nullptr;
    }
    new (slab) Slab;
    slab->base = base;
    slab->sizeClass = sizeClass;
    slab->slotSize = (sizeClass + 1) * kGrain;
    slab->slots = kSlabBytes / slab->slotSize;
    for (std::size_t slot = slab->slots; slot < kBitmapWords * 64; ++slot)
      slab->inUse[slot / 64] |= std::uint64_t{1} << (slot % 64);
    if (!m_slabs.Insert(slab)) {
      std::free(slab);
      munmap(reinterpret_cast<void*>(base), kSlabBytes);
      return nullptr;
    }
    ZEBEXP_POISON(reinterpret_cast<void*>(base), kSlabBytes);
    Link(slab);
    ++m_empty[sizeClass];
    return slab;
  }

  // Gives an empty slab back to the system (it is not one of the spares
  // counted in m_empty).
  void Release(Slab* slab) {
    Unlink(slab);
    m_slabs.Erase(reinterpret_cast<const void*>(slab->base));
    ZEBEXP_UNPOISON(reinterpret_cast<void*>(slab->base), kSlabBytes);
    munmap(reinterpret_cast<void*>(slab->base), kSlabBytes);
    std::free(slab);
  }

  void Link(Slab* slab) {
    Slab*& head = m_open[slab->sizeClass];
    slab->prev = nullptr;
    slab->next = head;
    if (head != nullptr) head->prev = slab;
    head = slab;
  }

  void Unlink(Slab* slab) {
    if (slab->prev != nullptr)
      slab->prev->next = slab->next;
    else
      m_open[slab->sizeClass] = slab->next;
    if (slab->next != nullptr) slab->next->prev = slab->prev;
    slab->prev = slab->next = nullptr;
  }

  AddressTable<Slab*, SlabKey> m_slabs;
  Slab* m_open[kClasses] = {};         // per class, the slabs with a free slot
  std::size_t m_empty[kClasses] = {};  // per class, the slabs with no block
  std::size_t m_live = 0;
};

struct Allocator {
  std::mutex lock;
  bool pool = kPoolByDefault;
  Pool small;
  AddressTable<const void*, BlockKey> live;  // the live malloc blocks
  std::uint64_t requests = 0;
  std::uint64_t failAt = 0;    // absolute request number that fails, 0: none
  std::uint64_t failFrom = 0;  // every request from this absolute number fails, 0: none
  const void* lastFreed = nullptr;
  std::uint64_t foreign = 0;
  std::uint64_t refused = 0;  // requests the system refused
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

// The block KeepReserve holds back (null: none). Taken and given back
// without the allocator's lock: MyAllocate gives it back while holding it.
std::atomic<void*> g_reserve{nullptr};

void GiveBackReserve() {
  if (void* block = g_reserve.exchange(nullptr)) std::free(block);
}

// operator new found no memory: what is held back goes, so that the
// exception finds room, and the request fails.
void OutOfMemory() {
  GiveBackReserve();
  throw std::bad_alloc();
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
  void* block = nullptr;
  if (s.pool && Pool::Serves(size)) {
    block = s.small.Allocate(size);
  } else {
    block = std::malloc(size == 0 ? 1 : size);
    if (block != nullptr && !s.live.Insert(block)) {
      std::free(block);  // a block the registry cannot hold is not handed out
      block = nullptr;
    }
  }
  if (block == nullptr) {
    ++s.refused;
    GiveBackReserve();  // the system refused: the caller reports it
  }
  return block;
}

extern "C" void MyFree(void* block) {
  if (block == nullptr) return;
  Allocator& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  // A slab's block whether or not the pool serves new requests now: blocks
  // stay valid across a change.
  const Pool::Owner owner = s.small.Free(block);
  if (owner == Pool::Owner::kNotLive ||
      (owner == Pool::Owner::kNotPooled && !s.live.Erase(block))) {
    // Not ours, or freed twice: leave it alone.
    ++s.foreign;
    if (s.FreedLately(block)) ++s.doubles;
    return;
  }
  s.lastFreed = block;
  s.RememberFreed(block);
  if (owner == Pool::Owner::kNotPooled) std::free(block);
}

namespace zebexp {

std::size_t LiveBlocks() {
  std::lock_guard<std::mutex> guard(State().lock);
  return State().live.Size() + State().small.LiveBlocks();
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

std::uint64_t RefusedBySystem() {
  std::lock_guard<std::mutex> guard(State().lock);
  return State().refused;
}

void ThrowIfRefusedSince(std::uint64_t before) {
  if (RefusedBySystem() != before) throw std::bad_alloc();
}

bool KeepReserve(std::size_t bytes) {
  GiveBackReserve();
  if (bytes == 0) {
    std::set_new_handler(nullptr);
    return true;
  }
  g_reserve = std::malloc(bytes);
  if (g_reserve == nullptr) return false;
  std::set_new_handler(OutOfMemory);
  return true;
}

bool PoolSmallBlocks(bool on) {
  std::lock_guard<std::mutex> guard(State().lock);
  const bool was = State().pool;
  State().pool = on;
  return was;
}

}  // namespace zebexp
