// A procedure basis's enthalpy starts where its routine answers what the
// problem fixes: the routine's vapour fraction continued past 0 and 1
// through the absent phases' factors, the H whose answer has a fixed
// vapour fraction (ProcedurePH with T free) and the H whose answer has a
// known T (the other starts from a known enthalpy: enthalpy_start.cpp).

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

double InitialiseStep::routineFraction(Members& members) {
  auto sum = [&](Role r) {
    double total = 0.0;
    if (Has(members, r))
      for (std::size_t i = 0; i < Of(members, r).column.size(); ++i)
        total += value(Of(members, r), i);
    return total;
  };
  const double v = value(Of(members, kVapourFraction), 0);
  if (v > 1e-12 && v < 1.0 - 1e-12) return v;
  // A routine that gives the absent phase's incipient composition
  // normalised (its sum 1) tells only the side: its K-values' routine, at
  // the routine's phases, tells how far, the liquid's bubble-point sum
  // sum K x (below 1 in the liquid region) and the vapour's dew-point sum
  // sum y / K of the liquid nearest to form (as VFR reads them, through
  // VFACTOR and the liquids' factors, in the equation bases), so that the
  // search has a slope there, not a step.
  const bool three = Has(members, kRatio1);
  const Role ratios[] = {three ? kRatio1 : kRatio, kRatio2, kWaterRatio2};
  auto fromRatios = [&](bool bubble, double& e) {
    std::vector<std::pair<std::size_t, int>> steps;
    for (const Role r : ratios)
      if (Has(members, r))
        for (int col : Of(members, r).column) {
          const int row = col >= 0 && !known[static_cast<std::size_t>(col)] ? routineRow(col) : -1;
          if (row >= 0) steps.emplace_back(static_cast<std::size_t>(row), col);
        }
    if (steps.empty() || !solveSteps(steps)) return false;
    const Member& y = Of(members, kVapour);
    e = bubble ? 0.0 : -kInfinity;
    for (const Role r : ratios) {
      if (!Has(members, r) || (bubble && r != ratios[0])) continue;
      const Member& k = Of(members, r);
      const Member& x = Of(members, three ? kLiquid1 : kLiquid);
      // The free water's ratio is water's alone (y_w = K2W x2_w).
      const bool water = r == kWaterRatio2;
      if (!water && (k.column.size() != y.column.size() || x.column.size() != y.column.size()))
        return false;
      std::size_t w = y.column.size();
      if (water) {
        int open = 0;
        if (!Has(members, kLiquid2) || k.column.size() != 1) return false;
        w = openWater(Of(members, kLiquid2), open);
      }
      double total = 0.0;
      for (std::size_t i = 0; i < y.column.size(); ++i) {
        if (water && i != w) continue;
        const double ki = value(k, water ? 0 : i);
        if (!(ki > 0.0) || !std::isfinite(ki)) return false;
        total += bubble ? ki * value(x, i) : value(y, i) / ki;
      }
      e = bubble ? total : std::max(e, total);
    }
    return std::isfinite(e);
  };
  if (!(v > 1e-12)) {
    const double incipient = sum(kVapour) - 1.0;
    double bubble = 0.0;
    if (std::fabs(incipient) <= 1e-12 && fromRatios(true, bubble))
      return std::min(bubble - 1.0, -1e-9);
    return std::min(incipient, -1e-9);
  }
  const double liquid = std::max({sum(kLiquid), sum(kLiquid1), sum(kLiquid2)});
  double dew = 0.0;
  if (std::fabs(liquid - 1.0) <= 1e-12 && fromRatios(false, dew))
    return std::max(2.0 - dew, 1.0 + 1e-9);
  return std::max(2.0 - liquid, 1.0 + 1e-9);
}

