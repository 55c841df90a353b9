// The solver's private state: the compiled system (what holds while the
// problem's structure does) and the system at the problem's values.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "open_index.h"
#include "problem/matched_groups.h"
#include "program.h"
#include "sparse_lu.h"
#include "zebexp/problem.h"
#include "zebexp/solver.h"
#include "zebexp/vars.h"

namespace zebexp {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

inline std::string Plural(int n, const char* word) {
  return std::to_string(n) + " " + word + (n == 1 ? "" : "s");
}

// The first line of a text (a verdict's head, quoted in another line).
inline std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

// Six significant digits: enough to read a residual by.
inline std::string Short(double x) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.6g", x);
  return buf;
}

// Names separated by ", " (a NameList, or a vector of strings).
template <typename Names>
inline std::string Joined(const Names& names) {
  std::string out;
  for (const std::string_view n : names) {
    if (!out.empty()) out += ", ";
    out += n;
  }
  return out;
}

using detail::OperandKind;

// A time derivative, or a variable the solver does not solve for, is no
// unknown; every other real variable may be one.
inline QZ_Variable* Solvable(QZ_VarParam* v) {
  auto* variable = dynamic_cast<QZ_Variable*>(v);
  if (variable == nullptr || variable->DerivativeOf() != nullptr) return nullptr;
  return variable;
}

struct FlashLayout;

// Everything about the system that holds while the problem's structure does:
// its rows and unknowns, every equation flattened once into a program over
// one dense array of values (slots), the Jacobian's pattern and the layout
// of the run-time blocks. Read-only once compiled, but for the
// degrees-of-freedom check, made on first request.
struct CompiledSystem {
  std::uint64_t id = 0;
  // The epochs it was compiled at, or found to hold at since (Current).
  mutable std::uint64_t patternEpoch = 0;
  mutable std::uint64_t attributeEpoch = 0;

  // Slots: [0, n) the unknowns' columns; [n, slots) operands read as they
  // stand when a solution starts (fixed variables, parameters, time
  // derivatives, variables of branches not taken).
  int n = 0;
  std::vector<QZ_Variable*> unknown;   // each column's representative
  std::vector<int> unknownGroup;       // its group of matched variables; -1: none
  std::vector<QZ_VarParam*> constant;  // slot n + i reads constant[i]
  std::vector<bool> constantFixed;     // per constant: a variable fixed when compiled
  std::vector<OperandKind> kind;       // per slot, as compiled
  bool texts = false;                  // some slot holds a text
  // Per column its bounds, the tightest of its group (NaN read as none),
  // as a pair of `bounds`: the columns share the few pairs their variables'
  // types give, so that a column costs an index rather than two numbers.
  struct Bounds {
    double lower, upper;
  };
  std::vector<Bounds> bounds;
  std::vector<std::uint32_t> boundsOf;  // per column

  // A token equation is a program; a procedure equation a share of its
  // call. Conditions of run-time blocks are programs without a row.
  struct Equation {
    const QZ_EquationType* equation = nullptr;
    int operands = 0;  // its first operand in operandSlot and operandEntry
    int operandCount = 0;
    int extra = -1;  // a call's equation number from 0; a program's failure (errors) or -1
    // The program's first node (from 0), or the procedure call c as
    // -2 - c; -1: neither (a program that failed).
    int target = -1;

    int Root() const { return target >= 0 ? target : -1; }       // -1: no program
    int Call() const { return target < -1 ? -2 - target : -1; }  // -1: a program
  };
  static_assert(sizeof(Equation) <= 24, "an equation record is three words");
  std::vector<Equation> equations;
  std::vector<int> operandSlot;
  std::vector<int> operandEntry;  // the operand's entry within its row; -1: no unknown
  detail::ProgramStore programs;
  std::vector<std::string> errors;

