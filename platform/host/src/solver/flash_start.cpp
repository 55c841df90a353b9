// The flash elements' starts: the members the step reads of each flash
// element, its holder's phases an external-variable element takes, and
// the splits its phases start from.

#include <algorithm>
#include <cmath>
#include <iterator>
#include <map>
#include <numeric>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "solver/flash_members.h"
#include "solver/flash_split.h"
#include "solver/initialise.h"

namespace zebexp {

using namespace flash;
using detail::ExtendedVapourFraction;
using detail::PhaseFractionsFit;
using detail::Resplit;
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

void InitialiseStep::CollectFlashElements() {
  // Only the members the step reads below are kept: the other variables'
  // paths would make the step's tables as large as the problem's.
  for (QZ_Variable* v : problem.Variables()) {
    const MemberPath cut = CutPath(problem.PathOf(v));
    if (cut.owner.empty() ||
        std::none_of(std::begin(kMembers), std::end(kMembers),
                     [&](const MemberRead& read) { return cut.member == read.name; }))
      continue;
    Member& m = owners[cut.owner][cut.member];
    m.index.push_back(cut.index);
    m.variable.push_back(v);
    m.column.push_back(columnOf(v));
  }
  // A user's start values of some of a flash element's phases do not
  // switch its split off: it runs as if they were not given, and the
  // user's values win for the members they name (put back at the end).
  // Where they give every phase's composition, the fractions start from
  // them instead (below). An external-variable element's phases are its
  // holder's (below).
  for (auto& [owner, members] : owners) {
    if (!Has(members, kFeed)) continue;
    const auto holder = owner.rfind('.') == std::string::npos
                            ? owners.end()
                            : owners.find(owner.substr(0, owner.rfind('.')));
    auto memberOf = [&](Role r) -> const Member* {
      if (Has(members, r)) return &Of(members, r);
      if (holder != owners.end() && Has(holder->second, r)) return &Of(holder->second, r);
      return nullptr;
    };
    bool some = false, every = true;
    for (const Role r : kCompositions) {
      const Member* m = memberOf(r);
      if (m == nullptr) continue;
      for (int col : m->column) some = some || (col >= 0 && user[static_cast<std::size_t>(col)]);
      every = every && isKnown(*m) &&
              std::any_of(m->column.begin(), m->column.end(), [](int col) { return col >= 0; });
    }
    if (!some) continue;
    report.givenPhases = true;
    if (every && !ordinary) continue;
    for (const auto* roles : {&kCompositions, &kFractions})
      for (const Role r : *roles) {
        const Member* m = memberOf(r);
        if (m == nullptr) continue;
        for (int col : m->column)
          if (col >= 0 && user[static_cast<std::size_t>(col)] &&
              known[static_cast<std::size_t>(col)]) {
            if (!ordinary) userStarts.emplace_back(col, s.x[static_cast<std::size_t>(col)]);
            known[static_cast<std::size_t>(col)] = 0;
            if (ordinary) user[static_cast<std::size_t>(col)] = 0;
          }
      }
  }
}

// A local form's parameter set (DSID, the output of the routine that fits
// it), fitted anew at the current compositions: true without one.
bool InitialiseStep::refit(Members& members) {
  return !Has(members, kParameterSet) || refresh(Of(members, kParameterSet));
}

// The unknowns of an element's phase compositions, and the columns a
// relation between two of its phases does not hold: the other members
// of the first phase, the phase fractions and the phase factors (a row
// that holds a factor is a sum of the phases' fractions: with a single
// member it reads y = x like a relation of K 1).
std::vector<int> InitialiseStep::phaseColumnsOf(Members& members) {
  std::vector<int> columns;
  for (const Role r : kCompositions)
    if (Has(members, r))
      for (int col : Of(members, r).column) columns.push_back(col);
  return columns;
}

std::vector<int> InitialiseStep::foreignOf(Members& members, Role first) {
  std::vector<int> foreign;
  const auto add = [&](Role r) {
    if (Has(members, r))
      for (int col : Of(members, r).column)
        if (col >= 0) foreign.push_back(col);
  };
  add(first);
  for (const Role r : kFractions) add(r);
  for (const Role r : kFactors) add(r);
  return foreign;
}

// The mass density of a liquid at the current values, as its routines
// give it (RHOML, or the molar density RHOL times MWL).
bool InitialiseStep::massDensity(Members& members, const Density& liquid, double& rho) {
  auto routine = [&](Role r, double& v) {
    if (!Has(members, r) || Of(members, r).column.size() != 1 || Of(members, r).column[0] < 0 ||
        routineRow(Of(members, r).column[0]) < 0 || !anew(members, r, false))
      return false;
    v = s.x[static_cast<std::size_t>(Of(members, r).column[0])];
    return std::isfinite(v) && v > 0.0;
  };
  double molar = 0.0, mw = 0.0;
  if (routine(liquid.mass, rho)) return true;
  if (!routine(liquid.molar, molar) || !routine(liquid.molarMass, mw)) return false;
  rho = molar * mw;
  return true;
}

// The element's rule for telling its two liquids apart: liquid 2 the
// denser, or, where its LIQIDMETHOD is "Key components" with at least one
// key, the one whose key components (KEYCOMPS) sum higher. `keys` the
// index texts of the keys ("(\"BENZENE\")"), empty for the density rule.
std::vector<std::string> InitialiseStep::keyComponents(const std::string& owner) {
  std::vector<std::string> keys;
  auto* method = dynamic_cast<QZ_VarParam*>(problem.Find((owner + ".LIQIDMETHOD").c_str()));
  auto* set = dynamic_cast<QZ_Set*>(problem.Find((owner + ".KEYCOMPS").c_str()));
  if (method == nullptr || set == nullptr || method->CurrentValue().String() == nullptr ||
      YWValue::CompareCI(method->CurrentValue().String(), "Key components") != 0)
    return keys;
  const QZ_SetValue& members = set->Members();
  for (int i = 0; i < members.SetSize(); ++i) {
    const std::string key = members.String(i) != nullptr ? members.String(i) : "";
    if (!key.empty() && key != "0") keys.push_back("(\"" + key + "\")");
  }
  return keys;
}

void InitialiseStep::TakeFromHolders() {
  // An external-variable flash element (a holder's member whose phase
  // variables are references to the holder's) owns its feed, K-values,
  // locks and factors, the holder the phase fractions, compositions, T and
  // P: an element without VF and Y of its own, or without X1 and X2 (two
  // liquids), takes those of its holder (the path before its last member)
  // that it lacks, where the holder has them; a holder's vapour in no
  // equation (a test holder's phases the element does not bind) is not its.
  for (auto& [owner, members] : owners) {
    if (!Has(members, kFeed)) continue;
    const bool noVapour = !Has(members, kVapourFraction) && !Has(members, kVapour);
    const bool noLiquids = !Has(members, kLiquid1) && !Has(members, kLiquid2);
    if (!noVapour && !noLiquids) continue;
    const std::size_t dot = owner.rfind('.');
    if (dot == std::string::npos) continue;
    const auto holder = owners.find(owner.substr(0, dot));
    if (holder == owners.end()) continue;
    const auto& h = holder->second;
    auto has = [&](Role r) { return Has(h, r) && inSystem(h.at(Name(r))); };
    // The vapour's fraction may be one the problem fixes.
    const bool vapour = Has(h, kVapourFraction) && has(kVapour);
    const bool liquids =
        has(kLiquid1) && has(kLiquid2) && has(kLiquid1Fraction) && has(kLiquid2Fraction);
    if (!(noVapour && vapour) && !(noLiquids && liquids)) continue;
    for (const auto& [name, member] : h) {
      const bool isVf = name == Name(kVapourFraction);
      if (!members.count(name) && name != Name(kFeed) &&
          (inSystem(member) || (!isVf && name != Name(kVapour)) || (isVf && vapour)))
        members[name] = member;
    }
  }
}

void InitialiseStep::SplitLiquids() {
  // The free-water elements (X2 the free water, X1 the organic liquid, with
  // or without a vapour) and the liquid-liquid ones (X1 and X2 related by
  // K): their phases start apart as the routines' rules split the feed.
  // Those split here keep their split below, which reads their phases'
  // compositions as known.
  for (auto& [owner, members] : owners) {
    if (!Has(members, kLiquid1) || !Has(members, kLiquid2) || !Has(members, kLiquid1Fraction) ||
        !Has(members, kLiquid2Fraction) || !Has(members, kFeed) || !Has(members, kTemperature) ||
        !Has(members, kPressure))
      continue;
    const Member& z = Of(members, kFeed);
    const Member& x1 = Of(members, kLiquid1);
    const Member& x2 = Of(members, kLiquid2);
    const std::size_t nc = z.index.size();
    const bool vapour = Has(members, kVapourFraction) && Has(members, kVapour);
    // A fixed vapour fraction with T (or P) free: the split is searched for
    // the T (P) that gives it.
    const Member* u = vapour ? freeCondition(members) : nullptr;
    double target = 0.0;
    const bool search = u != nullptr && fixedSplit(members, target);
    if (((!isKnown(Of(members, kTemperature)) || !isKnown(Of(members, kPressure))) && !search) ||
        !isKnown(z) || !isOpen(x1) || x1.index != z.index || x2.index != z.index ||
        !isOpen(Of(members, kLiquid1Fraction)) || !isOpen(Of(members, kLiquid2Fraction)))
      continue;
    if (vapour &&
        ((!isOpen(Of(members, kVapourFraction)) && !search) || !isOpen(Of(members, kVapour))))
      continue;
    std::vector<double> zs(nc);
    double total = 0.0;
    for (std::size_t i = 0; i < nc; ++i) total += zs[i] = std::max(value(z, i), 0.0);
    if (!(total > 0.0)) continue;
    for (double& zi : zs) zi /= total;
    // The free water: the one component whose X2 the equations left open
    // (the others' are 0 by the free-water rule, started in step (1)).
    std::size_t water = nc;
    int open = 0;
    for (std::size_t i = 0; i < nc; ++i)
      if (x2.column[i] >= 0 && !known[static_cast<std::size_t>(x2.column[i])]) {
        water = i;
        ++open;
      }
    auto factor = [&](Role r, double sum) {
      if (Has(members, r)) set(Of(members, r), 0, std::max(0.0, 1.0 - sum));
    };
    // A split that fails leaves the values as they were.
    TrialScope scope(s);
    auto restore = [&] { scope.End(); };
    std::vector<double> x1s(nc, 0.0), x2s(nc, 0.0), ys(nc, 0.0);
    double lf1 = 0.0, lf2 = 0.0, vf = 0.0;
    if (open == 1 && !vapour && Has(members, kWaterRatioLiquid)) {
      // Liquid and free water: the organic liquid holds water x1w = 1 /
      // KLW (the free water's activity), KLW at the organic liquid, by
      // substitution from a dry one.
      const Member& klw = Of(members, kWaterRatioLiquid);
      const double organic = 1.0 - zs[water];
      if (!(organic > 0.0)) continue;
      double x1w = 0.0;
      bool ok = true, dissolves = false;
      for (int pass = 0; pass < 50 && ok; ++pass) {
        for (std::size_t i = 0; i < nc; ++i)
          x1s[i] = i == water ? x1w : (1.0 - x1w) * zs[i] / organic;
        for (std::size_t i = 0; i < nc; ++i) put(x1, i, x1s[i]);
        ok = refit(members) && refresh(klw);
        const double k = value(klw, 0);
        if (!ok) break;
        // Water at an activity coefficient of 1 or below: the liquid takes
        // any amount of it, so it never separates.
        dissolves = !(k > 1.0);
        if (dissolves) break;
        const double next = std::min(1.0 / k, 0.5);
        if (std::fabs(next - x1w) <= 1e-12) break;
        x1w = next;
      }
      if (!ok) {
        restore();
        continue;
      }
      x2s[water] = 1.0;
      lf1 = std::min(organic / (1.0 - x1w), 1.0);
      lf2 = 1.0 - lf1;
      if (dissolves || !(organic / (1.0 - x1w) < 1.0)) {
        // The liquid holds all the water (less than it could): one liquid,
        // the feed, and the free water incipient, x2w = KLW x1w.
        lf1 = 1.0;
        lf2 = 0.0;
        x1s = zs;
        for (std::size_t i = 0; i < nc; ++i) put(x1, i, x1s[i]);
        if (!refit(members) || !refresh(klw) || !(value(klw, 0) > 0.0)) {
          restore();
          continue;
        }
        x2s[water] = std::min(1.0, value(klw, 0) * zs[water]);
      }
      for (std::size_t i = 0; i < nc; ++i) {
        set(x1, i, x1s[i]);
        set(x2, i, x2s[i]);
      }
      settle(klw);
      // A local form's set, fitted at the split, kept: its properties
      // (enthalpies, densities) start from it, as a split's do.
      anew(members, kParameterSet, true);
      factor(kLiquid1Factor, 1.0);
      factor(kLiquid2Factor, x2s[water]);
      set(Of(members, kLiquid1Fraction), 0, lf1);
      set(Of(members, kLiquid2Fraction), 0, lf2);
      split = true;
      scope.Keep();
      report.splits.push_back(owner + ": " + Name(kLiquid2Fraction) + " " + Short(lf2));
      splitApart.insert(owner);
      continue;
    }
    if (open == 1 && vapour && Has(members, kRatio1) && Has(members, kWaterRatio1) &&
        Has(members, kWaterRatio2)) {
      // Vapour, organic liquid and free water: the vapour holds water at
      // y_w = K2W (over free water), the organic liquid x1w = K2W / K1W;
      // the organics split between them by Rachford-Rice on the dry
      // basis, K'_i = K1_i (1 - x1w) / (1 - K2W); the K-values anew at
      // each split until it settles.
      const Member& y = Of(members, kVapour);
      const Member& k1 = Of(members, kRatio1);
      const Member& k1w = Of(members, kWaterRatio1);
      const Member& k2w = Of(members, kWaterRatio2);
      if (y.index != z.index) continue;
      const double organic = 1.0 - zs[water];
      if (!(organic > 0.0)) continue;
      double x1w = 0.0, kw = 0.0, psi = 0.5;
      // Whether the organic liquid's water is held below K2W / K1W at the
      // split's end (an organic liquid that would take more than half
      // water): no split with free water then holds.
      bool capped = false;
      std::vector<double> xi(nc, 0.0);
      // The split at the current T and P, from the dry feed each time, in
      // at most `passes`.
      auto splitHere = [&](int passes) {
        x1w = 0.0;
        kw = 0.0;
        capped = false;
        psi = 0.5;
        for (std::size_t i = 0; i < nc; ++i) xi[i] = i == water ? 0.0 : zs[i] / organic;
        for (std::size_t i = 0; i < nc; ++i) ys[i] = zs[i];
        bool ok = true;
        for (int pass = 0; pass < passes && ok; ++pass) {
          for (std::size_t i = 0; i < nc; ++i) {
            x1s[i] = i == water ? x1w : (1.0 - x1w) * xi[i];
            put(x1, i, x1s[i]);
            put(y, i, ys[i]);
          }
          ok = refit(members) && refresh(k1) && refresh(k1w) && refresh(k2w);
          kw = value(k2w, 0);
          const double kx = value(k1w, 0);
          if (!ok || !(kw > 0.0 && kw < 1.0) || !(kx > 0.0)) {
            ok = false;
            break;
          }
          const double nextX1w = std::min(kw / kx, 0.5);
          capped = nextX1w < kw / kx;
          std::vector<double> zo, ko;
          for (std::size_t i = 0; i < nc; ++i)
            if (i != water) {
              zo.push_back(zs[i] / organic);
              ko.push_back(value(k1, i) * (1.0 - nextX1w) / (1.0 - kw));
            }
          for (double k : ko) ok = ok && std::isfinite(k) && k > 0.0;
          if (!ok) break;
          const double next = VapourFraction(zo, ko);
          double change = std::fabs(next - psi) + std::fabs(nextX1w - x1w);
          psi = next;
          x1w = nextX1w;
          for (std::size_t i = 0, j = 0; i < nc; ++i) {
            if (i == water) continue;
            const double old = xi[i];
            xi[i] = zo[j] / (1.0 + psi * (ko[j] - 1.0));
            change += std::fabs(xi[i] - old);
            ys[i] = value(k1, i) * (1.0 - x1w) * xi[i];
            ++j;
          }
          ys[water] = kw;
          if (change <= 1e-12) break;
        }
        return ok;
      };
      bool ok = true, wet = true;
      std::string condition;
      if (search) {
        // The extended vapour fraction VF - VFACTOR (the organic liquid
        // present, the free water present) of each trial's split.
        const bool byT = u == &Of(members, kTemperature);
        ok = searchCondition(*u, byT, target, byT ? 10.0 : std::log(2.0),
                             [&](double& e) {
                               if (!splitHere(50)) return false;
                               e = psi * organic / (1.0 - kw) -
                                   std::max(0.0, 1.0 - std::accumulate(ys.begin(), ys.end(), 0.0));
                               return true;
                             }) &&
             splitHere(50);
        const std::size_t col = static_cast<std::size_t>(u->column[0]);
        if (ok) condition = conditionText(byT, s.x[col]);
      } else if (!splitHere(1000) || capped || !(value(k1w, 0) > value(k2w, 0))) {
        // No free water at this T and P (water boils, K2W >= 1), or none
        // ever (the organic liquid takes water in any amount, its activity
        // coefficient K1W / K2W at most 1), or none beside an organic
        // liquid that settles with more than half water (its water held
        // at a half, the water's relations do not hold there): the split
        // below without it, from the feed. Where free water gives way to
        // a liquid rich in water, the organic liquid beside free water
        // ceases to be: short of that the substitution settles slowly,
        // past it the liquid's water climbs pass after pass to the cap; a
        // thousand passes tell the two apart to within a thousandth of a
        // kelvin (the search above keeps fifty a trial).
        wet = false;
        x1s = zs;
        ys = zs;
      }
      if (!ok) {
        restore();
        continue;
      }
      if (search) {
        // One organic boils off whole at one T (P), where the vapour
        // fraction jumps past the one asked for: the split there takes it.
        const double want = target * (1.0 - kw) / organic;
        if (want >= 0.0 && want <= 1.0 && std::fabs(psi * organic / (1.0 - kw) - target) > 1e-9)
          psi = want;
      }
      if (wet) {
        for (std::size_t i = 0; i < nc; ++i) x1s[i] = i == water ? x1w : (1.0 - x1w) * xi[i];
        x2s[water] = 1.0;
        vf = psi * organic / (1.0 - kw);
        lf1 = (1.0 - psi) * organic / (1.0 - x1w);
        lf2 = std::max(0.0, 1.0 - vf - lf1);
      }
      if (!search && (!wet || vf + lf1 > 1.0 + 1e-12)) {
        // Too little water for free water: the vapour and the organic
        // liquid alone, the water's K over the liquid K1W, by Rachford-Rice
        // on the whole feed, the K-values anew at each split's liquid
        // (normalised) until it settles; the free water incipient, x2w =
        // y_w / K2W, its factor what it lacks of 1. From the feed as the
        // liquid, as the two-phase flash starts (not from a wet split's
        // organic liquid, whose K-values may send the whole feed to the
        // vapour where a liquid rich in water stands).
        bool ok = true;
        double v = 0.5;
        std::vector<double> ks(nc, 1.0);
        x1s = zs;
        ys = zs;
        for (int pass = 0; pass < 100 && ok; ++pass) {
          const double sum = std::accumulate(x1s.begin(), x1s.end(), 0.0);
          for (std::size_t i = 0; i < nc; ++i) {
            put(x1, i, sum > 0.0 ? x1s[i] / sum : zs[i]);
            put(y, i, ys[i]);
          }
          ok = refit(members) && refresh(k1) && refresh(k1w) && refresh(k2w);
          for (std::size_t i = 0; i < nc && ok; ++i) {
            ks[i] = i == water ? value(k1w, 0) : value(k1, i);
            ok = std::isfinite(ks[i]) && ks[i] > 0.0;
          }
          if (!ok) break;
          if (Resplit(zs, ks, v, x1s, ys, true) <= 1e-12) break;
        }
        kw = value(k2w, 0);
        if (!ok || !(kw > 0.0)) {
          restore();
          continue;
        }
        x2s[water] = ys[water] / kw;
        vf = v;
        lf1 = 1.0 - v;
        lf2 = 0.0;
      }
      if (search && !(vf <= 1.0 && lf1 + vf <= 1.0)) {
        // The fraction asked for leaves no free water: not this split's.
        restore();
        continue;
      }
      if (search) set(*u, 0, value(*u, 0));
      for (std::size_t i = 0; i < nc; ++i) {
        set(x1, i, x1s[i]);
        set(x2, i, x2s[i]);
        set(y, i, ys[i]);
      }
      settle(k1);
      settle(k1w);
      settle(k2w);
      anew(members, kParameterSet, true);  // as the liquid's split above
      factor(kVapourFactor, std::accumulate(ys.begin(), ys.end(), 0.0));
      factor(kLiquid1Factor, std::accumulate(x1s.begin(), x1s.end(), 0.0));
      factor(kLiquid2Factor, x2s[water]);
      set(Of(members, kVapourFraction), 0, vf);
      set(Of(members, kLiquid1Fraction), 0, lf1);
      set(Of(members, kLiquid2Fraction), 0, lf2);
      split = true;
      scope.Keep();
      report.splits.push_back(owner + ": " + condition + Name(kVapourFraction) + " " + Short(vf) +
                              ", " + Name(kLiquid2Fraction) + " " + Short(lf2));
      splitApart.insert(owner);
      continue;
    }
    // The liquid-liquid split below keeps what it sets (its trials put
    // their own values back).
    scope.Keep();
    if (!vapour && Has(members, kRatio) && isOpen(x2)) {
      // Two liquids related by X2 = K X1 (locks 0): Rachford-Rice with
      // liquid 2 in the vapour's place, K from its equation or routine.
      const Member& k = Of(members, kRatio);
      if (k.index != z.index) continue;
      Phases phases;
      if (liquidsApart(members, false, zs, zs, phases, keyComponents(owner))) {
        setLiquids(members, phases);
        split = true;
        report.splits.push_back(owner + ": " + Name(kLiquid2Fraction) + " " + Short(phases.lf2));
        splitApart.insert(owner);
        continue;
      }
      if (!isKnown(k)) {
        s.Refresh();
        refit(members);
        fromRoutine(k);
        s.Flush();
      }
      std::vector<double> ks(nc);
      bool usable = isKnown(k);
      for (std::size_t i = 0; i < nc && usable; ++i) {
        ks[i] = value(k, i);
        usable = std::isfinite(ks[i]) && ks[i] > 0.0;
      }
      if (!usable) continue;
      const double l2 = VapourFraction(zs, ks);
      for (std::size_t i = 0; i < nc; ++i) {
        x1s[i] = zs[i] / (1.0 + l2 * (ks[i] - 1.0));
        x2s[i] = ks[i] * x1s[i];
        set(x1, i, x1s[i]);
        set(x2, i, x2s[i]);
      }
      factor(kLiquid1Factor, std::accumulate(x1s.begin(), x1s.end(), 0.0));
      factor(kLiquid2Factor, std::accumulate(x2s.begin(), x2s.end(), 0.0));
      set(Of(members, kLiquid1Fraction), 0, 1.0 - l2);
      set(Of(members, kLiquid2Fraction), 0, l2);
      anew(members, kParameterSet, true);  // as the split above
      split = true;
      report.splits.push_back(owner + ": " + Name(kLiquid2Fraction) + " " + Short(l2));
      splitApart.insert(owner);
    }
  }
}

void InitialiseStep::SplitPhases() {
  for (auto& [owner, members] : owners) {
    const bool three = Has(members, kLiquid1) && Has(members, kLiquid2) && Has(members, kRatio1);
    const Role xRole = three ? kLiquid1 : kLiquid;
    const Role kRole = three ? kRatio1 : kRatio;
    // The feed: Z, or ZF where the element names it so.
    const Role zRole = Has(members, kFeed) ? kFeed : kFeedNamedZF;
    if (!Has(members, kVapourFraction) || !Has(members, kVapour) || !Has(members, zRole) ||
        !Has(members, xRole) || !Has(members, kTemperature) || !Has(members, kPressure))
      continue;
    const Member& vf = Of(members, kVapourFraction);
    const Member& y = Of(members, kVapour);
    const Member& z = Of(members, zRole);
    const Member& xs = Of(members, xRole);
    const std::size_t nc = z.index.size();
    // A fixed vapour fraction with T (or P) free: T (P) starts where the
    // split at the routines' K-values holds it.
    std::string condition;
    double target = 0.0;
    const Member* u = freeCondition(members);
    if (u != nullptr && isKnown(z) && y.index == z.index && xs.index == z.index && isOpen(y) &&
        isOpen(xs) && fixedSplit(members, target)) {
      const bool byT = u == &Of(members, kTemperature);
      std::vector<double> zs(nc), ks(nc);
      double total = 0.0;
      for (std::size_t i = 0; i < nc; ++i) total += zs[i] = std::max(value(z, i), 0.0);
      for (double& zi : zs) zi /= total;
      std::vector<int> phaseColumns = phaseColumnsOf(members), trialColumns;
      const std::vector<int> foreign = foreignOf(members, kVapour);
      // The K-values and locks each trial gives anew, and what a failed
      // search puts back.
      std::vector<std::pair<int, double>> before;
      for (const Role r : {kRole, kLock1, kLock2, kTemperature, kPressure, xRole, kVapour}) {
        const bool trial = r == kRole || r == kLock1 || r == kLock2;
        if (Has(members, r))
          for (int col : Of(members, r).column) {
            if (col < 0 || known[static_cast<std::size_t>(col)]) continue;
            before.emplace_back(col, s.x[static_cast<std::size_t>(col)]);
            if (trial) trialColumns.push_back(col);
          }
      }
      auto kValues = [&] {
        for (int col : trialColumns) known[static_cast<std::size_t>(col)] = 0;
        s.Refresh();
        if (Has(members, kRole)) fromRoutine(Of(members, kRole));
        if (three && Has(members, kLock1)) fromRoutine(Of(members, kLock1));
        if (three && Has(members, kLock2)) fromRoutine(Of(members, kLock2));
        bool usable = true;
        for (std::size_t i = 0; i < nc && usable; ++i) {
          ks[i] = ratio(y.column[i], xs.column[i], phaseColumns, foreign);
          usable = std::isfinite(ks[i]) && ks[i] > 0.0;
        }
        return usable;
      };
      auto extended = [&](double& e) {
        if (!kValues()) return false;
        e = ExtendedVapourFraction(zs, ks);
        return true;
      };
      // K-values that follow the liquid's composition: the phases start
      // at each root's split and the search runs again until T (P)
      // settles.
      const std::size_t col = static_cast<std::size_t>(u->column[0]);
      bool found = total > 0.0;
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
        if (pass > 0 && std::fabs(s.x[col] - from) <= 1e-10 * std::max(1.0, std::fabs(from))) break;
      }
      for (int col : trialColumns) known[static_cast<std::size_t>(col)] = 0;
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
    // current values, so that they hold the rigorous ratios there.
    s.Refresh();
    if (!three) refit(members);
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
    // The phases apart even where one is absent: its fractions are the
    // ones in equilibrium with the present phase, as the relations give
    // them (summing below 1, the rest its phase factor).
    std::vector<double> xi(nc), yi(nc);
    for (std::size_t i = 0; i < nc; ++i) {
      xi[i] = zs[i] / (1.0 + v * (ks[i] - 1.0));
      yi[i] = ks[i] * xi[i];
    }
    if (!three && condition.empty() && !vfFixed)
      settleSplit(members, xs, y, zs, zs, false, 200, ks, v, xi, yi);
    // A local form's K-values hold the liquid's activity at the
    // composition its set was fitted: the set is fitted again at each
    // split's phases (the vapour's too), and the split repeated, until the
    // phases settle.
    if (!three && Has(members, kParameterSet) && isOpen(Of(members, kParameterSet)))
      settleSplit(members, xs, y, zs, xi, true, 2000, ks, v, xi, yi);
    // A three-phase element whose liquid splits: two liquids apart.
    Phases phases;
    if (three && condition.empty() && !vfFixed && Has(members, kLiquid1Fraction) &&
        Has(members, kLiquid2Fraction) && Of(members, kLiquid2).index == z.index &&
        liquidsApart(members, true, zs, xi, phases, keyComponents(owner))) {
      setLiquids(members, phases);
      split = true;
      report.splits.push_back(owner + ": " + Name(kVapourFraction) + " " + Short(phases.vf) + ", " +
                              Name(kLiquid2Fraction) + " " + Short(phases.lf2));
      continue;
    }
    for (std::size_t i = 0; i < nc; ++i) {
      set(xs, i, xi[i]);
      set(y, i, yi[i]);
    }
    // An absent phase's factor: what its fractions lack of 1.
    auto factor = [&](Role r, double sum) {
      if (Has(members, r)) set(Of(members, r), 0, std::max(0.0, 1.0 - sum));
    };
    factor(kVapourFactor, std::accumulate(yi.begin(), yi.end(), 0.0));
    factor(three ? kLiquid1Factor : kLiquidFactor, std::accumulate(xi.begin(), xi.end(), 0.0));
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
        s.Flush();
        double sum2 = 0.0;
        for (std::size_t i = 0; i < nc; ++i) {
          const double k2 = ratio(y.column[i], x2.column[i], phaseColumns, foreign);
          const double x2i = k2 > 0.0 ? yi[i] / k2 : xi[i] / (1.0 + lock2);
          set(x2, i, x2i);
          sum2 += x2i;
        }
        factor(kLiquid2Factor, sum2);
      }
    }
    // A local form's set fitted anew at the split, and kept: the local
    // properties (K, enthalpies, densities) then start from it.
    if (!three && Has(members, kParameterSet) && refit(members)) {
      settle(Of(members, kParameterSet));
      anew(members, kRole, false);
    }
    s.Flush();
    split = true;
    report.splits.push_back(owner + ": " + condition + Name(kVapourFraction) + " " +
                            Short(value(vf, 0)));
  }
}

