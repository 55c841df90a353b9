// Objects kept by address in the order they were first added, each at most
// once. Adding one, removing one, asking whether one is held and taking the
// first out each take constant time (amortised); a walk sees them in order.
// The host keeps the arrays bound to a set and the arrays waiting for their
// sets in one each.
#pragma once

#include <cstddef>
#include <unordered_map>
#include <vector>

namespace zebexp {

template <class T>
class OrderedPointers {
 public:
  // False when it is held already (it keeps its place).
  bool Add(T* item) {
    if (!m_position.emplace(item, m_slots.size()).second) return false;
    m_slots.push_back(item);
    return true;
  }

  // False when it was not held.
  bool Remove(const T* item) {
    const auto found = m_position.find(item);
    if (found == m_position.end()) return false;
    m_slots[found->second] = nullptr;
    m_position.erase(found);
    ++m_holes;
    Compact();
    return true;
  }

  bool Contains(const T* item) const { return m_position.count(item) != 0; }
  std::size_t Size() const { return m_position.size(); }
  bool Empty() const { return m_position.empty(); }

  // The first held, taken out; null when none is held.
  T* TakeFront() {
    while (m_front < m_slots.size() && m_slots[m_front] == nullptr) ++m_front;
    if (m_front == m_slots.size()) {
      Clear();
      return nullptr;
    }
    T* item = m_slots[m_front];
    m_slots[m_front++] = nullptr;
    m_position.erase(item);
    ++m_holes;
    Compact();
    return item;
  }

  // Those held now, in order: a copy, so the walk may change this.
  std::vector<T*> InOrder() const {
    std::vector<T*> items;
    items.reserve(m_position.size());
    for (std::size_t i = m_front; i < m_slots.size(); ++i)
      if (m_slots[i] != nullptr) items.push_back(m_slots[i]);
    return items;
  }

  void Clear() {
    m_slots.clear();
    m_position.clear();
    m_front = 0;
    m_holes = 0;
  }

 private:
  // Closes the gaps once they are the greater part.
  void Compact() {
    if (m_holes < 16 || m_holes * 2 < m_slots.size()) return;
    std::vector<T*> items = InOrder();
    m_slots.swap(items);
    m_front = 0;
    m_holes = 0;
    for (std::size_t i = 0; i < m_slots.size(); ++i) m_position[m_slots[i]] = i;
  }

  std::vector<T*> m_slots;  // null where one was removed
  std::unordered_map<const T*, std::size_t> m_position;
  std::size_t m_front = 0;  // no item before this slot
  std::size_t m_holes = 0;  // null slots
};

}  // namespace zebexp
