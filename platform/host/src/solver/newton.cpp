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

SolveReport Newton(SteadyStateSystem& system, const SolveOptions& options, SolveReport& report,
                   int spent) {
  SystemState& s = detail::SystemAccess::Of(system);
  const CompiledSystem& c = s.C();
  std::vector<double> x = system.Values();
  std::vector<double> r, scales(c.Rows(), 1.0), derivatives;
  // The room of an answer a run before held (TakeAnswer).
  s.TakeAnswer(r, derivatives);
  std::string why;
  // Every way out leaves the variables at the last point taken, and gives
  // the factors' storage back: the system is kept, its factors are not.
  // The report moves into the result: a copy would hold a second structure
  // report (names of every unused variable) at the solve's peak. A
  // converged run holds its last evaluation, at that point, for the
  // stability check (HoldAnswer).
  auto end = [&](const std::vector<double>& at) {
    c.lu.ReleaseFactors();
    s.SetUnknowns(at.data(), at.size());
    s.Flush();
    if (report.converged) s.HoldAnswer(r, derivatives);
    return std::move(report);
  };
  if (!s.Residuals(r, &why)) {
    report.message = "at the starting point: " + why;
    Largest(system, r, scales, options.largest, report);
    return end(x);
  }

  // What a rank check found: the unknowns the equations leave free and
  // the equations that hold them, or what to fix instead (`tail`: what
  // the message says between the names and those equations).
  auto undetermined = [&](const std::vector<detail::SparseLU::Dependency>& dependencies,
                          const std::string& tail) {
    const FreeUnknowns told = Tell(s.problem, system, x, dependencies);
    std::string text = "the equations do not determine " + told.names;
    // The others that move with them: named while they are few.
    std::string aside;
    const std::size_t others = told.moving.size();
    if (others > 0)
      aside =
          (others <= 3 ? Joined(told.moving) : Plural(static_cast<int>(others), "other unknown")) +
          (others == 1 ? " moves" : " move") + " with " +
          (dependencies.size() == 1 ? "it" : "them");
    if (!tail.empty()) aside += (aside.empty() ? "" : "; ") + tail;
    if (!aside.empty()) text += " (" + aside + ")";
    if (told.hint.empty() && !told.equations.empty())
      text += "; they stand in " + Joined(told.equations);
    report.hint = told.hint;
    report.named = told.equations;
    return text;
  };
  // Of the dependencies a rank check found where the residuals vanish,
  // those along which the equations leave the unknowns free (FreeOnly).
  auto freeOnly = [&](std::vector<detail::SparseLU::Dependency>& dependencies) {
    FreeOnly(s, x, r, scales, dependencies);
  };
  double step = 0.0;
  double fraction = 0.0;
  std::string unsettled;
  // The line search keeps no copy of its best point: `r`, whose residuals
  // at x serve no more once the search starts, takes those of each better
  // trial point (rt's place swapped in), and `trial` holds that point while
  // no later one was tried; else it is placed anew from its fraction.
  std::vector<double> dx, trial(x.size()), rt;
  std::set<std::vector<double>> visited;  // the pieces the step has been taken whole to
  constexpr std::size_t kPieceMoves = 25;
  // The shares of the residuals (their root sum of squares after over
  // before) the last three whole steps left; a step of another part, or
  // none, starts them again.
  std::vector<double> rates;
  // The least sum of squares reached so far, and the steps on held sets
  // (below) taken since a step last brought it down to kHeldGain of itself.
  double least = kInfinity;
  int idle = 0;
  constexpr double kHeldGain = 0.81;
  constexpr int kIdleHeld = 2;
  // The iterations count over the whole solve: `spent` before this run,
  // and the limit bounds them all.
  for (int iteration = spent;; ++iteration) {
    report.iterations = iteration;
    if (!s.Jacobian(derivatives, scales, &why)) {
      report.message = "iteration " + std::to_string(iteration) + ": " + why;
      Largest(system, r, scales, options.largest, report);
      return end(x);
    }
    report.residual = LargestScaled(r, scales);
    if (options.progress) {
      std::size_t held = 0;
      for (std::size_t i = 0; i < r.size(); ++i)
        if (!(std::fabs(r[i]) / scales[i] <= std::fabs(r[held]) / scales[held])) held = i;
      options.progress({iteration, report.residual, step, fraction, SumOfSquares(r, scales),
                        r.empty() ? std::string() : system.EquationName(static_cast<int>(held))});
    }
    // A residual that is not finite (a division by zero of a model's own)
    // ends the solve, naming its equation.
    for (std::size_t i = 0; i < r.size(); ++i) {
      if (std::isfinite(r[i])) continue;
      report.message = "the residual of " + system.EquationName(static_cast<int>(i)) +
                       " is not finite (" + Short(r[i]) + ") at iteration " +
                       std::to_string(iteration);
      Largest(system, r, scales, options.largest, report);
      return end(x);
    }
    // Small residuals are a solution only where the unknowns have settled:
    // an equation whose terms are all far below 1 (K - exp(LNK) at K near
    // 1e-14) reads small long before it holds. The Newton step there must
    // move no unknown by more than the tolerance of max(1, |x|): a larger
    // one is taken, and Newton goes on.
    bool stepReady = false;
    bool factorsHere = false;  // the factors held are of `derivatives`
    if (report.residual <= options.tolerance)
      stepReady =
          !Settled(system, x, r, derivatives, options.tolerance, dx, factorsHere, unsettled);
    if (report.residual <= options.tolerance && !stepReady) {
      // Small residuals are not a solution when the equations leave some
      // unknowns free there: the rank check at the point names them.
      std::vector<detail::SparseLU::Dependency> free;
      const bool checked =
          RankCheck(system, x, r, scales, derivatives, factorsHere, dx, trial, free);
      if (!checked) {
        report.message = "a derivative is not finite at the solution (iteration " +
                         std::to_string(iteration) + ")";
      } else if (free.empty()) {
        report.converged = true;
      } else {
        report.message = "the residuals vanish but " +
                         undetermined(free, "the Jacobian is singular there, iteration " +
                                                std::to_string(iteration));
      }
      return end(x);
    }
    if (iteration >= options.maxIterations) {
      report.limited = true;
      report.message = "no solution within " + Plural(options.maxIterations, "iteration");
      if (spent > 0)
        report.message +=
            " (counted over the whole solve: " + std::to_string(spent) + " before this Newton run)";
      const std::string held = HeldAtBound(system, x, r, derivatives, stepReady, dx);
      if (!held.empty()) report.message += ": " + held;
      Largest(system, r, scales, options.largest, report);
      return end(x);
    }
    if (!stepReady) {
      dx.resize(r.size());
      for (std::size_t i = 0; i < r.size(); ++i) dx[i] = -r[i];
    }
    why.clear();
    if (!stepReady && (!c.lu.Factorise(derivatives.data(), &why) || !c.lu.Solve(dx))) {
      report.message = (why.empty() ? std::string("the Newton step is not finite") : why) +
                       " at iteration " + std::to_string(iteration);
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
        told = undetermined(free, "");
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
      return end(x);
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
    double stretch = 0.0, target = 0.0;
    if (rates.size() == 3) {
      const auto [lo, hi] = std::minmax_element(rates.begin(), rates.end());
      const double q = rates.back();
      if (*lo >= 0.2 && *hi <= 0.995 && *hi <= 1.05 * *lo) {
        stretch = 1.0 / (1.0 - q);
        target = q * q * SumOfSquares(r, scales);
      }
    }
    // The line search, within the bounds.
    LineSearchResult search = LineSearch(s, x, dx, scales, r, rt, trial, stretch, target);
    // A stall: the rounding the step carries is measured (here only, never
    // on every iteration). An unknown that no more than that rounding took
    // past its bound counted as held in the line search, which then judges
    // no contraction: the step ends at that bound instead, and the line
    // search goes on along it once.
    std::vector<double> rounding;
    if (!search.accepted && !(search.bestF < search.f0)) {
      s.SetUnknowns(x.data(), x.size());
      if (s.Residuals(r, nullptr) && StepRounding(c, derivatives, r, dx, rounding) &&
          TrimRounding(c, x, rounding, dx))
        search = LineSearch(s, x, dx, scales, r, rt, trial);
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
    least = std::min(least, search.f0);
    bool heldSets = false;
    if (!search.accepted && !(search.bestF < search.f0) && idle < kIdleHeld) {
      s.SetUnknowns(x.data(), x.size());
      if (s.Hold()) {
        std::vector<double> r0 = r;
        LineSearchResult held = LineSearch(s, x, dx, scales, r, rt, trial);
        if (held.accepted || held.bestF < held.f0) {
          search = held;
          heldSets = true;
        } else {
          r.swap(r0);
        }
      }
      s.Release();
    }
    const double f0 = search.f0;
    double bestF = search.bestF, bestFraction = search.bestFraction;
    bool accepted = search.accepted;
    bool trialBest = search.trialBest;  // `trial` holds the best point, `r` its residuals
    auto place = [&](double alpha) { return PlaceStep(c, x, dx, alpha, trial); };
    // A piecewise function the step crosses (a truncation, a window, a
    // run-time condition) is linearised on the piece the unknowns start
    // from, where its value does not follow the step: no fraction of the
    // step may reduce the residuals although the Newton step of the piece
    // beyond solves them. The step is then taken whole and the equations
    // linearised anew on the pieces it reaches, once for each set of
    // pieces and at most kPieceMoves times: a set reached before, or one
    // move too many (a truncation has pieces without end), ends the solve
    // as a stall.
    if (!accepted && !(bestF < f0) && visited.size() <= kPieceMoves) {
      std::vector<double> herePieces, therePieces;
      s.SetUnknowns(x.data(), x.size());
      Pieces(system, herePieces, nullptr);
      for (std::size_t col = 0; col < x.size(); ++col) {
        trial[col] = c.Clip(col, x[col] + dx[col]);
      }
      trialBest = false;
      s.SetUnknowns(trial.data(), trial.size());
      Pieces(system, therePieces, nullptr);
      visited.insert(herePieces);
      if (therePieces != herePieces && !visited.count(therePieces) && s.Residuals(rt, nullptr)) {
        bool finite = true;
        for (double v : rt) finite = finite && std::isfinite(v);
        if (finite) {
          visited.insert(therePieces);
          accepted = true;
          r.swap(rt);
          trialBest = true;
          bestFraction = 1.0;
        }
      }
      s.SetUnknowns(x.data(), x.size());
    }
    // A stall where the full step takes another branch of a run-time
    // block names the equations the condition switches, or the equation
    // whose truncation or comparison it crosses.
    std::string crossing;
    if (!accepted && !(bestF < f0)) {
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
            crossing =
                "the step crosses a truncation or comparison of " + system.EquationName(rows[k]);
      }
    }
    if (!accepted && !(bestF < f0)) {
      s.SetUnknowns(x.data(), x.size());
      s.Residuals(r, nullptr);
      report.message = "no step along the Newton direction reduces the residuals (iteration " +
                       std::to_string(iteration) + ")";
      // A step that a bound holds names the unknown it holds, where the
      // step needs the far side by more than the rounding it carries (else
      // the bound is not what stops it). Within the tolerance, a step that
      // does not settle may be one along what the equations leave free
      // there: the rank check names it.
      std::vector<detail::SparseLU::Dependency> free;
      const std::string held = HeldAtBound(system, x, dx, rounding);
      if (!held.empty())
        report.message = held + " (iteration " + std::to_string(iteration) + ")";
      else if (stepReady && c.lu.Dependencies(derivatives.data(), &free) &&
               (freeOnly(free), !free.empty()))
        report.message = "the residuals vanish but " +
                         undetermined(free, "the Jacobian is singular there, iteration " +
                                                std::to_string(iteration));
      else if (stepReady)
        report.message +=
            ": the residuals are small but the unknowns have not settled (" + unsettled + ")";
      if (!crossing.empty() && free.empty() && held.empty()) report.message += "; " + crossing;
      report.residual = LargestScaled(r, scales);
      if (free.empty()) Largest(system, r, scales, options.largest, report);
      return end(x);
    }
    if (!trialBest) place(bestFraction);
    if (heldSets) {
      // The point's residuals with its sets fitted there.
      s.SetUnknowns(trial.data(), trial.size());
      if (!s.Residuals(r, nullptr)) {
        s.SetUnknowns(x.data(), x.size());
        s.Residuals(r, nullptr);
        report.message = "no step along the Newton direction reduces the residuals (iteration " +
                         std::to_string(iteration) + ")";
        Largest(system, r, scales, options.largest, report);
        return end(x);
      }
    }
    const double reached = SumOfSquares(r, scales);
    if (reached < kHeldGain * least)
      idle = 0;
    else if (heldSets)
      ++idle;
    least = std::min(least, reached);
    step = 0.0;
    for (std::size_t col = 0; col < x.size(); ++col)
      step = std::max(step, std::fabs(trial[col] - x[col]) / std::max(1.0, std::fabs(x[col])));
    fraction = bestFraction;
    if (fraction != 1.0 || !(f0 > 0.0) || heldSets)
      rates.clear();
    else
      rates.push_back(std::sqrt(SumOfSquares(r, scales) / f0));
    if (rates.size() > 3) rates.erase(rates.begin());
    x.swap(trial);
    s.SetUnknowns(x.data(), x.size());
  }
}

}  // namespace detail

}  // namespace zebexp
