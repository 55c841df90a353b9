// The steady state of a chain of N work streams (4 equations each) and of N
// heat streams (2 each), every output connected to the next input, N = 10
// to 100,000, in one run.
//
// Solve/N: the first stream's power (heat flow) is fixed and changes
// between two values from one solution to the next, so every solution takes
// one Newton step from the last one's answer; a solution is everything
// Solve does: reading the values, the degrees-of-freedom check, residuals,
// derivatives, the sparse LU and the line search (the problem keeps its
// compiled system from one solution to the next).
// Build/N: creating the N streams, connecting them and building the problem
// (binding, dimensions, assignments, both equation views), released
// untimed.
//
// Printed with each Solve case: the memory per equation the chain holds
// once built and solved (the heap's growth from before the first stream was
// created; at 10 streams a few KB of blocks the heap's per-thread caches
// held before count as in use already, so read the larger chains). At the
// end, from the medians of the repetitions: the CPU time of the thread per
// equation (not wall time: the machine may be shared) of Solve at 10^4 and
// 10^5 against 10 (targets 1.5x and 2x), of
// Build at 10^4 against 10 (1.5x), and the memory per equation against 1 KB
// for the work chain. The exit status is 1 when a target is missed.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "quorlith/generic.h"
#include "zebexp/assignment_log.h"
#include "zebexp/log.h"
#include "zebexp/problem.h"
#include "zebexp/solver.h"

extern "C" QZ_ModelType* WORKSTREAMFactory();
extern "C" QZ_ModelType* HEATSTREAMFactory();

namespace {

QZ_VarParam* ConnectionFlag(QZ_PortType& port) {
  auto* generic = dynamic_cast<QZ_GENERICPORT*>(&port);
  return generic != nullptr ? &generic->IsConnected : nullptr;
}

struct Kind {
  const char* name;
  QZ_ModelType* (*factory)();
  const char* in;
  const char* out;
  const char* fixed;  // the first stream's quantity
  int equations;      // per stream
};
const Kind kWork{"WorkChain", &WORKSTREAMFactory, "IN_WS", "OUT_WS", "S1.W", 4};
const Kind kHeat{"HeatChain", &HEATSTREAMFactory, "IN_HS", "OUT_HS", "S1.Q", 2};

void Quiet() {
  zebexp::CallLog::Get().SetEnabled(false);
  zebexp::AssignmentLog::Get().SetEnabled(false);
}

std::unique_ptr<zebexp::Problem> Chain(const Kind& kind, int n) {
  auto problem = std::make_unique<zebexp::Problem>(&ConnectionFlag);
  for (int i = 1; i <= n; ++i)
    if (!problem->Add(("S" + std::to_string(i)).c_str(), kind.factory()))
      throw std::runtime_error("adding a stream failed");
  for (int i = 1; i < n; ++i) {
    const std::string from = "S" + std::to_string(i) + "." + kind.out;
    const std::string to = "S" + std::to_string(i + 1) + "." + kind.in;
    if (!problem->Connect(from.c_str(), to.c_str())) throw std::runtime_error("connect failed");
  }
  std::string why;
  if (!problem->Build(&why)) throw std::runtime_error(why);
  return problem;
}

// Bytes the heap holds in use.
double HeapInUse() {
  const struct mallinfo2 info = mallinfo2();
  return static_cast<double>(info.uordblks + info.hblkhd);
}

// The chain the repetitions of one Solve case share, built once, with the
// memory it held once built and solved.
struct Kept {
  const Kind* kind = nullptr;
  int n = 0;
  std::unique_ptr<zebexp::Problem> problem;
  double bytesPerEquation = 0.0;
};
Kept g_kept;

// A small chain of the kind built, solved and released: what the process
// keeps from the first chain of a kind on (interned names, shared
// defaults, the first tables of the host's registries) is no part of any
// chain's memory.
void WarmUp(const Kind& kind) {
  static std::set<const Kind*> done;
  if (!done.insert(&kind).second) return;
  std::unique_ptr<zebexp::Problem> problem = Chain(kind, 10);
  problem->Fix(kind.fixed, 250.0);
  zebexp::Solve(*problem);
}

zebexp::Problem& KeptChain(const Kind& kind, int n) {
  if (g_kept.kind == &kind && g_kept.n == n) return *g_kept.problem;
  g_kept.problem.reset();
  WarmUp(kind);
  malloc_trim(0);
  const double before = HeapInUse();
  g_kept.problem = Chain(kind, n);
  g_kept.problem->Fix(kind.fixed, 250.0);
  if (!zebexp::Solve(*g_kept.problem).converged) throw std::runtime_error("no solution");
  g_kept.bytesPerEquation = (HeapInUse() - before) / (static_cast<double>(n) * kind.equations);
  g_kept.kind = &kind;
  g_kept.n = n;
  return *g_kept.problem;
}

void SolveChain(benchmark::State& state, const Kind& kind) {
  Quiet();
  const int n = static_cast<int>(state.range(0));
  zebexp::Problem& problem = KeptChain(kind, n);
  double value = 250.0;
  zebexp::SolveReport report;
  for (auto _ : state) {
    value = value == 250.0 ? 300.0 : 250.0;
    problem.Fix(kind.fixed, value);
    report = zebexp::Solve(problem);
    if (!report.converged || report.compiled) {
      state.SkipWithError(report.compiled ? "the kept system was not reused"
                                          : report.Text().c_str());
      break;
    }
  }
  const double equations = report.structure.equations;
  state.counters["equations"] = equations;
  state.counters["newton_iterations"] = report.iterations;
  state.counters["bytes_per_equation"] = g_kept.bytesPerEquation;
  state.counters["per_equation"] = benchmark::Counter(
      equations, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BuildChain(benchmark::State& state, const Kind& kind) {
  Quiet();
  g_kept = Kept();  // no chain of another case in the heap
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    std::unique_ptr<zebexp::Problem> problem = Chain(kind, n);
    state.PauseTiming();
    problem.reset();
    state.ResumeTiming();
  }
  state.counters["equations"] = static_cast<double>(n) * kind.equations;
  state.counters["per_equation"] = benchmark::Counter(
      static_cast<double>(n) * kind.equations,
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void WorkChainSolve(benchmark::State& state) { SolveChain(state, kWork); }
void HeatChainSolve(benchmark::State& state) { SolveChain(state, kHeat); }
void WorkChainBuild(benchmark::State& state) { BuildChain(state, kWork); }
void HeatChainBuild(benchmark::State& state) { BuildChain(state, kHeat); }

constexpr int kRepetitions = 5;

BENCHMARK(WorkChainSolve)
    ->Arg(10)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Repetitions(kRepetitions)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(HeatChainSolve)
    ->Arg(10)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Repetitions(kRepetitions)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(WorkChainBuild)
    ->Arg(10)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Repetitions(kRepetitions)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(HeatChainBuild)
    ->Arg(10)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Repetitions(kRepetitions)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);

// The console report, and the medians kept for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Aggregate || run.aggregate_name != "median" || run.error_occurred)
        continue;
      const auto equations = run.counters.find("equations");
      if (equations == run.counters.end() || equations->second.value <= 0) continue;
      const std::string name = run.run_name.function_name + "/" + run.run_name.args;
      m_perEquation[name] = run.GetAdjustedCPUTime() / equations->second.value;
      const auto bytes = run.counters.find("bytes_per_equation");
      if (bytes != run.counters.end()) m_bytes[name] = bytes->second.value;
    }
    ConsoleReporter::ReportRuns(runs);
  }

