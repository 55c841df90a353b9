// The places of a model's equations among the rows its run-time blocks can
// give, shared by the evaluator's active equations and the solver's rows.
//
// A model registers the equations after a run-time block at the indices
// its ELSE branch leaves; when the THEN branch holds more equations, its
// last ones share their indices with the equations after the block. So
// the host keys equations by slot, not by index: the equations in walk
// order, both branches of a block from the block's first slot, and the
// items after the block past its longer branch. Where every block's two
// branches hold equally many equations, an equation's slot is its index.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

#include "equation_state.h"

namespace zebexp {

// Gives each equation of `items` its slot from `next` on, by its position
// in the record (`slotOf`, -1 for an equation without an index), and moves
// `next` past them.
inline void AssignSlots(const ModelEquations& st, const std::vector<PatternItem>& items, int& next,
                        std::vector<int>& slotOf) {
  for (const PatternItem& item : items) {
    if (item.kind == PatternItem::kEquation) {
      const std::size_t position = static_cast<std::size_t>(item.position);
      if (st.equations[position]->Index() >= 0) slotOf[position] = next++;
    } else if (item.kind == PatternItem::kBlock) {
      int then = next;
      int otherwise = next;
      AssignSlots(st, item.then, then, slotOf);
      AssignSlots(st, item.otherwise, otherwise, slotOf);
      next = std::max(then, otherwise);
    }
  }
}

inline std::vector<int> SlotsOf(const ModelEquations& st, const std::vector<PatternItem>& items) {
  std::vector<int> slotOf(st.equations.size(), -1);
  int next = 0;
  AssignSlots(st, items, next, slotOf);
  return slotOf;
}

}  // namespace zebexp
