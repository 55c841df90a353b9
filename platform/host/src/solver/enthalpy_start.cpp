// The starts of a flash element whose enthalpy is known while its T is
// free: T where the split holds that enthalpy (one liquid, two liquids, a
// liquid beside free water), the three phases' amounts at a binary's
// three-phase temperature, a procedure basis's VF (ProcedurePV) or H
// (ProcedurePH, from its fixed vapour fraction or its known T:
// routine_enthalpy.cpp) where its routine answers the values the problem
// fixes.

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <numeric>
#include <string>
#include <utility>
#include <vector>

#include "solver/flash_answer.h"
#include "solver/flash_members.h"
#include "solver/flash_split.h"
#include "solver/initialise.h"
#include "zebexp/steadiest_root.h"

namespace zebexp {

using namespace flash;

// One element's start from its enthalpy, as StartFromEnthalpy's steps
// share it: its members, the enthalpy asked, the columns its searches move
// (put back after them), the T found, and the one-liquid split the
// equations' searches start from.
struct InitialiseStep::EnthalpyStart {
  EnthalpyStart(const std::string& owner, Members& members, const SplitRoles& roles)
      : owner(owner),
        members(members),
        three(roles.three),
        xRole(roles.x),
        t(Of(members, kTemperature)),
        y(Of(members, kVapour)),
        xs(Of(members, roles.x)),
        z(Of(members, kFeed)),
        vf(Of(members, kVapourFraction)),
        l1(three ? kLiquid1Fraction : kLiquidFraction) {}
  const std::string& owner;
  Members& members;
  const bool three;
  const Role xRole;
  const Member& t;
  const Member& y;
  const Member& xs;
  const Member& z;
  const Member& vf;
  const Role l1;
  // The phases' enthalpies' columns (vapour, liquid 1, liquid 2; -1 none),
  // and whether liquid 2's is given by its routine.
  int phaseH[3] = {-1, -1, -1};
  bool second = false;
  double target = 0.0;
  std::size_t nc = 0;
  std::vector<double> ks, zs;
  std::vector<int> phaseColumns, foreign, trialColumns;
  std::vector<std::pair<int, double>> before;
  // The trials of the search under way (phasesEnthalpy).
  int trials = 0;
  std::size_t tCol = 0;
  bool found = false;
  double at = 0.0;
  // The liquid and vapour the one liquid's K-values are read at (the feed,
  // then each pass's split), and the split they give.
  std::vector<double> baseX, baseY, xi, yi;
};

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
    EnthalpyStart el(owner, members, roles);
    if (!readEnthalpyStart(el)) continue;
    const double target = el.target;
    if (fractionForEnthalpyAtPressure(members, owner, target)) continue;
    el.tCol = static_cast<std::size_t>(el.t.column[0]);
    el.at = s.x[el.tCol];
    // The PV form starts its VF; a procedure basis's routine, or else the
    // equations' splits, start T.
    if (routineRow(el.vf.column[0]) < 0 && routineRow(static_cast<int>(el.tCol)) >= 0 &&
        isOpen(el.vf)) {
      fractionFromEnthalpy(el);
      continue;
    }
    if (routineRow(el.vf.column[0]) >= 0) {
      if (!temperatureFromRoutine(el)) continue;
    } else {
      temperatureFromSplits(el);
    }
    placeTemperature(el);
  }
}

// Whether the element starts from its enthalpy here, and what its searches
// read: T open and alone, P and the feed known, the vapour and the liquid
// open over the feed's components, no vapour fraction fixed, its enthalpy
// known and its phases' given by their routines. The columns the searches
// move are noted with their values (`before`).
bool InitialiseStep::readEnthalpyStart(EnthalpyStart& el) {
  const std::string& owner = el.owner;
  Members& members = el.members;
  const bool three = el.three;
  const Member& t = el.t;
  const Member& y = el.y;
  const Member& xs = el.xs;
  const Member& z = el.z;
  const Member& vf = el.vf;
  double fixedVf = 0.0;
  if (t.column.size() != 1 || !isOpen(t) || !isKnown(Of(members, kPressure)) || !isKnown(z) ||
      !isOpen(y) || !isOpen(xs) || y.index != z.index || xs.index != z.index ||
      vf.column.size() != 1 || vf.column[0] < 0 || !Has(members, el.l1) ||
      fixedSplit(members, fixedVf))
    return false;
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
  if (h == nullptr || hv == nullptr || hl == nullptr) return false;
  const int hCol = columnOf(h);
  const int phaseH[] = {columnOf(hv), columnOf(hl), hl2 != nullptr ? columnOf(hl2) : -1};
  std::copy(std::begin(phaseH), std::end(phaseH), el.phaseH);
  const bool hKnown =
      hCol >= 0 ? known[static_cast<std::size_t>(hCol)] != 0 : h->CurrentSpec() == QZ_SPEC_FIXED;
  if (!hKnown || phaseH[0] < 0 || phaseH[1] < 0 || routineRow(phaseH[0]) < 0 ||
      routineRow(phaseH[1]) < 0)
    return false;
  el.second = phaseH[2] >= 0 && routineRow(phaseH[2]) >= 0;
  el.target = hCol >= 0 ? s.x[static_cast<std::size_t>(hCol)] : h->v();
  el.nc = z.index.size();
  el.ks.assign(el.nc, 0.0);
  el.zs = normalisedFeed(z);
  if (el.zs.empty() || !std::isfinite(el.target)) return false;
  el.phaseColumns = phaseColumnsOf(members);
  el.foreign = foreignOf(members, kVapour);
  searchColumns(members, three, el.trialColumns, el.before);
  for (int col : phaseH)
    if (col >= 0) el.before.emplace_back(col, s.x[static_cast<std::size_t>(col)]);
  for (const auto* rs : {&kCompositions, &kFractions})
    for (const Role r : *rs)
      if (Has(members, r) && r != el.xRole && r != kVapour)
        for (int col : Of(members, r).column)
          if (col >= 0) el.before.emplace_back(col, s.x[static_cast<std::size_t>(col)]);
  return true;
}

