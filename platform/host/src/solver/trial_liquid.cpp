// The initialisation's trial-liquid walk: two liquids apart where an
// element's liquid splits (the tangent-plane test's trial liquid, and each
// pure component beside the rest, settled by substitution), the split of a
// vapour and one liquid whose K-values follow the liquid's activity, and an
// element's phases set from a split.

#include <algorithm>
#include <cmath>
#include <numeric>
#include <string>
#include <utility>
#include <vector>

#include "solver/flash_members.h"
#include "solver/flash_split.h"
#include "solver/initialise.h"

namespace zebexp {

using namespace flash;
using detail::LogActivity;
using detail::PhaseAmounts;
using detail::TrialLiquid;
using detail::VapourFraction;

namespace {

// A vector's entries cut at 0 and over their sum (all 0 where none is
// positive).
std::vector<double> Normalised(std::vector<double> v) {
  double sum = 0.0;
  for (double& vi : v) sum += vi = std::max(vi, 0.0);
  for (double& vi : v) vi = sum > 0.0 ? vi / sum : 0.0;
  return v;
}

// The phases by role, with their factors: the vapour, liquid 1, liquid 2.
constexpr Role kPhaseRoles[] = {kVapour, kLiquid1, kLiquid2};
constexpr Role kFactorRoles[] = {kVapourFactor, kLiquid1Factor, kLiquid2Factor};

// Phase p's composition in `phases` (in kPhaseRoles' order).
const std::vector<double>& CompositionOf(const Phases& phases, int p) {
  return p == 0 ? phases.y : p == 1 ? phases.x1 : phases.x2;
}

}  // namespace

// One walk of liquidsApart: the element's liquids (and vapour) by member,
// what its relations read besides them, and the starts of its splits.
struct InitialiseStep::LiquidPair {
  LiquidPair(InitialiseStep& step, Members& m, bool withVapour, const std::vector<double>& feed,
             const Member& liquid1, const Member& liquid2, const Member& other)
      : members(m),
        vapour(withVapour),
        zs(feed),
        nc(feed.size()),
        x1m(liquid1),
        x2m(liquid2),
        ym(other),
        phaseColumns(step.phaseColumnsOf(m)),
        foreign(step.foreignOf(m, withVapour ? kVapour : kLiquid2)),
        ones(nc, 1.0) {}