  // Rows: row r is held by equation r when compiled (its model and index
  // are that equation's); per row its slot among its model's equations
  // (branch_slots.h).
  std::vector<int> rowSlot;
  // The Jacobian's pattern: in each row, every unknown of every equation
  // the row may hold (the branches of run-time blocks alike), each once,
  // numbered by columns (operandEntry gives an operand's entry); the LU
  // analysed it when the system was compiled.
  int entries = 0;
  mutable detail::SparseLU lu;

  // Run-time blocks: per model with any, its pattern laid out as items in
  // the order of a walk (a block, its THEN items, its ELSE items) and the
  // rows that choose among its equations at every evaluation.
  struct Item {
    int kind;   // PatternItem::kEquation or kBlock
    int value;  // the equation, or the block's condition (an equation without a row)
    int index;  // kEquation: its slot in the model (branch_slots.h)
    int thenCount;
    int elseCount;
  };
  struct Dynamic {
    int items;
    int itemCount;
    int rows;  // in dynamicRows
    int rowCount;
    int indices;  // one more than the largest slot
  };
  std::vector<Item> items;
  std::vector<Dynamic> dynamic;
  std::vector<int> dynamicRows;

  std::vector<QZ_ProcedureType*> calls;
  // Per call, what its routine's library says of its answers
  // (SteadyStateSystem::State::Traits), read on the first request that
  // finds the library's traits entry: kUnreadTraits until then.
  static constexpr unsigned char kUnreadTraits = 0xff;
  mutable std::vector<unsigned char> callTraits;
  // The time derivatives the equations read: 0 in a steady state.
  std::vector<QZ_Variable*> derivatives;
  // The states a steady state holds at their values (an equation of their
  // time derivative alone holds identically and has no row; the state is
  // no unknown), a group by its first member; per equation, whether it is
  // such an equation (a block may choose it: it needs no row).
  std::vector<QZ_Variable*> held;
  std::vector<char> identity;
  // The state of each equation of its time derivative alone, and what its
  // specification made of the equation: a constant state's (no row), a
  // held state's (no row, the state no unknown) or a row kept.
  static constexpr char kKeptState = 0, kFixedState = 1, kHeldState = 2;
  static char IdentityKind(Problem& problem, QZ_Variable* state);
  std::vector<QZ_Variable*> identityStates;
  std::vector<char> identityKinds;

  // The equations that state a property of a flash element's liquid-plus-
  // salt mixture (kLiquidSaltMixture, initialise.h), found by the element's
  // members among their operands: where the mixture's fraction is 0, or
  // the mixture holds no salt phase, such a row reads A = B, the mixture at
  // its liquid. Its operands (positions in the equation's): the fraction,
  // A and B.
  struct Mixing {
    int fraction, own, liquid;
    bool alone;  // the mixture holds its liquid alone: A = B at every fraction
  };
  std::vector<Mixing> mixings;
  std::vector<int> mixingOf;  // per equation its entry in mixings, -1; empty: none has one

  // The flash elements whose smoothing tolerance the bounds read, with
  // the tolerance each had: a solve that starts at another compiles anew
  // (a value, not an attribute, so no epoch tells).
  std::vector<std::pair<std::string, double>> smoothing;

  // The flash elements as the initialisation step reads them
  // (initialise.h), found on the stability check's first request.
  mutable std::shared_ptr<FlashLayout> flashLayout;

  // The degrees-of-freedom check, made on first request; the reports of
  // later solutions share its name lists.
  mutable std::unique_ptr<const StructureReport> structure;

  std::size_t Rows() const { return rowSlot.size(); }
  int Slots() const { return n + static_cast<int>(constant.size()); }
  int SlotOf(std::size_t row) const { return rowSlot[row]; }
  const Bounds& BoundsOf(std::size_t col) const { return bounds[boundsOf[col]]; }
  // A value of the column within its bounds; crossing bounds (lower above
  // upper) clip nothing.
  double Clip(std::size_t col, double v) const {
    const Bounds& b = BoundsOf(col);
    return b.lower <= b.upper ? std::min(std::max(v, b.lower), b.upper) : v;
  }
};

