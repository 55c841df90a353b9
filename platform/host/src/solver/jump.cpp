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

namespace {

// The two ends of a bracket of the value asked: T (or -ln P) on the near
// side and the far one, the value less the target at each, the answer at
// the near end, and whether the value is continuous across it.
struct Bracket {
  double inner = 0.0, outer = 0.0, fi = 0.0, fo = 0.0;
  Answer atInner;
  bool continuous = false;
};

// A one-liquid element's search for the T (or P) where its TP flash's
// state has the vapour fraction or enthalpy asked (OneLiquidAt): the
// element, its flash, the search's range and the state found.
class OneLiquidSearch {
 public:
  OneLiquidSearch(InitialiseStep& step, const Members& members, const std::string& element,
                  bool enthalpy, bool byPressure)
      : step(step),
        members(members),
        element(element),
        fraction(!enthalpy),
        byPressure(byPressure),
        flash(step, members, element) {}

  // The value asked, the phases' enthalpy columns, the flash and its
  // condition's range; false where the element holds no such search.
  bool Read(const std::string& asked);
  // Where the phases' enthalpies come from a routine that gives the
  // phases, and the TP flash is not that routine but read through the
  // K-values (ProcedureTV's routine, from T and the vapour fraction), they
  // are that routine's phases', not a trial's: the TP flash's enthalpy is
  // read nowhere, and the answer's own T alone is compared, by its vapour
  // fraction.
  bool ByRoutinesPhases();
  void AtAnswerByFraction();
  bool StandsAtAnswer(double& here);
  bool Bracketed(double here, Bracket& b);
  bool AtJumpEdge(const Bracket& b);
  void Elsewhere(const Bracket& b);
  void Jump(const Bracket& b);

  OneLiquidState found;

 private:
  // By pressure the search runs in -ln P, along which the fraction rises
  // as it does with T.
  double ToP(double u) const { return byPressure ? std::exp(-u) : u; }
  bool ValueOf(const Answer& at, double& e);
  bool Measure(double at, double& f);
  int CallOf(int col);
  bool EndsOf(Bracket& b);

