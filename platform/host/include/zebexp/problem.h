// A steady-state problem: top-level instances under names of the host's,
// their sub-models, the connections between their ports and the user's
// settings and specifications, driven through the life the host gives every
// instance. For the solver, the command-line host, tests and benchmarks; not
// for plug-in code.
//
//   zebexp::Problem problem(connectionFlag, componentList);
//   problem.Add("S1", WORKSTREAMFactory());        // takes the factory's reference
//   problem.Add("S2", WORKSTREAMFactory());
//   problem.SetComponents("S1", {"WATER"});        // the user's settings
//   problem.Connect("S1.OUT_WS", "S2.IN_WS");      // the holders' assignments
//                                                   // read the flags
//   problem.Build();                                // the life of every instance
//   problem.Fix("S1.W", 250.0);                     // the user's values
//   zebexp::Solve(problem);                         // zebexp/solver.h
//   problem.Set("S2.SPEED", "1800");                // a change, then
//   problem.Reassign();                             // the assignment step again
//
// Build drives, for every instance in the order they were added:
//   1. the assignment step (below);
//   2. for every model, port and structure of the member trees, in the same
//      order, the two equation views: SetUpEquations with the host's last
//      group running on from model to model, then JacPattern, once and
//      without cursors (the problem reads the registered tokens); the views
//      must agree in their equation and entry counts, and a model that fails
//      is then checked in full (zebexp::CheckConsistency) to say why. With
//      CheckEquationViews(true) every model is checked in full, as the tests
//      do. A model that refuses, or whose views disagree, fails the build;
//   3. the connections: the variables of two connected ports are matched
//      by member name, through sub-members and array elements alike, and
//      become one variable of the problem (the step set their ISCONNECTED
//      and ISMATCHED flags). Array elements pair by key (component,
//      segment, site or other index member, texts without regard to case),
//      whatever the order of the members; two arrays whose indices hold
//      other members fail the build, naming the members each holds alone.
//
// The assignment step. One pass drives every model, port and structure of
// every instance's member tree (members of containers, elements of arrays,
// the object attached to a virtual reference when nothing else owns it: a
// default instance), holders before their members:
// a contained object first takes its holder's component list (below), then
// SetDims, then its run of ExecuteAssignments (zebexp::RunAssignments,
// which withdraws what the object's previous run made and this one did
// not) with the host's arguments (a, 0): a is 1 for an instance and 100
// lower for each level of containment, so that a holder's assignments to
// its members beat the members' own (zebexp/vars.h). Elements that a
// holder's assignments add are driven in the same pass, after their holder.
// Before each pass, and after the last, the variables of connected ports
// get their ISCONNECTED and ISMATCHED flags (those of elements made since
// included), so that the assignments read them. An instance's references are bound before its first
// object is driven in the step's first pass and in a pass after one in
// which a library assignment made a global-structure or virtual reference
// name another object, and again, before the next holder and at the
// instance's end, whenever host objects were constructed since they were
// bound last; a global parameter the user set (SetGlobal) takes the user's
// value as soon as a binding makes it.
// The pass is repeated while the one before changed the problem, at most
// kMostPasses times in all:
//   - an array made or removed an element (an element that came and went
//     within the pass does not count);
//   - an index set or any other set that the library assigned holds other
//     members than at the pass's start;
//   - a global-structure or virtual reference that the library assigned
//     names another object than at the pass's start;
//   - a target of a library assignment (a value or an attribute) reads
//     differently at the pass's end than at its start, when an earlier pass
//     of the step assigned it too, or in the first pass. A target that a
//     later pass assigns for the first time (the option of an element the
//     pass before created) is the consequence of the change that called
//     for that pass, and calls for none by itself.
// A step whose last pass still changed the problem has not settled: it
// fails, naming what that pass changed. A new holder that creates an
// element in its first pass and assigns the element's options in its
// second settles in two passes.
//
// Component lists. A model, port or structure keeps its component list in
// the host base of the system library (unregistered): the problem reaches it
// through the ComponentListOf function it is given. At every pass of the
// step a contained object takes the components and options of its nearest
// enclosing model's list, unless the problem gave it its own
// (SetComponents: its own components; SetListOption: its own options, laid
// over its holder's). An instance's list is the user's alone.
//
// Settings. The user's settings (Set, SetComponents, DefineList,
// SetListOption, SetGlobal) may be made before and after Build. Those that
// can change what the step does (all but a variable's value), and a
// connection added after Build, drop what Build made from the member trees
// (the models, variables and matched groups it lists, and the solver's kept
// system); the next Build, or Solve, or Reassign, runs the step again and
// builds anew. Reassign runs the step at once (and rebuilds a built
// problem), also when nothing was set through the problem.
//
// Objects are named by their path: the instance's name, then the path
// zebexp::Names gives within the instance ("S1.IN_WS.W", "F.Z(\"WATER\")");
// paths are looked up without regard to case, array elements once they
// exist.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "zebexp/api.h"
#include "zebexp/types.h"

