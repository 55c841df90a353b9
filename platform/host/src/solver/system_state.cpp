// The system at the problem's values: load, flush, branches, call
// residuals, Jacobian and scaling (a row read alone, and the starts
// equation by equation: system_state_rows.cpp).

#include "solver/system_state.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <limits>
#include <map>
#include <numeric>
#include <set>
#include <stdexcept>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "equation_state.h"
#include "zebexp/evaluate.h"
#include "zebexp/messages.h"
#include "zebexp/procedures.h"

namespace zebexp {

// Turns a problem into a numeric system of rows and unknowns and evaluates its residuals and
// derivatives at the current values. Build gets the compiled system from the problem's workspace
// or compiles it anew. Load copies the variables' values into x, Flush writes changed unknowns
// back, and Choose decides which equation a row holds under the present conditions. An evaluation
// starts with Begin, which forgets kept call results, picks branches and runs pre-calls; after
// that, call results are kept per call until forgotten. Refresh repeats only the part of Begin
// that moved unknowns reach. Hold freezes the results of certain calls until Release.
void SteadyStateSystem::State::Build() {
  if (!problem.Build(&error)) {
    if (error.empty()) error = "the problem did not build";
    // An empty compiled system stands in after a failure, so that the counts and accessors that go
    // through C() still have an object to read.
    compiled = std::make_shared<CompiledSystem>();
    return;
  }
  workspace = &WorkspaceOf(problem);
  if (!workspace->groups.ready) workspace->groups.Collect(problem);
  SetSimulationTime(problem.Time());
  workspace->groups.Propagate();
  compiled = workspace->compiled;
  // The compiled system left in the workspace is reused if it still fits. Current has then already
  // loaded x, so only the other path calls Load here.
  if (!Current()) {
    compiled = Compile(problem, workspace->groups);
    workspace->compiled = compiled;
    fresh = true;
    Load();
  }
  Ready();
  // Presetting moves unknowns, and a condition may read them. Current therefore runs again; it
  // also reloads x from the variables that PresetConstantCalls has just flushed.
  if (PresetConstantCalls() && !Current()) {
    // The conditions choose other branches at the preset values.
    compiled = Compile(problem, workspace->groups);
    workspace->compiled = compiled;
    fresh = true;
    Load();
    Ready();
  }
}

// Tells whether the kept compilation still describes the problem, with the cheap tests first. A
// changed epoch does not by itself force a compile: the details are compared, and if they hold the
// new epoch is stored, so the next test is a single comparison. As side effects it zeroes the
// derivatives, loads x and sets current.
bool SteadyStateSystem::State::Current() {
  if (compiled == nullptr) return false;
  if (compiled->patternEpoch != detail::g_patternEpoch) {
    if (!PatternHolds()) return false;
    compiled->patternEpoch = detail::g_patternEpoch;
  }
  if (compiled->attributeEpoch != detail::g_attributeEpoch) {
    if (!AttributesHold()) return false;
    compiled->attributeEpoch = detail::g_attributeEpoch;
  }
  if (!C().smoothing.empty() && !detail::SmoothingTolerances::Hold(problem, C().smoothing))
    return false;
  // Steady state: every time derivative in the equations is 0.
  for (QZ_Variable* derivative : C().derivatives) derivative->SetCurrentValue(0.0);
  if (!Load()) return false;
  // Row r was compiled holding equation r. Starting from that identity and letting Choose
  // overwrite the rows of run-time blocks shows whether a block now picks another branch. If row 4
  // ends up with equation 9, the compilation no longer matches.
  current.resize(C().Rows());
  for (std::size_t r = 0; r < current.size(); ++r) current[r] = static_cast<int>(r);
  Choose();
  if (unrowed) return false;
  for (std::size_t r = 0; r < current.size(); ++r)
    if (current[r] != static_cast<int>(r)) return false;
  return true;
}

// Only models whose equations changed after the compiled epoch count: a record changed at 7 breaks
// a compilation of epoch 6, but not one of epoch 7.
bool SteadyStateSystem::State::PatternHolds() const {
  for (const QZ_ModelType* model : problem.Models()) {
    const ModelEquations* record = StateOf(*model);
    if (record != nullptr && record->changed > compiled->patternEpoch) return false;
  }
  return true;
}

// Recomputes from the variables what the compilation took from their attributes: which are fixed,
// the bounds of the unknowns, and the kinds of the identity equations. The comparison is exact, so
// any difference leads to a new compile.
bool SteadyStateSystem::State::AttributesHold() const {
  const CompiledSystem& c = C();
  const Groups& groups = workspace->groups;
  // A variable counts as fixed if it or any variable matched with it is fixed.
  auto fixed = [&](QZ_Variable* v) {
    for (QZ_Variable* m : problem.Matched(v))
      if (m->CurrentSpec() == QZ_SPEC_FIXED) return true;
    return v->CurrentSpec() == QZ_SPEC_FIXED;
  };
  detail::SmoothingTolerances tolerances(problem);
  for (int col = 0; col < c.n; ++col) {
    QZ_Variable* v = c.unknown[static_cast<std::size_t>(col)];
    const int g = c.unknownGroup[static_cast<std::size_t>(col)];
    double lower = v->QZ_LOWERValue();
    double upper = v->QZ_UPPERValue();
    double slack = tolerances.SlackOf(v);
    if (v->CurrentSpec() == QZ_SPEC_FIXED) return false;
    // Members of a group share one unknown, so its range is the intersection of theirs, with the
    // largest slack added to the upper end afterwards. With uppers 100 and 80 and slacks 0 and
    // 0.01, the result is 80 + 0.01 = 80.01.
    if (g >= 0)
      for (auto m = groups.Begin(g); m != groups.End(g); ++m) {
        if ((*m)->CurrentSpec() == QZ_SPEC_FIXED) return false;
        lower = std::max(lower, (*m)->QZ_LOWERValue());
        upper = std::min(upper, (*m)->QZ_UPPERValue());
        slack = std::max(slack, tolerances.SlackOf(*m));
      }
    upper += slack;
    const CompiledSystem::Bounds& kept = c.BoundsOf(static_cast<std::size_t>(col));
    // A NaN bound means unbounded. It must become an infinity before the comparison, because NaN
    // differs from everything, itself included, and would force a compile on each build.
    if ((std::isnan(lower) ? -kInfinity : lower) != kept.lower ||
        (std::isnan(upper) ? kInfinity : upper) != kept.upper)
      return false;
  }
  for (std::size_t i = 0; i < c.constant.size(); ++i) {
    QZ_Variable* v = Solvable(c.constant[i]);
    if (v != nullptr && fixed(v) != c.constantFixed[i]) return false;
  }
  for (std::size_t i = 0; i < c.identityStates.size(); ++i)
    if (CompiledSystem::IdentityKind(problem, c.identityStates[i]) != c.identityKinds[i])
      return false;
  return true;
}

// Moves unknowns that are set by a procedure call without solver inputs straight to the routine's
// value, so that conditions reading them are judged there. Returns true if an unknown moved, in
// which case the branches have to be checked again.
bool SteadyStateSystem::State::PresetConstantCalls() {
  const CompiledSystem& c = C();
  ForgetCalls();
  bool changed = false;
  for (const CompiledSystem::Equation& e : c.equations) {
    // One operand and no solver inputs means the row holds nothing but the call's own output.
    if (e.Call() < 0 || e.operandCount != 1) continue;
    QZ_ProcedureType* p = c.calls[static_cast<std::size_t>(e.Call())];
    if (p->m_nSolverInputs != 0) continue;
    const std::vector<double>* values = CallResiduals(e.Call(), nullptr);
    if (values == nullptr || e.extra < 0 || static_cast<std::size_t>(e.extra) >= values->size())
      continue;
    const int slot = c.operandSlot[static_cast<std::size_t>(e.operands)];
    const double residual = (*values)[static_cast<std::size_t>(e.extra)];
    if (slot < 0 || slot >= c.n || !std::isfinite(residual) || residual == 0.0) continue;
    // A full step for a residual of slope 1 in its unknown. With x = 1 and a routine value of 5
    // the residual is 1 - 5 = -4, and x becomes 1 - (-4) = 5.
    x[static_cast<std::size_t>(slot)] -= residual;
    Touch(slot);
    changed = true;
  }
  // The kept results belong to the values before the step, so they are dropped before anyone can
  // read them as current.
  ForgetCalls();
  Flush();
  return changed;
}

// Fills x from the variables: slots 0 to n - 1 hold the unknowns, and constant i sits in slot n +
// i. Returns false if a constant's kind is not the one compiled in. In that case x is only partly
// filled and the flags below are untouched, so the caller must not evaluate.
bool SteadyStateSystem::State::Load() {
  const CompiledSystem& c = C();
  x.resize(static_cast<std::size_t>(c.Slots()));
  if (c.texts) text.assign(x.size(), nullptr);
  for (int col = 0; col < c.n; ++col)
    x[static_cast<std::size_t>(col)] =
        detail::NumberOf(c.unknown[static_cast<std::size_t>(col)]->CurrentValue());
  for (std::size_t i = 0; i < c.constant.size(); ++i) {
    const YWValue& value = c.constant[i]->CurrentValue();
    const std::size_t slot = static_cast<std::size_t>(c.n) + i;
    if (detail::KindOf(value) != c.kind[slot]) return false;
    x[slot] = detail::NumberOf(value);
    if (c.texts) text[slot] = value.String();
  }
  // x and the variables now agree, so nothing waits to be flushed. Clearing local makes the next
  // Refresh do a full Begin, since branches and call results may stem from older values.
  dirty = false;
  touched.clear();
  local = false;
  ++generation;
  return true;
}

// Writes pending unknowns to the variables. If dirty is set, the whole vector goes out; otherwise
// only the touched columns do, which keeps a change of one column cheap.
void SteadyStateSystem::State::Flush() {
  if (!dirty) {
    for (int col : touched) FlushOne(col);
    touched.clear();
    return;
  }
  for (int col = 0; col < C().n; ++col) FlushOne(col);
  touched.clear();
  dirty = false;
  ++generation;
}

void SteadyStateSystem::State::FlushOne(int col) {
  const CompiledSystem& c = C();
  const double value = x[static_cast<std::size_t>(col)];
  const int g = c.unknownGroup[static_cast<std::size_t>(col)];
  if (g < 0) {
    c.unknown[static_cast<std::size_t>(col)]->SetCurrentValue(value);
  } else {
    const Groups& groups = workspace->groups;
    // One unknown stands for the whole group, so its value goes to all members. Writing only the
    // representative would leave the others at an old value.
    for (auto m = groups.Begin(g); m != groups.End(g); ++m) (*m)->SetCurrentValue(value);
  }
}

// Marks in active the equations that the conditions select. Items lie flat: a block is followed by
// its then-items and after them its else-items, and both counts include nested items. A block at 4
// with 2 then-items and 3 else-items has them at 5 to 6 and 7 to 9, and the walk goes on at 4 + 1
// + 2 + 3 = 10.
void SteadyStateSystem::State::Walk(int first, int count) {
  const CompiledSystem& c = C();
  for (int i = first; i < first + count;) {
    const CompiledSystem::Item& item = c.items[static_cast<std::size_t>(i)];
    if (item.kind == PatternItem::kEquation) {
      active[static_cast<std::size_t>(item.index)] = item.value;
      ++i;
      continue;
    }
    if (Holds(item.value))
      Walk(i + 1, item.thenCount);
    else
      Walk(i + 1 + item.thenCount, item.elseCount);
    i += 1 + item.thenCount + item.elseCount;
  }
}

void SteadyStateSystem::State::Choose() {
  unrowedIn.resize(C().dynamic.size());
  unrowed = false;
  for (std::size_t d = 0; d < unrowedIn.size(); ++d) {
    // ChooseIn must run for each block even when an earlier one already lacks a row, because it
    // also sets the current equations of the block's rows.
    unrowedIn[d] = ChooseIn(C().dynamic[d]) ? 1 : 0;
    unrowed = unrowed || unrowedIn[d];
  }
}

// Assigns the selected equations of one run-time block to its rows and returns true if one is left
// over. If the walk selects equations 7, 8 and 9 at indices 0 to 2 and the rows cover only 0 and
// 1, then 9 remains and the result is true, unless 9 holds identically.
bool SteadyStateSystem::State::ChooseIn(const CompiledSystem::Dynamic& d) {
  const CompiledSystem& c = C();
  active.assign(static_cast<std::size_t>(d.indices), -1);
  Walk(d.items, d.itemCount);
  for (int k = d.rows; k < d.rows + d.rowCount; ++k) {
    const int r = c.dynamicRows[static_cast<std::size_t>(k)];
    const int slot = c.SlotOf(static_cast<std::size_t>(r));
    // A row whose index no selected equation fills gets -1, meaning that it has no active equation
    // here.
    current[static_cast<std::size_t>(r)] =
        slot < d.indices ? active[static_cast<std::size_t>(slot)] : -1;
    if (slot < d.indices) active[static_cast<std::size_t>(slot)] = -1;  // it has its row
  }
  // An equation without a row; one that holds identically needs none.
  for (const int e : active)
    if (e >= 0 && !c.identity[static_cast<std::size_t>(e)]) return true;
  return false;
}

std::string SteadyStateSystem::State::NameOf(std::size_t r) const {
  const int e = r < current.size() ? current[r] : -1;
  if (e >= 0) {
    const QZ_EquationType* equation = C().equations[static_cast<std::size_t>(e)].equation;
    if (equation != nullptr) return problem.EquationName(*equation);
  }
  // A row without an active equation is named after the one it was compiled with, so messages
  // about it can still point to a place in the model.
  const QZ_EquationType* held = C().equations[r].equation;
  return problem.PathOf(held->Owner()) + " equation " + std::to_string(held->Index());
}

// Returns the residuals of a call, running the procedure only if no result is kept. A failure is
// kept too: later requests return null without a new run and without filling why. The pointer
// refers to stored data that the next run of this call overwrites, so copy what must last.
const std::vector<double>* SteadyStateSystem::State::CallResiduals(int call, std::string* why) {
  const std::size_t i = static_cast<std::size_t>(call);
  QZ_ProcedureType* p = C().calls[i];
  if (setsHeld && fits[i]) return &heldResiduals[i];
  if (residualStatus[i] == kNotCalled) {
    // The procedure is handed no input values, only a buffer for its results, so pending unknowns
    // have to reach the variables before it runs.
    Flush();
    std::vector<double>& values = callResiduals[i];
    // An output that the routine does not write stays NaN and so cannot pass for a residual of
    // zero.
    values.assign(static_cast<std::size_t>(std::max(p->m_nOutputValues, 0)), kNaN);
    int position = 0;
    residualStatus[i] = p->Residuals(values.data(), position);
    if (residualStatus[i] < 0 && why != nullptr && why->empty())
      *why = "a procedure call failed: " + ProcedureFailureText(*p, residualStatus[i]);
  }
  return residualStatus[i] < 0 ? nullptr : &callResiduals[i];
}

// Works as CallResiduals does, with its own status, so either can be asked for without the other.
// The block is stored row by row, with one row per output.
const std::vector<double>* SteadyStateSystem::State::CallJacobian(int call, std::string* why) {
  const std::size_t i = static_cast<std::size_t>(call);
  QZ_ProcedureType* p = C().calls[i];
  if (setsHeld && fits[i]) return &heldJacobian[i];
  if (jacobianStatus[i] == kNotCalled) {
    Flush();
    std::vector<double>& values = callJacobian[i];
    // A row has one column for the call's own output and one per solver input. With 2 outputs and
    // 3 inputs the width is 4 and the block has 8 values; output 1 with respect to operand 2 is at
    // 1 * 4 + 2 = 6.
    const std::size_t width = static_cast<std::size_t>(std::max(p->m_nSolverInputs, 0)) + 1;
    values.assign(static_cast<std::size_t>(std::max(p->m_nOutputValues, 0)) * width, 0.0);
    int position = 0;
    jacobianStatus[i] = p->Jacobian(values.data(), position);
    if (jacobianStatus[i] < 0 && why != nullptr && why->empty())
      *why =
          "a procedure call's derivatives failed: " + ProcedureFailureText(*p, jacobianStatus[i]);
  }
  return jacobianStatus[i] < 0 ? nullptr : &callJacobian[i];
}

// Asks the routine's library which traits the routine has and keeps the answer in the compiled
// system, where other states that reuse the compilation find it. The answer is masked to the two
// traits known here.
unsigned SteadyStateSystem::State::Traits(int call) const {
  const CompiledSystem& c = C();
  const std::size_t i = static_cast<std::size_t>(call);
  if (c.callTraits.size() != c.calls.size())
    c.callTraits.assign(c.calls.size(), CompiledSystem::kUnreadTraits);
  if (c.callTraits[i] != CompiledSystem::kUnreadTraits) return c.callTraits[i];
  QZ_ProcedureType& p = *c.calls[i];
  using Entry = unsigned (*)(const char*, int);
  const auto entry = reinterpret_cast<Entry>(p.LibraryEntry("QZR_RoutineTraits"));
  // Not kept where the entry is not found: the library may load later.
  if (entry == nullptr) return 0;
  c.callTraits[i] = static_cast<unsigned char>(entry(p.ProcedureName(), p.m_hostInteger) &
                                               (kRepeatable | kCompositionFreeK));
  return c.callTraits[i];
}

// Runs one call's pre-call step at the present point, even if its last call was a successful
// pre-call. The caller must have forgotten the call's results: with a kept result CallResiduals
// would not run the routine, and the pre-call would not become due.
void SteadyStateSystem::State::PrecallHere(int call) {
  const std::size_t i = static_cast<std::size_t>(call);
  QZ_ProcedureType* p = C().calls[i];
  const bool due = !p->LastCall(QZ_ProcedureType::CallTypePrecall) || p->LastCallFailed();
  if (!due) CallResiduals(call, nullptr);
  p->Precall(true);
  // Those residuals made the pre-call due; it moved the routine's state
  // (its set fitted anew), so they are asked again after it.
  if (!due) residualStatus[i] = kNotCalled;
}

// Opens an evaluation at the present x. The order matters: old results are forgotten first, and
// the unknowns are flushed before the pre-calls, which read the point from the variables.
void SteadyStateSystem::State::Begin(std::string* why) {
  if (why != nullptr) why->clear();
  ForgetCalls();
  Choose();
  // Every evaluation opens with the host's pre-call requests: a
  // declaration with a pre-call step of its own (a local-parameter
  // procedure, whose parameter set the model's other calls read, whatever
  // their order) runs it at the new point before any residual. A failure
  // here is the residual request's to report.
  Flush();
  for (std::size_t i = 0; i < C().calls.size(); ++i)
    if (!setsHeld || !fits[i]) PrecallHere(static_cast<int>(i));
  if (unrowed && why != nullptr && why->empty())
    *why = "a run-time block holds an equation that has no row (its branches differ in length)";
  // From here on branches and call results belong to this x, and Refresh has to look only at
  // columns moved later.
  local = true;
  moved.clear();
}

// Builds the tables that Refresh and Hold follow: from an unknown to the calls and the run-time
// blocks that read it, and from a call to its output columns. They depend only on the compiled
// system, so they are built once. A filled callStart marks them as built, since Index gives it n +
// 1 entries even when n is 0.
void SteadyStateSystem::State::Reach() {
  const CompiledSystem& c = C();
  if (!callStart.empty()) return;
  const std::size_t n = static_cast<std::size_t>(c.n);
  std::vector<std::pair<int, int>> pairs;  // (column, call or model)
  for (const CompiledSystem::Equation& e : c.equations) {
    if (e.Call() < 0) continue;
    for (int k = e.operands; k < e.operands + e.operandCount; ++k) {
      const int slot = c.operandSlot[static_cast<std::size_t>(k)];
      if (slot >= 0 && slot < c.n) pairs.emplace_back(slot, e.Call());
    }
  }
  Index(pairs, n, callStart, callList);
  pairs.clear();
  for (std::size_t d = 0; d < c.dynamic.size(); ++d) {
    const CompiledSystem::Dynamic& dyn = c.dynamic[d];
    for (int i = dyn.items; i < dyn.items + dyn.itemCount; ++i) {
      const CompiledSystem::Item& item = c.items[static_cast<std::size_t>(i)];
      if (item.kind != PatternItem::kBlock) continue;
      // For a block item, value is the equation that holds its condition, so these operands are
      // what the choice of branch depends on.
      const CompiledSystem::Equation& e = c.equations[static_cast<std::size_t>(item.value)];
      for (int k = e.operands; k < e.operands + e.operandCount; ++k) {
        const int slot = c.operandSlot[static_cast<std::size_t>(k)];
        if (slot >= 0 && slot < c.n) pairs.emplace_back(slot, static_cast<int>(d));
      }
    }
  }
  Index(pairs, n, blockStart, blockList);
  // Each call's outputs (its equations' first operands): the calls that
  // read one of them read what its pre-call step fitted.
  pairs.clear();
  for (const CompiledSystem::Equation& e : c.equations) {
    if (e.Call() < 0 || e.operandCount < 1) continue;
    const int slot = c.operandSlot[static_cast<std::size_t>(e.operands)];
    // An output that is not an unknown is recorded as -1 instead of being dropped, so that Refresh
    // can see that its readers are untraceable.
    pairs.emplace_back(e.Call(), slot >= 0 && slot < c.n ? slot : -1);
  }
  Index(pairs, c.calls.size(), outputStart, outputList);
  // Calls use the first stamps and blocks the ones after them, hence the offset in Refresh.
  stamp.assign(c.calls.size() + c.dynamic.size(), 0);
}

// Packs pairs into one list with start offsets: the entries of key k are list[start[k]] up to, but
// not including, list[start[k + 1]]. Pairs (0,2), (0,5), (2,1) with n = 3 give the counts 0, 2, 0,
// 1, which sum to the starts 0, 2, 2, 3, and the list 2, 5, 1; key 1 is empty. Duplicates are
// removed, and first members must lie in 0 to n - 1.
void SteadyStateSystem::State::Index(std::vector<std::pair<int, int>>& pairs, std::size_t n,
                                     std::vector<int>& start, std::vector<int>& list) {
  std::sort(pairs.begin(), pairs.end());
  pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());
  start.assign(n + 1, 0);
  list.clear();
  for (const auto& [col, what] : pairs) {
    ++start[static_cast<std::size_t>(col) + 1];
    list.push_back(what);
  }
  for (std::size_t i = 1; i <= n; ++i) start[i] += start[i - 1];
}

