// Cost of a procedure call through its adapter against its floor: a residual
// request of the K-value declaration (T, P, X[n], Y[n] -> K[n], derivatives
// from the routine) over n = 2, 10 and 50 components, with T changed before
// every request so that the routine really runs.
//
// The floor does by hand, for this one declaration, the work the protocol
// asks of every residual request: it reads the same variables, compares
// each with the value packed before and stores it when it differs, calls the
// same routine with the same call type, forms the residuals (output variable
// minus routine value) and negates the derivative block the routine filled.
// What the adapter costs beyond it is its own bookkeeping and the host's
// services around the call. An unchanged request packs and compares but
// makes no call: it must cost well below the floor.
//
// The Google Benchmark cases give each request's time on its own. The
// ratios are measured after them, in the same run: repetitions of
// interleaved pairs (floor batch, adapter batch, in alternating order), the
// ratio of each pair, their median and spread.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <vector>

#include "cpu_time.h"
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
constexpr int kSizes[] = {2, 10, 50};

void Check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(what);
}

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
    Check(!adapter->IsBroken(), "K-value adapter broken");
  }
  ~KValueCall() { adapter->Release(); }
  KValueCall(const KValueCall&) = delete;
  KValueCall& operator=(const KValueCall&) = delete;

  // A temperature neither side has packed yet, so that the next request
  // calls the routine.
  void Change() {
    changes = changes % 100000 + 1;
    T.SetCurrentValue(100.0 + 1e-7 * changes);
  }

  int n;
  long changes = 0;
  QZ_COMPONENTLISTNAME list;
  QZ_REALVARIABLE T, P;
  std::vector<std::unique_ptr<QZ_REALVARIABLE>> X, Y, K;
  QZProc_PKVALUES* adapter = nullptr;
};

// Negates n reals in place, with the widest vector unit the processor has,
// as the host negates a derivative block.
__attribute__((target_clones("avx512f", "avx2", "default"))) void Negate(double* x, int n) {
  for (int i = 0; i < n; ++i) x[i] = -x[i];
}

// One residual request through the adapter.
int AdapterRequest(KValueCall& call, double* residuals) {
  int position = 0;
  return call.adapter->Residuals(residuals, position);
}

// The same request written by hand (the head of this file): the buffer in
// the adapter's layout (Fortran form, offsets from 1), the derivative block,
// the component list's id.
class Floor {
 public:
  explicit Floor(KValueCall& call)
      : call_(call),
        n_(call.n),
        buffer_(static_cast<std::size_t>(2 + 3 * n_), 0.0),
        derivatives_(static_cast<std::size_t>(n_ * (2 + 2 * n_)), 0.0),
        inputDims_{n_, n_, n_},
        offsets_{1, 2, 3, 3 + n_, 3 + 2 * n_},
        hostInteger_(call.list.RoutineListId()),
        outputs_(n_),
        inputs_(2 + 2 * n_) {
    routine_ = zebexp::FindRoutine14("wql", "YW55IF_gpid0kx");
    Check(routine_ != nullptr, "routine not found");
  }

  int Request(double* residuals) {
    double* at = buffer_.data();
    bool changed = false;
    auto pack = [&](const QZ_VarParam& v) {
      const double x = v.CurrentValue().Real();
      if (!(*at == x)) {
        *at = x;
        changed = true;
      }
      ++at;
    };
    pack(call_.T);
    pack(call_.P);
    for (auto& v : call_.X) pack(*v);
    for (auto& v : call_.Y) pack(*v);
    if (changed) {
      int failure = 1;
      int realCount = 0;
      int callType = 4;
      routine_(buffer_.data(), inputDims_, buffer_.data(), inputDims_ + 2, offsets_, offsets_ + 4,
               &failure, &hostInteger_, nullptr, &realCount, derivatives_.data(), &outputs_,
               &inputs_, &callType);
      if (failure != 0) return -4;
      Negate(derivatives_.data(), static_cast<int>(derivatives_.size()));
    }
    const double* out = buffer_.data() + 2 + 2 * n_;
    for (int j = 0; j < n_; ++j) residuals[j] = call_.K[j]->CurrentValue().Real() - out[j];
    return 0;
  }

  const std::vector<double>& Derivatives() const { return derivatives_; }

 private:
  KValueCall& call_;
  int n_;
  std::vector<double> buffer_;
  std::vector<double> derivatives_;
  int inputDims_[3];
  int offsets_[5];
  int hostInteger_;
  int outputs_;
  int inputs_;
  zebexp::Routine14 routine_ = nullptr;
};

// Both sides at one point give the same residuals and derivatives.
void CheckAgree(KValueCall& call, Floor& floor) {
  std::vector<double> a(static_cast<std::size_t>(call.n)), b(a.size());
  call.Change();
  Check(AdapterRequest(call, a.data()) == 0 && floor.Request(b.data()) == 0, "request failed");
  Check(a == b, "adapter and floor disagree on the residuals");
  const QZ_ProcedureType& base = *call.adapter;
  Check(std::equal(floor.Derivatives().begin(), floor.Derivatives().end(), base.m_pDerivatives),
        "adapter and floor disagree on the derivatives");
}