// What a problem keeps for its solutions: its matched groups in the order
// of its variables (problem/matched_groups.h) and the compiled system.
struct SolverWorkspace : Problem::Workspace {
  Groups groups;
  std::shared_ptr<const CompiledSystem> compiled;
};

// The problem's workspace for its solutions, made on first request.
SolverWorkspace& WorkspaceOf(Problem& problem);

// Numbers by the addresses they stand for (open_index.h): a table of the
// numbers alone, at most two-thirds full. The caller tells whether a number
// stands for an address (`holds(number, address)`) and, when the table
// grows, which address a number stands for (`keyOf(number)`), from the
// lists the numbers index; an entry costs a few bytes rather than a node of
// a map.
class NumberIndex {
 public:
  // Room for `count` numbers without growing; before the first Insert.
  void Reserve(std::size_t count) {
    if (m_index.empty()) m_index.Reserve(count, [](int) { return std::size_t{0}; });
  }
  // The number that stands for `key`; -1 when none does.
  template <class Holds>
  int Find(const void* key, Holds holds) const {
    const int* found = m_index.Find(Home(key), [&](int number) { return holds(number, key); });
    return found != nullptr ? *found : -1;
  }
  // Adds `number` for `key`, which has none yet.
  template <class KeyOf>
  void Insert(const void* key, int number, KeyOf keyOf) {
    m_index.Insert(number, Home(key), [&](int n) { return Home(keyOf(n)); });
  }

 private:
  struct Rules {
    static int Free() { return -1; }
    static bool IsFree(int number) { return number < 0; }
    static constexpr std::size_t kFirst = 64;
    static constexpr std::size_t kFullTimes = 2, kFullPer = 3;
  };
  static std::size_t Home(const void* key) {
    return SpreadBits(static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(key)));
  }
  OpenIndex<int, Rules> m_index;
};

// The system of the problem's structure, compiled from its equations.
std::shared_ptr<const CompiledSystem> Compile(Problem& problem, const Groups& groups);

struct SteadyStateSystem::State {
  explicit State(Problem& p) : problem(p) {}

  Problem& problem;
  std::string error;
  SolverWorkspace* workspace = nullptr;
  std::shared_ptr<const CompiledSystem> compiled;
  bool fresh = false;  // compiled for this system

  std::vector<double> x;  // per slot
  // Every change of an unknown's slot is told: one unknown by Touch, a
  // whole write (SetUnknowns, Load, a copy marked dirty) by its Flush. Each
  // moves `generation`, so that what was evaluated at the unknowns as they
  // stood is known to stand while it has not moved.
  std::uint64_t generation = 0;
  // Newton's evaluation where it converged (HoldAnswer): the residuals
  // and the Jacobian's values (one per entry of the pattern) at the
  // unknowns of generation `at`. While they stand there, a row read with
  // `readAnswer` (the stability check's reading of relations whose
  // routines answer from their inputs alone) is read from it, not
  // evaluated anew. Newton's next run takes its room back (TakeAnswer), so
  // that holding it costs no memory beside Newton's own.
  struct Answer {
    std::vector<double> residuals, jacobian;
    std::uint64_t at = 0;
    bool held = false;
  };
  Answer answer;
  bool readAnswer = false;
  // The unknowns as a solve from the user's start values began (empty
  // without such values): with the values the user's replaced, the start
  // of a solve without them (InitialiseStep::SetAsideStarts).
  std::vector<double> start;
  std::vector<const char*> text;  // per slot, when any holds a text
  std::vector<int> current;       // per row: the equation it holds now
  bool dirty = false;             // unknowns the variables do not hold yet
  // Unknowns changed one at a time (Touch) while not `dirty`: a flush
  // writes only these, so that a step that moves a few unknowns between
  // evaluations costs what it moves, not the whole system.
  std::vector<int> touched;
  // Local evaluation (Refresh): after a whole evaluation (Begin), every
  // unknown touched since is in `moved`, so that the next evaluation redoes
  // only what those reach: the calls they are an input of, the run-time
  // blocks whose conditions read them.
  bool local = false;
  std::vector<int> moved;
  std::vector<int> callStart, callList;      // per column: the calls it is an input of
  std::vector<int> blockStart, blockList;    // per column: the models whose conditions read it
  std::vector<int> outputStart, outputList;  // per call: its outputs' columns (-1: no unknown)
  std::vector<int> fitted;                   // calls whose pre-call step ran (Refresh)
  std::vector<std::uint32_t> stamp;          // per call, then per model with blocks
  std::uint32_t stampNow = 0;
  std::vector<int> stale;

