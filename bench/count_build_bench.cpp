// The build of a type whose arrays a count sizes: the instance made, the
// user's count set, the assignment step run (its arrays follow their sets
// pass by pass) and both equation views checked, with the host's logs off,
// for counts of 100, 1,000 and 10,000, the most members an index set holds
// (zebexp::kLargestIndexSet). The time per element should not grow with the
// count: the ratio of the time per element at the largest count to that at
// a tenth of it is printed for each count at the end (within 2x, or the
// exit code is 1).
//
// The counts: LHHWRXNPARAM.NADSTERM, LOGICGATE.NINPUTS,
// SIGNALSELECTOR.NSIGNAL, VEXRXNCFG.NCLS, NRXN and NCONCTYPE,
// VEXPLUGRXNRATE.NPOINTS and the polymer stream's global NPTSMWD (with
// DISTRIBUTION "On" and POLYMER_IN_STREAM "Yes").
//
// Then qzhost's whole run (`solve --file F --values all`, in a child
// process, its CPU time) of a problem file a user writes: a reactor's rate
// model (VEXRXNRATE) over a configuration of one reaction whose
// NCONCTYPE is 4,000 and 32,767 (each type a concentration model of the
// rate model's, built, named, bound and printed): the time per type at
// 32,767 against that at 4,000, within 3x or the exit code is 1: a step
// that scanned every type for each would make it 8x. The run's
// instructions grow as the count (callgrind: 3.95 times as many at 8,000
// as at 2,000); its time per type grows beside them with the memory the
// types take (about 250 MB at 32,767), 1.2x to 1.8x on a busy machine.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "child_time.h"
#include "cpu_time.h"
#include "zebexp/assignment_log.h"
#include "zebexp/consistency.h"
#include "zebexp/log.h"
#include "zebexp/problem.h"
#include "zebexp/types.h"

extern "C" QZ_ModelType* LHHWRXNPARAMFactory();
extern "C" QZ_ModelType* LOGICGATEFactory();
extern "C" QZ_ModelType* SIGNALSELECTORFactory();
extern "C" QZ_ModelType* VEXRXNCFGFactory();
extern "C" QZ_ModelType* VEXPLUGRXNRATEFactory();
extern "C" QZ_ModelType* POLYMERSTREAMFactory();

namespace {

struct Count {
  const char* label;
  QZ_ModelType* (*factory)();
  const char* member;  // the count's path below the instance; null: the global
  const char* global;  // a global count, with the settings it needs
};

const Count kCounts[] = {
    {"NADSTERM", LHHWRXNPARAMFactory, "NADSTERM", nullptr},
    {"NINPUTS", LOGICGATEFactory, "NINPUTS", nullptr},
    {"NSIGNAL", SIGNALSELECTORFactory, "NSIGNAL", nullptr},
    {"NCLS", VEXRXNCFGFactory, "NCLS", nullptr},
    {"NRXN", VEXRXNCFGFactory, "NRXN", nullptr},
    {"NCONCTYPE", VEXRXNCFGFactory, "NCONCTYPE", nullptr},
    {"NPOINTS", VEXPLUGRXNRATEFactory, "NPOINTS", nullptr},
    {"NPTSMWD", POLYMERSTREAMFactory, nullptr, "NPTSMWD"},
};

// One build of `count` at `n`: CPU seconds, or a negative number when a
// step failed.
double Build(const Count& count, int n) {
  const double start = bench::ThreadSeconds();
  std::string why;
  {
    zebexp::Problem problem;
    QZ_ModelType* object = count.factory();
    if (!problem.Add("I", object, &why)) return -1;
    const std::string value = std::to_string(n);
    if (count.member != nullptr) {
      if (!problem.Set((std::string("I.") + count.member).c_str(), value.c_str(), &why)) return -1;
    } else {
      if (!problem.SetGlobal("DISTRIBUTION", "On", &why) ||
          !problem.Set("I.POLYMER_IN_STREAM", "Yes", &why) ||
          !problem.SetGlobal(count.global, value.c_str(), &why))
        return -1;
    }
    if (!problem.RunAssignmentStep(&why)) return -1;
    const zebexp::ConsistencyReport check = zebexp::CheckConsistency(*object, 0);
    if (!check.ok()) return -1;
  }
  return bench::ThreadSeconds() - start;
}

std::map<std::string, std::map<int, double>>& PerElement() {
  static std::map<std::string, std::map<int, double>> seconds;
  return seconds;
}

void BuildCount(benchmark::State& state, const Count& count) {
  zebexp::CallLog::Get().SetEnabled(false);
  zebexp::AssignmentLog::Get().SetEnabled(false);
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    const double seconds = Build(count, n);
    if (seconds < 0) {
      state.SkipWithError("the build failed");
      return;
    }
    state.SetIterationTime(seconds);
    PerElement()[count.label][n] = seconds / n;
  }
  state.counters["per_element_us"] = PerElement()[count.label][n] * 1e6;
}

// --- qzhost's whole run ----------------------------------------------------------------

std::string g_files;  // where the problem files go
constexpr int kFewTypes = 4000;
constexpr double kTypeRatio = 3.0;  // the target: see the head

