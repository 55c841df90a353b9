// Flowsheets of material streams, from problem files the benchmark writes:
//   Feeds/N:        N independent benzene/toluene feeds in the two-phase
//                   region (95 C, 1 bar, 50/50 kmol/hr), each with its flash;
//   Chain/N:        a chain of N streams, each outlet connected to the next
//                   inlet, the first a feed as above;
//   Vapour/N:       N feeds as Feeds' at 130 C: all vapour, the liquid absent;
//   ThreeVapour/N:  N benzene/toluene/water feeds (30/30/40 kmol/hr, 1 bar)
//                   with the phases "Vapor-Liquid-Liquid" at 130 C: all
//                   vapour, both liquids absent;
//   ThreeLiquids/N: the same feeds at 25 C: two liquids, the vapour absent;
//   Crossing/N:     N benzene/toluene/water feeds (30/30/60 kmol/hr, 1 bar,
//                   "Vapor-Liquid-Liquid") at 79 C: a vapour beside both
//                   liquids, the free water gone at 80 C, so that every move
//                   below crosses that boundary and back;
// ThreeVapour, ThreeLiquids and Vapour are the sheets whose flash elements
// have a phase absent, the answers the stability check of a converged
// answer is for. N = 10, 100
// and 1000; --largest=3000 adds 3000 to the three-phase sheets,
// --largest=10000 that and 10000 to the others, --largest=100000 feeds of
// 100000 as well; --largest=100 stops at 100. (A three-phase sheet stops at
// 3000: the routine library keeps at most 4096 parameter sets of local
// routines, one per three-phase flash element.) Each case runs in a child
// process of its own, forked after a warm-up (each sheet's 10-stream case built and
// solved), so that its memory is its own (the child maps in the pages of the
// program's files before it takes its base: its code is not its memory): it
// reads the file as `qzhost solve --file` does, builds the problem, solves it
// (the first solution compiles the system and runs the initialisation step,
// as qzhost does), then moves every fixed temperature 1 C up (every feed's;
// the chain's first stream's) and solves again from the answer (the kept
// system), back, and so on: ten solutions from the kept system, with the
// stability check on, off, off, on, on, off and so on (SolveOptions::
// stabilityCheck; each way sees both moves), of which the least figures of
// each way count (a single one of some milliseconds reads the machine's other
// work as much as its own). Measured, in CPU time of the thread (not wall
// time: the machine may be shared), per equation:
//   build      reading the file and building the problem;
//   first      the first solution, with the compilation;
//   again      a second solution (the least of five with the stability
//              check);
//   check      the convergence check of a second solution (the least of
//              five): from the last iteration's evaluation to the end (the
//              rank check, the check of the routines' slopes, and the
//              stability check of the flash elements with what it restarts);
//   unchecked  the same of a second solution with the stability check off
//              (the least of five);
//   qzhost     the whole `qzhost solve --file` run on the same file, in CPU
//              time of the child process;
//   memory     the peak resident growth of the case's process over its
//              resident size before it read the file, per equation.
// A second solution that fails leaves again, check and unchecked not
// measured (-1) and the case failed, its other figures standing; the failure
// is printed with the targets.
// At the end: each per-equation figure at each N against N = 10, with the
// targets (build 2x at 10000, qzhost 2x at 1000, check 2x at 1000); the
// qzhost run per stream of the sheets with a phase absent: the vapour feeds'
// against the two-phase feeds' at the same N (target 1.5x at the largest N),
// and each such sheet's at an N above 1000 against its own at 1000 (target
// 1.3x at the largest N: flat); the crossing sheet's second solution per
// equation against ThreeLiquids' at the same N (target 6x at the largest N:
// a second solution that crosses a boundary is solved again from the
// ordinary start where Newton from the last answer fails); check against
// unchecked at each case (target 1.2x for Feeds/1000); and the memory at
// 1000: a feed's and a three-phase stream's (117 equations) against their
// targets per equation (MemoryTarget), a chain's per stream against a
// feed's per stream (a
// chain's stream holds 30 equations against a feed's 77, with the same
// members; its per-equation figure is printed beside), the other sheets'
// without a target. The exit status is 1 when a target that was measured
// is missed or a case failed.
// Last, one stream on a procedure basis held in another form than its
// routine's against the same state on the basis whose routine takes it
// (ProcedureForms): the qzhost runs' CPU times and their ratio, no target.
//
//   flowsheet_bench [--largest=100|1000|3000|10000|100000] [--rounds=R]
//                   [--files=DIR] [benchmark options]
//
// Every case runs once in each of R rounds (3 unless --rounds says; the
// rounds one after another, so a while of other work on the machine slows
// one round's case, not all): each time figure is the least of the rounds,
// the memory the largest.
//
// --files keeps the problem files in DIR (feeds_N.solve, chain_N.solve,
// vapour_N.solve, three_vapour_N.solve, three_liquids_N.solve,
// crossing_N.solve); without it
// they go to a temporary directory removed at the end.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "child_time.h"
#include "cpu_time.h"
#include "quorlith/generic.h"
#include "zebexp/assignment_log.h"
#include "zebexp/log.h"
#include "zebexp/problem.h"
#include "zebexp/solver.h"

