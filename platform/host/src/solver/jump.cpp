// The one-liquid form's state at a fixed vapour fraction or enthalpy with
// T free: the two-phase TP flash's state whose vapour fraction (enthalpy)
// is the one asked. At one T and P several one-liquid answers meet the
// element's equations (a vapour beside the liquid of either member of a
// mixture that barely mixes, the liquid at the feed); the TP flash chooses
// one of them, and the form's state at a fixed vapour fraction is the
// chosen one that has it. Where a second liquid would form beside its
// answers, the TP flash's choice changes at some T, and its vapour
// fraction (and enthalpy) jumps there: a value inside the jump is held by
// no state of one liquid, only by the forms that hold two.
//
// The TP flash is read through the element's own relation y = K(x) x (the
// K-values its routines give at a trial liquid), as the routines settle
// theirs: from the feed, then from each member present pure, the liquid
// the split at K(x) leaves settled by substitution; the first answer
// stable against every trial phase is chosen, else the first stable
// against the phases a vapour and one liquid can add (a vapour to a
// liquid, a liquid to a vapour), else the one of least Gibbs energy.
//
// The free-water form's state at a fixed vapour fraction with T or P free
// (FreeWaterAt, below) is likewise the one its PT form gives: the split of
// the feed at its K-values into the vapour, the organic liquid and free
// water from the feed without its water, as the PT form starts it. Where
// several states of those phases have the fraction at one T (organic
// liquids rich in toluene or in methanol beside the free water), each
// unstable only against a liquid that would take its organic liquid's
// place, that split tells which one a user fixing T and P gets.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <numeric>
#include <string>
#include <utility>
#include <vector>

#include "solver/flash_answer.h"
#include "solver/flash_members.h"
#include "solver/flash_split.h"
#include "solver/initialise.h"
#include "solver/steps.h"

namespace zebexp {

using namespace flash;

namespace detail {

namespace {

// A trial phase that lowers the Gibbs energy by more than this makes an
// answer unstable, as the routines' own test takes it.
constexpr double kUnstable = 1e-9;

// A variable's column after the system's compilation (its layout keeps
// no index of them): -1 where it is no unknown.
int ColumnOf(InitialiseStep& step, QZ_Variable* v) {
  const void* key = step.problem.Representative(v);
  for (int col = 0; col < step.c.n; ++col)
    if (step.unknownOf(col) == key) return col;
  return -1;
}

// A one-liquid answer of the TP flash at a trial T.
struct Answer {
  double vf = 0.0;
  std::vector<double> x, y, k;
};

// The TP flash of a one-liquid element, over the initialisation step's
// reading of it; every value it sets is a trial, put back by `scope`.
struct TpFlash {
  InitialiseStep& step;
  Members m;
  const Member *t = nullptr, *xs = nullptr, *y = nullptr;
  std::vector<double> zs;
  std::vector<int> phases, foreign;
  std::size_t nc = 0;
  bool kOwn = false;
  // A local form's parameter set (DSID, its routine's output): its column
  // and row, -1 where the element has none.
  int setColumn = -1, setRow = -1;

  TpFlash(InitialiseStep& s, const Members& members, std::string element)
      : step(s), m(members), owner(std::move(element)) {}
  std::string owner;

  // A procedure basis's element, whose routine is the TP flash itself:
  // the rows that give its phases at a trial T.
  std::vector<std::pair<std::size_t, int>> routine;
  const Member* vf = nullptr;

  bool Ready() {
    if (!Has(m, kTemperature) || !Has(m, kLiquid) || !Has(m, kVapour) || !Has(m, kVapourFraction) ||
        Has(m, kLiquid1) || !Has(m, kFeed) || Of(m, kTemperature).column.size() != 1 ||
        Of(m, kVapourFraction).column.size() != 1)
      return false;
    vf = &Of(m, kVapourFraction);
    t = &Of(m, kTemperature);
    // (Not the PH or PV routine, which gives T itself.)
    if (vf->column[0] >= 0 && step.routineRow(vf->column[0]) >= 0 &&
        step.routineRow(t->column[0]) < 0)
      routine = step.routineSteps(m);
    else if (!Has(m, kRatio))
      return false;
    xs = &Of(m, kLiquid);
    y = &Of(m, kVapour);
    zs = step.normalisedFeed(Of(m, kFeed));
    nc = zs.size();
    if (nc < 2 || xs->column.size() != nc || y->column.size() != nc) return false;
    phases = step.phaseColumnsOf(m);
    kOwn = Has(m, kRatio) && Of(m, kRatio).column.size() == nc;
    for (std::size_t i = 0; kOwn && i < nc; ++i)
      kOwn = Of(m, kRatio).column[i] >= 0 && step.routineRow(Of(m, kRatio).column[i]) >= 0;
    foreign = step.foreignOf(m, kVapour);
    if (auto* set = dynamic_cast<QZ_Variable*>(step.problem.Find((owner + ".DSID").c_str()))) {
      setColumn = ColumnOf(step, set);
      setRow = setColumn >= 0 ? step.routineRow(setColumn) : -1;
    }
    return true;
  }

  // The K-values the relation holds with the liquid at w.
  bool Ks(const std::vector<double>& w, std::vector<double>& k) {
    for (std::size_t i = 0; i < nc; ++i) step.trial(*xs, i, std::max(w[i], 1e-12));
    // A local form's set fitted at the trial liquid, so that its K-values
    // are the liquid's own there, as the routine's are.
    if (setRow >= 0 && !step.solveAlone(static_cast<std::size_t>(setRow), setColumn)) return false;
    if (!step.anew(m, kRatio, false)) return false;
    k.assign(nc, 0.0);
    for (std::size_t i = 0; i < nc; ++i) {
      // K as its routine gives it, where it is an unknown of its own (the
      // relation y = K x then holds it alone); else the ratio the relation
      // holds at the trial.
      k[i] = kOwn ? step.value(Of(m, kRatio), i)
                  : step.ratio(y->column[i], xs->column[i], phases, foreign);
      if (!(std::isfinite(k[i]) && k[i] > 0.0)) return false;
    }
    return true;
  }