// --- each request on its own ---------------------------------------------------------

void BM_Floor(benchmark::State& state) {
  zebexp::CallLog::Get().SetEnabled(false);
  KValueCall call(static_cast<int>(state.range(0)));
  Floor floor(call);
  std::vector<double> residuals(static_cast<std::size_t>(call.n));
  for (auto _ : state) {
    call.Change();
    benchmark::DoNotOptimize(floor.Request(residuals.data()));
    benchmark::DoNotOptimize(residuals.data());
  }
}

void BM_Adapter(benchmark::State& state, bool change) {
  zebexp::CallLog::Get().SetEnabled(false);
  KValueCall call(static_cast<int>(state.range(0)));
  std::vector<double> residuals(static_cast<std::size_t>(call.n));
  Check(AdapterRequest(call, residuals.data()) == 0, "adapter call failed");
  for (auto _ : state) {
    if (change) call.Change();
    benchmark::DoNotOptimize(AdapterRequest(call, residuals.data()));
    benchmark::DoNotOptimize(residuals.data());
  }
  Check(call.adapter->LastFailureFlag() == 0, "adapter call failed");
}

void BM_AdapterChanged(benchmark::State& state) { BM_Adapter(state, true); }
void BM_AdapterUnchanged(benchmark::State& state) { BM_Adapter(state, false); }

BENCHMARK(BM_Floor)->Arg(2)->Arg(10)->Arg(50);
BENCHMARK(BM_AdapterChanged)->Arg(2)->Arg(10)->Arg(50);
BENCHMARK(BM_AdapterUnchanged)->Arg(2)->Arg(10)->Arg(50);

// --- ratios of interleaved pairs -------------------------------------------------------

// CPU seconds per request of `batch` requests.
template <class Fn>
double PerRequest(long batch, Fn&& request) {
  const double start = bench::ThreadSeconds();
  for (long i = 0; i < batch; ++i) request();
  return (bench::ThreadSeconds() - start) / static_cast<double>(batch);
}

struct Spread {
  double median, low, high, min, max;  // low and high: the quartiles
};

Spread SpreadOf(std::vector<double> x) {
  std::sort(x.begin(), x.end());
  auto at = [&x](double q) {
    return x[static_cast<std::size_t>(q * static_cast<double>(x.size() - 1) + 0.5)];
  };
  return {at(0.5), at(0.25), at(0.75), x.front(), x.back()};
}

void PrintRatio(const char* what, const Spread& s) {
  std::printf("    %-28s %5.2fx  (quartiles %.2f-%.2f, range %.2f-%.2f)\n", what, s.median, s.low,
              s.high, s.min, s.max);
}

void Ratios(int repetitions, double batchSeconds) {
  zebexp::CallLog::Get().SetEnabled(false);
  std::printf("\nadapter / floor: median of %d interleaved pairs\n", repetitions);
  for (int n : kSizes) {
    KValueCall call(n);
    Floor floor(call);
    CheckAgree(call, floor);
    std::vector<double> residuals(static_cast<std::size_t>(n));
    auto floorRequest = [&] {
      call.Change();
      benchmark::DoNotOptimize(floor.Request(residuals.data()));
    };
    auto changed = [&] {
      call.Change();
      benchmark::DoNotOptimize(AdapterRequest(call, residuals.data()));
    };
    auto unchanged = [&] { benchmark::DoNotOptimize(AdapterRequest(call, residuals.data())); };

    // A batch lasts about batchSeconds of the floor.
    const double once = PerRequest(1000, floorRequest);
    const long batch = std::max(100L, static_cast<long>(batchSeconds / once));
    PerRequest(batch, changed);  // warm both paths
    PerRequest(batch, floorRequest);

    std::vector<double> routineCalled, noCall;
    for (int r = 0; r < repetitions; ++r) {
      double f = 0.0, a = 0.0, u = 0.0;
      // The first unchanged request after a change still calls: it is
      // made before the batch.
      if (r % 2 == 0) {
        f = PerRequest(batch, floorRequest);
        a = PerRequest(batch, changed);
        u = PerRequest(batch, unchanged);
      } else {
        unchanged();
        u = PerRequest(batch, unchanged);
        a = PerRequest(batch, changed);
        f = PerRequest(batch, floorRequest);
      }
      routineCalled.push_back(a / f);
      noCall.push_back(u / f);
    }
    std::printf("  n = %2d (floor %.0f ns per request, batches of %ld):\n", n, once * 1e9, batch);
    PrintRatio("routine called", SpreadOf(routineCalled));
    PrintRatio("unchanged request (no call)", SpreadOf(noCall));
    Check(call.adapter->LastFailureFlag() == 0, "adapter call failed");
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  Ratios(31, 2e-3);
  benchmark::Shutdown();
  return 0;
}