extern "C" QZ_ModelType* MATERIALSTREAMFactory();

namespace {

std::string g_files;  // where the problem files go
std::string g_qzhost = QZHOST_PATH;
int g_largest = 1000;
int g_rounds = 3;  // --rounds (see the head of the file)

// --- the problem files ------------------------------------------------------------------

// The sheets (see the head of the file), in the order they run. Each but
// the chain is of independent feeds, all alike; the chain's first stream is
// the two-phase feed.
enum class Sheet { kFeeds, kChain, kVapour, kThreeVapour, kThreeLiquids, kCrossing };

struct SheetFacts {
  const char* name;        // the case's name
  const char* file;        // the problem file's stem
  const char* phases;      // VALIDPHASES
  const char* components;  // their flows below, in this order
  double flows[3];         // kmol/hr, 0: no more components
  double t;                // C, at 1 bar
  const char* says;        // the file's comment: the phases at the answer
};

constexpr SheetFacts kSheets[] = {
    {"Feeds", "feeds", "Vapor-Liquid", "BENZENE,TOLUENE", {50, 50, 0}, 95, "two phases"},
    {"Chain", "chain", "Vapor-Liquid", "BENZENE,TOLUENE", {50, 50, 0}, 95, "two phases"},
    {"Vapour", "vapour", "Vapor-Liquid", "BENZENE,TOLUENE", {50, 50, 0}, 130, "all vapour"},
    {"ThreeVapour",
     "three_vapour",
     "Vapor-Liquid-Liquid",
     "BENZENE,TOLUENE,WATER",
     {30, 30, 40},
     130,
     "three phases allowed, all vapour: both liquids absent"},
    {"ThreeLiquids",
     "three_liquids",
     "Vapor-Liquid-Liquid",
     "BENZENE,TOLUENE,WATER",
     {30, 30, 40},
     25,
     "three phases allowed, two liquids: the vapour absent"},
    {"Crossing",
     "crossing",
     "Vapor-Liquid-Liquid",
     "BENZENE,TOLUENE,WATER",
     {30, 30, 60},
     79,
     "a vapour beside two liquids; at 80 C the free water is gone"},
};

const SheetFacts& Facts(Sheet sheet) { return kSheets[static_cast<int>(sheet)]; }

std::string FileOf(Sheet sheet, int n) {
  return g_files + "/" + Facts(sheet).file + "_" + std::to_string(n) + ".solve";
}

std::vector<std::string> Split(const std::string& text) {
  std::vector<std::string> parts;
  std::stringstream in(text);
  for (std::string p; std::getline(in, p, ',');) parts.push_back(p);
  return parts;
}

// A feed's statements: the sheet's phases, flows and temperature at 1 bar
// (the two-phase feed is that of tests/streams/two_phase_feed.solve).
void Feed(std::ostream& out, const std::string& s, const SheetFacts& facts) {
  const std::vector<std::string> components = Split(facts.components);
  double total = 0.0;
  for (std::size_t i = 0; i < components.size(); ++i) total += facts.flows[i];
  out << "set " << s << ".VALIDPHASES " << facts.phases << "\n"
      << "fix " << s << ".FR " << total << "\n";
  for (std::size_t i = 0; i < components.size(); ++i)
    out << "fix " << s << ".FCR(\"" << components[i] << "\") " << facts.flows[i] << "\n";
  out << "fix " << s << ".T " << facts.t << "\n"
      << "fix " << s << ".P 1\n";
}

void Write(Sheet sheet, int n) {
  const SheetFacts& facts = Facts(sheet);
  const bool chain = sheet == Sheet::kChain;
  std::ofstream out(FileOf(sheet, n));
  out << "# qzhost solve --file " << FileOf(sheet, n) << "\n";
  if (chain)
    out << "# A chain of " << n << " benzene/toluene streams, the first a feed at " << facts.t
        << " C and 1 bar.\n";
  else
    out << "# " << n << " independent " << facts.components << " feeds at " << facts.t
        << " C and 1 bar, " << facts.phases << ": " << facts.says << ".\n";
  for (int i = 1; i <= n; ++i) {
    const std::string s = "S" + std::to_string(i);
    out << "instance " << s << " MATERIALSTREAM\n"
        << "components " << s << " " << facts.components << "\n";
    if (!chain || i == 1) Feed(out, s, facts);
    if (chain && i > 1)
      out << "set " << s << ".VALIDPHASES " << facts.phases << "\n"
          << "connect S" << i - 1 << ".OUT_P " << s << ".IN_F\n";
  }
  if (!out) throw std::runtime_error("cannot write " + FileOf(sheet, n));
}

// --- reading a file into a problem ------------------------------------------------------

QZ_VarParam* ConnectionFlag(QZ_PortType& port) {
  auto* generic = dynamic_cast<QZ_GENERICPORT*>(&port);
  return generic != nullptr ? &generic->IsConnected : nullptr;
}

QZ_COMPONENTLISTNAME* ComponentList(QZ_ModelType& object) {
  if (auto* port = dynamic_cast<QZ_GENERICPORT*>(&object)) return &port->ComponentList;
  if (auto* model = dynamic_cast<QZ_GENERICMODEL*>(&object)) return &model->ComponentList;
  return nullptr;
}

std::vector<std::string> Words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// A fixed variable and its value, as the file gives them.
using Fixes = std::vector<std::pair<std::string, double>>;

// The statements the benchmark writes (instance, components, set, connect,
// fix), applied as qzhost applies them: settings and connections before
// the build, fixed values after it. Gives the fixed values.
Fixes Read(const std::string& path, zebexp::Problem& problem) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::vector<std::vector<std::string>> statements;
  std::string why;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    const std::vector<std::string> w = Words(line);
    bool ok = true;
    if (w[0] == "instance") {
      ok = problem.Add(w[1].c_str(), MATERIALSTREAMFactory(), &why);
    } else if (w[0] == "components") {
      ok = problem.SetComponents(w[1].c_str(), Split(w[2]), &why);
    } else if (w[0] == "set") {
      ok = problem.Set(w[1].c_str(), w[2].c_str(), &why);
    } else if (w[0] == "connect") {
      ok = problem.Connect(w[1].c_str(), w[2].c_str(), &why);
    } else if (w[0] == "fix") {
      statements.push_back(w);
    }
    if (!ok) throw std::runtime_error(line + ": " + why);
  }
  if (!problem.Build(&why)) throw std::runtime_error("the build failed: " + why);
  Fixes fixes;
  for (const std::vector<std::string>& w : statements) {
    fixes.emplace_back(w[1], std::strtod(w[2].c_str(), nullptr));
    if (!problem.Fix(w[1].c_str(), fixes.back().second, &why))
      throw std::runtime_error(w[1] + ": " + why);
  }
  return fixes;
}