// Brings branches and call results up to date after a few unknowns moved. Without a valid earlier
// Begin, or after a change of the whole vector, it falls back to Begin.
void SteadyStateSystem::State::Refresh() {
  if (!local || dirty) {
    Begin(nullptr);
    return;
  }
  if (moved.empty()) return;
  Reach();
  const CompiledSystem& c = C();
  Flush();
  // Raising the counter makes all earlier stamps outdated without clearing them. A call or block
  // reached from several moved columns is then handled once.
  ++stampNow;
  stale.clear();
  const std::size_t calls = c.calls.size();
  for (int col : moved) {
    const std::size_t at = static_cast<std::size_t>(col);
    for (int k = blockStart[at]; k < blockStart[at + 1]; ++k) {
      const std::size_t d = static_cast<std::size_t>(blockList[static_cast<std::size_t>(k)]);
      if (stamp[calls + d] == stampNow) continue;
      stamp[calls + d] = stampNow;
      unrowedIn[d] = ChooseIn(c.dynamic[d]) ? 1 : 0;
    }
    for (int k = callStart[at]; k < callStart[at + 1]; ++k) {
      const int call = callList[static_cast<std::size_t>(k)];
      if (stamp[static_cast<std::size_t>(call)] == stampNow) continue;
      stamp[static_cast<std::size_t>(call)] = stampNow;
      stale.push_back(call);
    }
  }
  moved.clear();
  unrowed = std::find(unrowedIn.begin(), unrowedIn.end(), 1) != unrowedIn.end();
  // Pre-calls run in ascending call order, as they do in Begin.
  std::sort(stale.begin(), stale.end());
  fitted.clear();
  for (int call : stale) {
    ForgetCall(call);
    if (setsHeld && fits[static_cast<std::size_t>(call)]) continue;
    PrecallHere(call);
    // The last call is a pre-call only if the step really ran just now, so procedures without such
    // a step are not listed.
    if (c.calls[static_cast<std::size_t>(call)]->LastCall(QZ_ProcedureType::CallTypePrecall))
      fitted.push_back(call);
  }
  // A pre-call step fitted its call's parameter set anew: the calls that
  // read the call's outputs (its set's name) read the new set. Calls that
  // read none of them keep their results. An output that is no unknown
  // cannot be traced to its readers: every call is forgotten.
  for (int call : fitted) {
    const std::size_t at = static_cast<std::size_t>(call);
    for (int k = outputStart[at]; k < outputStart[at + 1]; ++k) {
      const int col = outputList[static_cast<std::size_t>(k)];
      if (col < 0) {
        residualStatus.assign(calls, kNotCalled);
        jacobianStatus.assign(calls, kNotCalled);
        return;
      }
      const std::size_t from = static_cast<std::size_t>(col);
      for (int i = callStart[from]; i < callStart[from + 1]; ++i)
        ForgetCall(callList[static_cast<std::size_t>(i)]);
    }
  }
}

