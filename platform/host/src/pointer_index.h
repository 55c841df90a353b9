// Numbers kept by address in one block of the heap: open addressing with
// linear probing, at most two thirds full. The solver's compilation and its
// degrees-of-freedom check number tens of thousands of variables and
// equations for a moment; a node per entry would cost several times the
// room and leave the heap in pieces behind them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>

namespace zebexp::detail {

template <class T>
class PointerIndex {
 public:
  PointerIndex() = default;
  PointerIndex(const PointerIndex&) = delete;
  PointerIndex& operator=(const PointerIndex&) = delete;
  ~PointerIndex() { Release(); }

  // Room for `count` entries without growing. On failure nothing changed.
  void Reserve(std::size_t count) {
    std::size_t slots = 16;
    while (2 * slots < 3 * count) slots *= 2;
    if (slots > m_slotCount) Rehash(slots);
  }
  std::size_t Size() const { return m_count + (m_hasNull ? 1 : 0); }

  // The number kept for `key`, or `none` when there is none.
  int Find(const T* key, int none = -1) const {
    if (key == nullptr) return m_hasNull ? m_null : none;
    if (m_count == 0) return none;
    for (std::size_t i = Home(key);; i = (i + 1) & m_mask) {
      const Slot& slot = m_slots[i];
      if (slot.key == key) return slot.value;
      if (slot.key == nullptr) return none;
    }
  }
  // `value` for `key` unless it has one: the number kept and whether it is
  // the new one. On failure (no room to be had) nothing changed.
  std::pair<int, bool> Emplace(const T* key, int value) {
    if (key == nullptr) {
      if (m_hasNull) return {m_null, false};
      m_hasNull = true;
      m_null = value;
      return {value, true};
    }
    if (3 * (m_count + 1) > 2 * m_slotCount) Rehash(m_slotCount == 0 ? 16 : 2 * m_slotCount);
    for (std::size_t i = Home(key);; i = (i + 1) & m_mask) {
      Slot& slot = m_slots[i];
      if (slot.key == key) return {slot.value, false};
      if (slot.key == nullptr) {
        slot = Slot{key, value};
        ++m_count;
        return {value, true};
      }
    }
  }
  // Every entry and the room gone.
  void Release() {
    ::operator delete(static_cast<void*>(m_slots));
    m_slots = nullptr;
    m_slotCount = m_mask = m_count = 0;
    m_hasNull = false;
  }

 private:
  struct Slot {
    const T* key;
    int value;
  };
  std::size_t Home(const T* key) const {
    const auto bits = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(key));
    return static_cast<std::size_t>((bits * 0x9E3779B97F4A7C15ull) >> 32) & m_mask;
  }
  void Rehash(std::size_t slotCount) {
    auto* slots = static_cast<Slot*>(::operator new(slotCount * sizeof(Slot)));
    for (std::size_t i = 0; i < slotCount; ++i) slots[i] = Slot{nullptr, 0};
    Slot* old = m_slots;
    const std::size_t oldCount = m_slotCount;
    m_slots = slots;
    m_slotCount = slotCount;
    m_mask = slotCount - 1;
    for (std::size_t i = 0; i < oldCount; ++i) {
      if (old[i].key == nullptr) continue;
      std::size_t at = Home(old[i].key);
      while (m_slots[at].key != nullptr) at = (at + 1) & m_mask;
      m_slots[at] = old[i];
    }
    ::operator delete(static_cast<void*>(old));
  }

  Slot* m_slots = nullptr;
  std::size_t m_slotCount = 0;  // a power of two, or 0
  std::size_t m_mask = 0;
  std::size_t m_count = 0;  // entries in the slots
  bool m_hasNull = false;   // the null key is kept beside the slots
  int m_null = 0;
};

}  // namespace zebexp::detail