// --- measuring --------------------------------------------------------------------------

double ResidentBytes() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE));
}

double PeakResidentBytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) * 1024.0;
}

// Brings every page of the program's files (its code and its libraries')
// into this process's resident set. A forked child shares its parent's
// resident pages of files but not their mappings, so without this each
// page of code it runs would count as the case's growth the first time it
// ran, although the parent's warm-up had it resident.
void MapProgramFiles() {
  std::ifstream maps("/proc/self/maps");
  const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  for (std::string line; std::getline(maps, line);) {
    std::istringstream in(line);
    std::string range, perms, offset, device, inode, path;
    in >> range >> perms >> offset >> device >> inode;
    std::getline(in >> std::ws, path);
    if (perms.empty() || perms[0] != 'r' || inode == "0" || path.empty() || path[0] != '/')
      continue;
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error) continue;
    const std::uintptr_t start = std::stoull(range, nullptr, 16);
    const std::uintptr_t end = std::stoull(range.substr(range.find('-') + 1), nullptr, 16);
    const std::uintptr_t from = std::stoull(offset, nullptr, 16);
    // Only the pages the file holds: one wholly past its end would fault.
    for (std::uintptr_t at = start; at < end && from + (at - start) < size; at += page)
      static_cast<void>(*reinterpret_cast<const volatile char*>(at));
  }
  // The kernel brings its record of the peak up to the resident set only
  // now and then (when something is unmapped): once now, so that the peak
  // read at the end is never below the base taken next.
  void* spare = mmap(nullptr, page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (spare != MAP_FAILED) munmap(spare, page);
}

struct Figures {
  double equations = 0;
  double build = 0, first = 0, again = 0, check = 0, unchecked = 0;  // seconds
  double memory = 0;                                                 // bytes
  char error[256] = "";                                              // the case failed: no figures
  // A second solution failed: again, check and unchecked are not measured
  // (negative), the other figures stand.
  char lost[256] = "";
};

// A solution, with the CPU time from the last iteration's evaluation on;
// `stabilityCheck` false: without the flash elements' stability check.
zebexp::SolveReport TimedSolve(zebexp::Problem& problem, bool initialise, double& total,
                               double& check, bool stabilityCheck = true) {
  zebexp::SolveOptions options;
  options.initialise = initialise;
  options.stabilityCheck = stabilityCheck;
  double last = 0.0;
  options.progress = [&](const zebexp::SolveOptions::Progress&) { last = bench::ThreadSeconds(); };
  const double start = bench::ThreadSeconds();
  last = start;
  zebexp::SolveReport report = zebexp::Solve(problem, options);
  const double end = bench::ThreadSeconds();
  total = end - start;
  check = end - last;
  return report;
}

