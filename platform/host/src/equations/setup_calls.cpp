// A model's set-up calls: the groups it opens and the non-zero entries it
// declares, recorded in the order they came.
#include <climits>
#include <string>

#include "equation_state.h"
#include "equations/call_log.h"
#include "registry.h"
#include "zebexp/log.h"
#include "zebexp/vars.h"

using zebexp::EquationLog;
using zebexp::ModelEquations;
using zebexp::detail::Describe;

namespace zebexp {

// Records a model's set-up calls as packed events in call order and reads the non-zero entries
// back from them. An entry's group is not stored with it: NonZeroCall replays the events and
// remembers the last group opened, so their order must be kept. With group 2, x, group 3, y, entry
// 1 is y in group 3; an entry before any group gets 0.
bool ModelEquations::NonZeroCall(int i, NonZero& call) const {
  int group = 0;
  int seen = 0;
  for (std::size_t k = 0; k < setUpEvents.size(); ++k) {
    const SetUpEvent e = setUpEvents[k].Event();
    if (e.kind == SetUpEvent::kGroup) group = e.value;
    if (e.kind != SetUpEvent::kNonZero && e.kind != SetUpEvent::kIndex) continue;
    if (seen++ != i) continue;
    call.variable = e.variable;
    call.group = group;
    call.indexValue = e.kind == SetUpEvent::kIndex ? e.value : 0;
    return true;
  }
  // call is left untouched here, so readers pass one already zeroed.
  return false;
}

}  // namespace zebexp

void QZ_ModelType::SetGroupLimits(int group) {
  ModelEquations& st = EquationState();
  st.currentGroup = group;
  st.view = ModelEquations::View::kSetUp;
  st.setUpEvents.push_back(zebexp::PackedSetUp::Of({zebexp::SetUpEvent::kGroup, group, nullptr}));
  // The last group only rises: after groups 3 and 1 it is at least 3, while currentGroup is 1.
  if (group > m_stLastGroup) m_stLastGroup = group;
  EquationLog().Record("SetGroupLimits", this, nullptr,
                       [&] { return "group=" + std::to_string(group); });
}

void QZ_ModelType::AddNonZero(QZ_VarParam& v) {
  ModelEquations& st = EquationState();
  st.view = ModelEquations::View::kSetUp;
  st.setUpEvents.push_back(zebexp::PackedSetUp::Of({zebexp::SetUpEvent::kNonZero, 0, &v}));
  if (st.nonZeroCount < INT_MAX) ++st.nonZeroCount;
  EquationLog().Record("AddNonZero", this, &v, [&] { return Describe(&v, v.Name()); });
}

void QZ_ModelType::AddNonZero(QZ_SetIter& index) {
  ModelEquations& st = EquationState();
  const auto* integers = dynamic_cast<const QZ_IntegerSetIter*>(&index);
  // Current() is read only while the integer iterator still has an element; any other case falls
  // back to Index().
  const int value = integers != nullptr && integers->More() ? integers->Current() : index.Index();
  st.view = ModelEquations::View::kSetUp;
  st.setUpEvents.push_back(zebexp::PackedSetUp::Of({zebexp::SetUpEvent::kIndex, value, nullptr}));
  if (st.nonZeroCount < INT_MAX) ++st.nonZeroCount;
  EquationLog().Record("AddNonZero", this, nullptr,
                       [&] { return "loop index=" + std::to_string(value); });
}

void QZ_ModelType::AddNonZeroCount(int count) {
  ModelEquations& st = EquationState();
  // Subtracting keeps the test itself from overflowing, as the sum could. With the total at
  // INT_MAX - 5, a count of 5 is taken and 6 refused.
  if (count < 0 || count > INT_MAX - st.nonZeroCount) {
    st.Stray(*this, "AddNonZeroCount", "count " + std::to_string(count) + " out of range");
    return;
  }
  st.nonZeroCount += count;
  st.view = ModelEquations::View::kSetUp;
  st.setUpEvents.push_back(zebexp::PackedSetUp::Of({zebexp::SetUpEvent::kCount, count, nullptr}));
  EquationLog().Record("AddNonZeroCount", this, nullptr, [&] { return std::to_string(count); });
}
