// qzhost: a command-line host for the plug-in. It loads Tarnbrook360_1.so,
// creates types through their factories, shows what they registered with
// the host and releases them. Its modes: the type jobs (type_job.cpp and
// value_type.cpp), --call (call_job.cpp) and solve (solve.cpp). Their
// options are the rows of one table, kOptions below: the arguments of every
// mode are parsed from it and the usage is written from it.
//
// qzhost links the plug-in (for the exported classes without an entry
// point), so --plugin may only name that same file: a second copy beside it
// would give types from one copy and ports from the other. Every mode ends
// with the check that it gave back every host block it took and freed none
// twice or from elsewhere.

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "catalog/container_types.h"
#include "output.h"
#include "qzhost.h"
#include "seams.h"
#include "zebexp/alloc.h"

namespace qzhost {
namespace {

using Factory = QZ_ModelType* (*)();

}  // namespace

// Nothing allocated: the start's check runs it first.
unsigned long long MappedBytes() {
  const int fd = open("/proc/self/statm", O_RDONLY);
  if (fd < 0) return 0;
  char text[128];
  const ssize_t n = read(fd, text, sizeof text - 1);
  close(fd);
  if (n <= 0) return 0;
  text[n] = '\0';
  return std::strtoull(text, nullptr, 10) * static_cast<unsigned long long>(sysconf(_SC_PAGESIZE));
}

std::vector<std::string> TypeNames(const char* kind) {
  std::vector<std::string> names;
  for (const TypeRow& row : qztypes::kTypeRows)
    if (kind == nullptr || std::strcmp(row.kind, kind) == 0) names.emplace_back(row.name);
  return names;
}

QZ_ModelType* Host::Create(const TypeRow& row) {
  if (row.factory == nullptr) {
    QZ_ModelType* object = row.make();
    object->AddRef();
    return object;
  }
  const std::string symbol = std::string(row.name) + "Factory";
  auto factory = reinterpret_cast<Factory>(dlsym(plugin_, symbol.c_str()));
  if (factory == nullptr) {
    std::fprintf(stderr, "qzhost: the plug-in has no %s\n", symbol.c_str());
    return nullptr;
  }
  const std::uint64_t refused = zebexp::RefusedBySystem();
  QZ_ModelType* object = seams::Make(factory);
  if (object == nullptr) zebexp::ThrowIfRefusedSince(refused);  // out of memory, said as such
  if (object == nullptr) std::fprintf(stderr, "qzhost: %s returned null\n", symbol.c_str());
  return object;
}

QZ_ModelType* Host::TryCreate(const TypeRow& row) {
  try {
    return Create(row);
  } catch (const std::bad_alloc&) {
    throw;  // main's one line
  } catch (const std::exception& e) {
    std::fprintf(stderr, "qzhost: creating %s failed: %s\n", row.name, e.what());
    return nullptr;
  }
}

const char kJsonOption[] = "--json";

namespace {

// The plug-in qzhost is linked with, as the loader found it; "" if unknown.
std::string LinkedPlugin() {
  Dl_info info{};
  const void* symbol = dlsym(RTLD_DEFAULT, "QZ_Version");
  if (symbol == nullptr || dladdr(symbol, &info) == 0 || info.dli_fname == nullptr) return "";
  return info.dli_fname;
}

// The plug-in at `path` for its factories: only the linked one, by any path
// to the same file, so no second copy is ever loaded. Null with a message.
void* LoadPlugin(const std::string& path) {
  const std::string linked = LinkedPlugin();
  struct stat given {
  }, ours{};
  if (::stat(path.c_str(), &given) != 0) {
    const int failed = errno;
    Refuse("cannot load plug-in " + path + ": " + std::strerror(failed));
    return nullptr;
  }
  if (linked.empty() || ::stat(linked.c_str(), &ours) != 0 || given.st_dev != ours.st_dev ||
      given.st_ino != ours.st_ino) {
    Refuse("--plugin " + path + " is not the plug-in qzhost is linked with (" +
           (linked.empty() ? std::string("unknown") : linked) + ")");
    return nullptr;
  }
  void* plugin = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
  if (plugin == nullptr) Refuse("cannot load plug-in " + path + ": " + dlerror());
  return plugin;
}

// What a mode leaves of the host's blocks, checked at its end.
class Balance {
 public:
  Balance() : live_(zebexp::LiveBlocks()), foreign_(zebexp::ForeignFrees()) {}
  // `status`, or kFailed with a message when blocks were left behind or
  // freed twice or from elsewhere.
  int Check(int status) const {
    const std::size_t live = zebexp::LiveBlocks();
    const std::uint64_t foreign = zebexp::ForeignFrees() - foreign_;
    bool ok = true;
    if (live != live_) {
      Refuse(std::to_string(static_cast<long long>(live) - static_cast<long long>(live_)) +
             " host block(s) left behind");
      ok = false;
    }
    if (foreign != 0) {
      Refuse(std::to_string(foreign) + " host block(s) freed twice or not the host's");
      ok = false;
    }
    return ok || status != kOk ? status : kFailed;
  }