void Quiet() {
  zebexp::CallLog::Get().SetEnabled(false);
  zebexp::AssignmentLog::Get().SetEnabled(false);
}

// The least peak resident growth that is read as one: below it the
// kernel's per-processor counts can hide or invent the difference.
constexpr double kResolvedGrowth = 1024.0 * 1024.0;

// Solutions from the kept system per case with the stability check, and
// as many without it; the least figures of each count.
constexpr int kSecondSolutions = 5;

Figures Measure(const std::string& path) {
  Quiet();
  Figures f;
  const double resident = ResidentBytes();
  double start = bench::ThreadSeconds();
  zebexp::Problem problem(&ConnectionFlag, &ComponentList);
  const Fixes fixes = Read(path, problem);
  f.build = bench::ThreadSeconds() - start;
  double check = 0.0;
  zebexp::SolveReport report = TimedSolve(problem, true, f.first, check);
  if (!report.converged || !report.compiled)
    throw std::runtime_error("first solution: " + report.Text());
  f.equations = report.structure.equations;
  // Every fixed temperature 1 C up, back, up and so on; the check on, off,
  // off, on, on, off and so on, so that each way sees both moves.
  Fixes temperatures;
  for (const auto& fix : fixes)
    if (fix.first.size() > 2 && fix.first.compare(fix.first.size() - 2, 2, ".T") == 0)
      temperatures.push_back(fix);
  int checked = 0, unchecked = 0;
  for (int k = 0; k < 2 * kSecondSolutions; ++k) {
    for (const auto& [name, t] : temperatures)
      if (!problem.Fix(name.c_str(), k % 2 == 0 ? t + 1.0 : t))
        throw std::runtime_error(name + " cannot be fixed");
    const bool on = (k + 1) / 2 % 2 == 0;
    double again = 0.0;
    report = TimedSolve(problem, false, again, check, on);
    if (!report.converged || report.compiled) {
      std::string why = report.compiled ? "the kept system was not reused" : report.message;
      if (!report.converged && !report.largest.empty())
        why += "; largest scaled residual " + report.largest.front().equation + " " +
               std::to_string(report.largest.front().scaled);
      std::snprintf(f.lost, sizeof f.lost,
                    "solution %d (every fixed T %s, the stability check %s): %s", k + 2,
                    k % 2 == 0 ? "1 C up" : "back", on ? "on" : "off", why.c_str());
      f.again = f.check = f.unchecked = -1.0;
      break;
    }
    if (!on) {
      f.unchecked = unchecked++ == 0 ? check : std::min(f.unchecked, check);
      continue;
    }
    f.again = checked == 0 ? again : std::min(f.again, again);
    f.check = checked++ == 0 ? check : std::min(f.check, check);
  }
  // The kernel keeps its resident counts per processor and adds them up
  // now and then: a reading may be off by some hundred kilobytes, and a
  // case no larger than the warm-up (whose freed room it reuses) can read
  // a peak below its base. A growth below kResolvedGrowth is not a
  // measurement: it is reported as such (-1), never as a figure.
  const double growth = PeakResidentBytes() - resident;
  f.memory = growth >= kResolvedGrowth ? growth : -1.0;
  return f;
}

// Measure in a child process; its figures come back through a pipe.
Figures MeasureApart(const std::string& path) {
  int fds[2];
  if (pipe(fds) != 0) throw std::runtime_error("no pipe");
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child < 0) throw std::runtime_error("no fork");
  if (child == 0) {
    close(fds[0]);
    MapProgramFiles();
    Figures f;
    try {
      f = Measure(path);
    } catch (const std::exception& e) {
      std::snprintf(f.error, sizeof f.error, "%s", e.what());
    }
    const ssize_t written = write(fds[1], &f, sizeof f);
    _exit(written == static_cast<ssize_t>(sizeof f) ? 0 : 1);
  }
  close(fds[1]);
  Figures f;
  ssize_t got = 0;
  while (got < static_cast<ssize_t>(sizeof f)) {
    const ssize_t r =
        read(fds[0], reinterpret_cast<char*>(&f) + got, sizeof f - static_cast<std::size_t>(got));
    if (r <= 0) break;
    got += r;
  }
  close(fds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (got != static_cast<ssize_t>(sizeof f))
    std::snprintf(f.error, sizeof f.error, "the measuring process ended without its figures");
  return f;
}

