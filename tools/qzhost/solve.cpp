// qzhost solve: the steady state of a small problem of instances, connected
// ports and the user's values, from a file, from options, or the embedded
// default.

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "catalog/container_types.h"
#include "qzhost.h"
#include "zebexp/assignment_log.h"
#include "zebexp/log.h"
#include "zebexp/problem.h"
#include "zebexp/render.h"
#include "zebexp/solver.h"
#include "zebexp/vars.h"

namespace qzhost {

const char kSolveUsage[] =
    "usage: qzhost solve [--file FILE] [--instance NAME=TYPE ...] [--connect FROM=TO ...]\n"
    "                    [--fix PATH=VALUE ...] [--free PATH ...] [--value PATH=VALUE ...]\n"
    "                    [--max-iterations N] [--tolerance X] [--check-views]\n"
    "  A problem is top-level instances of model types, connections of their ports and\n"
    "  the user's values. A file holds one statement per line ('#' starts a comment;\n"
    "  at most 4096 bytes a line) and at least one statement:\n"
    "    instance NAME TYPE     an instance of a model type, e.g. instance S1 WORKSTREAM\n"
    "    connect FROM TO        two ports by path, e.g. connect S1.OUT_WS S2.IN_WS\n"
    "    fix PATH VALUE         a variable fixed at a value, e.g. fix S1.W 250\n"
    "    free PATH              a variable made free\n"
    "    value PATH VALUE       a starting value\n"
    "  Each option is the statement of its name; the file's statements come first.\n"
    "  Values are finite decimal numbers. Without a file or statement the embedded\n"
    "  default is solved. --max-iterations: 0 to 1000000 (default 50); --tolerance:\n"
    "  on the largest scaled residual, above 0 and below 1 (default 1e-9). Prints the\n"
    "  degrees-of-freedom check, one line per Newton iteration (largest scaled\n"
    "  residual, largest relative step, part of the Newton step taken), the result\n"
    "  and the value of every variable. --check-views: every model's two equation\n"
    "  views compared in full while the problem builds (otherwise their counts only).\n"
    "  Exit code 0: solved, 1: not solved, 2: bad arguments, files or statements.\n";

namespace {

// Shaft power through three work streams in a row, and a heat flow through
// two heat streams.
const char kDefaultProblem[] =
    "instance S1 WORKSTREAM\n"
    "instance S2 WORKSTREAM\n"
    "instance S3 WORKSTREAM\n"
    "connect S1.OUT_WS S2.IN_WS\n"
    "connect S2.OUT_WS S3.IN_WS\n"
    "fix S1.W 250\n"
    "instance H1 HEATSTREAM\n"
    "instance H2 HEATSTREAM\n"
    "connect H1.OUT_HS H2.IN_HS\n"
    "fix H1.Q 1.5\n";

// The longest line of a file, in bytes, its end not counted.
constexpr std::size_t kLongestLine = 4096;

struct Statement {
  std::string verb;
  std::vector<std::string> words;
  std::string where;  // "file:line" or "--option"
};

// The arguments each verb takes.
int WordsOf(const std::string& verb) {
  if (verb == "instance" || verb == "connect" || verb == "fix" || verb == "value") return 2;
  if (verb == "free") return 1;
  return -1;
}

// The option's value as the usage writes it.
const char* OptionForm(const std::string& verb) {
  if (verb == "instance") return "NAME=TYPE";
  if (verb == "connect") return "FROM=TO";
  return "PATH=VALUE";
}

// Refuse's message for readers that answer false.
bool Refused(const std::string& message) {
  Refuse(message);
  return false;
}

// One line of a file; a line without a statement adds none. False with a
// message on stderr.
bool ReadLine(std::string line, const std::string& where, std::vector<Statement>& out) {
  if (line.find('\0') != std::string::npos) return Refused(where + ": a NUL byte in the line");
  const std::size_t hash = line.find('#');
  if (hash != std::string::npos) line.erase(hash);
  std::istringstream words(line);
  Statement st;
  st.where = where;
  if (!(words >> st.verb)) return true;
  for (std::string w; words >> w;) st.words.push_back(w);
  const int wanted = WordsOf(st.verb);
  if (wanted < 0) return Refused(where + ": unknown statement \"" + st.verb + "\"");
  if (static_cast<int>(st.words.size()) != wanted)
    return Refused(where + ": " + st.verb + " takes " + std::to_string(wanted) + " word(s)");
  out.push_back(std::move(st));
  return true;
}

// A file's statements: at least one; lines of at most kLongestLine bytes.
bool ReadFile(const std::string& path, std::vector<Statement>& out) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"),
                                                       &std::fclose);
  const int opened = errno;
  if (!file) return Refused("cannot read " + path + ": " + std::strerror(opened));
  const std::size_t before = out.size();
  std::string line;
  for (int number = 1;; ++number) {
    line.clear();
    int c = 0;
    while ((c = std::getc(file.get())) != EOF && c != '\n') {
      if (line.size() == kLongestLine)
        return Refused(path + ":" + std::to_string(number) + ": a line longer than " +
                       std::to_string(kLongestLine) + " bytes");
      line += static_cast<char>(c);
    }
    if (c == EOF && std::ferror(file.get())) {
      const int failed = errno;
      return Refused("cannot read " + path + ": " + std::strerror(failed));
    }
    if (!ReadLine(line, path + ":" + std::to_string(number), out)) return false;
    if (c == EOF) break;
  }
  if (out.size() == before) return Refused(path + " holds no statement");
  return true;
}

