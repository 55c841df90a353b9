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
// The free-water form's state likewise is the one its PT form gives
// (free_water_state.cpp). Of the states of either form that meet a value,
// the one the procedure basis takes: SteadiestRootAt, below.

#include <algorithm>
#include <cmath>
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
#include "solver/pt_form.h"
#include "solver/steps.h"
#include "zebexp/first_stable.h"

namespace zebexp {

using namespace flash;

namespace detail {

namespace {

// A trial phase that lowers the Gibbs energy by more than this makes an
// answer unstable, as the routines' own test takes it.
constexpr double kUnstable = 1e-9;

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
  // The condition a trial moves: T, or P where `UsePressure` took it.
  const Member* cond = nullptr;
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
    cond = t;
    // (Not the PH or PV routine, which gives T itself.)
    if (vf->column[0] >= 0 && step.routineRow(vf->column[0]) >= 0 &&
        (t->column[0] < 0 || step.routineRow(t->column[0]) < 0))
      routine = step.routineSteps(m);
    else if (!OneLiquidRelation(m))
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
    setColumn = ParameterSetOf(step, owner);
    setRow = setColumn >= 0 ? step.routineRow(setColumn) : -1;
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

  // Trials move P in place of T (P free, given by no routine).
  bool UsePressure() {
    if (!Has(m, kPressure) || Of(m, kPressure).column.size() != 1) return false;
    const int col = Of(m, kPressure).column[0];
    if (col < 0 || step.routineRow(col) >= 0) return false;
    cond = &Of(m, kPressure);
    return true;
  }

