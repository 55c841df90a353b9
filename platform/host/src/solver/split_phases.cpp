// The split of the elements with a vapour: the T (or P) a fixed vapour
// fraction asks for, Rachford-Rice at the K-values their relations hold
// (settled where the K-values follow the liquid), and two liquids apart
// where a three-phase element's liquid splits.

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
#include "solver/pt_form.h"

namespace zebexp {

using namespace flash;
using detail::ExtendedVapourFraction;
using detail::PhaseFractionsFit;
using detail::VapourFraction;

namespace {

// The phase fractions and factors of a flash element whose phases'
// compositions are known (given by the user) and whose fractions are not:
// a phase whose fractions sum below 1 is absent, its factor what they lack
// of 1 and its fraction 0; the present phases' fractions, summing to 1 and
// none negative, meet the component balance z = sum_k f_k c_k best in least
// squares (PhaseFractionsFit). False when the element has no composition
// for a phase or no present phase's fractions fit.
template <class IsKnown, class Value, class Set>
bool FractionsFromCompositions(Members& members, bool three, IsKnown isKnown, Value value,
                               Set set) {
  const Role phases[] = {kVapour, three ? kLiquid1 : kLiquid, kLiquid2};
  const Role fractions[] = {kVapourFraction, three ? kLiquid1Fraction : kLiquidFraction,
                            kLiquid2Fraction};
  const Role factors[] = {kVapourFactor, three ? kLiquid1Factor : kLiquidFactor, kLiquid2Factor};
  const int count = three ? 3 : 2;
  const Member& z = Of(members, kFeed);
  const std::size_t nc = z.index.size();
  std::vector<std::vector<double>> c(static_cast<std::size_t>(count));
  double sums[3] = {0.0, 0.0, 0.0};
  for (int k = 0; k < count; ++k) {
    if (!Has(members, phases[k])) return false;
    const Member& m = Of(members, phases[k]);
    if (m.index != z.index || !isKnown(m)) return false;
    for (std::size_t i = 0; i < nc; ++i) {
      c[static_cast<std::size_t>(k)].push_back(value(m, i));
      sums[k] += value(m, i);
    }
    if (!std::isfinite(sums[k])) return false;
  }
  std::vector<double> zs(nc);
  for (std::size_t i = 0; i < nc; ++i) zs[i] = value(z, i);
  double f[3] = {0.0, 0.0, 0.0};
  if (!PhaseFractionsFit(c, sums, zs, f)) return false;
  for (int k = 0; k < count; ++k) {
    if (Has(members, fractions[k])) set(Of(members, fractions[k]), 0, f[k]);
    if (Has(members, factors[k])) set(Of(members, factors[k]), 0, std::max(0.0, 1.0 - sums[k]));
  }
  return true;
}

// The values a failed search moved (its columns with their values
// before it), put back.
void PutBackColumns(SystemState& s, const std::vector<std::pair<int, double>>& before) {
  for (const auto& [at, v] : before) {
    s.x[static_cast<std::size_t>(at)] = v;
    s.Touch(at);
  }
}

// The vapour's and liquid 1's amounts (liquid 2 the rest) of phases of
// compositions `c` and enthalpies `h` that meet the component balances
// of the feed `zs` and the enthalpy `asked`, the latter scaled by the
// widest gap between the phases' enthalpies, in least squares (into `p`).
// False where an amount falls outside [0, 1] or a row misses by more than
// 1e-6.
bool AmountsHoldingEnthalpy(const std::vector<std::vector<double>>& c, const double (&h)[3],
                            const std::vector<double>& zs, double asked, Phases& p) {
  const std::size_t nc = zs.size();
  const double scale =
      std::max({std::fabs(h[0] - h[1]), std::fabs(h[0] - h[2]), std::fabs(h[1] - h[2])});
  if (!(scale > 0.0) || !std::isfinite(scale)) return false;
  std::vector<std::array<double, 3>> rows;  // d0, d1, right-hand side
  for (std::size_t i = 0; i < nc; ++i)
    rows.push_back({c[0][i] - c[2][i], c[1][i] - c[2][i], zs[i] - c[2][i]});
  rows.push_back({(h[0] - h[2]) / scale, (h[1] - h[2]) / scale, (asked - h[2]) / scale});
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

}  // namespace

// One element's split under way: its members by role, and what the
// search of its free T (or P) found, which the split there reads.
struct InitialiseStep::VapourSplit {
  VapourSplit(InitialiseStep& step, const std::string& name, Members& m, const SplitRoles& roles)
      : owner(name),
        members(m),
        three(roles.three),
        freeWater(three && Has(m, kWaterRatio2)),
        xRole(roles.x),
        kRole(three ? kRatio1 : kRatio),
        vf(Of(m, kVapourFraction)),
        y(Of(m, kVapour)),
        z(Of(m, kFeed)),
        xs(Of(m, xRole)),
        nc(z.index.size()),
        u(step.freeCondition(m)) {}

