// qzhost solve: the steady state of a small problem of instances, connected
// ports and the user's values, from a file, from options, or the embedded
// default.

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "catalog/container_types.h"
#include "output.h"
#include "qzhost.h"
#include "report.h"
#include "zebexp/assignment_log.h"
#include "zebexp/evaluate.h"
#include "zebexp/log.h"
#include "zebexp/problem.h"
#include "zebexp/render.h"
#include "zebexp/solver.h"
#include "zebexp/vars.h"

namespace qzhost {

const char kSolveUsage[] =
    "  A problem is top-level instances of model types, connections of their ports,\n"
    "  the user's settings and the user's values, from a file (the statements below)\n"
    "  and options: each option is the statement of its name, its words joined by\n"
    "  '='; the file's statements come first.\n"
    "  Values of fix, value and time are finite decimal numbers. Without a file or\n"
    "  statement the embedded default is solved. An instance of an external-variable\n"
    "  type (PROPS_FLASH3_EXT, ...) is held in the test holder as its member FLASH:\n"
    "  paths NAME.FLASH.X, and NAME.X for the holder's objects its references reach.\n"
    "  Prints the degrees-of-freedom check (where it is not square: how many of\n"
    "  which variables to fix or to free, the text of each equation it names and\n"
    "  what fixed each variable to free), one line per Newton iteration (largest\n"
    "  scaled residual and its equation, the sum of squares, largest relative\n"
    "  step, part of the Newton step taken; numbered over the whole solve, a\n"
    "  restart's lines counting on, --max-iterations bounding them all), the\n"
    "  result and the results below.\n"
    "  Before Newton an initialisation step starts every unknown that no fix or\n"
    "  value statement gave from what the problem fixes, in dependency order: an\n"
    "  equation whose other unknowns are known starts its last one (a sub-model's\n"
    "  T, P and composition from its holder's, a routine's outputs from its inputs,\n"
    "  the window of time data from the time); a flash element whose T, P and Z are\n"
    "  known starts VF and its phase compositions from its K-values and the\n"
    "  Rachford-Rice split, so that its phases start apart (a three-phase one its\n"
    "  locks from the stability routine and its second liquid from them, or two\n"
    "  liquids apart from the trial liquid of a tangent-plane test where its\n"
    "  liquid splits; a free-water one its free water, its organic liquid's water\n"
    "  from K2W / K1W or 1 / KLW and its organics by a dry-basis split; two\n"
    "  liquids of X2 = K X1 as a vapour and a liquid); where the user gave the\n"
    "  phase compositions, its fractions and phase factors start from them (from\n"
    "  the split where only some phases are given). The user's values win. It\n"
    "  prints what it started. A local parameter set's name (DSID) starts at its\n"
    "  routine's answer in any case.\n"
    "  After a solve: a stream table, one column per material or polymer stream\n"
    "  and flash element, of what their equations set (a value in no equation\n"
    "  is left blank): the phase state (vapour, liquid, two-phase, ...), T, P,\n"
    "  F, FM, MW, H, RHO, VF, the normalised composition ZN (a flash element's\n"
    "  Z) and, for each phase present, its flow (F times its fraction) and its\n"
    "  composition, with units, to 6 significant digits; then the other models'\n"
    "  results: each unknown an equation sets, with its unit (a variable whose type\n"
    "  has none takes the unit of what it is tied to: a connected variable, or the\n"
    "  other side of an equation A = B), a member of an absent or incipient phase\n"
    "  marked. A failed solve shows them as its last iterate, a failed check none\n"
    "  of them. A connection of two variables whose units differ is warned of.\n"
    "  --values all: every variable's value, those in no equation marked (and\n"
    "  named after the degrees-of-freedom line).\n"
    "  --json: the result as one JSON document on stdout (status, iterations,\n"
    "  what the values are, the degrees-of-freedom report, the largest\n"
    "  residuals, the stream table by column path, every variable by its\n"
    "  path with its unit and whether it is fixed or in no equation, the\n"
    "  stability lines and the warnings) and nothing else; a run that solves\n"
    "  nothing: a document with its status (refused, failed) and message.\n"
    "  Where the equations leave unknowns free at the point reached, the result names\n"
    "  one for each free direction (with the others that move with it) and, where a\n"
    "  fixed variable is the cause, what to fix in its place (a flash at VF 0 or 1:\n"
    "  its VFR).\n"
    "  Exit code 0: solved, 1: not solved or its output lost (a problem that\n"
    "  registers no equation among them: \"nothing to solve: the problem registers\n"
    "  no equation\"), 2: bad arguments, files or statements.\n";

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

// Three significant digits: the progress lines.
std::string Short(double x) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.3g", x);
  return buf;
}

