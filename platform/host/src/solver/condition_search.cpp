// The search for the condition a fixed vapour fraction asks for: the T
// (or P) of an element whose vapour fraction is fixed while that one of
// its conditions is free, where the split at its K-values gives it; and
// the T of an element whose enthalpy is fixed, where the split holds it.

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
using detail::MonotoneRoot;

// The vapour fraction an element fixes while its T or P is free: VF
// known, or VFR known where VF and VFACTOR are free (VFR = VF - VFACTOR
// + the liquids' factor term, VF itself wherever the fraction lies in
// [0, 1]); false outside [0, 1].
bool InitialiseStep::fixedSplit(Members& members, double& target) {
  const Member& vf = Of(members, kVapourFraction);
  if (isKnown(vf)) {
    target = value(vf, 0);
  } else if (isOpen(vf) && Has(members, kVapourFractionAsked) &&
             isKnown(Of(members, kVapourFractionAsked)) &&
             (!Has(members, kVapourFactor) || isOpen(Of(members, kVapourFactor)))) {
    target = value(Of(members, kVapourFractionAsked), 0);
  } else {
    return false;
  }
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
  for (auto& entry : owners) {
    const std::string& owner = entry.first;
    Members& members = entry.second;
    const bool three = Has(members, kLiquid1) && Has(members, kLiquid2) && Has(members, kRatio1);
    const Role xRole = three ? kLiquid1 : kLiquid;
    const Role zRole = Has(members, kFeed) ? kFeed : kFeedNamedZF;
    if (!Has(members, kVapourFraction) || !Has(members, kVapour) || !Has(members, zRole) ||
        !Has(members, xRole) || !Has(members, kTemperature) || !Has(members, kPressure))
      continue;
    const Member& t = Of(members, kTemperature);
    const Member& y = Of(members, kVapour);
    const Member& xs = Of(members, xRole);
    const Member& z = Of(members, zRole);
    double fixedVf = 0.0;
    if (t.column.size() != 1 || !isOpen(t) || !isKnown(Of(members, kPressure)) || !isKnown(z) ||
        !isOpen(y) || !isOpen(xs) || y.index != z.index || xs.index != z.index ||
        fixedSplit(members, fixedVf))
      continue;
    // The element's enthalpy and its phases': by name, the enthalpy known
    // (a fixed one is no unknown), the phases' given by their routines.
    auto variable = [&](const char* name) {
      return dynamic_cast<QZ_Variable*>(problem.Find((owner + "." + name).c_str()));
    };
    QZ_Variable* h = variable("H");
    QZ_Variable* hv = variable("HV");
    QZ_Variable* hl = variable(three ? "HL1" : "HL");
    if (h == nullptr || hv == nullptr || hl == nullptr) continue;
    const int hCol = columnOf(h), hvCol = columnOf(hv), hlCol = columnOf(hl);
    const bool hKnown =
        hCol >= 0 ? known[static_cast<std::size_t>(hCol)] != 0 : h->CurrentSpec() == QZ_SPEC_FIXED;
    if (!hKnown || hvCol < 0 || hlCol < 0 || routineRow(hvCol) < 0 || routineRow(hlCol) < 0)
      continue;
    const double target = hCol >= 0 ? s.x[static_cast<std::size_t>(hCol)] : h->v();
    const std::size_t nc = z.index.size();
    std::vector<double> zs(nc), ks(nc);
    double total = 0.0;
    for (std::size_t i = 0; i < nc; ++i) total += zs[i] = std::max(value(z, i), 0.0);
    if (!(total > 0.0) || !std::isfinite(target)) continue;
    for (double& zi : zs) zi /= total;
    const std::vector<int> phaseColumns = phaseColumnsOf(members);
    const std::vector<int> foreign = foreignOf(members, kVapour);
    std::vector<int> trialColumns;
    std::vector<std::pair<int, double>> before;
    searchColumns(members, three, trialColumns, before);
    for (int col : {hvCol, hlCol}) before.emplace_back(col, s.x[static_cast<std::size_t>(col)]);
    // A local form's relations read its parameter set, fitted at the
    // trial's phases.
    auto enthalpy = [&](double& e) {
      if (!three) refit(members);
      if (!trialRatios(members, three, trialColumns, phaseColumns, foreign, ks)) return false;
      const double v = detail::VapourFraction(zs, ks);
      for (std::size_t i = 0; i < nc; ++i) {
        const double xi = zs[i] / (1.0 + v * (ks[i] - 1.0));
        put(xs, i, xi);
        put(y, i, ks[i] * xi);
      }
      s.Refresh();
      for (int col : {hvCol, hlCol})
        if (!solveAlone(static_cast<std::size_t>(routineRow(col)), col)) return false;
      e = v * s.x[static_cast<std::size_t>(hvCol)] +
          (1.0 - v) * s.x[static_cast<std::size_t>(hlCol)];
      return std::isfinite(e);
    };
    const bool found = searchCondition(t, true, target, 10.0, enthalpy);
    for (int col : trialColumns) known[static_cast<std::size_t>(col)] = 0;
    const double at = s.x[static_cast<std::size_t>(t.column[0])];
    for (const auto& [col, v] : before) {
      s.x[static_cast<std::size_t>(col)] = v;
      s.Touch(col);
    }
    if (!found) continue;
    set(t, 0, at);
    s.Flush();
    report.splits.push_back(owner + ": " + Name(kTemperature) + " " + Short(at) +
                            " from its enthalpy");
  }
}

}  // namespace zebexp

