// The host's one open-addressing table: slots in one block of a power of two
// of them, a key found by linear probing from its hash. An entry costs its
// slot rather than a node of its own, and a removal moves the slots that
// follow it back (no slot is ever marked deleted), so a table that takes
// many keys in and out keeps short runs.
//
// A slot is a small value: a number or an address that stands for its key
// (the key itself may live in a list the caller keeps), or an entry holding
// it. The caller hashes a key (`hash`, whose low bits pick the home slot),
// tells which slot holds it (`matches(slot)`), and, where slots move, gives a
// taken slot's hash (`hashOf(slot)`).
//
// `Rules` says what a free slot is and how full the table may get:
//   static Slot Free();                   a free slot
//   static bool IsFree(const Slot&);
//   static constexpr std::size_t kFirst;  slots once the first key comes in
//   static constexpr std::size_t kFullTimes, kFullPer;
//                                         at most kFullTimes / kFullPer full
// `Room` gives the block (an allocator of slots); a failure to get it
// throws and leaves the table as it was.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace zebexp {

// An address or a number spread over the high bits of a product and brought
// down, so that the low bits that pick a slot depend on every bit of it.
inline std::size_t SpreadBits(std::uint64_t bits) {
  return static_cast<std::size_t>((bits * 0x9E3779B97F4A7C15ull) >> 32);
}

template <class Slot, class Rules, class Room = std::allocator<Slot>>
class OpenIndex {
 public:
  std::size_t size() const { return m_count; }
  bool empty() const { return m_count == 0; }
  std::size_t SlotCount() const { return m_slots.size(); }

  // The slot that `matches` among those whose keys hash to `hash`; null
  // when none does. Of several that match, the one nearest the home slot.
  template <class Matches>
  const Slot* Find(std::size_t hash, const Matches& matches) const {
    if (m_count == 0) return nullptr;
    for (std::size_t i = hash & Mask();; i = (i + 1) & Mask()) {
      const Slot& slot = m_slots[i];
      if (Rules::IsFree(slot)) return nullptr;
      if (matches(slot)) return &slot;
    }
  }
  template <class Matches>
  Slot* Find(std::size_t hash, const Matches& matches) {
    return const_cast<Slot*>(static_cast<const OpenIndex&>(*this).Find(hash, matches));
  }

  // A slot whose key hashes to `hash`; the caller knows that no slot holds
  // the key yet (or wants the first one found). On failure nothing changed.
  template <class HashOf>
  void Insert(const Slot& slot, std::size_t hash, const HashOf& hashOf) {
    if (Rules::kFullPer * (m_count + 1) > Rules::kFullTimes * m_slots.size())
      Rehash(m_slots.empty() ? Rules::kFirst : 2 * m_slots.size(), hashOf);
    Place(slot, hash);
    ++m_count;
  }

  // Removes the slot Find gave: each later slot of its run whose home does
  // not lie cyclically in (hole, slot] moves back into the hole.
  template <class HashOf>
  void Erase(Slot* at, const HashOf& hashOf) {
    std::size_t hole = static_cast<std::size_t>(at - m_slots.data());
    for (std::size_t i = (hole + 1) & Mask(); !Rules::IsFree(m_slots[i]); i = (i + 1) & Mask()) {
      const std::size_t home = hashOf(m_slots[i]) & Mask();
      const bool stays = hole <= i ? hole < home && home <= i : hole < home || home <= i;
      if (stays) continue;
      m_slots[hole] = m_slots[i];
      hole = i;
    }
    m_slots[hole] = Rules::Free();
    --m_count;
  }

  // Room for `count` keys without growing. On failure nothing changed.
  template <class HashOf>
  void Reserve(std::size_t count, const HashOf& hashOf) {
    if (Rules::kFullPer * count <= Rules::kFullTimes * m_slots.size()) return;
    std::size_t slots = std::max(Rules::kFirst, m_slots.size());
    while (Rules::kFullPer * count > Rules::kFullTimes * slots) slots *= 2;
    Rehash(slots, hashOf);
  }

  // Every slot free, the room kept.
  void Clear() {
    if (m_count == 0) return;
    std::fill(m_slots.begin(), m_slots.end(), Rules::Free());
    m_count = 0;
  }

  // Every slot free, the room given back.
  void Release() {
    std::vector<Slot, Room>().swap(m_slots);
    m_count = 0;
  }

 private:
  std::size_t Mask() const { return m_slots.size() - 1; }

  void Place(const Slot& slot, std::size_t hash) {
    std::size_t i = hash & Mask();
    while (!Rules::IsFree(m_slots[i])) i = (i + 1) & Mask();
    m_slots[i] = slot;
  }

  template <class HashOf>
  void Rehash(std::size_t slotCount, const HashOf& hashOf) {
    std::vector<Slot, Room> old(slotCount, Rules::Free());
    old.swap(m_slots);
    for (const Slot& s : old)
      if (!Rules::IsFree(s)) Place(s, hashOf(s));
  }

  std::vector<Slot, Room> m_slots;  // a power of two of them, or none
  std::size_t m_count = 0;
};

}  // namespace zebexp
