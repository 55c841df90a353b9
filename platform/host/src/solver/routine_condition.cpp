// A procedure element's condition for a fixed vapour fraction: the T (or
// P) where the phases its flash routine gives meet the row that holds the
// fraction, the house rule's root among the P that hold it, and the state
// of one liquid the TV routine would find at another P (the K-value
// searches: condition_search.cpp).

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "solver/flash_members.h"
#include "solver/flash_split.h"
#include "solver/initialise.h"

namespace zebexp {

using namespace flash;
namespace {

// A procedure element's trial at a T (P) (routineCondition): its phases
// and fractions from the routine, its phase factors from their rows, and
// the extended vapour fraction the row of the fixed VFR (`asked`) reads.
struct RoutineTrial {
  RoutineTrial(InitialiseStep& step, Members& members, int asked, double target)
      : step(step), members(members), asked(asked), target(target) {}

  void TakeSteps();
  bool Extended(double& e);

  InitialiseStep& step;
  Members& members;
  const int asked;
  const double target;
  // The routine's steps first (`routineSteps` of them), then each factor's.
  std::vector<std::pair<std::size_t, int>> steps, fromRoutine;
  std::size_t routineSteps = 0;
};

// Each trial's steps: the phases and fractions from the routine, then
// each phase factor from its row that holds no fraction and no other
// factor (the sum of its phase's fractions).
void RoutineTrial::TakeSteps() {
  SystemState& s = step.s;
  auto isCall = [&](std::size_t r) {
    const int id = s.current[r];
    return id < 0 || step.c.equations[static_cast<std::size_t>(id)].Call() >= 0;
  };
  std::vector<int> fractionColumns;
  for (const Role r : kFractions)
    if (Has(members, r))
      for (int col : Of(members, r).column)
        if (col >= 0) fractionColumns.push_back(col);
  steps = step.routineSteps(members);
  routineSteps = steps.size();
  for (const Role r : kFactors) {
    if (!Has(members, r) || Of(members, r).column.size() != 1) continue;
    const int col = Of(members, r).column[0];
    if (col < 0 || step.known[static_cast<std::size_t>(col)]) continue;
    const std::vector<std::size_t> rows = step.rowsOf(col);
    for (std::size_t row : rows) {
      if (static_cast<int>(row) == asked || isCall(row)) continue;
      s.UnknownsOf(row, step.columns);
      const bool alone = std::none_of(step.columns.begin(), step.columns.end(), [&](int other) {
        if (other == col) return false;
        for (const Role f : kFactors)
          if (Has(members, f) && Of(members, f).column.size() == 1 &&
              Of(members, f).column[0] == other)
            return true;
        return std::find(fractionColumns.begin(), fractionColumns.end(), other) !=
               fractionColumns.end();
      });
      if (alone) {
        steps.emplace_back(row, col);
        break;
      }
    }
  }
  fromRoutine.assign(steps.begin(), steps.begin() + routineSteps);
}

// The extended vapour fraction at the free condition's trial value.
bool RoutineTrial::Extended(double& e) {
  SystemState& s = step.s;
  if (!step.solveSteps(fromRoutine)) return false;
  for (std::size_t k = routineSteps; k < steps.size(); ++k) {
    const auto [row, col] = steps[k];
    // A factor's row is linear in it; at a phase boundary the sum it
    // reads may pass 1 by a rounding, so its value is held within its
    // bounds.
    double f = 0.0, slope = 0.0;
    if (!s.RowAt(row, col, f, slope) || !std::isfinite(f) || !std::isfinite(slope) || slope == 0.0)
      return false;
    const CompiledSystem::Bounds& b = step.c.BoundsOf(static_cast<std::size_t>(col));
    s.Set(col,
          std::min(std::max(s.x[static_cast<std::size_t>(col)] - f / slope, b.lower), b.upper));
  }
  if (!step.askedValue(members, asked, target, e)) return false;
  // A routine whose absent phase has no composition of its own (its
  // factor 0 beyond the boundary) holds VFR at 1 (0) over the whole
  // vapour (liquid) region: the state asked for is that region's edge,
  // the dew (bubble) point, and the search finds the edge (a value within
  // a rounding of the target is on the plateau).
  if (std::fabs(e - target) <= 1e-12 && (target == 0.0 || target == 1.0))
    e = target + (target == 1.0 ? 1e-12 : -1e-12);
  return true;
}

}  // namespace

// An element whose phases a flash routine gives from its T and P (a
// procedure basis) has no relation whose K-values a search could read:
// its T (P) starts where the routine's phases meet the row that holds the
// fixed VFR (VF - VFACTOR + the liquids' factor term, which runs on past
// 0 and 1 through the absent phases' factors, so that it rises with T
// throughout). False where the element has no such routine or row, or no
// trial brackets the target: the values as they were.
bool InitialiseStep::routineCondition(Members& members, const std::string& owner, const Member& u,
                                      bool byT, double target) {
  const int asked = askedRow(members);
  if (asked < 0 || routineRow(Of(members, kVapourFraction).column[0]) < 0) return false;
  RoutineTrial walk(*this, members, asked, target);
  walk.TakeSteps();
  std::vector<std::pair<int, double>> before = {
      {u.column[0], s.x[static_cast<std::size_t>(u.column[0])]}};
  for (const auto& step : walk.steps)
    before.emplace_back(step.second, s.x[static_cast<std::size_t>(step.second)]);
  auto extended = [&](double& e) { return walk.Extended(e); };
  // Its TP flash's fraction may jump past the target and fall back to it
  // (another liquid's answer taking over for a while): the state is where
  // it meets it.
  const bool found =
      searchCondition(u, byT, target, byT ? 10.0 : std::log(2.0), extended, Has(members, kLiquid));
  if (!found) {
    for (const auto& [col, v] : before) {
      s.x[static_cast<std::size_t>(col)] = v;
      s.Touch(col);
    }
    return false;
  }
  // The fraction may be met at other T (P) too, where the routine's
  // liquid is another: the answer stable against every liquid, else the
  // least deep, as the equation bases keep (jump.cpp's SteadiestRootAt).
  const std::size_t col = static_cast<std::size_t>(u.column[0]);
  auto measure = [&](double& e) {
    if (!extended(e)) return false;
    e -= target;
    return true;
  };
  if (byT) {
    const double best = steadiestRoot(members, col, s.x[col], measure);
    put(u, 0, best);
    return true;
  }
  const double best = pressureByRule(members, owner, col, std::log(s.x[col]), target, measure,
                                     "Procedure", "from T and P by its TP flash");
  put(u, 0, std::exp(best));
  return true;
}

double InitialiseStep::pressureByRule(Members& members, const std::string& owner, std::size_t col,
                                      double root, double target,
                                      const std::function<bool(double&)>& measure,
                                      const char* basis, const char* how, double reach) {
  double depth = kNaN;
  double best = steadiestRoot(members, col, root, measure, true, &depth, nullptr, reach);
  // With P free, a liquid the TP flash does not give may hold the
  // fraction at another P, as the TV routine finds it (from the feed and
  // each member pure): where that state is nearer to stable, the
  // routine's TP flash cannot hold it there, and the element is refused.
  double elsewhere = 0.0, elsewhereDepth = 0.0;
  if (depth < -1e-6 && target >= 0.0 && target <= 1.0 &&
      fractionElsewhere(members, col, target, best, elsewhere, elsewhereDepth) &&
      elsewhereDepth > depth + 1e-6 && std::fabs(elsewhere - best) > 1e-6) {
    double e = 0.0;
    s.x[col] = std::exp(elsewhere);
    s.Touch(static_cast<int>(col));
    if (measure(e) && std::fabs(e) <= 1e-8) {
      best = elsewhere;
    } else if (report.refused.empty()) {
      report.refused = owner + ": the state of one liquid at its vapour fraction " + Short(target) +
                       " nearest to stable lies at " + Short(std::exp(elsewhere)) +
                       " bar (a trial liquid at tangent-plane distance " + Short(elsewhereDepth) +
                       "), where its TP flash gives another answer; the TP flash's state at " +
                       Short(std::exp(best)) + " bar is unstable by " + Short(depth);
      report.refusedHint = "take FLASHBASIS \"ProcedureTV\" or \"Equation\" for " + owner +
                           ", which hold that state: FLASHBASIS \"" + basis +
                           "\" gives its phases " + how + ", so it holds only that flash's states";
    }
    double e2 = 0.0;
    s.x[col] = std::exp(best);
    s.Touch(static_cast<int>(col));
    measure(e2);
  }
  return best;
}

namespace {

// The TV routine's walk to a state of one liquid at the element's T with P
// free (fractionElsewhere): the liquid set, P where the split at its
// K-values holds the fraction `target`, and the liquid substituted.
class ElsewhereWalk {
 public:
  ElsewhereWalk(InitialiseStep& step, Members& members, std::size_t pCol, double target,
                const std::vector<double>& zs)
      : step(step),
        s(step.s),
        x(Of(members, kLiquid)),
        k(Of(members, kRatio)),
        y(Of(members, kVapour)),
        pCol(pCol),
        target(target),
        zs(zs),
        nc(x.column.size()),
        ks(nc) {}

