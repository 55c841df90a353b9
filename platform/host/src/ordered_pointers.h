// Objects kept by address in the order they were first added, each at most
// once. Adding one, removing one, asking whether one is held and taking the
// first out each take constant time (amortised); a walk sees them in order.
// The host keeps the arrays waiting for their sets in one, and the arrays
// bound to a set in one once they are more than a few.
//
// Most sets bind a few arrays: up to kLinear slots the list is searched in
// order and costs only its slots; past that an index by address is built and
// kept (a set every instance's arrays bind grows with the flowsheet): a table
// of slot numbers, open addressing, four bytes an entry. Many
// sets bind one array or none, or a few: PointerWord holds those in one
// word.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <algorithm>
#include <climits>
#include <vector>

namespace zebexp {

template <class T>
class OrderedPointers {
 public:
  // False when it is held already (it keeps its place).
  bool Add(T* item) {
    if (Find(item) != kNone) return false;
    // Grown by a quarter: a set every instance's arrays bind is long, and
    // the room a doubling leaves would mostly stay unused.
    if (m_slots.size() == m_slots.capacity())
      m_slots.reserve(m_slots.size() + m_slots.size() / 4 + 16);
    m_slots.push_back(item);
    ++m_count;
    if (m_table != nullptr)
      Enter(m_slots.size() - 1);
    else if (m_slots.size() > kLinear)
      Rebuild();
    return true;
  }

  // False when it was not held.
  bool Remove(const T* item) {
    const std::size_t at = Find(item);
    if (at == kNone) return false;
    m_slots[at] = nullptr;  // its table entry now finds nothing
    --m_count;
    ++m_holes;
    Compact();
    return true;
  }

  bool Contains(const T* item) const { return Find(item) != kNone; }
  std::size_t Size() const { return m_count; }
  bool Empty() const { return m_count == 0; }

  // The first held, taken out; null when none is held.
  T* TakeFront() {
    while (m_front < m_slots.size() && m_slots[m_front] == nullptr) ++m_front;
    if (m_front == m_slots.size()) {
      Clear();
      return nullptr;
    }
    T* item = m_slots[m_front];
    m_slots[m_front++] = nullptr;
    --m_count;
    ++m_holes;
    Compact();
    return item;
  }

  // Those held now, in order: a copy, so the walk may change this.
  std::vector<T*> InOrder() const {
    std::vector<T*> items;
    items.reserve(m_count);
    for (std::size_t i = m_front; i < m_slots.size(); ++i)
      if (m_slots[i] != nullptr) items.push_back(m_slots[i]);
    return items;
  }

  void Clear() {
    m_slots.clear();
    m_slots.shrink_to_fit();
    m_table.reset();
    m_tableSize = 0;
    m_tableUsed = 0;
    m_count = 0;
    m_front = 0;
    m_holes = 0;
  }

 private:
  static constexpr std::size_t kLinear = 64;
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

  static constexpr std::uint32_t kFree = UINT32_MAX;  // a table entry never used

  static std::size_t Hash(const T* item) {
    return static_cast<std::size_t>((reinterpret_cast<std::uintptr_t>(item) >> 3) *
                                    std::uint64_t{0x9E3779B97F4A7C15u} >> 32);
  }

  // The slot that holds `item`, or kNone.
  std::size_t Find(const T* item) const {
    if (item == nullptr) return kNone;
    if (m_table != nullptr) {
      // An entry whose slot was emptied finds nothing and is passed over.
      const std::size_t mask = m_tableSize - 1;
      for (std::size_t h = Hash(item) & mask;; h = (h + 1) & mask) {
        const std::uint32_t at = m_table[h];
        if (at == kFree) return kNone;
        if (m_slots[at] == item) return at;
      }
    }
    for (std::size_t i = m_front; i < m_slots.size(); ++i)
      if (m_slots[i] == item) return i;
    return kNone;
  }

