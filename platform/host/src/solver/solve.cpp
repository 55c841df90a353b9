// Solving a problem: the entry, from the structure's check through Newton
// and the flash settling (settle.cpp) to the verdict's hint.

#include "solver/form_lines.h"
#include "solver/settle.h"
#include "solver/system_state.h"

namespace zebexp {

using detail::HoldTvRoutineToTpState;
using detail::JumpAfterFailure;

namespace {

// What ends the solve before its start: a problem that did not build, a
// failed degrees-of-freedom check, no equation to solve, or a value fixed
// where no state holds it (nothing is solved). True where `report` is the
// verdict.
bool RefusedBeforeStart(Problem& problem, SteadyStateSystem& system, const SolveOptions& options,
                        SolveReport& report) {
  if (!system.Error().empty()) {
    report.message = "the problem did not build: " + system.Error();
    return true;
  }
  report.compiled = system.Compiled();
  report.structure = system.Structure();
  if (options.checked) options.checked(report.structure);
  if (!report.structure.ok()) {
    const std::string text = report.structure.Text();
    report.message = "the degrees-of-freedom check failed: " + text.substr(0, text.find('\n'));
    report.hint = report.structure.underCause;
    return true;
  }
  if (system.EquationCount() == 0) {
    report.nothingToSolve = true;
    report.message = "nothing to solve: the problem registers no equation";
    return true;
  }
  report.message = detail::CrossedBounds(system);
  if (report.message.empty())
    report.message = detail::FixedFractionBeyondReach(problem, system, report.hint);
  if (report.message.empty()) return false;
  report.refusedAtStart = true;
  return true;
}

// The start: the routines' constants, the user's start values kept, the
// initialisation step. An element whose form the start found holds no
// state at what the problem fixes ends the solve there, since no start
// makes one: the residuals at the start are shown (no iteration), the line
// saying why and what to write. True where `result` is the verdict.
bool EndedAtStart(Problem& problem, SteadyStateSystem& system, const SolveOptions& options,
                  SolveReport& report, SolveReport& result) {
  detail::SystemAccess::Of(system).StartRoutineConstants();
  if (problem.StartsGiven()) {
    SystemState& state = detail::SystemAccess::Of(system);
    state.start.assign(state.x.begin(), state.x.begin() + system.UnknownCount());
  }
  if (!options.initialise) return false;
  report.initialisation = detail::Initialise(system);
  if (options.initialised) options.initialised(report.initialisation);
  std::string message, hint;
  if (!detail::TemperatureUnreached(problem, report.initialisation, message, hint)) return false;
  detail::StartWithinBounds(system);
  SolveOptions none = options;
  none.maxIterations = 0;
  result = detail::Newton(system, none, report);
  result.converged = result.limited = false;
  result.message = message;
  result.hint = hint;
  return true;
}

// A converged answer whose start refused an element is no verdict of
// convergence; a failure's line names the first cause found of those the
// hints know (a jump, a form that holds no such state, K-values at their
// bound); a converged answer lists what stands at a bound.
void Conclude(Problem& problem, SteadyStateSystem& system, const SolveOptions& options,
              SolveReport& result) {
  if (result.converged && !result.initialisation.refused.empty()) {
    result.converged = false;
    result.message = result.initialisation.refused;
    result.hint = result.initialisation.refusedHint;
  }
  if (!result.converged && result.hint.empty())
    result.hint = JumpAfterFailure(problem, system, result.message);
  if (!result.converged && result.hint.empty())
    result.hint = detail::VapourFractionFormHint(problem, system, result.initialisation);
  if (!result.converged && result.hint.empty())
    result.hint = detail::KValuesBelowBoundHint(problem, system, options.tolerance);
  if (result.converged) result.held = detail::HeldPastBounds(system, options.tolerance);
}

}  // namespace

SolveReport Solve(Problem& problem, const SolveOptions& options) {
  SolveReport report;
  SteadyStateSystem system(problem);
  if (RefusedBeforeStart(problem, system, options, report)) return report;
  SolveReport result;
  if (EndedAtStart(problem, system, options, report, result)) return result;
  detail::StartWithinBounds(system);
  // A converged answer is a solution only where every flash element's
  // phases are stable (settle.cpp).
  // A given start Newton fails from within its share of the iteration
  // limit: the ordinary start's, with the whole limit (fresh_start.cpp).
  const bool given = detail::StartGiven(system, options, report.compiled);
  result = given ? detail::NewtonFromGiven(system, options, report)
                 : detail::Newton(system, options, report);
  SolveOptions limits = options;
  const bool afresh = given && detail::SolveAfresh(system, limits, result);
  if (afresh) report.initialisation.givenPhases = false;
  if (options.stabilityCheck) {
    detail::SettleFlashes(problem, system, limits, result, afresh);
    if (result.converged) HoldTvRoutineToTpState(problem, system, result);
  }
  Conclude(problem, system, options, result);
  return result;
}

}  // namespace zebexp