// Takes the residuals and derivatives of the calls whose pre-call step feeds other calls and
// freezes them at the present point. While they are held, CallResiduals and CallJacobian return
// the copies and no pre-call runs for them. Returns false, with nothing held, if there is no such
// call or if one of them fails.
bool SteadyStateSystem::State::Hold() {
  const CompiledSystem& c = C();
  setsHeld = false;
  Reach();
  Begin(nullptr);
  // The calls whose pre-call step ran, and of them those whose outputs
  // another call reads.
  fits.assign(c.calls.size(), 0);
  bool any = false;
  for (std::size_t i = 0; i < c.calls.size(); ++i) {
    // This has to be read before any residual is asked for, because such a request replaces the
    // pre-call as the procedure's last call.
    if (!c.calls[i]->LastCall(QZ_ProcedureType::CallTypePrecall)) continue;
    for (int k = outputStart[i]; k < outputStart[i + 1] && !fits[i]; ++k) {
      const int col = outputList[static_cast<std::size_t>(k)];
      if (col < 0) continue;
      const std::size_t from = static_cast<std::size_t>(col);
      // A call's own output is among its operands, so the call shows up in its own reader list and
      // must not count as another reader.
      for (int j = callStart[from]; j < callStart[from + 1]; ++j)
        if (callList[static_cast<std::size_t>(j)] != static_cast<int>(i)) fits[i] = 1;
    }
    any = any || fits[i];
  }
  if (!any) return false;
  heldResiduals.resize(c.calls.size());
  heldJacobian.resize(c.calls.size());
  for (std::size_t i = 0; i < c.calls.size(); ++i) {
    if (!fits[i]) continue;
    const std::vector<double>* values = CallResiduals(static_cast<int>(i), nullptr);
    const std::vector<double>* block = CallJacobian(static_cast<int>(i), nullptr);
    if (values == nullptr || block == nullptr) return false;
    heldResiduals[i] = *values;
    heldJacobian[i] = *block;
  }
  // Set only after all copies are taken. Set earlier, the requests above would return the still
  // unfilled copies instead of running the routines.
  setsHeld = true;
  return true;
}