  // Enters slot `at` into the table, which stays at most three quarters
  // full (emptied slots' entries included); a fresh one is at most half full.
  void Enter(std::size_t at) {
    if (4 * (m_tableUsed + 1) > 3 * m_tableSize) {
      Rebuild();
      return;
    }
    const std::size_t mask = m_tableSize - 1;
    std::size_t h = Hash(m_slots[at]) & mask;
    while (m_table[h] != kFree) h = (h + 1) & mask;
    m_table[h] = static_cast<std::uint32_t>(at);
    ++m_tableUsed;
  }

  // A fresh table of the slots held.
  void Rebuild() {
    std::size_t size = 16;
    while (size < 2 * std::size_t{m_count}) size *= 2;
    auto table = std::make_unique<std::uint32_t[]>(size);
    std::fill(table.get(), table.get() + size, kFree);
    m_table = std::move(table);
    m_tableSize = size;
    m_tableUsed = 0;
    const std::size_t mask = size - 1;
    for (std::size_t i = m_front; i < m_slots.size(); ++i) {
      if (m_slots[i] == nullptr) continue;
      std::size_t h = Hash(m_slots[i]) & mask;
      while (m_table[h] != kFree) h = (h + 1) & mask;
      m_table[h] = static_cast<std::uint32_t>(i);
      ++m_tableUsed;
    }
  }

  // Closes the gaps once they are the greater part.
  void Compact() {
    if (m_holes < 16 || m_holes * 2 < m_slots.size()) return;
    std::vector<T*> items = InOrder();
    m_slots.swap(items);
    m_front = 0;
    m_holes = 0;
    if (m_table != nullptr) Rebuild();
  }

  std::vector<T*> m_slots;  // null where one was removed
  // Slot numbers by address, once the slots outgrow kLinear; null until then.
  std::unique_ptr<std::uint32_t[]> m_table;
  std::size_t m_tableSize = 0;  // a power of two
  std::size_t m_tableUsed = 0;  // entries in use, those of emptied slots included
  std::uint32_t m_count = 0;  // items held
  std::uint32_t m_front = 0;  // no item before this slot
  std::uint32_t m_holes = 0;  // null slots
};

// The same as OrderedPointers in one word that its owner keeps (a set keeps
// the arrays bound to it so): no object, one object held in place, or a
// list of its own. Most sets bind one array or none, and most of the rest a
// few: up to kLinear they sit in one block grown in small steps and kept
// without gaps (a removal closes its gap), searched in order; past that an
// OrderedPointers holds them until none is left.
template <class T>
class PointerWord {
 public:
  explicit PointerWord(std::uintptr_t& word) : m_word(word) {}
  PointerWord(const PointerWord&) = delete;
  PointerWord& operator=(const PointerWord&) = delete;

  bool Add(T* item) {
    if (item == nullptr) return false;
    if (Many* many = AsMany()) return many->Add(item);
    if (m_word == 0) {
      m_word = reinterpret_cast<std::uintptr_t>(item);
      return true;
    }
    if (T* one = AsOne()) {
      if (one == item) return false;
      Few* few = NewFew(2);
      few->items()[0] = one;
      few->items()[1] = item;
      few->size = 2;
      m_word = reinterpret_cast<std::uintptr_t>(few) | kFewTag;
      return true;
    }
    Few* few = AsFew();
    if (IndexIn(few, item) != kNone) return false;
    if (few->size == kLinear) {
      // Past kLinear: a list with an index by address from now on.
      auto many = std::make_unique<Many>();
      for (std::uint32_t i = 0; i < few->size; ++i) many->Add(few->items()[i]);
      many->Add(item);
      ::operator delete(static_cast<void*>(few));
      m_word = reinterpret_cast<std::uintptr_t>(many.release()) | kManyTag;
      return true;
    }
    if (few->size == few->capacity) {
      // Grown by about half, to an even number of slots: with the two
      // counts that fills the allocator's blocks.
      const std::uint32_t capacity = std::min<std::uint32_t>(
          static_cast<std::uint32_t>(kLinear), (few->capacity + few->capacity / 2 + 1) & ~1u);
      Few* grown = NewFew(capacity);
      std::copy(few->items(), few->items() + few->size, grown->items());
      grown->size = few->size;
      ::operator delete(static_cast<void*>(few));
      few = grown;
      m_word = reinterpret_cast<std::uintptr_t>(few) | kFewTag;
    }
    few->items()[few->size++] = item;
    return true;
  }