// Every equation that counts at the problem's values, model by model: the
// branch each condition chooses, and its residual (a procedure equation's
// is its routine's, not shown).
int EvaluateEquations(zebexp::Problem& problem) {
  // The system's start: time derivatives 0, the outputs of calls without
  // inputs (the solution mode) at their routines' values.
  { zebexp::SteadyStateSystem start(problem); }
  std::printf("equations at the problem's values (not solved), residual and text:\n");
  const EquationTexts texts(problem);
  for (const QZ_ModelType* model : problem.Models())
    for (const QZ_EquationType* equation : zebexp::ActiveEquations(*model)) {
      if (equation == nullptr) continue;
      const std::string name = problem.EquationName(*equation);
      if (equation->ProcedureExpression() != nullptr) {
        std::printf("  %-40s procedure\n", name.c_str());
        continue;
      }
      const zebexp::Evaluation e = zebexp::Evaluate(*equation);
      std::printf("  %-40s %s  %s\n", name.c_str(),
                  e.ok ? zebexp::RealText(e.value).c_str() : ("no value: " + e.error).c_str(),
                  texts.Of(name).c_str());
    }
  return kOk;
}

}  // namespace

namespace {

// The stream table and the other models' results, under headings that say
// what the values are; --values all: every value.
void PrintResults(const zebexp::Problem& problem, const zebexp::SolveReport& report,
                  const Units& units, const std::vector<StreamColumn>& columns, ValuesAre valuesAre,
                  bool all) {
  const std::string besides = columns.empty() ? "" : " (besides the stream table)";
  if (valuesAre == ValuesAre::kStartValues) {
    if (all)
      PrintValues(problem, report.structure, units, columns, true,
                  "values (start values: nothing was solved)");
    return;
  }
  const bool solved = valuesAre == ValuesAre::kSolution;
  const std::string iterate =
      "at the last iterate (iteration " + std::to_string(report.iterations) + "), not a solution";
  PrintStreamTable(columns, solved ? "streams (6 significant digits):"
                                   : "streams " + iterate + " (6 significant digits):");
  PrintValues(problem, report.structure, units, columns, all,
              all ? (solved ? "values" : "values " + iterate)
                  : (solved ? "results" : "values " + iterate) + besides,
              report.held);
}

// A connection of two variables makes them one; where both carry a unit
// (their types', or the one their holders' equations fix: KnownUnits) and
// the units differ, the value of one is read in the other's unit (no
// connection converts units): said in a warning naming both.
void WarnConnectedUnits(const zebexp::Problem& problem, const std::vector<Statement>& statements) {
  if (std::none_of(statements.begin(), statements.end(),
                   [](const Statement& st) { return st.verb == "connect"; }))
    return;
  const KnownUnits units(problem);
  for (const Statement& st : statements) {
    if (st.verb != "connect") continue;
    auto* from = dynamic_cast<QZ_Variable*>(problem.Find(st.words[0].c_str()));
    auto* to = dynamic_cast<QZ_Variable*>(problem.Find(st.words[1].c_str()));
    if (from == nullptr || to == nullptr) continue;
    const std::string a = units.Of(*from), b = units.Of(*to);
    if (a.empty() || b.empty() || a == b) continue;
    std::fprintf(stderr,
                 "qzhost: warning: %s: connect %s %s ties %s in %s to %s in %s: the units "
                 "differ, and a connection converts none (one value read in both units)\n",
                 Escaped(st.where).c_str(), Escaped(st.words[0]).c_str(),
                 Escaped(st.words[1]).c_str(), Escaped(st.words[0]).c_str(), Escaped(a).c_str(),
                 Escaped(st.words[1]).c_str(), Escaped(b).c_str());
  }
}

// The warnings among lines written on stderr, each without "qzhost:
// warning: ".
std::vector<std::string> Warnings(const std::string& errors) {
  static const std::string kWarning = "qzhost: warning: ";
  std::vector<std::string> warnings;
  std::istringstream lines(errors);
  for (std::string line; std::getline(lines, line);)
    if (line.rfind(kWarning, 0) == 0) warnings.push_back(line.substr(kWarning.size()));
  return warnings;
}

// Lines written on stderr as one message, each without "qzhost: ".
std::string Messages(const std::string& errors) {
  std::string message;
  std::istringstream lines(errors);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("qzhost: ", 0) == 0) line.erase(0, 8);
    message += (message.empty() ? "" : "\n") + line;
  }
  return message;
}

}  // namespace