// The CPU time of `qzhost solve --file path`, its output discarded; a
// negative value when it did not exit with 0.
double QzhostSeconds(const std::string& path) {
  return bench::ChildSeconds(g_qzhost, {"solve", "--file", path});
}

// --- the cases --------------------------------------------------------------------------

void Case(benchmark::State& state, Sheet sheet) {
  const int n = static_cast<int>(state.range(0));
  Write(sheet, n);
  Figures f;
  double qzhost = 0.0;
  for (auto _ : state) {
    f = MeasureApart(FileOf(sheet, n));
    if (f.error[0] != '\0') {
      state.SkipWithError(f.error);
      break;
    }
    qzhost = QzhostSeconds(FileOf(sheet, n));
    state.SetIterationTime(f.build + f.first + std::max(f.again, 0.0));
  }
  if (f.error[0] != '\0') return;
  if (f.lost[0] != '\0') state.SetLabel(f.lost);
  const double e = f.equations;
  auto perEquation = [e](double seconds) { return seconds < 0 ? -1.0 : 1e6 * seconds / e; };
  state.counters["equations"] = e;
  state.counters["build_us"] = perEquation(f.build);
  state.counters["first_us"] = perEquation(f.first);
  state.counters["again_us"] = perEquation(f.again);
  state.counters["check_us"] = perEquation(f.check);
  state.counters["unchecked_us"] = perEquation(f.unchecked);
  state.counters["qzhost_us"] = perEquation(qzhost);
  state.counters["bytes"] = f.memory < 0 ? -1.0 : f.memory / e;  // -1: below resolution
}

// The largest N of every sheet but the feeds: --largest=100000 adds feeds
// only. The three-phase sheets stop at 3000: their flashes' local routines
// keep a parameter set per flash element, and the routine library keeps at
// most 4096 (the next element's routine fails, flag 5).
constexpr int kLargestOthers = 10000;
constexpr int kLargestThreePhase = 3000;

// A sheet's N: 10 to --largest by tens, the three-phase sheets' with 3000
// in place of 10000.
std::vector<int> Sizes(Sheet sheet) {
  const bool threePhase =
      sheet == Sheet::kThreeVapour || sheet == Sheet::kThreeLiquids || sheet == Sheet::kCrossing;
  int largest = std::min(g_largest, threePhase ? kLargestThreePhase : kLargestOthers);
  if (sheet == Sheet::kFeeds) largest = g_largest;
  std::vector<int> sizes;
  for (int n = 10; n <= largest; n *= 10) sizes.push_back(n);
  if (threePhase && largest >= 3000) sizes.push_back(3000);
  return sizes;
}

// Every sheet at its N, in each round.
void Register() {
  for (int round = 0; round < g_rounds; ++round)
    for (const SheetFacts& facts : kSheets) {
      const auto sheet = static_cast<Sheet>(&facts - kSheets);
      benchmark::internal::Benchmark* b = benchmark::RegisterBenchmark(facts.name, Case, sheet);
      for (int n : Sizes(sheet)) b->Arg(n);
      b->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
    }
}

