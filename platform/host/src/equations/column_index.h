// The columns of an equation record's entries by variable.
#pragma once

#include <cstddef>
#include <cstdint>

#include "open_index.h"
#include "zebexp/equations.h"

namespace zebexp {

// The columns of a record's entries by variable (open_index.h, over the
// variables' addresses), in room kept while the record forgets its pattern
// (a model registers again) and freed when it trims.
class ColumnIndex {
 public:
  ColumnIndex() = default;
  ColumnIndex(const ColumnIndex&) = delete;
  ColumnIndex& operator=(const ColumnIndex&) = delete;

  bool empty() const { return m_index.empty(); }
  // The variable's column; -1 when it has none.
  int Find(const QZ_VarParam* v) const {
    const Slot* found = m_index.Find(Home(v), [v](const Slot& slot) { return slot.variable == v; });
    return found != nullptr ? found->column : -1;
  }
  // A variable that has no column yet. On failure nothing changed.
  void Insert(const QZ_VarParam* v, int column) {
    m_index.Insert(Slot{v, column}, Home(v), [](const Slot& slot) { return Home(slot.variable); });
  }
  // Every column forgotten, the room kept.
  void Forget() { m_index.Clear(); }
  void Release() { m_index.Release(); }

 private:
  struct Slot {
    const QZ_VarParam* variable;  // null: free
    std::int32_t column;
  };
  struct Rules {
    static Slot Free() { return Slot{nullptr, 0}; }
    static bool IsFree(const Slot& slot) { return slot.variable == nullptr; }
    static constexpr std::size_t kFirst = 128;
    static constexpr std::size_t kFullTimes = 2, kFullPer = 3;
  };
  static std::size_t Home(const QZ_VarParam* v) {
    return SpreadBits(static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(v)));
  }
  OpenIndex<Slot, Rules> m_index;
};

}  // namespace zebexp