  bool Remove(const T* item) {
    if (item == nullptr || m_word == 0) return false;
    if (Many* many = AsMany()) {
      const bool removed = many->Remove(item);
      if (many->Empty()) Reset();
      return removed;
    }
    if (T* one = AsOne()) {
      if (one != item) return false;
      m_word = 0;
      return true;
    }
    Few* few = AsFew();
    const std::size_t at = IndexIn(few, item);
    if (at == kNone) return false;
    std::copy(few->items() + at + 1, few->items() + few->size, few->items() + at);
    if (--few->size == 1) {
      T* last = few->items()[0];
      ::operator delete(static_cast<void*>(few));
      m_word = reinterpret_cast<std::uintptr_t>(last);
    }
    return true;
  }

  bool Contains(const T* item) const {
    if (item == nullptr || m_word == 0) return false;
    if (const Many* many = AsMany()) return many->Contains(item);
    if (const T* one = AsOne()) return one == item;
    return IndexIn(AsFew(), item) != kNone;
  }

  std::size_t Size() const {
    if (m_word == 0) return 0;
    if (const Many* many = AsMany()) return many->Size();
    if (AsOne() != nullptr) return 1;
    return AsFew()->size;
  }

  // Those held now, in order: a copy, so the walk may change this.
  std::vector<T*> InOrder() const {
    if (m_word == 0) return {};
    if (const Many* many = AsMany()) return many->InOrder();
    if (T* one = AsOne()) return std::vector<T*>{one};
    const Few* few = AsFew();
    return std::vector<T*>(few->items(), few->items() + few->size);
  }

  // Lets go of everything held.
  void Reset() {
    if (Many* many = AsMany())
      delete many;
    else if (Few* few = AsFew())
      ::operator delete(static_cast<void*>(few));
    m_word = 0;
  }

 private:
  using Many = OrderedPointers<T>;
  static constexpr std::size_t kLinear = 64;
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  static constexpr std::uintptr_t kFewTag = 1, kManyTag = 2, kTags = 3;
  static_assert(alignof(T) >= 4, "an object's address leaves two bits free");

  // The counts, then `capacity` slots.
  struct Few {
    std::uint32_t size;
    std::uint32_t capacity;
    T** items() { return reinterpret_cast<T**>(this + 1); }
    T* const* items() const { return reinterpret_cast<T* const*>(this + 1); }
  };
  static_assert(sizeof(Few) % alignof(T*) == 0, "slots follow the counts");

  static Few* NewFew(std::uint32_t capacity) {
    Few* few = ::new (::operator new(sizeof(Few) + capacity * sizeof(T*))) Few;
    few->size = 0;
    few->capacity = capacity;
    return few;
  }
  static std::size_t IndexIn(const Few* few, const T* item) {
    for (std::uint32_t i = 0; i < few->size; ++i)
      if (few->items()[i] == item) return i;
    return kNone;
  }

  T* AsOne() const {
    return (m_word & kTags) == 0 ? reinterpret_cast<T*>(m_word) : nullptr;
  }
  Few* AsFew() const {
    return (m_word & kTags) == kFewTag ? reinterpret_cast<Few*>(m_word & ~kTags) : nullptr;
  }
  Many* AsMany() const {
    return (m_word & kTags) == kManyTag ? reinterpret_cast<Many*>(m_word & ~kTags) : nullptr;
  }

  std::uintptr_t& m_word;
};

}  // namespace zebexp