class QZ_Set;
class QZ_Variable;
class QZ_EquationType;
class QZ_COMPONENTLISTNAME;
class YWValue;

namespace zebexp {

class Simulation;

// The largest value the user sets for an integer parameter: counts size
// index sets, and a set of more elements than this (with the arrays over
// it) is not held.
constexpr int kLargestCount = 1000000;

// The most members an index set holds: the largest count a library type
// bounds itself (time data's 32767 points). A set given more (a count above
// this that sizes it) is refused and keeps its members: the arrays over it
// would take longer to build than a user waits, and the assignment step that
// gave it fails, naming the set (Problem::RunAssignmentStep).
constexpr int kLargestIndexSet = 32767;

// The first index set refused for holding more than kLargestIndexSet
// members since the last call, with the count of members it was given
// (null set: none, or the set has gone since); the call forgets it.
struct RefusedIndexSet {
  const QZ_Set* set = nullptr;
  int size = 0;
};
ZEBEXP_API RefusedIndexSet TakeRefusedIndexSet();

// Every real variable of a built problem's member trees, in the order of
// its trees (Problem::Variables): a list of a hundred thousand entries for
// as long as the problem, kept in four bytes an entry where the host can
// reach every variable so, else in eight.
class ZEBEXP_API VariableList {
 public:
  class const_iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = QZ_Variable*;
    using difference_type = std::ptrdiff_t;
    using pointer = QZ_Variable* const*;
    using reference = QZ_Variable*;
    const_iterator(const VariableList* list, std::size_t i) : m_list(list), m_i(i) {}
    QZ_Variable* operator*() const { return (*m_list)[m_i]; }
    const_iterator& operator++() {
      ++m_i;
      return *this;
    }
    bool operator==(const const_iterator& o) const { return m_i == o.m_i; }
    bool operator!=(const const_iterator& o) const { return m_i != o.m_i; }

   private:
    const VariableList* m_list;
    std::size_t m_i;
  };

  VariableList() = default;
  // The variables, in their order.
  explicit VariableList(std::vector<QZ_Variable*>&& variables);

  std::size_t size() const { return m_size; }
  bool empty() const { return m_size == 0; }
  QZ_Variable* operator[](std::size_t i) const { return m_narrow ? Narrow(i) : m_wide[i]; }
  const_iterator begin() const { return {this, 0}; }
  const_iterator end() const { return {this, m_size}; }

 private:
  QZ_Variable* Narrow(std::size_t i) const;
  std::vector<QZ_Variable*> m_wide;
  std::vector<std::uint32_t> m_words;  // the four-byte form
  std::size_t m_size = 0;
  bool m_narrow = false;
};

class ZEBEXP_API Problem {
 public:
  // The flag a holder reads to learn that a port is connected. The host's
  // system library keeps it in its generic port, unregistered; the caller
  // that knows the system library finds it (null: none). Without this
  // function a port's flag is its registered member "IsConnected", if any.
  using ConnectionFlag = QZ_VarParam* (*)(QZ_PortType& port);
  // The component list of a model, port or structure, which the host's
  // system library keeps in its generic types, unregistered (null: none).
  // Without this function no list is handed down and the component-list
  // settings of instances are refused.
  using ComponentListOf = QZ_COMPONENTLISTNAME* (*)(QZ_ModelType& object);