 private:
  std::size_t live_;
  std::uint64_t foreign_;
};

// --- the option table ------------------------------------------------------------------

// How an option takes its value.
enum class Takes {
  kNothing,    // a flag
  kValue,      // the next argument, whatever it is
  kStatement,  // the next argument: the words of the statement of its name, joined by '='
  kRest,       // every argument after it: a word that leads to another mode
  kWord,       // an argument that is no option of the mode (TYPE, INPUT)
};

struct Option;
// Takes an option's value (null for a flag, or a value a literal form lets
// be missing; for kRest the option itself and each argument after it, then
// null): kGoOn, or the exit code that ends the run.
using Take = int (*)(Arguments& a, const Option& row, const char* value);

struct Option {
  unsigned modes;     // the modes it belongs to
  const char* name;   // "--plugin"; a word for an argument that is no option
  const char* alias;  // or null
  const char* value;  // its value as the usage writes it, null for none; a
                      // value in lower case is the one word it takes
  Takes takes;
  bool repeats;  // may be given again (the usage adds "...")
  Take take;
  const char* help;
};

int Flag(bool& flag) {
  flag = true;
  return kGoOn;
}

int TakeStatement(Arguments& a, const Option& row, const char* value) {
  // The words joined by '=': the last may hold '=' itself.
  Statement st;
  st.verb = row.name + 2;
  st.where = row.name;
  std::string rest = value;
  for (int w = WordsOf(st.verb); w > 1; --w) {
    const std::size_t eq = rest.find('=');
    if (eq == std::string::npos || eq == 0)
      return Refuse(std::string(row.name) + " " + value + ": expected " + row.value);
    st.words.push_back(rest.substr(0, eq));
    rest.erase(0, eq + 1);
  }
  st.words.push_back(rest);
  a.fromOptions.push_back(std::move(st));
  return kGoOn;
}

// The loosest tolerance on the largest scaled residual: a looser one would
// take starting values for the answer.
constexpr double kLoosestTolerance = 1e-3;

#define QZ_TAKE                                                          \
  []([[maybe_unused]] Arguments & a, [[maybe_unused]] const Option& row, \
     [[maybe_unused]] const char* v) -> int
#define QZ_STATEMENT(VERB, WORDS, HELP) \
  { kSolveMode, "--" VERB, nullptr, WORDS, Takes::kStatement, true, &TakeStatement, HELP }
const Option kOptions[] = {
    // qzhost: the type jobs, and the words that lead to the other modes
    {kMainMode, "--plugin", nullptr, "PATH", Takes::kValue, false,
     QZ_TAKE{return a.plugin = v, kGoOn;
}  // namespace
, "the plug-in qzhost is linked with, by this path (no other copy: the exported classes "
  "come from the linked one)"
}  // namespace qzhost
, {kMainMode, "--connect", nullptr, "PORT", Takes::kValue, true,
   QZ_TAKE{return a.job.connected.push_back(v), kGoOn;
}
, "the TYPE's port counts as connected"
}
, {kMainMode, "--calls", nullptr, nullptr, Takes::kNothing, false, QZ_TAKE{return Flag(a.job.calls);
}
, "every host call of the type job as well"
}
, {kMainMode, "--file", nullptr, "FILE", Takes::kValue, false, QZ_TAKE{return a.file = v, kGoOn;
}
, "settings of the one TYPE's instance, in the statements of a problem file (below): set, "
  "components, list, listoption, global, fix, free and value, all before the step"
}
, {kMainMode, "--script", nullptr, "NAME", Takes::kValue, false, QZ_TAKE{return a.script = v, kGoOn;
}
, "the text of each TYPE's script NAME and its character count (exit 2 for a type "
  "without that script)"
}
, {kMainMode, "--value-type", nullptr, "NAME", Takes::kValue, true,
   QZ_TAKE{return a.valueTypes.push_back(v), kGoOn;
}
, "one variable or parameter type (QZ_ may be given), made from the plug-in's exported "
  "class: the value, bounds, unit, quantity, scale, description and valid values the host "
  "initialised it with"
}
, {kMainMode, "--components", nullptr, nullptr, Takes::kNothing, false,
   QZ_TAKE{return ShowComponents();
}
, "the routine libraries' component table: name, aliases, molar weight and normal "
  "boiling point; a component list names only these (a named list may hold others), at "
  "most 64, none twice"
}
, {kMainMode, "--call", nullptr, "NAME", Takes::kRest, true,
   QZ_TAKE{if (v == nullptr) return a.callNamed ? kGoOn
                                                : Refuse(std::string(row.name) + " needs a value");
if (!a.callNamed) {
  a.calls.back().name = v;
  a.callNamed = true;
} else if (std::strcmp(v, row.name) == 0) {
  a.calls.emplace_back();
  a.callNamed = false;
} else {
  a.calls.back().rest.push_back(v);
}
return kGoOn;
}
, "a procedure declaration's routine called on the inputs given (below); NAME, e.g. "
  "PMOLWEIGHT (QZProc_ may be given); each further --call NAME is another call"
}
, {kMainMode, "solve", nullptr, nullptr, Takes::kRest, false,
   QZ_TAKE{if (v != nullptr && a.solve) a.solveArguments.push_back(v);
if (v != nullptr) a.solve = true;
return kGoOn;
}
, "the steady state of a small problem (below); what follows it is solve's"
}
, {kMainMode, "TYPE", nullptr, nullptr, Takes::kWord, true,
   QZ_TAKE{return a.types.push_back(v), kGoOn;
}
, "a model, structure or port type, without regard to case: the type as the one instance "
  "of a problem; without TYPE every type is created, summarised and released"
}
,

    // qzhost --call NAME: one call
    {kCallMode, "--components", nullptr, "C1,C2,...", Takes::kValue, false,
     QZ_TAKE{for (const std::string& c
                  : Split(v, ',')) if (!c.empty()) a.components.push_back(c);
const bool ok = CheckComponents("--call " + a.call + " " + row.name, a.components, true);
return ok ? kGoOn : kBadArguments;
}
, "the component list of a declaration that takes one, by name"
}
, {kCallMode, "--size", nullptr, "N[xM...]", Takes::kValue, false,
   QZ_TAKE{if (!a.sizes.empty()) return Refuse(std::string(row.name) +
                                               " is given once: write one --size N[xM...]");
if (Sizes(v, a.sizes)) return kGoOn;
return Refuse(std::string(row.name) + " " + v +
              ": expected N or NxM... in digits, each 0 to 1000000 (at most 3 sizes)");
}
, "the sizes of every array output (default: one dimension of the number of components, "
  "else of the first array input's length)"
}
, {kCallMode, "INPUT", nullptr, nullptr, Takes::kWord, true,
   QZ_TAKE{return a.inputs.push_back(v), kGoOn;
}
, "one per input argument, in declaration order: a number (real or integer input) or a "
  "text (text input); v1,v2,... for an array of one dimension; NxM:v1,v2,... for an "
  "array of more (first index fastest)"
}
,

    // qzhost solve
    {kSolveMode, "--file", nullptr, "FILE", Takes::kValue, false, QZ_TAKE{a.fileGiven = true;
Doing("reading the problem file");
return ReadFile(v, a.fromFile) ? kGoOn : kBadArguments;
}
, "the problem file; its statements come before those of the options"
}
,
    // The statements, in a problem file VERB WORD ..., as an option --VERB
    // WORD=...; the form's words are the statement's.
    QZ_STATEMENT("instance", "NAME=TYPE",
                 "an instance of a model type, e.g. instance S1 WORKSTREAM (in solve, a type "
                 "shown held is its test holder, the type its member FLASH)"),
    QZ_STATEMENT("structure", "NAME=TYPE",
                 "a global structure of a structure type under a name, which references bind "
                 "by that name; paths into it take settings, e.g. structure CHEM1 CHEMISTRY"),
    QZ_STATEMENT("place", "PATH=TYPE",
                 "an instance of TYPE, a type derived from the one the virtual reference PATH "
                 "declares, in place of its default instance; for a reference over an array, "
                 "an array over TYPE, whose elements the assignment step makes, e.g. place "
                 "R.IRXNMODEL VEXRXNMODEL (solve only)"),
    QZ_STATEMENT("connect", "FROM=TO",
                 "two ports by path, e.g. connect S1.OUT_WS S2.IN_WS, or two variables (a "
                 "signal: FROM's value is TO's), e.g. connect SEN.OUTPUT_ C.PV"),
    QZ_STATEMENT("set", "PATH=VALUE",
                 "the user's value of a parameter, option, set or variable: a number, true or "
                 "false, a text, or a set's members separated by commas, e.g. set S.FEEDSPEC "
                 "\" \""),
    QZ_STATEMENT("components", "PATH=C1,C2,...",
                 "the components of an instance's list (or of a contained port's or "
                 "sub-model's own list), e.g. components S BENZENE,TOLUENE"),
    QZ_STATEMENT("list", "NAME=C1,C2,...", "a named component list, e.g. list NC1 COAL,ASH"),
    QZ_STATEMENT("listoption", "LIST=OPTION=V1,V2,...",
                 "an option of a named list, or of the list of an instance (or contained "
                 "object) by path; no value twice, and a polymer stream's POLY-ATT and "
                 "CATA-ATT name attributes of its attribute sets, its SITES one count"),
    QZ_STATEMENT("global", "NAME=VALUE", "the user's value of a global parameter"),
    QZ_STATEMENT("fix", "PATH=VALUE", "a variable fixed at a value, e.g. fix S1.W 250"),
    QZ_STATEMENT("free", "PATH", "a variable made free"),
    QZ_STATEMENT("value", "PATH=VALUE", "a starting value"),
    QZ_STATEMENT("solmode", "N",
                 "the host's solution mode: 1 steady state (the default), 2 dynamic"),
    QZ_STATEMENT("time", "T",
                 "the time, in model time units, at which the solution evaluates the "
                 "equations (solve only; 0 without it)"),
    {kSolveMode, "--max-iterations", nullptr, "N", Takes::kValue, false, QZ_TAKE{double x = 0;
if (!WholeNumber(v, 0, 1e6, x))
  return Refuse(std::string(row.name) + " " + v + ": expected a count from 0 to 1000000");
return a.maxIterations = static_cast<int>(x), kGoOn;
}
, "the most Newton iterations of the whole solve (every restart's count with the first run's; "
  "a start given has half of them, the ordinary start taken after it the rest), 0 to 1000000 "
  "(default 50)"
}
, {kSolveMode, "--tolerance", nullptr, "X", Takes::kValue, false, QZ_TAKE{double x = 0;
if (!Decimal(v, x) || !(x > 0) || !(x <= kLoosestTolerance))
  return Refuse(std::string(row.name) + " " + v + ": expected a number above 0 and at most 1e-3");
return a.tolerance = x, kGoOn;
}
, "on the largest scaled residual, above 0 and at most 1e-3, so that no start passes for "
  "a solution (default 1e-9)"
}
, {kSolveMode, "--check-views", nullptr, nullptr, Takes::kNothing, false,
   QZ_TAKE{return Flag(a.checkViews);
}
, "every model's two equation views compared in full while the problem builds "
  "(otherwise their counts only)"
}
, {kSolveMode, "--evaluate", nullptr, nullptr, Takes::kNothing, false,
   QZ_TAKE{return Flag(a.evaluate);
}
, "no solve: every equation that counts at the problem's values (the branch each "
  "condition chooses) with its residual"
}
, {kSolveMode, "--no-initialise", nullptr, nullptr, Takes::kNothing, false,
   QZ_TAKE{return a.initialise = false, kGoOn;
}
, "the initialisation step (below) off"
}
, {kSolveMode, "--values", nullptr, "all", Takes::kValue, false,
   QZ_TAKE{if (v != nullptr && std::strcmp(v, row.value) == 0) return Flag(a.allValues);
return Refuse(std::string("solve: ") + row.name + " takes " + row.value +
              " (every variable's value)");
}
, "every variable's value, those in no equation marked (and named after the "
  "degrees-of-freedom line)"
}
, {kSolveMode, kJsonOption, nullptr, nullptr, Takes::kNothing, false, QZ_TAKE{return Flag(a.json);
}
, "the result as one JSON document on stdout (status, iterations, the degrees-of-freedom "
  "report, the largest residuals, the stream table, every value with its unit, the "
  "stability lines and the warnings) and nothing else"
}
, {kMainMode | kSolveMode, "--help", "-h", nullptr, Takes::kNothing, false,
   QZ_TAKE{return PrintUsage(a.mode), kOk;
}
, "this usage; after solve, the usage of solve"
}
,
}
;
#undef QZ_STATEMENT
#undef QZ_TAKE

// What the usage of the type jobs says beside the table.
const char kMainUsage[] =
    "  With TYPE: the type as the one instance of a problem, named as the type (e.g.\n"
    "  MATERIALSTREAM): its members in registration order, the assignments of each\n"
    "  pass of the problem's assignment step (number, target, value; the pass of an\n"
    "  index set), whether the step settled, the index sets and elements after it,\n"
    "  its equations as text and whether its two equation views agree. An\n"
    "  external-variable type (PROPS_FLASH2_EXT, ...) is held in the test holder as\n"
    "  its member FLASH (paths TYPE.FLASH.NAME); so is a rate model, which needs its\n"
    "  configuration. Without TYPE: every type created, summarised and released, a\n"
    "  held type summarised as held (its own job refuses its set-up).\n"
    "  Exit code 0: done, 1: a type, call or solve failed, or host blocks were left\n"
    "  behind or freed twice, 2: bad arguments.\n";

const char* CommandOf(Mode mode) {
  return mode == kMainMode ? "qzhost" : mode == kCallMode ? "qzhost --call NAME" : "qzhost solve";
}

bool Literal(const char* value) {
  for (const char* c = value; *c != '\0'; ++c)
    if (*c < 'a' || *c > 'z') return false;
  return true;
}

bool IsStatement(const Option& row) { return row.takes == Takes::kStatement; }

// The row of an option (or of a word that leads to a mode, before any
// other word) of the mode; null for none.
const Option* Find(Mode mode, const std::string& argument, bool afterWord) {
  for (const Option& row : kOptions) {
    if ((row.modes & mode) == 0 || row.takes == Takes::kWord) continue;
    if (row.name[0] != '-' && afterWord) continue;
    if (argument == row.name || (row.alias != nullptr && argument == row.alias)) return &row;
  }
  return nullptr;
}

// The mode's row of the arguments that are no option, or null.
const Option* WordOf(Mode mode) {
  for (const Option& row : kOptions)
    if ((row.modes & mode) != 0 && row.takes == Takes::kWord) return &row;
  return nullptr;
}

int Unknown(Mode mode, const std::string& argument) {
  if (mode != kSolveMode)
    return Refuse("unknown option " + argument + " (qzhost --help for usage)");
  const std::size_t eq = argument.find('=');
  const Option* row = eq != std::string::npos ? Find(mode, argument.substr(0, eq), true) : nullptr;
  if (row != nullptr && row->value != nullptr)
    return Refuse("solve: unknown argument " + argument + " (write " + row->name + " " +
                  argument.substr(eq + 1) + ")");
  return Refuse("solve: unknown argument " + argument + " (qzhost solve --help for usage)");
}

// Whether the command line asks for solve with --json: an argument
// "solve" that is no option's value, and --json after it. Nothing
// allocated: the out-of-memory line asks it.
bool SolveWithJson(int argc, char** argv) {
  int i = 1;
  for (; i < argc && std::strcmp(argv[i], "solve") != 0; ++i)
    for (const Option& row : kOptions)
      if ((row.modes & kMainMode) != 0 && row.takes == Takes::kValue &&
          std::strcmp(argv[i], row.name) == 0) {
        ++i;  // its value
        break;
      }
  for (++i; i < argc; ++i)
    if (std::strcmp(argv[i], kJsonOption) == 0) return true;
  return false;
}

// --- the usage, written from the table -------------------------------------------------

constexpr std::size_t kWidth = 80;

// `head`, then `text` from column `column` (on the next line when the head
// reaches it), words wrapped before kWidth.
void PrintWrapped(const std::string& head, const std::string& text, std::size_t column) {
  std::string line = head;
  std::size_t at = 0;
  bool first = true;
  while (at < text.size()) {
    std::size_t end = text.find(' ', at);
    if (end == std::string::npos) end = text.size();
    const std::string word = text.substr(at, end - at);
    at = end + 1;
    if (first && line.size() + 1 > column) {
      std::printf("%s\n", line.c_str());
      line.clear();
    }
    const bool fits = line.size() <= column || line.size() + 1 + word.size() < kWidth;
    if (!first && !fits) {
      std::printf("%s\n", line.c_str());
      line.clear();
    }
    if (line.size() < column)
      line.append(column - line.size(), ' ');
    else if (!first || !line.empty())
      line += ' ';
    line += word;
    first = false;
  }
  std::printf("%s\n", line.c_str());
}

std::string Head(const Option& row) {
  std::string head = row.name;
  if (row.alias != nullptr) head += std::string(", ") + row.alias;
  if (row.value != nullptr) head += std::string(" ") + row.value;
  return head;
}

// "qzhost solve [--file FILE] [--instance NAME=TYPE ...] ...", an item
// never split, lines wrapped before kWidth.
void PrintSynopsis(const std::string& lead, Mode mode) {
  std::vector<std::string> items;
  if (mode != kMainMode) items = {"[--plugin PATH]", mode == kCallMode ? "--call NAME" : "solve"};
  for (const Option& row : kOptions) {
    if ((row.modes & mode) == 0 || row.takes == Takes::kRest) continue;
    std::string item = row.takes == Takes::kWord || row.alias != nullptr ? row.name : Head(row);
    items.push_back("[" + item + (row.repeats ? " ...]" : "]"));
  }
  if (mode == kCallMode) items.emplace_back("[--call NAME ...]");
  std::string line = lead + "qzhost";
  for (const std::string& item : items) {
    if (line.size() + 1 + item.size() >= kWidth) {
      std::printf("%s\n", line.c_str());
      line.assign(lead.size() + 7, ' ');
      line.pop_back();
    }
    line += " " + item;
  }
  std::printf("%s\n", line.c_str());
}

void PrintOptions(Mode mode) {
  std::printf("options of %s:\n", CommandOf(mode));
  for (const Option& row : kOptions)
    if ((row.modes & mode) != 0)
      PrintWrapped("  " + Head(row),
                   IsStatement(row) ? "the statement " + std::string(row.name + 2) + " (below)"
                                    : std::string(row.help),
                   26);
}

void PrintStatements() {
  std::printf("statements:\n%s", kStatementsUsage);
  for (const Option& row : kOptions) {
    if (!IsStatement(row)) continue;
    std::string head = std::string("    ") + (row.name + 2) + " " + row.value;
    for (char& c : head)
      if (c == '=') c = ' ';
    PrintWrapped(head, row.help, 29);
  }
  std::printf("%s", kStatementsOrder);
}

}  // namespace

int WordsOf(const std::string& verb) {
  for (const Option& row : kOptions)
    if (IsStatement(row) && verb == row.name + 2)
      return 1 + static_cast<int>(std::count(row.value, row.value + std::strlen(row.value), '='));
  return -1;
}

std::vector<std::string> StatementVerbs() {
  std::vector<std::string> verbs;
  for (const Option& row : kOptions)
    if (IsStatement(row)) verbs.emplace_back(row.name + 2);
  return verbs;
}

int ParseArguments(Mode mode, const std::vector<const char*>& arguments, Arguments& a) {
  a.mode = mode;
  bool afterWord = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const char* argument = arguments[i];
    const Option* row = Find(mode, argument, afterWord);
    if (row == nullptr) {
      // Within a call every other argument is an input: numbers may be
      // negative.
      const Option* word = WordOf(mode);
      if (word == nullptr || (mode != kCallMode && argument[0] == '-'))
        return Unknown(mode, argument);
      afterWord = true;
      if (const int status = word->take(a, *word, argument); status != kGoOn) return status;
      continue;
    }
    if (row->takes == Takes::kRest) {
      for (std::size_t k = i; k < arguments.size(); ++k)
        if (const int status = row->take(a, *row, arguments[k]); status != kGoOn) return status;
      return row->take(a, *row, nullptr);
    }
    const char* value = nullptr;
    if (row->value != nullptr && i + 1 < arguments.size())
      value = arguments[++i];
    else if (row->value != nullptr && !Literal(row->value))
      return Refuse(std::string(mode == kMainMode   ? ""
                                : mode == kCallMode ? "--call: "
                                                    : "solve: ") +
                    row->name + " needs a value");
    if (const int status = row->take(a, *row, value); status != kGoOn) return status;
  }
  return kGoOn;
}