  // The TP flash's answer at T (or P) = `at`.
  bool At(double at, Answer& out) {
    tested.clear();
    step.trial(*cond, 0, at);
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
    // The routines' choice among the starts (zebexp/first_stable.h).
    auto settle = [&](int k, Answer& a) {
      std::vector<double> from = zs;
      if (k >= 0) {
        from.assign(nc, 0.0);
        from[static_cast<std::size_t>(k)] = 1.0;
      }
      return Settle(from, a) ? 0 : 1;
    };
    auto stable = [&](const Answer& a, bool every) { return !(Distance(a, every) < -kUnstable); };
    auto lower = [&](const Answer& a, const Answer& b) { return Gibbs(a) < Gibbs(b); };
    return FirstStable(static_cast<int>(nc), zs.data(), out, settle, stable, lower) == 0;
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

}  // namespace

int ColumnOf(InitialiseStep& step, QZ_Variable* v) {
  const void* key = step.problem.Representative(v);
  for (int col = 0; col < step.c.n; ++col)
    if (step.unknownOf(col) == key) return col;
  return -1;
}

int ParameterSetOf(InitialiseStep& step, const std::string& element) {
  auto* set = dynamic_cast<QZ_Variable*>(step.problem.Find((element + ".DSID").c_str()));
  const int col = set != nullptr ? ColumnOf(step, set) : -1;
  return col >= 0 && step.routineRow(col) >= 0 ? col : -1;
}

bool Bisect(const std::function<bool(double, double&)>& f, double from, double at, double lower,
            double upper, double& near, double& far, double first, double width) {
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

bool PhaseEnthalpyColumns(InitialiseStep& step, const std::string& element,
                          std::initializer_list<const char*> names, int (&columns)[3]) {
  int p = 0;
  for (const char* name : names) {
    columns[p] = -1;
    if (name != nullptr) {
      auto* h = dynamic_cast<QZ_Variable*>(step.problem.Find((element + "." + name).c_str()));
      columns[p] = h != nullptr ? ColumnOf(step, h) : -1;
      if (columns[p] < 0 || step.routineRow(columns[p]) < 0) return false;
    }
    if (++p == 3) break;
  }
  for (; p < 3; ++p) columns[p] = -1;
  return true;
}

bool PhasesEnthalpy(InitialiseStep& step, const int (&columns)[3], const double (&w)[3],
                    double& h) {
  h = 0.0;
  for (int p = 0; p < 3; ++p) {
    if (w[p] == 0.0 || columns[p] < 0) continue;
    if (!step.solveAlone(static_cast<std::size_t>(step.routineRow(columns[p])), columns[p]))
      return false;
    h += w[p] * step.s.x[static_cast<std::size_t>(columns[p])];
  }
  return std::isfinite(h);
}

OneLiquidState OneLiquidHere(SteadyStateSystem& system, const std::string& element) {
  OneLiquidState found;
  InitialiseStep step(system);
  step.ReadLayout();
  const auto it = step.elements().find(element);
  if (it == step.elements().end()) return found;
  Members members = it->second;
  TpFlash flash(step, members, element);
  step.known.assign(step.known.size(), 0);
  step.given.assign(step.given.size(), 0);
  step.user.assign(step.user.size(), 0);
  if (!flash.Ready()) return found;
  found.from = found.at = step.value(*flash.t, 0);
  found.asked = step.value(Of(members, kVapourFraction), 0);
  TrialScope scope(step.s);
  Answer a;
  if (!flash.At(found.from, a) || !std::isfinite(a.vf)) return found;
  found.searched = true;
  found.here = a.vf;
  found.holds = std::fabs(a.vf - found.asked) <= 1e-6;
  return found;
}

OneLiquidState OneLiquidAt(SteadyStateSystem& system, const std::string& element,
                           const std::string& asked, bool enthalpy, bool byPressure) {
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
  int phaseH[3] = {-1, -1, -1};
  if (enthalpy && !PhaseEnthalpyColumns(step, element, {"HV", "HL"}, phaseH)) return found;
  TpFlash flash(step, members, element);
  step.known.assign(step.known.size(), 0);
  step.given.assign(step.given.size(), 0);
  step.user.assign(step.user.size(), 0);
  if (!flash.Ready() || (byPressure && (enthalpy || !flash.UsePressure()))) return found;
  if (flash.cond->column[0] < 0) return found;
  const std::size_t tCol = static_cast<std::size_t>(flash.cond->column[0]);
  // By pressure the search runs in -ln P, along which the fraction rises
  // as it does with T.
  auto toP = [&](double u) { return byPressure ? std::exp(-u) : u; };
  const double from = byPressure ? -std::log(step.s.x[tCol]) : step.s.x[tCol];
  const CompiledSystem::Bounds& b = step.c.BoundsOf(tCol);
  const double lower = byPressure ? -std::log(std::min(b.upper, 1e5)) : b.lower;
  const double upper = byPressure ? -std::log(std::max(b.lower, 1e-8)) : b.upper;
  found.byPressure = byPressure;
  found.enthalpy = !fraction;
  found.what = asked;
  found.target = target;
  found.from = toP(from);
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
    const double w[3] = {at.vf, 1.0 - at.vf, 0.0};
    return PhasesEnthalpy(step, phaseH, w, e);
  };
  auto measure = [&](double at, double& f) {
    double e = 0.0;
    if (!flash.At(toP(at), a) || !valueOf(a, e)) return false;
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
    found.at = toP(from);
    return found;
  }
  double inner = 0.0, outer = 0.0;
  if (!Bisect(measure, from, here, lower, upper, inner, outer, byPressure ? 0.1 : 10.0,
              byPressure ? 1e-2 : 1e-5)) {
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
  // The answer's own T an end of the bracket, the other end's value the
  // target's: the answer stands at the edge of a jump of the continued
  // value, on the side that holds it (a dew point whose drop the TP flash
  // reads as another liquid's just above it), as a root within the
  // bracket's width.
  if (!byPressure && (inner == from || outer == from) &&
      std::fabs(inner == from ? fo : fi) <= 1e3 * tolerance) {
    found.holds = true;
    found.at = from;
    return found;
  }
  // By pressure (whose caller asks only whether the fraction lies in a
  // jump) the bracket is halved only while the values at its ends stand
  // further apart than a root's two sides may (across a jump they stay
  // apart), down to 1e-8 in ln P.
  const double apart = fraction ? 1e-4 : 1e-7;
  bool continuous = std::fabs(fo - fi) <= apart;
  while (byPressure && !continuous && std::fabs(outer - inner) > 1e-8) {
    const double mid = 0.5 * (inner + outer);
    double fm = 0.0;
    if (!measure(mid, fm)) {
      found.searched = false;
      return found;
    }
    if ((fm >= 0.0) == (fo >= 0.0)) {
      outer = mid;
      fo = fm;
    } else {
      inner = mid;
      fi = fm;
      atInner = a;
    }
    continuous = std::fabs(fo - fi) <= apart;
  }
  if (byPressure && !measure(outer, fo)) {
    found.searched = false;
    return found;
  }
  if (continuous) {
    const bool near = std::fabs(fi) < std::fabs(fo);
    const Answer& at = near ? atInner : a;
    found.at = toP(near ? inner : outer);
    found.elsewhere = true;
    found.vf = at.vf;
    found.x = at.x;
    found.y = at.y;
    return found;
  }
  // A jump: the values on its two sides.
  found.at = toP(0.5 * (inner + outer));
  found.jump = true;
  found.below = (inner < outer ? fi : fo) + target;
  found.above = (inner < outer ? fo : fi) + target;
  if (fraction) {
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
  } else if (Has(m, kLiquid1) || !Has(m, kLiquid) || !OneLiquidRelation(m)) {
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
  if (enthalpy &&
      !PhaseEnthalpyColumns(step, element,
                            {"HV", freeWater ? "HL1" : "HL", freeWater ? "HL2" : nullptr}, phaseH))
    return found;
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
      if (!PhasesEnthalpy(step, phaseH, w, e)) return false;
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
