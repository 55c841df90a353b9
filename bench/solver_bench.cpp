// The steady-state solution of a chain of N work streams (4 equations each)
// and of N heat streams (2 each), every output connected to the next input,
// N = 10, 100 and 1000, in one run. The first stream's power (heat flow) is
// fixed and changes between two values from one solution to the next, so
// every solution takes one Newton step from the last one's answer; a
// solution is everything Solve does: choosing the equations and unknowns,
// the degrees-of-freedom check, residuals, derivatives, the sparse LU and
// the line search. The time per equation should stay flat as N grows: the
// ratios N = 1000 / N = 10 are printed at the end.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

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
  QZ_ModelType* (*factory)();
  const char* in;
  const char* out;
  const char* fixed;  // the first stream's quantity
};
const Kind kWork{&WORKSTREAMFactory, "IN_WS", "OUT_WS", "S1.W"};
const Kind kHeat{&HEATSTREAMFactory, "IN_HS", "OUT_HS", "S1.Q"};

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

void SolveChain(benchmark::State& state, const Kind& kind) {
  zebexp::CallLog::Get().SetEnabled(false);
  zebexp::AssignmentLog::Get().SetEnabled(false);
  const int n = static_cast<int>(state.range(0));
  const std::unique_ptr<zebexp::Problem> problem = Chain(kind, n);
  double value = 250.0;
  zebexp::SolveReport report;
  for (auto _ : state) {
    value = value == 250.0 ? 300.0 : 250.0;
    problem->Fix(kind.fixed, value);
    report = zebexp::Solve(*problem);
    if (!report.converged) {
      state.SkipWithError(report.Text().c_str());
      break;
    }
  }
  const double equations = report.structure.equations;
  state.counters["equations"] = equations;
  state.counters["newton_iterations"] = report.iterations;
  state.counters["per_equation"] = benchmark::Counter(
      equations, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void WorkChain(benchmark::State& state) { SolveChain(state, kWork); }
void HeatChain(benchmark::State& state) { SolveChain(state, kHeat); }

BENCHMARK(WorkChain)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(HeatChain)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

// The console report, and the time per equation kept for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
      const auto equations = run.counters.find("equations");
      if (equations == run.counters.end() || equations->second.value <= 0) continue;
      perEquation_[run.benchmark_name()] = run.GetAdjustedRealTime() / equations->second.value;
    }
    ConsoleReporter::ReportRuns(runs);
  }
  // True when the cost per equation at N = 1000 is within twice that at 10.
  bool PrintRatios() const {
    bool flat = true;
    std::printf("\ntime per equation, N = 1000 against N = 10 (real time):\n");
    for (const char* name : {"WorkChain", "HeatChain"}) {
      const auto small = perEquation_.find(std::string(name) + "/10");
      const auto large = perEquation_.find(std::string(name) + "/1000");
      if (small == perEquation_.end() || large == perEquation_.end()) continue;
      const double ratio = large->second / small->second;
      flat = flat && ratio <= 2.0;
      std::printf("  %s: %.3g us at 10, %.3g us at 1000 per equation: %.2fx%s\n", name,
                  small->second, large->second, ratio, ratio <= 2.0 ? "" : "  (more than 2x)");
    }
    return flat;
  }

 private:
  std::map<std::string, double> perEquation_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const bool flat = reporter.PrintRatios();
  benchmark::Shutdown();
  return flat ? 0 : 1;
}
