// Objects kept by address in the order they were first added, each at most
// once. Adding one, removing one, asking whether one is held and taking the
// first out each take constant time (amortised); a walk sees them in order.
// The host keeps the arrays bound to a set and the arrays waiting for their
// sets in one each.
//
// Most sets bind a few arrays: up to kLinear slots the list is searched in
// order and costs only its slots; past that an index by address is built and
// kept (a set every instance's arrays bind grows with the flowsheet).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace zebexp {

template <class T>
class OrderedPointers {
 public:
  // False when it is held already (it keeps its place).
  bool Add(T* item) {
    if (m_position != nullptr) {
      if (!m_position->emplace(item, m_slots.size()).second) return false;
    } else {
      if (Find(item) != kNone) return false;
      if (m_slots.size() >= kLinear) Index(item);
    }
    m_slots.push_back(item);
    ++m_count;
    return true;
  }

  // False when it was not held.
  bool Remove(const T* item) {
    const std::size_t at = Find(item);
    if (at == kNone) return false;
    m_slots[at] = nullptr;
    if (m_position != nullptr) m_position->erase(item);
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
    if (m_position != nullptr) m_position->erase(item);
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
    m_position.reset();
    m_count = 0;
    m_front = 0;
    m_holes = 0;
  }

 private:
  static constexpr std::size_t kLinear = 64;
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

  // The slot that holds `item`, or kNone.
  std::size_t Find(const T* item) const {
    if (m_position != nullptr) {
      const auto found = m_position->find(item);
      return found != m_position->end() ? found->second : kNone;
    }
    for (std::size_t i = m_front; i < m_slots.size(); ++i)
      if (m_slots[i] == item) return i;
    return kNone;
  }

  // Builds the index of the slots held, and of `item` about to take the next.
  void Index(const T* item) {
    m_position = std::make_unique<std::unordered_map<const T*, std::size_t>>();
    m_position->reserve(m_slots.size() + 1);
    for (std::size_t i = m_front; i < m_slots.size(); ++i)
      if (m_slots[i] != nullptr) m_position->emplace(m_slots[i], i);
    m_position->emplace(item, m_slots.size());
  }

  // Closes the gaps once they are the greater part.
  void Compact() {
    if (m_holes < 16 || m_holes * 2 < m_slots.size()) return;
    std::vector<T*> items = InOrder();
    m_slots.swap(items);
    m_front = 0;
    m_holes = 0;
    if (m_position != nullptr)
      for (std::size_t i = 0; i < m_slots.size(); ++i) (*m_position)[m_slots[i]] = i;
  }

  std::vector<T*> m_slots;  // null where one was removed
  // Slot by address, once the slots outgrow kLinear; null until then.
  std::unique_ptr<std::unordered_map<const T*, std::size_t>> m_position;
  std::uint32_t m_count = 0;  // items held
  std::uint32_t m_front = 0;  // no item before this slot
  std::uint32_t m_holes = 0;  // null slots
};

}  // namespace zebexp