// The console report, and the figures kept for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
  using ByN = std::map<int, std::map<std::string, double>>;

 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      const std::string sheet = run.run_name.function_name;
      const int n = std::atoi(run.run_name.args.c_str());
      if (run.error_occurred) {
        m_failed = true;
        std::printf("%s/%d failed: %s\n", sheet.c_str(), n, run.error_message.c_str());
        continue;
      }
      // A second solution failed: the case failed, its other figures stand.
      if (!run.report_label.empty()) {
        m_failed = true;
        m_lost.push_back(sheet + "/" + std::to_string(n) + ": " + run.report_label);
      }
      // Over the rounds: the least time (a time not measured, negative,
      // stays so) and the largest memory.
      std::map<std::string, double>& figures = m_figures[sheet][n];
      for (const auto& [name, counter] : run.counters) {
        const auto [at, first] = figures.emplace(name, counter.value);
        if (first) continue;
        double& kept = at->second;
        if (name == "bytes")
          kept = std::max(kept, counter.value);
        else if (kept >= 0)
          kept = counter.value < 0 ? counter.value : std::min(kept, counter.value);
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }

  // Prints the ratios and the memory; false when a target is missed.
  bool PrintTargets() const {
    bool met = !m_failed;
    if (!m_lost.empty())
      std::printf("\nsecond solutions that failed (their figures not measured):\n");
    for (const std::string& line : m_lost) std::printf("  %s\n", line.c_str());
    met = AgainstSmallest() && met;
    met = PerStream() && met;
    met = Crossings() && met;
    met = CheckedAgainstUnchecked() && met;
    met = Memory() && met;
    return met;
  }

 private:
  // Each figure per equation at each N against N = 10.
  bool AgainstSmallest() const {
    bool met = true;
    struct Target {
      const char* figure;
      const char* what;
      int at;        // the N the target is set at
      double limit;  // the ratio to N = 10; 0: none
    };
    const Target targets[] = {
        {"build_us", "build", 10000, 2.0},
        {"first_us", "first solution", 0, 0.0},
        {"again_us", "second solution", 0, 0.0},
        {"check_us", "convergence check", 1000, 2.0},
        {"qzhost_us", "qzhost solve run", 1000, 2.0},
    };
    std::printf("\nper equation, CPU time, against N = 10:\n");
    for (const auto& [sheet, byN] : m_figures) {
      const auto small = byN.find(10);
      if (small == byN.end() || byN.size() < 2) continue;
      for (const auto& [n, figures] : byN) {
        if (n == 10) continue;
        for (const Target& t : targets) {
          const double a = small->second.at(t.figure), b = figures.at(t.figure);
          if (a <= 0 || b < 0) {
            std::printf("  %s/%d %s: not measured\n", sheet.c_str(), n, t.what);
            continue;
          }
          const double ratio = b / a;
          std::printf("  %s/%d %s: %.3g us at 10, %.3g us at %d: %.2fx", sheet.c_str(), n, t.what,
                      a, b, n, ratio);
          if (t.limit > 0 && n == t.at) {
            met = met && ratio <= t.limit;
            std::printf(" (target %.0fx)%s", t.limit, ratio <= t.limit ? "" : "  MISSED");
          } else if (t.limit > 0) {
            std::printf(" (target %.0fx at %d)", t.limit, t.at);
          }
          std::printf("\n");
        }
      }
    }
    return met;
  }

  // A figure per stream in milliseconds; negative when not measured.
  static double PerStreamMs(const ByN& byN, int n, const char* figure) {
    const auto at = byN.find(n);
    if (at == byN.end() || at->second.at(figure) < 0) return -1.0;
    return 1e-3 * at->second.at(figure) * at->second.at("equations") / n;
  }

  // Prints " (target LIMITx)" and MISSED where a ratio passes it; false then.
  static bool Judge(double ratio, double limit) {
    std::printf(" (target %.1fx)%s", limit, ratio <= limit ? "" : "  MISSED");
    return ratio <= limit;
  }

  // The qzhost run per stream of the sheets whose flash elements have a
  // phase absent: the vapour feeds' against the two-phase feeds' at the
  // same N (target 1.5x at the largest), and each such sheet's at an N
  // above 1000 against 1000 (target 1.3x at the largest, flat).
  bool PerStream() const {
    bool met = true;
    const auto feeds = m_figures.find("Feeds");
    std::printf("qzhost solve run per stream, CPU time, phases absent:\n");
    for (const Sheet sheet : {Sheet::kVapour, Sheet::kThreeVapour, Sheet::kThreeLiquids}) {
      const auto found = m_figures.find(Facts(sheet).name);
      if (found == m_figures.end()) continue;
      const ByN& byN = found->second;
      const int largest = byN.rbegin()->first;
      for (const auto& [n, figures] : byN) {
        const double here = PerStreamMs(byN, n, "qzhost_us");
        std::printf("  %s/%d: ", found->first.c_str(), n);
        if (here < 0) {
          std::printf("not measured%s\n", n == largest ? " (targets not judged)" : "");
          continue;
        }
        std::printf("%.3g ms", here);
        if (sheet == Sheet::kVapour) {
          const double twoPhase =
              feeds == m_figures.end() ? -1.0 : PerStreamMs(feeds->second, n, "qzhost_us");
          if (twoPhase <= 0) {
            std::printf("; no two-phase feeds measured at %d", n);
          } else {
            std::printf("; the two-phase feeds' %.3g ms: %.2fx", twoPhase, here / twoPhase);
            if (n == largest) met = Judge(here / twoPhase, 1.5) && met;
          }
        }
        const double at1000 = PerStreamMs(byN, 1000, "qzhost_us");
        if (n > 1000 && at1000 > 0) {
          std::printf("; against 1000's %.3g ms: %.2fx", at1000, here / at1000);
          if (n == largest) met = Judge(here / at1000, 1.3) && met;
        } else if (n > 1000) {
          std::printf("; 1000 not measured");
        }
        std::printf("\n");
      }
    }
    return met;
  }

  // The crossing sheet's second solution per equation against ThreeLiquids'
  // at the same N (target 6x at the largest N): a move across the boundary
  // pays Newton from the last answer until it fails, then the solve from
  // the ordinary start and the check of its answer, where ThreeLiquids'
  // move pays one Newton solve that stays in its phases (5.1x measured, 10
  // to 1000, on an idle machine).
  bool Crossings() const {
    bool met = true;
    const auto crossing = m_figures.find(Facts(Sheet::kCrossing).name);
    const auto liquids = m_figures.find(Facts(Sheet::kThreeLiquids).name);
    if (crossing == m_figures.end()) return met;
    std::printf("second solution per equation across a phase boundary, against ThreeLiquids':\n");
    const int largest = crossing->second.rbegin()->first;
    for (const auto& [n, figures] : crossing->second) {
      const double here = figures.at("again_us");
      const double there = liquids == m_figures.end() || !liquids->second.count(n)
                               ? -1.0
                               : liquids->second.at(n).at("again_us");
      std::printf("  Crossing/%d: ", n);
      if (here < 0 || there <= 0) {
        std::printf("not measured%s\n", n == largest ? " (target not judged)" : "");
        if (n == largest) met = false;
        continue;
      }
      std::printf("%.3g us against %.3g us: %.2fx", here, there, here / there);
      if (n == largest) met = Judge(here / there, 6.0) && met;
      std::printf("\n");
    }
    return met;
  }

  // The convergence check of the second solutions against the same with
  // the stability check off (target 1.2x for the two-phase feeds at 1000).
  bool CheckedAgainstUnchecked() const {
    bool met = true;
    std::printf("convergence check per equation, the stability check on against off:\n");
    for (const auto& [sheet, byN] : m_figures)
      for (const auto& [n, figures] : byN) {
        const double on = figures.at("check_us"), off = figures.at("unchecked_us");
        const bool judged = sheet == "Feeds" && n == 1000;
        if (on < 0 || off <= 0) {
          std::printf("  %s/%d: not measured%s\n", sheet.c_str(), n,
                      judged ? " (target not judged)" : "");
          continue;
        }
        std::printf("  %s/%d: %.3g us against %.3g us: %.2fx", sheet.c_str(), n, on, off, on / off);
        if (judged) met = Judge(on / off, 1.2) && met;
        std::printf("\n");
      }
    return met;
  }

  // The peak resident growth per equation at 1000, at most (bytes): a
  // two-phase feed's near what it was before the flash elements' layout
  // was kept with the compiled system (about 1220), a three-phase stream's
  // (all vapour, or two liquids) near what it is with that layout held
  // compactly (about 1305).
  static double MemoryTarget(const std::string& sheet) {
    if (sheet == "Feeds") return 1240.0;
    if (sheet == "ThreeVapour" || sheet == "ThreeLiquids") return 1340.0;
    return 0.0;
  }

  // The peak resident growth per equation.
  bool Memory() const {
    bool met = true;
    std::printf("peak resident growth per equation:\n");
    for (const auto& [sheet, byN] : m_figures)
      for (const auto& [n, figures] : byN) {
        const double bytes = figures.at("bytes");
        const double perStream = bytes * figures.at("equations") / n;
        const double target = MemoryTarget(sheet);
        const bool judged = n == 1000 && (target > 0.0 || sheet == "Chain");
        if (bytes < 0) {
          // Below what the peak resident size resolves in every round.
          const double under = kResolvedGrowth / figures.at("equations");
          std::printf(
              "  %s/%d: not measured: the growth stayed below %.0f KiB, the least the peak "
              "resident size resolves (under %.0f bytes, %.0f per stream)",
              sheet.c_str(), n, kResolvedGrowth / 1024.0, under,
              under * figures.at("equations") / n);
          if (judged) std::printf(" (target not judged)");
          std::printf("\n");
          continue;
        }
        std::printf("  %s/%d: %.0f bytes (%.0f per stream)", sheet.c_str(), n, bytes, perStream);
        if (judged && target > 0.0) {
          met = met && bytes <= target;
          std::printf(" (target at most %.0f)%s", target, bytes <= target ? "" : "  MISSED");
        } else if (judged) {
          // A chain's stream against a feed's: the same members, fewer
          // equations.
          const auto feeds = m_figures.find("Feeds");
          const auto feed = feeds != m_figures.end() ? feeds->second.find(n) : byN.end();
          if (feeds == m_figures.end() || feed == feeds->second.end() ||
              feed->second.at("bytes") < 0) {
            std::printf(" (no feed measured to judge it by)");
          } else {
            const double most = feed->second.at("bytes") * feed->second.at("equations") / n;
            met = met && perStream <= most;
            std::printf(" (target per stream at most a feed's, %.0f)%s", most,
                        perStream <= most ? "" : "  MISSED");
          }
        }
        std::printf("\n");
      }
    return met;
  }

  std::map<std::string, ByN> m_figures;
  std::vector<std::string> m_lost;  // the second solutions that failed, a line each
  bool m_failed = false;
};