  InitialiseStep& step;
  Members members;
  const std::string& element;
  const bool fraction, byPressure;
  TpFlash flash;
  // The enthalpy: the phases' by their routines.
  int phaseH[3] = {-1, -1, -1};
  std::size_t tCol = 0;
  double target = 0.0, from = 0.0, lower = 0.0, upper = 0.0, tolerance = 0.0;
  // The answer at the last trial.
  Answer a;
};

bool OneLiquidSearch::Read(const std::string& asked) {
  auto* given = dynamic_cast<QZ_Variable*>(step.problem.Find(asked.c_str()));
  if (given == nullptr) return false;
  const int askedCol = ColumnOf(step, given);
  target = askedCol >= 0 ? step.s.x[static_cast<std::size_t>(askedCol)] : given->v();
  if (!std::isfinite(target) || (fraction && !(target >= 0.0 && target <= 1.0))) return false;
  if (!fraction && !PhaseEnthalpyColumns(step, element, {"HV", "HL"}, phaseH)) return false;
  step.known.assign(step.known.size(), 0);
  step.given.assign(step.given.size(), 0);
  step.user.assign(step.user.size(), 0);
  if (!flash.Ready() || (byPressure && (!fraction || !flash.UsePressure()))) return false;
  if (flash.cond->column[0] < 0) return false;
  tCol = static_cast<std::size_t>(flash.cond->column[0]);
  from = byPressure ? -std::log(step.s.x[tCol]) : step.s.x[tCol];
  const CompiledSystem::Bounds& b = step.c.BoundsOf(tCol);
  lower = byPressure ? -std::log(std::min(b.upper, 1e5)) : b.lower;
  upper = byPressure ? -std::log(std::max(b.lower, 1e-8)) : b.upper;
  found.byPressure = byPressure;
  found.enthalpy = !fraction;
  found.what = asked;
  found.target = target;
  found.from = ToP(from);
  found.asked = fraction ? step.value(Of(members, kVapourFraction), 0) : target;
  tolerance = fraction ? 1e-8 : 1e-9 * std::max(1.0, std::fabs(target));
  return true;
}

// The value at the answer `at`: its vapour fraction continued, or VF HV +
// (1 - VF) HL at its phases.
bool OneLiquidSearch::ValueOf(const Answer& at, double& e) {
  if (fraction) {
    e = flash.Measure(at);
    return true;
  }
  for (std::size_t i = 0; i < flash.nc; ++i) {
    step.trial(*flash.xs, i, at.x[i]);
    step.trial(*flash.y, i, at.y[i]);
  }
  step.s.Flush();
  const double w[3] = {at.vf, 1.0 - at.vf, 0.0};
  return PhasesEnthalpy(step, phaseH, w, e);
}

// The TP flash's answer at `at` (T, or -ln P), and its value less the
// target.
bool OneLiquidSearch::Measure(double at, double& f) {
  double e = 0.0;
  if (!flash.At(ToP(at), a) || !ValueOf(a, e)) return false;
  f = e - target;
  return std::isfinite(f);
}

// The routine call that gives unknown `col`; -1 where none does.
int OneLiquidSearch::CallOf(int col) {
  const int row = col >= 0 ? step.routineRow(col) : -1;
  const int id = row >= 0 ? step.s.current[static_cast<std::size_t>(row)] : -1;
  return id >= 0 ? step.c.equations[static_cast<std::size_t>(id)].Call() : -1;
}

bool OneLiquidSearch::ByRoutinesPhases() {
  return !fraction && flash.routine.empty() && CallOf(phaseH[0]) >= 0 &&
         CallOf(phaseH[0]) == CallOf(flash.y->column[0]);
}

// The TP flash's vapour fraction at the answer's own T against the
// answer's.
void OneLiquidSearch::AtAnswerByFraction() {
  if (!flash.At(from, a)) return;
  found.searched = true;
  found.here = a.vf;
  found.at = from;
  found.holds = std::fabs(a.vf - step.value(Of(members, kVapourFraction), 0)) <= 1e-6;
}

// The answer's own T first: where the TP flash's state there is the
// answer's, it stands. True where the search ends there; `here` the
// value there less the target.
bool OneLiquidSearch::StandsAtAnswer(double& here) {
  if (!Measure(from, here)) return true;
  found.searched = true;
  found.here = a.vf;
  if (std::fabs(here) <= 1e3 * tolerance &&
      std::fabs(a.vf - step.value(Of(members, kVapourFraction), 0)) <= 1e-6) {
    found.holds = true;
    found.at = ToP(from);
    return true;
  }
  return false;
}

// The bracket of the root from the answer's T, 1e-5 K (1e-2 in ln P)
// wide, and the values at its ends.
bool OneLiquidSearch::Bracketed(double here, Bracket& b) {
  const auto measure = [this](double at, double& f) { return Measure(at, f); };
  return Bisect(measure, from, here, lower, upper, b.inner, b.outer, byPressure ? 0.1 : 10.0,
                byPressure ? 1e-2 : 1e-5) &&
         EndsOf(b);
}

// The values at the bracket's two ends, 1e-5 K apart: a jump where
// they differ by more than the T between them could move them.
bool OneLiquidSearch::EndsOf(Bracket& b) {
  if (!Measure(b.inner, b.fi)) return false;
  b.atInner = a;
  if (!Measure(b.outer, b.fo)) return false;
  // By pressure (whose caller asks only whether the fraction lies in a
  // jump) the bracket is halved only while the values at its ends stand
  // further apart than a root's two sides may (across a jump they stay
  // apart), down to 1e-8 in ln P.
  const double apart = fraction ? 1e-4 : 1e-7;
  b.continuous = std::fabs(b.fo - b.fi) <= apart;
  while (byPressure && !b.continuous && std::fabs(b.outer - b.inner) > 1e-8) {
    const double mid = 0.5 * (b.inner + b.outer);
    double fm = 0.0;
    if (!Measure(mid, fm)) return false;
    if ((fm >= 0.0) == (b.fo >= 0.0)) {
      b.outer = mid;
      b.fo = fm;
    } else {
      b.inner = mid;
      b.fi = fm;
      b.atInner = a;
    }
    b.continuous = std::fabs(b.fo - b.fi) <= apart;
  }
  return !byPressure || Measure(b.outer, b.fo);
}

// The answer's own T an end of the bracket, the other end's value the
// target's: the answer stands at the edge of a jump of the continued
// value, on the side that holds it (a dew point whose drop the TP flash
// reads as another liquid's just above it), as a root within the
// bracket's width.
bool OneLiquidSearch::AtJumpEdge(const Bracket& b) {
  if (byPressure || (b.inner != from && b.outer != from) ||
      !(std::fabs(b.inner == from ? b.fo : b.fi) <= 1e3 * tolerance))
    return false;
  found.holds = true;
  found.at = from;
  return true;
}

// A continuous value: the state at the bracket's end nearer the root.
void OneLiquidSearch::Elsewhere(const Bracket& b) {
  const bool near = std::fabs(b.fi) < std::fabs(b.fo);
  const Answer& at = near ? b.atInner : a;
  found.at = ToP(near ? b.inner : b.outer);
  found.elsewhere = true;
  found.vf = at.vf;
  found.x = at.x;
  found.y = at.y;
}

// A jump: the values on its two sides.
void OneLiquidSearch::Jump(const Bracket& b) {
  found.at = ToP(0.5 * (b.inner + b.outer));
  found.jump = true;
  found.below = (b.inner < b.outer ? b.fi : b.fo) + target;
  found.above = (b.inner < b.outer ? b.fo : b.fi) + target;
  // The side nearer the target within the width a continuous value's two
  // ends may lie apart (EndsOf): the target is that side's edge state.
  found.edge = fraction && std::min(std::fabs(b.fi), std::fabs(b.fo)) <= 1e-4;
  if (fraction) {
    found.below = std::clamp(found.below, 0.0, 1.0);
    found.above = std::clamp(found.above, 0.0, 1.0);
  }
}

}  // namespace

