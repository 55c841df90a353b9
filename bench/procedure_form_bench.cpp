// qzhost's whole run of a stream on a procedure basis whose routine
// searches (PH, TV: a root over TP flashes): a feed at its T and P gives
// the second stream its enthalpy at 1.5 bar, and the problem's answer or
// refusal is the routine's. Each case's CPU time (the child's own, the
// machine may be shared) is set beside the same problem on the Equation
// basis, in the same run: the ratio is what a procedure basis's stream
// costs over the equations' own.
//
// The cases: benzene, propane and water (vapour and one liquid) on
// ProcedureTV, where no pressure gives the start's vapour fractions with
// one liquid and the routine refuses at most of the trials of the start;
// n-hexane, acetone, n-butane and water beside free water on ProcedurePH
// and ProcedureTV, whose enthalpy lies where the TP flash's answer jumps
// (the three-phase routine refuses there); and that feed on ProcedurePH at
// its bubble point (T and VF fixed, P free). A run that ends in a refusal
// exits 1 by design: its time counts as a run's.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "child_time.h"

namespace {

std::string g_qzhost = QZHOST_PATH;
std::string g_files;

struct Case {
  const char* name;
  const char* basis;  // the second stream's
  const char* phases;
  const char* components;
  double flows[4];  // kmol/hr, in the order of `components`
  double t;         // the feed's T, C (at 4 bar)
  bool bubble;      // one stream at T 90 C and VF 0, P free
};

constexpr Case kCases[] = {
    {"TwoPhaseTV110",
     "ProcedureTV",
     "Vapor-Liquid",
     "BENZENE,PROPANE,WATER",
     {12.0632, 58.3684, 29.5684, 0},
     110,
     false},
    {"TwoPhaseTV60",
     "ProcedureTV",
     "Vapor-Liquid",
     "BENZENE,PROPANE,WATER",
     {12.0632, 58.3684, 29.5684, 0},
     60,
     false},
    {"FreeWaterPH60",
     "ProcedurePH",
     "Vapor-Liquid-FreeWater",
     "N-HEXANE,ACETONE,N-BUTANE,WATER",
     {8.1945, 21.1615, 3.5516, 67.0924},
     60,
     false},
    {"FreeWaterTV60",
     "ProcedureTV",
     "Vapor-Liquid-FreeWater",
     "N-HEXANE,ACETONE,N-BUTANE,WATER",
     {8.1945, 21.1615, 3.5516, 67.0924},
     60,
     false},
    {"FreeWaterPHBubble",
     "ProcedurePH",
     "Vapor-Liquid-FreeWater",
     "N-HEXANE,ACETONE,N-BUTANE,WATER",
     {8.1945, 21.1615, 3.5516, 67.0924},
     90,
     true},
};

std::vector<std::string> Names(const char* list) {
  std::vector<std::string> names;
  std::string name;
  for (const char* c = list;; ++c) {
    if (*c == ',' || *c == '\0') {
      names.push_back(name);
      name.clear();
      if (*c == '\0') break;
    } else {
      name += *c;
    }
  }
  return names;
}

// One stream's statements: its components, phases, basis and flows.
void Stream(std::ofstream& out, const char* s, const Case& c, const char* basis) {
  const std::vector<std::string> names = Names(c.components);
  out << "instance " << s << " MATERIALSTREAM\n"
      << "components " << s << " " << c.components << "\n"
      << "set " << s << ".VALIDPHASES " << c.phases << "\n"
      << "set " << s << ".FLASHBASIS " << basis << "\n"
      << "fix " << s << ".FR 100.0\n";
  for (std::size_t i = 0; i < names.size(); ++i)
    out << "fix " << s << ".FCR(\"" << names[i] << "\") " << c.flows[i] << "\n";
}

std::string FileOf(const Case& c, const char* basis) {
  const std::string file = g_files + "/" + c.name + "_" + basis + ".solve";
  std::ofstream out(file);
  if (c.bubble) {
    Stream(out, "S", c, basis);
    out << "fix S.T 90\nfix S.VFR 0\nfree S.P\n";
    return file;
  }
  Stream(out, "S1", c, "Equation");
  out << "fix S1.T " << c.t << "\nfix S1.P 4\n";
  Stream(out, "S2", c, basis);
  out << "fix S2.P 1.5\nfree S2.T\nconnect S1.H S2.H\n";
  return file;
}

// A run is stopped after this much CPU time and reported so: a stream
// whose routine takes seconds a call, called at every Newton iteration of
// a restart upstream, may run on for many minutes.
constexpr int kCpuLimit = 300;

double RunSeconds(const std::string& file) {
  return bench::ChildSeconds(g_qzhost, {"solve", "--file", file}, {0, 1}, kCpuLimit);
}

void BM_Form(benchmark::State& state, const Case* c) {
  const std::string own = FileOf(*c, c->basis);
  const std::string equation = FileOf(*c, "Equation");
  double seconds = 0.0, floor = 0.0;
  for (auto _ : state) {
    seconds = RunSeconds(own);
    floor = RunSeconds(equation);
    if (seconds == bench::kPastLimit) {
      seconds = kCpuLimit;
      state.SetLabel("stopped at its CPU limit, " + std::to_string(kCpuLimit) + " s");
    }
    if (seconds < 0.0 || floor < 0.0) {
      state.SkipWithError("qzhost did not run");
      return;
    }
    state.SetIterationTime(seconds);
  }
  state.counters["cpu_s"] = seconds;
  state.counters["equation_cpu_s"] = floor;
  state.counters["ratio"] = seconds / floor;
}

}  // namespace

int main(int argc, char** argv) {
  // A folder of this run's own: runs side by side (a shared machine) would
  // otherwise write and read one another's problem files.
  char pattern[] = "/tmp/procedure_form_bench.XXXXXX";
  if (mkdtemp(pattern) == nullptr) return 2;
  g_files = pattern;
  for (const Case& c : kCases)
    benchmark::RegisterBenchmark((std::string("BM_Form/") + c.name).c_str(), BM_Form, &c)
        ->UseManualTime()
        ->Iterations(1)
        ->Unit(benchmark::kSecond);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::filesystem::remove_all(g_files);
  return 0;
}