// The enthalpy of the phases at the trial values: each phase's amount
// `w` (vapour, liquid 1, liquid 2) times its routine's enthalpy. Newton
// finishes what the start leaves: a trial within 1e-12 of the target
// (some 1e-8 K) is the root, and a search stops at its 40th
// trial, where the split's phases change at a boundary the root lies on.
bool InitialiseStep::phasesEnthalpy(EnthalpyStart& el, const double (&w)[3], double& e) {
  e = 0.0;
  for (int p = 0; p < 3; ++p) {
    if (w[p] == 0.0) continue;
    if (el.phaseH[p] < 0 ||
        !solveAlone(static_cast<std::size_t>(routineRow(el.phaseH[p])), el.phaseH[p]))
      return false;
    e += w[p] * s.x[static_cast<std::size_t>(el.phaseH[p])];
  }
  if (std::fabs(e - el.target) <= 1e-12 || ++el.trials >= 40) e = el.target;
  return std::isfinite(e);
}

// A procedure basis that gives T from the vapour fraction (the PV
// form): VF starts where the routine's phases hold the enthalpy,
// which rises with VF (through a binary's three-phase temperature
// too, where T stands and the phases' amounts move), searched over
// [0, 1]; none where the enthalpy lies beyond the bubble or dew
// point's.
void InitialiseStep::fractionFromEnthalpy(EnthalpyStart& el) {
  Members& members = el.members;
  const Member& vf = el.vf;
  const std::size_t tCol = el.tCol;
  const double target = el.target;
  std::vector<std::pair<std::size_t, int>> steps = {
      {static_cast<std::size_t>(routineRow(static_cast<int>(tCol))), static_cast<int>(tCol)}};
  for (const auto& step : routineSteps(members)) steps.push_back(step);
  const bool l2Given = el.second && Has(members, kLiquid2Fraction) &&
                       Of(members, kLiquid2Fraction).column.size() == 1 &&
                       routineRow(Of(members, kLiquid2Fraction).column[0]) >= 0;
  el.before.emplace_back(static_cast<int>(tCol), s.x[tCol]);
  el.before.emplace_back(vf.column[0], s.x[static_cast<std::size_t>(vf.column[0])]);
  auto byFraction = [&](double& e) {
    if (!solveSteps(steps)) return false;
    const double v = value(vf, 0);
    const double l2 = l2Given ? value(Of(members, kLiquid2Fraction), 0) : 0.0;
    const double w[3] = {v, 1.0 - v - l2, l2};
    return phasesEnthalpy(el, w, e);
  };
  el.trials = 0;
  const double from = std::min(std::max(value(vf, 0), 0.0), 1.0);
  put(vf, 0, from);
  if (!searchCondition(vf, true, target, 0.25, byFraction)) {
    noteEnthalpyBeyond(vf, el.owner, target, [&](double& e) {
      el.trials = 0;
      return byFraction(e);
    });
    return;
  }
  // The enthalpy may be met at other fractions too, where the routine's
  // liquid is another: the one the house rule picks, over [0, 1].
  const std::size_t vfCol = static_cast<std::size_t>(vf.column[0]);
  const double fraction = steadiestRoot(
      members, vfCol, value(vf, 0),
      [&](double& e) {
        el.trials = 0;
        if (!(s.x[vfCol] >= 0.0 && s.x[vfCol] <= 1.0) || !byFraction(e)) return false;
        e -= target;
        return true;
      },
      false, nullptr, nullptr, 1.0, 0.04);
  for (const auto& [col, v] : el.before) {
    s.x[static_cast<std::size_t>(col)] = v;
    s.Touch(col);
  }
  set(vf, 0, fraction);
  enthalpyAsked[el.owner] = target;
  split = true;
  s.Flush();
  report.splits.push_back(el.owner + ": " + Name(kVapourFraction) + " " + Short(fraction) +
                          " from its enthalpy");
}