void SteadyStateSystem::State::Release() {
  if (!setsHeld) return;
  setsHeld = false;
  // Results computed while the sets were held belong to the frozen sets, so they are dropped along
  // with them.
  ForgetCalls();
}

// Returns the equation a row holds if it can be evaluated, that is, if it has a call or a program
// root. Otherwise it returns null and fills why if that is still empty. For an equation with
// neither, extra is an index into the compile errors, while for a call it is the output number.
const CompiledSystem::Equation* SteadyStateSystem::State::Held(std::size_t r,
                                                               std::string* why) const {
  const int id = current[r];
  const CompiledSystem::Equation* e =
      id >= 0 ? &C().equations[static_cast<std::size_t>(id)] : nullptr;
  if (e != nullptr && (e->Call() >= 0 || e->Root() >= 0)) return e;
  if (why != nullptr && why->empty())
    *why = NameOf(r) + (e == nullptr ? " has no active equation"
                                     : ": " + C().errors[static_cast<std::size_t>(e->extra)]);
  return nullptr;
}

namespace {

// The calls whose routines refused their inputs at one evaluation, each
// reason once (the routine's words without the call's routine) with the
// first call that gave it: a problem whose calls lack several data (a
// sensor's properties whose component data some member lacks, a pH
// without water) is told them all at once. A call the host could not make
// (its library or entry not found) is told alone, as the first failure
// is; so is any failure after another first reason.
class CallFailures {
 public:
  void Add(int call, const QZ_ProcedureType& p, int status, bool first) {
    if (status != QZ_ProcedureType::kRoutineFailed) return;
    const std::size_t i = static_cast<std::size_t>(call);
    if (i >= told_.size()) told_.resize(i + 1, 0);
    if (told_[i] != 0) return;  // a call of several rows
    told_[i] = 1;
    leads_ = leads_ || first;
    std::string text = ProcedureFailureText(p, status);
    // The reason is compared without its routine suffix, so two routines refusing for the same
    // cause count once. The stored text keeps the suffix of the call that gave the reason first.
    const std::string routine = std::string("; routine ") + p.DLLName() + " " + p.ProcedureName();
    const bool suffixed = text.size() >= routine.size() &&
                          text.compare(text.size() - routine.size(), routine.size(), routine) == 0;
    if (!reasons_.insert(suffixed ? text.substr(0, text.size() - routine.size()) : text).second)
      return;
    if (texts_.size() < kNamed) texts_.push_back(std::move(text));
  }
  // The collected text replaces the first message only if a routine's refusal was that first
  // message and a second reason exists.
  bool Several() const { return leads_ && reasons_.size() > 1; }
  // "procedure calls failed: (1) ...; (2) ...", beyond kNamed counted.
  std::string Text() const {
    std::string text = "procedure calls failed:";
    for (std::size_t k = 0; k < texts_.size(); ++k)
      text += (k == 0 ? " (" : "; (") + std::to_string(k + 1) + ") " + texts_[k];
    // With 32 different reasons, 30 are written out and the text ends in "and 2 other reasons".
    const std::size_t more = reasons_.size() - texts_.size();
    if (more > 0)
      text += "; and " + std::to_string(more) + (more == 1 ? " other reason" : " other reasons");
    return text;
  }