// --- a procedure basis in another form than its routine's --------------------------------

// One toluene/methanol/water stream (20/30/50 kmol/hr, "Vapor-Liquid-FreeWater")
// at its bubble point at 5 bar (VF 0, T free) on FLASHBASIS "ProcedureTV",
// whose routine takes T and VF and gives P: the start searches T where the
// routine gives 5 bar, each trial a call of the routine (which searches
// its own P). Against the same stream on "ProcedurePV", whose routine takes
// P and VF: the same state in the routine's own form. The qzhost run of
// each in CPU time (the least of the rounds) and their ratio, the calls the
// search costs beyond the routine's form; printed without a target.
void WriteBubblePoint(const std::string& path, const char* basis) {
  std::ofstream out(path);
  out << "# qzhost solve --file " << path << "\n"
      << "# Toluene/methanol/water 20/30/50 at its bubble point at 5 bar beside free water,\n"
      << "# FLASHBASIS " << basis << "; T starts at its default.\n"
      << "instance S MATERIALSTREAM\n"
      << "components S TOLUENE,METHANOL,WATER\n"
      << "global WATERID Water\n"
      << "set S.VALIDPHASES Vapor-Liquid-FreeWater\n"
      << "global GLOBALFLASHBASIS " << basis << "\n"
      << "fix S.FR 100\n"
      << "fix S.FCR(\"TOLUENE\") 20\n"
      << "fix S.FCR(\"METHANOL\") 30\n"
      << "fix S.FCR(\"WATER\") 50\n"
      << "fix S.P 5\n"
      << "fix S.VF 0\n"
      << "free S.T\n";
  if (!out) throw std::runtime_error("cannot write " + path);
}

