// The search for the condition a fixed vapour fraction asks for: the T
// (or P) of an element whose vapour fraction is fixed while that one of
// its conditions is free, where the split at its K-values gives it (on a
// procedure basis, where its routine's phases give it:
// routine_condition.cpp; the enthalpy's starts: enthalpy_start.cpp).

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <numeric>
#include <string>
#include <utility>
#include <vector>

#include "solver/flash_members.h"
#include "solver/flash_split.h"
#include "solver/initialise.h"

namespace zebexp {

using namespace flash;
using detail::MonotoneRoot;
using detail::RootPastJumps;

// The vapour fraction an element fixes while its T or P is free: VF
// known, or VFR known where VF and VFACTOR are free (VFR = VF - VFACTOR
// + the liquids' factor term, VF itself wherever the fraction lies in
// [0, 1]); false outside [0, 1], but for an element's VFR, whose
// extension beyond it the searches follow.
bool InitialiseStep::fixedSplit(Members& members, double& target) {
  const Member& vf = Of(members, kVapourFraction);
  bool asked = false;
  if (isKnown(vf)) {
    target = value(vf, 0);
  } else if (isOpen(vf) && Has(members, kVapourFractionAsked) &&
             isKnown(Of(members, kVapourFractionAsked)) &&
             (!Has(members, kVapourFactor) || isOpen(Of(members, kVapourFactor)))) {
    target = value(Of(members, kVapourFractionAsked), 0);
    asked = true;
  } else {
    return false;
  }
  // Beyond [0, 1] a one-liquid element's VFR is the extended fraction
  // (sum z K - 1 below the bubble point, 2 - sum z / K above the dew
  // point), which the searches follow: a liquid below its bubble point and
  // a vapour above its dew point, as a stream upstream passes them on.
  // Below 0 an element with two liquids reads -VFACTOR alike, the
  // incipient vapour's fractions less 1.
  if (asked && std::isfinite(target) && (target < 0.0 || Has(members, kLiquid))) return true;
  // Above 1 an element of two liquids (three-phase or free water) reads 1
  // + 1000 L1FACTOR L2FACTOR, a vapour above both liquids' dew points.
  if (asked && std::isfinite(target) && target > 1.0 && Has(members, kLiquid1Factor) &&
      Has(members, kLiquid2Factor))
    return true;
  return target >= 0.0 && target <= 1.0;
}

// The element's free one of T and P (the other known): T, or P where T
// is known; null when neither or both are free.
const Member* InitialiseStep::freeCondition(Members& members) {
  const Member& t = Of(members, kTemperature);
  const Member& p = Of(members, kPressure);
  const bool byT = isOpen(t) && isKnown(p) && t.column.size() == 1;
  const bool byP = isOpen(p) && isKnown(t) && p.column.size() == 1;
  return byT ? &t : byP ? &p : nullptr;
}

// The temperature (or pressure) at which the element's extended vapour
// fraction, `extended` at the trial values, takes `target`: it rises
// with T through the K-values, and falls with P, searched on ln P. From
// the unknown's value, by steps of `step` (kelvin, or ln P). The unknown
// at the root (a trial value, not yet known); false, the unknown moved,
// when no trial brackets the root.
bool InitialiseStep::searchCondition(const Member& u, bool byT, double target, double step,
                                     const std::function<bool(double&)>& extended, bool pastJumps) {
  const std::size_t col = static_cast<std::size_t>(u.column[0]);
  const CompiledSystem::Bounds& b = c.BoundsOf(col);
  double lower = b.lower, upper = b.upper, start = s.x[col];
  if (!byT) {
    lower = b.lower > 0.0 ? std::log(b.lower) : -kInfinity;
    upper = b.upper > 0.0 ? std::log(b.upper) : -kInfinity;
    start = start > 0.0 ? std::log(start) : 0.0;
  }
  auto trial = [&](double w, double& f) {
    put(u, 0, byT ? w : std::exp(w));
    double e = 0.0;
    if (!extended(e)) return false;
    f = e - target;
    return true;
  };
  double root = 0.0;
  if (!(pastJumps ? RootPastJumps(trial, start, step, byT, lower, upper, root)
                  : MonotoneRoot(trial, start, step, byT, lower, upper, root)))
    return false;
  put(u, 0, byT ? root : std::exp(root));
  return true;
}

bool InitialiseStep::trialRatios(Members& members, bool three, const std::vector<int>& trial,
                                 const std::vector<int>& phaseColumns,
                                 const std::vector<int>& foreign, std::vector<double>& ks) {
  const Role kRole = three ? kRatio1 : kRatio;
  const Member& y = Of(members, kVapour);
  const Member& xs = Of(members, three ? kLiquid1 : kLiquid);
  for (int col : trial) known[static_cast<std::size_t>(col)] = 0;
  s.Refresh();
  if (Has(members, kRole)) fromRoutine(Of(members, kRole));
  if (three && Has(members, kLock1)) fromRoutine(Of(members, kLock1));
  if (three && Has(members, kLock2)) fromRoutine(Of(members, kLock2));
  ks.resize(y.column.size());
  for (std::size_t i = 0; i < ks.size(); ++i) {
    ks[i] = ratio(y.column[i], xs.column[i], phaseColumns, foreign);
    if (!std::isfinite(ks[i]) || !(ks[i] > 0.0)) return false;
  }
  return true;
}

void InitialiseStep::searchColumns(Members& members, bool three, std::vector<int>& trial,
                                   std::vector<std::pair<int, double>>& before) {
  const Role conditions[] = {three ? kRatio1 : kRatio,   kLock1, kLock2, kTemperature, kPressure,
                             three ? kLiquid1 : kLiquid, kVapour};
  for (const Role r : conditions) {
    const bool trials = r == conditions[0] || r == kLock1 || r == kLock2;
    if (Has(members, r))
      for (int col : Of(members, r).column) {
        if (col < 0 || known[static_cast<std::size_t>(col)]) continue;
        before.emplace_back(col, s.x[static_cast<std::size_t>(col)]);
        if (trials) trial.push_back(col);
      }
  }
}

// The condition a search found, as a split's report names it: "T 350, ".
std::string InitialiseStep::conditionText(bool byT, double value) {
  return std::string(Name(byT ? kTemperature : kPressure)) + " " + Short(value) + ", ";
}

}  // namespace zebexp