  // Local parameter sets held (Hold): a fit is a call with a pre-call step
  // whose outputs (its set's name) other calls read. While `setsHeld`, no fit
  // reaches its routine (neither its pre-call step nor its residuals, each
  // of which fits its set anew): its results are those at the point held,
  // and the calls that read its set evaluate the local models fitted
  // there, whose derivatives are then the whole of their slopes.
  bool setsHeld = false;
  std::vector<char> fits;  // per call
  std::vector<std::vector<double>> heldResiduals, heldJacobian;

  detail::ProgramRunner runner;
  std::vector<double> partials;
  std::vector<int> active;      // per equation slot of a model with blocks
  bool unrowed = false;         // an active equation has no row (Choose)
  std::vector<char> unrowedIn;  // per model with blocks

  // The procedure calls' results at one point.
  static constexpr int kNotCalled = std::numeric_limits<int>::min();
  std::vector<int> residualStatus, jacobianStatus;
  std::vector<std::vector<double>> callResiduals, callJacobian;

  const CompiledSystem& C() const { return *compiled; }

  // Operands read from the slots.
  struct Slots {
    const int* slot;
    const double* x;
    const char* const* text;
    double Number(int k) const { return x[slot[k]]; }
    const char* Text(int k) const { return text != nullptr ? text[slot[k]] : ""; }
  };
  Slots OperandsOf(const CompiledSystem::Equation& e) const {
    return {C().operandSlot.data() + e.operands, x.data(), text.empty() ? nullptr : text.data()};
  }
  // The mixing rule of a row whose mixture is absent (its fraction 0) or
  // holds its liquid alone; null where the equation states no mixture's
  // property, or its mixture is present beside a salt phase.
  const CompiledSystem::Mixing* Absent(const CompiledSystem::Equation& e) const {
    const CompiledSystem& c = C();
    if (c.mixingOf.empty()) return nullptr;
    const std::size_t id = static_cast<std::size_t>(&e - c.equations.data());
    const int rule = id < c.mixingOf.size() ? c.mixingOf[id] : -1;
    if (rule < 0) return nullptr;
    const CompiledSystem::Mixing& m = c.mixings[static_cast<std::size_t>(rule)];
    return m.alone || Operand(e, m.fraction) == 0.0 ? &m : nullptr;
  }
  double Operand(const CompiledSystem::Equation& e, int k) const {
    return x[static_cast<std::size_t>(C().operandSlot[static_cast<std::size_t>(e.operands + k)])];
  }
  double Run(const CompiledSystem::Equation& e) {
    if (const CompiledSystem::Mixing* m = Absent(e))
      return Operand(e, m->own) - Operand(e, m->liquid);
    const int root = e.Root();
    return runner.Value(C().programs, root,
                        static_cast<int>(C().programs.nodes[static_cast<std::size_t>(root)].size),
                        OperandsOf(e));
  }

  void Build();

  void Ready() {
    current.resize(C().Rows());
    for (std::size_t r = 0; r < current.size(); ++r) current[r] = static_cast<int>(r);
    callResiduals.resize(C().calls.size());
    callJacobian.resize(C().calls.size());
  }

  // Whether the kept system still holds at the problem's values: nothing
  // registered or specified differently since, every operand of the kind it
  // was, every block on the branch it was. Loads the values when it holds.
  bool Current();

  // Registrations moved the pattern epoch: the system holds while none of
  // them was this problem's (other problems' models register on their own).
  bool PatternHolds() const;