// The reactor's rate model over a configuration of one reaction, BENZENE
// -> TOLUENE in the vapour by a power law, its concentration type 1 of
// `types`; the reactor's state fixed.
std::string WriteRateProblem(int types) {
  const std::string path = g_files + "/rate_" + std::to_string(types) + ".solve";
  std::ofstream out(path);
  out << "structure CFG VEXRXNCFG\n"
         "components CFG BENZENE,TOLUENE\n"
         "set CFG.RXNSET R1\n"
         "set CFG.NCLS 1\n"
         "set CFG.NCONCTYPE "
      << types
      << "\n"
         "set CFG.CALCHEATOFREACTION No\n"
         "set CFG.ACTIVECLS(1) PowerLaw\n"
         "set CFG.CLSCONCTYPE(1) 1\n"
         "set CFG.ACTIVECONCTYPE(1,1) Vapor\n"
         "set CFG.ACTIVECONCTYPE(1,2) Molarity\n"
         "set CFG.RXNLIST(1) R1\n"
         "set CFG.RXNCLS(\"R1\",1) 1\n"
         "set CFG.RXNCLS(\"R1\",2) 1\n"
         "set CFG.RXNCONCTYPE(\"R1\") 1\n"
         "set CFG.RXNPARAM(\"R1\").PHASE Vapor\n"
         "set CFG.RXNPARAM(\"R1\").REACTANTS BENZENE\n"
         "set CFG.RXNPARAM(\"R1\").PRODUCTS TOLUENE\n"
         "set CFG.RXNPARAM(\"R1\").ACTIVECOMPS BENZENE\n"
         "set CFG.RXNPARAM(\"R1\").PRE_EXP 2.0\n"
         "set CFG.RXNPARAM(\"R1\").ACT_ENERGY 0.01\n"
         "set CFG.RXNPARAM(\"R1\").EXPONENT(\"BENZENE\") 2\n"
         "set CFG.CSTOICH(\"Vapor\",\"BENZENE\").ACTIVERXN R1\n"
         "set CFG.CSTOICH(\"Vapor\",\"BENZENE\").COEF(\"R1\") -1\n"
         "set CFG.CSTOICH(\"Vapor\",\"TOLUENE\").ACTIVERXN R1\n"
         "set CFG.CSTOICH(\"Vapor\",\"TOLUENE\").COEF(\"R1\") 1\n"
         "instance R VEXRXNRATE\n"
         "components R BENZENE,TOLUENE\n"
         "set R.IRXNCFG CFG\n"
         "fix R.T 126.85\n"
         "fix R.P 1\n"
         "fix R.Z(\"BENZENE\") 1\n"
         "fix R.Z(\"TOLUENE\") 0\n";
  return out ? path : std::string();
}

std::map<int, double>& PerType() {
  static std::map<int, double> seconds;
  return seconds;
}

void QzhostRun(benchmark::State& state) {
  const int types = static_cast<int>(state.range(0));
  const std::string path = WriteRateProblem(types);
  if (path.empty()) {
    state.SkipWithError("cannot write the problem file");
    return;
  }
  for (auto _ : state) {
    const double seconds =
        bench::ChildSeconds(QZHOST_PATH, {"solve", "--file", path, "--values", "all"});
    if (seconds < 0) {
      state.SkipWithError("qzhost did not solve the problem");
      return;
    }
    state.SetIterationTime(seconds);
    PerType()[types] = seconds / types;
  }
  state.counters["per_type_us"] = PerType()[types] * 1e6;
}

bool PrintQzhostRatio() {
  const auto few = PerType().find(kFewTypes);
  const auto most = PerType().find(zebexp::kLargestIndexSet);
  if (few == PerType().end() || most == PerType().end()) return true;
  const double ratio = most->second / few->second;
  std::printf("\nqzhost's run, time per concentration type, %d against %d:\n",
              zebexp::kLargestIndexSet, kFewTypes);
  std::printf("  NCONCTYPE  %8.2f us  %8.2f us  %5.2fx (target 3x)%s\n", few->second * 1e6,
              most->second * 1e6, ratio, ratio > kTypeRatio ? "  MISSED" : "");
  return ratio <= kTypeRatio;
}

bool PrintRatios() {
  bool within = true;
  std::printf("\ntime per element, %d against %d (linear: about 1):\n", zebexp::kLargestIndexSet,
              zebexp::kLargestIndexSet / 10);
  for (const Count& count : kCounts) {
    const auto& times = PerElement()[count.label];
    const auto small = times.find(zebexp::kLargestIndexSet / 10);
    const auto large = times.find(zebexp::kLargestIndexSet);
    if (small == times.end() || large == times.end()) continue;
    const double ratio = large->second / small->second;
    if (ratio > 2.0) within = false;
    std::printf("  %-10s %8.2f us  %8.2f us  %5.2fx%s\n", count.label, small->second * 1e6,
                large->second * 1e6, ratio, ratio > 2.0 ? "  (more than 2x)" : "");
  }
  return within;
}

}  // namespace

int main(int argc, char** argv) {
  for (const Count& count : kCounts)
    benchmark::RegisterBenchmark((std::string("Build/") + count.label).c_str(), BuildCount, count)
        ->Arg(zebexp::kLargestIndexSet / 100)
        ->Arg(zebexp::kLargestIndexSet / 10)
        ->Arg(zebexp::kLargestIndexSet)
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("Qzhost/NCONCTYPE", QzhostRun)
      ->Arg(kFewTypes)
      ->Arg(zebexp::kLargestIndexSet)
      ->Iterations(1)
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  char pattern[] = "/tmp/count_build_bench.XXXXXX";
  if (mkdtemp(pattern) == nullptr) return 2;
  g_files = pattern;
  benchmark::RunSpecifiedBenchmarks();
  const bool within = PrintRatios();
  const bool qzhost = PrintQzhostRatio();
  benchmark::Shutdown();
  std::filesystem::remove_all(g_files);
  return within && qzhost ? 0 : 1;
}