  // The split at K held at the liquid x, settled by substitution from
  // `start` as the routine settles it (half moves after 50 passes, at most
  // 1000).
  bool Settle(std::vector<double> x, Answer& a) {
    std::vector<double> next(nc);
    for (int pass = 0; pass < 1000; ++pass) {
      if (!Ks(x, a.k)) return false;
      double bubble = 0.0, dew = 0.0;
      for (std::size_t i = 0; i < nc; ++i) {
        bubble += zs[i] * a.k[i];
        dew += zs[i] / a.k[i];
      }
      if (bubble <= 1.0) {
        a.vf = 0.0;
        next = zs;
      } else if (dew <= 1.0) {
        a.vf = 1.0;
        for (std::size_t i = 0; i < nc; ++i) next[i] = zs[i] / a.k[i] / dew;
      } else {
        a.vf = VapourFraction(zs, a.k);
        for (std::size_t i = 0; i < nc; ++i) next[i] = zs[i] / (1.0 + a.vf * (a.k[i] - 1.0));
      }
      double move = 0.0;
      for (std::size_t i = 0; i < nc; ++i) move = std::max(move, std::fabs(next[i] - x[i]));
      if (move <= 1e-12) {
        a.x = next;
        if (!Ks(a.x, a.k)) return false;
        a.y.assign(nc, 0.0);
        double sum = 0.0;
        for (std::size_t i = 0; i < nc; ++i) sum += a.y[i] = a.vf == 1.0 ? zs[i] : a.k[i] * a.x[i];
        for (double& yi : a.y) yi /= sum;
        return true;
      }
      const double share = pass < 50 ? 1.0 : 0.5;
      for (std::size_t i = 0; i < nc; ++i) x[i] += share * (next[i] - x[i]);
    }
    return false;
  }

  // The least tangent-plane distance of a liquid trial against the liquid
  // x (its own test: ln gamma read as ln K, the rest of K a constant of
  // each component); 0 where none goes below.
  // The liquids tested at the trial T and their distances: starts that
  // settle at one answer share its test.
  std::vector<std::pair<std::vector<double>, double>> tested;

  double LiquidDistance(const std::vector<double>& x) {
    for (const auto& [w, tm] : tested) {
      double apart = 0.0;
      for (std::size_t i = 0; i < nc; ++i) apart = std::max(apart, std::fabs(w[i] - x[i]));
      if (apart <= 1e-10) return tm;
    }
    const double tm = LiquidTest(x);
    tested.emplace_back(x, tm);
    return tm;
  }

  double LiquidTest(const std::vector<double>& x) {
    std::vector<double> d(nc, -kInfinity), lnk;
    if (!Ks(x, lnk)) return 0.0;
    for (std::size_t i = 0; i < nc; ++i)
      if (x[i] > 0.0) d[i] = std::log(x[i]) + std::log(lnk[i]);
    const LogActivity lnK = [&](const std::vector<double>& w, std::vector<double>& out) {
      if (!Ks(w, out)) return false;
      for (double& v : out) v = std::log(v);
      return true;
    };
    double lowest = 0.0;
    for (std::size_t k = 0; k < nc; ++k) {
      if (!(x[k] > 0.0)) continue;
      TangentPlaneWalk walk;
      if (!WalkTangentPlane(d, k, lnK, 500, 1e-11, &x, walk)) continue;
      if (std::isfinite(walk.lowest)) lowest = std::min(lowest, walk.lowest);
    }
    return lowest;
  }

  // The least distance a trial reaches against the answer: with `every`
  // a second liquid too, else the phases it can add.
  double Distance(const Answer& a, bool every) {
    const bool both = a.vf > 0.0 && a.vf < 1.0;
    if (both && !every) return 0.0;
    const double liquid = every || a.vf == 1.0 ? LiquidDistance(a.x) : kInfinity;
    if (a.vf == 0.0) {
      double bubble = 0.0;
      for (std::size_t i = 0; i < nc; ++i) bubble += a.x[i] * a.k[i];
      return std::min(liquid, 1.0 - bubble);
    }
    if (both) return liquid;
    double dew = 0.0;
    for (std::size_t i = 0; i < nc; ++i) dew += zs[i] / a.k[i];
    return 1.0 - dew * (1.0 - liquid);
  }

  // The Gibbs energy over R T, less ln P: sum n_i ln f_i / P over the
  // phases (y_i in the vapour, K_i x_i in the liquid).
  double Gibbs(const Answer& a) {
    double g = 0.0;
    for (std::size_t i = 0; i < nc; ++i) {
      if (a.vf > 0.0 && a.y[i] > 0.0) g += a.vf * a.y[i] * std::log(a.y[i]);
      if (a.vf < 1.0 && a.x[i] > 0.0) g += (1.0 - a.vf) * a.x[i] * std::log(a.x[i] * a.k[i]);
    }
    return g;
  }

