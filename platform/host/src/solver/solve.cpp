// Solving a problem: the entry, the name lists and the report texts.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <limits>
#include <map>
#include <numeric>
#include <set>
#include <stdexcept>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "solver/steps.h"
#include "solver/system_state.h"

namespace zebexp {

// --- name lists --------------------------------------------------------------------

NameList::NameList(std::initializer_list<std::string_view> names) {
  Builder builder;
  for (const std::string_view name : names) builder.Add(name);
  *this = builder.Build();
}

NameList::NameList(const std::vector<std::string>& names) {
  Builder builder;
  for (const std::string& name : names) builder.Add(name);
  *this = builder.Build();
}

void NameList::Builder::Add(std::string_view name) {
  if (name.size() > std::numeric_limits<std::uint32_t>::max() - m_text.size())
    throw std::length_error("a name list holds at most 4 GiB of names");
  m_text += name;
  m_ends.push_back(static_cast<std::uint32_t>(m_text.size()));
}

NameList NameList::Builder::Build() {
  NameList list;
  if (!m_ends.empty()) {
    // Copied at their size: the builder's spare room is not kept.
    auto store = std::make_shared<Store>();
    store->text = m_text;
    store->ends = m_ends;
    list.m_store = std::move(store);
  }
  std::string().swap(m_text);
  std::vector<std::uint32_t>().swap(m_ends);
  return list;
}

// --- the report texts -------------------------------------------------------------

std::string StructureReport::Text() const {
  std::string text = Plural(equations, "equation") + ", " + Plural(unknowns, "unknown");
  if (ok())
    text += ": square";
  else if (equations == unknowns)
    text += ": square but structurally singular";
  else
    text += equations > unknowns ? ": over-specified" : ": under-specified";
  if (!unused.empty()) text += "\nfree variables in no equation: " + Joined(unused);
  for (std::size_t i = 0; i < held.size(); ++i)
    text += (i == 0 ? "\nheld in a steady state: " : ", ") + std::string(held[i]) +
            (i < heldValues.size() ? " " + Short(heldValues[i]) : std::string());
  // Freeing a fixed variable of the over-determined part removes one
  // equation too many, a group fixed at more than one member as many as
  // its fixes; where they add up to fewer than there are equations too
  // many (equations that fight over their unknowns alone), the part is
  // named as it is.
  int freeable = 0;
  for (const int fixes : overFixes) freeable += fixes;
  if (!overEquations.empty() && overBy > 0 && freeable >= overBy) {
    text += "\nover-specified by " + std::to_string(overBy) + ": free " + std::to_string(overBy) +
            " of ";
    for (std::size_t i = 0; i < overFixed.size(); ++i) {
      if (i > 0) text += ", ";
      text += overFixed[i];
      const int fixes = i < overFixes.size() ? overFixes[i] : 1;
      const std::string n = std::to_string(fixes);
      if (fixes > 1) text += " (fixed " + n + " times: counts " + n + ")";
    }
    text += " (equations " + Joined(overEquations) + ")";
  } else if (!overEquations.empty()) {
    text += "\nover-specified by " + std::to_string(overBy) + ": equations " +
            Joined(overEquations) + "; variables " +
            (overVariables.empty() ? std::string("none") : Joined(overVariables));
  }
  if (!underVariables.empty())
    text +=
        "\nunder-specified by " + std::to_string(underBy) + ": fix " + std::to_string(underBy) +
        " of " + Joined(underVariables) +
        (underEquations.empty() ? std::string() : " (equations " + Joined(underEquations) + ")");
  for (const std::string_view block : shortBranches) {
    text += "\nrun-time block ";
    text += block;
  }
  return text;
}

std::string SolveReport::Text() const {
  std::string text;
  if (converged) {
    text = "converged in " + Plural(iterations, "iteration") + ": largest scaled residual " +
           Short(residual);
  } else if (nothingToSolve) {
    text = message;
  } else {
    text = "not converged: " + message;
    if (!hint.empty()) text += "\n" + hint;
    if (!largest.empty()) text += "\nlargest residuals:";
    for (const Residual& r : largest)
      text += "\n  " + r.equation + ": " + Short(r.residual) + " (scaled " + Short(r.scaled) + ")";
  }
  return text;
}

std::string InitialiseReport::Text() const {
  std::string text = "started " + Plural(started, "unknown");
  for (std::size_t i = 0; i < splits.size(); ++i) text += (i == 0 ? "; split " : ", ") + splits[i];
  return text;
}

SolveReport Solve(Problem& problem, const SolveOptions& options) {
  SolveReport report;
  SteadyStateSystem system(problem);
  if (!system.Error().empty()) {
    report.message = "the problem did not build: " + system.Error();
    return report;
  }
  report.compiled = system.Compiled();
  report.structure = system.Structure();
  if (options.checked) options.checked(report.structure);
  if (!report.structure.ok()) {
    const std::string text = report.structure.Text();
    report.message = "the degrees-of-freedom check failed: " + text.substr(0, text.find('\n'));
    return report;
  }
  if (system.EquationCount() == 0) {
    report.nothingToSolve = true;
    report.message = "nothing to solve: the problem registers no equation";
    return report;
  }
  report.message = detail::CrossedBounds(system);
  if (!report.message.empty()) return report;
  detail::SystemAccess::Of(system).StartRoutineConstants();
  if (options.initialise) {
    report.initialisation = detail::Initialise(system);
    if (options.initialised) options.initialised(report.initialisation);
  }
  detail::StartWithinBounds(system);
  // A converged answer is a solution only where every flash element's
  // phases are stable. Each round tests every element and starts each
  // unstable one again from the phase that would form, all at once, then
  // Newton solves again; at most stabilityRestarts rounds, and a restart
  // that does not converge ends the solve unconverged, naming the element
  // and the phase. An element unstable only against a liquid that would
  // take a present liquid's place (it has no place to add it) is at the
  // routines' first answer where it came from the ordinary start (the
  // user's start values of the phases set aside: the start every basis
  // shares), so a solve from the user's values is solved from there first;
  // the liquid is then tried in its place, and where that answer is no
  // stable one either (the liquids would stand side by side, which the
  // element cannot hold), the first answer stands, stable against every
  // phase the element can add, as the routines keep theirs. An answer
  // unstable against a phase its element can add never stands.
  SolveReport result = detail::Newton(system, options, report);
  // A given start Newton fails from: the ordinary start's (fresh_start.cpp).
  if (detail::SolveAfresh(system, options, result)) report.initialisation.givenPhases = false;
  SystemState& state = detail::SystemAccess::Of(system);
  bool ordinary = options.initialise && !report.initialisation.givenPhases;
  // The answer before each round's restarts; per element tried in a
  // present liquid's place, the round of its first answer; the elements
  // whose first answer stands (tested no more).
  std::vector<std::vector<double>> before;
  std::map<std::string, std::size_t> firstOf;
  std::set<std::string> standing;
  bool labelled = false;
  auto say = [&](const std::string& line) {
    if (options.restarted) options.restarted(line);
  };
  // Newton again from the state as restarted; the iterations add up.
  auto solveAgain = [&] {
    SolveReport again;
    again.structure = std::move(result.structure);
    again.compiled = result.compiled;
    again.initialisation = std::move(result.initialisation);
    const int before = result.iterations;
    result = detail::Newton(system, options, again);
    result.iterations += before;
  };
  for (int round = 0; result.converged && options.stabilityCheck; ++round) {
    const std::vector<detail::Instability> unstable = detail::UnstableFlashes(system, standing);
    if (unstable.empty()) {
      // The liquids' labels follow the element's rule, whatever the start
      // gave them; Newton settles the relabelled state (the same phases,
      // so at once).
      if (labelled) break;
      labelled = true;
      const std::vector<std::string> relabelled = detail::RelabelLiquids(system);
      if (relabelled.empty()) break;
      for (const std::string& element : relabelled)
        say(element +
            ": its liquids relabelled by its LIQIDMETHOD (liquid 2 the denser, or the "
            "richer in its key components)");
      solveAgain();
      continue;
    }
    const auto replacing = std::find_if(
        unstable.begin(), unstable.end(),
        [&](const detail::Instability& u) { return u.replaces && firstOf.count(u.element) == 0; });
    if (!ordinary && replacing != unstable.end() && round < options.stabilityRestarts) {
      // The user's start led here: the ordinary start's answer is the
      // first, where it converges.
      ordinary = true;
      const std::vector<double> given = state.x;
      const SolveReport givenResult = result;
      detail::Initialise(system, true);
      detail::StartWithinBounds(system);
      say(replacing->Text() + ", a liquid " + replacing->element +
          " cannot hold beside its own; solved again from the ordinary start");
      solveAgain();
      if (!result.converged) {
        const int iterations = result.iterations;
        result = givenResult;
        result.iterations = iterations;
        state.x = given;
        state.dirty = true;
        state.Flush();
      }
      continue;
    }
    before.push_back(state.x);
    // Elements tried in a liquid's place and no stable answer either: the
    // first answer back. The others start again, all at once.
    std::vector<std::string> restoring;
    std::vector<const std::vector<double>*> firsts;
    std::vector<const detail::Instability*> starting;
    for (const detail::Instability& u : unstable) {
      if (const auto first = firstOf.find(u.element); first != firstOf.end()) {
        say("with that liquid in its place, " +
            (u.replaces ? u.Text() + ": the liquids would stand side by side, which " + u.element +
                              " cannot hold"
                        : u.Text()) +
            "; the first answer is kept");
        restoring.push_back(u.element);
        firsts.push_back(&before[first->second]);
        standing.insert(u.element);
      } else if (round < options.stabilityRestarts) {
        starting.push_back(&u);
      } else {
        result.converged = false;
        result.message = u.Text();
        return result;
      }
    }
    if (!restoring.empty()) detail::RestoreFlashes(system, restoring, firsts);
    const std::vector<char> started = detail::RestartFlashes(system, starting);
    const detail::Instability* restarted = nullptr;
    int restarts = 0;
    for (std::size_t k = 0; k < starting.size(); ++k) {
      const detail::Instability& u = *starting[k];
      if (!started[k]) {
        if (!u.replaces) {
          result.converged = false;
          result.message = u.Text();
          return result;
        }
        say(u.element + " cannot start with that liquid in its place; the first answer is kept");
        standing.insert(u.element);
        continue;
      }
      if (u.replaces) firstOf[u.element] = before.size() - 1;
      say(u.Text() + "; started again with it");
      if (restarted == nullptr) restarted = &u;
      ++restarts;
    }
    const bool moved = !restoring.empty() || restarts > 0;
    if (!moved) break;
    solveAgain();
    if (!result.converged && restarted != nullptr)
      result.message =
          "started " + restarted->element + " again with a " + restarted->phase + " of mostly " +
          restarted->mostly +
          (restarts > 1 ? " (and " + Plural(restarts - 1, "other element") + ")" : std::string()) +
          ": " + result.message;
  }
  return result;
}

}  // namespace zebexp