bool InitialiseStep::enthalpyForFraction(Members& members, const std::string& owner,
                                         double target) {
  const Member& t = Of(members, kTemperature);
  const Member& vf = Of(members, kVapourFraction);
  if (t.column.size() != 1 || t.column[0] < 0 || routineRow(t.column[0]) < 0 ||
      vf.column.size() != 1 || vf.column[0] < 0 || routineRow(vf.column[0]) < 0 ||
      !Has(members, kVapour))
    return false;
  auto* h = dynamic_cast<QZ_Variable*>(problem.Find((owner + ".H").c_str()));
  if (h == nullptr) h = dynamic_cast<QZ_Variable*>(problem.Find((owner + ".HT").c_str()));
  const int hCol = h != nullptr ? columnOf(h) : -1;
  if (hCol < 0 || known[static_cast<std::size_t>(hCol)] || routineRow(hCol) >= 0) return false;
  std::vector<std::pair<std::size_t, int>> steps = {
      {static_cast<std::size_t>(routineRow(t.column[0])), t.column[0]}};
  // A fraction known (fixed where the holder's is) is the routine's too
  // at each trial, put back after.
  if (isKnown(vf))
    steps.emplace_back(static_cast<std::size_t>(routineRow(vf.column[0])), vf.column[0]);
  for (const auto& step : routineSteps(members)) steps.push_back(step);
  auto extended = [&](double u, double& e) {
    s.Set(hCol, u);
    if (!solveSteps(steps)) return false;
    // A routine that gives an absent phase's incipient composition
    // normalised (its sum 1 beyond the boundary) says only which side a
    // trial lies: the search then finds the boundary.
    e = routineFraction(members);
    e -= target;
    // A trial within 1e-14 of the target is the root: at a dew or
    // bubble point Newton cannot finish what the start leaves, its step
    // past the boundary landing where the fraction stands still.
    if (std::fabs(e) <= 1e-14) e = 0.0;
    return std::isfinite(e);
  };
  std::vector<std::pair<int, double>> before = {{hCol, s.x[static_cast<std::size_t>(hCol)]}};
  for (const auto& step : steps)
    before.emplace_back(step.second, s.x[static_cast<std::size_t>(step.second)]);
  const CompiledSystem::Bounds& b = c.BoundsOf(static_cast<std::size_t>(hCol));
  double root = 0.0;
  // Steps of 0.01 GJ/kmol, a third of a latent heat or so.
  bool found = detail::MonotoneRoot(extended, s.x[static_cast<std::size_t>(hCol)], 0.01, true,
                                    b.lower, b.upper, root);
  // A bubble (dew) point: the routine holds the fraction at 0 (1) over the
  // whole liquid (vapour) region, so the start is the region's edge from
  // within it, where the fixed fraction's row holds (detail::RegionEdge).
  // The routine's row, solved for VF, leaves it within some 1e-14 of the
  // routine's value.
  if (found && (target == 0.0 || target == 1.0)) {
    auto beyond = [&](double u) {
      double e = 0.0;
      return extended(u, e) && std::fabs(value(vf, 0) - target) <= 1e-12;
    };
    found = detail::RegionEdge(beyond, root, target == 1.0 ? 1.0 : -1.0, root);
  }
  for (const auto& [col, v] : before) {
    s.x[static_cast<std::size_t>(col)] = v;
    s.Touch(col);
  }
  if (!found) return false;
  s.Set(hCol, root);
  known[static_cast<std::size_t>(hCol)] = 1;
  split = true;
  s.Flush();
  report.splits.push_back(owner + ": H " + Short(root) + " from its vapour fraction");
  return true;
}