  // Prints the ratios and the memory; false when a target is missed.
  bool PrintTargets() const {
    bool met = true;
    std::printf("\ntime per equation, medians (CPU time of the thread):\n");
    struct Target {
      const char* benchmark;
      int large;
      double limit;
    };
    const Target targets[] = {
        {"WorkChainSolve", 10000, 1.5}, {"WorkChainSolve", 100000, 2.0},
        {"HeatChainSolve", 10000, 1.5}, {"HeatChainSolve", 100000, 2.0},
        {"WorkChainBuild", 10000, 1.5}, {"HeatChainBuild", 10000, 1.5},
    };
    for (const Target& t : targets) {
      const auto small = m_perEquation.find(std::string(t.benchmark) + "/10");
      const auto large =
          m_perEquation.find(std::string(t.benchmark) + "/" + std::to_string(t.large));
      if (small == m_perEquation.end() || large == m_perEquation.end()) continue;
      const double ratio = large->second / small->second;
      met = met && ratio <= t.limit;
      std::printf("  %s: %.3g us at 10, %.3g us at %d per equation: %.2fx (target %.1fx)%s\n",
                  t.benchmark, small->second, large->second, t.large, ratio, t.limit,
                  ratio <= t.limit ? "" : "  MISSED");
    }
    std::printf("memory per equation, built and solved:\n");
    for (const auto& [name, bytes] : m_bytes) {
      const bool work = name.rfind("WorkChain", 0) == 0;
      if (work) met = met && bytes < 1024.0;
      std::printf(
          "  %s: %.0f bytes%s\n", name.c_str(), bytes,
          work ? (bytes < 1024.0 ? " (target under 1024)" : " (target under 1024)  MISSED") : "");
    }
    return met;
  }

 private:
  std::map<std::string, double> m_perEquation;
  std::map<std::string, double> m_bytes;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const bool met = reporter.PrintTargets();
  g_kept = Kept();
  benchmark::Shutdown();
  return met ? 0 : 1;
}