namespace zebexp {

using namespace flash;

// The row of an element's fixed VFR: no call, holding its VF and its
// VFACTOR (VFR = VF - VFACTOR + the liquids' factor term); -1 where it has
// none.
int InitialiseStep::askedRow(Members& members) {
  if (!Has(members, kVapourFraction) || !Has(members, kVapourFactor) ||
      Of(members, kVapourFraction).column.size() != 1 ||
      Of(members, kVapourFactor).column.size() != 1)
    return -1;
  const int vfCol = Of(members, kVapourFraction).column[0];
  const int factorCol = Of(members, kVapourFactor).column[0];
  if (vfCol < 0 || factorCol < 0) return -1;
  const std::vector<std::size_t> rows = rowsOf(vfCol);
  for (std::size_t r : rows) {
    const int id = s.current[r];
    if (id < 0 || c.equations[static_cast<std::size_t>(id)].Call() >= 0) continue;
    s.UnknownsOf(r, columns);
    if (std::find(columns.begin(), columns.end(), factorCol) != columns.end())
      return static_cast<int>(r);
  }
  return -1;
}

// The extended vapour fraction the row of the fixed VFR reads at the
// current values: VFR + f / (df/dVF), whatever the row's sign and scale.
bool InitialiseStep::askedValue(Members& members, int row, double target, double& e) {
  double f = 0.0, slope = 0.0;
  if (row < 0 ||
      !s.RowAt(static_cast<std::size_t>(row), Of(members, kVapourFraction).column[0], f, slope) ||
      !std::isfinite(f) || !std::isfinite(slope) || slope == 0.0)
    return false;
  e = target + f / slope;
  return std::isfinite(e);
}

std::vector<std::pair<std::size_t, int>> InitialiseStep::routineSteps(Members& members) {
  std::vector<std::pair<std::size_t, int>> steps;
  for (const auto* roles : {&kCompositions, &kFractions})
    for (const Role r : *roles)
      if (Has(members, r))
        for (int col : Of(members, r).column) {
          if (col < 0 || known[static_cast<std::size_t>(col)]) continue;
          const int row = routineRow(col);
          if (row >= 0) steps.emplace_back(static_cast<std::size_t>(row), col);
        }
  return steps;
}

namespace {

// The search of a PV (TV) form's VF for its known T (P) (searchFraction):
// the routine's row of the known condition read at trial fractions, and
// the bracket of fractions its step changes sign between.
struct FractionWalk {
  FractionWalk(InitialiseStep& step, std::size_t row, int condCol, int vfCol)
      : step(step), row(row), condCol(condCol), vfCol(vfCol) {}

