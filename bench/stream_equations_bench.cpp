// Cost of registering a material stream's equations against its floor: a
// vapour-liquid feed of 50 components (its two-phase flash sub-model and
// the stream's own statements), both equation views, set-up and pattern.
//
// The floor walks the same statements once and appends the token
// sequences they build, every equation's tokens in registration order (and
// each run-time block's condition), to a vector that keeps its capacity: a
// third sink of the walk that calls no host. What the registration costs
// beyond it is the second view and the host's services (groups, counts,
// non-zeros, equations and their tokens, the procedure adapters).
//
// The Google Benchmark cases give each one's time on its own; the ratio is
// measured after them, in the same run: interleaved pairs (floor batch,
// registration batch, in alternating order), their median and spread.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "cpu_time.h"
#include "frame/equation_walk.h"
#include "streams/stream_types.h"
#include "zebexp/equations.h"
#include "zebexp/log.h"
#include "zebexp/problem.h"

namespace {

constexpr int kComponents = 50;

void Check(bool ok, const std::string& what) {
  if (!ok) throw std::runtime_error(what);
}

QZ_VarParam* Flag(QZ_PortType& port) {
  auto* generic = dynamic_cast<QZ_GENERICPORT*>(&port);
  return generic != nullptr ? &generic->IsConnected : nullptr;
}

QZ_COMPONENTLISTNAME* List(QZ_ModelType& object) {
  if (auto* port = dynamic_cast<QZ_GENERICPORT*>(&object)) return &port->ComponentList;
  if (auto* model = dynamic_cast<QZ_GENERICMODEL*>(&object)) return &model->ComponentList;
  return nullptr;
}

// The feed S built by the host's assignment step.
struct Feed {
  Feed() : problem(Flag, List) {
    zebexp::CallLog::Get().SetEnabled(false);
    stream = new QZ_MATERIALSTREAM;
    std::string why;
    Check(problem.Add("S", stream, &why), why);
    std::vector<std::string> names;
    for (int i = 1; i <= kComponents; ++i) names.push_back("C" + std::to_string(i));
    Check(problem.SetComponents("S", names, &why), why);
    Check(problem.Set("S.VALIDPHASES", "Vapor-Liquid", &why), why);
    Check(problem.Build(&why), why);
  }

  // Both views, as the host runs them; the equation counter after them.
  int Register() {
    QZ_ModelType::m_stLastGroup = 0;
    Check(stream->SetUpEquations() >= 0, "set-up failed");
    int* none = nullptr;
    return stream->JacPattern(none, none, nullptr);
  }

  zebexp::Problem problem;
  QZ_MATERIALSTREAM* stream = nullptr;
};

// The walk's tokens appended to a vector.
class VectorSink : public qz::EquationSink {
 public:
  VectorSink(QZ_ModelType& model, int& counter, std::vector<qz::expr::Term>& tokens)
      : EquationSink(model, 0, counter), m_tokens(tokens) {}
  void Equation(const char*, int, const qz::expr::Expr& residual) override {
    Append(residual);
    ++Counter();
  }
  void CloseBranch() override {}
  void Condition(int, const char*, int, const qz::expr::Expr& condition) override {
    Append(condition);
  }
  void ProcedureCall(const qz::ProcedureRequest&) override {}

 private:
  void Append(const qz::expr::Expr& e) {
    for (int i = 0; i < e.size(); ++i) m_tokens.push_back(e[i]);
  }
  std::vector<qz::expr::Term>& m_tokens;
};

// The floor: the stream's statements walked into the vector.
int AppendAll(QZ_MATERIALSTREAM& stream, std::vector<qz::expr::Term>& tokens) {
  tokens.clear();
  int counter = 0;
  VectorSink sink(stream, counter, tokens);
  qz::EquationWalk walk(sink);
  stream.Equations(walk);
  benchmark::DoNotOptimize(tokens.data());
  return counter;
}

void BM_Floor(benchmark::State& state) {
  Feed feed;
  std::vector<qz::expr::Term> tokens;
  for (auto _ : state) benchmark::DoNotOptimize(AppendAll(*feed.stream, tokens));
  state.counters["tokens"] = static_cast<double>(tokens.size());
}

void BM_Register(benchmark::State& state) {
  Feed feed;
  for (auto _ : state) benchmark::DoNotOptimize(feed.Register());
}

BENCHMARK(BM_Floor);
BENCHMARK(BM_Register);

// --- the ratio of interleaved pairs ----------------------------------------------------

// CPU seconds per run of `batch` runs.
template <class Fn>
double PerRun(long batch, Fn&& run) {
  const double start = bench::ThreadSeconds();
  for (long i = 0; i < batch; ++i) run();
  return (bench::ThreadSeconds() - start) / static_cast<double>(batch);
}

void Ratio(int repetitions, double batchSeconds) {
  Feed feed;
  const int equations = feed.Register();
  std::vector<qz::expr::Term> tokens;
  const int walked = AppendAll(*feed.stream, tokens);
  auto floor = [&] { benchmark::DoNotOptimize(AppendAll(*feed.stream, tokens)); };
  auto registration = [&] { benchmark::DoNotOptimize(feed.Register()); };
  const double once = PerRun(10, registration);
  const long batch = std::max(3L, static_cast<long>(batchSeconds / once));
  PerRun(batch, floor);  // warm both
  std::vector<double> ratios;
  for (int r = 0; r < repetitions; ++r) {
    double f = 0.0, g = 0.0;
    if (r % 2 == 0) {
      f = PerRun(batch, floor);
      g = PerRun(batch, registration);
    } else {
      g = PerRun(batch, registration);
      f = PerRun(batch, floor);
    }
    ratios.push_back(g / f);
  }
  std::sort(ratios.begin(), ratios.end());
  auto at = [&ratios](double q) {
    return ratios[static_cast<std::size_t>(q * static_cast<double>(ratios.size() - 1) + 0.5)];
  };
  std::printf(
      "\nregistration / floor, %d components: %d equations registered, %d walked (without "
      "procedure equations), %zu tokens walked:\n",
      kComponents, equations, walked, tokens.size());
  std::printf("    median %.2fx  (quartiles %.2f-%.2f, range %.2f-%.2f; %d interleaved pairs)\n",
              at(0.5), at(0.25), at(0.75), ratios.front(), ratios.back(), repetitions);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  Ratio(15, 5e-3);
  benchmark::Shutdown();
  return 0;
}