OneLiquidState OneLiquidAt(SteadyStateSystem& system, const std::string& element,
                           const std::string& asked, bool enthalpy, bool byPressure) {
  InitialiseStep step(system);
  step.ReadLayout();
  const auto it = step.elements().find(element);
  if (it == step.elements().end()) return OneLiquidState();
  OneLiquidSearch search(step, it->second, element, enthalpy, byPressure);
  if (!search.Read(asked)) return search.found;
  TrialScope scope(step.s);
  if (search.ByRoutinesPhases()) {
    search.AtAnswerByFraction();
    return search.found;
  }
  double here = 0.0;
  if (search.StandsAtAnswer(here)) return search.found;
  Bracket b;
  if (!search.Bracketed(here, b)) {
    search.found.searched = false;
    return search.found;
  }
  if (search.AtJumpEdge(b)) return search.found;
  if (b.continuous)
    search.Elsewhere(b);
  else
    search.Jump(b);
  return search.found;
}

namespace {

// Of the states of either form that meet the value asked, the search for
// the one the procedure basis takes (SteadiestRootAt): the element, its
// PT form's state at a trial T, and the choice found.
class RootSearch {
 public:
  RootSearch(InitialiseStep& step, const Members& members, const std::string& element,
             RootChoice& found)
      : found(found),
        step(step),
        m(members),
        element(element),
        enthalpy(found.enthalpy),
        freeWater(Has(m, kWaterRatio2)),
        flash(step, m, element) {}

  // A free-water form with every member its split reads, or a form of
  // one liquid held by its relation.
  bool FormHolds() const;
  // The value asked (a vapour fraction within 0 to 1, or an enthalpy),
  // and the phases' enthalpy columns.
  bool ReadAsked(const std::string& asked);
  // The feed, the free water's component, and the answer's T.
  bool ReadFeed();
  double Steadiest(double& depth);
  // The answer's T back, as it was before the search.
  void BackToAnswer();
  void Choose(double best, double depth, double here);

  RootChoice& found;

 private:
  bool Measure(double& e);
  bool SplitFreeWater();
  bool SplitOneLiquid(double& e);
  void TrialPhases();
  double AloneNearer(const std::function<bool(double&)>& measure, double best, double& depth);
  void KeepStateAt(double best);

