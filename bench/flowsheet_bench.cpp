// Flowsheets of material streams, from problem files the benchmark writes:
//   Feeds/N: N independent benzene/toluene feeds in the two-phase region
//            (95 C, 1 bar, 50/50 kmol/hr), each with its flash;
//   Chain/N: a chain of N streams, each outlet connected to the next inlet,
//            the first a feed as above;
// N = 10, 100 and 1000 (10000 with --largest=10000, and feeds of 100000 as
// well with --largest=100000; --largest=100 stops at 100). Each case runs in a child process of its
// own, forked after a warm-up (a 10-stream case built and solved), so that its memory is its own
// (the child maps in the pages of the program's files before it takes its base: its code is not its
// memory): it reads the file as `qzhost solve --file` does, builds the problem, solves it (the
// first solution compiles the system and runs the initialisation step, as qzhost does), then moves
// the first feed to 96 C and solves again from the answer (the kept system), back to 95 C, and so
// on: five solutions from the kept system, of which the least figures count (a single one of some
// milliseconds reads the machine's other work as much as its own). Measured, in CPU time of the
// thread (not wall time: the machine may be shared), per equation:
//   build     reading the file and building the problem;
//   first     the first solution, with the compilation;
//   again     a second solution (the least of five);
//   check     the convergence check of a second solution (the least of
//             five): from the last
//             iteration's evaluation to the end (the rank check and the
//             check of the routines' slopes);
//   qzhost    the whole `qzhost solve --file` run on the same file, in CPU
//             time of the child process;
//   memory    the peak resident growth of the case's process over its
//             resident size before it read the file, per equation.
// At the end: each per-equation figure at each N against N = 10, with the
// targets (build 2x at 10000, qzhost 2x at 1000, check 2x at 1000), and the
// memory at 1000: a feed's against 1.5 KB per equation, a chain's per
// stream against a feed's per stream (a chain's stream holds 30 equations
// against a feed's 77, with the same members; its per-equation figure is
// printed beside). The exit status is 1 when a target that was measured is
// missed or a case failed.
//
//   flowsheet_bench [--largest=100|1000|10000|100000] [--rounds=R] [--files=DIR]
//                   [benchmark options]
//
// Every case runs once in each of R rounds (3 unless --rounds says; the
// rounds one after another, so a while of other work on the machine slows
// one round's case, not all): each time figure is the least of the rounds,
// the memory the largest.
//
// --files keeps the problem files in DIR (feeds_N.solve, chain_N.solve);
// without it they go to a temporary directory removed at the end.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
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

#include "cpu_time.h"
#include "quorlith/generic.h"
#include "zebexp/assignment_log.h"
#include "zebexp/log.h"
#include "zebexp/problem.h"
#include "zebexp/solver.h"

extern "C" QZ_ModelType* MATERIALSTREAMFactory();
extern char** environ;

namespace {

std::string g_files;  // where the problem files go
std::string g_qzhost = QZHOST_PATH;
int g_largest = 1000;
int g_rounds = 3;  // --rounds (see the head of the file)

// --- the problem files ------------------------------------------------------------------

enum class Sheet { kFeeds, kChain };

std::string FileOf(Sheet sheet, int n) {
  return g_files + "/" + (sheet == Sheet::kFeeds ? "feeds_" : "chain_") + std::to_string(n) +
         ".solve";
}

// A feed's statements: the two-phase benzene/toluene feed of
// tests/streams/two_phase_feed.solve.
void Feed(std::ostream& out, const std::string& s) {
  out << "set " << s << ".VALIDPHASES Vapor-Liquid\n"
      << "fix " << s << ".FR 100\n"
      << "fix " << s << ".FCR(\"BENZENE\") 50\n"
      << "fix " << s << ".FCR(\"TOLUENE\") 50\n"
      << "fix " << s << ".T 95\n"
      << "fix " << s << ".P 1\n";
}

void Write(Sheet sheet, int n) {
  std::ofstream out(FileOf(sheet, n));
  out << "# qzhost solve --file " << FileOf(sheet, n) << "\n";
  if (sheet == Sheet::kFeeds)
    out << "# " << n << " independent benzene/toluene feeds at 95 C and 1 bar, two phases.\n";
  else
    out << "# A chain of " << n
        << " benzene/toluene streams, the first a feed at 95 C and 1 bar.\n";
  for (int i = 1; i <= n; ++i) {
    const std::string s = "S" + std::to_string(i);
    out << "instance " << s << " MATERIALSTREAM\n"
        << "components " << s << " BENZENE,TOLUENE\n";
    if (sheet == Sheet::kFeeds || i == 1) Feed(out, s);
    if (sheet == Sheet::kChain && i > 1)
      out << "set " << s << ".VALIDPHASES Vapor-Liquid\n"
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

std::vector<std::string> Split(const std::string& text) {
  std::vector<std::string> parts;
  std::stringstream in(text);
  for (std::string p; std::getline(in, p, ',');) parts.push_back(p);
  return parts;
}

// The statements the benchmark writes (instance, components, set, connect,
// fix), applied as qzhost applies them: settings and connections before
// the build, fixed values after it.
void Read(const std::string& path, zebexp::Problem& problem) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::vector<std::vector<std::string>> fixes;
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
      fixes.push_back(w);
    }
    if (!ok) throw std::runtime_error(line + ": " + why);
  }
  if (!problem.Build(&why)) throw std::runtime_error("the build failed: " + why);
  for (const std::vector<std::string>& w : fixes)
    if (!problem.Fix(w[1].c_str(), std::strtod(w[2].c_str(), nullptr), &why))
      throw std::runtime_error(w[1] + ": " + why);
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
  double build = 0, first = 0, again = 0, check = 0;  // seconds
  double memory = 0;                                  // bytes
  char error[256] = "";
};

