// The run-time conditional blocks of a pattern, laid out from its events.
#include <cstddef>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "equation_state.h"

namespace zebexp {

namespace {

// The index an item of a branch starts at: an equation's own, a block's
// first; calls have none (-1) and go with the equations before them.
int FirstIndex(const ModelEquations& st, const PatternItem& item) {
  switch (item.kind) {
    case PatternItem::kEquation:
      return ModelEquations::Body(*st.equations[item.position]).index;
    case PatternItem::kBlock:
      return st.conditions[item.position].first;
    case PatternItem::kCall:
      break;
  }
  return -1;
}

}  // namespace

PatternLayout LayOut(const ModelEquations& st) {
  PatternLayout layout;
  struct Open {
    PatternItem block;                // the block whose ELSE branch is being read
    std::vector<PatternItem> before;  // the items of its level before it
  };
  std::vector<Open> open;
  std::vector<PatternItem> level;  // the items of the branch being read
  const LazyList<PatternEvent>& events = st.patternEvents;
  for (std::size_t i = 0; i < events.size(); ++i) {
    const PatternEvent& e = events[i];
    switch (e.kind) {
      case PatternEvent::kEquation:
      case PatternEvent::kCall: {
        PatternItem item;
        item.kind = e.kind == PatternEvent::kEquation ? PatternItem::kEquation : PatternItem::kCall;
        item.position = e.item;
        level.push_back(std::move(item));
        break;
      }
      case PatternEvent::kCondition:
        layout.problems.push_back("condition " + st.conditions[e.item].name +
                                  " does not follow the close of a THEN branch");
        break;
      case PatternEvent::kConditional: {
        const bool closesThen =
            i + 1 < events.size() && events[i + 1].kind == PatternEvent::kCondition;
        if (closesThen) {
          const int condition = events[++i].item;
          const int first = st.conditions[condition].first;
          // The THEN branch: the items of this level from the first one at
          // or above the block's first index; calls at its head belong to
          // the equations before it.
          std::size_t start = level.size();
          while (start > 0) {
            const int index = FirstIndex(st, level[start - 1]);
            if (index >= 0 && index < first) break;
            --start;
          }
          while (start < level.size() && level[start].kind == PatternItem::kCall) ++start;
          Open o;
          o.block.kind = PatternItem::kBlock;
          o.block.position = condition;
          // Moved, not copied: a long run of blocks would copy every block
          // before each one.
          o.block.then.assign(
              std::make_move_iterator(level.begin() + static_cast<std::ptrdiff_t>(start)),
              std::make_move_iterator(level.end()));
          level.resize(start);
          o.before = std::move(level);
          open.push_back(std::move(o));
          level = {};
        } else if (!open.empty()) {
          Open o = std::move(open.back());
          open.pop_back();
          o.block.otherwise = std::move(level);
          level = std::move(o.before);
          level.push_back(std::move(o.block));
        } else {
          layout.problems.push_back("AddConditional closes no branch");
        }
        break;
      }
    }
  }
  while (!open.empty()) {
    Open o = std::move(open.back());
    open.pop_back();
    layout.problems.push_back("block " + st.conditions[o.block.position].name +
                              " has no closed ELSE branch");
    o.block.otherwise = std::move(level);
    level = std::move(o.before);
    level.push_back(std::move(o.block));
  }
  layout.items = std::move(level);
  return layout;
}

}  // namespace zebexp
