// An element put back at an answer it held before: where a liquid tried in
// a present liquid's place gave no stable answer either, the element's
// first answer stands.

#include <string>
#include <vector>

#include "solver/initialise.h"
#include "solver/steps.h"

namespace zebexp {

namespace detail {

void RestoreFlashes(SteadyStateSystem& system, const std::vector<std::string>& elements,
                    const std::vector<const std::vector<double>*>& from) {
  InitialiseStep step(system);
  step.ReadLayout();
  std::vector<char> placed(static_cast<std::size_t>(step.c.n), 0);
  for (std::size_t k = 0; k < elements.size() && k < from.size(); ++k) {
    const auto it = step.elements().find(elements[k]);
    if (it == step.elements().end()) continue;
    for (const auto& [name, member] : it->second)
      for (int col : member.column) {
        if (col < 0 || static_cast<std::size_t>(col) >= from[k]->size()) continue;
        step.s.Set(col, (*from[k])[static_cast<std::size_t>(col)]);
        placed[static_cast<std::size_t>(col)] = 1;
      }
  }
  step.s.Flush();
  step.StartAround(elements, placed);
}

}  // namespace detail

}  // namespace zebexp