QZ_VarParam* GenericConnectionFlag(QZ_PortType& port) {
  auto* generic = dynamic_cast<QZ_GENERICPORT*>(&port);
  return generic != nullptr ? &generic->IsConnected : nullptr;
}

// Three significant digits: the progress lines.
std::string Short(double x) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.3g", x);
  return buf;
}

bool IsOption(const std::string& a) {
  return a == "--file" || a == "--max-iterations" || a == "--tolerance" ||
         (a.rfind("--", 0) == 0 && WordsOf(a.substr(2)) > 0);
}

}  // namespace

int Solve(Host& host, const std::vector<const char*>& arguments) {
  std::vector<Statement> fromFile, fromOptions;
  bool fileGiven = false;
  zebexp::SolveOptions options;
  bool checkViews = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string a = arguments[i];
    if (a == "--help" || a == "-h") {
      std::fputs(kSolveUsage, stdout);
      return kOk;
    }
    if (a == "--check-views") {
      checkViews = true;
      continue;
    }
    if (!IsOption(a)) {
      const std::size_t eq = a.find('=');
      if (eq != std::string::npos && IsOption(a.substr(0, eq)))
        return Refuse("solve: unknown argument " + a + " (write " + a.substr(0, eq) + " " +
                      a.substr(eq + 1) + ")");
      return Refuse("solve: unknown argument " + a + " (qzhost solve --help for usage)");
    }
    if (i + 1 == arguments.size()) return Refuse("solve: " + a + " needs a value");
    const std::string v = arguments[++i];
    double x = 0;
    if (a == "--file") {
      fileGiven = true;
      if (!ReadFile(v, fromFile)) return kBadArguments;
    } else if (a == "--max-iterations") {
      if (!WholeNumber(v, 0, 1e6, x))
        return Refuse(a + " " + v + ": expected a count from 0 to 1000000");
      options.maxIterations = static_cast<int>(x);
    } else if (a == "--tolerance") {
      if (!Decimal(v, x) || !(x > 0) || !(x < 1))
        return Refuse(a + " " + v + ": expected a number above 0 and below 1");
      options.tolerance = x;
    } else {
      Statement st;
      st.verb = a.substr(2);
      st.where = a;
      const std::size_t eq = v.find('=');
      if (WordsOf(st.verb) == 1) {
        st.words = {v};
      } else if (eq == std::string::npos || eq == 0 || eq + 1 == v.size()) {
        return Refuse(a + " " + v + ": expected " + OptionForm(st.verb));
      } else {
        st.words = {v.substr(0, eq), v.substr(eq + 1)};
      }
      fromOptions.push_back(std::move(st));
    }
  }
  std::vector<Statement> statements = fromFile;
  statements.insert(statements.end(), fromOptions.begin(), fromOptions.end());
  if (!fileGiven && statements.empty()) {
    std::istringstream embedded(kDefaultProblem);
    int number = 1;
    for (std::string line; std::getline(embedded, line); ++number)
      ReadLine(line, "default:" + std::to_string(number), statements);
    std::printf("the embedded default problem:\n%s", kDefaultProblem);
  }

  zebexp::CallLog::Get().SetEnabled(false);
  zebexp::AssignmentLog::Get().SetEnabled(false);
  zebexp::Problem problem(GenericConnectionFlag);
  problem.CheckEquationViews(checkViews);
  auto bad = [](const Statement& st, const std::string& why) {
    return Refuse(st.where + ": " + why);
  };
  std::string why;
  // Instances and connections make the problem; the values follow its build.
  for (const Statement& st : statements) {
    if (st.verb == "instance") {
      const TypeRow* row = FindType(st.words[1].c_str());
      if (row == nullptr || std::strcmp(row->kind, "model") != 0)
        return bad(st, "no model type " + st.words[1]);
      QZ_ModelType* object = host.TryCreate(*row);
      if (object == nullptr) return kFailed;
      if (!problem.Add(st.words[0].c_str(), object, &why)) return bad(st, why);
    } else if (st.verb == "connect") {
      if (!problem.Connect(st.words[0].c_str(), st.words[1].c_str(), &why)) return bad(st, why);
    }
  }
  if (problem.InstanceCount() == 0) return Refuse("solve: the problem has no instance");
  if (!problem.Build(&why)) return Refuse("the problem did not build: " + why, kFailed);
  for (const Statement& st : statements) {
    double x = 0;
    const bool valued = st.verb == "fix" || st.verb == "value";
    if (valued && !Decimal(st.words[1], x))
      return bad(st, "\"" + st.words[1] + "\" is no finite decimal number");
    bool ok = true;
    if (st.verb == "fix") ok = problem.Fix(st.words[0].c_str(), x, &why);
    if (st.verb == "value") ok = problem.SetValue(st.words[0].c_str(), x, &why);
    if (st.verb == "free") ok = problem.Free(st.words[0].c_str(), &why);
    if (!ok) return bad(st, why);
  }

  std::printf("problem: %d instance(s), %d connection(s)\n", problem.InstanceCount(),
              problem.ConnectionCount());
  options.progress = [](const zebexp::SolveOptions::Progress& p) {
    if (p.iteration == 0)
      std::printf("iteration %2d: residual %s\n", p.iteration, Short(p.residual).c_str());
    else
      std::printf("iteration %2d: residual %s, step %s (fraction %s)\n", p.iteration,
                  Short(p.residual).c_str(), Short(p.step).c_str(), Short(p.fraction).c_str());
  };
  options.checked = [](const zebexp::StructureReport& structure) {
    std::printf("degrees of freedom: %s\n", structure.Text().c_str());
  };
  const zebexp::SolveReport report = zebexp::Solve(problem, options);
  std::printf("%s\n", report.Text().c_str());

  std::printf("values:\n");
  for (QZ_Variable* v : problem.Variables()) {
    if (problem.Representative(v) != v) continue;
    const std::string name = problem.GroupName(v);
    bool fixed = v->CurrentSpec() == QZ_SPEC_FIXED;
    for (const QZ_Variable* m : problem.Matched(v))
      fixed = fixed || m->CurrentSpec() == QZ_SPEC_FIXED;
    bool unused = false;
    for (const std::string& u : report.structure.unused) unused = unused || u == name;
    std::printf("  %-40s %s%s\n", name.c_str(), zebexp::RealText(v->v()).c_str(),
                fixed    ? "  (fixed)"
                : unused ? "  (in no equation)"
                         : "");
  }
  return report.converged ? kOk : kFailed;
}

}  // namespace qzhost