  // An attribute moved the attribute epoch: the system holds while what it
  // was compiled from reads as it did: every unknown free (its group
  // alike) within the same bounds, every variable among the constants fixed
  // or free as it was.
  bool AttributesHold() const;

  // The outputs of procedure calls without variable inputs (a solution
  // mode, a deviate of a constant time) are fixed by their routines: they
  // start at the routines' values, so that the branches the conditions
  // choose at the start see them. True when an output changed.
  bool PresetConstantCalls();

  // The slots from the variables; false when an operand is no longer of
  // the kind it was compiled for.
  bool Load();

  // Unknown `col`'s slot changed: the variables take it at the next flush.
  void Touch(int col) {
    ++generation;
    if (dirty) return;
    touched.push_back(col);
    if (local) moved.push_back(col);
  }

  // A trial's undo log (TrialScope): while one is open, each unknown's
  // value before the trial changed it.
  std::vector<std::pair<int, double>>* undo = nullptr;
  // Unknown `col` takes `v`, the open trial remembering what it was.
  void Set(int col, double v) {
    const std::size_t at = static_cast<std::size_t>(col);
    if (undo != nullptr) undo->emplace_back(col, x[at]);
    x[at] = v;
    Touch(col);
  }

  // The variables take the unknowns' values, each group alike.
  void Flush();
  void FlushOne(int col);

  void SetUnknowns(const double* values, std::size_t count) {
    const std::size_t n = std::min(count, static_cast<std::size_t>(C().n));
    std::copy(values, values + n, x.begin());
    dirty = dirty || n > 0;
    ++generation;
  }

  // Newton's residuals and Jacobian at the unknowns as they stand, held
  // (their vectors' contents moved in); TakeAnswer gives their room back,
  // the answer no longer held.
  void HoldAnswer(std::vector<double>& residuals, std::vector<double>& jacobian) {
    answer.residuals.swap(residuals);
    answer.jacobian.swap(jacobian);
    answer.at = generation;
    answer.held = true;
  }
  void TakeAnswer(std::vector<double>& residuals, std::vector<double>& jacobian) {
    residuals.swap(answer.residuals);
    jacobian.swap(answer.jacobian);
    answer.held = false;
  }
  // Whether the answer held stands at the unknowns as they are.
  bool AtAnswer() const { return answer.held && answer.at == generation; }

  bool Holds(int condition) {
    const CompiledSystem::Equation& e = C().equations[static_cast<std::size_t>(condition)];
    if (e.Root() < 0) return false;
    const double value = Run(e);
    return value != 0.0 && !std::isnan(value);
  }

  void Walk(int first, int count);

  // The rows of models with run-time blocks take the equations of the
  // branches their conditions choose now. A branch that holds an equation
  // where the compiled one held none (a block whose branches differ in
  // length) has no row for it: `unrowed` tells.
  void Choose();
  // Choose for one model's blocks: true when its branches hold an equation
  // without a row.
  bool ChooseIn(const CompiledSystem::Dynamic& d);

  std::string NameOf(std::size_t r) const;

  // --- procedure calls --------------------------------------------------------------

  void ForgetCalls() {
    residualStatus.assign(C().calls.size(), kNotCalled);
    jacobianStatus.assign(C().calls.size(), kNotCalled);
    local = false;
  }
  void ForgetCall(int call) {
    residualStatus[static_cast<std::size_t>(call)] = kNotCalled;
    jacobianStatus[static_cast<std::size_t>(call)] = kNotCalled;
  }

  // The sets fitted at the current values and held there: true where the
  // system has a fit and every fit's results there are known.
  bool Hold();
  // The sets fitted anew at each evaluation again.
  void Release();

  // The call's pre-call step at this point (Begin, Refresh). The adapter
  // skips a pre-call where one was its last call, as an evaluation pairs
  // them (the pre-call, then the residuals); a trial evaluation that read
  // none of the call's residuals (a row of another call, the stability
  // check's walks) leaves that pre-call, and its set fitted, at another
  // point. A residual request here first fits the set at this point (each
  // call of a fit fits anew) and makes the pre-call due again; its answer,
  // from before the pre-call, is not kept: the call's residuals are those
  // asked after it, its failure told with its reason.
  void PrecallHere(int call);