  bool Settle(std::vector<double>& w, double& u);
  bool Depth(const std::vector<double>& w, double& u, double& d);

 private:
  void SetLiquid(const std::vector<double>& w);
  bool Balance(double u, double& f);
  bool Pressure(double& u);

  InitialiseStep& step;
  SystemState& s;
  const Member &x, &k, &y;
  const std::size_t pCol;
  const double target;
  const std::vector<double>& zs;
  const std::size_t nc;
  std::vector<double> ks;
};

void ElsewhereWalk::SetLiquid(const std::vector<double>& w) {
  for (std::size_t i = 0; i < nc; ++i)
    if (x.column[i] >= 0) s.Set(x.column[i], std::max(w[i], 1e-12));
  s.Refresh();
}

// The Rachford-Rice sum at ln P `u`, K at the liquid set.
bool ElsewhereWalk::Balance(double u, double& f) {
  s.x[pCol] = std::exp(u);
  s.Touch(static_cast<int>(pCol));
  if (!step.refresh(k)) return false;
  f = 0.0;
  for (std::size_t i = 0; i < nc; ++i) {
    ks[i] = step.value(k, i);
    if (!(ks[i] > 0.0) || !std::isfinite(ks[i])) return false;
    f += zs[i] * (ks[i] - 1.0) / (1.0 + target * (ks[i] - 1.0));
  }
  return std::isfinite(f);
}

// ln P where the sum is 0, from `u`: bracketed by steps of 0.5, then
// narrowed by regula falsi (Illinois) to 1e-13.
bool ElsewhereWalk::Pressure(double& u) {
  double a = u, fa = 0.0;
  if (!Balance(a, fa)) return false;
  double b = a, fb = fa;
  const double dir = fa > 0.0 ? 0.5 : -0.5;  // the sum falls with P
  for (int n = 0; n < 80 && (fb > 0.0) == (fa > 0.0); ++n) {
    a = b;
    fa = fb;
    b += dir;
    if (!Balance(b, fb)) return false;
  }
  if ((fb > 0.0) == (fa > 0.0)) return false;
  int side = 0;
  for (int n = 0; n < 200 && std::fabs(b - a) > 1e-13; ++n) {
    const double c = (a * fb - b * fa) / (fb - fa);
    double fc = 0.0;
    if (!Balance(c, fc)) return false;
    if (fc == 0.0) {
      a = b = c;
      break;
    }
    if ((fc > 0.0) == (fb > 0.0)) {
      b = c;
      fb = fc;
      if (side == -1) fa *= 0.5;
      side = -1;
    } else {
      a = c;
      fa = fc;
      if (side == 1) fb *= 0.5;
      side = 1;
    }
  }
  u = 0.5 * (a + b);
  double f = 0.0;
  return Balance(u, f);
}

// The liquid `w` substituted, P (`u`) found at each pass, until it moves
// by no more than 1e-11; false where it does not settle in 500 passes.
bool ElsewhereWalk::Settle(std::vector<double>& w, double& u) {
  for (int pass = 0; pass < 500; ++pass) {
    SetLiquid(w);
    if (!Pressure(u)) break;
    double sum = 0.0, move = 0.0;
    std::vector<double> next(nc);
    for (std::size_t i = 0; i < nc; ++i) sum += next[i] = zs[i] / (1.0 + target * (ks[i] - 1.0));
    for (std::size_t i = 0; i < nc; ++i) {
      next[i] /= sum;
      move = std::max(move, std::fabs(next[i] - w[i]));
    }
    w = next;
    if (move <= 1e-11) return true;
  }
  return false;
}

// The state of the settled liquid `w`: its liquid, P, and the vapour
// y = K x; `d` the least tangent-plane distance of a trial liquid there.
bool ElsewhereWalk::Depth(const std::vector<double>& w, double& u, double& d) {
  SetLiquid(w);
  if (!Pressure(u)) return false;
  double sum = 0.0;
  for (std::size_t i = 0; i < nc; ++i) sum += ks[i] * w[i];
  for (std::size_t i = 0; i < nc; ++i)
    if (y.column[i] >= 0) s.Set(y.column[i], ks[i] * w[i] / sum);
  s.Refresh();
  d = step.leastDepth(x, k, y, nc);
  return !std::isnan(d);
}

}  // namespace

// The states of one liquid that hold the vapour fraction `target` at the
// element's T, P free (column `pCol`), as the TV routine settles them:
// from the feed, then from each member present pure, the liquid
// substituted until it settles, P at each step where the split at the
// K-values of the element's K-value routine at that liquid holds the
// fraction (Rachford-Rice, falling with ln P). `lnP` and `depth` (the
// least tangent-plane distance of a trial liquid) of the least deep;
// false where none settles. Every value it sets is a trial: the caller
// puts the element's state back.
bool InitialiseStep::fractionElsewhere(Members& members, std::size_t pCol, double target,
                                       double from, double& lnP, double& depth) {
  for (const Role r : {kFeed, kLiquid, kRatio, kVapour})
    if (!Has(members, r)) return false;
  const std::vector<double> zs = normalisedFeed(Of(members, kFeed));
  const std::size_t nc = Of(members, kLiquid).column.size();
  if (zs.size() != nc || Of(members, kRatio).column.size() != nc ||
      Of(members, kVapour).column.size() != nc)
    return false;
  ElsewhereWalk walk(*this, members, pCol, target, zs);
  bool any = false;
  for (std::size_t start = 0; start <= nc; ++start) {
    if (start < nc && !(zs[start] > 0.0)) continue;
    std::vector<double> w(nc, 0.0);
    if (start == nc)
      w = zs;
    else
      w[start] = 1.0;
    double u = from, d = 0.0;
    if (!walk.Settle(w, u) || !walk.Depth(w, u, d)) continue;
    if (!any || d > depth) {
      any = true;
      lnP = u;
      depth = d;
    }
  }
  return any;
}

}  // namespace zebexp
