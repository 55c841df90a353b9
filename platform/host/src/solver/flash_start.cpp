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

void InitialiseStep::setFactor(Members& members, Role r, double sum) {
  if (Has(members, r)) set(Of(members, r), 0, std::max(0.0, 1.0 - sum));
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