  // The step the routine's row asks of the known condition at fraction w
  // (the routine's T less the known one, whatever the row's sign).
  bool Offset(double w, double& e) {
    step.s.Set(vfCol, w);
    return step.routineOffset(row, condCol, e);
  }
  void Scan(double& nearestVf);
  bool Narrow();

  InitialiseStep& step;
  const std::size_t row;
  const int condCol, vfCol;
  bool found = false, answered = false;
  double lo = 0.0, hi = 0.0, flo = 0.0, fhi = 0.0;
};

// Over eleven fractions from 0 to 1, the first pair of answered ones the
// step changes sign between (or one where it is 0); `nearestVf` the
// answered fraction whose step is least.
void FractionWalk::Scan(double& nearestVf) {
  bool last = false;
  double prev = 0.0, fprev = 0.0, nearest = 0.0;
  for (int k = 0; k <= 10 && !found; ++k) {
    const double w = 0.1 * k;
    double fw = 0.0;
    if (!Offset(w, fw)) continue;
    if (!answered || std::fabs(fw) < nearest) {
      nearest = std::fabs(fw);
      nearestVf = w;
    }
    answered = true;
    if (fw == 0.0) {
      lo = hi = w;
      found = true;
    } else if (last && (fw < 0.0) != (fprev < 0.0)) {
      lo = prev;
      flo = fprev;
      hi = w;
      fhi = fw;
      found = true;
    }
    last = true;
    prev = w;
    fprev = fw;
  }
}

// The bracket bisected to 1e-13, a refused midpoint replaced by the edge
// of the fractions answered from either end; true where the known
// condition lies between those edges (a jump).
bool FractionWalk::Narrow() {
  const auto offset = [this](double w, double& e) { return Offset(w, e); };
  // The edge of the fractions the routine answers from `done` toward
  // `refused`, with its step there.
  auto edge = [&](double done, double fd, double refused, double& fe) {
    return detail::AnsweredEdge(offset, done, fd, refused, fe);
  };
  for (int i = 0; found && i < 100 && hi - lo > 1e-13; ++i) {
    const double mid = 0.5 * (lo + hi);
    double fm = 0.0;
    if (!Offset(mid, fm)) {
      double feLo = 0.0, feHi = 0.0;
      const double fromLo = edge(lo, flo, mid, feLo);
      if ((feLo < 0.0) != (flo < 0.0) || feLo == 0.0) {
        hi = fromLo;
        fhi = feLo;
        continue;
      }
      const double fromHi = edge(hi, fhi, mid, feHi);
      if ((feHi < 0.0) != (fhi < 0.0) || feHi == 0.0) {
        lo = fromHi;
        flo = feHi;
        continue;
      }
      // The known condition lies between the refused fractions' edges.
      lo = fromLo;
      flo = feLo;
      hi = fromHi;
      fhi = feHi;
      return true;
    }
    if (fm == 0.0) {
      lo = hi = mid;
      flo = fhi = 0.0;
      return false;
    }
    if ((fm < 0.0) == (flo < 0.0)) {
      lo = mid;
      flo = fm;
    } else {
      hi = mid;
      fhi = fm;
    }
  }
  return false;
}

}  // namespace

// The PV (TV) routine's T (P) rises (falls) with the vapour fraction,
// standing at a binary's three-phase temperature over an interval (any
// fraction of it a start Newton finishes); it refuses the fractions of a
// one-liquid form's jump (a second liquid would form beside its answer
// there), and where a fraction is met at several T it gives one of them,
// so that its T may jump past a T whose TP state it never gives. The
// search reads the routine's row of the known condition at trial
// fractions: over eleven fractions from 0 to 1 for a pair of answered
// ones the row's step changes sign between, then by bisection, a refused
// midpoint replaced by the edge of the fractions answered from either
// end. A bracket narrowed to 1e-13 whose steps both exceed 1e-6 of the
// condition is a jump.
InitialiseStep::FractionSearch InitialiseStep::searchFraction(Members& members) {
  FractionSearch out;
  if (!Has(members, kTemperature) || !Has(members, kPressure) || !Has(members, kVapourFraction))
    return out;
  const Member& t = Of(members, kTemperature);
  const Member& p = Of(members, kPressure);
  const Member& vf = Of(members, kVapourFraction);
  if (t.column.size() != 1 || p.column.size() != 1 || vf.column.size() != 1 || !isKnown(t) ||
      !isKnown(p) || vf.column[0] < 0 || routineRow(vf.column[0]) >= 0)
    return out;
  out.byT = t.column[0] >= 0 && routineRow(t.column[0]) >= 0;
  const int condCol = out.byT ? t.column[0] : p.column[0];
  if (condCol < 0 || routineRow(condCol) < 0) return out;
  FractionWalk walk(*this, static_cast<std::size_t>(routineRow(condCol)), condCol, vf.column[0]);
  const double from = s.x[static_cast<std::size_t>(walk.vfCol)];
  const double known = s.x[static_cast<std::size_t>(condCol)];
  const double tol = 1e-6 * std::max(1.0, std::fabs(known));
  walk.Scan(out.vf);
  const bool jump = walk.Narrow();
  s.Set(walk.vfCol, from);
  s.Flush();
  if (!walk.found) {
    out.kind = walk.answered ? FractionSearch::kOutside : FractionSearch::kNone;
    return out;
  }
  out.vf = std::fabs(walk.fhi) < std::fabs(walk.flo) ? walk.hi : walk.lo;
  if (jump || std::min(std::fabs(walk.flo), std::fabs(walk.fhi)) > tol) {
    out.kind = FractionSearch::kJump;
    out.below = known + walk.flo;
    out.above = known + walk.fhi;
    return out;
  }
  out.kind = FractionSearch::kHeld;
  return out;
}

bool InitialiseStep::fractionForCondition(Members& members, const std::string& owner) {
  if (!Has(members, kVapourFraction) || !isOpen(Of(members, kVapourFraction))) return false;
  const FractionSearch found = searchFraction(members);
  if (found.kind == FractionSearch::kNone) return false;
  // Where no fraction gives the known T (P), the one whose T (P) lies
  // nearest it: the routine answers there, and the solve's failure then
  // says why.
  const int vfCol = Of(members, kVapourFraction).column[0];
  s.Set(vfCol, found.vf);
  known[static_cast<std::size_t>(vfCol)] = 1;
  split = true;
  s.Flush();
  const std::string from = found.byT ? "temperature" : "pressure";
  report.splits.push_back(owner + ": " + Name(kVapourFraction) + " " + Short(found.vf) +
                          (found.kind == FractionSearch::kHeld
                               ? " from its " + from
                               : ", whose routine " + from + " lies nearest its own"));
  return true;
}

namespace {

// The search of a TV (PV) form's free T (P) at its fixed fraction
// (conditionForFraction): the routine's row of the known condition read at
// trial values of the free one (ln P for P) within its bounds, and the
// bracket of values its step changes sign between.
struct ConditionWalk {
  ConditionWalk(InitialiseStep& step, bool byT, std::size_t row, int uCol, int oCol, double lower,
                double upper)
      : step(step), byT(byT), row(row), uCol(uCol), oCol(oCol), lower(lower), upper(upper) {}