void PrintUsage(Mode mode) {
  if (mode == kMainMode) {
    PrintSynopsis("usage: ", kMainMode);
    PrintSynopsis("       ", kCallMode);
    PrintSynopsis("       ", kSolveMode);
    std::printf("%s", kMainUsage);
    PrintOptions(kMainMode);
    std::printf("\n");
    PrintSynopsis("usage: ", kCallMode);
    std::printf("%s", kCallUsage);
    PrintOptions(kCallMode);
    std::printf("\n");
  }
  if (mode == kMainMode || mode == kSolveMode) {
    PrintSynopsis("usage: ", kSolveMode);
    std::printf("%s", kSolveUsage);
    PrintOptions(kSolveMode);
    PrintStatements();
  }
}

namespace {

int Main(int argc, char** argv) {
  Arguments a;
  a.plugin = LinkedPlugin();
  const int parsed = ParseArguments(kMainMode, std::vector<const char*>(argv + 1, argv + argc), a);
  if (parsed != kGoOn) return parsed;
  if (a.file != nullptr && a.types.size() != 1)
    return Refuse("--file takes the settings of one TYPE (qzhost --help for usage)");
  if (a.script != nullptr && a.types.empty())
    return Refuse("--script names a script of a TYPE (qzhost --help for usage)");
  Doing("reading the settings file");
  if (a.file != nullptr && !ReadFile(a.file, a.job.settings)) return kBadArguments;
  if (!CheckStatements(a.job.settings)) return kBadArguments;

  Doing("loading the model library");
  void* plugin = LoadPlugin(a.plugin);
  if (plugin == nullptr) return kBadArguments;
  Host host(plugin);
  const Balance balance;
  seams::Loaded();
  Doing("calling the routine");
  if (!a.calls.empty()) return balance.Check(CallProcedures(a.calls));
  if (a.solve) return balance.Check(Solve(host, a.solveArguments));
  Doing("making the types");

  for (const char* name : a.valueTypes)
    if (const int status = ShowValueType(name); status != kOk) return balance.Check(status);
  if (!a.valueTypes.empty() && a.types.empty()) return balance.Check(kOk);

  if (a.types.empty()) return balance.Check(Summary(host));
  for (const char* name : a.types) {
    const TypeRow* row = FindType(name);
    if (row == nullptr)
      return balance.Check(
          Refuse(std::string("unknown type ") + name + DidYouMean(name, TypeNames(nullptr))));
    const int status =
        a.script != nullptr ? ShowScript(host, *row, a.script) : Show(host, *row, a.job);
    if (status != kOk) return balance.Check(status);
  }
  return balance.Check(kOk);
}

}  // namespace
}  // namespace qzhost

