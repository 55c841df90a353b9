// The line search of Newton's method.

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

// Whether the part alpha of the Newton step dx from x, within the bounds,
// brings Newton closer to the solution though the sum of squared scaled
// residuals did not fall enough: the correction this iteration's factors
// give at the trial point (residuals rt) is at most 1 - alpha / 4 of the
// Newton step, each unknown measured relative to max(1, |x|). The sum
// weighs each equation by its scale, so that a small move of one fixed
// value (a temperature, scale near its size) that many bilinear equations
// follow (V RHO = 1 in every stream of a chain) rises at the whole step by
// their second-order terms, in proportion to their number, while the point
// reached is all but solved: the halving alone would creep there. A trial
// point held at a bound is not judged so: the step there is no longer
// Newton's. `bar` is scratch (of any size: it takes rt's).
bool Contracts(const detail::SparseLU& lu, const std::vector<double>& x,
               const std::vector<double>& dx, double alpha, const std::vector<double>& rt,
               std::vector<double>& bar) {
  bar.resize(rt.size());
  for (std::size_t i = 0; i < rt.size(); ++i) bar[i] = -rt[i];
  if (!lu.Solve(bar)) return false;
  double correction = 0.0, step = 0.0;
  for (std::size_t col = 0; col < x.size(); ++col) {
    const double size = std::max(1.0, std::fabs(x[col]));
    correction += (bar[col] / size) * (bar[col] / size);
    step += (dx[col] / size) * (dx[col] / size);
  }
  const double limit = 1.0 - 0.25 * alpha;
  return step > 0.0 && correction <= limit * limit * step;
}

// The point at the part alpha of the step, each value within its
// bounds; true when a bound held one.
bool PlaceStep(const CompiledSystem& c, const std::vector<double>& x, const std::vector<double>& dx,
               double alpha, std::vector<double>& trial) {
  bool clipped = false;
  for (std::size_t col = 0; col < x.size(); ++col) {
    const CompiledSystem::Bounds& b = c.BoundsOf(col);
    trial[col] = x[col] + alpha * dx[col];
    if (b.lower <= b.upper && !(trial[col] >= b.lower && trial[col] <= b.upper)) {
      clipped = clipped || !(detail::PastBound(b, trial[col]) <= detail::kRoundingPast);
      trial[col] = c.Clip(col, trial[col]);
    }
  }
  return clipped;
}

// The halving line search from x along dx: the first part of the step
// (1, 1/2, ... 1/1024) that reduces the sum of squared scaled residuals
// enough, or contracts (Contracts), is accepted; else the best seen is
// kept. `r` gets the residuals of the point kept, `trial` the point when
// `trialBest`; `rt` is scratch. A `stretch` (steps.h) is tried first.
LineSearchResult LineSearch(SystemState& s, const std::vector<double>& x,
                            const std::vector<double>& dx, const std::vector<double>& scales,
                            std::vector<double>& r, std::vector<double>& rt,
                            std::vector<double>& trial, double stretch, double target) {
  const CompiledSystem& c = s.C();
  LineSearchResult result;
  const double f0 = result.f0 = SumOfSquares(r, scales);
  double& bestF = result.bestF;
  double& bestFraction = result.bestFraction;
  bool& accepted = result.accepted;
  bool& trialBest = result.trialBest;
  auto place = [&](double alpha) { return PlaceStep(c, x, dx, alpha, trial); };
  if (stretch > 1.0) {
    const bool clipped = place(stretch);
    s.SetUnknowns(trial.data(), trial.size());
    const double f = s.Residuals(rt, nullptr) ? SumOfSquares(rt, scales) : kInfinity;
    if (!clipped && f <= target) {
      accepted = trialBest = true;
      bestF = f;
      bestFraction = stretch;
      r.swap(rt);
      return result;
    }
  }
  for (int k = 0; k <= 10 && !accepted; ++k) {
    const double alpha = std::ldexp(1.0, -k);
    const bool clipped = place(alpha);
    trialBest = false;
    s.SetUnknowns(trial.data(), trial.size());
    const double f = s.Residuals(rt, nullptr) ? SumOfSquares(rt, scales) : kInfinity;
    const bool enough = f <= (1.0 - 2e-4 * alpha) * f0;
    // The contraction is judged in `trial`'s room: the point, evaluated
    // already, is placed anew from its fraction if it stays the best.
    const bool judged = !enough && !clipped && std::isfinite(f);
    if (enough || (judged && Contracts(c.lu, x, dx, alpha, rt, trial))) {
      accepted = true;
    } else if (f < bestF) {
      bestF = f;
    } else {
      continue;
    }
    r.swap(rt);
    trialBest = !judged;
    bestFraction = alpha;
  }
  return result;
}

}  // namespace zebexp