// A SmoothEquation element holds each phase's fraction f and factor F at
// f + F = sqrt((F - f)^2 + tol), that is f F = tol / 4 with both positive,
// where the split leaves one of them 0 (both, where a phase is about to
// form); from there the relation has no solution along either alone, and
// the Newton step is clipped at the bound. Each phase's fraction moves
// along d = f - F, what the split found (the phase's amount, or how far it
// is from forming), to where the relation holds, f = (d + sqrt(d^2 +
// tol)) / 2; the fractions then shrink together to sum to 1 again, and
// each factor is tol / 4 over its fraction. Members the user gave stay.
void InitialiseStep::SmoothedStarts() {
  const Role pairs[][2] = {{kVapourFraction, kVapourFactor},
                           {kLiquidFraction, kLiquidFactor},
                           {kLiquid1Fraction, kLiquid1Factor},
                           {kLiquid2Fraction, kLiquid2Factor}};
  detail::SmoothingTolerances tolerances(problem);
  for (auto& [owner, members] : owners) {
    const double tol = tolerances.Of(owner);
    if (tol == 0.0) continue;
    const auto open = [&](const Member& m) {
      return m.column.size() == 1 && m.column[0] >= 0 &&
             !given[static_cast<std::size_t>(m.column[0])];
    };
    const auto write = [&](const Member& m, double v) {
      const int col = m.column[0];
      s.x[static_cast<std::size_t>(col)] = v;
      known[static_cast<std::size_t>(col)] = 1;
      s.Touch(col);
    };
    std::vector<const Member*> fractions, factors;
    std::vector<double> moved;
    bool allOpen = true;
    for (const auto& pair : pairs) {
      if (!Has(members, pair[0]) || !Has(members, pair[1])) continue;
      const Member& f = Of(members, pair[0]);
      const Member& F = Of(members, pair[1]);
      if (f.column.size() != 1 || F.column.size() != 1) continue;
      const double fraction = value(f, 0), factor = value(F, 0);
      if (!std::isfinite(fraction) || !std::isfinite(factor)) continue;
      const double d = fraction - factor;
      fractions.push_back(&f);
      factors.push_back(&F);
      moved.push_back(open(f) ? 0.5 * (d + std::sqrt(d * d + tol)) : fraction);
      allOpen = allOpen && open(f);
    }
    const double sum = std::accumulate(moved.begin(), moved.end(), 0.0);
    for (std::size_t p = 0; p < moved.size(); ++p) {
      const double f = allOpen && sum > 0.0 ? moved[p] / sum : moved[p];
      if (open(*fractions[p])) write(*fractions[p], f);
      if (open(*factors[p]) && f > 0.0) write(*factors[p], 0.25 * tol / f);
    }
  }
  s.Flush();
}

