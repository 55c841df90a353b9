// The flash elements' starts: the members the step reads of each flash
// element, its holder's phases an external-variable element takes, and
// the order of the splits its phases start from (split_liquids.cpp,
// split_phases.cpp), then smoothed where the element's relations are.

#include <algorithm>
#include <cmath>
#include <iterator>
#include <map>
#include <memory>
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

void InitialiseStep::CollectFlashElements() {
  // Only the members the step reads below are kept: the other variables'
  // paths would make the step's tables as large as the problem's.
  ElementsBuilder builder;
  for (QZ_Variable* v : problem.Variables()) {
    MemberPath cut = CutPath(problem.PathOf(v));
    if (cut.owner.empty()) continue;
    const auto read =
        std::find_if(std::begin(kMembers), std::end(kMembers), [&](const MemberRead& member) {
          return cut.member == member.name ||
                 (member.alias != nullptr && cut.member == member.alias);
        });
    if (read != std::end(kMembers))
      builder.Add(cut.owner, read->role, std::move(cut.index), v, columnOf(v));
  }
  store = std::make_shared<Store>();
  owners = builder.Build(*store);
  // A user's start values of some of a flash element's phases do not
  // switch its split off: it runs as if they were not given, and the
  // user's values win for the members they name (put back at the end).
  // Where they give every phase's composition, the fractions start from
  // them instead (below). An external-variable element's phases are its
  // holder's (below).
  for (auto& entry : owners) {
    // Named, not bound: a lambda below reads them.
    const std::string& owner = entry.first;
    auto& members = entry.second;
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
  for (auto& entry : owners) {
    // Named, not bound: a lambda below reads them.
    const std::string& owner = entry.first;
    auto& members = entry.second;
    if (!Has(members, kFeed)) continue;
    const bool noVapour = !Has(members, kVapourFraction) && !Has(members, kVapour);
    const bool noLiquids = !Has(members, kLiquid1) && !Has(members, kLiquid2);
    if (!noVapour && !noLiquids) continue;
    const std::size_t dot = owner.rfind('.');
    if (dot == std::string::npos) continue;
    const auto holder = owners.find(owner.substr(0, dot));
    if (holder == owners.end()) continue;
    const auto& h = holder->second;
    auto has = [&](Role r) { return h.present(r) != nullptr && inSystem(*h.present(r)); };
    // The vapour's fraction may be one the problem fixes.
    const bool vapour = Has(h, kVapourFraction) && has(kVapour);
    const bool liquids =
        has(kLiquid1) && has(kLiquid2) && has(kLiquid1Fraction) && has(kLiquid2Fraction);
    if (!(noVapour && vapour) && !(noLiquids && liquids)) continue;
    // The holder's members themselves, not copies: the element reads them.
    for (unsigned k = 0; k < kRoles; ++k) {
      const Role r = static_cast<Role>(k);
      const Member* member = h.present(r);
      if (member == nullptr || Has(members, r) || r == kFeed) continue;
      if (inSystem(*member) || (r != kVapourFraction && r != kVapour) ||
          (r == kVapourFraction && vapour))
        members.put(r, member);
    }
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

bool InitialiseStep::determined(const std::string& owner, Members& members) {
  if (!Has(members, kFeed) || !Has(members, kTemperature) || !Has(members, kPressure)) return true;
  if (!isKnown(Of(members, kFeed))) return false;
  const bool t = isKnown(Of(members, kTemperature)), p = isKnown(Of(members, kPressure));
  if (t && p) return true;
  double fraction = 0.0;
  if (t != p && Has(members, kVapourFraction) && fixedSplit(members, fraction)) return true;
  if (t || !p) return false;
  auto* h = dynamic_cast<QZ_Variable*>(problem.Find((owner + ".H").c_str()));
  if (h == nullptr) return false;
  const int col = columnOf(h);
  return col >= 0 ? known[static_cast<std::size_t>(col)] != 0 : h->CurrentSpec() == QZ_SPEC_FIXED;
}

void InitialiseStep::StartStage() {
  StartFromEnthalpy();
  given = known;
  SplitLiquids();
  s.Flush();
  SplitPhases();
  SmoothedStarts();
}

bool InitialiseStep::StartFlashElements() {
  TakeFromHolders();
  MarkUndampedSets();
  // In the order the problem gives: the elements whose state is known
  // start first, and the equations then carry what their splits give (a
  // stream's H, its vapour fraction, a signal block's output) to the
  // elements that read it, which start in the next stage as if it were
  // fixed; a chain starts element by element. Where no element waiting
  // is determined, the rest start at once from their values as they
  // stand.
  std::map<std::string, Members> waiting, started;
  waiting.swap(owners);
  while (!waiting.empty()) {
    for (auto it = waiting.begin(); it != waiting.end();) {
      const auto next = std::next(it);
      if (determined(it->first, it->second)) owners.insert(waiting.extract(it));
      it = next;
    }
    if (owners.empty()) owners.swap(waiting);
    StartStage();
    if (!waiting.empty()) report.started += s.StartFromEquations(known);
    started.merge(owners);
  }
  owners.swap(started);
  for (const auto& [col, v] : userStarts) {
    s.x[static_cast<std::size_t>(col)] = v;
    known[static_cast<std::size_t>(col)] = 1;
    s.Touch(col);
  }
  return split || !userStarts.empty();
}

}  // namespace zebexp