void ProcedureForms() {
  const std::string other = g_files + "/bubble_point_procedure_tv.solve";
  const std::string own = g_files + "/bubble_point_procedure_pv.solve";
  WriteBubblePoint(other, "ProcedureTV");
  WriteBubblePoint(own, "ProcedurePV");
  double least[2] = {-1.0, -1.0};
  for (int round = 0; round < g_rounds; ++round) {
    const double seconds[2] = {QzhostSeconds(other), QzhostSeconds(own)};
    for (int k = 0; k < 2; ++k)
      if (seconds[k] >= 0.0 && (least[k] < 0.0 || seconds[k] < least[k])) least[k] = seconds[k];
  }
  std::printf(
      "\na procedure basis in another form, the qzhost run (toluene/methanol/water at\n"
      "its bubble point at 5 bar beside free water):\n");
  if (least[0] < 0.0 || least[1] < 0.0) {
    std::printf("  not measured: a run failed\n");
    return;
  }
  std::printf(
      "  ProcedureTV (T searched) %.3g s against ProcedurePV (its own form) %.3g s: %.2fx\n",
      least[0], least[1], least[0] / least[1]);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<char*> rest;
  bool temporary = true;
  for (int i = 0; i < argc; ++i) {
    const std::string a = argv[i];
    if (a.rfind("--largest=", 0) == 0) {
      g_largest = std::atoi(a.c_str() + 10);
      if (g_largest != 100 && g_largest != 1000 && g_largest != 3000 && g_largest != 10000 &&
          g_largest != 100000) {
        std::fprintf(stderr, "flowsheet_bench: --largest takes 100, 1000, 3000, 10000 or 100000\n");
        return 2;
      }
    } else if (a.rfind("--rounds=", 0) == 0) {
      g_rounds = std::atoi(a.c_str() + 9);
      if (g_rounds < 1 || g_rounds > 10) {
        std::fprintf(stderr, "flowsheet_bench: --rounds takes 1 to 10\n");
        return 2;
      }
    } else if (a.rfind("--files=", 0) == 0) {
      g_files = a.substr(8);
      temporary = false;
    } else {
      rest.push_back(argv[i]);
    }
  }
  int count = static_cast<int>(rest.size());
  benchmark::Initialize(&count, rest.data());
  if (benchmark::ReportUnrecognizedArguments(count, rest.data())) return 2;
  if (temporary) {
    char pattern[] = "/tmp/flowsheet_bench.XXXXXX";
    if (mkdtemp(pattern) == nullptr) return 2;
    g_files = pattern;
  } else {
    std::filesystem::create_directories(g_files);
  }
  // The warm-up: what the process keeps from its first problem on (loaded
  // routine libraries, interned names, shared defaults) is no part of a case.
  // Every sheet once at 10: each loads routines of its own.
  for (const SheetFacts& facts : kSheets) {
    const auto sheet = static_cast<Sheet>(&facts - kSheets);
    Write(sheet, 10);
    try {
      Measure(FileOf(sheet, 10));
    } catch (const std::exception& e) {
      std::fprintf(stderr, "flowsheet_bench: the warm-up (%s/10) failed: %s\n", facts.name,
                   e.what());
      return 1;
    }
  }
  Register();
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const bool met = reporter.PrintTargets();
  ProcedureForms();
  benchmark::Shutdown();
  if (temporary) std::filesystem::remove_all(g_files);
  return met ? 0 : 1;
}