// A procedure basis: the routine gives the phases at each trial T. T
// where they hold the enthalpy, the root the house rule picks. False
// where the routine gives no vapour fraction (the element keeps no start).
bool InitialiseStep::temperatureFromRoutine(EnthalpyStart& el) {
  Members& members = el.members;
  const std::size_t tCol = el.tCol;
  const double target = el.target;
  const std::vector<std::pair<std::size_t, int>> steps = routineSteps(members);
  // The fractions the routine gives; a liquid's it does not give is
  // what the others leave.
  auto fromSteps = [&](Role r) {
    if (!Has(members, r) || Of(members, r).column.size() != 1) return false;
    const int col = Of(members, r).column[0];
    return std::any_of(steps.begin(), steps.end(),
                       [&](const auto& st) { return st.second == col; });
  };
  const bool vfGiven = fromSteps(kVapourFraction), l1Given = fromSteps(el.l1),
             l2Given = el.second && fromSteps(kLiquid2Fraction);
  auto byRoutine = [&](double& e) {
    if (!solveSteps(steps)) return false;
    double w[3] = {vfGiven ? value(el.vf, 0) : 0.0, 0.0,
                   l2Given ? value(Of(members, kLiquid2Fraction), 0) : 0.0};
    w[1] = l1Given ? value(Of(members, el.l1), 0) : 1.0 - w[0] - w[2];
    return phasesEnthalpy(el, w, e);
  };
  if (!vfGiven) return false;
  el.trials = 0;
  el.found = searchCondition(el.t, true, target, 10.0, byRoutine);
  el.at = s.x[tCol];
  if (el.found)
    el.at = steadiestRoot(members, tCol, el.at, [&](double& e) {
      el.trials = 0;
      if (!byRoutine(e)) return false;
      e -= target;
      return true;
    });
  return true;
}

// The equations' split: T where the vapour beside one liquid holds the
// enthalpy, then, where the liquid splits, where the vapour beside both
// liquids does (or beside the organic liquid and free water), each
// search from the one-liquid root.
void InitialiseStep::temperatureFromSplits(EnthalpyStart& el) {
  Members& members = el.members;
  const std::size_t nc = el.nc;
  el.baseX = el.zs;
  el.baseY = el.zs;
  el.xi.assign(nc, 0.0);
  el.yi.assign(nc, 0.0);
  // Where no one-liquid split meets the enthalpy (a liquid that takes a
  // member only as a second liquid: propane's over water holds the
  // vapour's share down to T far below the two liquids' enthalpies),
  // the searches of the splits with two liquids start from here.
  const double startT = s.x[el.tCol];
  oneLiquidTemperature(el);
  if (el.found) enthalpyLiquid[el.owner] = el.baseX;
  if (!el.found) el.at = startT;
  twoLiquidsTemperature(el);
  // Free water beside the vapour and the organic liquid (the one
  // component whose X2 is open).
  std::size_t water = nc;
  int open = 0;
  if (el.second && !Has(members, kRatio2) && Has(members, kWaterRatio2) && Has(members, kLiquid2) &&
      Has(members, kLiquid2Fraction) && Of(members, kLiquid2).index == el.z.index)
    for (std::size_t i = 0; i < nc; ++i)
      if (Of(members, kLiquid2).column[i] >= 0 &&
          !known[static_cast<std::size_t>(Of(members, kLiquid2).column[i])]) {
        water = i;
        ++open;
      }
  if (el.found && open == 1 && el.zs[water] < 1.0 && Has(members, kRatio1) &&
      rootWithoutFreeWater(el, water))
    open = 0;
  if (open == 1 && el.zs[water] < 1.0) freeWaterTemperature(el, water);
}

// The vapour beside one liquid at the K-values the relations hold
// at the liquid `baseX` (the feed, then each pass's split): VF HV +
// (1 - VF) HL rises with T. A local form's relations read its
// parameter set, fitted at the trial's phases.
bool InitialiseStep::oneLiquidEnthalpy(EnthalpyStart& el, double& e) {
  const std::size_t nc = el.nc;
  const std::vector<double>& zs = el.zs;
  for (std::size_t i = 0; i < nc; ++i) {
    put(el.xs, i, el.baseX[i]);
    put(el.y, i, el.baseY[i]);
  }
  s.Refresh();
  refit(el.members);
  if (!trialRatios(el.members, el.three, el.trialColumns, el.phaseColumns, el.foreign, el.ks))
    return false;
  const double v = detail::VapourFraction(zs, el.ks);
  for (std::size_t i = 0; i < nc; ++i) {
    el.xi[i] = zs[i] / (1.0 + v * (el.ks[i] - 1.0));
    el.yi[i] = el.ks[i] * el.xi[i];
    put(el.xs, i, el.xi[i]);
    put(el.y, i, el.yi[i]);
  }
  s.Refresh();
  const double w[3] = {v, 1.0 - v, 0.0};
  return phasesEnthalpy(el, w, e);
}