  // The TP flash's answer at T = `at`.
  bool At(double at, Answer& out) {
    tested.clear();
    step.trial(*t, 0, at);
    if (!routine.empty()) {
      for (const auto& [row, col] : routine)
        if (!step.solveAlone(row, col)) return false;
      out.vf = step.value(*vf, 0);
      out.x.assign(nc, 0.0);
      out.y.assign(nc, 0.0);
      for (std::size_t i = 0; i < nc; ++i) {
        out.x[i] = step.value(*xs, i);
        out.y[i] = step.value(*y, i);
      }
      return std::isfinite(out.vf);
    }
    auto stable = [&](const Answer& a, bool every) { return !(Distance(a, every) < -kUnstable); };
    Answer first;
    const bool settled = Settle(zs, first);
    if (settled && stable(first, true)) {
      out = first;
      return true;
    }
    bool any = settled, found = settled && stable(first, false);
    Answer addable = first, best = first;
    for (std::size_t k = 0; k < nc; ++k) {
      if (!(zs[k] > 0.0)) continue;
      std::vector<double> pure(nc, 0.0);
      pure[k] = 1.0;
      Answer trial;
      if (!Settle(pure, trial)) continue;
      if (stable(trial, true)) {
        out = trial;
        return true;
      }
      if (!found && stable(trial, false)) {
        addable = trial;
        found = true;
      }
      if (!any || Gibbs(trial) < Gibbs(best)) best = trial;
      any = true;
    }
    if (!any) return false;
    out = found ? addable : best;
    return true;
  }