namespace {

// A bracket of the enthalpy where a routine's T meets the known one: `lo`
// and `hi`, the routine's offsets from it `flo` and `fhi` there.
struct Bracket {
  double lo = 0.0, flo = 0.0, hi = 0.0, fhi = 0.0;
};
using Offset = std::function<bool(double u, double& f)>;
using Clip = std::function<double(double u)>;

// The bracket's first end: the start `from` (clipped to the bounds), or,
// where the routine refuses it (inside a jump's enthalpies), the nearest
// trial either side, 0.01 GJ/kmol away and doubled, that it answers.
// False where none is.
bool AnsweredStart(const Offset& offset, const Clip& clip, double from, Bracket& br) {
  double& lo = br.lo;
  double& flo = br.flo;
  lo = clip(from);
  flo = 0.0;
  bool found = offset(lo, flo);
  for (double step = 0.01; !found && step < 10.0; step *= 2.0)
    for (const double side : {-1.0, 1.0})
      if (!found && clip(from + side * step) != lo && offset(clip(from + side * step), flo)) {
        lo = clip(from + side * step);
        found = true;
      }
  return found;
}

// From `lo` toward the known T by steps of 0.01 GJ/kmol, doubled, until
// the offset changes sign (`hi`); past the enthalpies of a jump, the
// first trial beyond it the routine answers. False where no trial
// brackets the root.
bool BracketOutward(const Offset& offset, const Clip& clip, Bracket& br) {
  double& lo = br.lo;
  double& flo = br.flo;
  const double toward = flo < 0.0 ? 1.0 : -1.0;
  for (double step = 0.01; step < 10.0 && step > 1e-8; step *= 2.0) {
    const double next = clip(lo + toward * step);
    double fn = 0.0;
    if (next == lo) break;
    if (!offset(next, fn)) {
      // Past the enthalpies of a jump: the first trial beyond it the
      // routine answers, up to 16 times as far; else halved.
      double past = 2.0 * step, beyond = next;
      bool answered = false;
      for (int k = 0; k < 4 && !answered; ++k, past *= 2.0) {
        beyond = clip(lo + toward * past);
        answered = beyond != next && offset(beyond, fn);
      }
      if (!answered) {
        step *= 0.25;  // halved past a trial the routine refuses
        continue;
      }
      if ((fn < 0.0) != (flo < 0.0)) {
        br.hi = beyond;
        br.fhi = fn;
        return true;
      }
      step = 0.5 * past;
      lo = beyond;
      flo = fn;
      continue;
    }
    if ((fn < 0.0) == (flo < 0.0)) {
      lo = next;
      flo = fn;
    } else {
      br.hi = next;
      br.fhi = fn;
      return true;
    }
  }
  return false;
}

// The bracket closed by bisection to 1e-12, a refused midpoint replaced
// by the nearest trial of the bracket's eighths the routine answers.
// False where the root lies in no part the routine answers.
bool NarrowBracket(const Offset& offset, Bracket& br) {
  double& lo = br.lo;
  double& flo = br.flo;
  double& hi = br.hi;
  double& fhi = br.fhi;
  for (int i = 0; i < 200; ++i) {
    if (std::fabs(hi - lo) <= 1e-12 * std::max(1.0, std::fabs(lo))) break;
    double mid = 0.5 * (lo + hi), fm = 0.0;
    bool ok = offset(mid, fm);
    for (int k = 1; k < 4 && !ok; ++k)
      for (const double side : {-1.0, 1.0}) {
        mid = 0.5 * (lo + hi) + side * k * (hi - lo) / 8.0;
        if ((ok = offset(mid, fm))) break;
      }
    if (!ok) {
      // The enthalpies of a jump inside the bracket: the root lies
      // between an end and the nearest enthalpy the routine answers
      // from that end, where the sign changes there.
      auto edge = [&](double answered, double fa, double refused, double& fe) {
        return detail::AnsweredEdge(offset, answered, fa, refused, fe);
      };
      double fe = 0.0;
      const double fromLo = edge(lo, flo, 0.5 * (lo + hi), fe);
      if ((fe < 0.0) != (flo < 0.0)) {
        hi = fromLo;
        fhi = fe;
        continue;
      }
      const double fromHi = edge(hi, fhi, 0.5 * (lo + hi), fe);
      if ((fe < 0.0) != (fhi < 0.0)) {
        lo = fromHi;
        flo = fe;
        continue;
      }
      return false;
    }
    if (fm == 0.0) {
      lo = hi = mid;
      break;
    }
    ((fm < 0.0) == (flo < 0.0) ? lo : hi) = mid;
  }
  return true;
}

// Closed on a jump: the routine's T passes the one fixed by a jump,
// no enthalpy giving it. Its T misses the fixed one by more than 1e-3
// K either side of a bracket closed to 1e-12 (a continuous T would
// take a heat capacity of 1e-9 GJ/kmol/K to move so far), or the
// routine refuses every enthalpy between. The start stays at the
// nearer side; the verdict names where the jump lies (JumpText).
// `missLo`, `missHi`: the routine's T less the fixed one at the ends.
bool ClosedOnJump(const Offset& offset, const Bracket& br, double missLo, double missHi) {
  const double lo = br.lo, hi = br.hi;
  double between = 0.0;
  return lo != hi && std::isfinite(missLo) && std::isfinite(missHi) &&
         std::min(std::fabs(missLo), std::fabs(missHi)) > 1e-3 &&
         (std::fabs(hi - lo) <= 1e-12 * std::max(1.0, std::fabs(lo)) ||
          !offset(0.5 * (lo + hi), between));
}

// Where a jump closed on lies, as the verdict names it: one enthalpy, or
// the span between the bracket's ends.
std::string JumpText(const Bracket& br) {
  const double lo = br.lo, hi = br.hi;
  return std::fabs(hi - lo) <= 1e-9 * std::max(1.0, std::fabs(lo))
             ? Short(lo)
             : "from " + Short(std::min(lo, hi)) + " to " + Short(std::max(lo, hi));
}

}  // namespace