namespace {

// The stack's pages, mapped now: a stack that must grow when the address
// space is exhausted ends the process with a fault, not an exception (the
// property routines keep tables of tens of kilobytes on it).
constexpr std::size_t kStackBytes = std::size_t{512} << 10;

// Whether the address space holds `bytes` more than the process maps now
// (true when that cannot be told). Nothing allocated: it runs first.
bool AddressSpaceHolds(std::size_t bytes) {
  rlimit limit{};
  if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return true;
  const unsigned long long mapped = qzhost::MappedBytes();
  return mapped == 0 || mapped + bytes <= limit.rlim_cur;
}

// `size` bytes of `text` on the descriptor, without stdio's buffer (which
// may not be there yet); what a failed write leaves unsaid is lost.
void WriteAll(int fd, const char* text, std::size_t size) {
  while (size > 0) {
    const ssize_t n = write(fd, text, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    text += n;
    size -= static_cast<std::size_t>(n);
  }
}
void WriteAll(int fd, const char* text) { WriteAll(fd, text, std::strlen(text)); }

// The refusal's document of a run that ran out of memory while `doing`, as
// a solve --json run writes every refusal's, written piece by piece from
// the stack: memory that ran out at start leaves no room for a string's
// block, nor for the exception its failure would throw.
void WriteOutOfMemoryDocument(const char* doing) {
  char code[16];
  std::snprintf(code, sizeof code, "%d", qzhost::kFailed);
  std::fflush(stdout);
  WriteAll(STDOUT_FILENO, "{\n  \"status\": \"failed\",\n  \"exit code\": ");
  WriteAll(STDOUT_FILENO, code);
  WriteAll(STDOUT_FILENO, ",\n  \"message\": \"out of memory while ");
  for (const char* c = doing; *c != '\0'; ++c) {
    const auto byte = static_cast<unsigned char>(*c);
    char escaped[8] = {*c, '\0'};
    if (*c == '"' || *c == '\\')
      std::snprintf(escaped, sizeof escaped, "\\%c", *c);
    else if (byte < 0x20)
      std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
    WriteAll(STDOUT_FILENO, escaped);
  }
  WriteAll(STDOUT_FILENO, "\"\n}\n");
}

// The one line of a run that ran out of memory, written first; a solve
// --json run that had not begun its results writes the refusal's document
// too, as every other refusal does, made without the heap.
int OutOfMemory(int argc, char** argv) {
  const char* doing = qzhost::Doing();
  std::fprintf(stderr, "qzhost: out of memory while %s\n", doing);
  if (qzhost::SolveWithJson(argc, argv) && std::strcmp(doing, "writing the results") != 0)
    WriteOutOfMemoryDocument(doing);
  return qzhost::kFailed;
}

__attribute__((noinline)) void GrowStack() {
  volatile char pages[kStackBytes];
  for (std::size_t at = 0; at < kStackBytes; at += 4096) pages[at] = 0;
  asm volatile("" : : "r"(pages) : "memory");
}

}  // namespace

// Memory that runs out ends the run in one line, whatever did the asking;
// output that could not be written ends it with exit 1, whatever the mode.
int main(int argc, char** argv) {
  qzhost::seams::Start(argc, argv);
  // Room held back for the exception and the line, given back when memory
  // runs out; and the stack's.
  constexpr std::size_t kReserve = std::size_t{64} << 10;
  if (!AddressSpaceHolds(kStackBytes + kReserve)) return OutOfMemory(argc, argv);
  GrowStack();
  if (!zebexp::KeepReserve(kReserve)) return OutOfMemory(argc, argv);
  try {
    return qzhost::FinishOutput(qzhost::Main(argc, argv));
  } catch (const std::bad_alloc&) {
    return OutOfMemory(argc, argv);
  }
}
