// The private state of a Problem (zebexp/problem.h), in parts: the
// instances and the names of their objects (tree.cpp), the user's settings
// (settings.cpp), the assignment step (assignment_step.cpp), the build
// (build.cpp), the connections (connections.cpp) and the groups of matched
// variables (matched_groups.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "class_kinds.h"
#include "problem/matched_groups.h"
#include "problem/pass_watch.h"
#include "problem/tree.h"
#include "problem/user_values.h"
#include "text_case.h"
#include "zebexp/problem.h"
#include "zebexp/render.h"
#include "zebexp/simulation.h"
#include "zebexp/vars.h"

namespace zebexp {

// Names hashed and compared without regard to case, with no lower-case
// copy made: a problem file names thousands of members.
struct FoldedHash {
  std::size_t operator()(const std::string& text) const {
    std::uint64_t h = 14695981039346656037ull;  // FNV-1a
    for (const char c : text) {
      h ^= static_cast<std::uint64_t>(detail::LowerByte(static_cast<unsigned char>(c)));
      h *= 1099511628211ull;
    }
    return static_cast<std::size_t>(h);
  }
};
struct FoldedEqual {
  bool operator()(const std::string& a, const std::string& b) const {
    return detail::SameNoCase(a, b.data(), b.size());
  }
};
template <class T>
using FoldedMap = std::unordered_map<std::string, T, FoldedHash, FoldedEqual>;

// A refusal: `text` in `why`, when asked for.
inline bool Fail(std::string* why, const std::string& text) {
  if (why != nullptr) *why = text;
  return false;
}

struct Problem::State {
  State(ConnectionFlag f, ComponentListOf l) : flag(f), lists(l) {}

  ConnectionFlag flag;
  ComponentListOf lists;
  Simulation simulation;

  // --- the instances and the names of their objects (tree.cpp) -------------------

  struct Instance {
    std::string name;
    QZ_ModelType* object;
  };
  std::vector<Instance> instances;
  FoldedMap<std::size_t> instanceByName;  // names without regard to case
  // The instances by address with their positions: those added since it
  // was last asked are sorted and merged in when it is asked next (a merge
  // costs what the index holds, so that adding and asking in turn stay
  // cheap).
  std::vector<std::pair<const QZ_Type*, std::size_t>> instanceIndex;
  std::size_t instanceIndexSorted = 0;  // the sorted first entries
  // The position of the instance `object` is; -1 when it is none.
  int IndexOf(const QZ_Type* object);

  // --- the connections (connections.cpp) -----------------------------------------

  std::vector<std::pair<QZ_PortType*, QZ_PortType*>> connections;
  // The ports of `connections`; dropped once built, made again when a
  // connection is added after.
  std::unordered_set<const QZ_PortType*> connected;
  // Signal connections between two variables, by path (source, target):
  // matched by Build like the variables of connected ports.
  std::vector<std::pair<std::string, std::string>> signals;

  // --- where the step and the build stand ----------------------------------------

  bool built = false;     // Build was called
  bool needStep = true;   // a setting since the last step asks for one
  bool needBuild = true;  // the step ran since the last build
  bool buildOk = false;
  std::string buildWhy;
  bool portsDiffer = false;  // the last build failed on two connected ports
  bool stepRan = false;
  bool stepOk = false;
  std::string stepWhy;
  StepReport step;
  std::function<void(int)> onPass;

  // --- the user's settings (settings.cpp) -----------------------------------------

  bool checkViews = false;
  bool refuseOutsideBounds = false;  // see Problem::RefuseValuesOutsideBounds
  double time = 0.0;                 // what OpTime reads while a solution runs
  // The variables the user gave a value or fixed (Fix, SetValue), each
  // member of a matched group alike: the initialisation step leaves them.
  std::unordered_set<const QZ_Variable*> given;
  // Each variable the user gave a start value (SetValue), with the value it
  // had before: what a fresh start puts back.
  std::unordered_map<const QZ_Variable*, double> before;

  // --- what the build made (build.cpp) --------------------------------------------

  std::vector<QZ_ModelType*> models;
  VariableList variables;

  // --- the names of objects (tree.cpp) --------------------------------------------

