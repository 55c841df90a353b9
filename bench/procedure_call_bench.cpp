// Cost of a procedure call through its adapter against the floor: a residual
// request of the K-value declaration (T, P, X[n], Y[n] -> K[n], derivatives
// from the routine) over n = 2, 10 and 50 components, with one input changed
// before every request so that the routine really runs; the floor, measured
// in the same run, is a plain loop that reads the same variables' values into
// a buffer of the same layout and calls the same routine directly with the
// same call type. An unchanged request (no routine call) shows the
// bookkeeping alone. The ratios adapter / floor are printed at the end.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "procedures/declarations.h"
#include "zebexp/log.h"
#include "zebexp/procedures.h"
#include "zebexp/routines.h"
#include "zebexp/vars.h"

namespace {

const char* const kNames[] = {"BENZENE",  "TOLUENE",  "N-HEXANE", "N-HEPTANE", "N-PENTANE",
                              "ACETONE",  "METHANOL", "ETHANOL",  "WATER",     "PROPANE",
                              "N-BUTANE", "ETHANE",   "METHANE",  "NITROGEN"};
constexpr int kNameCount = sizeof kNames / sizeof kNames[0];

// The variables of one K-value call over n components, bound to an adapter.
struct KValueCall {
  explicit KValueCall(int n) : n(n) {
    std::vector<const char*> names;
    for (int i = 0; i < n; ++i) names.push_back(kNames[i % kNameCount]);
    list.SetComponents(names.data(), n);
    T.SetCurrentValue(100.0);
    P.SetCurrentValue(1.01325);
    for (int i = 0; i < n; ++i) {
      X.emplace_back(new QZ_REALVARIABLE(true));
      Y.emplace_back(new QZ_REALVARIABLE(true));
      K.emplace_back(new QZ_REALVARIABLE(true));
      X.back()->SetCurrentValue(1.0 / n);
      Y.back()->SetCurrentValue(1.0 / n);
      K.back()->SetCurrentValue(1.0);
    }
    adapter = new QZProc_PKVALUES(false, 0, &list);
    for (int pass = 0; pass < 2; ++pass) {
      adapter->Argument(T);
      adapter->Argument(P);
      for (auto* array : {&X, &Y, &K}) {
        adapter->Argument();
        adapter->SetDimensionSize(n);
        for (auto& v : *array) adapter->Element(*v);
      }
      adapter->LastArgument();
    }
    if (adapter->IsBroken()) throw std::runtime_error("K-value adapter broken");
  }
  ~KValueCall() { adapter->Release(); }

  int n;
  QZ_COMPONENTLISTNAME list;
  QZ_REALVARIABLE T, P;
  std::vector<std::unique_ptr<QZ_REALVARIABLE>> X, Y, K;
  QZProc_PKVALUES* adapter = nullptr;
};

void Check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(what);
}

void Adapter(benchmark::State& state, bool change) {
  zebexp::CallLog::Get().SetEnabled(false);
  KValueCall call(static_cast<int>(state.range(0)));
  std::vector<double> residuals(static_cast<std::size_t>(call.n));
  int k = 0;
  Check(call.adapter->Residuals(residuals.data(), k) == 0, "adapter call failed");
  double t = 100.0;
  for (auto _ : state) {
    if (change) {
      t = t == 100.0 ? 100.001 : 100.0;
      call.T.SetCurrentValue(t);
    }
    k = 0;
    benchmark::DoNotOptimize(call.adapter->Residuals(residuals.data(), k));
    benchmark::DoNotOptimize(residuals.data());
  }
  Check(call.adapter->LastFailureFlag() == 0, "adapter call failed");
}

// The same routine called directly: the variables' values read into a
// buffer of the adapter's layout, the derivative block, the list id.
void Floor(benchmark::State& state) {
  zebexp::CallLog::Get().SetEnabled(false);
  KValueCall call(static_cast<int>(state.range(0)));
  const int n = call.n;
  zebexp::Routine14 routine = zebexp::FindRoutine14("wql", "YW55IF_gpid0kx");
  Check(routine != nullptr, "routine not found");
  std::vector<double> buffer(static_cast<std::size_t>(2 + 3 * n));
  std::vector<double> derivatives(static_cast<std::size_t>(n * (2 + 2 * n)));
  int inputDims[3] = {n, n, n};
  int offsets[5] = {1, 2, 3, 3 + n, 3 + 2 * n};  // Fortran form: from 1
  int hostInteger = call.list.RoutineListId();
  int outputs = n;
  int inputs = 2 + 2 * n;
  double t = 100.0;
  for (auto _ : state) {
    t = t == 100.0 ? 100.001 : 100.0;
    call.T.SetCurrentValue(t);
    double* at = buffer.data();
    *at++ = call.T.CurrentValue().Real();
    *at++ = call.P.CurrentValue().Real();
    for (auto& v : call.X) *at++ = v->CurrentValue().Real();
    for (auto& v : call.Y) *at++ = v->CurrentValue().Real();
    int failure = 1;
    int realCount = 0;
    int callType = 4;
    routine(buffer.data(), inputDims, buffer.data(), inputDims + 2, offsets, offsets + 4, &failure,
            &hostInteger, nullptr, &realCount, derivatives.data(), &outputs, &inputs, &callType);
    Check(failure == 0, "direct call failed");
    benchmark::DoNotOptimize(buffer.data());
    benchmark::DoNotOptimize(derivatives.data());
  }
}

void AdapterChanged(benchmark::State& state) { Adapter(state, true); }
void AdapterUnchanged(benchmark::State& state) { Adapter(state, false); }

BENCHMARK(Floor)->Arg(2)->Arg(10)->Arg(50);
BENCHMARK(AdapterChanged)->Arg(2)->Arg(10)->Arg(50);
BENCHMARK(AdapterUnchanged)->Arg(2)->Arg(10)->Arg(50);

// The console report, and the times kept for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs)
      if (run.run_type == Run::RT_Iteration)
        times_[run.benchmark_name()] = run.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  void PrintRatios() const {
    std::printf("\nadapter / floor (real time):\n");
    for (int n : {2, 10, 50}) {
      const std::string arg = "/" + std::to_string(n);
      const auto floor = times_.find("Floor" + arg);
      const auto changed = times_.find("AdapterChanged" + arg);
      const auto unchanged = times_.find("AdapterUnchanged" + arg);
      if (floor == times_.end() || changed == times_.end()) continue;
      std::printf("  n = %2d: routine called %.2fx", n, changed->second / floor->second);
      if (unchanged != times_.end())
        std::printf(", unchanged request %.2fx", unchanged->second / floor->second);
      std::printf("\n");
    }
  }

 private:
  std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios();
  benchmark::Shutdown();
  return 0;
}