  explicit Problem(ConnectionFlag flag = nullptr, ComponentListOf lists = nullptr);
  // Releases the instances (each one reference) before the simulation goes.
  ~Problem();
  Problem(const Problem&) = delete;
  Problem& operator=(const Problem&) = delete;

  Simulation& GetSimulation();

  // Adds a top-level instance under `name` and takes over the caller's
  // reference (a factory's); an instance without references (made with
  // new) is given one. It is released with the problem, or at once when
  // refused.
  // Refused (false, `why` says it): a null instance, a problem already
  // built, a name that is empty, holds '.', '(', ')', '"' or a blank, or is
  // taken (without regard to case).
  bool Add(const char* name, QZ_ModelType* instance, std::string* why = nullptr);
  int InstanceCount() const;
  QZ_ModelType* Instance(int i) const;    // null outside
  const char* InstanceName(int i) const;  // "" outside
  QZ_ModelType* FindInstance(const char* name) const;

  // Connects two ports, named by path ("S1.OUT_WS") or given (or two
  // variables: ConnectSignal below): sets the
  // connection flag of each to true (the user's value), and Build matches
  // their variables. After Build it is a setting like the others (see the
  // head of this file): the next Build, Solve or Reassign runs the step
  // again, so the holders read the flags, and builds anew. Refused: an
  // unknown path or no port there, a port connected already, a port with
  // itself, two ports of different types (neither derives from the other's
  // identifier), two inputs or two outputs.
  bool Connect(const char* from, const char* to, std::string* why = nullptr);
  bool Connect(QZ_PortType& from, QZ_PortType& to, std::string* why = nullptr);
  // A signal connection: two variables (the path form above, when both
  // paths name variables) become one variable of the problem at Build, as
  // the variables of connected ports do. Both get ISCONNECTED at once (the
  // user's value), the source `from` ISCONNECTEDASOUTPUT as well, so the
  // holders' assignments read them. Refused: a variable with itself, a
  // time derivative, a target that takes its value from a source already.
  // Not counted by ConnectionCount.
  bool ConnectSignal(QZ_Variable& from, QZ_Variable& to, std::string* why = nullptr);
  int ConnectionCount() const;
  // Ends the connection of a port, named by path or given, as the host
  // does: both ports' connection flags false, the ISCONNECTED and ISMATCHED
  // flags of the variables they matched false; a setting like Connect.
  // Refused: an unknown path or no port there, a port not connected.
  bool Disconnect(const char* port, std::string* why = nullptr);
  bool Disconnect(QZ_PortType& port, std::string* why = nullptr);

  // Whether Build checks every model's two equation views in full
  // (zebexp::CheckConsistency: the same variables, groups and blocks in
  // both, which costs two more pattern runs per model) rather than by
  // their counts. Off until turned on; set before Build.
  void CheckEquationViews(bool on);
  bool ChecksEquationViews() const;

  // Whether the assignment step fails when a count or real parameter the
  // user set lies outside the bounds the step gave it, naming the bound
  // (as a host reading the user's input does). Off until turned on: a
  // caller may drive a model with such a value on purpose, to see what
  // the model makes of it.
  void RefuseValuesOutsideBounds(bool on);
  bool RefusesValuesOutsideBounds() const;

  // The time, in model time units, at which a solution evaluates the
  // equations (what OpTime reads); 0 until set.
  void SetTime(double time);
  double Time() const;

  // Drives the life of every instance (see the head of this file). A
  // second call gives the first one's result, unless a setting since asks
  // for the step and the build again. False, with `why`, when the
  // assignment step did not settle or a global the user set was made by no
  // binding, when a model refused its set-up or pattern or its two views
  // disagree, or when two connected ports do not match.
  bool Build(std::string* why = nullptr);
  // Whether Build was called.
  bool IsBuilt() const;
  // Whether the last Build failed because two connected ports do not match
  // (a member one lacks, arrays over other members): the connections the
  // user made, not the models, are at fault.
  bool ConnectedPortsDiffer() const;