 private:
  static constexpr std::size_t kNamed = 30;
  std::vector<char> told_;
  std::unordered_set<std::string> reasons_;
  std::vector<std::string> texts_;
  bool leads_ = false;
};

}  // namespace

// Evaluates all rows at the present x. A failing row does not end the loop: it stays NaN, the
// result becomes false, and the remaining rows still run, so several refusals can be reported
// together.
bool SteadyStateSystem::State::Residuals(std::vector<double>& residuals, std::string* why) {
  const CompiledSystem& c = C();
  Begin(why);
  residuals.assign(c.Rows(), kNaN);
  bool ok = !unrowed;
  CallFailures failed;
  for (std::size_t r = 0; r < c.Rows(); ++r) {
    const CompiledSystem::Equation* e = Held(r, why);
    if (e == nullptr) {
      ok = false;
      continue;
    }
    if (e->Call() < 0) {
      residuals[r] = Run(*e);
      continue;
    }
    // Read before the request below, which may fill why itself.
    const bool first = why != nullptr && why->empty();
    if (const std::vector<double>* values = CallResiduals(e->Call(), why)) {
      if (e->extra >= 0 && static_cast<std::size_t>(e->extra) < values->size())
        residuals[r] = (*values)[static_cast<std::size_t>(e->extra)];
    } else {
      ok = false;
      const std::size_t call = static_cast<std::size_t>(e->Call());
      if (why != nullptr) failed.Add(e->Call(), *c.calls[call], residualStatus[call], first);
    }
  }
  // Failures are added only when why is given, so Several being true implies that the pointer is
  // not null.
  if (failed.Several()) *why = failed.Text();
  return ok;
}

