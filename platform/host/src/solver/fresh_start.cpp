// A start the user or a flowsheet gave that Newton does not converge
// from: the flash elements start again from the ordinary start, and Newton
// solves on from there.

#include <string>
#include <utility>
#include <vector>

#include "solver/initialise.h"
#include "solver/steps.h"
#include "solver/system_state.h"

namespace zebexp {

namespace {

// The first line of a solve's message.
std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

}  // namespace

bool InitialiseStep::GivenAround() {
  Known();
  CollectFlashElements();
  for (int col : HolderColumns())
    if (user[static_cast<std::size_t>(col)]) return true;
  return false;
}

namespace detail {

std::string AlikePhases(SteadyStateSystem& system, std::vector<std::string>& elements) {
  InitialiseStep step(system);
  step.AttachLayout();
  const std::vector<double>& x = step.s.x;
  std::string text;
  std::size_t k = 0;
  for (const auto& entry : step.elements()) {
    const flash::Roles& roles = step.layout->roles[k++];
    // A flash element relates its phases (a port's or a stream's phases
    // follow its element's).
    if (flash::Find(roles, flash::kRatio) == nullptr &&
        flash::Find(roles, flash::kRatio1) == nullptr &&
        flash::Find(roles, flash::kWaterRatio1) == nullptr &&
        flash::Find(roles, flash::kWaterRatioLiquid) == nullptr)
      continue;
    // The phases whose compositions stand at one value, each unknown of
    // them alike (a column of none is no unknown: not compared).
    std::vector<const Member*> phases;
    std::vector<std::string> names;
    for (const flash::Role r : flash::kCompositions) {
      const Member* m = flash::Find(roles, r);
      if (m == nullptr) continue;
      bool alike = !phases.empty();
      for (std::size_t i = 0; i < m->column.size() && alike; ++i) {
        const int a = m->column[i], b = i < phases[0]->column.size() ? phases[0]->column[i] : -1;
        alike =
            a >= 0 && b >= 0 && x[static_cast<std::size_t>(a)] == x[static_cast<std::size_t>(b)];
      }
      if (phases.empty() || alike) {
        if (phases.empty()) phases.push_back(m);
        names.push_back(flash::Name(r));
      }
    }
    if (names.size() < 2) continue;
    elements.push_back(entry.first);
    std::string list;
    for (std::size_t i = 0; i < names.size(); ++i)
      list += (i == 0 ? "" : i + 1 == names.size() ? " and " : ", ") + names[i];
    text += (text.empty() ? "" : "; ") + entry.first + "'s phases " + list +
            " stand at one composition, which the equations cannot tell apart";
  }
  if (!text.empty()) text += " (start the phases apart, or give them no start value)";
  return text;
}

bool SolveAfresh(SteadyStateSystem& system, const SolveOptions& options, SolveReport& result) {
  // A solve the iteration limit ended stops there, from any start.
  if (result.converged || result.iterations >= options.maxIterations) return false;
  // The start was given: the user's values of some flash element's or its
  // holder's unknowns, or the last answer of a kept system (a flowsheet
  // solved again after its values changed). Where neither, the ordinary
  // start is the one that failed.
  {
    InitialiseStep step(system);
    if (step.problem.Variables().empty()) return false;
    const bool given = step.GivenAround();
    if (step.owners.empty() || (!given && (options.initialise || result.compiled))) return false;
  }
  SystemState& state = SystemAccess::Of(system);
  const std::vector<double> before = state.x;
  SolveReport first = std::move(result);
  SolveReport again;
  again.structure = std::move(first.structure);
  again.compiled = first.compiled;
  again.initialisation = Initialise(system, true);
  StartWithinBounds(system);
  result = Newton(system, options, again);
  result.iterations += first.iterations;
  const std::string why = FirstLine(first.message);
  if (result.converged) {
    if (options.restarted)
      options.restarted("the start given did not converge (" + why +
                        "); solved again from the ordinary start");
    return true;
  }
  if (options.restarted)
    options.restarted("the start given did not converge (" + why +
                      "), nor did the ordinary start (" + FirstLine(result.message) + ")");
  // Neither converged: the given start's answer and verdict stand.
  const int iterations = result.iterations;
  first.structure = std::move(result.structure);
  result = std::move(first);
  result.iterations = iterations;
  state.x = before;
  state.dirty = true;
  state.Flush();
  return false;
}

}  // namespace detail

}  // namespace zebexp