// T where the one liquid's split holds the enthalpy. The K-values follow
// the liquid's composition: the phases start at each root's split and the
// search runs again until T settles.
void InitialiseStep::oneLiquidTemperature(EnthalpyStart& el) {
  const std::size_t tCol = el.tCol;
  auto oneLiquid = [&](double& e) { return oneLiquidEnthalpy(el, e); };
  for (int pass = 0; pass < 20; ++pass) {
    const double from = s.x[tCol];
    double e = 0.0;
    el.trials = 0;
    if (!searchCondition(el.t, true, el.target, pass == 0 ? 10.0 : 1e-3, oneLiquid) ||
        !oneLiquid(e))
      break;
    el.found = true;
    el.at = s.x[tCol];
    el.baseX = el.xi;
    el.baseY = el.yi;
    if (pass > 0 && std::fabs(el.at - from) <= 1e-10 * std::max(1.0, std::fabs(from))) break;
  }
}

// Two liquids related by their own K-values: T is searched again
// from the one-liquid root with the split of the vapour and both
// liquids at each trial (liquidsApart; the one liquid's where that
// liquid does not split).
void InitialiseStep::twoLiquidsTemperature(EnthalpyStart& el) {
  Members& members = el.members;
  if (!(el.second && Has(members, kRatio2) && Has(members, kLiquid2) &&
        Has(members, kLiquid2Fraction) && Of(members, kLiquid2).index == el.z.index))
    return;
  const std::size_t nc = el.nc, tCol = el.tCol;
  const Member& x2 = Of(members, kLiquid2);
  const std::vector<std::string> keys = keyComponents(el.owner);
  const std::vector<double> liquid = el.baseX;
  Phases phases;
  auto apart = [&](double& e) {
    if (!liquidsApart(members, true, el.zs, liquid, phases, keys)) return oneLiquidEnthalpy(el, e);
    for (std::size_t i = 0; i < nc; ++i) {
      put(el.y, i, phases.y[i]);
      put(el.xs, i, phases.x1[i]);
      put(x2, i, phases.x2[i]);
    }
    s.Refresh();
    const double w[3] = {phases.vf, phases.lf1, phases.lf2};
    return phasesEnthalpy(el, w, e);
  };
  s.x[tCol] = el.at;
  s.Touch(static_cast<int>(tCol));
  el.trials = 0;
  if (searchCondition(el.t, true, el.target, 2.0, apart)) {
    el.at = s.x[tCol];
    el.found = true;
  }
}

// Where the one liquid's root stands without free water
// (standsWithoutFreeWater), that root is the state, and a split
// beside free water meeting the enthalpy elsewhere holds another
// liquid: true, the element noted so.
bool InitialiseStep::rootWithoutFreeWater(EnthalpyStart& el, std::size_t water) {
  Members& members = el.members;
  s.x[el.tCol] = el.at;
  s.Touch(static_cast<int>(el.tCol));
  double e = 0.0;
  el.trials = 0;
  const Member& k2w = Of(members, kWaterRatio2);
  if (oneLiquidEnthalpy(el, e) && refit(members) && refresh(k2w) &&
      standsWithoutFreeWater(members, el.xs, Of(members, kRatio1), el.y, el.xi, el.yi, water,
                             value(k2w, 0))) {
    withoutFreeWater.insert(el.owner);
    return true;
  }
  return false;
}

// Free water beside the vapour and the organic liquid: the vapour holds
// water at y_w = K2W, the organic liquid x1_w = K2W / K1W, and the
// organics split between them on the dry basis at K1 (1 - x1_w) / (1 -
// K2W); the free water is the feed's water the two leave, the one
// liquid's split where they leave none. T is searched again with that
// split at each trial, from the one-liquid root.
void InitialiseStep::freeWaterTemperature(EnthalpyStart& el, std::size_t water) {
  const std::vector<double> liquid = el.baseX, vapour = el.baseY;
  auto freeWater = [&](double& e) { return freeWaterEnthalpy(el, water, liquid, vapour, e); };
  s.x[el.tCol] = el.at;
  s.Touch(static_cast<int>(el.tCol));
  el.trials = 0;
  if (searchCondition(el.t, true, el.target, 2.0, freeWater)) {
    el.at = s.x[el.tCol];
    el.found = true;
  }
}

