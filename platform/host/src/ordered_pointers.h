// Objects kept by address in the order they were first added, each at most
// once. Adding one, removing one, asking whether one is held and taking the
// first out each take constant time (amortised); a walk sees them in order.
// The host keeps the arrays waiting for their sets in one, and the arrays
// bound to a set in one once they are more than a few.
//
// Most sets bind a few arrays: up to kLinear slots the list is searched in
// order and costs only its slots; past that an index by address is built and
// kept (a set every instance's arrays bind grows with the flowsheet): a table
// of slot numbers (open_index.h), four bytes an entry. Many
// sets bind one array or none, or a few: PointerWord holds those in one
// word.
#pragma once

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "open_index.h"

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
    if (Indexed())
      Enter(m_slots.size() - 1);
    else if (m_slots.size() > kLinear)
      Rebuild();
    return true;
  }

  // False when it was not held.
  bool Remove(const T* item) {
    const std::size_t at = Find(item);
    if (at == kNone) return false;
    Leave(at);
    m_slots[at] = nullptr;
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
    Leave(m_front);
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
    m_index.Release();
    m_count = 0;
    m_front = 0;
    m_holes = 0;
  }

 private:
  static constexpr std::size_t kLinear = 64;
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

  struct Rules {
    static std::uint32_t Free() { return UINT32_MAX; }
    static bool IsFree(std::uint32_t at) { return at == UINT32_MAX; }
    static constexpr std::size_t kFirst = 16;
    static constexpr std::size_t kFullTimes = 3, kFullPer = 4;
  };

  static std::size_t Hash(const T* item) {
    return SpreadBits(static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(item) >> 3));
  }
  // The hash of the item in slot `at`.
  std::size_t HashAt(std::uint32_t at) const { return Hash(m_slots[at]); }
  bool Indexed() const { return m_index.SlotCount() != 0; }

  // The slot that holds `item`, or kNone.
  std::size_t Find(const T* item) const {
    if (item == nullptr) return kNone;
    if (Indexed()) {
      const std::uint32_t* at =
          m_index.Find(Hash(item), [&](std::uint32_t s) { return m_slots[s] == item; });
      return at != nullptr ? *at : kNone;
    }
    for (std::size_t i = m_front; i < m_slots.size(); ++i)
      if (m_slots[i] == item) return i;
    return kNone;
  }

  // Enters slot `at` into the table.
  void Enter(std::size_t at) {
    m_index.Insert(static_cast<std::uint32_t>(at), Hash(m_slots[at]),
                   [this](std::uint32_t s) { return HashAt(s); });
  }
  // Takes slot `at`, still holding its item, out of the table.
  void Leave(std::size_t at) {
    if (!Indexed()) return;
    std::uint32_t* entry = m_index.Find(
        Hash(m_slots[at]), [at](std::uint32_t s) { return s == static_cast<std::uint32_t>(at); });
    if (entry != nullptr) m_index.Erase(entry, [this](std::uint32_t s) { return HashAt(s); });
  }

  // A fresh table of the slots held, at most half full.
  void Rebuild() {
    m_index.Release();
    m_index.Reserve(std::size_t{m_count} + m_count / 2 + 1,
                    [this](std::uint32_t s) { return HashAt(s); });
    for (std::size_t i = m_front; i < m_slots.size(); ++i)
      if (m_slots[i] != nullptr) Enter(i);
  }

  // Closes the gaps once they are the greater part.
  void Compact() {
    if (m_holes < 16 || m_holes * 2 < m_slots.size()) return;
    std::vector<T*> items = InOrder();
    m_slots.swap(items);
    m_front = 0;
    m_holes = 0;
    if (Indexed()) Rebuild();
  }

  std::vector<T*> m_slots;  // null where one was removed
  // Slot numbers by address, once the slots outgrow kLinear; no room until then.
  OpenIndex<std::uint32_t, Rules> m_index;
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

  T* AsOne() const { return (m_word & kTags) == 0 ? reinterpret_cast<T*>(m_word) : nullptr; }
  Few* AsFew() const {
    return (m_word & kTags) == kFewTag ? reinterpret_cast<Few*>(m_word & ~kTags) : nullptr;
  }
  Many* AsMany() const {
    return (m_word & kTags) == kManyTag ? reinterpret_cast<Many*>(m_word & ~kTags) : nullptr;
  }

  std::uintptr_t& m_word;
};

}  // namespace zebexp