  Members& members;
  const bool vapour;
  const std::vector<double>& zs;
  const std::size_t nc;
  const Member& x1m;
  const Member& x2m;
  const Member& ym;  // the vapour, or liquid 2 without one
  const std::vector<int> phaseColumns;
  const std::vector<int> foreign;
  const std::vector<double> ones;
  // Each split's start: its liquid 1 and liquid 2.
  std::vector<std::pair<std::vector<double>, std::vector<double>>> starts;
};

// One split from liquids a and b, settled by substitution: the phases'
// amounts and fractions, the liquids' normalised compositions and the
// Gibbs energy.
struct InitialiseStep::LiquidSplit {
  Phases phases;
  std::vector<double> amounts, a, b;
  double gibbs = 0.0;
};

// Two liquids apart where the element's liquid splits. `vapour`: an
// element whose vapour relation y = K x1 gives K at any liquid, `liquid`
// the liquid of its two-phase split; else two liquids related by X2 = K
// X1, K at X1 with X2 held at the feed, `liquid` the feed. The liquid's
// tangent-plane test reads ln gamma as ln K (the rest of K, p_sat / P or
// the other liquid's gamma, a constant of each component); from its
// trial liquid, the phases follow the split at the K-values of each
// liquid by substitution until they settle. With a vapour, the split
// starts as well from each pure component as the second liquid (the
// rest of the feed the first, water's start first), and the one of
// least Gibbs energy, sum_i z_i ln f_i (f_i = y_i, the vapour's
// fraction or K_i x_i of a liquid), stands: a vapour beside one liquid
// (the liquid 1, the other's incipient fractions liquid 2's), or a vapour
// alone (both liquids incipient), stands too where the liquids are apart;
// where no split holds them apart, a vapour beside the one liquid (or
// alone) whose liquids coincide stands, liquid 2 at liquid 1's fractions.
// Of two liquids present, liquid 2 is the denser or the richer in the key
// components (keyComponents), as the procedure basis tells them apart.
// False where the liquid is stable, the split leaves one liquid (alike
// with the other) without a vapour, or a relation fails; the values are
// as they were in any case.
bool InitialiseStep::liquidsApart(Members& members, bool vapour, const std::vector<double>& zs,
                                  const std::vector<double>& liquid, Phases& out,
                                  const std::vector<std::string>& keys) {
  const std::size_t nc = zs.size();
  const Member& x1m = Of(members, kLiquid1);
  const Member& x2m = Of(members, kLiquid2);
  const Member& ym = vapour ? Of(members, kVapour) : x2m;
  if (x1m.index.size() != nc || x2m.index.size() != nc || ym.index.size() != nc) return false;
  LiquidPair w(*this, members, vapour, zs, x1m, x2m, ym);
  TrialScope scope(s);
  liquidStarts(w, liquid);
  LiquidSplit best;
  const bool found = leastGibbsSplit(w, best);
  if (found) labelLiquids(w, best, keys, out);
  scope.End();
  return found;
}

// The ratios y_i / x_i (x2_i / x1_i) the relations hold with liquid 1
// at a (and liquid 2 at b), the vapour at 0, the locks at 0.
bool InitialiseStep::liquidRatios(LiquidPair& w, const std::vector<double>& a,
                                  const std::vector<double>& b, std::vector<double>& k) {
  for (std::size_t i = 0; i < w.nc; ++i) {
    trial(w.x1m, i, std::max(a[i], 1e-12));
    trial(w.ym, i, w.vapour ? 0.0 : std::max(b[i], 1e-12));
  }
  for (const Role lock : {kLock1, kLock2})
    if (Has(w.members, lock) && Of(w.members, lock).column.size() == 1)
      trial(Of(w.members, lock), 0, 0.0);
  if (!anew(w.members, kParameterSet, false) || !anew(w.members, kRatio, false)) return false;
  k.assign(w.nc, 0.0);
  for (std::size_t i = 0; i < w.nc; ++i) {
    k[i] = ratio(w.ym.column[i], w.x1m.column[i], w.phaseColumns, w.foreign);
    if (!(std::isfinite(k[i]) && k[i] > 0.0)) return false;
  }
  return true;
}

// One split from liquids a and b, settled by substitution. An absent
// liquid near its stability limit settles slowly (each pass takes a few
// per cent off its error), so the passes run up to 2000, as the
// three-phase routine's do: one stopped short leaves a residual Newton
// may not remove where a local form's K-values hold the composition
// between fits.
bool InitialiseStep::settleLiquids(LiquidPair& w, std::vector<double> a, std::vector<double> b,
                                   LiquidSplit& out) {
  const std::size_t nc = w.nc;
  std::vector<double> amounts;
  // The phases' e (1, then each liquid's K, or liquid 2's 1 / K), and
  // what each holds: sized once, the passes write them anew.
  std::vector<std::vector<double>> e(w.vapour ? 3 : 2, w.ones);
  std::vector<std::vector<double>> held(e.size(), std::vector<double>(nc));
  bool ok = true;
  for (int pass = 0; pass < 2000 && ok; ++pass) {
    ok = liquidRatios(w, a, b, e[1]) && (!w.vapour || liquidRatios(w, b, a, e[2]));
    if (!ok) break;
    if (!w.vapour)
      for (double& v : e[1]) v = 1.0 / v;
    amounts = PhaseAmounts(w.zs, e);
    ok = !amounts.empty();
    if (!ok) break;
    // Phase p holds f_i / e_pi, f_i = z_i / sum_p amounts_p / e_pi.
    out.gibbs = 0.0;
    for (std::size_t i = 0; i < nc; ++i) {
      double sum = 0.0;
      for (std::size_t p = 0; p < e.size(); ++p) sum += amounts[p] / e[p][i];
      for (std::size_t p = 0; p < e.size(); ++p) held[p][i] = w.zs[i] / sum / e[p][i];
      if (w.zs[i] > 0.0) out.gibbs += w.zs[i] * std::log(w.zs[i] / sum);
    }
    out.phases.y = w.vapour ? held[0] : std::vector<double>();
    out.phases.x1 = held[w.vapour ? 1 : 0];
    out.phases.x2 = held[w.vapour ? 2 : 1];
    const std::vector<double> na = Normalised(out.phases.x1), nb = Normalised(out.phases.x2);
    double change = 0.0;
    for (std::size_t i = 0; i < nc; ++i)
      change = std::max({change, std::fabs(na[i] - a[i]), std::fabs(nb[i] - b[i])});
    a = na;
    b = nb;
    if (change <= 1e-12) break;
  }
  out.amounts = amounts;
  out.a = a;
  out.b = b;
  return ok && std::isfinite(out.gibbs);
}

// The starts: the trial liquid of the tangent-plane test beside the
// liquid; with a vapour, each pure component beside the rest.
void InitialiseStep::liquidStarts(LiquidPair& w, const std::vector<double>& liquid) {
  const std::size_t nc = w.nc;
  const std::vector<double> a0 = Normalised(liquid);
  std::vector<double> b0;
  const LogActivity lnGamma = [&](const std::vector<double>& x, std::vector<double>& lng) {
    if (!liquidRatios(w, x, a0, lng)) return false;
    for (double& v : lng) v = std::log(v);
    return true;
  };
  if (TrialLiquid(a0, lnGamma, b0)) w.starts.emplace_back(a0, b0);
  if (!w.vapour || nc <= 1) return;
  std::vector<std::size_t> order(nc);
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_partition(order.begin(), order.end(),
                        [&](std::size_t i) { return w.x1m.index[i] == "(\"WATER\")"; });
  for (std::size_t k : order) {
    std::vector<double> rest = w.zs, pure(nc, 0.0);
    rest[k] = 0.0;
    pure[k] = 1.0;
    if (!(w.zs[k] > 0.0) || !(std::accumulate(rest.begin(), rest.end(), 0.0) > 0.0)) continue;
    w.starts.emplace_back(Normalised(rest), pure);
  }
}

// The lowest Gibbs energy's split whose liquids stand apart (a vapour
// alone or beside one liquid with a vapour only); at a tie the first.
// Where every start ends in liquids that coincide (a vapour beside the
// one liquid that does not split, or a vapour alone whose incipient
// liquids are the one liquid it is nearest to forming), that split
// stands, the one liquid as liquid 1 and liquid 2 incipient at its
// fractions: the liquids' relations then hold at the start, where the
// fallback's K-values, taken at the liquids' earlier values, would not.
bool InitialiseStep::leastGibbsSplit(LiquidPair& w, LiquidSplit& best) {
  const std::size_t nc = w.nc;
  LiquidSplit alone;
  bool found = false, aloneFound = false;
  const std::size_t l1 = w.vapour ? 1 : 0;
  for (const auto& [a, b] : w.starts) {
    LiquidSplit split;
    if (!settleLiquids(w, a, b, split)) continue;
    double apart = 0.0;
    for (std::size_t i = 0; i < nc; ++i)
      apart = std::max(apart, std::fabs(split.a[i] - split.b[i]));
    const bool one = split.amounts[l1] > 1e-12, two = split.amounts[l1 + 1] > 1e-12;
    if (w.vapour && !(apart > 1e-6) && !aloneFound) {
      alone = split;
      alone.amounts[l1] += alone.amounts[l1 + 1];
      alone.amounts[l1 + 1] = 0.0;
      alone.phases.x2 = alone.phases.x1;
      aloneFound = true;
    }
    if (!(apart > 1e-6) || (!w.vapour && !(one && two))) continue;
    if (!found || split.gibbs < best.gibbs - 1e-10 * std::max(1.0, std::fabs(best.gibbs))) {
      best = split;
      found = true;
    }
  }
  if (!found && aloneFound) {
    best = alone;
    found = true;
  }
  return found;
}

// `out` the split's phases, its liquids labelled: the one present is
// liquid 1; of two present, liquid 2 is the richer in the key components
// or, without keys, the denser.
void InitialiseStep::labelLiquids(LiquidPair& w, const LiquidSplit& best,
                                  const std::vector<std::string>& keys, Phases& out) {
  const std::size_t nc = w.nc;
  const std::size_t l1 = w.vapour ? 1 : 0;
  out = best.phases;
  out.vf = w.vapour ? best.amounts[0] : 0.0;
  out.lf1 = best.amounts[l1];
  out.lf2 = best.amounts[l1 + 1];
  const bool one = out.lf1 > 1e-12, two = out.lf2 > 1e-12;
  bool swap = false;
  if (one != two) {
    // The liquid present is liquid 1.
    swap = two;
  } else if (one && !keys.empty()) {
    double sa = 0.0, sb = 0.0;
    for (std::size_t i = 0; i < nc; ++i)
      if (std::find(keys.begin(), keys.end(), w.x1m.index[i]) != keys.end()) {
        sa += best.a[i];
        sb += best.b[i];
      }
    swap = sa > sb;
  } else if (one) {
    for (std::size_t i = 0; i < nc; ++i) {
      trial(w.x1m, i, best.a[i]);
      trial(w.x2m, i, best.b[i]);
    }
    double rho1 = 0.0, rho2 = 0.0;
    swap = massDensity(w.members, kDensity1, rho1) && massDensity(w.members, kDensity2, rho2) &&
           rho1 > rho2;
  }
  if (swap) {
    std::swap(out.x1, out.x2);
    std::swap(out.lf1, out.lf2);
  }
}

// The split of a vapour and one liquid whose K-values follow the liquid's
// activity, settled as the two-phase flash routine settles its own: the
// liquid at `liquid` first (the feed), then the split's liquid (a vapour's
// first drop) at each pass, its K-values anew there (a local form's set
// fitted anew, at the split's vapour too where `withVapour`), until no
// fraction moves by more than 1e-12; after 50 passes the liquid moves half
// the way, since a state at a phase boundary may send it back and forth.
// So every basis and property mode starts from the answer the procedure
// basis gives, where a mixture whose liquid would split has several splits
// of one liquid and the start decides which Newton finds. False where a
// relation gives no ratio or the liquid does not settle in `passes` (ks,
// v, xi and yi the last usable split).
bool InitialiseStep::settleSplit(Members& members, const Member& xs, const Member& y,
                                 const std::vector<double>& zs, std::vector<double> liquid,
                                 bool withVapour, int passes, std::vector<double>& ks, double& v,
                                 std::vector<double>& xi, std::vector<double>& yi) {
  const std::size_t nc = zs.size();
  const std::vector<int> phaseColumns = phaseColumnsOf(members);
  const std::vector<int> foreign = foreignOf(members, kVapour);
  std::vector<double> next(nc);
  for (int pass = 0; pass < passes; ++pass) {
    for (std::size_t i = 0; i < nc; ++i) {
      put(xs, i, liquid[i]);
      if (withVapour) put(y, i, yi[i]);
    }
    if (!refit(members)) return false;
    for (std::size_t i = 0; i < nc; ++i) {
      next[i] = ratio(y.column[i], xs.column[i], phaseColumns, foreign);
      if (!(std::isfinite(next[i]) && next[i] > 0.0)) return false;
    }
    ks = next;
    v = VapourFraction(zs, ks);
    double move = 0.0;
    for (std::size_t i = 0; i < nc; ++i) {
      xi[i] = zs[i] / (1.0 + v * (ks[i] - 1.0));
      yi[i] = ks[i] * xi[i];
      move = std::max(move, std::fabs(xi[i] - liquid[i]));
    }
    if (move <= 1e-12) return true;
    const double share = pass < 50 ? 1.0 : 0.5;
    for (std::size_t i = 0; i < nc; ++i) liquid[i] += share * (xi[i] - liquid[i]);
  }
  return false;
}

// An element's two liquids (and vapour) set from `phases`, each phase's
// factor what its fractions lack of 1, and its parameter set, locks and
// K-values anew there.
void InitialiseStep::setLiquids(Members& members, const Phases& phases) {
  setPhases(members, phases);
  for (int l = 0; l < 2; ++l) placeIncipient(members, phases, l);
  s.Flush();
}

// The phases' fractions, factors and amounts set, and the relations that
// follow them (parameter set, locks, K-values) anew there.
void InitialiseStep::setPhases(Members& members, const Phases& phases) {
  for (int p = 0; p < 3; ++p) {
    const std::vector<double>& composition = CompositionOf(phases, p);
    if (composition.empty() || !Has(members, kPhaseRoles[p])) continue;
    const Member& m = Of(members, kPhaseRoles[p]);
    for (std::size_t i = 0; i < m.column.size(); ++i) set(m, i, composition[i]);
    if (Has(members, kFactorRoles[p]))
      set(Of(members, kFactorRoles[p]), 0,
          std::max(0.0, 1.0 - std::accumulate(composition.begin(), composition.end(), 0.0)));
  }
  if (Has(members, kVapourFraction) && !phases.y.empty())
    set(Of(members, kVapourFraction), 0, phases.vf);
  set(Of(members, kLiquid1Fraction), 0, phases.lf1);
  set(Of(members, kLiquid2Fraction), 0, phases.lf2);
  s.Flush();
  for (const Role r : {kParameterSet, kLock1, kLock2, kRatio, kRatio1, kRatio2})
    anew(members, r, true);
  s.Flush();
}

// An absent liquid (l: 0 liquid 1, 1 liquid 2) whose lock the stability
// rule sets obeys y = (1 + LOCK) K x: its incipient fractions the split's
// over (1 + LOCK).
void InitialiseStep::placeIncipient(Members& members, const Phases& phases, int l) {
  const Role locks[] = {kLock1, kLock2};
  const double fractions[] = {phases.lf1, phases.lf2};
  const Role liquid = kPhaseRoles[l + 1];
  const Role factor = kFactorRoles[l + 1];
  const std::vector<double>& x = CompositionOf(phases, l + 1);
  if (fractions[l] > 0.0 || x.empty() || phases.y.empty() || !Has(members, locks[l]) ||
      Of(members, locks[l]).column.size() != 1 || !Has(members, liquid))
    return;
  const double lock = value(Of(members, locks[l]), 0);
  if (!(lock > 0.0) || !std::isfinite(lock)) return;
  const Member& m = Of(members, liquid);
  double sum = 0.0;
  for (std::size_t i = 0; i < m.column.size(); ++i) {
    setAgain(m, i, x[i] / (1.0 + lock));
    sum += x[i] / (1.0 + lock);
  }
  if (Has(members, factor)) setAgain(Of(members, factor), 0, std::max(0.0, 1.0 - sum));
  settleIncipient(members, m, factor);
}

// A value set by setLiquids written anew (set() leaves a known one).
void InitialiseStep::setAgain(const Member& m, std::size_t i, double v) {
  const int col = m.column[i];
  if (col < 0 || given[static_cast<std::size_t>(col)]) return;
  s.Set(col, v);
}

// A local form's set is fitted at the phases, the absent liquid's
// incipient fractions among them, and its K-values move with the fit:
// the fractions y / ((1 + LOCK) K) settled by substitution, the set and
// K-values anew at each pass, until none moves by 1e-14 (near a plait
// point, where the incipient liquid is close to the present one, a pass
// takes a fraction of a per cent off the error: up to 5000 passes).
void InitialiseStep::settleIncipient(Members& members, const Member& m, Role factor) {
  if (!Has(members, kParameterSet) || Of(members, kParameterSet).column.size() != 1 ||
      Of(members, kParameterSet).column[0] < 0)
    return;
  const Member& y = Of(members, kVapour);
  if (y.column.size() != m.column.size()) return;
  const std::vector<int> phaseColumns = phaseColumnsOf(members);
  const std::vector<int> foreign = foreignOf(members, kVapour);
  for (int pass = 0; pass < 5000; ++pass) {
    s.Refresh();
    for (const Role r : {kParameterSet, kRatio1, kRatio2}) anew(members, r, true);
    s.Flush();
    double move = 0.0, total = 0.0;
    for (std::size_t i = 0; i < m.column.size(); ++i) {
      const double k = ratio(y.column[i], m.column[i], phaseColumns, foreign);
      if (!(k > 0.0) || !std::isfinite(k)) continue;
      const double next = value(y, i) / k;
      move = std::max(move, std::fabs(next - value(m, i)));
      setAgain(m, i, next);
      total += value(m, i);
    }
    if (Has(members, factor)) setAgain(Of(members, factor), 0, std::max(0.0, 1.0 - total));
    s.Flush();
    if (!(move > 1e-14)) break;
  }
}

}  // namespace zebexp
