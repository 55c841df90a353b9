// The search for the condition a fixed vapour fraction asks for: the T
// (or P) of an element whose vapour fraction is fixed while that one of
// its conditions is free, where the split at its K-values gives it; and
// the T of an element whose enthalpy is fixed, where the split holds it.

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

// The vapour fraction an element fixes while its T or P is free: VF
// known, or VFR known where VF and VFACTOR are free (VFR = VF - VFACTOR
// + the liquids' factor term, VF itself wherever the fraction lies in
// [0, 1]); false outside [0, 1], but for a one-liquid element's VFR,
// whose extension beyond it the searches follow.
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
                                     const std::function<bool(double&)>& extended) {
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
  if (!MonotoneRoot(trial, start, step, byT, lower, upper, root)) return false;
  put(u, 0, byT ? root : std::exp(root));
  return true;
}

// The condition a search found, as a split's report names it: "T 350, ".
std::string InitialiseStep::conditionText(bool byT, double value) {
  return std::string(Name(byT ? kTemperature : kPressure)) + " " + Short(value) + ", ";
}

}  // namespace zebexp

namespace zebexp {

using namespace flash;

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

void InitialiseStep::StartFromEnthalpy() {
  // A local form's refit below leaves what is known before the split as
  // it was (the split proper takes this again once the starts are set).
  given = known;
  for (auto& entry : owners) {
    const std::string& owner = entry.first;
    Members& members = entry.second;
    SplitRoles roles;
    if (!Has(members, kVapourFraction) && liquidsFromEnthalpy(owner, members)) continue;
    if (!SplitRolesOf(members, roles)) continue;
    const bool three = roles.three;
    const Member& t = Of(members, kTemperature);
    const Member& y = Of(members, kVapour);
    const Member& xs = Of(members, roles.x);
    const Member& z = Of(members, roles.z);
    const Member& vf = Of(members, kVapourFraction);
    const Role l1 = three ? kLiquid1Fraction : kLiquidFraction;
    double fixedVf = 0.0;
    if (t.column.size() != 1 || !isOpen(t) || !isKnown(Of(members, kPressure)) || !isKnown(z) ||
        !isOpen(y) || !isOpen(xs) || y.index != z.index || xs.index != z.index ||
        vf.column.size() != 1 || vf.column[0] < 0 || !Has(members, l1) ||
        fixedSplit(members, fixedVf))
      continue;
    // The element's enthalpy and its phases': by name, the enthalpy known
    // (a fixed one is no unknown), the phases' given by their routines. An
    // electrolyte flash holds its enthalpy as the true phases' (HT, per
    // its feed where no reaction moves the amount: TF = FF = 1).
    auto variable = [&](const char* name) {
      return dynamic_cast<QZ_Variable*>(problem.Find((owner + "." + name).c_str()));
    };
    QZ_Variable* h = variable("H");
    if (h == nullptr) h = variable("HT");
    QZ_Variable* hv = variable("HV");
    QZ_Variable* hl = variable(three ? "HL1" : "HL");
    QZ_Variable* hl2 = three ? variable("HL2") : nullptr;
    if (h == nullptr || hv == nullptr || hl == nullptr) continue;
    const int hCol = columnOf(h);
    const int phaseH[] = {columnOf(hv), columnOf(hl), hl2 != nullptr ? columnOf(hl2) : -1};
    const bool hKnown =
        hCol >= 0 ? known[static_cast<std::size_t>(hCol)] != 0 : h->CurrentSpec() == QZ_SPEC_FIXED;
    if (!hKnown || phaseH[0] < 0 || phaseH[1] < 0 || routineRow(phaseH[0]) < 0 ||
        routineRow(phaseH[1]) < 0)
      continue;
    const bool second = phaseH[2] >= 0 && routineRow(phaseH[2]) >= 0;
    const double target = hCol >= 0 ? s.x[static_cast<std::size_t>(hCol)] : h->v();
    const std::size_t nc = z.index.size();
    std::vector<double> ks(nc);
    const std::vector<double> zs = normalisedFeed(z);
    if (zs.empty() || !std::isfinite(target)) continue;
    const std::vector<int> phaseColumns = phaseColumnsOf(members);
    const std::vector<int> foreign = foreignOf(members, kVapour);
    std::vector<int> trialColumns;
    std::vector<std::pair<int, double>> before;
    searchColumns(members, three, trialColumns, before);
    for (int col : phaseH)
      if (col >= 0) before.emplace_back(col, s.x[static_cast<std::size_t>(col)]);
    for (const auto* rs : {&kCompositions, &kFractions})
      for (const Role r : *rs)
        if (Has(members, r) && r != roles.x && r != kVapour)
          for (int col : Of(members, r).column)
            if (col >= 0) before.emplace_back(col, s.x[static_cast<std::size_t>(col)]);
    // The enthalpy of the phases at the trial values: each phase's amount
    // `w` (vapour, liquid 1, liquid 2) times its routine's enthalpy. Newton
    // finishes what the start leaves: a trial within 1e-12 of the target
    // (some 1e-8 K) is the root, and a search stops at its 40th
    // trial, where the split's phases change at a boundary the root lies on.
    int trials = 0;
    auto enthalpyOf = [&](const double(&w)[3], double& e) {
      e = 0.0;
      for (int p = 0; p < 3; ++p) {
        if (w[p] == 0.0) continue;
        if (phaseH[p] < 0 ||
            !solveAlone(static_cast<std::size_t>(routineRow(phaseH[p])), phaseH[p]))
          return false;
        e += w[p] * s.x[static_cast<std::size_t>(phaseH[p])];
      }
      if (std::fabs(e - target) <= 1e-12 || ++trials >= 40) e = target;
      return std::isfinite(e);
    };
    const std::size_t tCol = static_cast<std::size_t>(t.column[0]);
    bool found = false;
    double at = s.x[tCol];
    if (routineRow(vf.column[0]) < 0 && routineRow(static_cast<int>(tCol)) >= 0 && isOpen(vf)) {
      // A procedure basis that gives T from the vapour fraction (the PV
      // form): VF starts where the routine's phases hold the enthalpy,
      // which rises with VF (through a binary's three-phase temperature
      // too, where T stands and the phases' amounts move), searched over
      // [0, 1]; none where the enthalpy lies beyond the bubble or dew
      // point's.
      std::vector<std::pair<std::size_t, int>> steps = {
          {static_cast<std::size_t>(routineRow(static_cast<int>(tCol))), static_cast<int>(tCol)}};
      for (const auto& step : routineSteps(members)) steps.push_back(step);
      const bool l2Given = second && Has(members, kLiquid2Fraction) &&
                           Of(members, kLiquid2Fraction).column.size() == 1 &&
                           routineRow(Of(members, kLiquid2Fraction).column[0]) >= 0;
      before.emplace_back(static_cast<int>(tCol), s.x[tCol]);
      before.emplace_back(vf.column[0], s.x[static_cast<std::size_t>(vf.column[0])]);
      auto byFraction = [&](double& e) {
        for (const auto& [row, col] : steps)
          if (!solveAlone(row, col)) return false;
        const double v = value(vf, 0);
        const double l2 = l2Given ? value(Of(members, kLiquid2Fraction), 0) : 0.0;
        const double w[3] = {v, 1.0 - v - l2, l2};
        return enthalpyOf(w, e);
      };
      trials = 0;
      const double from = std::min(std::max(value(vf, 0), 0.0), 1.0);
      put(vf, 0, from);
      if (!searchCondition(vf, true, target, 0.25, byFraction)) continue;
      const double fraction = value(vf, 0);
      for (const auto& [col, v] : before) {
        s.x[static_cast<std::size_t>(col)] = v;
        s.Touch(col);
      }
      set(vf, 0, fraction);
      enthalpyAsked[owner] = target;
      split = true;
      s.Flush();
      report.splits.push_back(owner + ": " + Name(kVapourFraction) + " " + Short(fraction) +
                              " from its enthalpy");
      continue;
    }
    if (routineRow(vf.column[0]) >= 0) {
      // A procedure basis: the routine gives the phases at each trial T.
      const std::vector<std::pair<std::size_t, int>> steps = routineSteps(members);
      // The fractions the routine gives; a liquid's it does not give is
      // what the others leave.
      auto fromSteps = [&](Role r) {
        if (!Has(members, r) || Of(members, r).column.size() != 1) return false;
        const int col = Of(members, r).column[0];
        return std::any_of(steps.begin(), steps.end(),
                           [&](const auto& st) { return st.second == col; });
      };
      const bool vfGiven = fromSteps(kVapourFraction), l1Given = fromSteps(l1),
                 l2Given = second && fromSteps(kLiquid2Fraction);
      auto byRoutine = [&](double& e) {
        for (const auto& [row, col] : steps)
          if (!solveAlone(row, col)) return false;
        double w[3] = {vfGiven ? value(vf, 0) : 0.0, 0.0,
                       l2Given ? value(Of(members, kLiquid2Fraction), 0) : 0.0};
        w[1] = l1Given ? value(Of(members, l1), 0) : 1.0 - w[0] - w[2];
        return enthalpyOf(w, e);
      };
      if (!vfGiven) continue;
      trials = 0;
      found = searchCondition(t, true, target, 10.0, byRoutine);
      at = s.x[tCol];
    } else {
      // The vapour beside one liquid at the K-values the relations hold
      // at the liquid `baseX` (the feed, then each pass's split): VF HV +
      // (1 - VF) HL rises with T. A local form's relations read its
      // parameter set, fitted at the trial's phases. The K-values follow
      // the liquid's composition: the phases start at each root's split
      // and the search runs again until T settles.
      std::vector<double> baseX = zs, baseY = zs, xi(nc), yi(nc);
      auto oneLiquid = [&](double& e) {
        for (std::size_t i = 0; i < nc; ++i) {
          put(xs, i, baseX[i]);
          put(y, i, baseY[i]);
        }
        s.Refresh();
        if (!three) refit(members);
        if (!trialRatios(members, three, trialColumns, phaseColumns, foreign, ks)) return false;
        const double v = detail::VapourFraction(zs, ks);
        for (std::size_t i = 0; i < nc; ++i) {
          xi[i] = zs[i] / (1.0 + v * (ks[i] - 1.0));
          yi[i] = ks[i] * xi[i];
          put(xs, i, xi[i]);
          put(y, i, yi[i]);
        }
        s.Refresh();
        const double w[3] = {v, 1.0 - v, 0.0};
        return enthalpyOf(w, e);
      };
      for (int pass = 0; pass < 20; ++pass) {
        const double from = s.x[tCol];
        double e = 0.0;
        trials = 0;
        if (!searchCondition(t, true, target, pass == 0 ? 10.0 : 1e-3, oneLiquid) || !oneLiquid(e))
          break;
        found = true;
        at = s.x[tCol];
        baseX = xi;
        baseY = yi;
        if (pass > 0 && std::fabs(at - from) <= 1e-10 * std::max(1.0, std::fabs(from))) break;
      }
      // Two liquids related by their own K-values: T is searched again
      // from the one-liquid root with the split of the vapour and both
      // liquids at each trial (liquidsApart; the one liquid's where that
      // liquid does not split).
      if (found && second && Has(members, kRatio2) && Has(members, kLiquid2) &&
          Has(members, kLiquid2Fraction) && Of(members, kLiquid2).index == z.index) {
        const Member& x2 = Of(members, kLiquid2);
        const std::vector<std::string> keys = keyComponents(owner);
        const std::vector<double> liquid = baseX;
        Phases phases;
        auto apart = [&](double& e) {
          if (!liquidsApart(members, true, zs, liquid, phases, keys)) return oneLiquid(e);
          for (std::size_t i = 0; i < nc; ++i) {
            put(y, i, phases.y[i]);
            put(xs, i, phases.x1[i]);
            put(x2, i, phases.x2[i]);
          }
          s.Refresh();
          const double w[3] = {phases.vf, phases.lf1, phases.lf2};
          return enthalpyOf(w, e);
        };
        s.x[tCol] = at;
        s.Touch(static_cast<int>(tCol));
        trials = 0;
        if (searchCondition(t, true, target, 2.0, apart)) at = s.x[tCol];
      }
      // Free water beside the vapour and the organic liquid (the one
      // component whose X2 is open): the vapour holds water at y_w = K2W,
      // the organic liquid x1_w = K2W / K1W, and the organics split between
      // them on the dry basis at K1 (1 - x1_w) / (1 - K2W); the free water
      // is the feed's water the two leave, the one liquid's split where
      // they leave none. T is searched again with that split at each
      // trial, from the one-liquid root.
      std::size_t water = nc;
      int open = 0;
      if (found && second && !Has(members, kRatio2) && Has(members, kWaterRatio2) &&
          Has(members, kLiquid2) && Has(members, kLiquid2Fraction) &&
          Of(members, kLiquid2).index == z.index)
        for (std::size_t i = 0; i < nc; ++i)
          if (Of(members, kLiquid2).column[i] >= 0 &&
              !known[static_cast<std::size_t>(Of(members, kLiquid2).column[i])]) {
            water = i;
            ++open;
          }
      if (open == 1 && zs[water] < 1.0) {
        const Member& x2 = Of(members, kLiquid2);
        const std::vector<double> liquid = baseX, vapour = baseY;
        const double organic = 1.0 - zs[water];
        auto freeWater = [&](double& e) {
          // The split beside free water (freeWaterSplit) settled; where it
          // fails, does not settle, takes more than half water into the
          // organic liquid or leaves no free water, the one liquid's.
          FreeWaterSplit split;
          const bool ok = freeWaterSplit(members, zs, water, 50, split);
          const double w[3] = {split.psi * organic / (1.0 - split.kw),
                               (1.0 - split.psi) * organic / (1.0 - split.x1w), 0.0};
          const double rest = 1.0 - w[0] - w[1];
          if (!ok || split.capped || !(split.change <= 1e-10) || !(rest > 0.0)) {
            baseX = liquid;
            baseY = vapour;
            return oneLiquid(e);
          }
          for (std::size_t i = 0; i < nc; ++i) {
            put(xs, i, i == water ? split.x1w : (1.0 - split.x1w) * split.dry[i]);
            put(y, i, split.y[i]);
            put(x2, i, i == water ? 1.0 : 0.0);
          }
          s.Refresh();
          const double all[3] = {w[0], w[1], rest};
          return enthalpyOf(all, e);
        };
        s.x[tCol] = at;
        s.Touch(static_cast<int>(tCol));
        trials = 0;
        if (searchCondition(t, true, target, 2.0, freeWater)) at = s.x[tCol];
      }
    }
    for (int col : trialColumns) known[static_cast<std::size_t>(col)] = 0;
    for (const auto& [col, v] : before) {
      s.x[static_cast<std::size_t>(col)] = v;
      s.Touch(col);
    }
    if (!found) continue;
    // The equations then start what follows from T (a procedure basis's
    // phases from its routine) as at a fixed T.
    set(t, 0, at);
    enthalpyAsked[owner] = target;
    split = true;
    s.Flush();
    report.splits.push_back(owner + ": " + Name(kTemperature) + " " + Short(at) +
                            " from its enthalpy");
  }
}

bool InitialiseStep::liquidsFromEnthalpy(const std::string& owner, Members& members) {
  for (const Role r :
       {kTemperature, kPressure, kFeed, kLiquid1, kLiquid2, kLiquid1Fraction, kLiquid2Fraction})
    if (!Has(members, r)) return false;
  const Member& t = Of(members, kTemperature);
  const Member& z = Of(members, kFeed);
  const Member& x1 = Of(members, kLiquid1);
  const Member& x2 = Of(members, kLiquid2);
  const bool pair = Has(members, kRatio);
  const bool beside = Has(members, kWaterRatioLiquid);
  if (t.column.size() != 1 || !isOpen(t) || !isKnown(Of(members, kPressure)) || !isKnown(z) ||
      !isOpen(x1) || x1.index != z.index || x2.index != z.index || (!pair && !beside) ||
      !isOpen(Of(members, kLiquid1Fraction)) || !isOpen(Of(members, kLiquid2Fraction)))
    return false;
  auto variable = [&](const char* name) {
    return dynamic_cast<QZ_Variable*>(problem.Find((owner + "." + name).c_str()));
  };
  QZ_Variable* h = variable("H");
  const QZ_Variable* phaseH[] = {variable("HL1"), variable("HL2")};
  if (h == nullptr || phaseH[0] == nullptr || phaseH[1] == nullptr) return false;
  const int hCol = columnOf(h);
  const int hl[] = {columnOf(phaseH[0]), columnOf(phaseH[1])};
  const bool hKnown =
      hCol >= 0 ? known[static_cast<std::size_t>(hCol)] != 0 : h->CurrentSpec() == QZ_SPEC_FIXED;
  if (!hKnown || hl[0] < 0 || hl[1] < 0 || routineRow(hl[0]) < 0 || routineRow(hl[1]) < 0)
    return false;
  const double target = hCol >= 0 ? s.x[static_cast<std::size_t>(hCol)] : h->v();
  const std::size_t nc = z.index.size();
  const std::vector<double> zs = normalisedFeed(z);
  if (zs.empty() || !std::isfinite(target)) return false;
  // The free water beside a liquid: the one component whose X2 is open.
  int open = 0;
  const std::size_t water = openWater(x2, open);
  if (beside && open != 1) return false;
  const std::vector<std::string> keys = pair ? keyComponents(owner) : std::vector<std::string>();
  std::vector<double> c1(nc), c2(nc);
  // The split at the trial T: two liquids apart (liquidsApart), or the
  // organic liquid holding water at 1 / KLW beside pure free water (as
  // LiquidBesideFreeWater settles it); the feed as one liquid where the
  // liquid does not split.
  auto splitHere = [&](double w[2]) {
    w[0] = 1.0;
    w[1] = 0.0;
    c1 = zs;
    c2 = zs;
    if (pair) {
      Phases phases;
      if (liquidsApart(members, false, zs, zs, phases, keys)) {
        c1 = phases.x1;
        c2 = phases.x2;
        w[0] = phases.lf1;
        w[1] = phases.lf2;
      }
      return true;
    }
    const Member& klw = Of(members, kWaterRatioLiquid);
    const double organic = 1.0 - zs[water];
    double x1w = 0.0;
    for (int pass = 0; pass < 50; ++pass) {
      for (std::size_t i = 0; i < nc; ++i)
        put(x1, i, i == water ? x1w : (1.0 - x1w) * zs[i] / std::max(organic, 1e-300));
      if (!refit(members) || !refresh(klw)) return false;
      const double k = value(klw, 0);
      if (!(k > 1.0)) return true;  // the liquid takes any amount of water
      const double next = std::min(1.0 / k, 0.5);
      if (std::fabs(next - x1w) <= 1e-12) break;
      x1w = next;
    }
    if (!(organic > 0.0) || !(organic / (1.0 - x1w) < 1.0)) return true;
    for (std::size_t i = 0; i < nc; ++i) {
      c1[i] = i == water ? x1w : (1.0 - x1w) * zs[i] / organic;
      c2[i] = i == water ? 1.0 : 0.0;
    }
    w[0] = organic / (1.0 - x1w);
    w[1] = 1.0 - w[0];
    return true;
  };
  int trials = 0;
  auto enthalpy = [&](double& e) {
    double w[2];
    if (!splitHere(w)) return false;
    for (std::size_t i = 0; i < nc; ++i) {
      put(x1, i, c1[i]);
      put(x2, i, c2[i]);
    }
    s.Refresh();
    refit(members);
    e = 0.0;
    for (int p = 0; p < 2; ++p) {
      if (w[p] == 0.0) continue;
      if (!solveAlone(static_cast<std::size_t>(routineRow(hl[p])), hl[p])) return false;
      e += w[p] * s.x[static_cast<std::size_t>(hl[p])];
    }
    // Newton finishes what the start leaves (as StartFromEnthalpy's).
    if (std::fabs(e - target) <= 1e-12 || ++trials >= 40) e = target;
    return std::isfinite(e);
  };
  double at = 0.0;
  {
    TrialScope scope(s);
    if (!searchCondition(t, true, target, 10.0, enthalpy)) return false;
    at = value(t, 0);
  }
  set(t, 0, at);
  split = true;
  s.Flush();
  report.splits.push_back(owner + ": " + Name(kTemperature) + " " + Short(at) +
                          " from its enthalpy");
  return true;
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
  auto sum = [&](Role r) {
    double total = 0.0;
    if (Has(members, r))
      for (std::size_t i = 0; i < Of(members, r).column.size(); ++i)
        total += value(Of(members, r), i);
    return total;
  };
  auto extended = [&](double u, double& e) {
    s.Set(hCol, u);
    for (const auto& [row, col] : steps)
      if (!solveAlone(row, col)) return false;
    // A routine that gives an absent phase's incipient composition
    // normalised (its sum 1 beyond the boundary) says only which side a
    // trial lies: the search then finds the boundary.
    const double v = value(vf, 0);
    if (v > 1e-12 && v < 1.0 - 1e-12) {
      e = v;
    } else if (!(v > 1e-12)) {
      e = std::min(sum(kVapour) - 1.0, -1e-9);
    } else {
      const double liquid = std::max({sum(kLiquid), sum(kLiquid1), sum(kLiquid2)});
      e = std::max(2.0 - liquid, 1.0 + 1e-9);
    }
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
  // within it, where the fixed fraction's row holds exactly (its side of
  // the root by bisection from the two-phase one).
  if (found && (target == 0.0 || target == 1.0)) {
    const double toward = target == 1.0 ? 1.0 : -1.0;
    auto beyond = [&](double u) {
      double e = 0.0;
      return extended(u, e) && value(vf, 0) == target;
    };
    double inside = root, outside = root, step = 1e-12 * std::max(1.0, std::fabs(root));
    bool bracketed = beyond(root);
    for (int i = 0; i < 60 && !bracketed; ++i, step *= 2.0) {
      outside = root + toward * step;
      bracketed = beyond(outside);
      if (!bracketed) inside = outside;
    }
    for (int i = 0; i < 60 && bracketed && inside != outside; ++i) {
      const double mid = 0.5 * (inside + outside);
      if (mid == inside || mid == outside) break;
      (beyond(mid) ? outside : inside) = mid;
    }
    found = bracketed;
    root = outside;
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

bool InitialiseStep::enthalpyForTemperature(Members& members, const std::string& owner) {
  if (!Has(members, kTemperature) || !Has(members, kPressure)) return false;
  const Member& t = Of(members, kTemperature);
  if (t.column.size() != 1 || t.column[0] < 0 || !isKnown(t) || routineRow(t.column[0]) < 0 ||
      !isKnown(Of(members, kPressure)))
    return false;
  auto* h = dynamic_cast<QZ_Variable*>(problem.Find((owner + ".H").c_str()));
  if (h == nullptr) h = dynamic_cast<QZ_Variable*>(problem.Find((owner + ".HT").c_str()));
  const int hCol = h != nullptr ? columnOf(h) : -1;
  if (hCol < 0 || known[static_cast<std::size_t>(hCol)] || routineRow(hCol) >= 0) return false;
  const int tCol = t.column[0];
  const std::size_t tRow = static_cast<std::size_t>(routineRow(tCol));
  // The routine's T at a trial enthalpy less the known T (the step its
  // row asks of T there): it rises with H, standing still at a binary's
  // three-phase temperature, where any H of the plateau is a start Newton
  // finishes. The routine refuses the enthalpies where its answer jumps
  // (a second liquid beside a one-liquid form's): no sign there.
  auto offset = [&](double u, double& e) {
    s.Set(hCol, u);
    double f = 0.0, slope = 0.0;
    if (!s.RowAt(tRow, tCol, f, slope) || !std::isfinite(f) || !std::isfinite(slope) ||
        slope == 0.0)
      return false;
    e = -f / slope;
    return std::isfinite(e);
  };
  const double from = s.x[static_cast<std::size_t>(hCol)];
  const CompiledSystem::Bounds& b = c.BoundsOf(static_cast<std::size_t>(hCol));
  const auto clip = [&](double u) { return std::min(std::max(u, b.lower), b.upper); };
  // Outward from the value by steps of 0.01 GJ/kmol (a third of a latent
  // heat or so), doubled, to a bracket; then by bisection, a refused
  // midpoint replaced by the nearest trial of the bracket's eighths the
  // routine answers.
  double lo = clip(from), flo = 0.0;
  bool found = offset(lo, flo);
  double hi = lo, fhi = flo;
  if (found && flo != 0.0) {
    const double toward = flo < 0.0 ? 1.0 : -1.0;
    found = false;
    for (double step = 0.01; step < 10.0 && step > 1e-8 && !found; step *= 2.0) {
      const double next = clip(lo + toward * step);
      double fn = 0.0;
      if (next == lo) break;
      if (!offset(next, fn)) {
        step *= 0.25;  // halved past a trial the routine refuses
        continue;
      }
      if ((fn < 0.0) == (flo < 0.0)) {
        lo = next;
        flo = fn;
      } else {
        hi = next;
        fhi = fn;
        found = true;
      }
    }
    for (int i = 0; found && i < 200; ++i) {
      if (std::fabs(hi - lo) <= 1e-12 * std::max(1.0, std::fabs(lo))) break;
      double mid = 0.5 * (lo + hi), fm = 0.0;
      bool ok = offset(mid, fm);
      for (int k = 1; k < 4 && !ok; ++k)
        for (const double side : {-1.0, 1.0}) {
          mid = 0.5 * (lo + hi) + side * k * (hi - lo) / 8.0;
          if ((ok = offset(mid, fm))) break;
        }
      if (!ok) {
        found = false;
        break;
      }
      if (fm == 0.0) {
        lo = hi = mid;
        break;
      }
      ((fm < 0.0) == (flo < 0.0) ? lo : hi) = mid;
    }
    if (std::fabs(fhi) < std::fabs(flo)) lo = hi;
  }
  if (!found || !std::isfinite(lo)) {
    s.Set(hCol, from);
    s.Flush();
    return false;
  }
  s.Set(hCol, lo);
  known[static_cast<std::size_t>(hCol)] = 1;
  split = true;
  s.Flush();
  report.splits.push_back(owner + ": H " + Short(lo) + " from its temperature");
  return true;
}

bool InitialiseStep::holdEnthalpy(Members& members, const std::string& owner,
                                  const std::vector<double>& zs, Phases& p) {
  const auto asked = enthalpyAsked.find(owner);
  const std::size_t nc = zs.size();
  if (asked == enthalpyAsked.end() || p.y.size() != nc || p.x1.size() != nc || p.x2.size() != nc)
    return false;
  // Each phase's enthalpy at its composition, from its routine.
  const Role phaseRoles[] = {kVapour, kLiquid1, kLiquid2};
  const char* names[] = {"HV", "HL1", "HL2"};
  const std::vector<double>* compositions[] = {&p.y, &p.x1, &p.x2};
  double h[3];
  std::vector<std::vector<double>> c;
  for (int k = 0; k < 3; ++k) {
    const double total = std::accumulate(compositions[k]->begin(), compositions[k]->end(), 0.0);
    if (!(std::fabs(total - 1.0) <= 1e-3) || !Has(members, phaseRoles[k])) return false;
    c.push_back(*compositions[k]);
    for (double& v : c.back()) v /= total;
    const Member& m = Of(members, phaseRoles[k]);
    if (m.column.size() != nc) return false;
    for (std::size_t i = 0; i < nc; ++i) put(m, i, c.back()[i]);
  }
  s.Refresh();
  for (int k = 0; k < 3; ++k) {
    const auto* v = dynamic_cast<QZ_Variable*>(problem.Find((owner + "." + names[k]).c_str()));
    const int col = v != nullptr ? columnOf(v) : -1;
    if (col < 0 || routineRow(col) < 0 ||
        !solveAlone(static_cast<std::size_t>(routineRow(col)), col))
      return false;
    h[k] = s.x[static_cast<std::size_t>(col)];
  }
  // The vapour's and liquid 1's amounts (liquid 2 the rest) that meet the
  // component balances and the enthalpy, the latter scaled by the widest
  // gap between the phases' enthalpies, in least squares.
  const double scale =
      std::max({std::fabs(h[0] - h[1]), std::fabs(h[0] - h[2]), std::fabs(h[1] - h[2])});
  if (!(scale > 0.0) || !std::isfinite(scale)) return false;
  std::vector<std::array<double, 3>> rows;  // d0, d1, right-hand side
  for (std::size_t i = 0; i < nc; ++i)
    rows.push_back({c[0][i] - c[2][i], c[1][i] - c[2][i], zs[i] - c[2][i]});
  rows.push_back({(h[0] - h[2]) / scale, (h[1] - h[2]) / scale, (asked->second - h[2]) / scale});
  double a00 = 0.0, a01 = 0.0, a11 = 0.0, b0 = 0.0, b1 = 0.0;
  for (const auto& r : rows) {
    a00 += r[0] * r[0];
    a01 += r[0] * r[1];
    a11 += r[1] * r[1];
    b0 += r[0] * r[2];
    b1 += r[1] * r[2];
  }
  const double det = a00 * a11 - a01 * a01;
  if (!(std::fabs(det) > 1e-14 * std::max(1.0, a00 * a11))) return false;
  const double w[3] = {(b0 * a11 - b1 * a01) / det, (a00 * b1 - a01 * b0) / det,
                       1.0 - (b0 * a11 - b1 * a01) / det - (a00 * b1 - a01 * b0) / det};
  for (double v : w)
    if (!(v >= 0.0 && v <= 1.0)) return false;
  for (const auto& r : rows)
    if (!(std::fabs(w[0] * r[0] + w[1] * r[1] - r[2]) <= 1e-6)) return false;
  p.vf = w[0];
  p.lf1 = w[1];
  p.lf2 = w[2];
  return true;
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

// An element whose phases a flash routine gives from its T and P (a
// procedure basis) has no relation whose K-values a search could read:
// its T (P) starts where the routine's phases meet the row that holds the
// fixed VFR (VF - VFACTOR + the liquids' factor term, which runs on past
// 0 and 1 through the absent phases' factors, so that it rises with T
// throughout). False where the element has no such routine or row, or no
// trial brackets the target: the values as they were.
bool InitialiseStep::routineCondition(Members& members, const Member& u, bool byT, double target) {
  const int asked = askedRow(members);
  if (asked < 0 || routineRow(Of(members, kVapourFraction).column[0]) < 0) return false;
  auto isCall = [&](std::size_t r) {
    const int id = s.current[r];
    return id < 0 || c.equations[static_cast<std::size_t>(id)].Call() >= 0;
  };
  // Each trial's steps: the phases and fractions from the routine, then
  // each phase factor from its row that holds no fraction and no other
  // factor (the sum of its phase's fractions).
  std::vector<int> fractionColumns;
  for (const Role r : kFractions)
    if (Has(members, r))
      for (int col : Of(members, r).column)
        if (col >= 0) fractionColumns.push_back(col);
  std::vector<std::pair<std::size_t, int>> steps = routineSteps(members);
  const std::size_t routineSteps = steps.size();
  for (const Role r : kFactors) {
    if (!Has(members, r) || Of(members, r).column.size() != 1) continue;
    const int col = Of(members, r).column[0];
    if (col < 0 || known[static_cast<std::size_t>(col)]) continue;
    const std::vector<std::size_t> rows = rowsOf(col);
    for (std::size_t row : rows) {
      if (static_cast<int>(row) == asked || isCall(row)) continue;
      s.UnknownsOf(row, columns);
      const bool alone = std::none_of(columns.begin(), columns.end(), [&](int other) {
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
  std::vector<std::pair<int, double>> before = {
      {u.column[0], s.x[static_cast<std::size_t>(u.column[0])]}};
  for (const auto& step : steps)
    before.emplace_back(step.second, s.x[static_cast<std::size_t>(step.second)]);
  auto extended = [&](double& e) {
    for (std::size_t k = 0; k < steps.size(); ++k) {
      const auto [row, col] = steps[k];
      if (k < routineSteps) {
        if (!solveAlone(row, col)) return false;
        continue;
      }
      // A factor's row is linear in it; at a phase boundary the sum it
      // reads may pass 1 by a rounding, so its value is held within its
      // bounds.
      double f = 0.0, slope = 0.0;
      if (!s.RowAt(row, col, f, slope) || !std::isfinite(f) || !std::isfinite(slope) ||
          slope == 0.0)
        return false;
      const CompiledSystem::Bounds& b = c.BoundsOf(static_cast<std::size_t>(col));
      s.Set(col,
            std::min(std::max(s.x[static_cast<std::size_t>(col)] - f / slope, b.lower), b.upper));
    }
    if (!askedValue(members, asked, target, e)) return false;
    // A routine whose absent phase has no composition of its own (its
    // factor 0 beyond the boundary) holds VFR at 1 (0) over the whole
    // vapour (liquid) region: the state asked for is that region's edge,
    // the dew (bubble) point, and the search finds the edge (a value within
    // a rounding of the target is on the plateau).
    if (std::fabs(e - target) <= 1e-12 && (target == 0.0 || target == 1.0))
      e = target + (target == 1.0 ? 1e-12 : -1e-12);
    return true;
  };
  const bool found = searchCondition(u, byT, target, byT ? 10.0 : std::log(2.0), extended);
  if (!found)
    for (const auto& [col, v] : before) {
      s.x[static_cast<std::size_t>(col)] = v;
      s.Touch(col);
    }
  return found;
}

}  // namespace zebexp

namespace zebexp {

using namespace flash;

// A three-phase element whose split at the T (P) the one-liquid search
// found holds two liquids: the feed's water (or another component) exceeds
// what one liquid dissolves, and the state the fixed vapour fraction asks
// for is one of both liquids beside the vapour. Its T (P) is searched again
// with the three-phase split at each trial (liquidsApart): the vapour's
// amount, run on past 0 as the sum of the incipient vapour's fractions less
// 1 (the bubble point's function, below 0 where the liquids do not boil),
// and past 1 as 1 plus what the larger incipient liquid's fractions lack
// of 1.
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
  auto sum = [](const std::vector<double>& v) { return std::accumulate(v.begin(), v.end(), 0.0); };
  const int asked = tol > 0.0 && !isKnown(Of(members, kVapourFraction)) ? askedRow(members) : -1;
  Phases phases;
  // The smoothed split's fractions and factors, as trial values.
  const Role fractions[] = {kVapourFraction, kLiquid1Fraction, kLiquid2Fraction};
  const Role factors[] = {kVapourFactor, kLiquid1Factor, kLiquid2Factor};
  auto smoothed = [&](double& e) {
    const double amounts[] = {phases.vf, phases.lf1, phases.lf2};
    const double sums[] = {sum(phases.y), sum(phases.x1), sum(phases.x2)};
    double moved[3], total = 0.0;
    for (int p = 0; p < 3; ++p) {
      if (!Has(members, fractions[p]) || !Has(members, factors[p]) ||
          Of(members, fractions[p]).column.size() != 1 ||
          Of(members, factors[p]).column.size() != 1)
        return false;
      const double d = amounts[p] - std::max(0.0, 1.0 - sums[p]);
      total += moved[p] = 0.5 * (d + std::sqrt(d * d + tol));
    }
    for (int p = 0; p < 3; ++p) {
      trial(Of(members, fractions[p]), 0, moved[p] / total);
      trial(Of(members, factors[p]), 0, 0.25 * tol * total / moved[p]);
    }
    return askedValue(members, asked, target, e);
  };
  // The first trial is the one-liquid root's: without a smoothed row the
  // search runs only where its split holds two liquids.
  bool first = true;
  auto extended = [&](double& e) {
    if (!liquidsApart(members, true, zs, liquid, phases, keys)) return false;
    if (first && asked < 0 && !(phases.lf1 > 1e-12 && phases.lf2 > 1e-12)) return false;
    first = false;
    if (asked >= 0) {
      if (!smoothed(e)) return false;
    } else if (!(phases.lf1 + phases.lf2 > 1e-12)) {
      e = 2.0 - std::max(sum(phases.x1), sum(phases.x2));
    } else if (!(phases.vf > 1e-12)) {
      e = sum(phases.y) - 1.0;
    } else {
      e = phases.vf;
    }
    // Newton finishes what the start leaves: a trial within 1e-10 of the
    // target is the root, and the search stops there.
    if (std::fabs(e - target) <= 1e-10) e = target;
    return std::isfinite(e);
  };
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