// A local parameter set's routine refits the set at every call; with its
// element's damping on, each fit blends the set's slopes with the last
// one's, so that a call repeated at the same values is not the same set.
// Only the sets of elements whose PROPDAMPING is "Off" are marked.
void InitialiseStep::MarkUndampedSets() {
  undampedSet.assign(static_cast<std::size_t>(c.n), 0);
  undampedFit.assign(c.calls.size(), 0);
  for (auto& [owner, members] : owners) {
    if (!Has(members, kParameterSet)) continue;
    auto* damping = dynamic_cast<QZ_VarParam*>(problem.Find((owner + ".PROPDAMPING").c_str()));
    if (damping == nullptr || damping->CurrentValue().String() == nullptr ||
        YWValue::CompareCI(damping->CurrentValue().String(), "Off") != 0)
      continue;
    for (int col : Of(members, kParameterSet).column) {
      if (col < 0) continue;
      undampedSet[static_cast<std::size_t>(col)] = 1;
      const int r = routineRow(col);
      const int id = r < 0 ? -1 : s.current[static_cast<std::size_t>(r)];
      const int call = id < 0 ? -1 : c.equations[static_cast<std::size_t>(id)].Call();
      if (call >= 0) undampedFit[static_cast<std::size_t>(call)] = 1;
    }
  }
}

bool InitialiseStep::StartFlashElements() {
  TakeFromHolders();
  MarkUndampedSets();
  given = known;
  SplitLiquids();
  s.Flush();
  SplitPhases();
  SmoothedStarts();
  for (const auto& [col, v] : userStarts) {
    s.x[static_cast<std::size_t>(col)] = v;
    known[static_cast<std::size_t>(col)] = 1;
    s.Touch(col);
  }
  return split || !userStarts.empty();
}

}  // namespace zebexp