  // Objects of the tree whose owner is not the object above them in the
  // tree (array elements, objects attached to virtual references): the
  // object above them. Every other object's path is its members' names.
  // Made again when first needed after the trees changed (treeKnown);
  // sorted by object (an object met twice keeps its first place above it),
  // searched by halving.
  std::vector<std::pair<const QZ_Type*, const QZ_Type*>> treeParent;
  const QZ_Type* TreeParent(const QZ_Type* object) const;
  bool treeKnown = false;
  // For the instances last asked about, made when first needed: the host's
  // names of their objects (two instances', the later asked first: a
  // holder's elements that read a structure's ask for both in turn, and
  // each table costs a walk of its instance), and the objects of the last
  // by lower-case path. A few instances' at a time, so that a problem of
  // many instances does not hold a table of every object's path (a
  // problem file names one instance's members together).
  int namesInstance[2] = {-1, -1};
  std::unique_ptr<Names> names[2];
  int pathsInstance = -1;
  std::unique_ptr<FoldedMap<QZ_Type*>> byPath;
  Names outside{nullptr};

  // --- component lists and globals the user set (settings.cpp, assignment_step.cpp)

  // Component lists the user gave a contained object: its own components,
  // and its own options over its holder's.
  struct OwnList {
    bool components = false;
    std::vector<std::pair<std::string, QZ_StrSetValue>> options;
  };
  std::unordered_map<const QZ_COMPONENTLISTNAME*, OwnList> ownLists;
  // Globals the user set that no binding has made yet, and those whose
  // value a binding's global refused, each with its refusal: every step
  // fails while one stands, until the user sets that global again.
  std::vector<std::pair<std::string, std::string>> pendingText;
  std::vector<std::pair<std::string, YWValue>> pendingValue;
  std::vector<std::pair<std::string, std::string>> refusedGlobals;

  void Unrefuse(const std::string& name);

  // --- the groups of matched variables (matched_groups.cpp) -----------------------

  MatchedGroups groups;

  // The solver's working memory (Problem::Workspace).
  std::unique_ptr<Workspace> workspace;

  // --- what a change drops (build.cpp, tree.cpp, problem.cpp) ---------------------

  // What a build made from the member trees, and the names of their
  // objects: dropped when the trees may change.
  void ForgetBuilt();
  void ForgetNames();
  // A setting that may change what the step does: the step and the build
  // are made anew when next asked for.
  void Changed();

  // --- the member trees (tree.cpp) ------------------------------------------------

  // Every member tree, holders first.
  Tree Trees() const;
  std::vector<QZ_Type*> Snapshot() const { return Trees().objects; }
  void KnowTree();
  void KnowTree(const Tree& tree);

  // --- the assignment step (assignment_step.cpp) ----------------------------------

  // References made when the instance's references were bound last
  // (ReferencesMade): when more have been since, a holder added objects
  // that hold some, and the references are bound again before the next
  // holder's first operation. Objects without references (an array's
  // values, a sub-model's members made with it) leave nothing to bind: a
  // walk of the whole instance for each would make a count of sub-models
  // cost its square.
  std::uint64_t boundAt = 0;
  int unbound = 0;       // at the instance's last binding
  int unboundTotal = 0;  // after every instance's last binding

  void BindInstance(QZ_ModelType& instance);
  // The globals the user set that a binding has made by now.
  void ApplyGlobals();

  template <class Given>
  static bool SetGlobalNow(QZ_VarParam& global, const std::string& name, const Given& given,
                           std::string* why) {
    YWValue value;
    std::string refusal;
    if (!ValueFor(global, given, "global " + name, value, refusal)) return Fail(why, refusal);
    global.SetCurrentValue(value);
    return true;
  }

  // The user's value by path (Problem::Set): a variable's through the
  // problem, as SetValue.
  template <class Given>
  bool Set(Problem& problem, const char* path, const Given& given, std::string* why);
  // The user's value of a global (Problem::SetGlobal): now, or once a
  // binding makes the global.
  template <class Given>
  bool SetGlobal(const char* name, const Given& given, std::string* why,
                 std::vector<std::pair<std::string, Given>>& pending);

  static bool SameComponents(QZ_COMPONENTLISTNAME& a, QZ_COMPONENTLISTNAME& b);
  // A contained object's list takes its holder's components and options,
  // but for what the user gave it.
  void HandDown(QZ_COMPONENTLISTNAME& list, QZ_COMPONENTLISTNAME& holder);

  // The host's first argument of ExecuteAssignments for an object inside
  // `level` enclosing models: 1 for an instance, 100 lower per level, so a
  // holder's assignments to its members' attributes beat the members' own.
  static int FirstArgument(int level) { return 1 - kLevelStep * level; }
  static constexpr int kLevelStep = 100;

  // One object and the objects below it, holders first, as Tree takes
  // them. `above` is the list of the nearest enclosing model; `level` the
  // number of enclosing models.
  void Drive(QZ_ModelType& instance, QZ_Type* object, QZ_COMPONENTLISTNAME* above, int level,
             std::vector<const QZ_Type*>& path);
  // The classes of the objects the step, the build and the bounds check
  // walk.
  mutable ClassKinds kinds;  // a cache: Trees() reads it too

