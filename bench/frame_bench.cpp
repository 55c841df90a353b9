// Costs of the host's most frequent object paths:
//   - a factory call and the final release of the instance;
//   - a port created (its constructor registers every member with the
//     host) and released, for ports of 9 (MATERIALPORT), 53 (SOLIDPORT) and
//     85 members (APPORT, the material stream's port with its solid
//     substreams);
//   - the connection of two such ports: every member of one that is a
//     variable or holds variables paired with the member of the same name in
//     the other, through sub-members and array elements, as the problem does
//     when it builds connected ports (zebexp/problem.h, step 4).
// A connection should cost the same per member whatever the port's size:
// the per-member ratios of the medians, 85 against 9 members, are printed at
// the end (the connection's within 3x, or the exit code is 1).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "catalog/container_types.h"
#include "zebexp/arrays.h"
#include "zebexp/log.h"
#include "zebexp/types.h"
#include "zebexp/vars.h"

extern "C" QZ_ModelType* WORKSTREAMFactory();
extern "C" QZ_ModelType* VEXRXNCFGFactory();

namespace {

template <QZ_ModelType* (*Factory)()>
void CreateAndRelease(benchmark::State& state) {
  zebexp::CallLog::Get().SetEnabled(false);
  for (auto _ : state) {
    QZ_ModelType* object = Factory();
    benchmark::DoNotOptimize(object);
    object->Release();
  }
}

BENCHMARK(CreateAndRelease<WORKSTREAMFactory>);
BENCHMARK(CreateAndRelease<VEXRXNCFGFactory>);

void CountMembers(benchmark::State& state, const QZ_Container& port) {
  const double members = port.PropertyCount();
  state.counters["members"] = members;
  state.counters["per_member"] = benchmark::Counter(
      members, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The host holds a port by one reference; the last release destroys it.
template <class Port>
void PortLife(benchmark::State& state) {
  zebexp::CallLog::Get().SetEnabled(false);
  {
    Port port;
    CountMembers(state, port);
  }
  for (auto _ : state) {
    Port* port = new Port;
    port->AddRef();
    benchmark::DoNotOptimize(port);
    port->Release();
  }
}

// The pairs a connection makes: variables with variables, containers member
// by member (parameters, sets and references stay each port's own), arrays
// element by element.
int Pair(QZ_Type* a, QZ_Type* b) {
  if (a == nullptr || b == nullptr) return 0;
  if (dynamic_cast<QZ_Variable*>(a) != nullptr) return dynamic_cast<QZ_Variable*>(b) ? 1 : 0;
  auto* ca = dynamic_cast<QZ_Container*>(a);
  auto* cb = dynamic_cast<QZ_Container*>(b);
  if (ca != nullptr && cb != nullptr) {
    int pairs = 0;
    for (int i = 0, n = ca->PropertyCount(); i < n; ++i) {
      QZ_Type* member = ca->Property(i);
      if (dynamic_cast<QZ_VarParam*>(member) != nullptr &&
          dynamic_cast<QZ_Variable*>(member) == nullptr)
        continue;
      pairs += Pair(member, cb->FindProperty(member->Name()));
    }
    return pairs;
  }
  auto* ma = dynamic_cast<QZ_Matrix*>(a);
  auto* mb = dynamic_cast<QZ_Matrix*>(b);
  if (ma == nullptr || mb == nullptr || ma->ElementCount() != mb->ElementCount()) return 0;
  int pairs = 0;
  for (int i = 0; i < ma->ElementCount(); ++i) pairs += Pair(ma->Element(i), mb->Element(i));
  return pairs;
}

template <class Port>
void PortConnection(benchmark::State& state) {
  zebexp::CallLog::Get().SetEnabled(false);
  Port from;
  Port to;
  CountMembers(state, from);
  int pairs = 0;
  for (auto _ : state) {
    pairs = Pair(&from, &to);
    benchmark::DoNotOptimize(pairs);
  }
  state.counters["variables"] = pairs;
}

constexpr int kRepetitions = 5;

BENCHMARK(PortLife<QZ_MATERIALPORT>)->Repetitions(kRepetitions);
BENCHMARK(PortLife<QZ_SOLIDPORT>)->Repetitions(kRepetitions);
BENCHMARK(PortLife<QZ_APPORT>)->Repetitions(kRepetitions);
BENCHMARK(PortConnection<QZ_MATERIALPORT>)->Repetitions(kRepetitions);
BENCHMARK(PortConnection<QZ_SOLIDPORT>)->Repetitions(kRepetitions);
BENCHMARK(PortConnection<QZ_APPORT>)->Repetitions(kRepetitions);

// The console report, and the median time per member kept for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Aggregate || run.aggregate_name != "median") continue;
      const auto members = run.counters.find("members");
      if (members == run.counters.end() || members->second.value <= 0) continue;
      perMember_[run.run_name.function_name] = run.GetAdjustedCPUTime() / members->second.value;
    }
    ConsoleReporter::ReportRuns(runs);
  }

  // True when a connection of 85-member ports costs within 3x of one of
  // 9-member ports per member.
  bool PrintRatios() const {
    std::printf("\nmedian CPU time per member, 85 (APPORT) against 9 members (MATERIALPORT):\n");
    bool within = true;
    for (const char* kind : {"PortLife", "PortConnection"}) {
      const auto small = perMember_.find(std::string(kind) + "<QZ_MATERIALPORT>");
      const auto large = perMember_.find(std::string(kind) + "<QZ_APPORT>");
      if (small == perMember_.end() || large == perMember_.end()) continue;
      const double ratio = large->second / small->second;
      const bool bounded = std::string(kind) == "PortConnection";
      if (bounded && ratio > 3.0) within = false;
      std::printf("  %s: %.3g ns at 9, %.3g ns at 85 per member: %.2fx%s\n", kind, small->second,
                  large->second, ratio, bounded && ratio > 3.0 ? "  (more than 3x)" : "");
    }
    return within;
  }

 private:
  std::map<std::string, double> perMember_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const bool within = reporter.PrintRatios();
  benchmark::Shutdown();
  return within ? 0 : 1;
}