  InitialiseStep& step;
  Members m;
  const std::string& element;
  const bool enthalpy, freeWater;
  TpFlash flash;
  const Member* t = nullptr;
  double target = 0.0, from = 0.0;
  // The phases' enthalpies by their routines: the vapour's, liquid 1's
  // (the one liquid's) and the free water's.
  int phaseH[3] = {-1, -1, -1};
  std::vector<double> zs;
  std::size_t nc = 0, water = 0, tCol = 0;
  // The PT form's state at the trial T (which steadiestRoot sets), its
  // phases left as trial values, and the value asked less the target.
  FreeWaterSplitAt split;
  Answer last;
  // Beside free water, the vapour and one liquid from the whole feed
  // alone (`alone`): the PT form may keep that state where the split
  // beside free water stands too (its stability check's restarts take it
  // there), and its roots are searched apart.
  bool alone = false;
};

bool RootSearch::FormHolds() const {
  if (freeWater) {
    for (const Role r : {kFeed, kTemperature, kVapourFraction, kVapour, kLiquid1, kLiquid2,
                         kLiquid1Fraction, kLiquid2Fraction, kRatio1, kWaterRatio1})
      if (!Has(m, r)) return false;
    return true;
  }
  return !(Has(m, kLiquid1) || !Has(m, kLiquid) || !OneLiquidRelation(m));
}

bool RootSearch::ReadAsked(const std::string& asked) {
  t = &Of(m, kTemperature);
  if (t->column.size() != 1 || t->column[0] < 0) return false;
  auto* given = dynamic_cast<QZ_Variable*>(step.problem.Find(asked.c_str()));
  if (given == nullptr) return false;
  const int askedCol = ColumnOf(step, given);
  target = askedCol >= 0 ? step.s.x[static_cast<std::size_t>(askedCol)] : given->v();
  // Within 0 to 1: at its ends the fraction stands at 0 (1) over a range
  // of T, the bubble (dew) point the form's own search.
  if (!std::isfinite(target) || (!enthalpy && !(target > 0.0 && target < 1.0))) return false;
  found.target = target;
  return !enthalpy ||
         PhaseEnthalpyColumns(
             step, element, {"HV", freeWater ? "HL1" : "HL", freeWater ? "HL2" : nullptr}, phaseH);
}

bool RootSearch::ReadFeed() {
  step.known.assign(step.known.size(), 0);
  step.given.assign(step.given.size(), 0);
  step.user.assign(step.user.size(), 0);
  zs = step.normalisedFeed(Of(m, kFeed));
  nc = zs.size();
  if (freeWater) {
    const Member& x2 = Of(m, kLiquid2);
    if (nc < 2 || x2.column.size() != nc || Of(m, kLiquid1).column.size() != nc ||
        Of(m, kVapour).column.size() != nc)
      return false;
    for (std::size_t i = 1; i < nc; ++i)
      if (step.value(x2, i) > step.value(x2, water)) water = i;
    if (!(zs[water] > 0.0)) return false;
  } else if (!flash.Ready() || !flash.routine.empty()) {
    return false;
  }
  tCol = static_cast<std::size_t>(t->column[0]);
  from = step.s.x[tCol];
  if (!std::isfinite(from)) return false;
  found.from = from;
  found.freeWaterForm = freeWater;
  return true;
}

// The PT form's state at the trial T, its phases set as trial values,
// and the value asked (its vapour fraction, or enthalpy) less the
// target.
bool RootSearch::Measure(double& e) {
  if (!(freeWater ? SplitFreeWater() : SplitOneLiquid(e))) return false;
  TrialPhases();
  if (freeWater) e = split.vf;
  if (enthalpy) {
    const double w[3] = {split.vf, split.lf1, split.lf2};
    if (!PhasesEnthalpy(step, phaseH, w, e)) return false;
  }
  e -= target;
  return std::isfinite(e);
}

bool RootSearch::SplitFreeWater() {
  const double at = step.s.x[tCol];
  step.trial(*t, 0, at);
  return SplitFreeWaterHere(step, m, zs, water, split, alone) && !(alone && !(split.lf1 > 1e-9));
}

// The one liquid's TP flash, its continued vapour fraction in `e`.
bool RootSearch::SplitOneLiquid(double& e) {
  const double at = step.s.x[tCol];
  Answer& a = last;
  if (!flash.At(at, a)) return false;
  split.vf = a.vf;
  split.lf1 = 1.0 - a.vf;
  split.lf2 = 0.0;
  split.x1 = a.x;
  split.y = a.y;
  split.x2.assign(nc, 0.0);
  e = flash.Measure(a);
  return true;
}

void RootSearch::TrialPhases() {
  for (std::size_t i = 0; i < nc; ++i) {
    step.trial(Of(m, kVapour), i, split.y[i]);
    step.trial(Of(m, freeWater ? kLiquid1 : kLiquid), i, split.x1[i]);
    if (freeWater) step.trial(Of(m, kLiquid2), i, split.x2[i]);
  }
  step.s.Flush();
}

// From the answer's T (its PT form's state there, or near it where
// the relations are smoothed): the T of the steadiest root, its depth,
// and the state there kept; the answer's T where its PT form holds no
// state there.
double RootSearch::Steadiest(double& depth) {
  TrialScope scope(step.s);
  double e = 0.0;
  if (!Measure(e)) return from;
  const std::function<bool(double&)> measure = [this](double& v) { return Measure(v); };
  // The one liquid's own test (its K-values follow the trial liquid
  // through the element's relation, TpFlash::Ks); beside free water
  // the K-value routine's walk, the free water's trials aside.
  const std::function<double()> oneLiquidDepth = [&] {
    return std::min(flash.Distance(last, true), 0.0);
  };
  double best = step.steadiestRoot(m, tCol, from, measure, false, &depth,
                                   freeWater ? nullptr : &oneLiquidDepth);
  if (freeWater && depth < -1e-6) best = AloneNearer(measure, best, depth);
  step.s.x[tCol] = best;
  step.s.Touch(static_cast<int>(tCol));
  if (best != from && Measure(e)) KeepStateAt(best);
  return best;
}

// The roots of the vapour and one liquid alone, where they lie
// nearer to stable.
double RootSearch::AloneNearer(const std::function<bool(double&)>& measure, double best,
                               double& depth) {
  alone = true;
  double other = kNaN, e = 0.0;
  const double root = step.steadiestRoot(m, tCol, from, measure, false, &other);
  if (other > depth + 1e-6 && std::fabs(root - from) > 1e-3 && Measure(e) &&
      std::fabs(e) <= 1e-8 * std::max(1.0, std::fabs(target))) {
    depth = other;
    return root;
  }
  alone = false;
  return best;
}

// The PT form's state at the root chosen, as either form places it.
void RootSearch::KeepStateAt(double best) {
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

void RootSearch::BackToAnswer() {
  step.s.x[tCol] = from;
  step.s.Touch(static_cast<int>(tCol));
  step.s.Flush();
}

// The root chosen where it lies apart from the answer's T and nearer to
// stable than the answer (`here` its depth).
void RootSearch::Choose(double best, double depth, double here) {
  if (std::isnan(depth) || !(std::fabs(best - from) > 1e-3) || !(depth > here + 1e-6)) return;
  found.moved = true;
  found.at = best;
  found.here = here;
  found.depth = std::min(depth, 0.0);
}

}  // namespace

RootChoice SteadiestRootAt(SteadyStateSystem& system, const std::string& element,
                           const std::string& asked, bool enthalpy, double answerDepth) {
  RootChoice found;
  found.enthalpy = enthalpy;
  found.what = asked;
  InitialiseStep step(system);
  step.ReadLayout();
  const auto it = step.elements().find(element);
  if (it == step.elements().end()) return found;
  RootSearch search(step, it->second, element, found);
  if (!search.FormHolds() || !search.ReadAsked(asked) || !search.ReadFeed()) return found;
  double depth = kNaN;
  const double best = search.Steadiest(depth);
  search.BackToAnswer();
  search.Choose(best, depth, answerDepth);
  return found;
}

}  // namespace detail

}  // namespace zebexp
