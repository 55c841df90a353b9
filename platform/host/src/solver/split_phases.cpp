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

}  // namespace

void InitialiseStep::SplitPhases() {
  for (auto& entry : owners) {
    // Named, not bound: lambdas below read them.
    const std::string& owner = entry.first;
    auto& members = entry.second;
    SplitRoles roles;
    if (!SplitRolesOf(members, roles)) continue;
    const bool three = roles.three;
    // A free-water element (X2 the free water, pure water by its relation
    // y_w = K2W x2_w) is split here only where the free-water split did
    // not hold it (split_liquids.cpp): the free water is absent, so the
    // split is the vapour's and the organic liquid's, the free water's
    // incipient fraction y_w / K2W. Two liquids apart by their activity
    // are no split of it.
    const bool freeWater = three && Has(members, kWaterRatio2);
    const Role xRole = roles.x;
    const Role kRole = three ? kRatio1 : kRatio;
    const Member& vf = Of(members, kVapourFraction);
    const Member& y = Of(members, kVapour);
    const Member& z = Of(members, kFeed);
    const Member& xs = Of(members, xRole);
    const std::size_t nc = z.index.size();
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
    auto organicDrop = [&](const std::function<bool(std::vector<double>&)>& ratios,
                           std::vector<double>& zs, std::vector<double>& ks) {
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
          for (std::size_t i = 0; i < nc; ++i) put(Of(members, roles.x), i, x[i]);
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
    };
    // A fixed vapour fraction with T (or P) free: T (P) starts where the
    // split at the routines' K-values holds it.
    std::string condition;
    double target = 0.0;
    // The split the search from each member pure chose (P free): another
    // liquid than the feed's passes reach, which a split at that P would
    // leave.
    bool chosen = false;
    const Member* u = freeCondition(members);
    // A procedure basis that gives T (P) from the vapour fraction, T and P
    // both known: VF where the routine gives them, the routine's phases
    // with it.
    if (u == nullptr && isKnown(z) && fractionForCondition(members, owner)) continue;
    // A procedure basis that gives T from the enthalpy, its T known: H
    // where the routine gives that T, the routine's phases with it.
    if (u == nullptr && isKnown(z) && enthalpyForTemperature(members, owner)) continue;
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
      continue;
    }
    // A procedure basis whose routine takes the vapour fraction and the
    // free T (P) and gives the known P (T) (a TV flash with T free, a PV
    // flash with P free): VF at the fraction asked, and the free one
    // where the routine gives the known one there.
    if (u != nullptr && isKnown(z) && isOpen(vf) && fixedSplit(members, target) &&
        conditionForFraction(members, owner, *u, target))
      continue;
    // A procedure basis held in another form than its routine's: its
    // routine's output known, the free condition where it meets it.
    if (u == &Of(members, kPressure) && isKnown(z) && fixedSplit(members, target) &&
        pressureForFraction(members, owner, target))
      continue;
    if (u == &Of(members, kTemperature) && isKnown(z) && fixedSplit(members, target) &&
        temperatureForPressure(members, owner, target))
      continue;
    // A procedure basis that gives T from the enthalpy: H where the
    // routine gives the fraction.
    if (u == &Of(members, kTemperature) && isKnown(z) && fixedSplit(members, target) &&
        !(target > 1.0 && Has(members, kLiquid2Factor)) &&
        enthalpyForFraction(members, owner, target))
      continue;
    // A procedure basis: the routine gives the phases at the T (P) found.
    if (u != nullptr && isKnown(z) && fixedSplit(members, target) &&
        routineCondition(members, owner, *u, u == &Of(members, kTemperature), target)) {
      const bool byT = u == &Of(members, kTemperature);
      const double at = value(*u, 0);
      set(*u, 0, at);
      split = true;
      report.splits.push_back(owner + ": " + conditionText(byT, at) + Name(kVapourFraction) + " " +
                              Short(value(vf, 0)));
      continue;
    }
    if (u != nullptr && isKnown(z) && y.index == z.index && xs.index == z.index && isOpen(y) &&
        isOpen(xs) && fixedSplit(members, target)) {
      const bool byT = u == &Of(members, kTemperature);
      std::vector<double> zs(nc), ks(nc);
      double total = 0.0;
      for (std::size_t i = 0; i < nc; ++i) total += zs[i] = std::max(value(z, i), 0.0);
      for (double& zi : zs) zi /= total;
      const std::vector<int> phaseColumns = phaseColumnsOf(members);
      const std::vector<int> foreign = foreignOf(members, kVapour);
      // The K-values and locks each trial gives anew, and what a failed
      // search puts back.
      std::vector<int> trialColumns;
      std::vector<std::pair<int, double>> before;
      searchColumns(members, three, trialColumns, before);
      // A local form's relations read its parameter set, fitted at each
      // trial's T and phases (a free-water element's too: a set fitted at
      // the start's T puts its bubble point tens of kelvin off).
      auto kValues = [&] {
        if (!three || freeWater) refit(members);
        return trialRatios(members, three, trialColumns, phaseColumns, foreign, ks);
      };
      // Above 1 an element of two liquids asks for a vapour above both
      // liquids' dew points, 1 + 1000 L1FACTOR L2FACTOR: the three-phase
      // element's drops are searched below (threePhaseCondition), the
      // free-water element's here, liquid 1's drop z / K1 and the free
      // water's z_w / K2W (y = z), the fraction below the organic liquid's
      // dew point the one-liquid one.
      const bool aboveBoth = target > 1.0 && Has(members, kLiquid2Factor);
      const Member* waterRatio = freeWater ? &Of(members, kWaterRatio2) : nullptr;
      if (aboveBoth && freeWater)
        for (int c : waterRatio->column)
          if (c >= 0 && !known[static_cast<std::size_t>(c)]) trialColumns.push_back(c);
      auto extended = [&](double& e) {
        if (!kValues()) return false;
        e = ExtendedVapourFraction(zs, ks);
        if (!(aboveBoth && freeWater) || !(e >= 1.0)) return true;
        // Above the dew point, liquid 1 is the organic liquid's drop.
        if (!organicDrop([&](std::vector<double>&) { return kValues(); }, zs, ks)) return false;
        e = ExtendedVapourFraction(zs, ks);
        if (!(e >= 1.0)) return true;
        fromRoutine(*waterRatio);
        s.Flush();
        const Member& x2 = Of(members, kLiquid2);
        double s1 = 0.0, s2 = 0.0;
        for (std::size_t i = 0; i < nc; ++i) {
          s1 += zs[i] / ks[i];
          const double k2 = ratio(y.column[i], x2.column[i], phaseColumns, foreign);
          if (k2 > 0.0) s2 += zs[i] / k2;
        }
        // A feed without water (no member of it, or none in the feed):
        // the free water's drop holds nothing, its factor 1.
        int open = 0;
        const std::size_t water = openWater(x2, open);
        const bool dry = open == 0 || (open == 1 && !(zs[water] > 0.0));
        if (!(s2 > 0.0) && !dry) return false;
        e = 1.0 + 1000.0 * (1.0 - s1) * (1.0 - s2);
        return std::isfinite(e);
      };
      // K-values that follow the liquid's composition: the phases start
      // at each root's split and the search runs again until T (P)
      // settles.
      const std::size_t col = static_cast<std::size_t>(u->column[0]);
      bool found = total > 0.0;
      // The first pass's root and liquid: where the passes run away (one
      // liquid that cannot stand, its activity sending each root further
      // on, to the bound), a three-phase element's search below starts
      // there.
      double firstRoot = std::nan("");
      std::vector<double> firstLiquid;
      for (int pass = 0; pass < 20 && found; ++pass) {
        const double from = s.x[col];
        found = searchCondition(*u, byT, target, pass == 0 ? (byT ? 10.0 : std::log(2.0)) : 1e-3,
                                extended) &&
                kValues();
        if (!found) break;
        const double v = VapourFraction(zs, ks);
        for (std::size_t i = 0; i < nc; ++i) {
          const double xi = zs[i] / (1.0 + v * (ks[i] - 1.0));
          put(xs, i, xi);
          put(y, i, ks[i] * xi);
        }
        if (pass == 0) {
          firstRoot = s.x[col];
          for (std::size_t i = 0; i < nc; ++i) firstLiquid.push_back(value(xs, i));
        }
        if (pass > 0 && std::fabs(s.x[col] - from) <= 1e-10 * std::max(1.0, std::fabs(from))) break;
      }
      // With P free a one-liquid element's fraction may be met at several
      // P, each by another liquid: the passes run again from each member
      // pure (as the TV routine's starts), and the split whose liquid is
      // stable against every trial liquid, else the least deep, stands.
      if (found && !byT && !three && !freeWater && !Has(members, kLiquid2) && target >= 0.0 &&
          target <= 1.0) {
        struct Split {
          double u = 0.0, depth = 0.0;
          std::vector<double> x, y;
        };
        auto here = [&](Split& split) {
          split.u = s.x[col];
          split.x.assign(nc, 0.0);
          split.y.assign(nc, 0.0);
          std::vector<double> d(nc);
          for (std::size_t i = 0; i < nc; ++i) {
            split.x[i] = value(xs, i);
            split.y[i] = value(y, i);
            d[i] = split.y[i] > 0.0 ? std::log(split.y[i]) : -kInfinity;
          }
          auto lnK = [&](const std::vector<double>& w, std::vector<double>& lnk) {
            for (std::size_t i = 0; i < nc; ++i) put(xs, i, std::max(w[i], 1e-12));
            if (!kValues()) return false;
            lnk.resize(nc);
            for (std::size_t i = 0; i < nc; ++i) lnk[i] = std::log(ks[i]);
            return true;
          };
          split.depth = kInfinity;
          for (std::size_t k = 0; k < nc; ++k) {
            if (!std::isfinite(d[k])) continue;
            detail::TangentPlaneWalk walk;
            if (detail::WalkTangentPlane(d, k, lnK, 200, 1e-10, nullptr, walk) && !walk.diverged &&
                std::isfinite(walk.lowest))
              split.depth = std::min(split.depth, walk.lowest);
          }
          for (std::size_t i = 0; i < nc; ++i) put(xs, i, split.x[i]);
        };
        // The passes from the liquid `w`, P from the split's: a local
        // form's set, refitted with damping at each pass, moves its K-values
        // on slowly, and a split within 1e-3 of settled serves as a start
        // (Newton finishes it). False where the passes fail or stay apart.
        const double splitAt = s.x[col];
        auto settle = [&](const std::vector<double>& w) {
          put(*u, 0, splitAt);
          for (std::size_t i = 0; i < nc; ++i) put(xs, i, std::max(w[i], 1e-12));
          double move = kInfinity;
          for (int pass = 0; pass < 50 && !(move <= 1e-10); ++pass) {
            const double from = s.x[col];
            if (!searchCondition(*u, byT, target, pass == 0 ? std::log(2.0) : 1e-3, extended) ||
                !kValues())
              return false;
            const double v = VapourFraction(zs, ks);
            move = std::fabs(std::log(s.x[col] / from));
            for (std::size_t i = 0; i < nc; ++i) {
              const double xi = zs[i] / (1.0 + v * (ks[i] - 1.0));
              move = std::max(move, std::fabs(xi - value(xs, i)));
              put(xs, i, xi);
              put(y, i, ks[i] * xi);
            }
          }
          s.Refresh();
          return move <= 1e-3;
        };
        Split best;
        here(best);
        const std::vector<double> first = best.x;
        constexpr double kStable = -1e-6;
        bool moved = false;
        for (std::size_t k = 0; k < nc && best.depth < kStable; ++k) {
          if (!(zs[k] > 0.0)) continue;
          std::vector<double> w(nc, 0.0);
          w[k] = 1.0;
          if (!settle(w)) continue;
          Split other;
          here(other);
          if (other.depth > best.depth + 1e-6) {
            best = other;
            moved = true;
          }
        }
        // The trials moved a local form's set: the passes settle it again
        // at the split that stands.
        if (moved && settle(best.x))
          chosen = true;
        else if (!settle(first))
          found = false;
      }
      for (int col : trialColumns) known[static_cast<std::size_t>(col)] = 0;
      if (three && !freeWater && Has(members, kLiquid2) && Of(members, kLiquid2).index == z.index &&
          (found || std::isfinite(firstRoot) || aboveBoth)) {
        std::vector<double> liquid(nc);
        for (std::size_t i = 0; i < nc; ++i) liquid[i] = value(xs, i);
        if (!found && !std::isfinite(firstRoot)) {
          // Far above the dew points, beyond what the one-liquid fraction
          // (at most 2) reaches: from where the search began, the feed the
          // liquid.
          for (const auto& [at, v] : before) {
            s.x[static_cast<std::size_t>(at)] = v;
            s.Touch(at);
          }
          liquid = zs;
        } else if (!found) {
          put(*u, 0, firstRoot);
          liquid = firstLiquid;
          for (std::size_t i = 0; i < nc; ++i) put(xs, i, liquid[i]);
        }
        const bool apart = threePhaseCondition(members, *u, byT, target,
                                               detail::SmoothingTolerance(problem, owner), zs,
                                               liquid, keyComponents(owner));
        found = (found && !aboveBoth) || apart;
      }
      if (found) {
        set(*u, 0, s.x[col]);
        condition = conditionText(byT, s.x[col]);
      } else {
        for (const auto& [at, v] : before) {
          s.x[static_cast<std::size_t>(at)] = v;
          s.Touch(at);
        }
      }
    }
    // A vapour fraction the problem fixes with T and P (an element whose
    // holder has no balance): the phases at their equilibrium
    // compositions, the liquid the rest.
    const bool vfFixed = condition.empty() && vf.column.size() == 1 && vf.column[0] < 0;
    if (!isKnown(Of(members, kTemperature)) || !isKnown(Of(members, kPressure)) || !isKnown(z) ||
        (!isOpen(vf) && condition.empty() && !vfFixed) || y.index != z.index || xs.index != z.index)
      continue;
    if (!isOpen(y) || !isOpen(xs)) {
      // The user gave the phases' compositions: the fractions and phase
      // factors are still the type's defaults, which contradict them (a
      // liquid whose fractions sum to 1/2 with factor 0 and fraction 1/2),
      // while the step starts the phases' properties from them. Newton from
      // there takes the defaults' contradiction for the whole residual and
      // stalls where it solves from no step at all; so the fractions and
      // factors start from the compositions given, as a split gives them.
      if (!splitApart.count(owner) &&
          FractionsFromCompositions(
              members, three, [&](const Member& m) { return isKnown(m); },
              [&](const Member& m, std::size_t i) { return value(m, i); },
              [&](const Member& m, std::size_t i, double v) { set(m, i, v); })) {
        split = true;
        report.splits.push_back(owner + ": " + Name(kVapourFraction) + " " + Short(value(vf, 0)) +
                                " (compositions given)");
      }
      continue;
    }
    // K-values the routine gives (Raoult's ratios do not depend on the
    // compositions), then the ratio each equilibrium relation holds. A
    // local form's relations read its parameter set: fitted first at the
    // current values, so that they hold the rigorous ratios there (a
    // free-water element's too: a set fitted at another state, a failed
    // start's, would split the feed by that state's ratios).
    s.Refresh();
    if (!three || freeWater) refit(members);
    if (Has(members, kRole)) fromRoutine(Of(members, kRole));
    // A three-phase element's liquid-liquid locks as the stability rule
    // gives them at this state: they enter the equilibrium relations.
    double lock2 = 0.0;
    if (three) {
      if (Has(members, kLock1)) fromRoutine(Of(members, kLock1));
      if (Has(members, kLock2) && fromRoutine(Of(members, kLock2)))
        lock2 = value(Of(members, kLock2), 0);
      s.Flush();
    }
    const std::vector<int> phaseColumns = phaseColumnsOf(members);
    const std::vector<int> foreign = foreignOf(members, kVapour);
    std::vector<double> zs(nc), ks(nc);
    double total = 0.0;
    bool usable = true;
    for (std::size_t i = 0; i < nc; ++i) {
      zs[i] = std::max(value(z, i), 0.0);
      ks[i] = ratio(y.column[i], xs.column[i], phaseColumns, foreign);
      total += zs[i];
      usable = usable && std::isfinite(ks[i]) && ks[i] > 0.0;
    }
    if (!usable || !(total > 0.0)) continue;
    for (double& zi : zs) zi /= total;
    double v = VapourFraction(zs, ks);
    // A free-water element's vapour alone: liquid 1 the organic liquid's
    // drop (organicDrop), its K-values read anew at each trial X1.
    if (freeWater && v >= 1.0) {
      std::vector<int> trial;
      std::vector<std::pair<int, double>> kept;
      searchColumns(members, three, trial, kept);
      auto ratios = [&](std::vector<double>& k) {
        refit(members);
        return trialRatios(members, three, trial, phaseColumns, foreign, k);
      };
      std::vector<double> settled(nc);
      if (organicDrop(ratios, zs, settled) && VapourFraction(zs, settled) >= 1.0) {
        ks = settled;
      } else {
        for (const auto& [at, was] : kept) {
          s.x[static_cast<std::size_t>(at)] = was;
          s.Touch(at);
        }
      }
      for (int col : trial) known[static_cast<std::size_t>(col)] = 0;
      s.Refresh();
      refit(members);
      if (Has(members, kRole)) fromRoutine(Of(members, kRole));
      s.Flush();
      v = VapourFraction(zs, ks);
    }
    // The phases apart even where one is absent: its fractions are the
    // ones in equilibrium with the present phase, as the relations give
    // them (summing below 1, the rest its phase factor).
    std::vector<double> xi(nc), yi(nc);
    for (std::size_t i = 0; i < nc; ++i) {
      xi[i] = zs[i] / (1.0 + v * (ks[i] - 1.0));
      yi[i] = ks[i] * xi[i];
    }
    if (!three && condition.empty() && !vfFixed) {
      const auto searched = enthalpyLiquid.find(owner);
      settleSplit(
          members, xs, y, zs,
          searched != enthalpyLiquid.end() && searched->second.size() == nc ? searched->second : zs,
          false, 200, ks, v, xi, yi);
    }
    // A local form's K-values hold the liquid's activity at the
    // composition its set was fitted: the set is fitted again at each
    // split's phases (the vapour's too), and the split repeated, until the
    // phases settle.
    if (!three && !chosen && Has(members, kParameterSet) && isOpen(Of(members, kParameterSet)))
      settleSplit(members, xs, y, zs, xi, true, 2000, ks, v, xi, yi);
    if (!three && detail::FlatSplit(zs, ks))
      v = flatFraction(members, owner, condition.empty() ? kNaN : target, zs, v);
    // A three-phase element whose liquid splits: two liquids apart.
    Phases phases;
    if (three && !vfFixed && !freeWater && Has(members, kLiquid1Fraction) &&
        Has(members, kLiquid2Fraction) && Of(members, kLiquid2).index == z.index &&
        liquidsApart(members, true, zs, xi, phases, keyComponents(owner))) {
      // A vapour alone at the dew point a search found: liquid 1 is the
      // liquid nearest to forming, the one whose fractions sum higher, as
      // the search found it.
      auto sum = [](const std::vector<double>& v) {
        return std::accumulate(v.begin(), v.end(), 0.0);
      };
      if (!condition.empty() && !(phases.lf1 + phases.lf2 > 1e-12) &&
          sum(phases.x2) > sum(phases.x1))
        std::swap(phases.x1, phases.x2);
      // Above both dew points, the drops as the relations hold them.
      if (!condition.empty() && target > 1.0) detail::VapourDrops(phases);
      if (!condition.empty())
        detail::HoldTarget(phases, zs, target);
      else
        holdEnthalpy(members, owner, zs, phases);
      setLiquids(members, phases);
      split = true;
      report.splits.push_back(owner + ": " + condition + Name(kVapourFraction) + " " +
                              Short(phases.vf) + ", " + Name(kLiquid2Fraction) + " " +
                              Short(phases.lf2));
      continue;
    }
    for (std::size_t i = 0; i < nc; ++i) {
      set(xs, i, xi[i]);
      set(y, i, yi[i]);
    }
    setFactor(members, kVapourFactor, std::accumulate(yi.begin(), yi.end(), 0.0));
    setFactor(members, three ? kLiquid1Factor : kLiquidFactor,
              std::accumulate(xi.begin(), xi.end(), 0.0));
    set(vf, 0, v);
    const double liquid = 1.0 - value(vf, 0);
    if (Has(members, kLiquidFraction)) set(Of(members, kLiquidFraction), 0, liquid);
    if (three) {
      if (Has(members, kLiquid1Fraction)) set(Of(members, kLiquid1Fraction), 0, liquid);
      if (Has(members, kLiquid2Fraction)) set(Of(members, kLiquid2Fraction), 0, 0.0);
      // The second liquid from its relation y = (1 + LOCK2) K2 x2.
      const Member& x2 = Of(members, kLiquid2);
      if (x2.index == z.index) {
        s.Refresh();
        if (Has(members, kRatio2)) fromRoutine(Of(members, kRatio2));
        if (freeWater) fromRoutine(Of(members, kWaterRatio2));
        s.Flush();
        // The sum of what X2 holds: a free water's other components stand
        // at 0, fixed, whatever a ratio would give them.
        double sum2 = 0.0;
        for (std::size_t i = 0; i < nc; ++i) {
          const double k2 = ratio(y.column[i], x2.column[i], phaseColumns, foreign);
          const double x2i = k2 > 0.0 ? yi[i] / k2 : xi[i] / (1.0 + lock2);
          set(x2, i, x2i);
          sum2 += value(x2, i);
        }
        setFactor(members, kLiquid2Factor, sum2);
      }
    }
    // A local form's set fitted anew at the split, and kept: the local
    // properties (K, enthalpies, densities) then start from it (a
    // free-water element's too, as its own split keeps its set).
    if ((!three || freeWater) && Has(members, kParameterSet) && refit(members)) {
      settle(Of(members, kParameterSet));
      anew(members, kRole, false);
    }
    s.Flush();
    split = true;
    report.splits.push_back(owner + ": " + condition + Name(kVapourFraction) + " " +
                            Short(value(vf, 0)));
  }
}

// The fraction of a split that leaves it free (detail::FlatSplit): the
// one asked (`asked`, a fixed vapour fraction's, NaN where none), else
// the one whose phases, alike, hold the enthalpy a search asked, else
// `v`.
double InitialiseStep::flatFraction(Members& members, const std::string& owner, double asked,
                                    const std::vector<double>& zs, double v) {
  if (asked >= 0.0 && asked <= 1.0) return asked;
  const auto h = enthalpyAsked.find(owner);
  if (h == enthalpyAsked.end()) return v;
  // The phases alike, each at the feed: their enthalpies by their routines.
  int columns[3];
  if (!detail::PhaseEnthalpyColumns(*this, owner, {"HV", "HL"}, columns)) return v;
  for (const Role r : {kVapour, kLiquid})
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
