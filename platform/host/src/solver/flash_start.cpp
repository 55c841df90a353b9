// The flash elements' starts: the members the step reads of each flash
// element, its holder's phases an external-variable element takes, and
// the splits its phases start from.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <map>
#include <numeric>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "solver/flash_split.h"
#include "solver/initialise.h"

namespace zebexp {

using detail::ExtendedVapourFraction;
using detail::LogActivity;
using detail::MonotoneRoot;
using detail::PhaseAmounts;
using detail::TrialLiquid;
using detail::VapourFraction;

namespace {

// The phase fractions and factors of a flash element whose phases'
// compositions are known (given by the user) and whose fractions are not:
// a phase whose fractions sum below 1 is absent, its factor what they lack
// of 1 and its fraction 0; the present phases' fractions, summing to 1 and
// none negative, meet the component balance z = sum_k f_k c_k best in least
// squares. False when the element has no composition for a phase or no
// present phase's fractions fit.
template <class Members, class IsKnown, class Value, class Set>
bool FractionsFromCompositions(Members& members, bool three, IsKnown isKnown, Value value,
                               Set set) {
  const char* const phases[] = {"Y", three ? "X1" : "X", "X2"};
  const char* const fractions[] = {"VF", three ? "LF1" : "LF", "LF2"};
  const char* const factors[] = {"VFACTOR", three ? "L1FACTOR" : "LFACTOR", "L2FACTOR"};
  const int count = three ? 3 : 2;
  const auto& z = members["Z"];
  const std::size_t nc = z.index.size();
  std::vector<std::vector<double>> c(static_cast<std::size_t>(count));
  double sums[3] = {0.0, 0.0, 0.0};
  for (int k = 0; k < count; ++k) {
    if (!members.count(phases[k])) return false;
    const auto& m = members[phases[k]];
    if (m.index != z.index || !isKnown(m)) return false;
    for (std::size_t i = 0; i < nc; ++i) {
      c[static_cast<std::size_t>(k)].push_back(value(m, i));
      sums[k] += value(m, i);
    }
    if (!std::isfinite(sums[k])) return false;
  }
  std::vector<double> zs(nc);
  for (std::size_t i = 0; i < nc; ++i) zs[i] = value(z, i);
  // Present: a phase whose fractions sum to 1 (within 1e-9), or the
  // fullest when none does.
  bool present[3] = {false, false, false};
  int full = 0;
  for (int k = 0; k < count; ++k) {
    present[k] = sums[k] >= 1.0 - 1e-9;
    if (sums[k] > sums[full]) full = k;
  }
  if (!present[0] && !present[1] && !present[2]) present[full] = true;
  // Every non-empty subset of the present phases; the best feasible fit.
  double best = kInfinity;
  double f[3] = {0.0, 0.0, 0.0};
  for (int mask = 1; mask < (1 << count); ++mask) {
    int in[3], m = 0;
    bool subset = true;
    for (int k = 0; k < count; ++k)
      if (mask & (1 << k)) {
        subset = subset && present[k];
        in[m++] = k;
      }
    if (!subset) continue;
    double t[3] = {0.0, 0.0, 0.0};
    const std::vector<double>& last = c[static_cast<std::size_t>(in[m - 1])];
    if (m == 1) {
      t[0] = 1.0;
    } else {
      // f_last = 1 - the others: minimise |r - sum_j t_j d_j|^2 with
      // d_j = c_j - c_last, r = z - c_last.
      double a[2][2] = {{0.0, 0.0}, {0.0, 0.0}}, b[2] = {0.0, 0.0};
      for (std::size_t i = 0; i < nc; ++i) {
        double d[2];
        for (int j = 0; j < m - 1; ++j) d[j] = c[static_cast<std::size_t>(in[j])][i] - last[i];
        for (int j = 0; j < m - 1; ++j) {
          b[j] += d[j] * (zs[i] - last[i]);
          for (int l = 0; l < m - 1; ++l) a[j][l] += d[j] * d[l];
        }
      }
      if (m == 2) {
        if (!(a[0][0] > 0.0)) continue;
        t[0] = b[0] / a[0][0];
      } else {
        const double det = a[0][0] * a[1][1] - a[0][1] * a[1][0];
        if (!(std::fabs(det) > 0.0)) continue;
        t[0] = (b[0] * a[1][1] - b[1] * a[0][1]) / det;
        t[1] = (a[0][0] * b[1] - a[1][0] * b[0]) / det;
      }
      double rest = 1.0;
      for (int j = 0; j < m - 1; ++j) rest -= t[j];
      t[m - 1] = rest;
    }
    bool feasible = true;
    for (int j = 0; j < m; ++j) feasible = feasible && std::isfinite(t[j]) && t[j] >= 0.0;
    if (!feasible) continue;
    double error = 0.0;
    for (std::size_t i = 0; i < nc; ++i) {
      double r = zs[i];
      for (int j = 0; j < m; ++j) r -= t[j] * c[static_cast<std::size_t>(in[j])][i];
      error += r * r;
    }
    if (error < best) {
      best = error;
      for (int k = 0; k < 3; ++k) f[k] = 0.0;
      for (int j = 0; j < m; ++j) f[in[j]] = t[j];
    }
  }
  if (!(best < kInfinity)) return false;
  for (int k = 0; k < count; ++k) {
    if (members.count(fractions[k])) set(members[fractions[k]], 0, f[k]);
    if (members.count(factors[k])) set(members[factors[k]], 0, std::max(0.0, 1.0 - sums[k]));
  }
  return true;
}

}  // namespace

void InitialiseStep::CollectFlashElements() {
  // Only the members the step reads below are kept: the other variables'
  // paths would make the step's tables as large as the problem's.
  static const std::string kRead[] = {
      "DSID",     "K",   "K1",    "K1W",   "K2",      "K2W",    "KLW",   "L1FACTOR",
      "L2FACTOR", "LF",  "LF1",   "LF2",   "LFACTOR", "LOCK1",  "LOCK2", "MWL1",
      "MWL2",     "P",   "RHOL1", "RHOL2", "RHOML1",  "RHOML2", "T",     "VF",
      "VFACTOR",  "VFR", "X",     "X1",    "X2",      "Y",      "Z",     "ZF"};
  for (QZ_Variable* v : problem.Variables()) {
    const MemberPath cut = CutPath(problem.PathOf(v));
    if (cut.owner.empty() ||
        std::find(std::begin(kRead), std::end(kRead), cut.member) == std::end(kRead))
      continue;
    Member& m = owners[cut.owner][cut.member];
    m.index.push_back(cut.index);
    m.variable.push_back(v);
    m.column.push_back(columnOf.Find(problem.Representative(v), [&](int col, const void* key) {
      return unknownOf(col) == key;
    }));
  }
  // A user's start values of some of a flash element's phases do not
  // switch its split off: it runs as if they were not given, and the
  // user's values win for the members they name (put back at the end).
  // Where they give every phase's composition, the fractions start from
  // them instead (below). An external-variable element's phases are its
  // holder's (below).
  for (auto& [owner, members] : owners) {
    if (!members.count("Z")) continue;
    const auto holder = owner.rfind('.') == std::string::npos
                            ? owners.end()
                            : owners.find(owner.substr(0, owner.rfind('.')));
    auto memberOf = [&](const char* name) -> const Member* {
      if (members.count(name)) return &members[name];
      if (holder != owners.end() && holder->second.count(name)) return &holder->second[name];
      return nullptr;
    };
    bool some = false, every = true;
    for (const char* name : {"Y", "X", "X1", "X2"}) {
      const Member* m = memberOf(name);
      if (m == nullptr) continue;
      for (int col : m->column) some = some || (col >= 0 && user[static_cast<std::size_t>(col)]);
      every = every && isKnown(*m) &&
              std::any_of(m->column.begin(), m->column.end(), [](int col) { return col >= 0; });
    }
    if (!some || every) continue;
    for (const char* name : {"Y", "X", "X1", "X2", "VF", "LF", "LF1", "LF2"}) {
      const Member* m = memberOf(name);
      if (m == nullptr) continue;
      for (int col : m->column)
        if (col >= 0 && user[static_cast<std::size_t>(col)] &&
            known[static_cast<std::size_t>(col)]) {
          userStarts.emplace_back(col, s.x[static_cast<std::size_t>(col)]);
          known[static_cast<std::size_t>(col)] = 0;
        }
    }
  }
}

// A local form's parameter set (DSID, the output of the routine that fits
// it), fitted anew at the current compositions: true without one.
auto InitialiseStep::refit(std::map<std::string, Member>& members) {
  return !members.count("DSID") || refresh(members["DSID"]);
}

// The unknowns of an element's phase compositions, and the columns a
// relation between two of its phases does not hold: the other members
// of the first phase and the phase fractions.
auto InitialiseStep::phaseColumnsOf(std::map<std::string, Member>& members) {
  std::vector<int> columns;
  for (const char* name : {"Y", "X", "X1", "X2"})
    if (members.count(name))
      for (int col : members[name].column) columns.push_back(col);
  return columns;
}

auto InitialiseStep::foreignOf(std::map<std::string, Member>& members, const char* first) {
  std::vector<int> foreign;
  for (const char* name : {first, "VF", "LF", "LF1", "LF2"})
    if (members.count(name))
      for (int col : members[name].column)
        if (col >= 0) foreign.push_back(col);
  return foreign;
}

// The mass density of liquid `n` ("1" or "2") at the current values, as
// its routines give it (RHOML, or the molar density RHOL times MWL).
auto InitialiseStep::massDensity(std::map<std::string, Member>& members, const std::string& n,
                                 double& rho) {
  auto routine = [&](const std::string& name, double& v) {
    if (!members.count(name) || members[name].column.size() != 1 || members[name].column[0] < 0 ||
        routineRow(members[name].column[0]) < 0 || !anew(members, name.c_str(), false))
      return false;
    v = s.x[static_cast<std::size_t>(members[name].column[0])];
    return std::isfinite(v) && v > 0.0;
  };
  double molar = 0.0, mw = 0.0;
  if (routine("RHOML" + n, rho)) return true;
  if (!routine("RHOL" + n, molar) || !routine("MWL" + n, mw)) return false;
  rho = molar * mw;
  return true;
}

// Two liquids apart where the element's liquid splits. `vapour`: an
// element whose vapour relation y = K x1 gives K at any liquid, `liquid`
// the liquid of its two-phase split; else two liquids related by X2 = K
// X1, K at X1 with X2 held at the feed, `liquid` the feed. The liquid's
// tangent-plane test reads ln gamma as ln K (the rest of K, p_sat / P or
// the other liquid's gamma, a constant of each component); from its
// trial liquid, the phases follow the split at the K-values of each
// liquid by substitution until they settle. Liquid 2 is the denser, as
// the procedure basis tells the liquids apart. False, the values as they
// were, where the liquid is stable, the split leaves one liquid, or a
// relation fails; the values are as they were in any case.
auto InitialiseStep::liquidsApart(std::map<std::string, Member>& members, bool vapour,
                                  const std::vector<double>& zs, const std::vector<double>& liquid,
                                  Phases& out) {
  const std::size_t nc = zs.size();
  const Member& x1m = members["X1"];
  const Member& x2m = members["X2"];
  const Member& ym = vapour ? members["Y"] : x2m;
  if (x1m.index.size() != nc || x2m.index.size() != nc || ym.index.size() != nc) return false;
  const std::vector<int> phaseColumns = phaseColumnsOf(members);
  const std::vector<int> foreign = foreignOf(members, vapour ? "Y" : "X2");
  const std::vector<double> before = s.x;
  // The ratios y_i / x_i (x2_i / x1_i) the relations hold with liquid 1
  // at a (and liquid 2 at b), the vapour at 0, the locks at 0.
  auto ratios = [&](const std::vector<double>& a, const std::vector<double>& b,
                    std::vector<double>& k) {
    for (std::size_t i = 0; i < nc; ++i) {
      trial(x1m, i, std::max(a[i], 1e-12));
      trial(ym, i, vapour ? 0.0 : std::max(b[i], 1e-12));
    }
    for (const char* lock : {"LOCK1", "LOCK2"})
      if (members.count(lock) && members[lock].column.size() == 1) trial(members[lock], 0, 0.0);
    if (!anew(members, "DSID", false) || !anew(members, "K", false)) return false;
    k.assign(nc, 0.0);
    for (std::size_t i = 0; i < nc; ++i) {
      k[i] = ratio(ym.column[i], x1m.column[i], phaseColumns, foreign);
      if (!(std::isfinite(k[i]) && k[i] > 0.0)) return false;
    }
    return true;
  };
  auto normalised = [](std::vector<double> v) {
    double sum = 0.0;
    for (double& vi : v) sum += vi = std::max(vi, 0.0);
    for (double& vi : v) vi = sum > 0.0 ? vi / sum : 0.0;
    return v;
  };
  std::vector<double> a = normalised(liquid), b, k1, k2;
  const LogActivity lnGamma = [&](const std::vector<double>& w, std::vector<double>& lng) {
    if (!ratios(w, a, lng)) return false;
    for (double& v : lng) v = std::log(v);
    return true;
  };
  std::vector<double> amounts;
  const std::vector<double> ones(nc, 1.0);
  bool ok = TrialLiquid(a, lnGamma, b);
  for (int pass = 0; pass < 200 && ok; ++pass) {
    std::vector<std::vector<double>> e;
    ok = ratios(a, b, k1) && (!vapour || ratios(b, a, k2));
    if (!ok) break;
    if (vapour) {
      e = {ones, k1, k2};
    } else {
      e = {ones, k1};
      for (double& v : e[1]) v = 1.0 / v;
    }
    amounts = PhaseAmounts(zs, e);
    ok = !amounts.empty();
    if (!ok) break;
    // Phase p holds f_i / e_pi, f_i = z_i / sum_p amounts_p / e_pi.
    std::vector<std::vector<double>> held(e.size(), std::vector<double>(nc));
    for (std::size_t i = 0; i < nc; ++i) {
      double sum = 0.0;
      for (std::size_t p = 0; p < e.size(); ++p) sum += amounts[p] / e[p][i];
      for (std::size_t p = 0; p < e.size(); ++p) held[p][i] = zs[i] / sum / e[p][i];
    }
    out.y = vapour ? held[0] : std::vector<double>();
    out.x1 = held[vapour ? 1 : 0];
    out.x2 = held[vapour ? 2 : 1];
    const std::vector<double> na = normalised(out.x1), nb = normalised(out.x2);
    double change = 0.0;
    for (std::size_t i = 0; i < nc; ++i)
      change = std::max({change, std::fabs(na[i] - a[i]), std::fabs(nb[i] - b[i])});
    a = na;
    b = nb;
    if (change <= 1e-12) break;
  }
  double apart = 0.0;
  for (std::size_t i = 0; ok && i < nc; ++i) apart = std::max(apart, std::fabs(a[i] - b[i]));
  const std::size_t l1 = vapour ? 1 : 0;
  ok = ok && apart > 1e-6 && amounts[l1] > 1e-12 && amounts[l1 + 1] > 1e-12;
  if (ok) {
    out.vf = vapour ? amounts[0] : 0.0;
    out.lf1 = amounts[l1];
    out.lf2 = amounts[l1 + 1];
    for (std::size_t i = 0; i < nc; ++i) {
      trial(x1m, i, a[i]);
      trial(x2m, i, b[i]);
    }
    double rho1 = 0.0, rho2 = 0.0;
    if (massDensity(members, "1", rho1) && massDensity(members, "2", rho2) && rho1 > rho2) {
      std::swap(out.x1, out.x2);
      std::swap(out.lf1, out.lf2);
    }
  }
  s.x = before;
  s.dirty = true;
  return ok;
}

// An element's two liquids (and vapour) set from `phases`, each phase's
// factor what its fractions lack of 1, and its parameter set, locks and
// K-values anew there.
auto InitialiseStep::setLiquids(std::map<std::string, Member>& members, const Phases& phases) {
  const char* const names[] = {"Y", "X1", "X2"};
  const char* const factors[] = {"VFACTOR", "L1FACTOR", "L2FACTOR"};
  const std::vector<double>* compositions[] = {&phases.y, &phases.x1, &phases.x2};
  for (int p = 0; p < 3; ++p) {
    if (compositions[p]->empty() || !members.count(names[p])) continue;
    const Member& m = members[names[p]];
    for (std::size_t i = 0; i < m.column.size(); ++i) set(m, i, (*compositions[p])[i]);
    if (members.count(factors[p]))
      set(members[factors[p]], 0,
          std::max(0.0,
                   1.0 - std::accumulate(compositions[p]->begin(), compositions[p]->end(), 0.0)));
  }
  if (members.count("VF") && !phases.y.empty()) set(members["VF"], 0, phases.vf);
  set(members["LF1"], 0, phases.lf1);
  set(members["LF2"], 0, phases.lf2);
  s.Flush();
  for (const char* name : {"DSID", "LOCK1", "LOCK2", "K", "K1", "K2"}) anew(members, name, true);
  s.Flush();
}

// The vapour fraction an element fixes while its T or P is free: VF
// known, or VFR known where VF and VFACTOR are free (VFR = VF - VFACTOR
// + the liquids' factor term, VF itself wherever the fraction lies in
// [0, 1]); false outside [0, 1].
auto InitialiseStep::fixedSplit(std::map<std::string, Member>& members, double& target) {
  const Member& vf = members["VF"];
  if (isKnown(vf)) {
    target = value(vf, 0);
  } else if (isOpen(vf) && members.count("VFR") && isKnown(members["VFR"]) &&
             (!members.count("VFACTOR") || isOpen(members["VFACTOR"]))) {
    target = value(members["VFR"], 0);
  } else {
    return false;
  }
  return target >= 0.0 && target <= 1.0;
}

// The element's free one of T and P (the other known): T, or P where T
// is known; null when neither or both are free.
auto InitialiseStep::freeCondition(std::map<std::string, Member>& members) -> const Member* {
  const Member& t = members["T"];
  const Member& p = members["P"];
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
auto InitialiseStep::searchCondition(const Member& u, bool byT, double target, double step,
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

void InitialiseStep::TakeFromHolders() {
  // An external-variable flash element (a holder's member whose phase
  // variables are references to the holder's) owns its feed, K-values,
  // locks and factors, the holder the phase fractions, compositions, T and
  // P: an element without VF and Y of its own, or without X1 and X2 (two
  // liquids), takes those of its holder (the path before its last member)
  // that it lacks, where the holder has them; a holder's vapour in no
  // equation (a test holder's phases the element does not bind) is not its.
  for (auto& [owner, members] : owners) {
    if (!members.count("Z")) continue;
    const bool noVapour = !members.count("VF") && !members.count("Y");
    const bool noLiquids = !members.count("X1") && !members.count("X2");
    if (!noVapour && !noLiquids) continue;
    const std::size_t dot = owner.rfind('.');
    if (dot == std::string::npos) continue;
    const auto holder = owners.find(owner.substr(0, dot));
    if (holder == owners.end()) continue;
    const auto& h = holder->second;
    auto has = [&](const char* name) { return h.count(name) && inSystem(h.at(name)); };
    // The vapour's fraction may be one the problem fixes.
    const bool vapour = h.count("VF") && has("Y");
    const bool liquids = has("X1") && has("X2") && has("LF1") && has("LF2");
    if (!(noVapour && vapour) && !(noLiquids && liquids)) continue;
    for (const auto& [name, member] : h)
      if (!members.count(name) && name != "Z" &&
          (inSystem(member) || (name != "VF" && name != "Y") || (name == "VF" && vapour)))
        members[name] = member;
  }
}

void InitialiseStep::SplitLiquids() {
  // The free-water elements (X2 the free water, X1 the organic liquid, with
  // or without a vapour) and the liquid-liquid ones (X1 and X2 related by
  // K): their phases start apart as the routines' rules split the feed.
  // Those split here keep their split below, which reads their phases'
  // compositions as known.
  for (auto& [owner, members] : owners) {
    if (!members.count("X1") || !members.count("X2") || !members.count("LF1") ||
        !members.count("LF2") || !members.count("Z") || !members.count("T") || !members.count("P"))
      continue;
    const Member& z = members["Z"];
    const Member& x1 = members["X1"];
    const Member& x2 = members["X2"];
    const std::size_t nc = z.index.size();
    const bool vapour = members.count("VF") && members.count("Y");
    // A fixed vapour fraction with T (or P) free: the split is searched for
    // the T (P) that gives it.
    const Member* u = vapour ? freeCondition(members) : nullptr;
    double target = 0.0;
    const bool search = u != nullptr && fixedSplit(members, target);
    if (((!isKnown(members["T"]) || !isKnown(members["P"])) && !search) || !isKnown(z) ||
        !isOpen(x1) || x1.index != z.index || x2.index != z.index || !isOpen(members["LF1"]) ||
        !isOpen(members["LF2"]))
      continue;
    if (vapour && ((!isOpen(members["VF"]) && !search) || !isOpen(members["Y"]))) continue;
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
    auto factor = [&](const char* name, double sum) {
      if (members.count(name)) set(members[name], 0, std::max(0.0, 1.0 - sum));
    };
    // A split that fails leaves the values as they were.
    const std::vector<double> before = s.x;
    auto restore = [&] {
      s.x = before;
      s.dirty = true;
    };
    std::vector<double> x1s(nc, 0.0), x2s(nc, 0.0), ys(nc, 0.0);
    double lf1 = 0.0, lf2 = 0.0, vf = 0.0;
    if (open == 1 && !vapour && members.count("KLW")) {
      // Liquid and free water: the organic liquid holds water x1w = 1 /
      // KLW (the free water's activity), KLW at the organic liquid, by
      // substitution from a dry one.
      const Member& klw = members["KLW"];
      const double organic = 1.0 - zs[water];
      if (!(organic > 0.0)) continue;
      double x1w = 0.0;
      bool ok = true;
      for (int pass = 0; pass < 50 && ok; ++pass) {
        for (std::size_t i = 0; i < nc; ++i)
          x1s[i] = i == water ? x1w : (1.0 - x1w) * zs[i] / organic;
        for (std::size_t i = 0; i < nc; ++i) put(x1, i, x1s[i]);
        ok = refit(members) && refresh(klw);
        const double k = value(klw, 0);
        if (!ok || !(k > 1.0)) break;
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
      for (std::size_t i = 0; i < nc; ++i) {
        set(x1, i, x1s[i]);
        set(x2, i, x2s[i]);
      }
      settle(klw);
      factor("L1FACTOR", 1.0);
      factor("L2FACTOR", 1.0);
      set(members["LF1"], 0, lf1);
      set(members["LF2"], 0, lf2);
      split = true;
      report.splits.push_back(owner + ": LF2 " + Short(lf2));
      splitApart.insert(owner);
      continue;
    }
    if (open == 1 && vapour && members.count("K1") && members.count("K1W") &&
        members.count("K2W")) {
      // Vapour, organic liquid and free water: the vapour holds water at
      // y_w = K2W (over free water), the organic liquid x1w = K2W / K1W;
      // the organics split between them by Rachford-Rice on the dry
      // basis, K'_i = K1_i (1 - x1w) / (1 - K2W); the K-values anew at
      // each split until it settles.
      const Member& y = members["Y"];
      const Member& k1 = members["K1"];
      const Member& k1w = members["K1W"];
      const Member& k2w = members["K2W"];
      if (y.index != z.index) continue;
      const double organic = 1.0 - zs[water];
      if (!(organic > 0.0)) continue;
      double x1w = 0.0, kw = 0.0, psi = 0.5;
      std::vector<double> xi(nc, 0.0);
      // The split at the current T and P, from the dry feed each time.
      auto splitHere = [&] {
        x1w = 0.0;
        kw = 0.0;
        psi = 0.5;
        for (std::size_t i = 0; i < nc; ++i) xi[i] = i == water ? 0.0 : zs[i] / organic;
        for (std::size_t i = 0; i < nc; ++i) ys[i] = zs[i];
        bool ok = true;
        for (int pass = 0; pass < 50 && ok; ++pass) {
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
      bool ok = true;
      std::string condition;
      if (search) {
        // The extended vapour fraction VF - VFACTOR (the organic liquid
        // present, the free water present) of each trial's split.
        const bool byT = u == &members["T"];
        ok = searchCondition(*u, byT, target, byT ? 10.0 : std::log(2.0),
                             [&](double& e) {
                               if (!splitHere()) return false;
                               e = psi * organic / (1.0 - kw) -
                                   std::max(0.0, 1.0 - std::accumulate(ys.begin(), ys.end(), 0.0));
                               return true;
                             }) &&
             splitHere();
        const std::size_t col = static_cast<std::size_t>(u->column[0]);
        if (ok) condition = (byT ? "T " : "P ") + Short(s.x[col]) + ", ";
      } else {
        ok = splitHere();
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
      for (std::size_t i = 0; i < nc; ++i) x1s[i] = i == water ? x1w : (1.0 - x1w) * xi[i];
      x2s[water] = 1.0;
      vf = psi * organic / (1.0 - kw);
      lf1 = (1.0 - psi) * organic / (1.0 - x1w);
      lf2 = std::max(0.0, 1.0 - vf - lf1);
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
      factor("VFACTOR", std::accumulate(ys.begin(), ys.end(), 0.0));
      factor("L1FACTOR", std::accumulate(x1s.begin(), x1s.end(), 0.0));
      factor("L2FACTOR", 1.0);
      set(members["VF"], 0, vf);
      set(members["LF1"], 0, lf1);
      set(members["LF2"], 0, lf2);
      split = true;
      report.splits.push_back(owner + ": " + condition + "VF " + Short(vf) + ", LF2 " + Short(lf2));
      splitApart.insert(owner);
      continue;
    }
    if (!vapour && members.count("K") && isOpen(x2)) {
      // Two liquids related by X2 = K X1 (locks 0): Rachford-Rice with
      // liquid 2 in the vapour's place, K from its equation or routine.
      const Member& k = members["K"];
      if (k.index != z.index) continue;
      Phases phases;
      if (liquidsApart(members, false, zs, zs, phases)) {
        setLiquids(members, phases);
        split = true;
        report.splits.push_back(owner + ": LF2 " + Short(phases.lf2));
        splitApart.insert(owner);
        continue;
      }
      if (!isKnown(k)) {
        s.Refresh();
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
      factor("L1FACTOR", std::accumulate(x1s.begin(), x1s.end(), 0.0));
      factor("L2FACTOR", std::accumulate(x2s.begin(), x2s.end(), 0.0));
      set(members["LF1"], 0, 1.0 - l2);
      set(members["LF2"], 0, l2);
      split = true;
      report.splits.push_back(owner + ": LF2 " + Short(l2));
      splitApart.insert(owner);
    }
  }
}

void InitialiseStep::SplitPhases() {
  for (auto& [owner, members] : owners) {
    const bool three = members.count("X1") && members.count("X2") && members.count("K1");
    const char* const xName = three ? "X1" : "X";
    const char* const kName = three ? "K1" : "K";
    // The feed: Z, or ZF where the element names it so.
    const char* const zName = members.count("Z") ? "Z" : "ZF";
    if (!members.count("VF") || !members.count("Y") || !members.count(zName) ||
        !members.count(xName) || !members.count("T") || !members.count("P"))
      continue;
    const Member& vf = members["VF"];
    const Member& y = members["Y"];
    const Member& z = members[zName];
    const Member& xs = members[xName];
    const std::size_t nc = z.index.size();
    // A fixed vapour fraction with T (or P) free: T (P) starts where the
    // split at the routines' K-values holds it.
    std::string condition;
    double target = 0.0;
    const Member* u = freeCondition(members);
    if (u != nullptr && isKnown(z) && y.index == z.index && xs.index == z.index && isOpen(y) &&
        isOpen(xs) && fixedSplit(members, target)) {
      const bool byT = u == &members["T"];
      std::vector<double> zs(nc), ks(nc);
      double total = 0.0;
      for (std::size_t i = 0; i < nc; ++i) total += zs[i] = std::max(value(z, i), 0.0);
      for (double& zi : zs) zi /= total;
      std::vector<int> phaseColumns, trialColumns;
      for (const char* name : {"Y", "X", "X1", "X2"})
        if (members.count(name))
          for (int col : members[name].column) phaseColumns.push_back(col);
      // The K-values and locks each trial gives anew, and what a failed
      // search puts back.
      std::vector<std::pair<int, double>> before;
      for (const char* name : {kName, "LOCK1", "LOCK2", "T", "P", xName, "Y"}) {
        const bool trial = name == kName || std::strncmp(name, "LOCK", 4) == 0;
        if (members.count(name))
          for (int col : members[name].column) {
            if (col < 0 || known[static_cast<std::size_t>(col)]) continue;
            before.emplace_back(col, s.x[static_cast<std::size_t>(col)]);
            if (trial) trialColumns.push_back(col);
          }
      }
      auto kValues = [&] {
        for (int col : trialColumns) known[static_cast<std::size_t>(col)] = 0;
        s.Refresh();
        if (members.count(kName)) fromRoutine(members[kName]);
        if (three && members.count("LOCK1")) fromRoutine(members["LOCK1"]);
        if (three && members.count("LOCK2")) fromRoutine(members["LOCK2"]);
        bool usable = true;
        for (std::size_t i = 0; i < nc && usable; ++i) {
          ks[i] = ratio(y.column[i], xs.column[i], phaseColumns, foreignOf(members, "Y"));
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
        condition = (byT ? "T " : "P ") + Short(s.x[col]) + ", ";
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
    if (!isKnown(members["T"]) || !isKnown(members["P"]) || !isKnown(z) ||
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
        report.splits.push_back(owner + ": VF " + Short(value(vf, 0)) + " (compositions given)");
      }
      continue;
    }
    // K-values the routine gives (Raoult's ratios do not depend on the
    // compositions), then the ratio each equilibrium relation holds.
    s.Refresh();
    if (members.count(kName)) fromRoutine(members[kName]);
    // A three-phase element's liquid-liquid locks as the stability rule
    // gives them at this state: they enter the equilibrium relations.
    double lock2 = 0.0;
    if (three) {
      if (members.count("LOCK1")) fromRoutine(members["LOCK1"]);
      if (members.count("LOCK2") && fromRoutine(members["LOCK2"]))
        lock2 = value(members["LOCK2"], 0);
      s.Flush();
    }
    std::vector<int> phaseColumns;
    for (const char* name : {"Y", "X", "X1", "X2"})
      if (members.count(name))
        for (int col : members[name].column) phaseColumns.push_back(col);
    std::vector<double> zs(nc), ks(nc);
    double total = 0.0;
    bool usable = true;
    for (std::size_t i = 0; i < nc; ++i) {
      zs[i] = std::max(value(z, i), 0.0);
      ks[i] = ratio(y.column[i], xs.column[i], phaseColumns, foreignOf(members, "Y"));
      total += zs[i];
      usable = usable && std::isfinite(ks[i]) && ks[i] > 0.0;
    }
    if (!usable || !(total > 0.0)) continue;
    for (double& zi : zs) zi /= total;
    const double v = VapourFraction(zs, ks);
    // The phases apart even where one is absent: its fractions are the
    // ones in equilibrium with the present phase, as the relations give
    // them (summing below 1, the rest its phase factor).
    std::vector<double> xi(nc), yi(nc);
    for (std::size_t i = 0; i < nc; ++i) {
      xi[i] = zs[i] / (1.0 + v * (ks[i] - 1.0));
      yi[i] = ks[i] * xi[i];
    }
    // A three-phase element whose liquid splits: two liquids apart.
    Phases phases;
    if (three && condition.empty() && !vfFixed && members.count("LF1") && members.count("LF2") &&
        members["X2"].index == z.index && liquidsApart(members, true, zs, xi, phases)) {
      setLiquids(members, phases);
      split = true;
      report.splits.push_back(owner + ": VF " + Short(phases.vf) + ", LF2 " + Short(phases.lf2));
      continue;
    }
    for (std::size_t i = 0; i < nc; ++i) {
      set(xs, i, xi[i]);
      set(y, i, yi[i]);
    }
    // An absent phase's factor: what its fractions lack of 1.
    auto factor = [&](const char* name, double sum) {
      if (members.count(name)) set(members[name], 0, std::max(0.0, 1.0 - sum));
    };
    factor("VFACTOR", std::accumulate(yi.begin(), yi.end(), 0.0));
    factor(three ? "L1FACTOR" : "LFACTOR", std::accumulate(xi.begin(), xi.end(), 0.0));
    set(vf, 0, v);
    const double liquid = 1.0 - value(vf, 0);
    if (members.count("LF")) set(members["LF"], 0, liquid);
    if (three) {
      if (members.count("LF1")) set(members["LF1"], 0, liquid);
      if (members.count("LF2")) set(members["LF2"], 0, 0.0);
      // The second liquid from its relation y = (1 + LOCK2) K2 x2.
      const Member& x2 = members["X2"];
      if (x2.index == z.index) {
        s.Refresh();
        if (members.count("K2")) fromRoutine(members["K2"]);
        s.Flush();
        double sum2 = 0.0;
        for (std::size_t i = 0; i < nc; ++i) {
          const double k2 = ratio(y.column[i], x2.column[i], phaseColumns, foreignOf(members, "Y"));
          const double x2i = k2 > 0.0 ? yi[i] / k2 : xi[i] / (1.0 + lock2);
          set(x2, i, x2i);
          sum2 += x2i;
        }
        factor("L2FACTOR", sum2);
      }
    }
    s.Flush();
    split = true;
    report.splits.push_back(owner + ": " + condition + "VF " + Short(value(vf, 0)));
  }
}

bool InitialiseStep::StartFlashElements() {
  TakeFromHolders();
  given = known;
  SplitLiquids();
  s.Flush();
  SplitPhases();
  for (const auto& [col, v] : userStarts) {
    s.x[static_cast<std::size_t>(col)] = v;
    known[static_cast<std::size_t>(col)] = 1;
    s.Touch(col);
  }
  return split || !userStarts.empty();
}

}  // namespace zebexp