// Fills one value per matrix entry and one scale per row, where the scale is at least 1. With x =
// 200 and a derivative of 0.5 the term is 100 and becomes the scale; with x = 0.1 and a derivative
// of 2 the term 0.2 leaves it at 1.
bool SteadyStateSystem::State::Jacobian(std::vector<double>& values, std::vector<double>& scales,
                                        std::string* why) {
  const CompiledSystem& c = C();
  Begin(why);
  values.assign(static_cast<std::size_t>(c.entries), 0.0);
  scales.assign(c.Rows(), 1.0);
  bool ok = !unrowed;
  for (std::size_t r = 0; r < c.Rows(); ++r) {
    double& scale = scales[r];
    // Each operand's derivative: the scale is the largest |x dr/dx|.
    auto add = [&](int operand, double d) {
      const int slot = c.operandSlot[static_cast<std::size_t>(operand)];
      const double x0 = c.kind[static_cast<std::size_t>(slot)] == OperandKind::kNumber
                            ? x[static_cast<std::size_t>(slot)]
                            : 0.0;
      const double term = std::fabs(d * x0);
      if (std::isfinite(term)) scale = std::max(scale, term);
      const int entry = c.operandEntry[static_cast<std::size_t>(operand)];
      // Operands that share an entry are summed, while the scale looks at them singly. At x = 10,
      // derivatives 3 and -3 cancel to an entry of 0 but still give a scale of 30. Operands
      // without an entry affect the scale only.
      if (entry >= 0) values[static_cast<std::size_t>(entry)] += d;
    };
    const CompiledSystem::Equation* held = Held(r, why);
    if (held == nullptr) {
      ok = false;
      continue;
    }
    const CompiledSystem::Equation& e = *held;
    if (e.Call() >= 0) {
      const std::vector<double>* block = CallJacobian(e.Call(), why);
      if (block == nullptr) {
        ok = false;
        continue;
      }
      QZ_ProcedureType* p = c.calls[static_cast<std::size_t>(e.Call())];
      const std::size_t width = static_cast<std::size_t>(std::max(p->m_nSolverInputs, 0)) + 1;
      const int k = e.extra;
      // The block is read by position, so the row must lie inside it and its operand count must
      // equal the width; otherwise derivatives would land on the wrong unknowns or the read would
      // run past the end.
      if (k < 0 || static_cast<std::size_t>(e.operandCount) != width ||
          (static_cast<std::size_t>(k) + 1) * width > block->size()) {
        ok = false;
        if (why != nullptr && why->empty())
          *why = NameOf(r) + ": its adapter's derivative rows do not fit its entries";
        continue;
      }
      for (std::size_t j = 0; j < width; ++j)
        add(e.operands + static_cast<int>(j), (*block)[static_cast<std::size_t>(k) * width + j]);
    } else if (const CompiledSystem::Mixing* m = Absent(e)) {
      // Such a row is differentiated as own minus liquid, without running its program.
      add(e.operands + m->own, 1.0);
      add(e.operands + m->liquid, -1.0);
    } else {
      const int nodes = static_cast<int>(c.programs.nodes[static_cast<std::size_t>(e.Root())].size);
      // Partials is given no operand values and builds on what this run of Value leaves in the
      // runner, so the two must stay together and in this order.
      runner.Value(c.programs, e.Root(), nodes, OperandsOf(e));
      partials.assign(static_cast<std::size_t>(e.operandCount), 0.0);
      runner.Partials(c.programs, e.Root(), nodes, partials.data(), nullptr);
      for (int k = 0; k < e.operandCount; ++k)
        add(e.operands + k, partials[static_cast<std::size_t>(k)]);
    }
  }
  return ok;
}