  // The call's residuals at this point, computed once.
  const std::vector<double>* CallResiduals(int call, std::string* why);

  // The call's derivative rows at this point: outputs x (solver inputs + 1).
  const std::vector<double>* CallJacobian(int call, std::string* why);

  // What the call's routine library says of its answers over the call's
  // component list (its traits entry, platform/routines/README.md): bit
  // kRepeatable, the routine answers from its inputs alone, the same
  // whatever ran between; kCompositionFreeK, the K-values it gives or
  // applies do not follow the liquid's composition. 0 where its library
  // does not say (or is not loaded yet). Read once per compiled system:
  // the routine, its library and its list stand while the system does.
  static constexpr unsigned kRepeatable = 1u << 0;
  static constexpr unsigned kCompositionFreeK = 1u << 1;
  unsigned Traits(int call) const;
  // Whether the call's routine answers from its inputs alone: false where
  // its library does not say, or the routine keeps state (a local set it
  // fits, a mode).
  bool Repeatable(int call) const { return (Traits(call) & kRepeatable) != 0; }

  // --- evaluation ----------------------------------------------------------------------

  // A new evaluation at the current values: the calls' results forgotten,
  // the rows' equations chosen.
  void Begin(std::string* why);

  // The calls each unknown is an input of (any operand of any of the
  // call's equations), and the models whose run-time conditions read it;
  // made on first request.
  void Reach();
  static void Index(std::vector<std::pair<int, int>>& pairs, std::size_t n, std::vector<int>& start,
                    std::vector<int>& list);

  // A new evaluation at the current values, as Begin gives, costing what
  // the unknowns touched since the last one reach: their calls forgotten
  // and their pre-call steps run, their models' branches chosen. A call
  // whose pre-call step ran (a local parameter set fitted anew) makes the
  // calls that read its outputs (the set's name) forgotten too; values set
  // other than one unknown at a time make it a whole Begin.
  void Refresh();

  // The equation row r holds now; null, with `why`, when it holds none or
  // one whose tokens form no expression.
  const CompiledSystem::Equation* Held(std::size_t r, std::string* why) const;

  bool Residuals(std::vector<double>& residuals, std::string* why);

  // The derivatives into `values` (one per entry of the pattern, by
  // columns) and each equation's scale.
  bool Jacobian(std::vector<double>& values, std::vector<double>& scales, std::string* why);

  // --- the initialisation step (zebexp::Solve) ---------------------------------------

  // Row r's residual and its derivative by unknown `column`, at the
  // current values (a new evaluation); false when it has none.
  bool RowAt(std::size_t r, int column, double& value, double& slope);
  // As above; the derivative (its procedure call's derivative rows) is
  // evaluated only where `slope` is not null.
  bool RowAt(std::size_t r, int column, double& value, double* slope);
  // Row r's residual and its derivatives by `count` unknowns, from one
  // evaluation (with `readAnswer` at the answer held, Newton's); false
  // where the row has none (the values, which may not be finite, for the
  // caller to judge).
  bool RowSlopes(std::size_t r, const int* columns, std::size_t count, double& value,
                 double* slopes);

  // Unknown `column` solved from row r alone by Newton on it, within its
  // bounds; false, the unknown as it was, when that does not meet the
  // equation.
  bool SolveAlone(std::size_t r, int column);

  // The distinct unknowns of the equation row r holds now.
  void UnknownsOf(std::size_t r, std::vector<int>& columns) const;

  // Step (1) of the initialisation: each equation with one unknown not
  // known starts it, pass after pass, until none does (of `rows`' rows
  // alone where given, one flag per row). The count started.
  int StartFromEquations(std::vector<char>& known, const std::vector<char>* rows = nullptr);