// A solution, with the CPU time from the last iteration's evaluation on.
zebexp::SolveReport TimedSolve(zebexp::Problem& problem, bool initialise, double& total,
                               double& check) {
  zebexp::SolveOptions options;
  options.initialise = initialise;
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

// Solutions from the kept system per case; the least figures count.
constexpr int kSecondSolutions = 5;

Figures Measure(const std::string& path) {
  Quiet();
  Figures f;
  const double resident = ResidentBytes();
  double start = bench::ThreadSeconds();
  zebexp::Problem problem(&ConnectionFlag, &ComponentList);
  Read(path, problem);
  f.build = bench::ThreadSeconds() - start;
  double check = 0.0;
  zebexp::SolveReport report = TimedSolve(problem, true, f.first, check);
  if (!report.converged || !report.compiled)
    throw std::runtime_error("first solution: " + report.Text());
  f.equations = report.structure.equations;
  for (int k = 0; k < kSecondSolutions; ++k) {
    if (!problem.Fix("S1.T", k % 2 == 0 ? 96.0 : 95.0))
      throw std::runtime_error("S1.T cannot be fixed");
    double again = 0.0;
    report = TimedSolve(problem, false, again, check);
    if (!report.converged || report.compiled)
      throw std::runtime_error(report.compiled ? "the kept system was not reused"
                                               : "second solution: " + report.Text());
    f.again = k == 0 ? again : std::min(f.again, again);
    f.check = k == 0 ? check : std::min(f.check, check);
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
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::string solve = "solve", file = "--file";
  std::string target = path;
  char* argv[] = {g_qzhost.data(), solve.data(), file.data(), target.data(), nullptr};
  pid_t child = 0;
  const int failed = posix_spawn(&child, g_qzhost.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) return -1.0;
  int status = 0;
  rusage usage{};
  if (wait4(child, &status, 0, &usage) != child) return -1.0;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1.0;
  auto seconds = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) + 1e-6 * static_cast<double>(t.tv_usec);
  };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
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
    state.SetIterationTime(f.build + f.first + f.again);
  }
  if (f.error[0] != '\0') return;
  const double e = f.equations;
  state.counters["equations"] = e;
  state.counters["build_us"] = 1e6 * f.build / e;
  state.counters["first_us"] = 1e6 * f.first / e;
  state.counters["again_us"] = 1e6 * f.again / e;
  state.counters["check_us"] = 1e6 * f.check / e;
  state.counters["qzhost_us"] = qzhost < 0 ? -1.0 : 1e6 * qzhost / e;
  state.counters["bytes"] = f.memory < 0 ? -1.0 : f.memory / e;  // -1: below resolution
}

void Feeds(benchmark::State& state) { Case(state, Sheet::kFeeds); }
void Chain(benchmark::State& state) { Case(state, Sheet::kChain); }

// The largest chain: --largest=100000 adds feeds only.
constexpr int kLargestChain = 10000;

// Feeds and Chain at N = 10 to --largest, in each round.
void Register() {
  for (int round = 0; round < g_rounds; ++round)
    for (const auto& [name, run] : {std::pair{"Feeds", &Feeds}, std::pair{"Chain", &Chain}}) {
      benchmark::internal::Benchmark* b = benchmark::RegisterBenchmark(name, run);
      const int largest = run == &Chain ? std::min(g_largest, kLargestChain) : g_largest;
      for (int n = 10; n <= largest; n *= 10) b->Arg(n);
      b->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
    }
}

// The console report, and the figures kept for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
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
    std::printf("peak resident growth per equation:\n");
    for (const auto& [sheet, byN] : m_figures)
      for (const auto& [n, figures] : byN) {
        const double bytes = figures.at("bytes");
        const double perStream = bytes * figures.at("equations") / n;
        if (bytes < 0) {
          // Below what the peak resident size resolves in every round.
          const double under = kResolvedGrowth / figures.at("equations");
          std::printf(
              "  %s/%d: not measured: the growth stayed below %.0f KiB, the least the peak "
              "resident size resolves (under %.0f bytes, %.0f per stream)",
              sheet.c_str(), n, kResolvedGrowth / 1024.0, under,
              under * figures.at("equations") / n);
          if (n == 1000) std::printf(" (target not judged)");
          std::printf("\n");
          continue;
        }
        std::printf("  %s/%d: %.0f bytes (%.0f per stream)", sheet.c_str(), n, bytes, perStream);
        if (n == 1000 && sheet == "Feeds") {
          met = met && bytes <= 1536.0;
          std::printf(" (target at most 1536)%s", bytes <= 1536.0 ? "" : "  MISSED");
        } else if (n == 1000) {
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

 private:
  std::map<std::string, std::map<int, std::map<std::string, double>>> m_figures;
  bool m_failed = false;
};

}  // namespace

int main(int argc, char** argv) {
  std::vector<char*> rest;
  bool temporary = true;
  for (int i = 0; i < argc; ++i) {
    const std::string a = argv[i];
    if (a.rfind("--largest=", 0) == 0) {
      g_largest = std::atoi(a.c_str() + 10);
      if (g_largest != 100 && g_largest != 1000 && g_largest != 10000 && g_largest != 100000) {
        std::fprintf(stderr, "flowsheet_bench: --largest takes 100, 1000, 10000 or 100000\n");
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
  Write(Sheet::kChain, 10);
  try {
    Measure(FileOf(Sheet::kChain, 10));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "flowsheet_bench: the warm-up failed: %s\n", e.what());
    return 1;
  }
  Register();
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const bool met = reporter.PrintTargets();
  benchmark::Shutdown();
  if (temporary) std::filesystem::remove_all(g_files);
  return met ? 0 : 1;
}
