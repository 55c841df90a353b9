// Newton's method.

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

namespace detail {

namespace {

// The most moves to other pieces (MoveToOtherPieces), and the bounds of
// the steps on held sets (SearchOnHeldSets).
constexpr std::size_t kPieceMoves = 25;
constexpr double kHeldGain = 0.81;
constexpr int kIdleHeld = 2;

// Whether a line search found a point that reduces the residuals.
bool Reduced(const LineSearchResult& search) { return search.accepted || search.bestF < search.f0; }

// What one iteration finds on its way from x to the point it takes.
struct Pass {
  int iteration = 0;
  // Small residuals whose Newton step (dx) the settle test solved already.
  bool stepReady = false;
  bool factorsHere = false;  // the factors held are of `derivatives`
  // Where search.trialBest, `trial` holds the best point, `r` its residuals.
  LineSearchResult search;
  // The step judged on the local parameter sets fitted at x (SearchOnHeldSets).
  bool heldSets = false;
  // The rounding the step carries, measured where it stalls (none: empty).
  std::vector<double> rounding;
  // Where it stalls: the run-time condition or truncation the step crosses.
  std::string crossing;

  bool Stalled() const { return !Reduced(search); }
};

// One Newton run over the system's own state: what its iterations carry
// from one to the next, and its steps.
struct NewtonRun {
  NewtonRun(SteadyStateSystem& system, const SolveOptions& options, SolveReport& report, int spent);

  bool StartingPoint();
  bool Iterate(int iteration);
  SolveReport Finish();

  bool Linearise(const Pass& p);
  void TellProgress(const Pass& p);
  bool AtSolution(Pass& p);
  bool AtLimit(const Pass& p);
  bool SolveStep(const Pass& p);
  void TellSingular(const Pass& p);
  std::string Undetermined(const std::vector<detail::SparseLU::Dependency>& dependencies,
                           const std::string& tail);
  void Stretch(double& stretch, double& target);
  void SearchLine(Pass& p);
  void SearchOnHeldSets(Pass& p);
  void MoveToOtherPieces(Pass& p);
  void NameCrossing(Pass& p);
  void TellStall(const Pass& p);
  bool TakeStep(const Pass& p);
  bool EvaluateOnOwnSets(const Pass& p);
  void Advance(const Pass& p);

