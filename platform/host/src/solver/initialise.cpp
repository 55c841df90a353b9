// The initialisation step's generic start: what is known, the rows that
// hold each unknown, and the starts of one unknown at a time the flash
// elements' starts are made of.

#include "solver/initialise.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <map>
#include <numeric>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "program.h"

namespace zebexp {

MemberPath CutPath(const std::string& path) {
  std::size_t dot = std::string::npos;
  int depth = 0;
  bool quoted = false;
  for (std::size_t i = 0; i < path.size(); ++i) {
    const char ch = path[i];
    if (ch == '"') quoted = !quoted;
    if (quoted) continue;
    if (ch == '(') ++depth;
    if (ch == ')') --depth;
    if (ch == '.' && depth == 0) dot = i;
  }
  MemberPath cut;
  const std::string rest = dot == std::string::npos ? path : path.substr(dot + 1);
  if (dot != std::string::npos) cut.owner = path.substr(0, dot);
  const std::size_t open = rest.find('(');
  cut.member = rest.substr(0, open);
  if (open != std::string::npos) cut.index = rest.substr(open);
  return cut;
}

InitialiseStep::InitialiseStep(SteadyStateSystem& system)
    : s(detail::SystemAccess::Of(system)), c(s.C()), problem(s.problem) {}

void InitialiseStep::Known() {
  layout->columnOf.Reserve(static_cast<std::size_t>(c.n));
  known.assign(static_cast<std::size_t>(c.n), 0);
  for (int col = 0; col < c.n; ++col) {
    layout->columnOf.Insert(unknownOf(col), col, [this](int k) { return unknownOf(k); });
    known[static_cast<std::size_t>(col)] = userGave(col) ? 1 : 0;
  }
  user = known;
}

bool InitialiseStep::userGave(int col) const {
  QZ_Variable* v = c.unknown[static_cast<std::size_t>(col)];
  bool given = problem.ValueGiven(v);
  for (QZ_Variable* m : problem.Matched(v)) given = given || problem.ValueGiven(m);
  return given;
}

int InitialiseStep::columnOf(const QZ_Variable* v) const {
  return layout->columnOf.Find(problem.Representative(const_cast<QZ_Variable*>(v)),
                               [&](int col, const void* key) { return unknownOf(col) == key; });
}

namespace {

// The holder prefix of an element's path ("S." of "S.PFLASH2(1)", "F." of
// a bare "F").
std::string HolderOf(const std::string& element) {
  const MemberPath cut = CutPath(element);
  return (cut.owner.empty() ? element : cut.owner) + ".";
}

}  // namespace

std::vector<int> InitialiseStep::HolderColumns() {
  std::set<std::string> holders;
  std::vector<int> out;
  for (const auto& entry : owners) {
    // Named, not bound: a lambda below reads them.
    const std::string& owner = entry.first;
    const flash::Members& members = entry.second;
    const bool fed = flash::Has(members, flash::kFeed);
    const bool phases = std::any_of(std::begin(flash::kFractions), std::end(flash::kFractions),
                                    [&](flash::Role r) { return flash::Has(members, r); });
    if (!fed || !phases) continue;
    holders.insert(HolderOf(owner));
    for (const auto& [name, member] : members)
      for (int col : member.column)
        if (col >= 0) out.push_back(col);
  }
  if (holders.empty()) return out;
  for (QZ_Variable* v : problem.Variables()) {
    const int col = columnOf(v);
    if (col < 0) continue;
    for (MemberPath cut = CutPath(problem.PathOf(v)); !cut.owner.empty(); cut = CutPath(cut.owner))
      if (holders.count(cut.owner + ".")) {
        out.push_back(col);
        break;
      }
  }
  return out;
}

void InitialiseStep::SetAsideStarts() {
  std::vector<char> around(static_cast<std::size_t>(c.n), 0);
  for (int col : HolderColumns()) around[static_cast<std::size_t>(col)] = 1;
  for (int col = 0; col < c.n; ++col) {
    const std::size_t at = static_cast<std::size_t>(col);
    // The value the problem had without the user's start values: as its
    // models assigned it (what the step does not start stays there, as in
    // a first solve); in a kept system's later solution, an element's and
    // its holder's from their type's default, the others as they stand.
    QZ_Variable* var = c.unknown[at];
    double v = std::nan("");
    bool given = problem.ValueBefore(var, v);
    for (QZ_Variable* m : problem.Matched(var)) given = given || problem.ValueBefore(m, v);
    if (given || around[at]) known[at] = user[at] = 0;
    if (!given && at < s.start.size()) v = s.start[at];
    if (!given && !(at < s.start.size()) && around[at]) {
      const QZ_Value* fresh = var->QZ_DefaultVALUE();
      if (fresh != nullptr) v = detail::NumberOf(*fresh);
    }
    if (std::isfinite(v)) s.Set(col, v);
  }
  s.Flush();
}

void InitialiseStep::SetAsideConditions() {
  for (auto& [owner, members] : owners) {
    if (!flash::Has(members, flash::kFeed)) continue;
    for (const flash::Role r : {flash::kTemperature, flash::kPressure, flash::kParameterSet}) {
      if (!flash::Has(members, r)) continue;
      for (int col : flash::Of(members, r).column)
        if (col >= 0)
          known[static_cast<std::size_t>(col)] = user[static_cast<std::size_t>(col)] = 0;
    }
  }
}

void InitialiseStep::StartAround(const std::vector<std::string>& elements,
                                 const std::vector<char>& placed) {
  std::vector<char> knownHere(static_cast<std::size_t>(c.n), 1);
  std::set<std::string> holders;
  for (const std::string& element : elements) {
    const auto found = layout->around.find(HolderOf(element));
    if (found == layout->around.end()) continue;
    holders.insert(found->first);
    for (int col : found->second)
      if (!placed[static_cast<std::size_t>(col)] && !userGave(col))
        knownHere[static_cast<std::size_t>(col)] = 0;
  }
  // The holders' own equations start them: a value a connection shares
  // with another block (a stream's H that a downstream stream's balance
  // holds too) follows the phases placed, not that block's state, which
  // the elements' old answer set.
  std::vector<char> rows(c.Rows(), 0);
  for (std::size_t r = 0; r < c.Rows(); ++r) {
    const int id = s.current[r];
    const QZ_EquationType* e =
        id >= 0 ? c.equations[static_cast<std::size_t>(id)].equation : c.equations[r].equation;
    if (e == nullptr) continue;
    const std::string path = problem.PathOf(e->Owner()) + ".";
    for (const std::string& holder : holders)
      if (path.compare(0, holder.size(), holder) == 0) rows[r] = 1;
  }
  s.StartFromEquations(knownHere, &rows);
}

void InitialiseStep::ReadLayout() {
  AttachLayout();
  known.assign(static_cast<std::size_t>(c.n), 0);
  for (int col : layout->memberColumns)
    known[static_cast<std::size_t>(col)] = userGave(col) ? 1 : 0;
  user = known;
  given = user;
}

void InitialiseStep::AttachLayout() {
  if (c.flashLayout != nullptr) {
    layout = c.flashLayout;
    return;
  }
  Known();
  Index();
  CollectFlashElements();
  TakeFromHolders();
  FlashLayout& l = *layout;
  l.store = store;
  l.owners = flash::Elements(std::move(owners));
  owners.clear();
  l.roles.reserve(l.owners.size());
  std::map<std::string, std::vector<int>> around;
  for (const auto& [owner, members] : l.owners) {
    l.roles.push_back(flash::RolesOf(members));
    for (const auto& [name, member] : members)
      for (int col : member.column)
        if (col >= 0) l.memberColumns.push_back(col);
    l.twoLiquids = l.twoLiquids || (flash::Find(members, flash::kLiquid1) != nullptr &&
                                    flash::Find(members, flash::kLiquid2) != nullptr);
    around[HolderOf(owner)];
  }
  std::sort(l.memberColumns.begin(), l.memberColumns.end());
  l.memberColumns.erase(std::unique(l.memberColumns.begin(), l.memberColumns.end()),
                        l.memberColumns.end());
  l.memberColumns.shrink_to_fit();
  // Each variable's column under each holder its path runs through: its
  // path cut at each member.
  for (QZ_Variable* v : problem.Variables()) {
    const int col = columnOf(v);
    if (col < 0) continue;
    for (MemberPath cut = CutPath(problem.PathOf(v)); !cut.owner.empty();
         cut = CutPath(cut.owner)) {
      const auto holder = around.find(cut.owner + ".");
      if (holder != around.end()) holder->second.push_back(col);
    }
  }
  l.around = flash::HolderColumns(std::move(around));
  // No reader of the compiled system's layout looks a column up.
  l.columnOf = NumberIndex();
  c.flashLayout = layout;
}

void InitialiseStep::Index() {
  // The rows whose equations hold each unknown, so that a look-up for one
  // unknown reads its few rows, not the whole system: from the equations
  // the rows hold now, and every row of a model with run-time blocks (it
  // may hold another equation after a later choice). In row order.
  std::vector<int>& rowStart = layout->rowStart;
  std::vector<int>& rowList = layout->rowList;
  std::vector<int>& changing = layout->changing;
  rowStart.assign(static_cast<std::size_t>(c.n) + 1, 0);
  for (std::size_t r = 0; r < c.Rows(); ++r) {
    s.UnknownsOf(r, columns);
    for (int col : columns)
      if (col >= 0) ++rowStart[static_cast<std::size_t>(col) + 1];
  }
  for (std::size_t i = 1; i < rowStart.size(); ++i) rowStart[i] += rowStart[i - 1];
  rowList.resize(static_cast<std::size_t>(rowStart.back()));
  {
    std::vector<int> next(rowStart.begin(), rowStart.end() - 1);
    for (std::size_t r = 0; r < c.Rows(); ++r) {
      s.UnknownsOf(r, columns);
      for (int col : columns)
        if (col >= 0)
          rowList[static_cast<std::size_t>(next[static_cast<std::size_t>(col)]++)] =
              static_cast<int>(r);
    }
  }
  changing.assign(c.dynamicRows.begin(), c.dynamicRows.end());
  std::sort(changing.begin(), changing.end());
  changing.erase(std::unique(changing.begin(), changing.end()), changing.end());
}

std::vector<double> InitialiseStep::normalisedFeed(const Member& z) {
  std::vector<double> zs(z.index.size());
  double total = 0.0;
  for (std::size_t i = 0; i < zs.size(); ++i) total += zs[i] = std::max(value(z, i), 0.0);
  if (!(total > 0.0)) return {};
  for (double& zi : zs) zi /= total;
  return zs;
}

std::size_t InitialiseStep::openWater(const Member& x2, int& open) {
  std::size_t water = x2.column.size();
  open = 0;
  for (std::size_t i = 0; i < x2.column.size(); ++i)
    if (x2.column[i] >= 0 && !known[static_cast<std::size_t>(x2.column[i])]) {
      water = i;
      ++open;
    }
  return water;
}

double InitialiseStep::value(const Member& m, std::size_t i) {
  return m.column[i] >= 0 ? s.x[static_cast<std::size_t>(m.column[i])] : m.variable[i]->v();
}

bool InitialiseStep::isKnown(const Member& m) {
  for (int col : m.column)
    if (col >= 0 && !known[static_cast<std::size_t>(col)]) return false;
  return true;
}

bool InitialiseStep::isOpen(const Member& m) {
  for (int col : m.column)
    if (col < 0 || known[static_cast<std::size_t>(col)]) return false;
  return true;
}

void InitialiseStep::set(const Member& m, std::size_t i, double v) {
  const int col = m.column[i];
  if (col < 0 || known[static_cast<std::size_t>(col)]) return;
  s.Set(col, v);
  known[static_cast<std::size_t>(col)] = 1;
}

const std::vector<std::size_t>& InitialiseStep::rowsOf(int col) {
  candidates.clear();
  if (col < 0) {
    for (std::size_t r = 0; r < c.Rows(); ++r) candidates.push_back(r);
    return candidates;
  }
  const std::size_t at = static_cast<std::size_t>(col);
  const FlashLayout& l = *layout;
  for (int k = l.rowStart[at]; k < l.rowStart[at + 1]; ++k)
    candidates.push_back(static_cast<std::size_t>(l.rowList[static_cast<std::size_t>(k)]));
  if (!l.changing.empty()) {
    for (int r : l.changing) candidates.push_back(static_cast<std::size_t>(r));
    std::sort(candidates.begin(), candidates.end());
    candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
  }
  return candidates;
}

// An unknown a routine gives, from the call's row at the current values.
bool InitialiseStep::fromRoutine(const Member& m) {
  for (int col : m.column) {
    if (col < 0 || known[static_cast<std::size_t>(col)]) continue;
    for (std::size_t r : rowsOf(col)) {
      const int id = s.current[r];
      if (id < 0) continue;
      const CompiledSystem::Equation& e = c.equations[static_cast<std::size_t>(id)];
      if (e.Call() < 0 || e.operandCount == 0 ||
          c.operandSlot[static_cast<std::size_t>(e.operands)] != col)
        continue;
      if (s.SolveAlone(r, col)) known[static_cast<std::size_t>(col)] = 1;
      break;
    }
  }
  return isKnown(m);
}

namespace {

// A row read as a relation of a pair y, x: its value and slopes in y and
// x at the current values, and whether it moves with no other phase's
// unknown (else it holds the pair's ratio at the current values only).
struct PairRelation {
  double f = 0.0, sy = 0.0, sx = 0.0;
  bool alone = true;
};

// The rows that hold both y and x into the step's `rowsOfBoth`, in row
// order: both lists are sorted. The buffers are the step's: the
// substitution loops ask for many ratios. Without run-time blocks the
// lists are the layout's own, read in place.
void RowsOfBoth(InitialiseStep& step, int colY, int colX) {
  std::vector<std::size_t>& both = step.rowsOfBoth;
  both.clear();
  if (const FlashLayout& l = *step.layout; l.changing.empty()) {
    const int* y = l.rowList.data();
    auto rows = [&](int col, const int*& from, const int*& to) {
      from = y + l.rowStart[static_cast<std::size_t>(col)];
      to = y + l.rowStart[static_cast<std::size_t>(col) + 1];
    };
    const int *yFrom = nullptr, *yTo = nullptr, *xFrom = nullptr, *xTo = nullptr;
    rows(colY, yFrom, yTo);
    rows(colX, xFrom, xTo);
    std::set_intersection(yFrom, yTo, xFrom, xTo, std::back_inserter(both));
  } else {
    step.rowsOf(colY);
    step.rowsOfY.swap(step.candidates);
    const std::vector<std::size_t>& ofX = step.rowsOf(colX);
    std::set_intersection(step.rowsOfY.begin(), step.rowsOfY.end(), ofX.begin(), ofX.end(),
                          std::back_inserter(both));
  }
}

// Whether row r's equation is an undamped set's fit: such a call's
// outputs are names and switches, flat in y throughout, and its slopes
// would only fit the set once more.
bool UndampedFit(const InitialiseStep& step, const CompiledSystem::Equation* e) {
  if (e == nullptr) return false;
  const int call = e->Call();
  return call >= 0 && static_cast<std::size_t>(call) < step.undampedFit.size() &&
         step.undampedFit[static_cast<std::size_t>(call)];
}

// Whether slopes [from, to) are each 0 (a slope that could not be read
// is no flat one).
bool AllFlat(const std::vector<double>& slopes, std::size_t from, std::size_t to) {
  for (std::size_t j = from; j < to; ++j)
    if (!(std::isfinite(slopes[j]) && slopes[j] == 0.0)) return false;
  return true;
}

// Row r read as a relation of the pair, into `pair`: false where it is
// none (flat in y, unreadable, without both, or moving with a foreign
// unknown).
bool ReadRelation(InitialiseStep& step, std::size_t r, int colY, int colX,
                  const std::vector<int>& others, const std::vector<int>& foreign,
                  PairRelation& pair) {
  // The slopes first: a row flat in y (a call's names and switches) is
  // no relation, whatever else it holds.
  const int id = step.s.current[r];
  const CompiledSystem::Equation* e =
      id >= 0 ? &step.c.equations[static_cast<std::size_t>(id)] : nullptr;
  if (UndampedFit(step, e)) return false;
  // One evaluation of the row gives its value and every slope the
  // pair's tests read: y's, x's, then those of the foreign and other
  // phases' unknowns the row holds (its operands' slots, read in place).
  const int* slots = e != nullptr ? step.c.operandSlot.data() + e->operands : nullptr;
  const int* slotsEnd = e != nullptr ? slots + e->operandCount : nullptr;
  auto holds = [&](int col) { return std::find(slots, slotsEnd, col) != slotsEnd; };
  std::vector<int>& asked = step.slopesAsked;
  asked.assign({colY, colX});
  for (int col : foreign)
    if (col != colY && holds(col)) asked.push_back(col);
  const std::size_t firstOther = asked.size();
  for (int other : others)
    if (other != colY && other != colX && holds(other)) asked.push_back(other);
  std::vector<double>& slopes = step.slopesOf;
  slopes.resize(asked.size());
  double f = 0.0;
  if (!step.s.RowSlopes(r, asked.data(), asked.size(), f, slopes.data())) return false;
  const double sy = slopes[0], sx = slopes[1];
  if (!std::isfinite(f) || !std::isfinite(sy) || !std::isfinite(sx) || sy == 0.0) return false;
  if (!holds(colY) || !holds(colX)) return false;
  // A row that moves with a foreign unknown is no relation of the pair;
  // one that moves with another phase's unknown holds the pair's ratio
  // at the current values only.
  if (!AllFlat(slopes, 2, firstOther)) return false;
  pair.f = f;
  pair.sy = sy;
  pair.sx = sx;
  pair.alone = AllFlat(slopes, firstOther, asked.size());
  return true;
}

// Where the slope in x carries a term of its own (K following the
// liquid's activity, x dK/dx outweighing K: water's K of 1e-11 and below
// beside a hydrocarbon far below its boiling point): the row read at
// y = 0, where its value is K x alone; 0 where it gives no ratio.
double RatioWithoutVapour(InitialiseStep& step, std::size_t r, int colY, double xv, double yv) {
  SystemState& s = step.s;
  s.Set(colY, 0.0);
  double f0 = 0.0, sy0 = 0.0;
  const bool read = s.RowAt(r, colY, f0, sy0);
  s.Set(colY, yv);
  s.Refresh();
  const double k0 = read && sy0 != 0.0 ? -f0 / sy0 / xv : 0.0;
  return std::isfinite(k0) && k0 > 0.0 ? k0 : 0.0;
}

// The ratio a relation that moves with another phase's unknown holds at
// the current values, y - r / (dr/dy) over x; 0 where it gives none.
double RatioAtValues(InitialiseStep& step, std::size_t r, int colY, int colX,
                     const PairRelation& pair) {
  const double xv = step.s.x[static_cast<std::size_t>(colX)];
  const double yv = step.s.x[static_cast<std::size_t>(colY)];
  const double kx = yv - pair.f / pair.sy;
  // Of a trace x (a trial liquid's 1e-12 of a member the vapour holds
  // much of) K x lies below y's rounding, and the difference gives 0 or
  // noise: there the row's slope in x is K, its own term x dK/dx
  // vanishing with x.
  if (xv > 0.0 && !(std::fabs(kx) > 1e-8 * std::fabs(yv))) {
    if (-pair.sx / pair.sy > 0.0) return -pair.sx / pair.sy;
    return RatioWithoutVapour(step, r, colY, xv, yv);
  }
  const double k = kx / xv;
  return xv > 0.0 && std::isfinite(k) && k > 0.0 ? k : 0.0;
}

}  // namespace

// The ratio y/x the equilibrium relation of a component holds at the
// current values (K, or (1 + lock) K with its efficiency): -dr/dx over
// dr/dy of the row that holds both and no other phase fraction; 0 when
// none does.
// A row that moves with `foreign` (the other members of y's phase, the
// phase fractions: a sum or a balance) is no relation of the pair.
double InitialiseStep::ratio(int colY, int colX, const std::vector<int>& others,
                             const std::vector<int>& foreign) {
  // A K that follows the liquid's composition (its activity) puts the
  // other fractions in every row: then the ratio the relation holds at
  // the current values, y - r / (dr/dy) over x, of the first that gives
  // one.
  if (colY < 0 || colX < 0) return 0.0;
  RowsOfBoth(*this, colY, colX);
  double held = 0.0;
  for (std::size_t r : rowsOfBoth) {
    PairRelation pair;
    if (!ReadRelation(*this, r, colY, colX, others, foreign, pair)) continue;
    if (pair.alone) {
      if (-pair.sx / pair.sy > 0.0) return -pair.sx / pair.sy;
      continue;
    }
    if (held > 0.0) continue;
    held = RatioAtValues(*this, r, colY, colX, pair);
  }
  return held;
}

// An external-variable flash element (a holder's member whose phase
// variables are references to the holder's) owns its feed, K-values,
// locks and factors, the holder the phase fractions, compositions, T and
// P: an element without VF and Y of its own, or without X1 and X2 (two
// liquids), takes those of its holder (the path before its last member)
// that it lacks, where the holder has them; a holder's vapour in no
// equation (a test holder's phases the element does not bind) is not its.
bool InitialiseStep::inSystem(const Member& m) {
  return std::any_of(m.column.begin(), m.column.end(), [](int col) { return col >= 0; });
}

// The row of the routine whose call gives unknown `col` (its row's first
// operand); -1 when none does.
int InitialiseStep::routineRow(int col) {
  for (std::size_t r : rowsOf(col)) {
    const int id = s.current[r];
    if (id < 0) continue;
    const CompiledSystem::Equation& e = c.equations[static_cast<std::size_t>(id)];
    if (e.Call() >= 0 && e.operandCount > 0 &&
        c.operandSlot[static_cast<std::size_t>(e.operands)] == col)
      return static_cast<int>(r);
  }
  return -1;
}

int InitialiseStep::routineRow(const Member& m, int via, int& slot) {
  slot = m.column.size() == 1 ? m.column[0] : -1;
  if (slot >= 0) return routineRow(slot);
  if (m.variable.size() != 1 || via < 0) return -1;
  for (std::size_t r : rowsOf(via)) {
    const int id = s.current[r];
    if (id < 0) continue;
    const CompiledSystem::Equation& e = c.equations[static_cast<std::size_t>(id)];
    const int at = e.Call() >= 0 && e.operandCount > 0
                       ? c.operandSlot[static_cast<std::size_t>(e.operands)]
                       : -1;
    if (at >= c.n && c.constant[static_cast<std::size_t>(at - c.n)] == m.variable[0]) {
      slot = at;
      return static_cast<int>(r);
    }
  }
  return -1;
}

// The row of an equation that gives unknown `col` from one other unknown
// (a local form's K1W = K1("WATER")); -1 when none does.
int InitialiseStep::copyRow(int col) {
  for (std::size_t r : rowsOf(col)) {
    const int id = s.current[r];
    if (id < 0 || c.equations[static_cast<std::size_t>(id)].Call() >= 0) continue;
    s.UnknownsOf(r, columns);
    if (columns.size() <= 2 && std::find(columns.begin(), columns.end(), col) != columns.end())
      return static_cast<int>(r);
  }
  return -1;
}

bool InitialiseStep::solveAlone(std::size_t r, int col) {
  const std::size_t at = static_cast<std::size_t>(col);
  double f = 0.0;
  if (at < undampedSet.size() && undampedSet[at] && s.RowAt(r, col, f, nullptr) && f == 0.0)
    return true;
  // A routine's output: one call gives it (its row is linear in it).
  double step = 0.0;
  if (outputStep(r, col, step)) {
    if (settledOutput(at, step)) return true;
    double to = 0.0;
    if (withinBounds(at, s.x[at] + step, to)) {
      s.Set(col, to);
      return true;
    }
  }
  return s.SolveAlone(r, col);
}

// An output's value within its bounds, or beyond them by no more than a
// rounding (a fraction the routine gives as -1e-17), which SolveAlone
// would take at the bound: its residual there is within its tolerance.
bool InitialiseStep::withinBounds(std::size_t col, double v, double& to) const {
  if (!std::isfinite(v)) return false;
  to = c.Clip(col, v);
  return std::fabs(to - v) <= 1e-12 * std::max(1.0, std::fabs(v));
}

// An output whose row holds within SolveAlone's tolerance (1e-12 of the
// unknown's value) stays where it is, as SolveAlone leaves it.
bool InitialiseStep::settledOutput(std::size_t col, double step) const {
  return std::fabs(step) <= 1e-12 * std::max(1.0, std::fabs(s.x[col]));
}

bool InitialiseStep::solveSteps(const std::vector<std::pair<std::size_t, int>>& steps) {
  std::vector<std::pair<int, double>> pending;
  auto flush = [&] {
    for (const auto& [col, v] : pending) s.Set(col, v);
    pending.clear();
  };
  std::vector<int> reads;
  for (const auto& [row, col] : steps) {
    s.UnknownsOf(row, reads);
    const bool waits = std::any_of(pending.begin(), pending.end(), [&](const auto& p) {
      return std::find(reads.begin(), reads.end(), p.first) != reads.end();
    });
    if (waits) flush();
    const std::size_t at = static_cast<std::size_t>(col);
    double step = 0.0;
    if (outputStep(row, col, step)) {
      if (settledOutput(at, step)) continue;
      double to = 0.0;
      if (withinBounds(at, s.x[at] + step, to)) {
        pending.emplace_back(col, to);
        continue;
      }
    }
    flush();
    if (!solveAlone(row, col)) return false;
  }
  flush();
  return true;
}

bool InitialiseStep::outputStep(std::size_t r, int col, double& step) {
  const int id = r < s.current.size() ? s.current[r] : -1;
  if (id < 0) return false;
  const CompiledSystem::Equation& e = c.equations[static_cast<std::size_t>(id)];
  if (e.Call() < 0 || e.extra < 0 || e.operandCount < 1 ||
      c.operandSlot[static_cast<std::size_t>(e.operands)] != col)
    return false;
  for (int k = 1; k < e.operandCount; ++k)
    if (c.operandSlot[static_cast<std::size_t>(e.operands + k)] == col) return false;
  // The row at the trial first: it brings the calls up to the trial's
  // inputs, so that derivatives taken below are the trial's, not those of
  // the point before it (where the routine may have given no answer).
  double f = 0.0;
  if (!s.RowAt(r, col, f, nullptr) || !std::isfinite(f)) return false;
  std::vector<double>& slopes = outputSlopes[e.Call()];
  const std::size_t row = static_cast<std::size_t>(e.extra);
  if (row >= slopes.size() || std::isnan(slopes[row])) {
    // Every row's slope by its output from one pass of derivatives.
    const std::vector<double>* block = s.CallJacobian(e.Call(), nullptr);
    // A call's rows are as wide as its equations' operands (RowSlopes).
    const std::size_t width = static_cast<std::size_t>(e.operandCount);
    if (block == nullptr || block->size() < (row + 1) * width) return false;
    slopes.assign(block->size() / width, kNaN);
    for (std::size_t k = 0; k < slopes.size(); ++k) slopes[k] = (*block)[k * width];
  }
  const double slope = slopes[row];
  if (!(slope != 0.0) || !std::isfinite(slope)) return false;
  step = -f / slope;
  return std::isfinite(step);
}

bool InitialiseStep::routineOffset(std::size_t r, int col, double& step) {
  const int id = r < s.current.size() ? s.current[r] : -1;
  const bool output =
      id >= 0 && c.equations[static_cast<std::size_t>(id)].Call() >= 0 &&
      c.operandSlot[static_cast<std::size_t>(c.equations[static_cast<std::size_t>(id)].operands)] ==
          col;
  if (output && outputStep(r, col, step)) return true;
  double f = 0.0, slope = 0.0;
  if (!s.RowAt(r, col, f, slope) || !std::isfinite(f) || !std::isfinite(slope) || slope == 0.0)
    return false;
  step = -f / slope;
  return std::isfinite(step);
}

bool InitialiseStep::refresh(const Member& m) {
  for (int col : m.column) {
    if (col < 0 || given[static_cast<std::size_t>(col)]) continue;
    int r = routineRow(col);
    if (r < 0) r = copyRow(col);
    if (r < 0 || !solveAlone(static_cast<std::size_t>(r), col)) return false;
  }
  return true;
}

// A trial value of an unknown the step may start (none given).
void InitialiseStep::put(const Member& m, std::size_t i, double v) {
  const int col = m.column[i];
  if (col < 0 || known[static_cast<std::size_t>(col)]) return;
  s.Set(col, v);
}

void InitialiseStep::settle(const Member& m) {
  for (std::size_t i = 0; i < m.column.size(); ++i) set(m, i, value(m, i));
}

// A trial value of an element's unknown, whoever gave it: the trial's
// end puts every value back.
void InitialiseStep::trial(const Member& m, std::size_t i, double v) {
  const int col = m.column[i];
  if (col < 0) return;
  s.Set(col, v);
}

// A member its routine gives, anew at the current values (the columns
// the user did not give): true without the member, false where a column
// has no routine or it fails. `settled` marks the columns started.
bool InitialiseStep::anew(flash::Members& members, flash::Role r, bool settled) {
  if (!flash::Has(members, r)) return true;
  for (int col : flash::Of(members, r).column) {
    if (col < 0 || user[static_cast<std::size_t>(col)]) continue;
    const int r = routineRow(col);
    if (r < 0 || !solveAlone(static_cast<std::size_t>(r), col)) return false;
    if (settled) {
      known[static_cast<std::size_t>(col)] = 1;
      s.Touch(col);
    }
  }
  return true;
}

namespace detail {

InitialiseReport Initialise(SteadyStateSystem& system, bool ordinary) {
  InitialiseStep step(system);
  step.ordinary = ordinary;
  step.report.ordinary = ordinary;
  step.Known();
  step.CollectFlashElements();
  step.SetAsideConditions();
  if (ordinary) step.SetAsideStarts();
  step.report.started += step.s.StartFromEquations(step.known);
  step.Index();
  if (step.StartFlashElements()) step.report.started += step.s.StartFromEquations(step.known);
  step.s.Flush();
  return step.report;
}

bool InitialiseBeside(SteadyStateSystem& system, const std::vector<std::string>& elements) {
  InitialiseStep step(system);
  step.Known();
  step.CollectFlashElements();
  step.SetAsideConditions();
  // The restarted elements' holders: their unknowns known, their elements
  // no longer waiting to split.
  std::set<std::string> holders;
  for (const std::string& e : elements) holders.insert(HolderOf(e));
  bool others = false;
  for (auto it = step.owners.begin(); it != step.owners.end();) {
    if (holders.count(HolderOf(it->first)) == 0) {
      others = true;
      ++it;
      continue;
    }
    it = step.owners.erase(it);
  }
  if (!others) return false;
  for (QZ_Variable* v : step.problem.Variables()) {
    const int col = step.columnOf(v);
    if (col < 0) continue;
    for (MemberPath cut = CutPath(step.problem.PathOf(v)); !cut.owner.empty();
         cut = CutPath(cut.owner))
      if (holders.count(cut.owner + ".") != 0) {
        step.known[static_cast<std::size_t>(col)] = step.user[static_cast<std::size_t>(col)] = 1;
        break;
      }
  }
  step.report.started += step.s.StartFromEquations(step.known);
  step.Index();
  if (step.StartFlashElements()) step.report.started += step.s.StartFromEquations(step.known);
  step.s.Flush();
  return true;
}

}  // namespace detail

}  // namespace zebexp