// The split beside free water (freeWaterSplit) settled; where it
// fails, does not settle, takes more than half water into the
// organic liquid or leaves no free water, the one liquid's (from
// `liquid` and `vapour`, the one-liquid root's). Just
// above the bubble point beside free water the substitution
// creeps (a vapour of a thousandth moves by some 1e-9 a pass
// after fifty): a thousand passes settle it there, else the
// one liquid's enthalpy, a step away, would hold the search at
// the bubble point short of the root.
bool InitialiseStep::freeWaterEnthalpy(EnthalpyStart& el, std::size_t water,
                                       const std::vector<double>& liquid,
                                       const std::vector<double>& vapour, double& e) {
  Members& members = el.members;
  const std::size_t nc = el.nc;
  const Member& x2 = Of(members, kLiquid2);
  const double organic = 1.0 - el.zs[water];
  FreeWaterSplit split;
  bool ok = freeWaterSplit(members, el.zs, water, 50, split);
  if (ok && !split.capped && !(split.change <= 1e-10))
    ok = freeWaterSplit(members, el.zs, water, 1000, split);
  const double w[3] = {split.psi * organic / (1.0 - split.kw),
                       (1.0 - split.psi) * organic / (1.0 - split.x1w), 0.0};
  const double rest = 1.0 - w[0] - w[1];
  if (!ok || split.capped || !(split.change <= 1e-10) || !(rest > 0.0)) {
    el.baseX = liquid;
    el.baseY = vapour;
    // The vapour taking all the water the free water would hold
    // (its share past what leaves the free water room): the
    // organic liquid stands beside it alone, the one liquid's
    // split from that liquid, not from the one-liquid root's
    // (which may be the water's).
    if (ok && !split.capped && split.change <= 1e-10 && !(rest > 0.0)) {
      for (std::size_t i = 0; i < nc; ++i) {
        el.baseX[i] = i == water ? split.x1w : (1.0 - split.x1w) * split.dry[i];
        el.baseY[i] = split.y[i];
      }
    }
    return oneLiquidEnthalpy(el, e);
  }
  for (std::size_t i = 0; i < nc; ++i) {
    put(el.xs, i, i == water ? split.x1w : (1.0 - split.x1w) * split.dry[i]);
    put(el.y, i, split.y[i]);
    put(x2, i, i == water ? 1.0 : 0.0);
  }
  s.Refresh();
  const double all[3] = {w[0], w[1], rest};
  return phasesEnthalpy(el, all, e);
}

// The searches' columns put back; where one found T, the equations then
// start what follows from T (a procedure basis's phases from its
// routine) as at a fixed T.
void InitialiseStep::placeTemperature(EnthalpyStart& el) {
  for (int col : el.trialColumns) known[static_cast<std::size_t>(col)] = 0;
  for (const auto& [col, v] : el.before) {
    s.x[static_cast<std::size_t>(col)] = v;
    s.Touch(col);
  }
  if (!el.found) return;
  set(el.t, 0, el.at);
  enthalpyAsked[el.owner] = el.target;
  split = true;
  s.Flush();
  report.splits.push_back(el.owner + ": " + Name(kTemperature) + " " + Short(el.at) +
                          " from its enthalpy");
}

// The least tangent-plane distance of a trial liquid against the answer
// as it stands (the vapour's fractions `y` give the fugacities, y_i P),
// read through the liquid `x`'s K-value routine `k` at each trial liquid
// (which it leaves in `x`); a trial of at least kFreeWaterShare of member
// `water` is the free water and does not count. Infinity where no trial
// walks.
double InitialiseStep::leastDepth(const Member& x, const Member& k, const Member& y,
                                  std::size_t water) {
  const std::size_t nc = x.column.size();
  std::vector<double> d(nc);
  for (std::size_t i = 0; i < nc; ++i) {
    const double v = value(y, i);
    d[i] = v > 0.0 ? std::log(v) : -kInfinity;
  }
  auto lnK = [&](const std::vector<double>& w, std::vector<double>& lnk) {
    for (std::size_t i = 0; i < nc; ++i)
      if (x.column[i] >= 0) s.Set(x.column[i], std::max(w[i], 1e-12));
    s.Refresh();
    if (!refresh(k)) return false;
    lnk.resize(nc);
    for (std::size_t i = 0; i < nc; ++i) {
      const double v = value(k, i);
      if (!(v > 0.0) || !std::isfinite(v)) return false;
      lnk[i] = std::log(v);
    }
    return true;
  };
  double least = kInfinity;
  for (std::size_t i = 0; i < nc; ++i) {
    if (!std::isfinite(d[i])) continue;
    detail::TangentPlaneWalk walk;
    if (!detail::WalkTangentPlane(d, i, lnK, 200, 1e-10, nullptr, walk) || walk.diverged ||
        !std::isfinite(walk.lowest) ||
        (water < nc && walk.atLowest[water] >= flash::kFreeWaterShare))
      continue;
    least = std::min(least, walk.lowest);
  }
  return least;
}

double InitialiseStep::depthWith(Members& members, const Member& x, const Member& k,
                                 const Member& y, const std::vector<double>& xs,
                                 const std::vector<double>& ys, std::size_t water) {
  for (std::size_t i = 0; i < xs.size(); ++i) {
    put(x, i, xs[i]);
    put(y, i, ys[i]);
  }
  s.Refresh();
  return refit(members) ? leastDepth(x, k, y, water) : 0.0;
}