  // The output of a declaration with a pre-call step (a local-parameter
  // procedure: its set's name, DSID, whose slope by every input is zero by
  // design) starts at the routine's answer before Newton's first
  // evaluation, unless a value statement gave it: the model's other calls
  // read it at that evaluation, and at its type's default they would read
  // another caller's parameter set, or none. Only such a call's output (its
  // row's first operand), and only where its row depends on no other
  // unknown and is linear in it. Other calls' outputs are left to Newton
  // (or the initialisation step). The count started.
  int StartRoutineConstants();

  StructureReport Structure() const;
  // The run-time blocks that leave an under-determined unknown without its
  // equation (StructureReport::shortBranches).
  void ShortBranches(StructureReport& report) const;
};

namespace detail {
// The solver's own reach into a system's state.
struct SystemAccess {
  using State = SteadyStateSystem::State;
  static State& Of(SteadyStateSystem& system) { return *system.m_state; }
};

// The smoothing tolerances of a problem's flash elements at their values
// now, each element's found once (bounds.cpp): a compilation asks for
// them column after column, and a holder's is its elements' largest.
class SmoothingTolerances {
 public:
  explicit SmoothingTolerances(const Problem& problem) : m_problem(problem) {}

  // A flash element's smoothing tolerance: its FLASHSMOOTHTOL where its
  // FLASHBASIS is "SmoothEquation", else 0; a holder without a
  // FLASHSMOOTHTOL of its own (a stream) takes its elements' largest.
  double Of(const std::string& owner);
  // How far above its upper bound a variable may lie: the smoothing
  // tolerance of the element whose phase composition or phase factor it
  // is, 0 for any other.
  double SlackOf(const QZ_Variable* variable);

  // Each element asked for, with its tolerance.
  using Read = std::pair<std::string, double>;
  std::vector<Read> Asked() const { return {m_of.begin(), m_of.end()}; }
  // Whether every element of `read` has its tolerance still.
  static bool Hold(const Problem& problem, const std::vector<Read>& read);

 private:
  double Find(const std::string& owner);

  const Problem& m_problem;
  std::unordered_map<std::string, double> m_of;
  bool m_indexed = false;
  std::unordered_map<std::string, std::vector<std::string>> m_members;  // by holder
};

// SmoothingTolerances(problem).Of(owner), for one element.
double SmoothingTolerance(const Problem& problem, const std::string& owner);
// SmoothingTolerances(problem).SlackOf(variable), for one variable.
double SmoothedSlack(const Problem& problem, const QZ_Variable* variable);
}  // namespace detail
using SystemState = detail::SystemAccess::State;

// A trial over a few unknowns (a stability trial, a split's trial liquid):
// at its end every unknown it changed through Set takes its value back,
// and only those are flushed and evaluated anew, so that a trial costs
// what it moves, not a pass over the whole system.
class TrialScope {
 public:
  explicit TrialScope(SystemState& s) : m_s(s), m_outer(s.undo) {
    m_s.Flush();
    m_s.undo = &m_log;
  }
  TrialScope(const TrialScope&) = delete;
  TrialScope& operator=(const TrialScope&) = delete;
  ~TrialScope() { End(); }
  // What the trial set stands: an outer trial still puts it back.
  void Keep() {
    if (m_s.undo != &m_log) return;
    if (m_outer != nullptr) m_outer->insert(m_outer->end(), m_log.begin(), m_log.end());
    m_s.undo = m_outer;
    m_log.clear();
  }
  // Every value back, the newest change undone first.
  void End() {
    if (m_s.undo != &m_log) return;
    // Put back unrecorded: an outer trial's log holds these unknowns'
    // values before this trial, or none where it did not move them.
    m_s.undo = nullptr;
    for (auto it = m_log.rbegin(); it != m_log.rend(); ++it) m_s.Set(it->first, it->second);
    m_s.undo = m_outer;
    m_log.clear();
    m_s.Flush();
  }

 private:
  SystemState& m_s;
  std::vector<std::pair<int, double>>* m_outer;
  std::vector<std::pair<int, double>> m_log;
};

}  // namespace zebexp