  const std::string& owner;
  Members& members;
  const bool three;
  // A free-water element (X2 the free water, pure water by its relation
  // y_w = K2W x2_w) is split here only where the free-water split did
  // not hold it (split_liquids.cpp): the free water is absent, so the
  // split is the vapour's and the organic liquid's, the free water's
  // incipient fraction y_w / K2W. Two liquids apart by their activity
  // are no split of it.
  const bool freeWater;
  const Role xRole, kRole;
  const Member &vf, &y, &z, &xs;
  const std::size_t nc;
  // The free one of T and P, the other known (null: neither or both).
  const Member* const u;
  // A fixed vapour fraction with T (or P) free: the fraction asked, and
  // the T (P) the search found, as the split's report names it (empty
  // where none).
  double target = 0.0;
  std::string condition;
  // The split the search from each member pure chose (P free): another
  // liquid than the feed's passes reach, which a split at that P would
  // leave.
  bool chosen = false;
  // A vapour fraction the problem fixes with T and P (splitAtState).
  bool vfFixed = false;
};

// The search of an element's free T (or P) for the fraction asked.
struct InitialiseStep::ConditionSearch {
  bool byT = false;
  std::vector<double> zs, ks;
  double total = 0.0;
  std::vector<int> phaseColumns, foreign;
  // The K-values and locks each trial gives anew, and what a failed
  // search puts back.
  std::vector<int> trialColumns;
  std::vector<std::pair<int, double>> before;
  // Above both liquids' dew points (extendedFraction), and the free
  // water's ratio where the element has free water.
  bool aboveBoth = false;
  const Member* waterRatio = nullptr;
  // The free unknown's column, and whether the search found it.
  std::size_t col = 0;
  bool found = false;
  // The first pass's root and liquid: where the passes run away (one
  // liquid that cannot stand, its activity sending each root further
  // on, to the bound), a three-phase element's search starts there.
  double firstRoot = std::nan("");
  std::vector<double> firstLiquid;
  // The K-values at the trial values (into `ks`), and the extended
  // vapour fraction there.
  std::function<bool()> kValues;
  std::function<bool(double&)> extended;
};

// The split at an element's T and P: the feed normalised, the K-values
// there and the phases they give.
struct InitialiseStep::StateSplit {
  std::vector<int> phaseColumns, foreign;
  std::vector<double> zs, ks, xi, yi;
  // The split's vapour fraction, and the lock of liquid 2's relation
  // y = (1 + LOCK2) K2 x2 (0 where the rule gives none).
  double v = 0.0, lock2 = 0.0;
};

// Each element with a vapour: started by its procedure basis's routine
// where that takes what it knows; else split at its T and P, a free T
// (or P) first searched for the fraction asked.
void InitialiseStep::SplitPhases() {
  for (auto& entry : owners) {
    SplitRoles roles;
    if (!SplitRolesOf(entry.second, roles)) continue;
    VapourSplit e(*this, entry.first, entry.second, roles);
    if (startFromRoutine(e)) continue;
    searchFreeCondition(e);
    splitAtState(e);
  }
}

// A free-water element's vapour alone: liquid 1's drop, x_i = z_i /
// K1_i with K1 at the drop's own composition, settled by substitution.
// Where two drops compete, the one nearest to forming (its fractions
// summing higher) is liquid 1's, as it is the liquid that forms at the
// dew point and stands below it: the organic liquid's drop, settled from
// the feed without its water as the free-water flash starts it, or the
// drop settled from the whole feed where that is a liquid of its own (a
// watery alcohol's) that forms before the free water too (summing above
// its incipient fraction z_w / K2W), not the free water holding traces
// (at least 99 % water, or forming after it). `ratios` gives the
// K-values at the current X1; false where they fail or no drop settles.
bool InitialiseStep::organicDrop(VapourSplit& e,
                                 const std::function<bool(std::vector<double>&)>& ratios,
                                 std::vector<double>& zs, std::vector<double>& ks) {
  Members& members = e.members;
  const std::size_t nc = e.nc;
  int open = 0;
  const std::size_t water = openWater(Of(members, kLiquid2), open);
  std::vector<double> dryFeed(nc, 0.0);
  double dry = 0.0;
  for (std::size_t i = 0; i < nc; ++i)
    if (i != water) dry += dryFeed[i] = zs[i];
  if (open != 1 || !(dry > 0.0)) return ratios(ks);
  for (double& xi : dryFeed) xi /= dry;
  // The drop settled from `x`, its fractions' sum in `sum`; from the
  // whole feed, one of free water's composition is none.
  auto settle = [&](std::vector<double> x, double& sum, bool own) {
    for (int pass = 0; pass < 200; ++pass) {
      for (std::size_t i = 0; i < nc; ++i) put(Of(members, e.xRole), i, x[i]);
      if (!ratios(ks)) return false;
      double move = 0.0;
      sum = 0.0;
      std::vector<double> next(nc);
      for (std::size_t i = 0; i < nc; ++i) sum += next[i] = zs[i] / ks[i];
      if (!(sum > 0.0) || !std::isfinite(sum)) return false;
      for (std::size_t i = 0; i < nc; ++i) {
        next[i] /= sum;
        move = std::max(move, std::fabs(next[i] - x[i]));
      }
      x = next;
      // The ratios are read off the relations, within some 1e-11.
      if (move <= 1e-9) return !own || x[water] < 0.99;
    }
    return false;
  };
  double wet = 0.0, organic = 0.0;
  const Member& k2w = Of(members, kWaterRatio2);
  const bool fromFeed = settle(zs, wet, true) && refresh(k2w) && value(k2w, 0) > 0.0 &&
                        wet > zs[water] / value(k2w, 0);
  const bool fromDry = settle(dryFeed, organic, false);
  if (fromFeed && (!fromDry || wet > organic)) return settle(zs, wet, true);
  return fromDry;
}

// The starts a procedure basis's routine gives, each where its form
// takes what the element knows: the element started (its routine's
// phases with it) where one holds.
bool InitialiseStep::startFromRoutine(VapourSplit& e) {
  Members& members = e.members;
  const std::string& owner = e.owner;
  const Member* u = e.u;
  const Member& z = e.z;
  const Member& vf = e.vf;
  double& target = e.target;
  // A procedure basis that gives T (P) from the vapour fraction, T and P
  // both known: VF where the routine gives them, the routine's phases
  // with it.
  if (u == nullptr && isKnown(z) && fractionForCondition(members, owner)) return true;
  // A procedure basis that gives T from the enthalpy, its T known: H
  // where the routine gives that T, the routine's phases with it.
  if (u == nullptr && isKnown(z) && enthalpyForTemperature(members, owner)) return true;
  // A procedure basis whose routine takes the vapour fraction and gives
  // the free T (P), the phases with it (a PV or TV flash): VF starts at
  // the fraction asked, and the routine's answer there is the start of
  // every other member (the equations give it after the split). Its
  // own default fraction would put the routine at another state, or in
  // a jump of its vapour fraction no state holds.
  if (u != nullptr && isKnown(z) && isOpen(vf) && vf.column.size() == 1 &&
      routineRow(u->column[0]) >= 0 && routineRow(vf.column[0]) < 0 &&
      fixedSplit(members, target) && !(target > 1.0 && Has(members, kLiquid2Factor))) {
    set(vf, 0, target);
    split = true;
    report.splits.push_back(owner + ": " + Name(kVapourFraction) + " " + Short(target) +
                            " (the fraction asked, the routine's phases)");
    return true;
  }
  // A procedure basis whose routine takes the vapour fraction and the
  // free T (P) and gives the known P (T) (a TV flash with T free, a PV
  // flash with P free): VF at the fraction asked, and the free one
  // where the routine gives the known one there.
  if (u != nullptr && isKnown(z) && isOpen(vf) && fixedSplit(members, target) &&
      conditionForFraction(members, owner, *u, target))
    return true;
  // A procedure basis held in another form than its routine's: its
  // routine's output known, the free condition where it meets it.
  if (u == &Of(members, kPressure) && isKnown(z) && fixedSplit(members, target) &&
      pressureForFraction(members, owner, target))
    return true;
  if (u == &Of(members, kTemperature) && isKnown(z) && fixedSplit(members, target) &&
      temperatureForPressure(members, owner, target))
    return true;
  // A procedure basis that gives T from the enthalpy: H where the
  // routine gives the fraction.
  if (u == &Of(members, kTemperature) && isKnown(z) && fixedSplit(members, target) &&
      !(target > 1.0 && Has(members, kLiquid2Factor)) &&
      enthalpyForFraction(members, owner, target))
    return true;
  // A procedure basis: the routine gives the phases at the T (P) found.
  if (u != nullptr && isKnown(z) && fixedSplit(members, target) &&
      routineCondition(members, owner, *u, u == &Of(members, kTemperature), target)) {
    const bool byT = u == &Of(members, kTemperature);
    const double at = value(*u, 0);
    set(*u, 0, at);
    split = true;
    report.splits.push_back(owner + ": " + conditionText(byT, at) + Name(kVapourFraction) + " " +
                            Short(value(vf, 0)));
    return true;
  }
  return false;
}

// A fixed vapour fraction with T (or P) free: T (P) starts where the
// split at the routines' K-values holds it (the values as they were
// where no search finds it).
void InitialiseStep::searchFreeCondition(VapourSplit& e) {
  if (!(e.u != nullptr && isKnown(e.z) && e.y.index == e.z.index && e.xs.index == e.z.index &&
        isOpen(e.y) && isOpen(e.xs) && fixedSplit(e.members, e.target)))
    return;
  ConditionSearch cs;
  beginConditionSearch(e, cs);
  searchPasses(e, cs);
  pickStableLiquid(e, cs);
  for (int col : cs.trialColumns) known[static_cast<std::size_t>(col)] = 0;
  searchThreePhase(e, cs);
  if (cs.found) {
    set(*e.u, 0, s.x[cs.col]);
    e.condition = conditionText(cs.byT, s.x[cs.col]);
  } else {
    PutBackColumns(s, cs.before);
  }
}

// The search's start: the feed normalised, the columns each trial gives
// anew (put back where it fails), and what each trial reads.
void InitialiseStep::beginConditionSearch(VapourSplit& e, ConditionSearch& cs) {
  Members& members = e.members;
  const std::size_t nc = e.nc;
  cs.byT = e.u == &Of(members, kTemperature);
  cs.zs.assign(nc, 0.0);
  cs.ks.assign(nc, 0.0);
  for (std::size_t i = 0; i < nc; ++i) cs.total += cs.zs[i] = std::max(value(e.z, i), 0.0);
  for (double& zi : cs.zs) zi /= cs.total;
  cs.phaseColumns = phaseColumnsOf(members);
  cs.foreign = foreignOf(members, kVapour);
  searchColumns(members, e.three, cs.trialColumns, cs.before);
  // A local form's relations read its parameter set, fitted at each
  // trial's T and phases (a free-water element's too: a set fitted at
  // the start's T puts its bubble point tens of kelvin off).
  cs.kValues = [this, &e, &cs] {
    if (!e.three || e.freeWater) refit(e.members);
    return trialRatios(e.members, e.three, cs.trialColumns, cs.phaseColumns, cs.foreign, cs.ks);
  };
  // Above 1 an element of two liquids asks for a vapour above both
  // liquids' dew points, 1 + 1000 L1FACTOR L2FACTOR: the three-phase
  // element's drops are searched after (threePhaseCondition), the
  // free-water element's here, liquid 1's drop z / K1 and the free
  // water's z_w / K2W (y = z), the fraction below the organic liquid's
  // dew point the one-liquid one.
  cs.aboveBoth = e.target > 1.0 && Has(members, kLiquid2Factor);
  cs.waterRatio = e.freeWater ? &Of(members, kWaterRatio2) : nullptr;
  if (cs.aboveBoth && e.freeWater)
    for (int c : cs.waterRatio->column)
      if (c >= 0 && !known[static_cast<std::size_t>(c)]) cs.trialColumns.push_back(c);
  cs.extended = [this, &e, &cs](double& ext) { return extendedFraction(e, cs, ext); };
  cs.col = static_cast<std::size_t>(e.u->column[0]);
  cs.found = cs.total > 0.0;
}

// The extended vapour fraction `ext` at a trial T (P), from the K-values
// the trial gives; above both liquids' dew points, from both drops.
bool InitialiseStep::extendedFraction(VapourSplit& e, ConditionSearch& cs, double& ext) {
  if (!cs.kValues()) return false;
  ext = ExtendedVapourFraction(cs.zs, cs.ks);
  if (!(cs.aboveBoth && e.freeWater) || !(ext >= 1.0)) return true;
  // Above the dew point, liquid 1 is the organic liquid's drop.
  auto ratios = [&](std::vector<double>&) { return cs.kValues(); };
  if (!organicDrop(e, ratios, cs.zs, cs.ks)) return false;
  ext = ExtendedVapourFraction(cs.zs, cs.ks);
  if (!(ext >= 1.0)) return true;
  fromRoutine(*cs.waterRatio);
  s.Flush();
  const Member& x2 = Of(e.members, kLiquid2);
  double s1 = 0.0, s2 = 0.0;
  for (std::size_t i = 0; i < e.nc; ++i) {
    s1 += cs.zs[i] / cs.ks[i];
    const double k2 = ratio(e.y.column[i], x2.column[i], cs.phaseColumns, cs.foreign);
    if (k2 > 0.0) s2 += cs.zs[i] / k2;
  }
  // A feed without water (no member of it, or none in the feed):
  // the free water's drop holds nothing, its factor 1.
  int open = 0;
  const std::size_t water = openWater(x2, open);
  const bool dry = open == 0 || (open == 1 && !(cs.zs[water] > 0.0));
  if (!(s2 > 0.0) && !dry) return false;
  ext = 1.0 + 1000.0 * (1.0 - s1) * (1.0 - s2);
  return std::isfinite(ext);
}

// K-values that follow the liquid's composition: the phases start
// at each root's split and the search runs again until T (P)
// settles.
void InitialiseStep::searchPasses(VapourSplit& e, ConditionSearch& cs) {
  for (int pass = 0; pass < 20 && cs.found; ++pass) {
    const double from = s.x[cs.col];
    cs.found = searchCondition(*e.u, cs.byT, e.target,
                               pass == 0 ? (cs.byT ? 10.0 : std::log(2.0)) : 1e-3, cs.extended) &&
               cs.kValues();
    if (!cs.found) break;
    const double v = VapourFraction(cs.zs, cs.ks);
    for (std::size_t i = 0; i < e.nc; ++i) {
      const double xi = cs.zs[i] / (1.0 + v * (cs.ks[i] - 1.0));
      put(e.xs, i, xi);
      put(e.y, i, cs.ks[i] * xi);
    }
    if (pass == 0) {
      cs.firstRoot = s.x[cs.col];
      for (std::size_t i = 0; i < e.nc; ++i) cs.firstLiquid.push_back(value(e.xs, i));
    }
    if (pass > 0 && std::fabs(s.x[cs.col] - from) <= 1e-10 * std::max(1.0, std::fabs(from))) break;
  }
}

// With P free a one-liquid element's fraction may be met at several
// P, each by another liquid: the passes run again from each member
// pure (as the TV routine's starts), and the split whose liquid is
// stable against every trial liquid, else the least deep, stands.
void InitialiseStep::pickStableLiquid(VapourSplit& e, ConditionSearch& cs) {
  if (!(cs.found && !cs.byT && !e.three && !e.freeWater && !Has(e.members, kLiquid2) &&
        e.target >= 0.0 && e.target <= 1.0))
    return;
  struct Split {
    double depth = 0.0;
    std::vector<double> x;
  };
  const double splitAt = s.x[cs.col];
  Split best;
  best.depth = liquidDepth(e, cs, best.x);
  const std::vector<double> first = best.x;
  constexpr double kStable = -1e-6;
  bool moved = false;
  for (std::size_t k = 0; k < e.nc && best.depth < kStable; ++k) {
    if (!(cs.zs[k] > 0.0)) continue;
    std::vector<double> w(e.nc, 0.0);
    w[k] = 1.0;
    if (!passesFrom(e, cs, splitAt, w)) continue;
    Split other;
    other.depth = liquidDepth(e, cs, other.x);
    if (other.depth > best.depth + 1e-6) {
      best = other;
      moved = true;
    }
  }
  // The trials moved a local form's set: the passes settle it again
  // at the split that stands.
  if (moved && passesFrom(e, cs, splitAt, best.x))
    e.chosen = true;
  else if (!passesFrom(e, cs, splitAt, first))
    cs.found = false;
}

// The liquid of the split as it stands (into `x`) and how deep a trial
// liquid from each member pure falls below it: the lowest tangent-plane
// distance of their walks (+inf where none settles). The liquid is left
// as it was.
double InitialiseStep::liquidDepth(VapourSplit& e, ConditionSearch& cs, std::vector<double>& x) {
  const std::size_t nc = e.nc;
  x.assign(nc, 0.0);
  std::vector<double> vapour(nc, 0.0);
  std::vector<double> d(nc);
  for (std::size_t i = 0; i < nc; ++i) {
    x[i] = value(e.xs, i);
    vapour[i] = value(e.y, i);
    d[i] = vapour[i] > 0.0 ? std::log(vapour[i]) : -kInfinity;
  }
  auto lnK = [&](const std::vector<double>& w, std::vector<double>& lnk) {
    for (std::size_t i = 0; i < nc; ++i) put(e.xs, i, std::max(w[i], 1e-12));
    if (!cs.kValues()) return false;
    lnk.resize(nc);
    for (std::size_t i = 0; i < nc; ++i) lnk[i] = std::log(cs.ks[i]);
    return true;
  };
  double depth = kInfinity;
  for (std::size_t k = 0; k < nc; ++k) {
    if (!std::isfinite(d[k])) continue;
    detail::TangentPlaneWalk walk;
    if (detail::WalkTangentPlane(d, k, lnK, 200, 1e-10, nullptr, walk) && !walk.diverged &&
        std::isfinite(walk.lowest))
      depth = std::min(depth, walk.lowest);
  }
  for (std::size_t i = 0; i < nc; ++i) put(e.xs, i, x[i]);
  return depth;
}

// The passes from the liquid `w`, P from the split's (`at`): a local
// form's set, refitted with damping at each pass, moves its K-values
// on slowly, and a split within 1e-3 of settled serves as a start
// (Newton finishes it). False where the passes fail or stay apart.
bool InitialiseStep::passesFrom(VapourSplit& e, ConditionSearch& cs, double at,
                                const std::vector<double>& w) {
  put(*e.u, 0, at);
  for (std::size_t i = 0; i < e.nc; ++i) put(e.xs, i, std::max(w[i], 1e-12));
  double move = kInfinity;
  for (int pass = 0; pass < 50 && !(move <= 1e-10); ++pass) {
    const double from = s.x[cs.col];
    if (!searchCondition(*e.u, cs.byT, e.target, pass == 0 ? std::log(2.0) : 1e-3, cs.extended) ||
        !cs.kValues())
      return false;
    const double v = VapourFraction(cs.zs, cs.ks);
    move = std::fabs(std::log(s.x[cs.col] / from));
    for (std::size_t i = 0; i < e.nc; ++i) {
      const double xi = cs.zs[i] / (1.0 + v * (cs.ks[i] - 1.0));
      move = std::max(move, std::fabs(xi - value(e.xs, i)));
      put(e.xs, i, xi);
      put(e.y, i, cs.ks[i] * xi);
    }
  }
  s.Refresh();
  return move <= 1e-3;
}

// A three-phase element whose liquid splits: its T (P) searched with the
// three-phase split at each trial (threePhaseCondition), from the
// one-liquid search's root, else its first pass's, else where the search
// began.
void InitialiseStep::searchThreePhase(VapourSplit& e, ConditionSearch& cs) {
  Members& members = e.members;
  if (!(e.three && !e.freeWater && Has(members, kLiquid2) &&
        Of(members, kLiquid2).index == e.z.index &&
        (cs.found || std::isfinite(cs.firstRoot) || cs.aboveBoth)))
    return;
  std::vector<double> liquid(e.nc);
  for (std::size_t i = 0; i < e.nc; ++i) liquid[i] = value(e.xs, i);
  if (!cs.found && !std::isfinite(cs.firstRoot)) {
    // Far above the dew points, beyond what the one-liquid fraction
    // (at most 2) reaches: from where the search began, the feed the
    // liquid.
    PutBackColumns(s, cs.before);
    liquid = cs.zs;
  } else if (!cs.found) {
    put(*e.u, 0, cs.firstRoot);
    liquid = cs.firstLiquid;
    for (std::size_t i = 0; i < e.nc; ++i) put(e.xs, i, liquid[i]);
  }
  const bool apart = threePhaseCondition(members, *e.u, cs.byT, e.target,
                                         detail::SmoothingTolerance(problem, e.owner), cs.zs,
                                         liquid, keyComponents(e.owner));
  cs.found = (cs.found && !cs.aboveBoth) || apart;
}

// The split at the element's T and P, known or as the search found
// them: from the phases' compositions where the user gave them, else
// Rachford-Rice at the K-values there, two liquids apart where the
// liquid splits.
void InitialiseStep::splitAtState(VapourSplit& e) {
  // A vapour fraction the problem fixes with T and P (an element whose
  // holder has no balance): the phases at their equilibrium
  // compositions, the liquid the rest.
  e.vfFixed = e.condition.empty() && e.vf.column.size() == 1 && e.vf.column[0] < 0;
  if (!isKnown(Of(e.members, kTemperature)) || !isKnown(Of(e.members, kPressure)) ||
      !isKnown(e.z) || (!isOpen(e.vf) && e.condition.empty() && !e.vfFixed) ||
      e.y.index != e.z.index || e.xs.index != e.z.index)
    return;
  if (!isOpen(e.y) || !isOpen(e.xs)) {
    splitFromCompositions(e);
    return;
  }
  StateSplit k;
  if (!kValuesAtState(e, k)) return;
  // A free-water element's vapour alone: liquid 1 the organic liquid's
  // drop (organicDrop), its K-values read anew at each trial X1.
  if (e.freeWater && k.v >= 1.0) organicLiquidAlone(e, k);
  settlePhases(e, k);
  if (!splitTwoLiquids(e, k)) setOneLiquid(e, k);
}

// The user gave the phases' compositions: the fractions and phase
// factors are still the type's defaults, which contradict them (a
// liquid whose fractions sum to 1/2 with factor 0 and fraction 1/2),
// while the step starts the phases' properties from them. Newton from
// there takes the defaults' contradiction for the whole residual and
// stalls where it solves from no step at all; so the fractions and
// factors start from the compositions given, as a split gives them.
void InitialiseStep::splitFromCompositions(VapourSplit& e) {
  if (!splitApart.count(e.owner) &&
      FractionsFromCompositions(
          e.members, e.three, [&](const Member& m) { return isKnown(m); },
          [&](const Member& m, std::size_t i) { return value(m, i); },
          [&](const Member& m, std::size_t i, double v) { set(m, i, v); })) {
    split = true;
    report.splits.push_back(e.owner + ": " + Name(kVapourFraction) + " " + Short(value(e.vf, 0)) +
                            " (compositions given)");
  }
}

// K-values the routine gives (Raoult's ratios do not depend on the
// compositions), then the ratio each equilibrium relation holds. A
// local form's relations read its parameter set: fitted first at the
// current values, so that they hold the rigorous ratios there (a
// free-water element's too: a set fitted at another state, a failed
// start's, would split the feed by that state's ratios). False where a
// ratio is not finite and positive or the feed sums to none.
bool InitialiseStep::kValuesAtState(VapourSplit& e, StateSplit& k) {
  Members& members = e.members;
  s.Refresh();
  if (!e.three || e.freeWater) refit(members);
  if (Has(members, e.kRole)) fromRoutine(Of(members, e.kRole));
  // A three-phase element's liquid-liquid locks as the stability rule
  // gives them at this state: they enter the equilibrium relations.
  if (e.three) {
    if (Has(members, kLock1)) fromRoutine(Of(members, kLock1));
    if (Has(members, kLock2) && fromRoutine(Of(members, kLock2)))
      k.lock2 = value(Of(members, kLock2), 0);
    s.Flush();
  }
  k.phaseColumns = phaseColumnsOf(members);
  k.foreign = foreignOf(members, kVapour);
  k.zs.assign(e.nc, 0.0);
  k.ks.assign(e.nc, 0.0);
  double total = 0.0;
  bool usable = true;
  for (std::size_t i = 0; i < e.nc; ++i) {
    k.zs[i] = std::max(value(e.z, i), 0.0);
    k.ks[i] = ratio(e.y.column[i], e.xs.column[i], k.phaseColumns, k.foreign);
    total += k.zs[i];
    usable = usable && std::isfinite(k.ks[i]) && k.ks[i] > 0.0;
  }
  if (!usable || !(total > 0.0)) return false;
  for (double& zi : k.zs) zi /= total;
  k.v = VapourFraction(k.zs, k.ks);
  return true;
}

// A free-water element's vapour alone: its K-values those of liquid 1 at
// the organic liquid's drop where that settles with the vapour alone
// (else the values as they were), read again at the state as it stands.
void InitialiseStep::organicLiquidAlone(VapourSplit& e, StateSplit& k) {
  Members& members = e.members;
  std::vector<int> trial;
  std::vector<std::pair<int, double>> kept;
  searchColumns(members, e.three, trial, kept);
  auto ratios = [&](std::vector<double>& ks) {
    refit(members);
    return trialRatios(members, e.three, trial, k.phaseColumns, k.foreign, ks);
  };
  std::vector<double> settled(e.nc);
  if (organicDrop(e, ratios, k.zs, settled) && VapourFraction(k.zs, settled) >= 1.0)
    k.ks = settled;
  else
    PutBackColumns(s, kept);
  for (int col : trial) known[static_cast<std::size_t>(col)] = 0;
  s.Refresh();
  refit(members);
  if (Has(members, e.kRole)) fromRoutine(Of(members, e.kRole));
  s.Flush();
  k.v = VapourFraction(k.zs, k.ks);
}

// The phases apart even where one is absent: its fractions are the
// ones in equilibrium with the present phase, as the relations give
// them (summing below 1, the rest its phase factor). A one-liquid
// element's split settled where its K-values follow the liquid.
void InitialiseStep::settlePhases(VapourSplit& e, StateSplit& k) {
  const std::size_t nc = e.nc;
  k.xi.assign(nc, 0.0);
  k.yi.assign(nc, 0.0);
  for (std::size_t i = 0; i < nc; ++i) {
    k.xi[i] = k.zs[i] / (1.0 + k.v * (k.ks[i] - 1.0));
    k.yi[i] = k.ks[i] * k.xi[i];
  }
  if (!e.three && e.condition.empty() && !e.vfFixed) {
    const auto searched = enthalpyLiquid.find(e.owner);
    settleSplit(
        e.members, e.xs, e.y, k.zs,
        searched != enthalpyLiquid.end() && searched->second.size() == nc ? searched->second : k.zs,
        false, 200, k.ks, k.v, k.xi, k.yi);
  }
  // A local form's K-values hold the liquid's activity at the
  // composition its set was fitted: the set is fitted again at each
  // split's phases (the vapour's too), and the split repeated, until the
  // phases settle.
  if (!e.three && !e.chosen && Has(e.members, kParameterSet) &&
      isOpen(Of(e.members, kParameterSet)))
    settleSplit(e.members, e.xs, e.y, k.zs, k.xi, true, 2000, k.ks, k.v, k.xi, k.yi);
  // Phases alike (one component at its boiling point): every fraction is
  // a state, on every form; the two-liquid forms' liquid 1 takes the
  // liquid, and a free-water form's rule moves it where it is water.
  if (detail::FlatSplit(k.zs, k.ks))
    k.v =
        flatFraction(e.members, e.owner, e.three, e.condition.empty() ? kNaN : e.target, k.zs, k.v);
}

// A three-phase element whose liquid splits: two liquids apart. False
// (nothing set) where the element has no such liquids or its liquid
// does not split.
bool InitialiseStep::splitTwoLiquids(VapourSplit& e, StateSplit& k) {
  Members& members = e.members;
  const std::string& condition = e.condition;
  Phases phases;
  if (!(e.three && !e.vfFixed && !e.freeWater && Has(members, kLiquid1Fraction) &&
        Has(members, kLiquid2Fraction) && Of(members, kLiquid2).index == e.z.index &&
        liquidsApart(members, true, k.zs, k.xi, phases, keyComponents(e.owner))))
    return false;
  // A vapour alone at the dew point a search found: liquid 1 is the
  // liquid nearest to forming, the one whose fractions sum higher, as
  // the search found it.
  auto sum = [](const std::vector<double>& v) { return std::accumulate(v.begin(), v.end(), 0.0); };
  if (!condition.empty() && !(phases.lf1 + phases.lf2 > 1e-12) && sum(phases.x2) > sum(phases.x1))
    std::swap(phases.x1, phases.x2);
  // Above both dew points, the drops as the relations hold them.
  if (!condition.empty() && e.target > 1.0) detail::VapourDrops(phases);
  if (!condition.empty())
    detail::HoldTarget(phases, k.zs, e.target);
  else
    holdEnthalpy(members, e.owner, k.zs, phases);
  setLiquids(members, phases);
  split = true;
  report.splits.push_back(e.owner + ": " + condition + Name(kVapourFraction) + " " +
                          Short(phases.vf) + ", " + Name(kLiquid2Fraction) + " " +
                          Short(phases.lf2));
  return true;
}

// The split of one liquid set: the vapour and liquid (1) at the K-values'
// split, each phase's factor what its fractions lack of 1, a second
// liquid absent at its relation's composition, a local form's set fitted
// there.
void InitialiseStep::setOneLiquid(VapourSplit& e, StateSplit& k) {
  Members& members = e.members;
  const std::size_t nc = e.nc;
  for (std::size_t i = 0; i < nc; ++i) {
    set(e.xs, i, k.xi[i]);
    set(e.y, i, k.yi[i]);
  }
  setFactor(members, kVapourFactor, std::accumulate(k.yi.begin(), k.yi.end(), 0.0));
  setFactor(members, e.three ? kLiquid1Factor : kLiquidFactor,
            std::accumulate(k.xi.begin(), k.xi.end(), 0.0));
  set(e.vf, 0, k.v);
  const double liquid = 1.0 - value(e.vf, 0);
  if (Has(members, kLiquidFraction)) set(Of(members, kLiquidFraction), 0, liquid);
  if (e.three) {
    if (Has(members, kLiquid1Fraction)) set(Of(members, kLiquid1Fraction), 0, liquid);
    if (Has(members, kLiquid2Fraction)) set(Of(members, kLiquid2Fraction), 0, 0.0);
    // The second liquid from its relation y = (1 + LOCK2) K2 x2.
    const Member& x2 = Of(members, kLiquid2);
    if (x2.index == e.z.index) {
      s.Refresh();
      if (Has(members, kRatio2)) fromRoutine(Of(members, kRatio2));
      if (e.freeWater) fromRoutine(Of(members, kWaterRatio2));
      s.Flush();
      // The sum of what X2 holds: a free water's other components stand
      // at 0, fixed, whatever a ratio would give them.
      double sum2 = 0.0;
      for (std::size_t i = 0; i < nc; ++i) {
        const double k2 = ratio(e.y.column[i], x2.column[i], k.phaseColumns, k.foreign);
        const double x2i = k2 > 0.0 ? k.yi[i] / k2 : k.xi[i] / (1.0 + k.lock2);
        set(x2, i, x2i);
        sum2 += value(x2, i);
      }
      setFactor(members, kLiquid2Factor, sum2);
    }
  }
  // A local form's set fitted anew at the split, and kept: the local
  // properties (K, enthalpies, densities) then start from it (a
  // free-water element's too, as its own split keeps its set).
  if ((!e.three || e.freeWater) && Has(members, kParameterSet) && refit(members)) {
    settle(Of(members, kParameterSet));
    anew(members, e.kRole, false);
  }
  s.Flush();
  split = true;
  report.splits.push_back(e.owner + ": " + e.condition + Name(kVapourFraction) + " " +
                          Short(value(e.vf, 0)));
}

// The fraction of a split that leaves it free (detail::FlatSplit): the
// one asked (`asked`, a fixed vapour fraction's, NaN where none), else
// the one whose phases, alike, hold the enthalpy a search asked, else
// `v`.
double InitialiseStep::flatFraction(Members& members, const std::string& owner, bool three,
                                    double asked, const std::vector<double>& zs, double v) {
  if (asked >= 0.0 && asked <= 1.0) return asked;
  const auto h = enthalpyAsked.find(owner);
  if (h == enthalpyAsked.end()) return v;
  // The phases alike, each at the feed: their enthalpies by their routines.
  int columns[3];
  if (!detail::PhaseEnthalpyColumns(*this, owner, {"HV", three ? "HL1" : "HL"}, columns)) return v;
  for (const Role r : {kVapour, three ? kLiquid1 : kLiquid})
    for (std::size_t i = 0; i < zs.size(); ++i) put(Of(members, r), i, zs[i]);
  s.Refresh();
  double phaseH[2];
  if (!detail::PhasesEnthalpy(*this, columns, {1.0, 0.0, 0.0}, phaseH[0]) ||
      !detail::PhasesEnthalpy(*this, columns, {0.0, 1.0, 0.0}, phaseH[1]))
    return v;
  const double w = (h->second - phaseH[1]) / (phaseH[0] - phaseH[1]);
  return std::isfinite(w) ? std::min(std::max(w, 0.0), 1.0) : v;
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
  return AmountsHoldingEnthalpy(c, h, zs, asked->second, p);
}

}  // namespace zebexp