bool InitialiseStep::enthalpyForTemperature(Members& members, const std::string& owner) {
  if (!Has(members, kTemperature) || !Has(members, kPressure)) return false;
  const Member& t = Of(members, kTemperature);
  if (!isKnown(t) || !isKnown(Of(members, kPressure))) return false;
  auto* h = dynamic_cast<QZ_Variable*>(problem.Find((owner + ".H").c_str()));
  if (h == nullptr) h = dynamic_cast<QZ_Variable*>(problem.Find((owner + ".HT").c_str()));
  const int hCol = h != nullptr ? columnOf(h) : -1;
  if (hCol < 0 || known[static_cast<std::size_t>(hCol)] || routineRow(hCol) >= 0) return false;
  // T the element's own unknown or a fixed value (a bare flash's T).
  int tCol = -1;
  const int row = routineRow(t, hCol, tCol);
  if (row < 0) return false;
  const std::size_t tRow = static_cast<std::size_t>(row);
  // The routine's T at a trial enthalpy less the known T (the step its
  // row asks of T there): it rises with H, standing still at a binary's
  // three-phase temperature, where any H of the plateau is a start Newton
  // finishes. The routine refuses the enthalpies where its answer jumps
  // (a second liquid beside a one-liquid form's): no sign there.
  auto offset = [&](double u, double& e) {
    s.Set(hCol, u);
    return routineOffset(tRow, tCol, e);
  };
  const double from = s.x[static_cast<std::size_t>(hCol)];
  const CompiledSystem::Bounds& b = c.BoundsOf(static_cast<std::size_t>(hCol));
  const auto clip = [&](double u) { return std::min(std::max(u, b.lower), b.upper); };
  // Outward from the value by steps of 0.01 GJ/kmol (a third of a latent
  // heat or so), doubled, to a bracket; then by bisection, a refused
  // midpoint replaced by the nearest trial of the bracket's eighths the
  // routine answers.
  Bracket br;
  bool found = AnsweredStart(offset, clip, from, br);
  br.hi = br.lo;
  br.fhi = br.flo;
  if (found && br.flo != 0.0) {
    found = BracketOutward(offset, clip, br) && NarrowBracket(offset, br);
    // The routine's T at the bracket's ends: its row's residual there is
    // the known T less the routine's (the step the row asks of T is no
    // measure of it: near a bubble point the routine's slope is steep).
    auto routineT = [&](double u) {
      double f = kNaN;
      s.Set(hCol, u);
      return s.RowAt(tRow, tCol, f, nullptr) ? value(t, 0) - f : kNaN;
    };
    const double tLo = found ? routineT(br.lo) : kNaN, tHi = found ? routineT(br.hi) : kNaN;
    if (found && ClosedOnJump(offset, br, tLo - value(t, 0), tHi - value(t, 0))) {
      const bool loFirst = br.lo <= br.hi;
      report.unreached.emplace_back(
          owner, "its routine's T jumps from " + Short(loFirst ? tLo : tHi) + " C to " +
                     Short(loFirst ? tHi : tLo) + " C at H " + JumpText(br) + " GJ/kmol");
    }
    if (std::fabs(br.fhi) < std::fabs(br.flo)) br.lo = br.hi;
  }
  if (!found || !std::isfinite(br.lo)) {
    s.Set(hCol, from);
    s.Flush();
    return false;
  }
  s.Set(hCol, br.lo);
  known[static_cast<std::size_t>(hCol)] = 1;
  split = true;
  s.Flush();
  report.splits.push_back(owner + ": H " + Short(br.lo) + " from its temperature");
  return true;
}

}  // namespace zebexp