  double Clip(double w) const { return std::min(std::max(w, lower), upper); }
  bool Offset(double w, double& e) {
    step.s.Set(uCol, byT ? w : std::exp(w));
    return step.routineOffset(row, oCol, e);
  }
  bool Bracket(double start, double tol, double step0);
  bool Narrow();
  // The end of the bracket whose step is the least.
  double Root() const { return std::fabs(fhi) < std::fabs(flo) ? hi : lo; }

  InitialiseStep& step;
  const bool byT;
  const std::size_t row;
  const int uCol, oCol;
  const double lower, upper;
  bool found = false;
  double lo = 0.0, hi = 0.0, flo = 0.0, fhi = 0.0;
};

// From `start` (clipped to the bounds), a bracket of the root: against
// the step's sign by steps of `step0` doubled, a trial the routine refuses
// stepped past. A start within `tol` of the root is the root.
bool ConditionWalk::Bracket(double start, double tol, double step0) {
  lo = Clip(start);
  bool answered = Offset(lo, flo);
  hi = lo;
  fhi = flo;
  // Where the start itself is refused, the first value either way the
  // routine answers.
  for (double step = step0; !answered && step < 64.0 * step0; step *= 2.0)
    for (const double side : {1.0, -1.0})
      if (!answered && Offset(Clip(lo + side * step), flo)) {
        lo = Clip(lo + side * step);
        answered = true;
      }
  if (answered && std::fabs(flo) <= tol) {
    hi = lo;
    found = true;
  } else if (answered) {
    const double toward = flo > 0.0 ? -1.0 : 1.0;
    for (double step = step0; step < 1024.0 * step0 && !found; step *= 2.0) {
      const double next = Clip(lo + toward * step);
      if (next == lo) break;
      double fn = 0.0;
      if (!Offset(next, fn)) continue;
      if ((fn < 0.0) == (flo < 0.0)) {
        lo = next;
        flo = fn;
      } else {
        hi = next;
        fhi = fn;
        found = true;
      }
    }
  }
  return found;
}

// The bracket narrowed by regula falsi, the end kept twice running
// weighed half (Illinois), its trial kept off the ends by a thousandth
// of the bracket; a bracket two trials did not halve is bisected. A
// refused trial is replaced by the edge of the values answered from
// either end; false where the root lies between those edges.
bool ConditionWalk::Narrow() {
  const auto offset = [this](double w, double& e) { return Offset(w, e); };
  auto edge = [&](double done, double fd, double refused, double& fe) {
    return detail::AnsweredEdge(offset, done, fd, refused, fe);
  };
  double glo = flo, ghi = fhi;
  int kept = 0;  // the end kept at the last trial: -1 lo, 1 hi
  double widths[2] = {kInfinity, kInfinity};
  for (int i = 0; found && i < 200 && std::fabs(hi - lo) > 1e-12 * std::max(1.0, std::fabs(lo));
       ++i) {
    const double width = std::fabs(hi - lo);
    double mid = 0.5 * (lo + hi);
    if (width <= 0.5 * widths[0] && ghi != glo) {
      const double secant = (lo * ghi - hi * glo) / (ghi - glo);
      const double inner = 1e-3 * width;
      if (std::isfinite(secant))
        mid = std::min(std::max(secant, std::min(lo, hi) + inner), std::max(lo, hi) - inner);
    }
    widths[0] = widths[1];
    widths[1] = width;
    double fm = 0.0;
    if (!Offset(mid, fm)) {
      double feLo = 0.0, feHi = 0.0;
      kept = 0;
      const double fromLo = edge(lo, flo, mid, feLo);
      if ((feLo < 0.0) != (flo < 0.0)) {
        hi = fromLo;
        fhi = ghi = feLo;
        glo = flo;
        continue;
      }
      const double fromHi = edge(hi, fhi, mid, feHi);
      if ((feHi < 0.0) != (fhi < 0.0)) {
        lo = fromHi;
        flo = glo = feHi;
        ghi = fhi;
        continue;
      }
      found = false;
      break;
    }
    if (fm == 0.0) {
      lo = hi = mid;
      flo = fhi = 0.0;
      break;
    }
    if ((fm < 0.0) == (flo < 0.0)) {
      lo = mid;
      flo = glo = fm;
      if (kept == 1) ghi *= 0.5;
      kept = 1;
    } else {
      hi = mid;
      fhi = ghi = fm;
      if (kept == -1) glo *= 0.5;
      kept = -1;
    }
  }
  return found;
}

}  // namespace

// The routine's known condition rises with the free one at a fixed
// fraction (a TV routine's P with T, a PV routine's T with P). From the
// free one's value outward, by steps of 10 K (ln 2 of P) doubled, to a
// bracket, a trial the routine refuses (the fraction in its TP flash's
// jump there) stepped past; then by bisection, a refused midpoint
// replaced by the edge of the values answered from either end.
bool InitialiseStep::conditionForFraction(Members& members, const std::string& owner,
                                          const Member& u, double target) {
  const bool byT = &u == &Of(members, kTemperature);
  const Member& other = Of(members, byT ? kPressure : kTemperature);
  const Member& vf = Of(members, kVapourFraction);
  if (u.column.size() != 1 || other.column.size() != 1 || vf.column.size() != 1 ||
      u.column[0] < 0 || other.column[0] < 0 || vf.column[0] < 0 || !isOpen(vf) ||
      routineRow(vf.column[0]) >= 0 || routineRow(u.column[0]) >= 0 ||
      routineRow(other.column[0]) < 0 || !(target >= 0.0 && target <= 1.0))
    return false;
  const std::size_t row = static_cast<std::size_t>(routineRow(other.column[0]));
  const int uCol = u.column[0], oCol = other.column[0], vfCol = vf.column[0];
  const double fromU = s.x[static_cast<std::size_t>(uCol)];
  const double fromVf = s.x[static_cast<std::size_t>(vfCol)];
  const CompiledSystem::Bounds& b = c.BoundsOf(static_cast<std::size_t>(uCol));
  ConditionWalk walk(*this, byT, row, uCol, oCol,
                     byT ? b.lower : (b.lower > 0.0 ? std::log(b.lower) : -kInfinity),
                     byT ? b.upper : (b.upper > 0.0 ? std::log(b.upper) : -kInfinity));
  s.Set(vfCol, target);
  const double given = s.x[static_cast<std::size_t>(oCol)];
  const double tol = 1e-9 * std::max(1.0, std::fabs(given));
  const double step0 = byT ? 10.0 : std::log(2.0);
  if (!walk.Bracket(byT ? fromU : (fromU > 0.0 ? std::log(fromU) : 0.0), tol, step0) ||
      !walk.Narrow()) {
    s.Set(uCol, fromU);
    s.Set(vfCol, fromVf);
    s.Flush();
    return false;
  }
  double root = walk.Root();
  // With P free, a PV routine may meet the fraction at other P too, where
  // its liquid is another: the one the house rule picks, the routine's
  // phases (its T's step the measure) at each trial.
  if (!byT) {
    const std::vector<std::pair<std::size_t, int>> steps = routineSteps(members);
    auto measure = [&](double& e) { return routineOffset(row, oCol, e) && solveSteps(steps); };
    root = pressureByRule(members, owner, static_cast<std::size_t>(uCol), root, target, measure,
                          "ProcedurePV", "from P and its vapour fraction by its TP flash", 1e-9);
  }
  const double at = byT ? root : std::exp(root);
  s.Set(uCol, at);
  known[static_cast<std::size_t>(uCol)] = 1;
  known[static_cast<std::size_t>(vfCol)] = 1;
  split = true;
  s.Flush();
  report.splits.push_back(owner + ": " + conditionText(byT, at) + Name(kVapourFraction) + " " +
                          Short(target) + " (the fraction asked, the routine's phases)");
  return true;
}

}  // namespace zebexp