// Gives starting values to unknowns that a call with a pre-call step determines alone, by one
// Newton step on the row. Unknowns with a given value, in their own right or through a matched
// variable, are left as they are. Returns the number of steps taken.
int SteadyStateSystem::State::StartRoutineConstants() {
  const CompiledSystem& c = C();
  int started = 0;
  Begin(nullptr);
  // The calls whose pre-call step ran in Begin.
  std::vector<char> precalled(c.calls.size(), 0);
  // Noted for all calls beforehand, since the residual requests in the loop below change what the
  // last call was.
  for (std::size_t i = 0; i < c.calls.size(); ++i)
    precalled[i] = c.calls[i]->LastCall(QZ_ProcedureType::CallTypePrecall) ? 1 : 0;
  for (std::size_t r = 0; r < c.Rows(); ++r) {
    const CompiledSystem::Equation* e = Held(r, nullptr);
    if (e == nullptr || e->Call() < 0 || e->operandCount < 1 || e->extra < 0) continue;
    if (!precalled[static_cast<std::size_t>(e->Call())]) continue;
    const int col = c.operandSlot[static_cast<std::size_t>(e->operands)];
    if (col < 0 || col >= c.n) continue;
    QZ_Variable* v = c.unknown[static_cast<std::size_t>(col)];
    bool given = problem.ValueGiven(v);
    for (QZ_Variable* m : problem.Matched(v)) given = given || problem.ValueGiven(m);
    if (given) continue;
    const std::vector<double>* values = CallResiduals(e->Call(), nullptr);
    const std::vector<double>* block = CallJacobian(e->Call(), nullptr);
    QZ_ProcedureType* p = c.calls[static_cast<std::size_t>(e->Call())];
    const std::size_t width = static_cast<std::size_t>(std::max(p->m_nSolverInputs, 0)) + 1;
    const std::size_t row = static_cast<std::size_t>(e->extra);
    if (values == nullptr || block == nullptr || row >= values->size() ||
        static_cast<std::size_t>(e->operandCount) != width || (row + 1) * width > block->size())
      continue;
    double slope = 0.0;
    bool alone = true;
    for (std::size_t j = 0; j < width; ++j) {
      // The derivatives of the row's own unknown are summed over its operands. Any other unknown
      // with a nonzero derivative rules the step out, because the row then does not fix this
      // unknown alone; constants do not matter.
      const int slot = c.operandSlot[static_cast<std::size_t>(e->operands) + j];
      const double d = (*block)[row * width + j];
      if (slot == col)
        slope += d;
      else if (slot >= 0 && slot < c.n)
        alone = alone && d == 0.0;
    }
    const double f = (*values)[row];
    if (!alone || slope == 0.0 || !std::isfinite(slope) || !std::isfinite(f)) continue;
    // With x = 2, f = -3 and a slope of 1, the new value is 2 - (-3) / 1 = 5.
    const double next = x[static_cast<std::size_t>(col)] - f / slope;
    if (!std::isfinite(next) || next == x[static_cast<std::size_t>(col)]) continue;
    x[static_cast<std::size_t>(col)] = next;
    Touch(col);
    ++started;
  }
  Flush();
  return started;
}