bool InitialiseStep::standsWithoutFreeWater(Members& members, const Member& x, const Member& k,
                                            const Member& y, const std::vector<double>& xs,
                                            const std::vector<double>& ys, std::size_t water,
                                            double kw) {
  const double liquid = std::accumulate(xs.begin(), xs.end(), 0.0);
  return ys[water] < kw && liquid > 0.0 && xs[water] < flash::kFreeWaterShare * liquid &&
         depthWith(members, x, k, y, xs, ys, water) >= -1e-6;
}

namespace {

// A root between lo and hi (measures flo, fhi on one branch), narrowed
// to 1e-10 K (or to a measure within 1e-11 of its target) by regula
// falsi with the Illinois halving, bisecting where an interpolated trial
// falls outside the bracket's inner part: each trial is a routine call
// (or a search of them), and the measure is smooth within a branch. A
// jump of the measure (the routine changing its answer) is no root: the
// measure there must be near its target. `at(u, f)` places a trial and
// measures it; `other` the root's side.
template <class At>
bool NarrowRoot(At& at, double lo, double flo, double hi, double fhi, double& other) {
  int kept = 0;  // the side kept twice running: -1 lo, +1 hi
  for (int k = 0; k < 60 && std::fabs(hi - lo) > 1e-10; ++k) {
    double mid = fhi != flo ? lo - flo * (hi - lo) / (fhi - flo) : 0.5 * (lo + hi);
    const double inner = 1e-3 * std::fabs(hi - lo);
    if (!std::isfinite(mid) || !(std::fabs(mid - lo) > inner && std::fabs(hi - mid) > inner))
      mid = std::fabs(mid - lo) <= inner   ? lo + std::copysign(inner, hi - lo)
            : std::fabs(hi - mid) <= inner ? hi - std::copysign(inner, hi - lo)
                                           : 0.5 * (lo + hi);
    double fm = 0.0;
    if (!at(mid, fm)) break;
    if (std::fabs(fm) < 1e-11) {
      lo = mid;
      flo = fm;
      break;
    }
    if ((fm > 0.0) == (flo > 0.0)) {
      lo = mid;
      flo = fm;
      if (kept == 1) fhi *= 0.5;
      kept = 1;
    } else {
      hi = mid;
      fhi = fm;
      if (kept == -1) flo *= 0.5;
      kept = -1;
    }
  }
  double fr = 0.0;
  other = std::fabs(flo) < 1e-9 ? lo : hi;
  return at(other, fr) && std::fabs(fr) < 1e-8;
}

// The branch of the answer at a trial: its liquid 1's (`x1`) leading
// member; kOnePhase where the liquid or the vapour `y` is the feed `zs`.
int BranchOf(InitialiseStep& step, const Member& x1, const Member& y,
             const std::vector<double>& zs) {
  const std::size_t nc = x1.column.size();
  auto feedLike = [&](const Member& phase) {
    for (std::size_t i = 0; i < nc; ++i)
      if (!(std::fabs(step.value(phase, i) - zs[i]) <= 1e-9)) return false;
    return true;
  };
  if (zs.size() == nc && (feedLike(x1) || feedLike(y))) return zebexp::kOnePhase;
  std::size_t lead = 0;
  for (std::size_t i = 1; i < nc; ++i)
    if (step.value(x1, i) > step.value(x1, lead)) lead = i;
  return static_cast<int>(lead);
}

}  // namespace

