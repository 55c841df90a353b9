// What the parts of qzhost share: the table of container types, creation
// through the plug-in's factories, and the reading and echoing of what the
// user typed.
#pragma once

#include <string>
#include <vector>

#include "qzhost/type_table.h"

class QZ_ModelType;
class QZ_PortType;
class QZ_StructureType;
class QZ_VarParam;
class QZ_COMPONENTLISTNAME;

namespace zebexp {
class Problem;
}

namespace qzhost {

// Exit codes of every mode.
constexpr int kOk = 0;
constexpr int kFailed = 1;        // a type, call or solve failed; host blocks left behind
constexpr int kBadArguments = 2;  // bad arguments, statements or files

// --- the container types ---------------------------------------------------------------

// The catalogue's table (type_table.h). A port is made from the plug-in's
// exported class; every other type through its factory, reached by name.
using qztypes::FindType;
using qztypes::TypeRow;
// The names of the types of a kind ("model", "structure", "port"; null: all).
std::vector<std::string> TypeNames(const char* kind);

// The plug-in as the host reaches it: its factories by name.
class Host {
 public:
  explicit Host(void* plugin) : plugin_(plugin) {}
  // Creates the type; null with a message on stderr when that fails or throws.
  QZ_ModelType* TryCreate(const TypeRow& row);

 private:
  QZ_ModelType* Create(const TypeRow& row);
  void* plugin_;
};

// An external-variable type held in the holder the tests use (held.cpp):
// the holder, with the held object in `held`; null for any other type.
QZ_ModelType* MakeHeld(const char* name, QZ_ModelType** held);
// Whether a type is held so.
bool IsHeld(const char* name);

// --- the user's text -------------------------------------------------------------------

// Text as one printable line: tab as \t, a backslash as \\, other control
// bytes and bytes outside ASCII as \xHH.
std::string Escaped(const std::string& text);
std::string Escaped(const char* text);
// "qzhost: MESSAGE" on stderr, the message escaped; returns `code`.
int Refuse(const std::string& message, int code = kBadArguments);

// A finite decimal number: [+-]digits[.digits][(e|E)[+-]digits], or with
// digits only after the point. No NaN, infinity, hexadecimal, spaces or
// overflow.
bool Decimal(const std::string& text, double& x);
// A whole decimal number within [low, high].
bool WholeNumber(const std::string& text, double low, double high, double& x);

std::vector<std::string> Split(const std::string& text, char separator);

// What the run does now, for the one line that ends it when memory runs
// out: "out of memory while WHAT". `what` outlives the run (a literal).
void Doing(const char* what);
const char* Doing();

// --- problem files (problem_file.cpp) ---------------------------------------------------

// One statement: its verb, its words, and where it was given ("file:line"
// or "--option").
struct Statement {
  std::string verb;
  std::vector<std::string> words;
  std::string where;
};

// The words a statement's verb takes, from the option table's statement
// rows (main.cpp); -1 for no statement.
int WordsOf(const std::string& verb);
// The verbs of the statements, in the table's order.
std::vector<std::string> StatementVerbs();
// One line of a file; a line without a statement adds none. False with a
// message on stderr.
bool ReadLine(const std::string& line, const std::string& where, std::vector<Statement>& out);
// A file's statements: at least one; lines of at most 4096 bytes, the
// file of at most 33554432 bytes (32 MiB).
bool ReadFile(const std::string& path, std::vector<Statement>& out);
// set, components, list, listoption and global; fix, free and value.
bool IsSetting(const Statement& st);
bool IsValue(const Statement& st);
// Applies a setting or a value to the problem; false with a message on
// stderr naming where the statement stands.
bool Apply(zebexp::Problem& problem, const Statement& st);
// A structure statement: a new structure of the type named, a global
// structure of the problem's simulation under the name given, which a
// global-structure reference binds by that name, and an instance of the
// problem under the same name, so paths into it take settings; false with a
// message on stderr.
bool AddStructure(Host& host, zebexp::Problem& problem, const Statement& st);
// A place statement: an instance of the type named (for a reference over
// an array: an empty array over it, of the same index kind) attached to the
// virtual reference by path, which owns it; false with one line on stderr
// when the path names no virtual reference or the type does not derive
// from the one the reference declares (nothing attached).
bool Place(Host& host, zebexp::Problem& problem, const Statement& st);
// The structure instances of a problem, each instance of it looked at
// once, when it is first seen after being added: a setting dimensions them
// without a walk over every instance.
class Structures {
 public:
  explicit Structures(zebexp::Problem& of) : problem(of) {}
  // Dimensions every structure instance of the problem (its arrays follow
  // the sets and lists set so far).
  void Dimension();