  // The assignment step alone (see the head of this file), at any time:
  // before Build, to see what the assignments make; after it, the build
  // is made anew by the next Build or Solve. False, with `why`, when the
  // step did not settle or a global the user set was made by no binding.
  bool RunAssignmentStep(std::string* why = nullptr);
  // The assignment step again and, for a problem that was built, the build
  // anew at once: after a change of settings, or of the objects
  // themselves. Before Build it is Build.
  bool Reassign(std::string* why = nullptr);

  static constexpr int kMostPasses = 4;
  // What the last assignment step did: its passes and, when it did not
  // settle, what its last pass changed, by path: targets ("S1.N",
  // "S1.W.SPEC"), objects created ("S1.PARTS(2) (created)", the first of
  // each subtree) and removed ("an element of S1.PARTS (removed)").
  struct StepReport {
    int passes = 0;
    bool settled = false;
    std::vector<std::string> changing;
    // "settled in 2 passes", or "did not settle in 4 passes; still
    // changing: S1.N" (the first 10 named, then how many more).
    std::string Text() const;
  };
  const StepReport& LastStep() const;
  // The references the last step left unbound, every instance's at its
  // last binding.
  int UnboundReferences() const;
  // Called after every pass of a step with the pass's number (1 first),
  // before the next pass starts: qzhost shows each pass's assignments.
  void OnPass(std::function<void(int pass)> observer);

  // --- the user's settings (see the head of this file) ----------------------------------
  //
  // A value as text, read by the kind of its target:
  //   real variable or parameter   a finite decimal number: [+-]digits[.digits]
  //                                [(e|E)[+-]digits], or digits after the point
  //                                only (no NaN, infinity or hexadecimal)
  //   integer parameter            a whole decimal number, at most
  //                                kLargestCount: integer parameters size
  //                                index sets, and none larger can be held
  //   logical parameter            true or false, in any letter case
  //   string parameter, option,    the text as it is; an option (a string
  //   structure or virtual         parameter with valid values) takes only one
  //   reference, component list    of them, compared without regard to case
  //                                (a component list: the name of a named list)
  //   set                          its members separated by commas ("" none);
  //                                whole numbers for a set of integers
  // The same checks hold for a value given as such: a number of either kind
  // for a real or an integer (whole) target, a logical, a text or a set of
  // the target's kind.

  // The user's value of a parameter, option, set or variable by path; it
  // beats every library assignment. A variable's value goes to every
  // variable matched with it (as SetValue). Refused: no such object, an
  // object that holds no value, a value its kind does not take.
  bool Set(const char* path, const char* text, std::string* why = nullptr);
  bool Set(const char* path, const YWValue& value, std::string* why = nullptr);

  // The components of the list of a model, port or structure by path: an
  // instance's, or a contained object's own (it no longer takes its
  // holder's). Refused: no such object, or no component list.
  bool SetComponents(const char* path, const std::vector<std::string>& components,
                     std::string* why = nullptr);
  // A named component list of the host's (zebexp::DefineComponentList),
  // which a component list takes by its name. Refused: an empty name.
  bool DefineList(const char* name, const std::vector<std::string>& components,
                  std::string* why = nullptr);
  // An option of a named list (`list`: a name DefineList gave), or of the
  // list of a model, port or structure by path (a contained object keeps
  // its own options over its holder's): the set of `values`. Refused:
  // neither a named list nor an object with a component list.
  bool SetListOption(const char* list, const char* option, const std::vector<std::string>& values,
                     std::string* why = nullptr);
  // The user's value of the simulation's global parameter `name` (compared
  // exactly). A global that no binding has made yet takes it when one makes
  // it; one that none makes fails the next step. Refused: a value the
  // global's kind does not take, or, once the problem was built, a global
  // that does not exist.
  bool SetGlobal(const char* name, const char* text, std::string* why = nullptr);
  bool SetGlobal(const char* name, const YWValue& value, std::string* why = nullptr);
  // The globals whose value the user set before a binding made them and
  // that refused it when it did, each with its refusal, in the order of the
  // refusals. Every step fails while one stands (a later step does not drop
  // it); setting that global again clears it. A set refused for its size
  // stands among them under an empty name for the step that refused it.
  const std::vector<std::pair<std::string, std::string>>& RefusedGlobals() const;
  // Whether the last step failed on an index set given more than
  // kLargestIndexSet members: its refusal is the first of RefusedGlobals,
  // under an empty name, and the arrays over the set lack the elements the
  // equations walk, so nothing is built or checked.
  bool IndexSetRefused() const;