namespace zebexp {

using namespace flash;

// An element whose phases a flash routine gives from its T and P (a
// procedure basis) has no relation whose K-values a search could read:
// its T (P) starts where the routine's phases meet the row that holds the
// fixed VFR (VF - VFACTOR + the liquids' factor term, which runs on past
// 0 and 1 through the absent phases' factors, so that it rises with T
// throughout). False where the element has no such routine or row, or no
// trial brackets the target: the values as they were.
bool InitialiseStep::routineCondition(Members& members, const Member& u, bool byT, double target) {
  const Member& vf = Of(members, kVapourFraction);
  if (vf.column.size() != 1 || vf.column[0] < 0 || !Has(members, kVapourFactor) ||
      Of(members, kVapourFactor).column.size() != 1 || routineRow(vf.column[0]) < 0)
    return false;
  const int vfCol = vf.column[0], factorCol = Of(members, kVapourFactor).column[0];
  if (factorCol < 0) return false;
  auto isCall = [&](std::size_t r) {
    const int id = s.current[r];
    return id < 0 || c.equations[static_cast<std::size_t>(id)].Call() >= 0;
  };
  auto holds = [&](std::size_t r, int col) {
    s.UnknownsOf(r, columns);
    return std::find(columns.begin(), columns.end(), col) != columns.end();
  };
  // The row of the fixed VFR: no call, holding VF and VFACTOR.
  const std::vector<std::size_t> ofVf = rowsOf(vfCol);
  int asked = -1;
  for (std::size_t r : ofVf)
    if (!isCall(r) && holds(r, factorCol)) {
      asked = static_cast<int>(r);
      break;
    }
  if (asked < 0) return false;
  // Each trial's steps: the phases and fractions from the routine, then
  // each phase factor from its row that holds no fraction and no other
  // factor (the sum of its phase's fractions).
  std::vector<int> fractionColumns;
  for (const Role r : kFractions)
    if (Has(members, r))
      for (int col : Of(members, r).column)
        if (col >= 0) fractionColumns.push_back(col);
  std::vector<std::pair<std::size_t, int>> steps;
  for (const auto* roles : {&kCompositions, &kFractions})
    for (const Role r : *roles)
      if (Has(members, r))
        for (int col : Of(members, r).column) {
          if (col < 0 || known[static_cast<std::size_t>(col)]) continue;
          const int row = routineRow(col);
          if (row >= 0) steps.emplace_back(static_cast<std::size_t>(row), col);
        }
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
    for (const auto& [row, col] : steps)
      if (!solveAlone(row, col)) return false;
    double f = 0.0, slope = 0.0;
    if (!s.RowAt(static_cast<std::size_t>(asked), vfCol, f, slope) || !std::isfinite(f) ||
        !std::isfinite(slope) || slope == 0.0)
      return false;
    // The row reads VFR - (VF - ...) up to its sign and scale: the
    // extended fraction is VFR + f / slope.
    e = target + f / slope;
    return std::isfinite(e);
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