// A failed build does not show in the constructor's result: the reason is in Error, and the system
// then has an empty compilation.
SteadyStateSystem::SteadyStateSystem(Problem& problem) : m_state(std::make_unique<State>(problem)) {
  m_state->Build();
}

SteadyStateSystem::~SteadyStateSystem() = default;

const std::string& SteadyStateSystem::Error() const { return m_state->error; }
// True if this build had to compile, false if it took over the workspace's compilation.
bool SteadyStateSystem::Compiled() const { return m_state->fresh; }
int SteadyStateSystem::EquationCount() const { return static_cast<int>(m_state->C().Rows()); }
int SteadyStateSystem::UnknownCount() const { return m_state->C().n; }

std::string SteadyStateSystem::EquationName(int row) const {
  if (row < 0 || row >= EquationCount()) return "";
  return m_state->NameOf(static_cast<std::size_t>(row));
}

std::string SteadyStateSystem::UnknownName(int column) const {
  if (column < 0 || column >= UnknownCount()) return "";
  return m_state->problem.GroupName(m_state->C().unknown[static_cast<std::size_t>(column)]);
}

QZ_Variable* SteadyStateSystem::Unknown(int column) const {
  if (column < 0 || column >= UnknownCount()) return nullptr;
  return m_state->C().unknown[static_cast<std::size_t>(column)];
}

// Copies only the unknowns; the constants behind them in x are left out.
std::vector<double> SteadyStateSystem::Values() const {
  return std::vector<double>(m_state->x.begin(), m_state->x.begin() + UnknownCount());
}

void SteadyStateSystem::SetValues(const std::vector<double>& values) {
  m_state->SetUnknowns(values.data(), values.size());
  // Flushed at once, so that the problem's variables show the new values without waiting for an
  // evaluation.
  m_state->Flush();
}

std::vector<double> SteadyStateSystem::Lower() const {
  const CompiledSystem& c = m_state->C();
  std::vector<double> lower(c.boundsOf.size());
  for (std::size_t col = 0; col < lower.size(); ++col) lower[col] = c.BoundsOf(col).lower;
  return lower;
}
// These limits include the smoothing slack, so they can lie above the limit set on the variable
// itself.
std::vector<double> SteadyStateSystem::Upper() const {
  const CompiledSystem& c = m_state->C();
  std::vector<double> upper(c.boundsOf.size());
  for (std::size_t col = 0; col < upper.size(); ++col) upper[col] = c.BoundsOf(col).upper;
  return upper;
}

bool SteadyStateSystem::Residuals(std::vector<double>& residuals, std::string* why) {
  return m_state->Residuals(residuals, why);
}

// Turns the values per entry into a list of row, column and value for the equations now active.
// Rows that failed still get their entries, with the zeros of the initial fill, so the list is
// complete only if the result is true.
bool SteadyStateSystem::Jacobian(std::vector<Entry>& entries, std::vector<double>& scales,
                                 std::string* why) {
  State& s = *m_state;
  std::vector<double> values;
  const bool ok = s.Jacobian(values, scales, why);
  entries.clear();
  const CompiledSystem& c = s.C();
  for (std::size_t r = 0; r < s.current.size(); ++r) {
    if (s.current[r] < 0) continue;
    const CompiledSystem::Equation& e = c.equations[static_cast<std::size_t>(s.current[r])];
    const std::size_t first = entries.size();
    for (int k = e.operands; k < e.operands + e.operandCount; ++k) {
      const int entry = c.operandEntry[static_cast<std::size_t>(k)];
      if (entry < 0) continue;
      const int column = c.operandSlot[static_cast<std::size_t>(k)];
      bool seen = false;
      // The value already sums all operands of that column, so a second entry for the same column
      // would count it twice. The search starts at first, the beginning of this row's entries.
      for (std::size_t i = first; i < entries.size(); ++i)
        seen = seen || entries[i].column == column;
      if (!seen)
        entries.push_back({static_cast<int>(r), column, values[static_cast<std::size_t>(entry)]});
    }
  }
  return ok;
}

// The report is worked out on first request and kept in the compiled system, so it is reused as
// long as the compilation is. The caller gets a copy.
StructureReport SteadyStateSystem::Structure() const {
  const CompiledSystem& c = m_state->C();
  if (c.structure == nullptr)
    c.structure = std::make_unique<const StructureReport>(m_state->Structure());
  return *c.structure;
}

}  // namespace zebexp