// A procedure basis beside free water, or of one liquid: the routine's
// answer at a T may be unstable against a liquid that would take liquid
// 1's place (where no answer at that T is stable against every liquid the
// TP routine gives one stable against those it can add), while the
// enthalpy (or a fixed vapour fraction, T or P free) is met at another T
// (P) too, where liquid 1 is another liquid. Of the roots over the
// two-phase range (zebexp/steadiest_root.h, the rule the routines share:
// either side of `root` until the answer has one phase, its liquid or its
// vapour the feed; `byPressure`: `root` and the result are ln P, on a grid
// of 0.02 as the routines' TV form searches), with
// `measure` the routine's enthalpy (vapour fraction) less its target at
// the trial, the phases left at its answer, the one whose answer is
// stable against every liquid is taken, the first found above the root,
// then below it; where none is, the one whose liquid that would take
// liquid 1's place is least deep, as the equation bases keep
// (SettleFlashes). The trials read the answer's K-values through its
// liquid 1's K-value routine at the trial liquid, against the fugacities
// its vapour's fractions give (y_i P); a trial of at least
// kFreeWaterShare water is the free water.
double InitialiseStep::steadiestRoot(Members& members, std::size_t tCol, double root,
                                     const std::function<bool(double&)>& measure, bool byPressure,
                                     double* depthAt, const std::function<double()>* trialDepth,
                                     double reach, double grid) {
  // The routines' range: T to 1000 K, P by a factor 1e4 (the walk ends
  // sooner, where the answer has one phase).
  const double kRootReach = reach > 0.0 ? reach : byPressure ? std::log(1e4) : 1000.0;
  const double kGrid = grid > 0.0 ? grid : byPressure ? 0.02 : 1.0;
  // Beside free water, or of one liquid (every trial liquid counts there).
  const bool freeWater = Has(members, kWaterRatio2);
  const bool oneLiquid = !freeWater && !Has(members, kLiquid2) && Has(members, kLiquid) &&
                         Has(members, kRatio) && Has(members, kVapour);
  if (!oneLiquid)
    for (const Role r : {kWaterRatio2, kRatio1, kLiquid1, kLiquid2, kVapour})
      if (!Has(members, r)) return root;
  const Member& x1 = Of(members, oneLiquid ? kLiquid : kLiquid1);
  const Member& k1 = Of(members, oneLiquid ? kRatio : kRatio1);
  const Member& y = Of(members, kVapour);
  const std::size_t nc = x1.column.size();
  if (k1.column.size() != nc || y.column.size() != nc ||
      (!oneLiquid && Of(members, kLiquid2).column.size() != nc))
    return root;
  auto at = [&](double T, double& e) {
    s.x[tCol] = byPressure ? std::exp(T) : T;
    s.Touch(static_cast<int>(tCol));
    return measure(e);
  };
  // The least distance of a trial liquid against the answer at T, or NaN.
  auto depth = [&](double T) {
    double e = 0.0;
    if (!at(T, e)) return kNaN;
    if (trialDepth != nullptr) return (*trialDepth)();
    const std::size_t water = oneLiquid ? nc : std::min(flash::FreeWaterOf(*this, members), nc);
    return leastDepth(x1, k1, y, water);
  };
  constexpr double kStable = 1e-6;
  // One phase where the liquid or the vapour is the feed (past its bubble
  // or dew point): the two-phase range ends there.
  const std::vector<double> zs =
      Has(members, kFeed) ? normalisedFeed(Of(members, kFeed)) : std::vector<double>();
  // The answer's branch (read after `at`).
  auto branch = [&] { return BranchOf(*this, x1, y, zs); };
  auto narrow = [&](double lo, double flo, double hi, double fhi, double& other) {
    return NarrowRoot(at, lo, flo, hi, fhi, other);
  };
  // The other roots over the two-phase range, on a grid of 1 K (0.02 in
  // ln P); a change of branch located to a ten-millionth of a grid step:
  // a root nearer to it than that is none the rule tells apart.
  double bestDepth = kNaN, e = 0.0;
  const double best = zebexp::SteadiestRoot(at, branch, narrow, depth, root, kGrid, kRootReach,
                                            1e-7 * kGrid, kStable, bestDepth);
  at(best, e);
  if (depthAt != nullptr) *depthAt = bestDepth;
  return best;
}

// An element of two liquids as liquidsFromEnthalpy's steps share it: its
// members, the enthalpy asked and its liquids' enthalpies' columns, the
// free water's component or the key components, and the split at a trial
// T (compositions `c1`, `c2`).
struct InitialiseStep::TwoLiquidsStart {
  TwoLiquidsStart(const std::string& owner, Members& members)
      : owner(owner),
        members(members),
        t(Of(members, kTemperature)),
        z(Of(members, kFeed)),
        x1(Of(members, kLiquid1)),
        x2(Of(members, kLiquid2)) {}
  const std::string& owner;
  Members& members;
  const Member& t;
  const Member& z;
  const Member& x1;
  const Member& x2;
  bool pair = false, beside = false;
  int hl[2] = {-1, -1};
  double target = 0.0;
  std::size_t nc = 0, water = 0;
  std::vector<double> zs;
  std::vector<std::string> keys;
  std::vector<double> c1, c2;
  // The trials of the search (liquidsEnthalpy).
  int trials = 0;
};

bool InitialiseStep::liquidsFromEnthalpy(const std::string& owner, Members& members) {
  for (const Role r :
       {kTemperature, kPressure, kFeed, kLiquid1, kLiquid2, kLiquid1Fraction, kLiquid2Fraction})
    if (!Has(members, r)) return false;
  TwoLiquidsStart ls(owner, members);
  if (!readTwoLiquidsStart(ls)) return false;
  auto enthalpy = [&](double& e) { return liquidsEnthalpy(ls, e); };
  double at = 0.0;
  {
    TrialScope scope(s);
    if (!searchCondition(ls.t, true, ls.target, 10.0, enthalpy)) return false;
    at = value(ls.t, 0);
  }
  set(ls.t, 0, at);
  split = true;
  s.Flush();
  report.splits.push_back(owner + ": " + Name(kTemperature) + " " + Short(at) +
                          " from its enthalpy");
  return true;
}