  // An object by path; null when there is none.
  QZ_Type* Find(const char* path) const;
  // The path of an object of the problem; for others, their registered
  // name with their owners', or their address (zebexp::Names).
  std::string PathOf(const QZ_Type* object) const;
  // "S1.QZ_Eqn3"; one registered in loops with their elements:
  // "S.QZ_Eqn199(\"BENZENE\")"; a procedure equation with its label:
  // "B.QZ_Eqn2[1_2]".
  std::string EquationName(const QZ_EquationType& equation) const;

  // The user's specifications of a variable by path, before or after
  // Build: Fix makes it Fixed at the value; Free the
  // specification Free; SetValue the value (a starting point for a free
  // variable). Once built, a variable matched with others through
  // connections shares its value with all of them; Fix fixes the one named
  // and Free frees the fix the one named holds, or where it holds none the
  // fix its group holds (a group with one fixed member is fixed; one fixed
  // twice is over-specified, and freeing one of its two fixed members
  // leaves it fixed at the other). False, with `why`, for an unknown
  // path or an object that is no variable.
  bool Fix(const char* path, double value, std::string* why = nullptr);
  bool Free(const char* path, std::string* why = nullptr);
  bool SetValue(const char* path, double value, std::string* why = nullptr);
  // Whether the user gave the variable its value (Fix or SetValue, on it or
  // on a variable matched with it then): the initialisation step
  // (zebexp::Initialise) starts only the others.
  bool ValueGiven(const QZ_Variable* variable) const;
  // Whether the user gave any variable a start value (SetValue); the value
  // one had before its first SetValue (false where none was given).
  bool StartsGiven() const;
  bool ValueBefore(const QZ_Variable* variable, double& value) const;

  // What the solver reads, after Build (and until a setting asks for the
  // build anew: empty then). Every model, port and structure
  // driven, holders first; every real variable of the member trees, in the
  // same order.
  const std::vector<QZ_ModelType*>& Models() const;
  const VariableList& Variables() const;
  // The variables that became one through connections: the first of a
  // group stands for it. Representative gives that one (the variable
  // itself when it was matched with none); Matched every member of its
  // group, the representative first (empty when unmatched).
  class Group {
   public:
    Group() = default;
    Group(QZ_Variable* const* first, QZ_Variable* const* last) : m_first(first), m_last(last) {}
    QZ_Variable* const* begin() const { return m_first; }
    QZ_Variable* const* end() const { return m_last; }
    bool empty() const { return m_first == m_last; }
    std::size_t size() const { return static_cast<std::size_t>(m_last - m_first); }
    QZ_Variable* front() const { return *m_first; }

   private:
    QZ_Variable* const* m_first = nullptr;
    QZ_Variable* const* m_last = nullptr;
  };
  QZ_VarParam* Representative(QZ_VarParam* variable) const;
  Group Matched(QZ_VarParam* variable) const;
  // The paths of a group joined by " = ", or the variable's own path.
  std::string GroupName(QZ_VarParam* variable) const;

  // Working memory the solver keeps with the problem from one solution to
  // the next (its compiled system and sparse factorisation), so that
  // solving the same problem again reuses it; the problem destroys it.
  struct Workspace {
    virtual ~Workspace() = default;
  };
  Workspace* GetWorkspace() const;
  void SetWorkspace(std::unique_ptr<Workspace> workspace);

 private:
  struct State;
  std::unique_ptr<State> m_state;
};

// A finite decimal number as the problem's settings read it (see
// Problem::Set): false, `x` untouched, for anything else.
ZEBEXP_API bool ParseDecimal(const std::string& text, double& x);

}  // namespace zebexp