  zebexp::Problem& problem;

 private:
  int seen_ = 0;  // the instances looked at
  std::vector<QZ_StructureType*> structures_;
};
// Applies a setting as Apply does, each structure of the problem
// dimensioned first, so the elements of its arrays over the sets and lists
// given so far take settings by path.
bool ApplySetting(Structures& structures, const Statement& st);
// Whether a setting or a value names an element that the problem does not
// hold yet (an element of an array over a set that the assignment step
// fills): it waits for the step.
bool Waits(Structures& structures, const Statement& st);
// Applies waiting settings in rounds, an assignment step before each round
// but the first: a round applies what the problem holds by then, the rest
// waits for the next. False with a message on stderr when a round applies
// none of those left or a setting or a step fails (a step that a global of
// `statements` failed names that statement).
bool ApplyInRounds(Structures& structures, std::vector<const Statement*> waiting,
                   const std::vector<Statement>& statements);
// Whether a global the statements set refused the value when a step made
// it: one line on stderr naming the statement whose value stands (the last
// global statement of its name).
bool GlobalRefused(const zebexp::Problem& problem, const std::vector<Statement>& statements);
// The statements, for the usage texts: the file's form before the
// statements' own lines (written from the option table), and the order in
// which they apply after them.
extern const char kStatementsUsage[];
extern const char kStatementsOrder[];

// The system library's generic types keep a port's connection flag and a
// model's, port's or structure's component list unregistered: where the
// problem finds them.
QZ_VarParam* GenericConnectionFlag(QZ_PortType& port);
QZ_COMPONENTLISTNAME* GenericComponentList(QZ_ModelType& object);

// --- components and names (components.cpp) ---------------------------------------------

// " (did you mean A, B or C?)": the (at most three) candidates closest to
// `name`; "" when none is close.
std::string DidYouMean(const std::string& name, const std::vector<std::string>& candidates);
// The (at most three) candidates closest to `name`, closest first, and the
// text that offers them ("" for none).
std::vector<std::string> Closest(const std::string& name,
                                 const std::vector<std::string>& candidates);
std::string DidYouMean(const std::vector<std::string>& close);
// qzhost --components: the routine library's component table, with molar
// weight and normal boiling point; returns the exit code.
int ShowComponents();
// A component list as the user gave it: at most the routines' limit of
// names, each printable and without a double quote, none twice (without
// regard to case, or a name and its alias) and, when `known`, each in the
// routine library's table. False with one line on stderr naming the fault.
bool CheckComponents(const std::string& where, const std::vector<std::string>& names, bool known);
// Every statement's names before anything is built: instance, structure and
// list names printable; the lists of components and list statements as
// CheckComponents takes them (an instance's components known to the table);
// the values of listoption statements printable, none twice, SITES one
// count in digits, and of an option named after a substream or a size
// distribution (SUBSTREAM_PSDNAME, PSD_INTERVALS, PSD_SIZEOFINTERVAL_N) the
// one name, one count of intervals in digits from 1 to one less than an
// index set holds, or one size, a finite number above 0. False with one
// line on stderr.
bool CheckStatements(const std::vector<Statement>& statements);
// After the build, the settings against what the types made of them: each
// set statement of a PROPERTYLIST names only what the holder's
// VALIDPROPERTIES holds, a text set on an option is one of the valid values
// the step gave it, a polymer stream's POLY-ATT and CATA-ATT name only
// attributes of its attribute sets (each without regard to case), an option
// named after a substream or a size distribution names one a solid port of
// the problem reads (a grid point of its grid, a size within the bounds of
// the size it gives), and a count set on an integer parameter or global is
// written in digits. False with one line naming the value and the valid
// ones.
bool CheckSettings(zebexp::Problem& problem, const std::vector<Statement>& statements);
// Before the solve: every variable's bounds (a group's the tightest of its
// members') hold a value, and a fixed one's value lies within them. False
// with one line naming the variable, the bound and what to write instead,
// at the fix or global statement at fault.
bool CheckBounds(const zebexp::Problem& problem, const std::vector<Statement>& statements);
// Before the solve: one warning line on stderr for each array of fractions
// (elements whose unit is one kind over the same, kmol/kmol) whose elements
// the statements fix, every element fixed, that does not sum to 1 within
// 1e-6; the model's equations do not normalise them.
void WarnFractionSums(const zebexp::Problem& problem, const std::vector<Statement>& statements);
// Before the solve: one warning line on stderr for each element of an array
// the statements fix for some elements but not this one, which stays fixed
// by the type's assignments at their value: a value nobody wrote
// ("S.FCR(\"WATER\") keeps the type's fixed default 10 kmol/hr (the file
// fixes S.FCR for 2 of 3 components)").
void WarnPartialFixes(const zebexp::Problem& problem, const std::vector<Statement>& statements);

// --- the command line (main.cpp) ------------------------------------------------------

// The modes of qzhost, each with its options in the option table: the type
// jobs and the modes they lead to (qzhost), one call of --call, and solve.
enum Mode : unsigned { kMainMode = 1, kCallMode = 2, kSolveMode = 4 };

// What a type job is told besides the type.
struct TypeJob {
  std::vector<const char*> connected;  // ports marked connected
  bool calls = false;                  // print every host call
  std::vector<Statement> settings;     // from --file
};

// One call of qzhost --call: the declaration's name and its arguments up to
// the next --call.
struct CallGroup {
  const char* name = nullptr;
  std::vector<const char*> rest;
};

// What the command line says, mode by mode.
struct Arguments {
  Mode mode = kMainMode;  // the mode being parsed
  // qzhost
  std::string plugin;
  std::vector<const char*> types;
  TypeJob job;
  const char* file = nullptr;
  const char* script = nullptr;
  std::vector<const char*> valueTypes;
  std::vector<CallGroup> calls;
  bool callNamed = true;  // false while a --call waits for its name
  bool solve = false;
  std::vector<const char*> solveArguments;
  // one call of --call (`call` its declaration's name)
  std::string call;
  std::vector<std::string> components;
  std::vector<int> sizes;
  std::vector<const char*> inputs;
  // solve
  std::vector<Statement> fromFile, fromOptions;
  bool fileGiven = false;
  int maxIterations = -1;  // -1: the solver's default
  double tolerance = 0;    // 0: the solver's default
  bool initialise = true;
  bool checkViews = false;
  bool evaluate = false;
  bool allValues = false;
  bool json = false;
};

// What a parse answers when the run goes on.
constexpr int kGoOn = -1;
// Parses the arguments of a mode by the option table's rows of that mode:
// kGoOn, or the exit code the run ends with (a refusal on stderr, or the
// help or component table printed).
int ParseArguments(Mode mode, const std::vector<const char*>& arguments, Arguments& into);
// The usage of a mode, written from the option table.
void PrintUsage(Mode mode);

// The mode texts the usage prints beside the table's rows: what --call does
// (call_job.cpp) and what solve does (solve.cpp).
extern const char kCallUsage[];
extern const char kSolveUsage[];
// solve's option that asks for one JSON document: its row in the option
// table, and what Solve looks for before the arguments are read.
extern const char kJsonOption[];

// The sizes of --size: "N" or "NxMx...", each 0 or more (at most 3 of them,
// each at most a million); false for anything else.
bool Sizes(const std::string& text, std::vector<int>& sizes);

// --- the modes ---------------------------------------------------------------------------

// The default job: every type created, summarised and released (type_job.cpp).
int Summary(Host& host);
// A type job: the type as the one instance of a problem (type_job.cpp).
int Show(Host& host, const TypeRow& row, const TypeJob& job);
// The text of the type's script `name` and its character count.
int ShowScript(Host& host, const TypeRow& row, const std::string& name);
// qzhost --value-type: one value type made as the host makes it
// (value_type.cpp); exit code 2 for an unknown name.
int ShowValueType(const char* name);
// qzhost --call: the calls in order, in one process (call_job.cpp).
int CallProcedures(const std::vector<CallGroup>& groups);
// qzhost solve: the arguments after "solve"; returns the exit code.
int Solve(Host& host, const std::vector<const char*>& arguments);

}  // namespace qzhost