// Whether the element of two liquids starts from its enthalpy here, and
// what its search reads: T open and alone, P and the feed known, liquid 1
// and both fractions open, the liquids related by K (`pair`) or the free
// water beside a liquid (`beside`, one component of X2 open), the
// enthalpy known and the liquids' given by their routines.
bool InitialiseStep::readTwoLiquidsStart(TwoLiquidsStart& ls) {
  Members& members = ls.members;
  const Member& t = ls.t;
  const Member& z = ls.z;
  ls.pair = Has(members, kRatio);
  ls.beside = Has(members, kWaterRatioLiquid);
  if (t.column.size() != 1 || !isOpen(t) || !isKnown(Of(members, kPressure)) || !isKnown(z) ||
      !isOpen(ls.x1) || ls.x1.index != z.index || ls.x2.index != z.index ||
      (!ls.pair && !ls.beside) || !isOpen(Of(members, kLiquid1Fraction)) ||
      !isOpen(Of(members, kLiquid2Fraction)))
    return false;
  auto variable = [&](const char* name) {
    return dynamic_cast<QZ_Variable*>(problem.Find((ls.owner + "." + name).c_str()));
  };
  QZ_Variable* h = variable("H");
  const QZ_Variable* phaseH[] = {variable("HL1"), variable("HL2")};
  if (h == nullptr || phaseH[0] == nullptr || phaseH[1] == nullptr) return false;
  const int hCol = columnOf(h);
  const int hl[] = {columnOf(phaseH[0]), columnOf(phaseH[1])};
  std::copy(std::begin(hl), std::end(hl), ls.hl);
  const bool hKnown =
      hCol >= 0 ? known[static_cast<std::size_t>(hCol)] != 0 : h->CurrentSpec() == QZ_SPEC_FIXED;
  if (!hKnown || hl[0] < 0 || hl[1] < 0 || routineRow(hl[0]) < 0 || routineRow(hl[1]) < 0)
    return false;
  ls.target = hCol >= 0 ? s.x[static_cast<std::size_t>(hCol)] : h->v();
  ls.nc = z.index.size();
  ls.zs = normalisedFeed(z);
  if (ls.zs.empty() || !std::isfinite(ls.target)) return false;
  // The free water beside a liquid: the one component whose X2 is open.
  int open = 0;
  ls.water = openWater(ls.x2, open);
  if (ls.beside && open != 1) return false;
  ls.keys = ls.pair ? keyComponents(ls.owner) : std::vector<std::string>();
  ls.c1.assign(ls.nc, 0.0);
  ls.c2.assign(ls.nc, 0.0);
  return true;
}

// The split at the trial T, the liquids' amounts `w`: two liquids apart
// (liquidsApart), or the organic liquid holding water at 1 / KLW beside
// pure free water (as LiquidBesideFreeWater settles it); the feed as one
// liquid where the liquid does not split.
bool InitialiseStep::liquidsSplitAt(TwoLiquidsStart& ls, double w[2]) {
  Members& members = ls.members;
  const std::size_t nc = ls.nc, water = ls.water;
  const std::vector<double>& zs = ls.zs;
  w[0] = 1.0;
  w[1] = 0.0;
  ls.c1 = zs;
  ls.c2 = zs;
  if (ls.pair) {
    Phases phases;
    if (liquidsApart(members, false, zs, zs, phases, ls.keys)) {
      ls.c1 = phases.x1;
      ls.c2 = phases.x2;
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
      put(ls.x1, i, i == water ? x1w : (1.0 - x1w) * zs[i] / std::max(organic, 1e-300));
    if (!refit(members) || !refresh(klw)) return false;
    const double k = value(klw, 0);
    if (!(k > 1.0)) return true;  // the liquid takes any amount of water
    const double next = std::min(1.0 / k, 0.5);
    if (std::fabs(next - x1w) <= 1e-12) break;
    x1w = next;
  }
  if (!(organic > 0.0) || !(organic / (1.0 - x1w) < 1.0)) return true;
  for (std::size_t i = 0; i < nc; ++i) {
    ls.c1[i] = i == water ? x1w : (1.0 - x1w) * zs[i] / organic;
    ls.c2[i] = i == water ? 1.0 : 0.0;
  }
  w[0] = organic / (1.0 - x1w);
  w[1] = 1.0 - w[0];
  return true;
}

// The liquids' enthalpy at the trial T, LF1 HL1 + LF2 HL2 at their split.
bool InitialiseStep::liquidsEnthalpy(TwoLiquidsStart& ls, double& e) {
  double w[2];
  if (!liquidsSplitAt(ls, w)) return false;
  for (std::size_t i = 0; i < ls.nc; ++i) {
    put(ls.x1, i, ls.c1[i]);
    put(ls.x2, i, ls.c2[i]);
  }
  s.Refresh();
  refit(ls.members);
  e = 0.0;
  for (int p = 0; p < 2; ++p) {
    if (w[p] == 0.0) continue;
    if (!solveAlone(static_cast<std::size_t>(routineRow(ls.hl[p])), ls.hl[p])) return false;
    e += w[p] * s.x[static_cast<std::size_t>(ls.hl[p])];
  }
  // Newton finishes what the start leaves (as StartFromEnthalpy's).
  if (std::fabs(e - ls.target) <= 1e-12 || ++ls.trials >= 40) e = ls.target;
  return std::isfinite(e);
}

}  // namespace zebexp
