// The unknowns' bounds in a solution: bounds that hold no value refuse the
// solve, the start is brought within them, and a solve that stalls with
// an unknown held at one of them names it.

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>
#include <vector>

#include "solver/flash_members.h"
#include "solver/initialise.h"
#include "solver/steps.h"
#include "solver/system_state.h"

namespace zebexp {

namespace detail {

double SmoothingTolerances::Of(const std::string& owner) {
  if (const auto found = m_of.find(owner); found != m_of.end()) return found->second;
  const double tolerance = Find(owner);
  m_of.emplace(owner, tolerance);
  return tolerance;
}

double SmoothingTolerances::Find(const std::string& owner) {
  auto* basis = dynamic_cast<QZ_VarParam*>(m_problem.Find((owner + ".FLASHBASIS").c_str()));
  if (basis == nullptr || basis->CurrentValue().String() == nullptr ||
      YWValue::CompareCI(basis->CurrentValue().String(), "SmoothEquation") != 0)
    return 0.0;
  if (auto* tol = dynamic_cast<QZ_VarParam*>(m_problem.Find((owner + ".FLASHSMOOTHTOL").c_str()))) {
    const double t = tol->CurrentValue().Real();
    return std::isfinite(t) && t > 0.0 ? t : 0.0;
  }
  // A holder that hands its basis to its flash elements (a stream) holds
  // their phases' copies: the largest tolerance of its elements. The
  // models are sorted by their holders once, when a holder first asks.
  if (!m_indexed) {
    for (QZ_ModelType* model : m_problem.Models()) {
      std::string path = m_problem.PathOf(model);
      const std::string holder = CutPath(path).owner;
      if (!holder.empty() && path.size() > holder.size() + 1)
        m_members[holder].push_back(std::move(path));
    }
    m_indexed = true;
  }
  double largest = 0.0;
  if (const auto found = m_members.find(owner); found != m_members.end())
    for (const std::string& path : found->second) largest = std::max(largest, Of(path));
  return largest;
}

// The smoothed relations hold each phase k at f_k F_k = tol / 4, and the
// equilibrium sums give every phase the same F_k + S_k = C (S_k the sum of
// its fractions). The balance 1 = sum f_k S_k = C - sum f_k F_k then gives
// C = 1 + n tol / 4 with n phases: a phase's sum S_k = C - F_k, and so a
// phase of one component (free water, a pure liquid) holds its fraction
// above 1 by up to n tol / 4, as its factor F_k = C - S_k may lie above 1
// where its sum vanishes. With at most four phases, tol covers both.
double SmoothingTolerances::SlackOf(const QZ_Variable* variable) {
  const double upper = variable->QZ_UPPERValue();
  if (!std::isfinite(upper)) return 0.0;
  // The displaced members: the phases' compositions and factors.
  const MemberPath at = CutPath(m_problem.PathOf(variable));
  if (std::none_of(
          std::begin(flash::kPhases), std::end(flash::kPhases), [&](const flash::Phase* p) {
            return at.member == flash::Name(p->composition) || at.member == flash::Name(p->factor);
          }))
    return 0.0;
  return Of(at.owner);
}

bool SmoothingTolerances::Hold(const Problem& problem, const std::vector<Read>& read) {
  SmoothingTolerances now(problem);
  return std::all_of(read.begin(), read.end(),
                     [&](const Read& r) { return now.Of(r.first) == r.second; });
}

double SmoothingTolerance(const Problem& problem, const std::string& owner) {
  return SmoothingTolerances(problem).Of(owner);
}

double SmoothedSlack(const Problem& problem, const QZ_Variable* variable) {
  return SmoothingTolerances(problem).SlackOf(variable);
}

double PastBound(const CompiledSystem::Bounds& b, double v) {
  if (std::isnan(v)) return v;
  if (!(b.lower <= b.upper)) return 0.0;
  if (v < b.lower) return (b.lower - v) / std::max(1.0, std::fabs(b.lower));
  if (v > b.upper) return (v - b.upper) / std::max(1.0, std::fabs(b.upper));
  return 0.0;
}

std::string CrossedBounds(SteadyStateSystem& system) {
  const CompiledSystem& c = SystemAccess::Of(system).C();
  for (std::size_t col = 0; col < static_cast<std::size_t>(c.n); ++col) {
    const CompiledSystem::Bounds& b = c.BoundsOf(col);
    if (b.lower <= b.upper) continue;
    return system.UnknownName(static_cast<int>(col)) + "'s bounds cross (lower " + Short(b.lower) +
           " above upper " + Short(b.upper) +
           "): no value lies within them; give it a lower bound at most its upper one";
  }
  return {};
}

void StartWithinBounds(SteadyStateSystem& system) {
  SystemState& s = SystemAccess::Of(system);
  const CompiledSystem& c = s.C();
  std::vector<double> x = system.Values();
  bool moved = false;
  for (std::size_t col = 0; col < x.size(); ++col) {
    const double within = c.Clip(col, x[col]);
    moved = moved || within != x[col];
    x[col] = within;
  }
  if (!moved) return;
  s.SetUnknowns(x.data(), x.size());
  s.Flush();
}

bool StepRounding(const CompiledSystem& c, const std::vector<double>& derivatives,
                  const std::vector<double>& r, const std::vector<double>& dx,
                  std::vector<double>& rounding) {
  if (dx.size() != r.size() || derivatives.size() < static_cast<std::size_t>(c.entries)) {
    rounding.clear();
    return false;
  }
  c.lu.Multiply(derivatives.data(), dx, rounding);
  for (std::size_t i = 0; i < rounding.size(); ++i) rounding[i] = -(rounding[i] + r[i]);
  if (!c.lu.Solve(rounding)) {
    rounding.clear();
    return false;
  }
  return true;
}

namespace {

// How far the step dx, refined by `rounding` where that is measured,
// takes the unknown col past its bounds, relative to max(1, |bound|)
// (PastBound), less the rounding that component carries: 64 ulps at
// least, else twice its measured rounding (the refined step is itself
// only as good as the refinement: where the Jacobian is ill-conditioned
// its error may be near the rounding it removed). Positive only for a
// step that needs the far side; `to` takes the value the step reaches.
double PastRounding(const CompiledSystem& c, const std::vector<double>& x,
                    const std::vector<double>& dx, const std::vector<double>& rounding,
                    std::size_t col, double& to) {
  const CompiledSystem::Bounds& b = c.BoundsOf(col);
  const bool measured = rounding.size() == x.size();
  to = x[col] + dx[col];
  const double refined = to + (measured ? rounding[col] : 0.0);
  const double past = PastBound(b, refined);
  if (!(past > 0.0)) return past;
  const double bound = refined < b.lower ? b.lower : b.upper;
  const double carried =
      measured ? std::fabs(rounding[col]) / std::max(1.0, std::fabs(bound)) : 0.0;
  return past - std::max(kRoundingPast, 2.0 * carried);
}

}  // namespace

bool TrimRounding(const CompiledSystem& c, const std::vector<double>& x,
                  const std::vector<double>& rounding, std::vector<double>& dx) {
  if (rounding.size() != x.size() || dx.size() != x.size()) return false;
  bool trimmed = false;
  for (std::size_t col = 0; col < x.size(); ++col) {
    double to = 0.0;
    if (!(PastRounding(c, x, dx, rounding, col, to) <= 0.0) ||
        !(PastBound(c.BoundsOf(col), to) > kRoundingPast))
      continue;
    dx[col] = c.Clip(col, to) - x[col];
    trimmed = true;
  }
  return trimmed;
}

std::string HeldAtBound(SteadyStateSystem& system, const std::vector<double>& x,
                        const std::vector<double>& dx, const std::vector<double>& rounding) {
  const CompiledSystem& c = SystemAccess::Of(system).C();
  std::size_t held = x.size();
  double beyond = 0.0, reached = 0.0;
  for (std::size_t col = 0; col < x.size() && col < dx.size(); ++col) {
    const CompiledSystem::Bounds& b = c.BoundsOf(col);
    if (x[col] != b.lower && x[col] != b.upper) continue;
    double to = 0.0;
    const double past = PastRounding(c, x, dx, rounding, col, to);
    if (past > beyond && (to < b.lower ? x[col] == b.lower : to > b.upper && x[col] == b.upper))
      held = col, beyond = past, reached = to;
  }
  if (held == x.size()) return {};
  const CompiledSystem::Bounds& b = c.BoundsOf(held);
  return "the Newton step takes " + system.UnknownName(static_cast<int>(held)) + " to " +
         Short(reached) +
         (reached < b.lower ? ", below its lower bound " : ", above its upper bound ") +
         Short(x[held]) + ", where it is held";
}

std::string HeldAtBound(SteadyStateSystem& system, const std::vector<double>& x,
                        const std::vector<double>& r, const std::vector<double>& derivatives,
                        bool stepReady, std::vector<double>& dx) {
  const CompiledSystem& c = SystemAccess::Of(system).C();
  if (!stepReady) {
    dx.assign(r.size(), 0.0);
    for (std::size_t i = 0; i < r.size(); ++i) dx[i] = -r[i];
    if (!c.lu.Factorise(derivatives.data(), nullptr) || !c.lu.Solve(dx)) return {};
  }
  std::vector<double> rounding;
  StepRounding(c, derivatives, r, dx, rounding);
  return HeldAtBound(system, x, dx, rounding);
}

std::vector<SolveReport::Held> HeldPastBounds(SteadyStateSystem& system, double tolerance) {
  SystemState& s = SystemAccess::Of(system);
  const CompiledSystem& c = s.C();
  const std::vector<double> x = system.Values();
  // A bound near 0 that stands for 0; 0 itself bounds what the physics
  // does (an amount, a fraction), and a bound of 1 or more is one the
  // tolerance of max(1, |x|) that Newton settles to already holds.
  auto floor = [](double bound) { return bound != 0.0 && std::fabs(bound) < 1.0; };
  std::vector<std::size_t> at;
  for (std::size_t col = 0; col < x.size(); ++col) {
    const CompiledSystem::Bounds& b = c.BoundsOf(col);
    if ((x[col] == b.lower && floor(b.lower)) || (x[col] == b.upper && floor(b.upper)))
      at.push_back(col);
  }
  std::vector<SolveReport::Held> held;
  if (at.empty()) return held;
  std::vector<double> r, scales(c.Rows(), 1.0), derivatives;
  if (!s.Residuals(r, nullptr) || !s.Jacobian(derivatives, scales, nullptr)) return held;
  std::vector<double> dx(r.size());
  for (std::size_t i = 0; i < r.size(); ++i) dx[i] = -r[i];
  const bool solved = c.lu.Factorise(derivatives.data(), nullptr) && c.lu.Solve(dx);
  c.lu.ReleaseFactors();
  if (!solved) return held;
  for (const std::size_t col : at) {
    const CompiledSystem::Bounds& b = c.BoundsOf(col);
    const double to = x[col] + dx[col];
    const bool lower = x[col] == b.lower;
    const double bound = lower ? b.lower : b.upper;
    const double past = lower ? bound - to : to - bound;
    if (!(past > tolerance * std::fabs(bound))) continue;
    held.push_back({system.UnknownName(static_cast<int>(col)), bound, lower});
  }
  return held;
}

}  // namespace detail

}  // namespace zebexp
