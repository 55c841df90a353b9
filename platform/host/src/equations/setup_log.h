// The equation record's logs of set-up and pattern calls, in the order they came.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>

#include "equations/lazy_list.h"
#include "zebexp/equations.h"

namespace zebexp {

struct SetUpEvent {
  enum Kind { kGroup, kNonZero, kIndex, kCount, kConditional };
  Kind kind;
  int value = 0;                    // group, loop index element, or count
  QZ_VarParam* variable = nullptr;  // kNonZero
};

// A set-up event in one word: a declared variable's address (whose low bits
// are 0), or the kind in the low three bits and the value above them.
class PackedSetUp {
 public:
  static PackedSetUp Of(const SetUpEvent& e) {
    PackedSetUp p;
    if (e.kind == SetUpEvent::kNonZero)
      p.m_word = reinterpret_cast<std::uintptr_t>(e.variable);
    else
      p.m_word = (static_cast<std::uintptr_t>(static_cast<std::uint32_t>(e.value)) << 3) |
                 static_cast<std::uintptr_t>(e.kind + 1);
    return p;
  }
  static PackedSetUp OfWord(std::uintptr_t word) {
    PackedSetUp p;
    p.m_word = word;
    return p;
  }
  std::uintptr_t Word() const { return m_word; }
  SetUpEvent Event() const {
    SetUpEvent e;
    const unsigned tag = static_cast<unsigned>(m_word & 7u);
    if (tag == 0) {
      e.kind = SetUpEvent::kNonZero;
      e.variable = reinterpret_cast<QZ_VarParam*>(m_word);
    } else {
      e.kind = static_cast<SetUpEvent::Kind>(tag - 1);
      e.value = static_cast<int>(static_cast<std::uint32_t>(m_word >> 3));
    }
    return e;
  }

 private:
  std::uintptr_t m_word = 0;
};

// A model's set-up calls in order, one PackedSetUp each. A record kept
// long (ModelEquations::Trim) holds them in four bytes each when they fit:
// a declared variable (bit 0 clear) as its distance, in eight-byte steps,
// from one of two bases (bit 1: which), the lowest variable of each of the
// two regions of memory the list's variables lie in (the host's heap keeps
// small and large blocks apart); any other call (bit 0 set) as its kind and
// a value from 0 to 2^28 - 1. A call that comes after that takes the list
// back to its eight-byte form.
class SetUpLog {
 public:
  std::size_t size() const { return m_narrow ? m_words.size() : m_wide.size(); }
  PackedSetUp operator[](std::size_t i) const {
    if (!m_narrow) return m_wide[i];
    const std::uint32_t w = m_words[i];
    if ((w & 1u) == 0)
      return PackedSetUp::OfWord(m_base[(w >> 1) & 1u] + (std::uintptr_t{w >> 2} << 3));
    return PackedSetUp::OfWord((std::uintptr_t{w >> 4} << 3) | ((w >> 1) & 7u));
  }
  // On failure (no room to be had) nothing changed.
  void push_back(PackedSetUp p) {
    if (m_narrow) Widen();
    m_wide.push_back(p);
  }
  void clear_keeping_room() {
    m_words.clear();
    m_narrow = false;
    m_wide.clear_keeping_room();
  }
  // The calls in the narrow form when they fit, else in a block of their
  // size. Left as they are when there is no room for the new block.
  void Trim() noexcept {
    if (m_narrow) return;
    try {
      if (!TryNarrow()) m_wide.shrink_to_fit();
    } catch (...) {
    }
  }

 private:
  static constexpr std::uintptr_t kSteps = std::uintptr_t{1} << 30;  // from one base
  static bool Variable(std::uintptr_t word) { return (word & 7u) == 0; }
  bool TryNarrow() {
    const std::size_t n = m_wide.size();
    if (n == 0) {
      m_wide.clear();
      return true;
    }
    // The lowest variable, and the lowest of those out of its reach.
    std::uintptr_t base[2] = {UINTPTR_MAX, UINTPTR_MAX};
    for (std::size_t i = 0; i < n; ++i) {
      const std::uintptr_t w = m_wide[i].Word();
      if (Variable(w) && w < base[0]) base[0] = w;
    }
    for (std::size_t i = 0; i < n; ++i) {
      const std::uintptr_t w = m_wide[i].Word();
      if (Variable(w) && ((w - base[0]) >> 3) >= kSteps && w < base[1]) base[1] = w;
    }
    LazyList<std::uint32_t> words;
    words.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
      const std::uintptr_t w = m_wide[i].Word();
      if (Variable(w)) {
        const unsigned which = ((w - base[0]) >> 3) < kSteps ? 0 : 1;
        if (w < base[which]) return false;
        const std::uintptr_t steps = (w - base[which]) >> 3;
        if (steps >= kSteps) return false;
        words.push_back(static_cast<std::uint32_t>((steps << 2) | (which << 1)));
      } else {
        const std::uintptr_t value = w >> 3;
        if (value >= (std::uintptr_t{1} << 28)) return false;
        words.push_back(static_cast<std::uint32_t>((value << 4) | ((w & 7u) << 1) | 1u));
      }
    }
    m_words = std::move(words);
    m_base[0] = base[0];
    m_base[1] = base[1];
    m_narrow = true;
    m_wide.clear();
    return true;
  }
  // Back to eight bytes a call. On failure nothing changed.
  void Widen() {
    LazyList<PackedSetUp> wide;
    wide.reserve(m_words.size() + 1);
    for (std::size_t i = 0; i < m_words.size(); ++i) wide.push_back((*this)[i]);
    m_wide = std::move(wide);
    m_words.clear();
    m_narrow = false;
  }

  LazyList<PackedSetUp> m_wide;
  LazyList<std::uint32_t> m_words;    // the narrow form
  std::uintptr_t m_base[2] = {0, 0};  // the narrow form's bases
  bool m_narrow = false;
};

// A pattern event in four bytes. A position from 2^30 on finds no room, as
// a list of more than 2^32 elements does not.
struct PatternEvent {
  enum Kind : unsigned { kEquation, kConditional, kCondition, kCall };
  PatternEvent(Kind k, int position) : kind(k), item(static_cast<unsigned>(position)) {
    if (position < 0 || position >= (1 << 30)) throw std::bad_alloc();
  }
  Kind kind : 2;
  unsigned item : 30;  // position in equations, conditions or calls; the conditionals before
};
static_assert(sizeof(PatternEvent) == 4, "a pattern event in four bytes");

}  // namespace zebexp