  SteadyStateSystem& system;
  SystemState& s;
  const CompiledSystem& c;
  const SolveOptions& options;
  SolveReport& report;
  const int spent;
  std::vector<double> x;
  std::vector<double> r, scales, derivatives;
  std::string why;
  double step = 0.0;
  double fraction = 0.0;
  std::string unsettled;
  // The line search keeps no copy of its best point: `r`, whose residuals
  // at x serve no more once the search starts, takes those of each better
  // trial point (rt's place swapped in), and `trial` holds that point while
  // no later one was tried; else it is placed anew from its fraction.
  std::vector<double> dx, trial, rt;
  std::set<std::vector<double>> visited;  // the pieces the step has been taken whole to
  // The shares of the residuals (their root sum of squares after over
  // before) the last three whole steps left; a step of another part, or
  // none, starts them again.
  std::vector<double> rates;
  // The least sum of squares reached so far, and the steps on held sets
  // (SearchOnHeldSets) taken since a step last brought it down to
  // kHeldGain of itself.
  double least = kInfinity;
  int idle = 0;
};

NewtonRun::NewtonRun(SteadyStateSystem& sys, const SolveOptions& opts, SolveReport& rep, int before)
    : system(sys),
      s(detail::SystemAccess::Of(sys)),
      c(s.C()),
      options(opts),
      report(rep),
      spent(before),
      x(sys.Values()),
      scales(c.Rows(), 1.0) {
  // The room of an answer a run before held (TakeAnswer).
  s.TakeAnswer(r, derivatives);
  trial.resize(x.size());
}

// Every way out leaves the variables at the last point taken, and gives
// the factors' storage back: the system is kept, its factors are not.
// The report moves into the result: a copy would hold a second structure
// report (names of every unused variable) at the solve's peak. A
// converged run holds its last evaluation, at that point, for the
// stability check (HoldAnswer).
SolveReport NewtonRun::Finish() {
  c.lu.ReleaseFactors();
  s.SetUnknowns(x.data(), x.size());
  s.Flush();
  if (report.converged) s.HoldAnswer(r, derivatives);
  return std::move(report);
}

// The residuals at the start; false (the report saying why) where they
// cannot be evaluated there.
bool NewtonRun::StartingPoint() {
  if (s.Residuals(r, &why)) return true;
  report.message = "at the starting point: " + why;
  Largest(system, r, scales, options.largest, report);
  return false;
}

// One iteration: the verdicts that end the run at x, else the Newton
// step, the line search along it and the point it reaches. False where
// the run ends (the report says how).
bool NewtonRun::Iterate(int iteration) {
  report.iterations = iteration;
  Pass p;
  p.iteration = iteration;
  if (!Linearise(p) || AtSolution(p) || AtLimit(p) || !SolveStep(p)) return false;
  SearchLine(p);
  SearchOnHeldSets(p);
  MoveToOtherPieces(p);
  if (p.Stalled()) {
    NameCrossing(p);
    TellStall(p);
    return false;
  }
  return TakeStep(p);
}

// The Jacobian at x, and the largest scaled residual; false (the report
// saying why) where a derivative or a residual is not to be had there.
bool NewtonRun::Linearise(const Pass& p) {
  if (!s.Jacobian(derivatives, scales, &why)) {
    report.message = "iteration " + std::to_string(p.iteration) + ": " + why;
    Largest(system, r, scales, options.largest, report);
    return false;
  }
  report.residual = LargestScaled(r, scales);
  if (options.progress) TellProgress(p);
  // A residual that is not finite (a division by zero of a model's own)
  // ends the solve, naming its equation.
  for (std::size_t i = 0; i < r.size(); ++i) {
    if (std::isfinite(r[i])) continue;
    report.message = "the residual of " + system.EquationName(static_cast<int>(i)) +
                     " is not finite (" + Short(r[i]) + ") at iteration " +
                     std::to_string(p.iteration);
    Largest(system, r, scales, options.largest, report);
    return false;
  }
  return true;
}

// The iteration as the progress callback sees it, with the equation of
// the largest scaled residual.
void NewtonRun::TellProgress(const Pass& p) {
  std::size_t held = 0;
  for (std::size_t i = 0; i < r.size(); ++i)
    if (!(std::fabs(r[i]) / scales[i] <= std::fabs(r[held]) / scales[held])) held = i;
  options.progress({p.iteration, report.residual, step, fraction, SumOfSquares(r, scales),
                    r.empty() ? std::string() : system.EquationName(static_cast<int>(held))});
}

// Small residuals are a solution only where the unknowns have settled:
// an equation whose terms are all far below 1 (K - exp(LNK) at K near
// 1e-14) reads small long before it holds. The Newton step there must
// move no unknown by more than the tolerance of max(1, |x|): a larger
// one is taken, and Newton goes on. True where the run ends here.
bool NewtonRun::AtSolution(Pass& p) {
  if (!(report.residual <= options.tolerance)) return false;
  p.stepReady =
      !Settled(system, x, r, derivatives, options.tolerance, dx, p.factorsHere, unsettled);
  if (p.stepReady) return false;
  // Small residuals are not a solution when the equations leave some
  // unknowns free there: the rank check at the point names them.
  std::vector<detail::SparseLU::Dependency> free;
  const bool checked = RankCheck(system, x, r, scales, derivatives, p.factorsHere, dx, trial, free);
  if (!checked) {
    report.message = "a derivative is not finite at the solution (iteration " +
                     std::to_string(p.iteration) + ")";
  } else if (free.empty()) {
    report.converged = true;
  } else {
    report.message = "the residuals vanish but " +
                     Undetermined(free, "the Jacobian is singular there, iteration " +
                                            std::to_string(p.iteration));
  }
  return true;
}

// The iteration limit reached: the run ends, naming an unknown a bound
// holds. True where it is.
bool NewtonRun::AtLimit(const Pass& p) {
  if (p.iteration < options.maxIterations) return false;
  report.limited = true;
  report.message = "no solution within " + Plural(options.maxIterations, "iteration");
  if (spent > 0)
    report.message +=
        " (counted over the whole solve: " + std::to_string(spent) + " before this Newton run)";
  const std::string held = HeldAtBound(system, x, r, derivatives, p.stepReady, dx);
  if (!held.empty()) report.message += ": " + held;
  Largest(system, r, scales, options.largest, report);
  return true;
}

// The Newton step dx, unless the settle test solved it; false where the
// Jacobian cannot be factorised or the step is not finite (TellSingular).
bool NewtonRun::SolveStep(const Pass& p) {
  if (!p.stepReady) {
    dx.resize(r.size());
    for (std::size_t i = 0; i < r.size(); ++i) dx[i] = -r[i];
  }
  why.clear();
  if (p.stepReady || (c.lu.Factorise(derivatives.data(), &why) && c.lu.Solve(dx))) return true;
  TellSingular(p);
  return false;
}

// Why the Newton step cannot be had.
void NewtonRun::TellSingular(const Pass& p) {
  report.message = (why.empty() ? std::string("the Newton step is not finite") : why) +
                   " at iteration " + std::to_string(p.iteration);
  // A singular Jacobian: the rank check names what the equations leave
  // free at this point. Where a flash element's phases stand at one
  // composition they are the cause: named beside an unknown of theirs,
  // in place of another.
  std::vector<detail::SparseLU::Dependency> free;
  std::vector<std::string> elements;
  const std::string alike =
      why == "the Jacobian is singular"
          ? AlikePhases(system,
                        options.initialise || report.initialisation.started > 0 ||
                            !report.initialisation.splits.empty(),
                        report.initialisation.ordinary, elements)
          : std::string();
  std::string told;
  if (why == "the Jacobian is singular" && c.lu.Dependencies(derivatives.data(), &free) &&
      !free.empty())
    told = Undetermined(free, "");
  const bool theirs = std::any_of(elements.begin(), elements.end(), [&](const std::string& e) {
    return told.find(" " + e + ".") != std::string::npos;
  });
  if (!alike.empty() && !theirs) {
    report.hint.clear();
    report.named.clear();
    told = alike;
  } else if (!alike.empty()) {
    told += "; " + alike;
  }
  if (!told.empty()) report.message += ": " + told;
  Largest(system, r, scales, options.largest, report);
}

// What a rank check found: the unknowns the equations leave free and
// the equations that hold them, or what to fix instead (`tail`: what
// the message says between the names and those equations).
std::string NewtonRun::Undetermined(const std::vector<detail::SparseLU::Dependency>& dependencies,
                                    const std::string& tail) {
  const FreeUnknowns told = Tell(s.problem, system, x, dependencies);
  std::string text = "the equations do not determine " + told.names;
  // The others that move with them: named while they are few.
  std::string aside;
  const std::size_t others = told.moving.size();
  if (others > 0)
    aside =
        (others <= 3 ? Joined(told.moving) : Plural(static_cast<int>(others), "other unknown")) +
        (others == 1 ? " moves" : " move") + " with " + (dependencies.size() == 1 ? "it" : "them");
  if (!tail.empty()) aside += (aside.empty() ? "" : "; ") + tail;
  if (!aside.empty()) text += " (" + aside + ")";
  if (told.hint.empty() && !told.equations.empty())
    text += "; they stand in " + Joined(told.equations);
  report.hint = told.hint;
  report.named = told.equations;
  return text;
}

// Newton converges linearly where its Jacobian lacks a dependence the
// residuals have (a local parameter set, fitted anew at each point,
// moves with the compositions its derivatives take as fixed): each
// whole step leaves the share q of the error along the slowest
// direction, so that the steps to come add up to 1 / (1 - q) of this
// one. After three whole steps whose shares agree within 5 % (q from
// 0.2 to 0.995), that much of the step is tried first, and taken where
// it leaves no more than the whole step would (q^2 of the sum of
// squares); else the line search goes on as ever.
void NewtonRun::Stretch(double& stretch, double& target) {
  if (rates.size() != 3) return;
  const auto [lo, hi] = std::minmax_element(rates.begin(), rates.end());
  const double q = rates.back();
  if (*lo >= 0.2 && *hi <= 0.995 && *hi <= 1.05 * *lo) {
    stretch = 1.0 / (1.0 - q);
    target = q * q * SumOfSquares(r, scales);
  }
}

// The line search, within the bounds.
void NewtonRun::SearchLine(Pass& p) {
  double stretch = 0.0, target = 0.0;
  Stretch(stretch, target);
  p.search = LineSearch(s, x, dx, scales, r, rt, trial, stretch, target);
  // A stall: the rounding the step carries is measured (here only, never
  // on every iteration). An unknown that no more than that rounding took
  // past its bound counted as held in the line search, which then judges
  // no contraction: the step ends at that bound instead, and the line
  // search goes on along it once.
  if (!p.Stalled()) return;
  s.SetUnknowns(x.data(), x.size());
  if (s.Residuals(r, nullptr) && StepRounding(c, derivatives, r, dx, p.rounding) &&
      TrimRounding(c, x, p.rounding, dx))
    p.search = LineSearch(s, x, dx, scales, r, rt, trial);
}

// A local parameter set, fitted anew at each trial point, moves with
// the compositions the Jacobian takes as fixed: where that motion
// undoes every part of the step (a liquid far from the composition
// its set was fitted at), the step is judged on the sets fitted at x
// instead, held over the line search, along which it is Newton's step
// of the local models and so reduces their residuals. The point taken
// is then evaluated with its sets fitted there: Newton goes on as a
// substitution of the sets, which settles where they are fitted at
// their own answer, the answer of the rigorous models. Where that
// substitution does not settle (kIdleHeld such steps in a row leave
// the residuals above kHeldGain of the least yet), Newton stalls as
// it would have.
void NewtonRun::SearchOnHeldSets(Pass& p) {
  least = std::min(least, p.search.f0);
  if (!p.Stalled() || idle >= kIdleHeld) return;
  s.SetUnknowns(x.data(), x.size());
  if (s.Hold()) {
    std::vector<double> r0 = r;
    LineSearchResult held = LineSearch(s, x, dx, scales, r, rt, trial);
    if (Reduced(held)) {
      p.search = held;
      p.heldSets = true;
    } else {
      r.swap(r0);
    }
  }
  s.Release();
}

// A piecewise function the step crosses (a truncation, a window, a
// run-time condition) is linearised on the piece the unknowns start
// from, where its value does not follow the step: no fraction of the
// step may reduce the residuals although the Newton step of the piece
// beyond solves them. The step is then taken whole and the equations
// linearised anew on the pieces it reaches, once for each set of
// pieces and at most kPieceMoves times: a set reached before, or one
// move too many (a truncation has pieces without end), ends the solve
// as a stall.
void NewtonRun::MoveToOtherPieces(Pass& p) {
  if (!p.Stalled() || visited.size() > kPieceMoves) return;
  std::vector<double> herePieces, therePieces;
  s.SetUnknowns(x.data(), x.size());
  Pieces(system, herePieces, nullptr);
  for (std::size_t col = 0; col < x.size(); ++col) {
    trial[col] = c.Clip(col, x[col] + dx[col]);
  }
  p.search.trialBest = false;
  s.SetUnknowns(trial.data(), trial.size());
  Pieces(system, therePieces, nullptr);
  visited.insert(herePieces);
  if (therePieces != herePieces && !visited.count(therePieces) && s.Residuals(rt, nullptr)) {
    bool finite = true;
    for (double v : rt) finite = finite && std::isfinite(v);
    if (finite) {
      visited.insert(therePieces);
      p.search.accepted = true;
      r.swap(rt);
      p.search.trialBest = true;
      p.search.bestFraction = 1.0;
    }
  }
  s.SetUnknowns(x.data(), x.size());
}

// A stall where the full step takes another branch of a run-time
// block names the equations the condition switches, or the equation
// whose truncation or comparison it crosses.
void NewtonRun::NameCrossing(Pass& p) {
  std::string& crossing = p.crossing;
  s.SetUnknowns(x.data(), x.size());
  s.Begin(nullptr);
  const std::vector<int> here = s.current;
  for (std::size_t col = 0; col < x.size(); ++col) {
    trial[col] = c.Clip(col, x[col] + dx[col]);
  }
  s.SetUnknowns(trial.data(), trial.size());
  s.Begin(nullptr);
  for (std::size_t row = 0; row < here.size() && crossing.empty(); ++row) {
    if (s.current[row] == here[row]) continue;
    auto name = [&](int id) {
      const QZ_EquationType* e =
          id >= 0 ? c.equations[static_cast<std::size_t>(id)].equation : nullptr;
      return e != nullptr ? s.problem.EquationName(*e) : std::string("no equation");
    };
    crossing = "the step crosses a run-time condition: " + name(here[row]) + " gives way to " +
               name(s.current[row]);
  }
  if (crossing.empty()) {
    std::vector<double> therePieces, herePieces;
    std::vector<int> rows;
    Pieces(system, therePieces, &rows);
    s.SetUnknowns(x.data(), x.size());
    Pieces(system, herePieces, nullptr);
    for (std::size_t k = 0; k < rows.size() && k < herePieces.size() && crossing.empty(); ++k)
      if (herePieces[k] != therePieces[k])
        crossing = "the step crosses a truncation or comparison of " + system.EquationName(rows[k]);
  }
}

// No step along the Newton direction reduces the residuals: the run
// ends at x, saying what holds the step.
void NewtonRun::TellStall(const Pass& p) {
  s.SetUnknowns(x.data(), x.size());
  s.Residuals(r, nullptr);
  report.message = "no step along the Newton direction reduces the residuals (iteration " +
                   std::to_string(p.iteration) + ")";
  // A step that a bound holds names the unknown it holds, where the
  // step needs the far side by more than the rounding it carries (else
  // the bound is not what stops it). Within the tolerance, a step that
  // does not settle may be one along what the equations leave free
  // there: the rank check names it, of the dependencies it finds those
  // along which the equations leave the unknowns free (FreeOnly).
  std::vector<detail::SparseLU::Dependency> free;
  const std::string held = HeldAtBound(system, x, dx, p.rounding);
  if (!held.empty())
    report.message = held + " (iteration " + std::to_string(p.iteration) + ")";
  else if (p.stepReady && c.lu.Dependencies(derivatives.data(), &free) &&
           (FreeOnly(s, x, r, scales, free), !free.empty()))
    report.message = "the residuals vanish but " +
                     Undetermined(free, "the Jacobian is singular there, iteration " +
                                            std::to_string(p.iteration));
  else if (p.stepReady)
    report.message +=
        ": the residuals are small but the unknowns have not settled (" + unsettled + ")";
  if (!p.crossing.empty() && free.empty() && held.empty()) report.message += "; " + p.crossing;
  report.residual = LargestScaled(r, scales);
  if (free.empty()) Largest(system, r, scales, options.largest, report);
}

// The best point found taken as the next x; false (the run ending at x)
// where, reached on held sets, its residuals cannot be evaluated with its
// own.
bool NewtonRun::TakeStep(const Pass& p) {
  if (!p.search.trialBest) PlaceStep(c, x, dx, p.search.bestFraction, trial);
  if (p.heldSets && !EvaluateOnOwnSets(p)) return false;
  Advance(p);
  return true;
}

// The point's residuals with its sets fitted there; false where they
// cannot be evaluated (the run ends at x, as a stall).
bool NewtonRun::EvaluateOnOwnSets(const Pass& p) {
  s.SetUnknowns(trial.data(), trial.size());
  if (s.Residuals(r, nullptr)) return true;
  s.SetUnknowns(x.data(), x.size());
  s.Residuals(r, nullptr);
  report.message = "no step along the Newton direction reduces the residuals (iteration " +
                   std::to_string(p.iteration) + ")";
  Largest(system, r, scales, options.largest, report);
  return false;
}

// The step's record (the least sum of squares, the steps on held sets
// idle, the shares of whole steps), and x moved to the point taken.
void NewtonRun::Advance(const Pass& p) {
  const double f0 = p.search.f0;
  const double reached = SumOfSquares(r, scales);
  if (reached < kHeldGain * least)
    idle = 0;
  else if (p.heldSets)
    ++idle;
  least = std::min(least, reached);
  step = 0.0;
  for (std::size_t col = 0; col < x.size(); ++col)
    step = std::max(step, std::fabs(trial[col] - x[col]) / std::max(1.0, std::fabs(x[col])));
  fraction = p.search.bestFraction;
  if (fraction != 1.0 || !(f0 > 0.0) || p.heldSets)
    rates.clear();
  else
    rates.push_back(std::sqrt(SumOfSquares(r, scales) / f0));
  if (rates.size() > 3) rates.erase(rates.begin());
  x.swap(trial);
  s.SetUnknowns(x.data(), x.size());
}

}  // namespace

SolveReport Newton(SteadyStateSystem& system, const SolveOptions& options, SolveReport& report,
                   int spent) {
  NewtonRun run(system, options, report, spent);
  // The iterations count over the whole solve: `spent` before this run,
  // and the limit bounds them all.
  if (run.StartingPoint())
    for (int iteration = spent; run.Iterate(iteration); ++iteration) {
    }
  return run.Finish();
}

}  // namespace detail

}  // namespace zebexp
