// Objects kept by address in the order they were first added, each at most
// once. Adding one, removing one, asking whether one is held and taking the
// first out each take constant time (amortised); a walk sees them in order.
// The host keeps the arrays bound to a set and the arrays waiting for their
// sets in one each.
//
// Most sets bind a few arrays: up to kLinear slots the list is searched in
// order and costs only its slots; past that an index by address is built and
// kept (a set every instance's arrays bind grows with the flowsheet): a table
// of slot numbers, open addressing, four bytes an entry. Many
// sets bind one array or none: OneOrMorePointers holds the first in place.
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

// The same as OrderedPointers in two words: one object is held in place, a
// list of its own holds them from the second on (and goes once empty).
template <class T>
class OneOrMorePointers {
 public:
  bool Add(T* item) {
    if (m_more != nullptr) return m_more->Add(item);
    if (m_one == item) return false;
    if (m_one == nullptr) {
      m_one = item;
      return true;
    }
    auto more = std::make_unique<OrderedPointers<T>>();
    more->Add(m_one);
    more->Add(item);
    m_more = std::move(more);
    m_one = nullptr;
    return true;
  }

  bool Remove(const T* item) {
    if (m_more != nullptr) {
      const bool removed = m_more->Remove(item);
      if (m_more->Empty()) m_more.reset();
      return removed;
    }
    if (item == nullptr || m_one != item) return false;
    m_one = nullptr;
    return true;
  }

  bool Contains(const T* item) const {
    if (m_more != nullptr) return m_more->Contains(item);
    return item != nullptr && m_one == item;
  }
  std::size_t Size() const { return m_more != nullptr ? m_more->Size() : m_one != nullptr ? 1 : 0; }

  std::vector<T*> InOrder() const {
    if (m_more != nullptr) return m_more->InOrder();
    return m_one != nullptr ? std::vector<T*>{m_one} : std::vector<T*>{};
  }

 private:
  T* m_one = nullptr;  // null while m_more holds them, or none is held
  std::unique_ptr<OrderedPointers<T>> m_more;
};

}  // namespace zebexp
