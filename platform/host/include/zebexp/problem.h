// A steady-state problem: top-level instances under names of the host's,
// their sub-models, the connections between their ports and the user's
// specifications, driven through the life the host gives every instance.
// For the solver, the command-line host, tests and benchmarks; not for
// plug-in code.
//
//   zebexp::Problem problem(connectionFlag);
//   problem.Add("S1", WORKSTREAMFactory());        // takes the factory's reference
//   problem.Add("S2", WORKSTREAMFactory());
//   problem.Connect("S1.OUT_WS", "S2.IN_WS");      // before Build: the holders'
//                                                   // assignments read the flags
//   problem.Build();                                // the life of every instance
//   problem.Fix("S1.W", 250.0);                     // after Build: the user's values
//   zebexp::Solve(problem);                         // zebexp/solver.h
//
// Build drives, for every instance in the order they were added:
//   1. the binding of its references (zebexp::Simulation), one walk of its
//      member tree;
//   2. for every model, port and structure of its member tree (members of
//      containers, elements of arrays, objects attached to virtual
//      references), holders before their members: the dimensioning
//      (SetDims) and the assignments with the host's arguments (1, 0); a
//      holder's assignments may add elements, whose life follows, and the
//      references are bound again, before the next holder's first
//      operation and at the end, only when host objects were constructed
//      since they were bound last;
//   3. for every one of them again, in the same order, the two equation
//      views: SetUpEquations with the host's last group running on from
//      model to model, then JacPattern, once and without cursors (the
//      problem reads the registered tokens); the views must agree in their
//      equation and entry counts, and a model that fails is then checked in
//      full (zebexp::CheckConsistency) to say why. With
//      CheckEquationViews(true) every model is checked in full, as the
//      tests and qzhost TYPE do. A model that refuses, or whose views
//      disagree, fails the build;
//   4. the connections: the variables of two connected ports are matched
//      by member name (through sub-members and array elements alike) and
//      become one variable of the problem; both get their ISCONNECTED and
//      ISMATCHED flags.
//
// Objects are named by their path: the instance's name, then the path
// zebexp::Names gives within the instance ("S1.IN_WS.W", "F.Z(\"WATER\")");
// paths are looked up without regard to case.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "zebexp/api.h"
#include "zebexp/types.h"

class QZ_Variable;
class QZ_EquationType;

namespace zebexp {

class Simulation;

class ZEBEXP_API Problem {
 public:
  // The flag a holder reads to learn that a port is connected. The host's
  // system library keeps it in its generic port, unregistered; the caller
  // that knows the system library finds it (null: none). Without this
  // function a port's flag is its registered member "IsConnected", if any.
  using ConnectionFlag = QZ_VarParam* (*)(QZ_PortType& port);

  explicit Problem(ConnectionFlag flag = nullptr);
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

  // Connects two ports, named by path ("S1.OUT_WS") or given, before
  // Build: sets the connection flag of each to true (the user's value), and
  // Build matches their variables. Refused: after Build, an unknown path or
  // no port there, a port connected already, a port with itself, two
  // ports of different types (neither derives from the other's
  // identifier), two inputs or two outputs.
  bool Connect(const char* from, const char* to, std::string* why = nullptr);
  bool Connect(QZ_PortType& from, QZ_PortType& to, std::string* why = nullptr);
  int ConnectionCount() const;

  // Whether Build checks every model's two equation views in full
  // (zebexp::CheckConsistency: the same variables, groups and blocks in
  // both, which costs two more pattern runs per model) rather than by
  // their counts. Off until turned on; set before Build.
  void CheckEquationViews(bool on);
  bool ChecksEquationViews() const;

  // Drives the life of every instance (see the head of this file). Once:
  // a second call gives the first one's result. False, with `why`, when a
  // model refused its set-up or pattern or its two views disagree, or two
  // connected ports do not match.
  bool Build(std::string* why = nullptr);
  bool IsBuilt() const;

  // After Build. An object by path; null when there is none.
  QZ_Type* Find(const char* path) const;
  // The path of an object of the problem; for others, their registered
  // name with their owners', or their address (zebexp::Names).
  std::string PathOf(const QZ_Type* object) const;
  // "S1.QZ_Eqn3", a procedure equation with its label: "B.QZ_Eqn2[1_2]".
  std::string EquationName(const QZ_EquationType& equation) const;

  // The user's settings, after Build, on a variable by path: Fix gives it
  // the specification Fixed and the value; Free the specification Free;
  // SetValue the value (a starting point for a free variable). A variable
  // matched with others through connections shares its value with all of
  // them, and Free frees all of them; Fix fixes the one named (a group with
  // one fixed member is fixed; one fixed twice is over-specified). False,
  // with `why`, for an unknown path or an object that is no variable.
  bool Fix(const char* path, double value, std::string* why = nullptr);
  bool Free(const char* path, std::string* why = nullptr);
  bool SetValue(const char* path, double value, std::string* why = nullptr);

  // What the solver reads, after Build. Every model, port and structure
  // driven, holders first; every real variable of the member trees, in the
  // same order.
  const std::vector<QZ_ModelType*>& Models() const;
  const std::vector<QZ_Variable*>& Variables() const;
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

}  // namespace zebexp