  // The vapour fraction continued past the bubble and dew points (sum z K
  // - 1 below, 2 - sum z / K above), rising with T.
  double Measure(const Answer& a) {
    // The routine's own answer: its vapour fraction, within [0, 1].
    if (!routine.empty() || (a.vf > 0.0 && a.vf < 1.0)) return a.vf;
    double sum = 0.0;
    for (std::size_t i = 0; i < nc; ++i) sum += a.vf == 0.0 ? zs[i] * a.k[i] : zs[i] / a.k[i];
    return a.vf == 0.0 ? sum - 1.0 : 2.0 - sum;
  }
};

// Where f, rising in T with jumps, crosses 0: from `from` (f there
// `at`), outward by steps of `first` (10 K) doubled while f keeps its sign
// (halved past a T where f cannot be evaluated), then by bisection to
// `width` (1e-5 K), the
// bracket's ends `near` (f on `at`'s side) and `far`. A jump is found to
// the same width: the TP flash's answer changes there, and Newton needs
// no finer start. False where no bracket is found.
bool Bisect(const std::function<bool(double, double&)>& f, double from, double at, double lower,
            double upper, double& near, double& far, double first = 10.0, double width = 1e-5) {
  const bool up = at < 0.0;
  double inner = from, outer = from, step = first, fo = at;
  for (int k = 0; k < 60; ++k) {
    const double next = up ? std::min(inner + step, upper) : std::max(inner - step, lower);
    double fn = 0.0;
    if (!f(next, fn)) {
      step *= 0.5;
      if (step < 1e-4 * first) return false;
      continue;
    }
    if ((fn >= 0.0) == up) {
      outer = next;
      fo = fn;
      break;
    }
    inner = next;
    if (next == (up ? upper : lower)) return false;
    step *= 2.0;
  }
  if ((fo >= 0.0) != up) return false;
  // f(inner) on the near side, f(outer) on the far one.
  while (std::fabs(outer - inner) > width) {
    const double mid = 0.5 * (inner + outer);
    double fm = 0.0;
    if (!f(mid, fm)) return false;
    if ((fm >= 0.0) == up)
      outer = mid;
    else
      inner = mid;
  }
  near = inner;
  far = outer;
  return true;
}

}  // namespace

OneLiquidState OneLiquidAt(SteadyStateSystem& system, const std::string& element,
                           const std::string& asked, bool enthalpy) {
  OneLiquidState found;
  InitialiseStep step(system);
  step.ReadLayout();
  const auto it = step.elements().find(element);
  if (it == step.elements().end()) return found;
  Members members = it->second;
  const bool fraction = !enthalpy;
  auto* given = dynamic_cast<QZ_Variable*>(step.problem.Find(asked.c_str()));
  if (given == nullptr) return found;
  const int askedCol = ColumnOf(step, given);
  double target = askedCol >= 0 ? step.s.x[static_cast<std::size_t>(askedCol)] : given->v();
  if (!std::isfinite(target) || (fraction && !(target >= 0.0 && target <= 1.0))) return found;
  // The enthalpy: the phases' by their routines.
  auto variable = [&](const char* name) {
    return dynamic_cast<QZ_Variable*>(step.problem.Find((element + "." + name).c_str()));
  };
  QZ_Variable* hv = variable("HV");
  QZ_Variable* hl = variable("HL");
  int phaseH[2] = {-1, -1};
  if (enthalpy) {
    if (hv == nullptr || hl == nullptr) return found;
    phaseH[0] = ColumnOf(step, hv);
    phaseH[1] = ColumnOf(step, hl);
    if (phaseH[0] < 0 || phaseH[1] < 0 || step.routineRow(phaseH[0]) < 0 ||
        step.routineRow(phaseH[1]) < 0)
      return found;
  }
  TpFlash flash(step, members, element);
  step.known.assign(step.known.size(), 0);
  step.given.assign(step.given.size(), 0);
  step.user.assign(step.user.size(), 0);
  if (!flash.Ready()) return found;
  const std::size_t tCol = static_cast<std::size_t>(flash.t->column[0]);
  const double from = step.s.x[tCol];
  const CompiledSystem::Bounds& b = step.c.BoundsOf(tCol);
  found.enthalpy = !fraction;
  found.what = asked;
  found.target = target;
  found.from = from;
  found.asked = fraction ? step.value(Of(members, kVapourFraction), 0) : target;
  TrialScope scope(step.s);
  Answer a;
  auto valueOf = [&](const Answer& at, double& e) {
    if (fraction) {
      e = flash.Measure(at);
      return true;
    }
    // VF HV + (1 - VF) HL at the answer's phases.
    for (std::size_t i = 0; i < flash.nc; ++i) {
      step.trial(*flash.xs, i, at.x[i]);
      step.trial(*flash.y, i, at.y[i]);
    }
    step.s.Flush();
    e = 0.0;
    const double w[2] = {at.vf, 1.0 - at.vf};
    for (int p = 0; p < 2; ++p) {
      if (w[p] == 0.0) continue;
      if (!step.solveAlone(static_cast<std::size_t>(step.routineRow(phaseH[p])), phaseH[p]))
        return false;
      e += w[p] * step.s.x[static_cast<std::size_t>(phaseH[p])];
    }
    return std::isfinite(e);
  };
  auto measure = [&](double at, double& f) {
    double e = 0.0;
    if (!flash.At(at, a) || !valueOf(a, e)) return false;
    f = e - target;
    return std::isfinite(f);
  };
  const double tolerance = fraction ? 1e-8 : 1e-9 * std::max(1.0, std::fabs(target));
  // Where the phases' enthalpies come from a routine that gives the
  // phases, and the TP flash is not that routine but read through the
  // K-values (ProcedureTV's routine, from T and the vapour fraction), they
  // are that routine's phases', not a trial's: the TP flash's enthalpy is
  // read nowhere, and the answer's own T alone is compared, by its vapour
  // fraction.
  auto callOf = [&](int col) {
    const int row = col >= 0 ? step.routineRow(col) : -1;
    const int id = row >= 0 ? step.s.current[static_cast<std::size_t>(row)] : -1;
    return id >= 0 ? step.c.equations[static_cast<std::size_t>(id)].Call() : -1;
  };
  if (enthalpy && flash.routine.empty() && callOf(phaseH[0]) >= 0 &&
      callOf(phaseH[0]) == callOf(flash.y->column[0])) {
    if (!flash.At(from, a)) return found;
    found.searched = true;
    found.here = a.vf;
    found.at = from;
    found.holds = std::fabs(a.vf - step.value(Of(members, kVapourFraction), 0)) <= 1e-6;
    return found;
  }
  // The answer's own T first: where the TP flash's state there is the
  // answer's, it stands.
  double here = 0.0;
  if (!measure(from, here)) return found;
  found.searched = true;
  found.here = a.vf;
  if (std::fabs(here) <= 1e3 * tolerance &&
      std::fabs(a.vf - step.value(Of(members, kVapourFraction), 0)) <= 1e-6) {
    found.holds = true;
    found.at = from;
    return found;
  }
  double inner = 0.0, outer = 0.0;
  if (!Bisect(measure, from, here, b.lower, b.upper, inner, outer)) {
    found.searched = false;
    return found;
  }
  // The values at the bracket's two ends, 1e-5 K apart: a jump where
  // they differ by more than the T between them could move them.
  double fi = 0.0, fo = 0.0;
  Answer atInner;
  if (!measure(inner, fi)) {
    found.searched = false;
    return found;
  }
  atInner = a;
  if (!measure(outer, fo)) {
    found.searched = false;
    return found;
  }
  if (std::fabs(fo - fi) <= (fraction ? 1e-4 : 1e-7)) {
    const bool near = std::fabs(fi) < std::fabs(fo);
    const Answer& at = near ? atInner : a;
    found.at = near ? inner : outer;
    found.elsewhere = true;
    found.vf = at.vf;
    found.x = at.x;
    found.y = at.y;
    return found;
  }
  // A jump: the values on its two sides.
  found.at = 0.5 * (inner + outer);
  found.jump = true;
  found.below = (inner < outer ? fi : fo) + target;
  found.above = (inner < outer ? fo : fi) + target;
  if (fraction) {
    found.below = std::clamp(found.below, 0.0, 1.0);
    found.above = std::clamp(found.above, 0.0, 1.0);
  }
  return found;
}

namespace {

// The free-water form's PT split at the current T and P, as the
// initialisation splits its PT form (VapourBesideFreeWater): the vapour,
// the organic liquid and free water from the feed without its water;
// where free water has no room there (water boils, the organic liquid
// would take more than half water, or the feed's water all fits in the
// other phases) the vapour and the organic liquid alone, from the feed.
// With `alone`, that split of the vapour and one liquid whatever room free
// water has (the state the PT form's stability check may restart into).
struct FreeWaterSplitAt {
  double vf = 0.0, lf1 = 0.0, lf2 = 0.0;
  std::vector<double> x1, x2, y;
};

// `dryFirst`: the vapour and the organic liquid settled from the feed
// without its water first, as the PT form starts its liquid 1, where the
// two split there (else from the feed, as the initialisation starts it).
bool SplitFreeWaterHere(InitialiseStep& step, Members& m, const std::vector<double>& zs,
                        std::size_t water, FreeWaterSplitAt& out, bool alone = false,
                        bool dryFirst = false) {
  const std::size_t nc = zs.size();
  const Member& x1 = Of(m, kLiquid1);
  const Member& y = Of(m, kVapour);
  const Member& k1 = Of(m, kRatio1);
  const Member& k1w = Of(m, kWaterRatio1);
  const Member& k2w = Of(m, kWaterRatio2);
  const double organic = 1.0 - zs[water];
  out.x1.assign(nc, 0.0);
  out.x2.assign(nc, 0.0);
  // The vapour and the organic liquid alone, the water's K over the liquid
  // K1W, the K-values anew at each split's liquid until it settles.
  std::vector<double> ks(nc, 1.0), xs = zs, ys = zs;
  double v = 0.5;
  auto resplit = [&](const std::vector<double>& from) {
    xs = from;
    ys = zs;
    for (int pass = 0; pass < 100; ++pass) {
      const double sum = std::accumulate(xs.begin(), xs.end(), 0.0);
      for (std::size_t i = 0; i < nc; ++i) {
        step.put(x1, i, sum > 0.0 ? xs[i] / sum : zs[i]);
        step.put(y, i, ys[i]);
      }
      if (!step.refit(m) || !step.refresh(k1) || !step.refresh(k1w) || !step.refresh(k2w))
        return false;
      for (std::size_t i = 0; i < nc; ++i) {
        ks[i] = i == water ? step.value(k1w, 0) : step.value(k1, i);
        if (!(std::isfinite(ks[i]) && ks[i] > 0.0)) return false;
      }
      if (Resplit(zs, ks, v, xs, ys, true) <= 1e-12) return true;
    }
    return true;
  };
  std::vector<double> dry(nc, 0.0);
  for (std::size_t i = 0; i < nc; ++i) dry[i] = organic > 0.0 && i != water ? zs[i] / organic : 0.0;
  InitialiseStep::FreeWaterSplit fw;
  if (!alone && organic > 0.0 && step.freeWaterSplit(m, zs, water, 1000, fw) && !fw.capped &&
      step.value(k1w, 0) > step.value(k2w, 0)) {
    out.vf = fw.psi * organic / (1.0 - fw.kw);
    out.lf1 = (1.0 - fw.psi) * organic / (1.0 - fw.x1w);
    if (out.vf + out.lf1 <= 1.0 + 1e-12) {
      for (std::size_t i = 0; i < nc; ++i)
        out.x1[i] = i == water ? fw.x1w : (1.0 - fw.x1w) * fw.dry[i];
      out.x2[water] = 1.0;
      out.y = fw.y;
      out.lf2 = std::max(0.0, 1.0 - out.vf - out.lf1);
      // Where a liquid would form beside this split while the vapour and
      // one liquid settled from the feed stand without free water
      // (standsWithoutFreeWater), the PT form's stability check leaves
      // this split for that state, which a user fixing T and P gets.
      v = 0.5;
      if (!resplit(zs) || !(v > 0.0 && v < 1.0)) return true;
      const std::vector<double> dryX = xs, dryY = ys;
      const double dryV = v, dryKw = step.value(k2w, 0);
      if (!step.standsWithoutFreeWater(m, x1, k1, y, dryX, dryY, water, dryKw) ||
          !(step.depthWith(m, x1, k1, y, out.x1, out.y, water) < -1e-6))
        return true;
      out.vf = dryV;
      out.lf1 = 1.0 - dryV;
      out.lf2 = 0.0;
      out.x1 = dryX;
      out.y = dryY;
      std::fill(out.x2.begin(), out.x2.end(), 0.0);
      out.x2[water] = dryY[water] / dryKw;
      return true;
    }
  }
  const bool fromDry = dryFirst && organic > 0.0 && resplit(dry) && v > 0.0 && v < 1.0;
  if (!fromDry) {
    v = 0.5;
    if (!resplit(zs)) return false;
    if (v >= 1.0 && organic > 0.0 && !resplit(dry)) return false;
  }
  const double kw = step.value(k2w, 0);
  if (!(kw > 0.0)) return false;
  out.vf = v;
  out.lf1 = 1.0 - v;
  out.lf2 = 0.0;
  out.x1 = xs;
  out.y = ys;
  out.x2[water] = ys[water] / kw;
  return std::isfinite(out.vf);
}

// A free-water element's answer as it stands: its feed, the free water's
// component (the one X2 holds) and its phases.
struct FreeWaterHere {
  Members m;
  std::vector<double> zs, x1, y;
  std::size_t water = 0;
  double vf = 0.0, lf2 = 0.0;
};

bool ReadFreeWaterHere(InitialiseStep& step, const std::string& element, FreeWaterHere& here) {
  const auto it = step.elements().find(element);
  if (it == step.elements().end()) return false;
  Members& m = here.m;
  m = it->second;
  for (const Role r : {kFeed, kTemperature, kPressure, kVapourFraction, kVapour, kLiquid1, kLiquid2,
                       kLiquid1Fraction, kLiquid2Fraction, kRatio1, kWaterRatio1, kWaterRatio2})
    if (!Has(m, r)) return false;
  here.zs = step.normalisedFeed(Of(m, kFeed));
  const std::size_t nc = here.zs.size();
  const Member& x2 = Of(m, kLiquid2);
  if (nc < 2 || x2.column.size() != nc || Of(m, kLiquid1).column.size() != nc ||
      Of(m, kVapour).column.size() != nc)
    return false;
  here.water = 0;
  for (std::size_t i = 1; i < nc; ++i)
    if (step.value(x2, i) > step.value(x2, here.water)) here.water = i;
  if (!(here.zs[here.water] > 0.0)) return false;
  here.vf = step.value(Of(m, kVapourFraction), 0);
  here.lf2 = step.value(Of(m, kLiquid2Fraction), 0);
  here.x1.assign(nc, 0.0);
  here.y.assign(nc, 0.0);
  for (std::size_t i = 0; i < nc; ++i) {
    here.x1[i] = step.value(Of(m, kLiquid1), i);
    here.y[i] = step.value(Of(m, kVapour), i);
  }
  return true;
}

// Whether the answer's phases are the split's: the same compositions, free
// water present in both or in neither (near a fold of the split's branch
// the fractions move fast with the condition and the split settles them
// only so far).
bool SamePhases(const FreeWaterSplitAt& split, const FreeWaterHere& here) {
  double apart = 0.0;
  for (std::size_t i = 0; i < here.zs.size(); ++i)
    apart =
        std::max({apart, std::fabs(split.x1[i] - here.x1[i]), std::fabs(split.y[i] - here.y[i])});
  return apart <= 1e-3 && (split.lf2 > 1e-9) == (here.lf2 > 1e-9) &&
         (split.vf > 1e-9) == (here.vf > 1e-9);
}

}  // namespace

int FreeWaterSplitHolds(SteadyStateSystem& system, const std::string& element) {
  InitialiseStep step(system);
  step.ReadLayout();
  FreeWaterHere here;
  if (!ReadFreeWaterHere(step, element, here)) return -1;
  step.known.assign(step.known.size(), 0);
  step.given.assign(step.given.size(), 0);
  step.user.assign(step.user.size(), 0);
  TrialScope scope(step.s);
  FreeWaterSplitAt split;
  if (!SplitFreeWaterHere(step, here.m, here.zs, here.water, split, false, true)) return -1;
  return SamePhases(split, here) ? 1 : 0;
}

FreeWaterState FreeWaterAt(SteadyStateSystem& system, const std::string& element,
                           const std::string& asked, bool byT, bool enthalpy, bool answer) {
  FreeWaterState found;
  found.byT = byT;
  found.enthalpy = enthalpy;
  InitialiseStep step(system);
  step.ReadLayout();
  FreeWaterHere here;
  if (!ReadFreeWaterHere(step, element, here)) return found;
  Members& m = here.m;
  const Member& cond = Of(m, byT ? kTemperature : kPressure);
  if (cond.column.size() != 1 || cond.column[0] < 0) return found;
  auto* given = dynamic_cast<QZ_Variable*>(step.problem.Find(asked.c_str()));
  if (given == nullptr) return found;
  const int askedCol = ColumnOf(step, given);
  const double target = askedCol >= 0 ? step.s.x[static_cast<std::size_t>(askedCol)] : given->v();
  // Within 0 to 1: at its ends the split's fraction stands at 0 (1) over
  // a range of T, and the bubble (dew) point is the form's own search.
  if (!std::isfinite(target) || (!enthalpy && !(target > 0.0 && target < 1.0))) return found;
  // The phases' enthalpies by their routines: the vapour's, the organic
  // liquid's and the free water's.
  int phaseH[3] = {-1, -1, -1};
  if (enthalpy) {
    const char* names[] = {"HV", "HL1", "HL2"};
    for (int p = 0; p < 3; ++p) {
      auto* h = dynamic_cast<QZ_Variable*>(step.problem.Find((element + "." + names[p]).c_str()));
      phaseH[p] = h != nullptr ? ColumnOf(step, h) : -1;
      if (phaseH[p] < 0 || step.routineRow(phaseH[p]) < 0) return found;
    }
  }
  const std::vector<double>& zs = here.zs;
  const std::size_t water = here.water;
  const double vfHere = here.vf;
  const double lf2Here = here.lf2;
  step.known.assign(step.known.size(), 0);
  step.given.assign(step.given.size(), 0);
  step.user.assign(step.user.size(), 0);
  const std::size_t col = static_cast<std::size_t>(cond.column[0]);
  const double from = step.s.x[col];
  if (!(std::isfinite(from) && (byT || from > 0.0))) return found;
  const CompiledSystem::Bounds& b = step.c.BoundsOf(col);
  found.target = target;
  found.what = asked;
  found.from = from;
  TrialScope scope(step.s);
  // The search runs in T, or in -ln P (the vapour fraction rising in
  // both).
  auto condition = [&](double u) { return byT ? u : std::exp(-u); };
  FreeWaterSplitAt split;
  // The split's enthalpy: its phases as trial values, each phase's
  // routine solved alone.
  double value = 0.0;
  auto measure = [&](double u, double& f) {
    step.trial(cond, 0, condition(u));
    if (!SplitFreeWaterHere(step, m, zs, water, split)) return false;
    value = split.vf;
    if (enthalpy) {
      for (std::size_t i = 0; i < zs.size(); ++i) {
        step.trial(Of(m, kVapour), i, split.y[i]);
        step.trial(Of(m, kLiquid1), i, split.x1[i]);
        step.trial(Of(m, kLiquid2), i, split.x2[i]);
      }
      step.s.Flush();
      const double w[3] = {split.vf, split.lf1, split.lf2};
      value = 0.0;
      for (int p = 0; p < 3; ++p) {
        if (w[p] == 0.0) continue;
        if (!step.solveAlone(static_cast<std::size_t>(step.routineRow(phaseH[p])), phaseH[p]))
          return false;
        value += w[p] * step.s.x[static_cast<std::size_t>(phaseH[p])];
      }
    }
    f = value - target;
    return std::isfinite(f);
  };
  const double u0 = byT ? from : -std::log(from);
  double off = 0.0;
  if (!measure(u0, off)) return found;
  found.searched = true;
  found.here = value;
  // The answer is the split's state where its fractions are, or where its
  // phases are the split's (and, asked an enthalpy, it meets it).
  if (answer && (enthalpy ? std::fabs(off) <= 1e-5 && std::fabs(split.lf2 - lf2Here) <= 1e-4 &&
                                std::fabs(split.vf - vfHere) <= 1e-4
                          : (std::fabs(off) <= 1e-5 && std::fabs(split.lf2 - lf2Here) <= 1e-5 &&
                             std::fabs(vfHere - target) <= 1e-5) ||
                                SamePhases(split, here))) {
    found.holds = true;
    found.at = from;
    return found;
  }
  // Asked an enthalpy, the answer may be another state the PT form meets
  // it at, the split at this T being no steadier (deeper unstable against
  // a liquid that would take its liquid's place, where the PT form keeps
  // the answer's own liquid): the answer stands, as its routine keeps it.
  if (answer && enthalpy) {
    const Member& x1 = Of(m, kLiquid1);
    const Member& k1 = Of(m, kRatio1);
    const Member& y = Of(m, kVapour);
    const double splitDepth = std::min(step.depthWith(m, x1, k1, y, split.x1, split.y, water), 0.0);
    const double answerDepth = std::min(step.depthWith(m, x1, k1, y, here.x1, here.y, water), 0.0);
    if (!(splitDepth > answerDepth + 1e-6)) {
      found.holds = true;
      found.at = from;
      return found;
    }
  }
  const double lower = byT ? b.lower : -std::log(std::max(b.upper, 1e-300));
  const double upper = byT ? b.upper : -std::log(std::max(b.lower, 1e-12));
  double inner = 0.0, outer = 0.0;
  if (!Bisect(measure, u0, off, lower, upper, inner, outer, byT ? 1.0 : 0.01, byT ? 1e-6 : 1e-9)) {
    found.searched = false;
    return found;
  }
  double fi = 0.0, fo = 0.0;
  FreeWaterSplitAt atInner;
  if (!measure(inner, fi)) {
    found.searched = false;
    return found;
  }
  atInner = split;
  if (!measure(outer, fo)) {
    found.searched = false;
    return found;
  }
  // A jump where the bracket's ends, a hair apart, differ by more than a
  // fold's steep stretch leaves between them (where the split settles
  // slowly, some thousandths of the fraction: of a latent heat of some
  // 0.03 GJ/kmol, some 1e-4).
  if (std::fabs(fo - fi) <= (enthalpy ? 1e-3 : 0.05)) {
    const bool near = std::fabs(fi) < std::fabs(fo);
    const FreeWaterSplitAt& at = near ? atInner : split;
    found.at = condition(near ? inner : outer);
    found.elsewhere = true;
    found.vf = at.vf;
    found.lf1 = at.lf1;
    found.lf2 = at.lf2;
    found.x1 = at.x1;
    found.x2 = at.x2;
    found.y = at.y;
    return found;
  }
  // A jump: the fractions on its two sides, lower T (higher P) first.
  found.at = condition(0.5 * (inner + outer));
  // An answer at the jump itself is the PT form's state there: the phases
  // of its two sides in the amounts that meet the fraction (a binary's
  // three phases at one T, a bubble point beside free water), as the
  // routines take it. An enthalpy inside the jump is met so only by a
  // binary's three phases: with more members no amounts of the two sides'
  // phases both balance the feed and meet it (the routines' finding).
  const int members =
      static_cast<int>(std::count_if(zs.begin(), zs.end(), [](double z) { return z > 0.0; }));
  if (answer && (!enthalpy || members <= 2) &&
      std::fabs(u0 - 0.5 * (inner + outer)) <= (byT ? 1e-4 : 1e-7)) {
    found.holds = true;
    found.at = from;
    return found;
  }
  // A binary's enthalpy inside the jump has its state there, the three
  // phases in the amounts that meet it: no jump past it.
  if (enthalpy && members <= 2) return found;
  found.jump = true;
  const bool innerLow = byT ? inner < outer : inner > outer;
  found.below = (innerLow ? fi : fo) + target;
  found.above = (innerLow ? fo : fi) + target;
  if (!enthalpy) {
    found.below = std::clamp(found.below, 0.0, 1.0);
    found.above = std::clamp(found.above, 0.0, 1.0);
  }
  return found;
}

RootChoice SteadiestRootAt(SteadyStateSystem& system, const std::string& element,
                           const std::string& asked, bool enthalpy, double answerDepth) {
  RootChoice found;
  found.enthalpy = enthalpy;
  found.what = asked;
  InitialiseStep step(system);
  step.ReadLayout();
  const auto it = step.elements().find(element);
  if (it == step.elements().end()) return found;
  Members m = it->second;
  const bool freeWater = Has(m, kWaterRatio2);
  if (freeWater) {
    for (const Role r : {kFeed, kTemperature, kVapourFraction, kVapour, kLiquid1, kLiquid2,
                         kLiquid1Fraction, kLiquid2Fraction, kRatio1, kWaterRatio1})
      if (!Has(m, r)) return found;
  } else if (Has(m, kLiquid1) || !Has(m, kLiquid) || !Has(m, kRatio)) {
    return found;
  }
  const Member& t = Of(m, kTemperature);
  if (t.column.size() != 1 || t.column[0] < 0) return found;
  auto* given = dynamic_cast<QZ_Variable*>(step.problem.Find(asked.c_str()));
  if (given == nullptr) return found;
  const int askedCol = ColumnOf(step, given);
  const double target = askedCol >= 0 ? step.s.x[static_cast<std::size_t>(askedCol)] : given->v();
  // Within 0 to 1: at its ends the fraction stands at 0 (1) over a range
  // of T, the bubble (dew) point the form's own search.
  if (!std::isfinite(target) || (!enthalpy && !(target > 0.0 && target < 1.0))) return found;
  found.target = target;
  // The phases' enthalpies by their routines: the vapour's, liquid 1's
  // (the one liquid's) and the free water's.
  int phaseH[3] = {-1, -1, -1};
  if (enthalpy) {
    const char* names[] = {"HV", freeWater ? "HL1" : "HL", freeWater ? "HL2" : nullptr};
    for (int p = 0; p < 3; ++p) {
      if (names[p] == nullptr) continue;
      auto* h = dynamic_cast<QZ_Variable*>(step.problem.Find((element + "." + names[p]).c_str()));
      phaseH[p] = h != nullptr ? ColumnOf(step, h) : -1;
      if (phaseH[p] < 0 || step.routineRow(phaseH[p]) < 0) return found;
    }
  }
  TpFlash flash(step, m, element);
  step.known.assign(step.known.size(), 0);
  step.given.assign(step.given.size(), 0);
  step.user.assign(step.user.size(), 0);
  const std::vector<double> zs = step.normalisedFeed(Of(m, kFeed));
  const std::size_t nc = zs.size();
  std::size_t water = 0;
  if (freeWater) {
    const Member& x2 = Of(m, kLiquid2);
    if (nc < 2 || x2.column.size() != nc || Of(m, kLiquid1).column.size() != nc ||
        Of(m, kVapour).column.size() != nc)
      return found;
    for (std::size_t i = 1; i < nc; ++i)
      if (step.value(x2, i) > step.value(x2, water)) water = i;
    if (!(zs[water] > 0.0)) return found;
  } else if (!flash.Ready() || !flash.routine.empty()) {
    return found;
  }
  const std::size_t tCol = static_cast<std::size_t>(t.column[0]);
  const double from = step.s.x[tCol];
  if (!std::isfinite(from)) return found;
  found.from = from;
  found.freeWaterForm = freeWater;
  // The PT form's state at the trial T (which steadiestRoot sets), its
  // phases left as trial values, and the value asked less the target.
  FreeWaterSplitAt split;
  Answer last;
  // Beside free water, the vapour and one liquid from the whole feed
  // alone (`alone`): the PT form may keep that state where the split
  // beside free water stands too (its stability check's restarts take it
  // there), and its roots are searched apart.
  bool alone = false;
  auto measure = [&](double& e) {
    const double at = step.s.x[tCol];
    if (freeWater) {
      step.trial(t, 0, at);
      if (!SplitFreeWaterHere(step, m, zs, water, split, alone) || (alone && !(split.lf1 > 1e-9)))
        return false;
    } else {
      Answer& a = last;
      if (!flash.At(at, a)) return false;
      split.vf = a.vf;
      split.lf1 = 1.0 - a.vf;
      split.lf2 = 0.0;
      split.x1 = a.x;
      split.y = a.y;
      split.x2.assign(nc, 0.0);
      e = flash.Measure(a);
    }
    for (std::size_t i = 0; i < nc; ++i) {
      step.trial(Of(m, kVapour), i, split.y[i]);
      step.trial(Of(m, freeWater ? kLiquid1 : kLiquid), i, split.x1[i]);
      if (freeWater) step.trial(Of(m, kLiquid2), i, split.x2[i]);
    }
    step.s.Flush();
    if (freeWater) e = split.vf;
    if (enthalpy) {
      const double w[3] = {split.vf, split.lf1, split.lf2};
      e = 0.0;
      for (int p = 0; p < 3; ++p) {
        if (w[p] == 0.0 || phaseH[p] < 0) continue;
        if (!step.solveAlone(static_cast<std::size_t>(step.routineRow(phaseH[p])), phaseH[p]))
          return false;
        e += w[p] * step.s.x[static_cast<std::size_t>(phaseH[p])];
      }
    }
    e -= target;
    return std::isfinite(e);
  };
  double best = from, depth = kNaN;
  const double here = answerDepth;
  {
    TrialScope scope(step.s);
    double e = 0.0;
    // From the answer's T (its PT form's state there, or near it where
    // the relations are smoothed).
    if (measure(e)) {
      // The one liquid's own test (its K-values follow the trial liquid
      // through the element's relation, TpFlash::Ks); beside free water
      // the K-value routine's walk, the free water's trials aside.
      const std::function<double()> oneLiquidDepth = [&] {
        return std::min(flash.Distance(last, true), 0.0);
      };
      best = step.steadiestRoot(m, tCol, from, measure, false, &depth,
                                freeWater ? nullptr : &oneLiquidDepth);
      if (freeWater && depth < -1e-6) {
        // The roots of the vapour and one liquid alone, where they lie
        // nearer to stable.
        alone = true;
        double other = kNaN;
        const double root = step.steadiestRoot(m, tCol, from, measure, false, &other);
        if (other > depth + 1e-6 && std::fabs(root - from) > 1e-3 && measure(e) &&
            std::fabs(e) <= 1e-8 * std::max(1.0, std::fabs(target))) {
          best = root;
          depth = other;
        } else {
          alone = false;
        }
      }
      step.s.x[tCol] = best;
      step.s.Touch(static_cast<int>(tCol));
      if (best != from && measure(e)) {
        found.oneLiquid.at = found.freeWater.at = best;
        found.oneLiquid.vf = found.freeWater.vf = split.vf;
        found.oneLiquid.x = split.x1;
        found.oneLiquid.y = split.y;
        found.freeWater.byT = true;
        found.freeWater.lf1 = split.lf1;
        found.freeWater.lf2 = split.lf2;
        found.freeWater.x1 = split.x1;
        found.freeWater.x2 = split.x2;
        found.freeWater.y = split.y;
      }
    }
  }
  step.s.x[tCol] = from;
  step.s.Touch(static_cast<int>(tCol));
  step.s.Flush();
  if (std::isnan(depth) || !(std::fabs(best - from) > 1e-3) || !(depth > here + 1e-6)) return found;
  found.moved = true;
  found.at = best;
  found.here = here;
  found.depth = std::min(depth, 0.0);
  return found;
}

}  // namespace detail

}  // namespace zebexp