namespace zebexp {

using namespace flash;

namespace {

double Sum(const std::vector<double>& v) { return std::accumulate(v.begin(), v.end(), 0.0); }

// A three-phase element's trial at a T (P) (threePhaseCondition): the
// three-phase split, and the extended vapour fraction it reads.
struct ThreePhaseTrial {
  bool Smoothed(double& e);
  bool Extended(double& e);

  InitialiseStep& step;
  Members& members;
  const double target, tol;
  const int asked;
  const std::vector<double>& zs;
  const std::vector<double>& liquid;
  const std::vector<std::string>& keys;
  Phases phases;
};

// The smoothed split's fractions and factors, as trial values, and the
// VFR row read there.
bool ThreePhaseTrial::Smoothed(double& e) {
  const Role fractions[] = {kVapourFraction, kLiquid1Fraction, kLiquid2Fraction};
  const Role factors[] = {kVapourFactor, kLiquid1Factor, kLiquid2Factor};
  const double amounts[] = {phases.vf, phases.lf1, phases.lf2};
  const double sums[] = {Sum(phases.y), Sum(phases.x1), Sum(phases.x2)};
  double moved[3], total = 0.0;
  for (int p = 0; p < 3; ++p) {
    if (!Has(members, fractions[p]) || !Has(members, factors[p]) ||
        Of(members, fractions[p]).column.size() != 1 || Of(members, factors[p]).column.size() != 1)
      return false;
    const double d = amounts[p] - std::max(0.0, 1.0 - sums[p]);
    total += moved[p] = 0.5 * (d + std::sqrt(d * d + tol));
  }
  for (int p = 0; p < 3; ++p) {
    step.trial(Of(members, fractions[p]), 0, moved[p] / total);
    step.trial(Of(members, factors[p]), 0, 0.25 * tol * total / moved[p]);
  }
  return step.askedValue(members, asked, target, e);
}

bool ThreePhaseTrial::Extended(double& e) {
  const bool above = target > 1.0;
  if (!step.liquidsApart(members, true, zs, liquid, phases, keys)) return false;
  if (above) detail::VapourDrops(phases);
  if (asked >= 0) {
    if (!Smoothed(e)) return false;
  } else if (!(phases.lf1 + phases.lf2 > 1e-12)) {
    e = above ? detail::AboveBothDews(phases) : 2.0 - std::max(Sum(phases.x1), Sum(phases.x2));
  } else if (!(phases.vf > 1e-12)) {
    e = Sum(phases.y) - 1.0;
  } else {
    e = phases.vf;
  }
  // Newton finishes what the start leaves: a trial within 1e-10 of the
  // target is the root, and the search stops there.
  if (std::fabs(e - target) <= 1e-10) e = target;
  return std::isfinite(e);
}

}  // namespace

// A three-phase element whose split at the T (P) the one-liquid search
// found holds two liquids: the feed's water (or another component) exceeds
// what one liquid dissolves, and the state the fixed vapour fraction asks
// for is one of both liquids beside the vapour. Its T (P) is searched again
// with the three-phase split at each trial (liquidsApart): the vapour's
// amount, run on past 0 as the sum of the incipient vapour's fractions less
// 1 (the bubble point's function, below 0 where the liquids do not boil),
// and past 1 as 1 plus what the larger incipient liquid's fractions lack
// of 1; where the target lies above 1 (a vapour above both liquids' dew
// points), past 1 as the VFR row reads it, 1 + 1000 L1FACTOR L2FACTOR at
// the vapour's drops (VapourDrops).
// Where the element's relations are smoothed (`tol` above 0) and its VFR
// fixed, the state it asks for is not the phase boundary: each fraction
// times its factor is tol / 4, and the VFR row's factor term (1000 L1FACTOR
// L2FACTOR) then holds a liquid's fraction near sqrt(250 L2FACTOR tol)
// (0.015 at tol 1e-6), a few tenths of a kelvin inside the boundary. There
// the search reads the VFR row itself at each trial split smoothed as
// SmoothedStarts smooths it, at the boundary too.
// From the one-liquid search's root, which stands where this one fails.
bool InitialiseStep::threePhaseCondition(Members& members, const Member& u, bool byT, double target,
                                         double tol, const std::vector<double>& zs,
                                         const std::vector<double>& liquid,
                                         const std::vector<std::string>& keys) {
  const std::size_t col = static_cast<std::size_t>(u.column[0]);
  const double from = s.x[col];
  const int asked = tol > 0.0 && !isKnown(Of(members, kVapourFraction)) ? askedRow(members) : -1;
  ThreePhaseTrial walk{*this, members, target, tol, asked, zs, liquid, keys, Phases()};
  auto extended = [&](double& e) { return walk.Extended(e); };
  std::vector<std::pair<int, double>> before;
  for (const Role r : {kVapourFraction, kLiquid1Fraction, kLiquid2Fraction, kVapourFactor,
                       kLiquid1Factor, kLiquid2Factor})
    if (Has(members, r))
      for (int at : Of(members, r).column)
        if (at >= 0) before.emplace_back(at, s.x[static_cast<std::size_t>(at)]);
  const bool found =
      searchCondition(u, byT, target, byT ? (asked >= 0 ? 0.5 : 2.0) : std::log(1.2), extended);
  for (const auto& [at, v] : before) {
    s.x[static_cast<std::size_t>(at)] = v;
    s.Touch(at);
  }
  if (found) return true;
  s.x[col] = from;
  s.Touch(static_cast<int>(col));
  return false;
}

}  // namespace zebexp