  // The step (see the head of problem.h). False, with stepWhy, when it did
  // not settle or a global the user set was refused or made by no binding.
  bool Step();

  // An index set given more members than a set holds fails the step as a
  // refused input, in one line naming the set and the count of its owner
  // that sized it (one of that value), kept with the refused globals under
  // a name no global has.
  static constexpr const char* kIndexSetRefusal = "";
  // The refusal of a parameter the user set outside its bounds (no
  // global's name holds a blank).
  static constexpr const char* kBoundRefusal = " bounds";
  void NoteRefusedIndexSet();
  // A parameter the user set outside the bounds the step gave it: false,
  // with the refusal (settings.cpp).
  bool UserValuesWithinBounds(std::string& why);

  // What the last pass of a step that did not settle changed: its targets,
  // the elements it made (the first of each subtree) and the arrays that
  // lost elements (those still in the trees).
  void Describe(const PassWatch& watch, const PassWatch::Changes& changes);

  // The user's lists of objects that left the member trees.
  void DropStaleLists();

  // --- the build (build.cpp) ------------------------------------------------------

  // Both equation views of one model, the host's last group running on.
  // Checked in full (zebexp::CheckConsistency) when asked; otherwise the
  // pattern runs once, without cursors (the problem reads the tokens), and
  // the views are held to agree in their counts; a model that fails is
  // then checked in full to say why.
  std::string Views(QZ_ModelType& model);

  int groupBefore = 0;

  bool SetUpAndPattern(std::string* why);
  bool BuildNow(std::string* why);

  // A procedure call hands its component list to the routine libraries,
  // which take lists of at most kMaxListComponents names: a longer one is
  // refused here, naming the model and the count, not by the routine when
  // the solution calls it.
  bool ListsFitTheRoutines(std::string* why);

  // --- names (tree.cpp) -----------------------------------------------------------

  int InstanceOf(const QZ_Type* object, bool* plain);
  const Names& NamesOf(int instance);
  std::string PathOf(const QZ_Type* object);

  // Instance and member names, and array elements by their indices
  // ("F.Z(\"WATER\")").
  QZ_Type* Resolve(const std::string& path);

  // A model, port or structure of the problem by path, with its component
  // list; false, with `why`, when there is none.
  bool ListAt(const std::string& path, QZ_COMPONENTLISTNAME*& list, bool& contained,
              std::string* why);

  // --- connections (connections.cpp) ----------------------------------------------

  QZ_VarParam* FlagOf(QZ_PortType& port) const;

  // The variables of two connected ports that match by member name,
  // through sub-members and array elements, elements by key (WalkElements;
  // parameters, sets and references stay each port's own): `pair` for
  // each. Strict (the build's matching), a member the other port lacks, a
  // variable against no variable or arrays over other members fail, with
  // `why`; otherwise they are passed over.
  template <class Pair>
  bool Walk(QZ_Type* a, QZ_Type* b, bool strict, std::string* why, const Pair& pair);

  // What the user gives both ports alike for one index of an array of a
  // port: its component list's components, or the members of the set.
  std::string IndexName(const QZ_Matrix& array, int d);

  // The elements of two matched arrays, paired by key.
  template <class Pair>
  bool WalkElements(QZ_Matrix& a, QZ_Matrix& b, bool strict, std::string* why, const Pair& pair);

  // The host's flags of the variables two connected ports match:
  // ISCONNECTED and ISMATCHED `on`; a variable the other port lacks keeps
  // its flags.
  void Flag(QZ_Type* a, QZ_Type* b, bool on);
  // After the last pass of the step: the variables of connected ports
  // flagged, those of elements made since included.
  void FlagConnections();

  // The connections (indices into `connections`) that reach each instance's
  // ports; `elsewhere`: those with a port in no instance.
  struct ConnectionsByInstance {
    std::vector<std::vector<std::size_t>> of;
    std::vector<std::size_t> elsewhere;
  };
  ConnectionsByInstance ConnectionsOfInstances();
  // Before an instance is driven in a pass of the step: the variables of
  // the connected ports it reads flagged, those of elements made since
  // included. The flags of its ports are all it reads of the connections.
  void FlagConnections(const ConnectionsByInstance& by, std::size_t instance);

  // Matches the members of two connected ports by name (Walk, strict).
  bool Match(QZ_Type* a, QZ_Type* b, std::string* why);
};

}  // namespace zebexp