// The run; `written`: it wrote its JSON document; `errors`: what stderr has
// been given, kept for the document (null without --json).
static int SolveProblem(Host& host, const std::vector<const char*>& arguments, bool& written,
                        const ErrorCapture* errors) {
  Arguments parsed;
  if (const int status = ParseArguments(kSolveMode, arguments, parsed); status != kGoOn)
    return status;
  const std::vector<Statement>& fromOptions = parsed.fromOptions;
  const bool fileGiven = parsed.fileGiven;
  zebexp::SolveOptions options;
  options.initialise = parsed.initialise;
  if (parsed.maxIterations >= 0) options.maxIterations = parsed.maxIterations;
  if (parsed.tolerance > 0) options.tolerance = parsed.tolerance;
  const bool checkViews = parsed.checkViews;
  const bool evaluate = parsed.evaluate;
  const bool allValues = parsed.allValues;
  const bool json = parsed.json;
  // The file's statements are moved, not copied: a large file's are the
  // largest block of the reading.
  std::vector<Statement> statements = std::move(parsed.fromFile);
  statements.insert(statements.end(), fromOptions.begin(), fromOptions.end());
  if (!fileGiven && statements.empty()) {
    std::istringstream embedded(kDefaultProblem);
    int number = 1;
    for (std::string line; std::getline(embedded, line); ++number)
      ReadLine(line, "default:" + std::to_string(number), statements);
    if (!json) std::printf("the embedded default problem:\n%s", kDefaultProblem);
  }

  // Names and components are checked before anything is made.
  if (!CheckStatements(statements)) return kBadArguments;
  Doing("building the problem");
  zebexp::CallLog::Get().SetEnabled(false);
  zebexp::AssignmentLog::Get().SetEnabled(false);
  zebexp::Problem problem(GenericConnectionFlag, GenericComponentList);
  problem.CheckEquationViews(checkViews);
  problem.RefuseValuesOutsideBounds(true);
  auto bad = [](const Statement& st, const std::string& why) {
    return Refuse(st.where + ": " + why);
  };
  std::string why;
  // Instances and connections make the problem, the settings follow, the
  // values follow its build. A connection of array elements waits for the
  // build that makes them (S.ZN("WATER") exists once S has its components).
  std::vector<const Statement*> laterConnects;
  for (const Statement& st : statements) {
    if (st.verb == "instance") {
      const TypeRow* row = FindType(st.words[1].c_str());
      if (row == nullptr || std::strcmp(row->kind, "model") != 0)
        return bad(st,
                   "no model type " + st.words[1] + DidYouMean(st.words[1], TypeNames("model")));
      // An external-variable type is held as the type job holds it: the
      // holder is the instance NAME, the type its member FLASH.
      QZ_ModelType* held = nullptr;
      QZ_ModelType* object = MakeHeld(row->name, &held);
      if (object != nullptr)
        object->AddRef();
      else
        object = host.TryCreate(*row);
      if (object == nullptr) return kFailed;
      if (!problem.Add(st.words[0].c_str(), object, &why)) return bad(st, why);
    } else if (st.verb == "structure") {
      if (!AddStructure(host, problem, st)) return kBadArguments;
    } else if (st.verb == "place") {
      if (!Place(host, problem, st)) return kBadArguments;
    } else if (st.verb == "connect") {
      const bool elements =
          st.words[0].find('(') != std::string::npos || st.words[1].find('(') != std::string::npos;
      if (elements)
        laterConnects.push_back(&st);
      else if (!problem.Connect(st.words[0].c_str(), st.words[1].c_str(), &why))
        return bad(st, why);
    }
  }
  if (problem.InstanceCount() == 0) return Refuse("solve: the problem has no instance");
  // A setting of an object that the assignment step makes (an element of
  // an array over an index set the step fills) waits for the build; values
  // apply after the build in any case.
  std::vector<const Statement*> afterBuild;
  Structures structures(problem);
  for (const Statement& st : statements) {
    if (IsSetting(st) && Waits(structures, st)) {
      afterBuild.push_back(&st);
      continue;
    }
    if (IsSetting(st) && !ApplySetting(structures, st)) return kBadArguments;
    if (st.verb == "time" && !Apply(problem, st)) return kBadArguments;
  }
  // A model may refuse to build while its settings wait (its parameters not
  // made yet): it builds again once they are applied.
  // A global's value that the global refused when a step made it fails
  // the run, whichever step made it, before anything is solved.
  const bool waited = !afterBuild.empty() || !laterConnects.empty();
  const bool built = problem.Build(&why);
  if (GlobalRefused(problem, statements)) return kBadArguments;
  // Connected ports that do not match are the file's fault: bad input.
  const auto buildFailed = [&] {
    return Refuse("the problem did not build: " + why,
                  problem.ConnectedPortsDiffer() ? kBadArguments : kFailed);
  };
  if (!built && !waited) return buildFailed();
  // Settings of objects that only a setting made waiting with them creates
  // (a term of a parameter structure whose term count the file sets) wait
  // for the steps that follow.
  if (!ApplyInRounds(structures, afterBuild, statements)) return kBadArguments;
  for (const Statement* st : laterConnects)
    if (!problem.Connect(st->words[0].c_str(), st->words[1].c_str(), &why)) return bad(*st, why);
  if (waited && !problem.Reassign(&why)) {
    if (GlobalRefused(problem, statements)) return kBadArguments;
    return buildFailed();
  }
  for (const Statement& st : statements)
    if (IsValue(st) && !Apply(problem, st)) return kBadArguments;
  if (!CheckSettings(problem, statements)) return kBadArguments;
  if (!CheckBounds(problem, statements)) return kBadArguments;
  WarnFractionSums(problem, statements);
  WarnPartialFixes(problem, statements);
  WarnConnectedUnits(problem, statements);

  if (evaluate && json) return Refuse("solve: --json reports a solve; --evaluate solves nothing");
  if (!json) {
    // Every connect statement made a connection: of two ports, or else of
    // two variables.
    const int connects =
        static_cast<int>(std::count_if(statements.begin(), statements.end(),
                                       [](const Statement& st) { return st.verb == "connect"; }));
    const int ports = problem.ConnectionCount();
    if (connects > ports)
      std::printf("problem: %d instance(s), %d port connection(s), %d variable connection(s)\n",
                  problem.InstanceCount(), ports, connects - ports);
    else
      std::printf("problem: %d instance(s), %d connection(s)\n", problem.InstanceCount(), ports);
  }
  if (evaluate) return EvaluateEquations(problem);
  // The largest scaled residual with the equation that holds it, and the
  // sum of squared scaled residuals, which the line search reduces (it may
  // fall while the largest grows).
  options.progress = [](const zebexp::SolveOptions::Progress& p) {
    std::string line = "iteration " + std::string(p.iteration < 10 ? " " : "") +
                       std::to_string(p.iteration) + ": residual " + Short(p.residual);
    if (!p.equation.empty() && p.residual > 0) line += " (" + p.equation + ")";
    line += ", sum of squares " + Short(p.measure);
    if (p.fraction > 0) line += ", step " + Short(p.step) + " (fraction " + Short(p.fraction) + ")";
    std::printf("%s\n", line.c_str());
  };
  // The named equations of a report that is not square, each with its
  // text, and what fixed each variable the report says to free. The
  // variables in no equation are named only with --values all.
  options.checked = [&problem, allValues](const zebexp::StructureReport& structure) {
    zebexp::StructureReport shown = structure;
    if (!allValues) shown.unused.clear();
    std::printf("degrees of freedom: %s\n", shown.Text().c_str());
    if (structure.ok()) return;
    const EquationTexts texts(problem);
    std::vector<std::string> named = structure.overEquations.Strings();
    named.insert(named.end(), structure.underEquations.begin(), structure.underEquations.end());
    if (!named.empty()) std::printf("equations:\n");
    texts.Print(named, "  ");
    bool header = false;
    for (const std::string_view v : structure.overFixed) {
      const std::string by = FixedBy(problem, std::string(v));
      if (by.empty()) continue;
      if (!header) std::printf("fixed:\n");
      header = true;
      std::printf("  %s\n", by.c_str());
    }
  };
  options.initialised = [](const zebexp::InitialiseReport& initialisation) {
    std::printf("initialisation: %s\n", initialisation.Text().c_str());
  };
  options.restarted = [](const std::string& line) { std::printf("stability: %s\n", line.c_str()); };
  std::vector<std::string> stability;  // the document's
  if (json) {                          // one JSON document and nothing else on stdout
    options.progress = nullptr;
    options.checked = nullptr;
    options.initialised = nullptr;
    options.restarted = [&stability](const std::string& line) { stability.push_back(line); };
  }
  Doing("solving the problem");
  const zebexp::SolveReport report = zebexp::Solve(problem, options);
  Doing("writing the results");
  // The solver's working memory (its compiled system and factorisation),
  // kept for a solve of the same problem again, goes before the results
  // are made: none follows, and a large flowsheet's results would
  // otherwise stand beside it.
  problem.SetWorkspace(nullptr);
  // A failed check, or a refusal before Newton, solved nothing: the values
  // are the starts.
  const ValuesAre valuesAre = report.converged ? ValuesAre::kSolution
                              : report.structure.ok() && !report.refusedAtStart
                                  ? ValuesAre::kLastIterate
                                  : ValuesAre::kStartValues;
  const Units units(problem);
  const std::vector<StreamColumn> columns =
      StreamColumns(problem, report.structure.unused, units, options.tolerance);
  if (json) {
    const std::vector<std::string> document =
        JsonDocument(report, problem, columns, valuesAre, units, stability,
                     Warnings(errors != nullptr ? errors->Text() : std::string()));
    for (const std::string& piece : document) std::fwrite(piece.data(), 1, piece.size(), stdout);
    written = true;
    return report.converged ? kOk : kFailed;
  }
  std::printf("%s\n", report.Text().c_str());
  // The text of every equation the report names: those a singular
  // Jacobian's unknowns stand in (or the one its hint names), and those of
  // the largest residuals.
  std::vector<std::string> named;
  std::unordered_set<std::string> seen;
  const auto add = [&named, &seen](const std::string& name) {
    if (seen.insert(name).second) named.push_back(name);
  };
  for (const std::string& name : report.named) add(name);
  for (const zebexp::SolveReport::Residual& r : report.largest) add(r.equation);
  if (!named.empty()) {
    std::printf("equations named above:\n");
    EquationTexts(problem).Print(named, "  ");
  }

  PrintResults(problem, report, units, columns, valuesAre, allValues);
  return report.converged ? kOk : kFailed;
}

int Solve(Host& host, const std::vector<const char*>& arguments) {
  // With --json a run that solves nothing writes a document too, with
  // what it wrote on stderr (kept as it goes there).
  const bool json = std::find_if(arguments.begin(), arguments.end(), [](const char* a) {
                      return std::strcmp(a, kJsonOption) == 0;
                    }) != arguments.end();
  std::unique_ptr<ErrorCapture> capture = json ? std::make_unique<ErrorCapture>() : nullptr;
  bool written = false;
  const int code = SolveProblem(host, arguments, written, capture.get());
  if (capture != nullptr) {
    const std::string errors = capture->Finish();
    if (!written && code != kOk) {
      Doing("writing the results");
      const std::string document = RefusalJson(code, Messages(errors));
      std::fwrite(document.data(), 1, document.size(), stdout);
    }
  }
  return FinishOutput(code);
}

}  // namespace qzhost
