// A verdict is true and one answer stands for a state: the stability
// check's restarts, relabels and the free-water rule never make an answer
// wrong nor throw a right one away. Each case names one state; the grids
// below hold many. Every answer called converged is checked by the
// independent test of phase_equilibrium_check.h (written from the
// routines' README, not from the solver's check), and the answers of one
// state from every start, basis and form agree.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "common/generic_problem.h"
#include "common/sampling.h"
#include "phase_equilibrium_check.h"
#include "zebexp/log.h"
#include "zebexp/problem.h"
#include "zebexp/solver.h"

extern "C" QZ_ModelType* PROPS_FLASH2WFactory();
extern "C" QZ_ModelType* PROPS_LLEFactory();
extern "C" QZ_ModelType* PROPS_LWEFactory();
extern "C" QZ_ModelType* MATERIALSTREAMFactory();

namespace flash_verdicts_test {
namespace {

using Values = std::vector<std::pair<std::string, double>>;
using Texts = std::vector<std::pair<std::string, std::string>>;

// One problem: its instances (name and type), their components, the
// user's options, fixes, start values and connections, by full path.
struct Spec {
  std::vector<std::pair<std::string, QZ_ModelType* (*)()>> instances;
  std::vector<std::string> components;
  Texts options, late;  // late: an element's options, set once the holder built it
  Values fixes, starts;
  std::vector<std::string> frees;  // members a type fixes, made free
  std::vector<std::pair<std::string, std::string>> connections;
  int restarts = 3;
};

// A solved problem: the report, the stability lines and the values.
struct Solved {
  std::unique_ptr<zebexp::Problem> problem =
      std::make_unique<zebexp::Problem>(qztest::GenericFlag, qztest::GenericList);
  zebexp::SolveReport report;
  std::vector<std::string> lines;
  double operator()(const std::string& path) const {
    const auto* v = dynamic_cast<const QZ_VarParam*>(problem->Find(path.c_str()));
    return v != nullptr ? v->CurrentValue().Real() : std::nan("");
  }
  bool Said(const std::string& part) const {
    for (const std::string& l : lines)
      if (l.find(part) != std::string::npos) return true;
    return false;
  }
};

Solved Solve(const Spec& spec) {
  Solved run;
  zebexp::Problem& p = *run.problem;
  std::string why;
  for (const auto& [name, factory] : spec.instances) {
    EXPECT_TRUE(p.Add(name.c_str(), factory(), &why)) << why;
    EXPECT_TRUE(p.SetComponents(name.c_str(), spec.components, &why)) << why;
  }
  for (const auto& [from, to] : spec.connections)
    EXPECT_TRUE(p.Connect(from.c_str(), to.c_str(), &why)) << why;
  for (const auto& [path, text] : spec.options)
    EXPECT_TRUE(path.find('.') == std::string::npos ? p.SetGlobal(path.c_str(), text.c_str(), &why)
                                                    : p.Set(path.c_str(), text.c_str(), &why))
        << path << ": " << why;
  EXPECT_TRUE(p.Build(&why)) << why;
  for (const auto& [path, text] : spec.late)
    EXPECT_TRUE(p.Set(path.c_str(), text.c_str(), &why)) << path << ": " << why;
  for (const auto& [path, v] : spec.fixes) EXPECT_TRUE(p.Fix(path.c_str(), v, &why)) << why;
  for (const std::string& path : spec.frees) EXPECT_TRUE(p.Free(path.c_str(), &why)) << why;
  for (const auto& [path, v] : spec.starts) EXPECT_TRUE(p.SetValue(path.c_str(), v, &why)) << why;
  zebexp::SolveOptions options;
  options.initialise = true;
  options.stabilityRestarts = spec.restarts;
  options.restarted = [&](const std::string& line) { run.lines.push_back(line); };
  run.report = zebexp::Solve(p, options);
  return run;
}

// The phases of an element (or a stream) as the independent check reads
// them: per phase its kind, fraction member and composition member.
struct PhasePath {
  phase_check::Kind kind;
  const char* fraction;
  const char* composition;
};
std::vector<phase_check::Phase> PhasesOf(const Solved& run, const std::string& owner,
                                         const std::vector<PhasePath>& paths,
                                         const std::vector<std::string>& components) {
  std::vector<phase_check::Phase> phases;
  for (const PhasePath& p : paths) {
    phase_check::Phase ph{p.kind, run(owner + "." + p.fraction), {}};
    for (const std::string& c : components)
      ph.x.push_back(run(owner + "." + p.composition + "(\"" + c + "\")"));
    phases.push_back(ph);
  }
  return phases;
}

const std::vector<PhasePath> kVapourLiquidFreeWater = {{phase_check::Kind::Vapour, "VF", "Y"},
                                                       {phase_check::Kind::Liquid, "LF1", "X1"},
                                                       {phase_check::Kind::FreeWater, "LF2", "X2"}};
const std::vector<PhasePath> kVapourLiquid = {{phase_check::Kind::Vapour, "VF", "Y"},
                                              {phase_check::Kind::Liquid, "LF", "X"}};

std::vector<const char*> Names(const std::vector<std::string>& components) {
  std::vector<const char*> names;
  for (const std::string& c : components) names.push_back(c.c_str());
  return names;
}

// A flash element F of `type` on `basis`, rigorous properties, at `t` C
// (or `h` GJ/kmol where given) and `p` bar, feed z.
Spec Flash(QZ_ModelType* (*type)(), const std::vector<std::string>& components,
           const std::vector<double>& z, double t, double p, const char* basis,
           double h = std::nan("")) {
  Spec s;
  s.instances = {{"F", type}};
  s.components = components;
  s.options = {{"F.FLASHBASIS", basis}, {"F.PROPMODE", "Rigorous"}, {"F.POLYMERPROP", "No"}};
  s.fixes = {{std::isnan(h) ? "F.T" : "F.H", std::isnan(h) ? t : h}, {"F.P", p}};
  for (std::size_t i = 0; i < z.size(); ++i)
    s.fixes.emplace_back("F.Z(\"" + components[i] + "\")", z[i]);
  return s;
}

// A material stream S of `phases` on `basis` (the global basis, which its
// elements take), 100 kmol/hr of z at t C and p bar.
Spec Stream(const char* phases, const std::vector<std::string>& components,
            const std::vector<double>& z, double t, double p, const char* basis) {
  Spec s;
  s.instances = {{"S", MATERIALSTREAMFactory}};
  s.components = components;
  s.options = {{"S.VALIDPHASES", phases}, {"GLOBALFLASHBASIS", basis}};
  if (std::string(basis) == "SmoothEquation")
    s.options.emplace_back("GLOBALFLASHSMOOTHTOL", "1e-14");
  s.fixes = {{"S.FR", 100}, {"S.T", t}, {"S.P", p}};
  for (std::size_t i = 0; i < z.size(); ++i)
    s.fixes.emplace_back("S.FCR(\"" + components[i] + "\")", 100 * z[i]);
  return s;
}

class FlashVerdicts : public ::testing::Test {
 protected:
  void SetUp() override { zebexp::CallLog::Get().SetEnabled(false); }
};

// The liquid-liquid flash with the user's correlation K = exp(KLL_A):
// benzene/water 0.5/0.5 at 25 C, KLL_A ln 4 and ln 0.25, so X2 = K X1 with
// K = (4, 0.25). Rachford-Rice over liquid 2's fraction b: 0.5 (3) / (1 +
// 3 b) = 0.5 (0.75) / (1 - 0.75 b) gives 1.5 - 1.125 b = 0.375 + 1.125 b,
// b = 0.5; X1 = (0.5 / 2.5, 0.5 / 0.625) = (0.2, 0.8), X2 = (0.8, 0.2).
// The correlation names the liquids (liquid 2 the benzene-rich, the
// lighter one): no relabel by density swaps them, on every KLLBASIS whose
// weights are equal (mass with equal MWC, standard volume with equal
// VLSTDC: the same split as moles), and from a start with them swapped.
TEST_F(FlashVerdicts, AUsersCorrelationNamesTheLiquids) {
  const std::vector<std::string> c = {"BENZENE", "WATER"};
  struct Case {
    const char* basis;
    const char* weight;  // the member the basis weighs by, equal for both
    bool swapped;        // started with the liquids the other way round
  };
  for (const Case& k : {Case{"Mole", nullptr, false}, Case{"Mass", "MWC", false},
                        Case{"StdVol", "VLSTDC", false}, Case{"Mass", "MWC", true}}) {
    SCOPED_TRACE(std::string(k.basis) + (k.swapped ? ", swapped start" : ""));
    Spec s = Flash(PROPS_LLEFactory, c, {0.5, 0.5}, 25, 1, "Equation");
    for (const Texts::value_type& o : Texts{{"F.KLLSPEC", "KLL correlation"},
                                            {"F.LLSTABILITYCHECK", "Off"},
                                            {"F.KLLBASIS", k.basis}})
      s.options.push_back(o);
    for (std::size_t i = 0; i < 2; ++i) {
      const std::string at = "(\"" + c[i] + "\")";
      s.fixes.emplace_back("F.KLL_A" + at, std::log(i == 0 ? 4.0 : 0.25));
      for (const char* m : {"F.KLL_B", "F.KLL_C", "F.KLL_D"}) s.fixes.emplace_back(m + at, 0.0);
      if (k.weight != nullptr) s.fixes.emplace_back(std::string("F.") + k.weight + at, 50.0);
    }
    if (k.swapped)
      s.starts = {{"F.X1(\"BENZENE\")", 0.8},
                  {"F.X1(\"WATER\")", 0.2},
                  {"F.X2(\"BENZENE\")", 0.2},
                  {"F.X2(\"WATER\")", 0.8}};
    const Solved r = Solve(s);
    ASSERT_TRUE(r.report.converged) << r.report.Text();
    EXPECT_FALSE(r.Said("relabelled"));
    EXPECT_NEAR(r("F.LF1"), 0.5, 1e-9);
    EXPECT_NEAR(r("F.LF2"), 0.5, 1e-9);
    EXPECT_NEAR(r("F.X1(\"BENZENE\")"), 0.2, 1e-9);
    EXPECT_NEAR(r("F.X1(\"WATER\")"), 0.8, 1e-9);
    EXPECT_NEAR(r("F.X2(\"BENZENE\")"), 0.8, 1e-9);
  }
}

// The free-water flash in its PH form, propane/n-butane/n-pentane/
// benzene/water 0.02/0.02/0.03/0.03/0.9 at 10 bar and the H its PT form
// gives at 103.12 C: the answer is that state (the vapour, a benzene-rich
// organic liquid, free water), never the unstable one of a liquid 1 of
// 99.65 % water at 88.6 C beside which the organic liquid would form
// (the water-rich liquid belongs in the free water's place). The PT
// answer at 103.12 C and the PH answer pass the independent check and
// agree.
TEST_F(FlashVerdicts, TheWaterRichLiquidStandsInTheFreeWatersPlace) {
  const std::vector<std::string> c = {"PROPANE", "N-BUTANE", "N-PENTANE", "BENZENE", "WATER"};
  const std::vector<double> z = {0.02, 0.02, 0.03, 0.03, 0.9};
  const phase_check::Mixture m(Names(c));
  for (const char* basis : {"Equation", "Procedure"}) {
    SCOPED_TRACE(basis);
    const Solved pt = Solve(Flash(PROPS_FLASH2WFactory, c, z, 103.12, 10, basis));
    ASSERT_TRUE(pt.report.converged) << pt.report.Text();
    const Solved ph = Solve(Flash(PROPS_FLASH2WFactory, c, z, 0, 10,
                                  std::string(basis) == "Procedure" ? "ProcedurePH" : basis,
                                  -0.03435880467261957));
    ASSERT_TRUE(ph.report.converged) << ph.report.Text();
    EXPECT_NEAR(ph("F.T"), 103.12, 1e-5);
    const auto a = PhasesOf(pt, "F", kVapourLiquidFreeWater, c);
    const auto b = PhasesOf(ph, "F", kVapourLiquidFreeWater, c);
    EXPECT_LT(phase_check::Difference(a, b), 1e-5) << phase_check::Describe(b);
    EXPECT_EQ(phase_check::Check(m, {true, 1, true}, ph("F.T"), 10, z, b), "");
    EXPECT_GT(ph("F.LF2"), 0.89);
  }
}

// A stream of two phases (one liquid), water/toluene at 1 bar over 10-90 %
// water and 5-50 C: where a liquid of mostly toluene would form beside the
// stream's one liquid, the element cannot hold it; its restart in that
// liquid's place may not converge, and then the first answer stands with
// its line (never an unconverged verdict). Every basis answers as the
// procedure basis does (VF, X to 1e-6), each answer passes the
// independent check of the phases the element can hold. Sampled: every
// seventh state.
TEST_F(FlashVerdicts, AFailedRestartKeepsTheFirstAnswer) {
  const std::vector<std::string> c = {"WATER", "TOLUENE"};
  const phase_check::Mixture m(Names(c));
  int states = 0, kept = 0;
  for (int w = 10; w <= 90; w += 10)
    for (int t = 5; t <= 50; t += 5) {
      if (qztest::Sampled() && states++ % 7 != 0) continue;
      const std::vector<double> z = {w / 100.0, 1 - w / 100.0};
      SCOPED_TRACE(testing::Message() << w << " % water, " << t << " C");
      const Solved ref = Solve(Stream("Vapor-Liquid", c, z, t, 1, "Procedure"));
      ASSERT_TRUE(ref.report.converged) << ref.report.Text();
      const auto want = PhasesOf(ref, "S", kVapourLiquid, c);
      EXPECT_EQ(phase_check::Check(m, {true, 1, false}, t, 1, z, want), "");
      for (const char* basis : {"Equation", "SmoothEquation"}) {
        const Solved r = Solve(Stream("Vapor-Liquid", c, z, t, 1, basis));
        ASSERT_TRUE(r.report.converged) << basis << ": " << r.report.Text();
        kept += r.Said("does not converge") && r.Said("the first answer is kept");
        EXPECT_LT(phase_check::Difference(PhasesOf(r, "S", kVapourLiquid, c), want), 1e-6) << basis;
      }
    }
  // The case of the issue: 60 % water at 10 C, its restart unconverged.
  const Solved r = Solve(Stream("Vapor-Liquid", c, {0.6, 0.4}, 10, 1, "Equation"));
  ASSERT_TRUE(r.report.converged) << r.report.Text();
  EXPECT_TRUE(r.Said("Newton from there does not converge")) << r.lines.size();
  EXPECT_TRUE(r.Said("the first answer is kept"));
  EXPECT_NEAR(r("S.VF"), 0.0, 1e-12);
  EXPECT_NEAR(r("S.PFLASH2(1).X(\"WATER\")"), 0.6, 1e-9);
  std::printf("%d restarts kept their first answer\n", kept);
}

// One free-water rule: a liquid of at least 99 % water is free water.
// (a) n-heptane/water 10/90 at 129.60471 C and 5 bar, from the ordinary
// start and from a start with the water as liquid 1: the same answer, the
// water free (LF1 0), the procedure basis's. (c) n-hexane/water 30/70 at
// 193.88308 C and 20 bar, where pure water no longer condenses: by
// Antoine p_sat,w = 10^(8.07131 - 1730.63 / 427.30908) mmHg = 14.0006
// bar, so K2W = 0.700031 > y_w = 0.7 at VF 1; the answer is the vapour
// alone, free water absent by L2FACTOR = 1 - 0.7 / K2W = 4.36e-5, no
// liquid 1 of 99.99 % water, on every basis.
TEST_F(FlashVerdicts, OneFreeWaterRuleOnEveryBasisAndFromEveryStart) {
  {
    const std::vector<std::string> c = {"N-HEPTANE", "WATER"};
    const Solved ref =
        Solve(Stream("Vapor-Liquid-FreeWater", c, {0.1, 0.9}, 129.60471, 5, "Procedure"));
    ASSERT_TRUE(ref.report.converged) << ref.report.Text();
    ASSERT_GT(ref("S.LF2"), 0.5);
    for (bool started : {false, true}) {
      Spec s = Stream("Vapor-Liquid-FreeWater", c, {0.1, 0.9}, 129.60471, 5, "Equation");
      if (started)
        s.starts = {{"S.PFLASH2W(1).LF1", 0.78},
                    {"S.PFLASH2W(1).LF2", 0},
                    {"S.PFLASH2W(1).VF", 0.22},
                    {"S.PFLASH2W(1).X1(\"WATER\")", 0.9999},
                    {"S.PFLASH2W(1).X1(\"N-HEPTANE\")", 0.0001}};
      const Solved r = Solve(s);
      ASSERT_TRUE(r.report.converged) << r.report.Text();
      for (const char* m : {"S.VF", "S.LF1", "S.LF2"})
        EXPECT_NEAR(r(m), ref(m), 1e-6) << m << (started ? ", started" : "");
    }
  }
  const std::vector<std::string> c = {"N-HEXANE", "WATER"};
  const phase_check::Mixture m(Names(c));
  const double t = 193.88308, k2w = m.Psat(1, t) / 20;
  EXPECT_NEAR(k2w, 0.700031, 1e-6);
  for (const char* basis : {"Equation", "Procedure"}) {
    SCOPED_TRACE(basis);
    const Solved r = Solve(Stream("Vapor-Liquid-FreeWater", c, {0.3, 0.7}, t, 20, basis));
    ASSERT_TRUE(r.report.converged) << r.report.Text();
    EXPECT_NEAR(r("S.VF"), 1.0, 1e-9);
    EXPECT_NEAR(r("S.PFLASH2W(1).LF1"), 0.0, 1e-9);
    EXPECT_NEAR(r("S.PFLASH2W(1).LF2"), 0.0, 1e-9);
    EXPECT_NEAR(r("S.PFLASH2W(1).L2FACTOR"), 1 - 0.7 / k2w, 1e-7);
  }
}

// The free-water rule at fixed T and P on local properties too:
// benzene/water 40/60 at 149.9331508 C and 8 bar, where the first answer
// on local properties held a liquid 1 of 99.77 % water (VF 0.998589). By
// Antoine p_sat,w = 10^(8.07131 - 1730.63 / 383.3591508) mmHg = 4.806513
// bar, so K2W = 0.600814 > y_w = 0.6 at VF 1: pure water does not
// condense from the feed as a vapour, and benzene (p_sat 5.805979 bar >
// y_b P = 3.2) forms no liquid of its own (the independent check finds
// the vapour alone stable). The state is the vapour alone, free water
// absent by L2FACTOR = 1 - 0.6 / K2W, on every basis and mode.
TEST_F(FlashVerdicts, AWateryLiquidThatCannotStandAsFreeWaterGoesIntoTheVapour) {
  const std::vector<std::string> c = {"BENZENE", "WATER"};
  const phase_check::Mixture m(Names(c));
  const double t = 149.9331508, k2w = m.Psat(1, t) / 8;
  EXPECT_NEAR(k2w, 0.600814, 1e-6);
  EXPECT_EQ(phase_check::Check(m, {true, 1, true}, t, 8, {0.4, 0.6},
                               {{phase_check::Kind::Vapour, 1.0, {0.4, 0.6}}}),
            "");
  for (const char* mode : {"Rigorous", "Local"})
    for (const char* basis : {"Equation", "SmoothEquation", "Procedure"}) {
      SCOPED_TRACE(std::string(mode) + ", " + basis);
      Spec s = Stream("Vapor-Liquid-FreeWater", c, {0.4, 0.6}, t, 8, basis);
      s.options.emplace_back("GLOBALPROPMODE", mode);
      const Solved r = Solve(s);
      ASSERT_TRUE(r.report.converged) << r.report.Text();
      EXPECT_NEAR(r("S.VF"), 1.0, 1e-9);
      EXPECT_NEAR(r("S.PFLASH2W(1).LF1"), 0.0, 1e-9);
      EXPECT_NEAR(r("S.PFLASH2W(1).LF2"), 0.0, 1e-9);
      if (std::string(basis) != "Procedure")
        EXPECT_NEAR(r("S.PFLASH2W(1).L2FACTOR"), 1 - 0.6 / k2w, 1e-6);
    }
}

// Two answers at one T and P, each unstable against the other's liquid:
// methanol/toluene/water 20/30/50 beside free water. Modified Raoult's
// law (the routines README's activity rule), substitution on liquid 1
// with Rachford-Rice at its K-values: from the feed without its water
// (methanol/toluene 0.4/0.6) or pure toluene it settles at a liquid 1
// rich in toluene, from pure methanol, pure water or the feed at one of
// water; at 128.9513377 C and 4.8 bar VF 0.999264, X1 (0.122733,
// 0.859828, 0.017439) against VF 0.954128, X1 (0.120900, 0.002352,
// 0.876748), at 162.926769 C and 12 bar VF 0.925748, X1 (0.139381,
// 0.833041, 0.027578) against VF 0.968958, X1 (0.131712, 0.004658,
// 0.863630). The tangent-plane test finds each unstable against a liquid
// of the other's kind (-0.0439 and -0.0313; -0.166 and -0.0887), and
// each stable against free water (y_w P below p_sat,w: 2.40 and 2.31
// against 2.633 bar; 6.45 and 5.86 against 6.758 bar). The free-water
// flash then gives the first of its starts' answers stable against the
// phases it can add (a liquid 1 beside free water has none but the free
// water): the one from the feed without its water, its first start,
// which is not the one of least Gibbs energy at 128.95 C (sum z_i ln(y_i
// P) 0.53896 against 0.53826). Every basis and mode gives that state, and
// its enthalpy passed on with T free gives one state on every basis, the
// procedure basis's (at 128.95 C one 0.96 K higher of the same enthalpy,
// at 162.93 C that state again).
TEST_F(FlashVerdicts, LiquidsThatWouldReplaceEachOtherAtFixedTAndP) {
  struct Case {
    double t, p, vf;
    std::vector<double> x1;
  };
  const Case cases[] = {{128.9513377, 4.8, 0.999264, {0.122733, 0.859828, 0.017439}},
                        {162.926769, 12, 0.925748, {0.139381, 0.833041, 0.027578}}};
  const std::vector<std::string> c = {"METHANOL", "TOLUENE", "WATER"};
  for (const Case& k : cases)
    for (const char* mode : {"Rigorous", "Local"})
      for (const char* basis : {"Equation", "SmoothEquation", "Procedure"}) {
        SCOPED_TRACE(std::to_string(k.t) + " C, " + mode + ", " + basis);
        Spec s = Stream("Vapor-Liquid-FreeWater", c, {0.2, 0.3, 0.5}, k.t, k.p, basis);
        s.options.emplace_back("GLOBALPROPMODE", mode);
        const Solved r = Solve(s);
        ASSERT_TRUE(r.report.converged) << r.report.Text();
        EXPECT_NEAR(r("S.VF"), k.vf, 2e-6);
        EXPECT_NEAR(r("S.PFLASH2W(1).LF2"), 0.0, 1e-9);
        for (std::size_t i = 0; i < c.size(); ++i)
          EXPECT_NEAR(r("S.PFLASH2W(1).X1(\"" + c[i] + "\")"), k.x1[i], 2e-6) << c[i];
      }
  for (const Case& k : cases) {
    const Solved pt =
        Solve(Stream("Vapor-Liquid-FreeWater", c, {0.2, 0.3, 0.5}, k.t, k.p, "Procedure"));
    ASSERT_TRUE(pt.report.converged) << pt.report.Text();
    auto byEnthalpy = [&](const char* basis) {
      Spec s = Stream("Vapor-Liquid-FreeWater", c, {0.2, 0.3, 0.5}, k.t, k.p, basis);
      s.fixes[1] = {"S.H", pt("S.H")};
      s.frees = {"S.T"};
      return Solve(s);
    };
    const Solved ref = byEnthalpy("Procedure");
    ASSERT_TRUE(ref.report.converged) << ref.report.Text();
    for (const char* basis : {"Equation", "SmoothEquation"}) {
      SCOPED_TRACE(std::to_string(k.t) + " C, its enthalpy, " + basis);
      const Solved r = byEnthalpy(basis);
      ASSERT_TRUE(r.report.converged) << r.report.Text();
      EXPECT_NEAR(r("S.T"), ref("S.T"), 1e-5);
      EXPECT_NEAR(r("S.VF"), ref("S.VF"), 2e-6);
    }
  }
}

// The move into the free water's place with the enthalpy fixed and T
// free: toluene/water 20/80 at 4 bar, H 0.0057191380067373575 GJ/kmol,
// which the first answer meets with a liquid 1 of 99.95 % water. By the
// rule the state holds the vapour over free water (pure water) and the
// toluene all vapour: y_w P = p_w(T), VF = 0.2 / (1 - p_w / P), LF1 0;
// by Antoine (water 8.07131, 1730.63, 233.426, mmHg) at the ProcedurePH
// basis's 135.48633 C p_w = 3.19922 bar, VF = 0.999027, LF2 = 0.000973.
// Each equation basis reaches the ProcedurePH basis's answer (the free
// water starts pure, within its bounds, and Newton settles it there).
TEST_F(FlashVerdicts, TheFreeWatersPlaceAtAFixedEnthalpy) {
  const std::vector<std::string> c = {"TOLUENE", "WATER"};
  const phase_check::Mixture m(Names(c));
  auto spec = [&](const char* basis) {
    Spec s = Stream("Vapor-Liquid-FreeWater", c, {0.2, 0.8}, 0, 4, basis);
    s.fixes.front() = {"S.H", 0.0057191380067373575};
    s.frees = {"S.T"};
    return s;
  };
  const Solved ref = Solve(spec("ProcedurePH"));
  ASSERT_TRUE(ref.report.converged) << ref.report.Text();
  const double t = ref("S.T");
  EXPECT_NEAR(t, 135.48633, 1e-5);
  const double pw = m.Psat(1, t);
  EXPECT_NEAR(ref("S.VF"), 0.2 / (1 - pw / 4), 1e-6);
  EXPECT_NEAR(ref("S.PFLASH2W(1).LF2"), 1 - 0.2 / (1 - pw / 4), 1e-6);
  for (const char* basis : {"Equation", "SmoothEquation"}) {
    SCOPED_TRACE(basis);
    const Solved r = Solve(spec(basis));
    ASSERT_TRUE(r.report.converged) << r.report.Text();
    EXPECT_FALSE(r.Said("the first answer is kept"));
    EXPECT_NEAR(r("S.T"), t, 1e-6);
    for (const char* f : {"S.VF", "S.PFLASH2W(1).LF1", "S.PFLASH2W(1).LF2"})
      EXPECT_NEAR(r(f), ref(f), 1e-6) << f;
    EXPECT_NEAR(r("S.PFLASH2W(1).X2(\"WATER\")"), 1.0, 1e-6);
  }
}

// The same over other feeds and pressures: toluene/water with 0.1 % free
// water and the toluene all vapour, so y_w = (z_w - 0.001) / 0.999 and
// y_w P = p_w(T): t = 1730.63 / (8.07131 - log10(y_w P 760 / 1.01325)) -
// 233.426. The enthalpy is the procedure basis's at that T and P; with it
// fixed and T free each equation basis comes back to t and LF2 0.001 (each
// met H first with a liquid 1 of almost pure water, 0.005-0.03 K above).
TEST_F(FlashVerdicts, TheFreeWatersPlaceAtAFixedEnthalpyOverFeedsAndPressures) {
  const std::vector<std::string> c = {"TOLUENE", "WATER"};
  struct Case {
    double toluene, p;
  };
  for (const Case& k : {Case{0.1, 2}, Case{0.1, 4}, Case{0.2, 2}, Case{0.2, 8}}) {
    SCOPED_TRACE(testing::Message() << k.toluene << " toluene, " << k.p << " bar");
    const double yw = (1 - k.toluene - 0.001) / 0.999;
    const double t = 1730.63 / (8.07131 - std::log10(yw * k.p * 760 / 1.01325)) - 233.426;
    const Solved at =
        Solve(Stream("Vapor-Liquid-FreeWater", c, {k.toluene, 1 - k.toluene}, t, k.p, "Procedure"));
    ASSERT_TRUE(at.report.converged) << at.report.Text();
    EXPECT_NEAR(at("S.PFLASH2W(1).LF2"), 0.001, 1e-9);
    for (const char* basis : {"Equation", "SmoothEquation"}) {
      SCOPED_TRACE(basis);
      Spec s = Stream("Vapor-Liquid-FreeWater", c, {k.toluene, 1 - k.toluene}, 0, k.p, basis);
      s.fixes.front() = {"S.H", at("S.H")};
      s.frees = {"S.T"};
      const Solved r = Solve(s);
      ASSERT_TRUE(r.report.converged) << r.report.Text();
      EXPECT_NEAR(r("S.T"), t, 1e-6);
      EXPECT_NEAR(r("S.PFLASH2W(1).LF2"), 0.001, 1e-6);
      EXPECT_NEAR(r("S.PFLASH2W(1).LF1"), 0.0, 1e-9);
    }
  }
}

// With the enthalpy fixed two T's may meet it; the one the check keeps is
// the procedure basis's on every basis. n-Hexane/water/methanol
// 0.403378/0.220726/0.375896 at 2.87582 bar, H 0.000844785283145 GJ/kmol
// (the procedure basis's at 92.2117 C): the enthalpy start's split beside
// free water (90.42 C, free water 0.0105) meets H too but is unstable
// against an aqueous liquid (tangent-plane distance -0.41); its PT form,
// read by its routine's rule, meets H at 92.2117 C too, no free water,
// where a hexane-rich liquid could only take liquid 1's place, less deep
// (-0.065): the element starts again there and that answer, nearer to
// stable, stands.
TEST_F(FlashVerdicts, AFixedEnthalpyKeepsTheAnswerNearerToStable) {
  const std::vector<std::string> c = {"N-HEXANE", "WATER", "METHANOL"};
  const std::vector<double> z = {0.403378, 0.220726, 0.375896};
  auto spec = [&](const char* basis) {
    Spec s = Flash(PROPS_FLASH2WFactory, c, z, 0, 2.87582, basis, 0.000844785283145);
    s.frees = {"F.T"};
    if (std::string(basis) == "SmoothEquation") s.options.emplace_back("F.FLASHSMOOTHTOL", "1e-14");
    return s;
  };
  const Solved ref = Solve(spec("Procedure"));
  ASSERT_TRUE(ref.report.converged) << ref.report.Text();
  EXPECT_NEAR(ref("F.T"), 92.2117, 1e-4);
  EXPECT_EQ(ref("F.LF2"), 0.0);
  for (const char* basis : {"Equation", "SmoothEquation"}) {
    SCOPED_TRACE(basis);
    const Solved r = Solve(spec(basis));
    ASSERT_TRUE(r.report.converged) << r.report.Text();
    EXPECT_FALSE(r.Said("the first answer is kept"));
    EXPECT_TRUE(
        r.Said("at T 92.2117 C too, where a liquid that would take its liquid's place "
               "lies less deep"));
    EXPECT_NEAR(r("F.T"), ref("F.T"), 1e-6);
    for (const char* f : {"F.VF", "F.LF1", "F.LF2", "F.X1(\"WATER\")"})
      EXPECT_NEAR(r(f), ref(f), 1e-6) << f;
  }
}

// A liquid of mostly water in the organic liquid's place beside free water
// dissolves the free water. Acetone/benzene/n-pentane/methanol/water
// 0.029249/0.162451/0.290580/0.212446/0.305274 at 1.11234 bar, VFR 0.8132,
// T free: the start's organic liquid beside free water (59.18 C) is
// unstable against an aqueous liquid (tangent-plane distance -0.38); with
// it in liquid 1's place, taking the free water's amount, Newton reaches
// the ProcedurePV basis's state (68.13677 C, no free water: its factor,
// 1 - y_w / K2W, above 0), on rigorous and local properties alike (a local
// set's restart keeps the placed amounts, which hold VFR, as Newton moves
// T).
TEST_F(FlashVerdicts, AnAqueousLiquidInTheOrganicLiquidsPlaceDissolvesTheFreeWater) {
  const std::vector<std::string> c = {"ACETONE", "BENZENE", "N-PENTANE", "METHANOL", "WATER"};
  const std::vector<double> z = {0.029249, 0.162451, 0.290580, 0.212446, 0.305274};
  auto spec = [&](const char* basis, const char* mode) {
    Spec s = Flash(PROPS_FLASH2WFactory, c, z, 0, 1.11234, basis);
    s.options[1].second = mode;
    s.fixes.front() = {std::string(basis) == "ProcedurePV" ? "F.VF" : "F.VFR", 0.8132};
    s.frees = {"F.T"};
    if (std::string(basis) == "SmoothEquation") s.options.emplace_back("F.FLASHSMOOTHTOL", "1e-14");
    return s;
  };
  const Solved ref = Solve(spec("ProcedurePV", "Local"));
  ASSERT_TRUE(ref.report.converged) << ref.report.Text();
  EXPECT_NEAR(ref("F.T"), 68.13677, 1e-5);
  EXPECT_EQ(ref("F.LF2"), 0.0);
  struct Run {
    const char* basis;
    const char* mode;
  };
  for (const Run& k : {Run{"Equation", "Local"}, Run{"Equation", "Rigorous"},
                       Run{"Procedure", "Local"}, Run{"SmoothEquation", "Rigorous"}}) {
    SCOPED_TRACE(std::string(k.basis) + "/" + k.mode);
    const Solved r = Solve(spec(k.basis, k.mode));
    ASSERT_TRUE(r.report.converged) << r.report.Text();
    EXPECT_FALSE(r.Said("the first answer is kept"));
    EXPECT_NEAR(r("F.T"), ref("F.T"), 1e-6);
    for (const char* f : {"F.VF", "F.LF1", "F.LF2", "F.X1(\"WATER\")"})
      EXPECT_NEAR(r(f), ref(f), 1e-6) << f;
    EXPECT_GT(r("F.L2FACTOR"), 0.1);
  }
}

// A start value never switches the check off: the liquid over free water,
// benzene/water 0.07/0.93 at 18.3 C and 0.93 bar, started at an organic
// liquid of 60 % water and KLW 1 (the routine's output at another liquid).
// By hand: the organic liquid is saturated with water where x_w gamma_w(x)
// = 1 (the activity rule, a(T) = 5.835 x 298.15 / 291.45); substitution
// x_w = exp(-ln gamma_w) gives x_w = 0.0026168; LF1 = 0.07 / (1 - x_w) =
// 0.0701837. The same answer with or without the KLW start.
TEST_F(FlashVerdicts, AStartValueNeverSwitchesTheCheckOff) {
  const std::vector<std::string> c = {"BENZENE", "WATER"};
  const phase_check::Mixture m(Names(c));
  double xw = 0;
  for (int k = 0; k < 200; ++k) xw = std::exp(-m.LnGamma({1 - xw, xw}, 18.3)[1]);
  EXPECT_NEAR(xw, 0.0026168, 1e-7);
  for (bool klw : {false, true}) {
    SCOPED_TRACE(klw ? "with KLW" : "without KLW");
    Spec s = Flash(PROPS_LWEFactory, c, {0.07, 0.93}, 18.3, 0.93, "Equation");
    s.starts = {{"F.X1(\"BENZENE\")", 0.4}, {"F.X1(\"WATER\")", 0.6}, {"F.X2(\"BENZENE\")", 0.15},
                {"F.X2(\"WATER\")", 0.85},  {"F.LF1", 0.7},           {"F.LF2", 0.8}};
    if (klw) s.starts.emplace_back("F.KLW", 1.0);
    const Solved r = Solve(s);
    ASSERT_TRUE(r.report.converged) << r.report.Text();
    EXPECT_NEAR(r("F.X1(\"WATER\")"), xw, 1e-7);
    EXPECT_NEAR(r("F.LF1"), 0.07 / (1 - xw), 1e-7);
  }
}

// A Vapor-Liquid-Liquid stream whose element tells its liquids apart by
// key components (KEYCOMPS BENZENE: liquid 2 the richer in benzene), as
// tests/properties/flash3_key_components.solve works them by hand:
// benzene/toluene/water 0.3/0.3/0.4 at 60 C and 0.5 bar, VF 0.592445,
// LF2 0.244054 (the organic liquid), LF1 0.163502, X2("BENZENE")
// 0.347852. The stream's own X1 and X2 follow the element's rule, never
// the density's.
TEST_F(FlashVerdicts, AStreamsElementKeepsItsOwnLiquidRule) {
  const std::vector<std::string> c = {"BENZENE", "TOLUENE", "WATER"};
  for (const char* basis : {"Equation", "Procedure"}) {
    SCOPED_TRACE(basis);
    Spec s = Stream("Vapor-Liquid-Liquid", c, {0.3, 0.3, 0.4}, 60, 0.5, basis);
    s.late = {{"S.PFLASH3(1).LIQIDMETHOD", "Key components"}, {"S.PFLASH3(1).KEYCOMPS", "BENZENE"}};
    const Solved r = Solve(s);
    ASSERT_TRUE(r.report.converged) << r.report.Text();
    for (const char* owner : {"S.", "S.PFLASH3(1)."}) {
      EXPECT_NEAR(r(std::string(owner) + "VF"), 0.592445, 1e-6) << owner;
      EXPECT_NEAR(r(std::string(owner) + "LF2"), 0.244054, 1e-6) << owner;
      EXPECT_NEAR(r(std::string(owner) + "LF1"), 0.163502, 1e-6) << owner;
      EXPECT_NEAR(r(std::string(owner) + "X2(\"BENZENE\")"), 0.347852, 1e-6) << owner;
    }
  }
}

// Two coupled elements: a material stream's flash element and the
// stream itself, whose phases are the element's copies through equations
// (each an element the check tests), so that a restart of either moves the
// other. n-pentane/ethanol/water 0.3/0.3/0.4 on Vapor-Liquid-FreeWater:
// at 50 C and 1 bar the first answer is unstable against a liquid of
// ethanol and water in the organic liquid's place (restarted); at 75 C
// and 3 bar that liquid in its place would leave the organic liquid to
// form beside it, so the first answer stands, tested again after the
// trial moved both. Either way both end at the procedure basis's answer,
// with the same labels.
TEST_F(FlashVerdicts, CoupledElementsAreCheckedAfterEveryRound) {
  const std::vector<std::string> c = {"N-PENTANE", "ETHANOL", "WATER"};
  const std::vector<double> z = {0.3, 0.3, 0.4};
  for (const auto& [t, p] : {std::pair<double, double>{50, 1}, {75, 3}}) {
    SCOPED_TRACE(testing::Message() << t << " C, " << p << " bar");
    const Solved ref = Solve(Stream("Vapor-Liquid-FreeWater", c, z, t, p, "Procedure"));
    ASSERT_TRUE(ref.report.converged) << ref.report.Text();
    const auto want = PhasesOf(ref, "S", kVapourLiquidFreeWater, c);
    const Solved r = Solve(Stream("Vapor-Liquid-FreeWater", c, z, t, p, "Equation"));
    ASSERT_TRUE(r.report.converged) << r.report.Text();
    EXPECT_TRUE(r.Said("started again with it"));
    for (const char* owner : {"S", "S.PFLASH2W(1)"}) {
      const auto got = PhasesOf(r, owner, kVapourLiquidFreeWater, c);
      EXPECT_LT(phase_check::Difference(got, want), 1e-6) << owner << phase_check::Describe(got);
    }
  }
}

// A grid over states, starts and forms: the free-water flash of
// propane/n-butane/n-pentane/benzene/water 0.02/0.02/0.03/0.03/0.9 at 10
// bar, 80-130 C, and n-heptane/water 0.1/0.9 at 5 bar, 120-140 C, on the
// equation basis: each state from the ordinary start, from the answer of
// the state below it (its phase fractions and compositions as start
// values) and in the PH form at the H of the ordinary start's answer. No
// run is called converged with an answer the independent check rejects,
// and the converged runs of one state agree (1e-6; the PH form's T to
// 1e-5). Sampled: every third state.
TEST_F(FlashVerdicts, NoTwoConvergedRunsOfOneStateDisagree) {
  struct Grid {
    std::vector<std::string> c;
    std::vector<double> z;
    double p, from, to, step;
  };
  const Grid grids[] = {
      {{"PROPANE", "N-BUTANE", "N-PENTANE", "BENZENE", "WATER"},
       {0.02, 0.02, 0.03, 0.03, 0.9},
       10,
       80,
       130,
       5},
      {{"N-HEPTANE", "WATER"}, {0.1, 0.9}, 5, 120, 140, 2.5},
  };
  int runs = 0, unconverged = 0, k = 0;
  std::vector<std::string> failures;
  for (const Grid& g : grids) {
    const phase_check::Mixture m(Names(g.c));
    Values below;
    for (double t = g.from; t <= g.to + 1e-9; t += g.step) {
      if (qztest::Sampled() && k++ % 3 != 0) continue;
      const std::string where = g.c.front() + "... " + std::to_string(t) + " C: ";
      const Solved first = Solve(Flash(PROPS_FLASH2WFactory, g.c, g.z, t, g.p, "Equation"));
      ++runs;
      if (!first.report.converged) {
        ++unconverged;
        continue;
      }
      const auto want = PhasesOf(first, "F", kVapourLiquidFreeWater, g.c);
      const std::string check = phase_check::Check(m, {true, 1, true}, t, g.p, g.z, want);
      if (!check.empty()) failures.push_back(where + "ordinary start: " + check);
      std::vector<std::pair<std::string, Solved>> others;
      if (!below.empty()) {
        Spec s = Flash(PROPS_FLASH2WFactory, g.c, g.z, t, g.p, "Equation");
        s.starts = below;
        others.emplace_back("the state below's answer", Solve(s));
      }
      others.emplace_back("the PH form", Solve(Flash(PROPS_FLASH2WFactory, g.c, g.z, 0, g.p,
                                                     "Equation", first("F.H"))));
      for (const auto& [start, r] : others) {
        ++runs;
        if (!r.report.converged) {
          ++unconverged;
          continue;
        }
        const auto got = PhasesOf(r, "F", kVapourLiquidFreeWater, g.c);
        const double d = phase_check::Difference(got, want);
        if (d > 1e-6 || std::fabs(r("F.T") - t) > 1e-5)
          failures.push_back(where + start + ": differs by " + std::to_string(d) + ", T " +
                             std::to_string(r("F.T")) + phase_check::Describe(got) + " against" +
                             phase_check::Describe(want));
        const std::string c = phase_check::Check(m, {true, 1, true}, r("F.T"), g.p, g.z, got);
        if (!c.empty()) failures.push_back(where + start + ": " + c);
      }
      below.clear();
      for (const PhasePath& p : kVapourLiquidFreeWater) {
        below.emplace_back(std::string("F.") + p.fraction, first(std::string("F.") + p.fraction));
        for (const std::string& name : g.c) {
          const std::string x = std::string("F.") + p.composition + "(\"" + name + "\")";
          below.emplace_back(x, first(x));
        }
      }
    }
  }
  // Known failures, each with its reason: a row that no longer fails is
  // removed.
  struct Known {
    const char* run;
    const char* reason;
  };
  // (None now: the PH form at 125 C that ended at a liquid 1 of 99.8 %
  // water solves from the ordinary start where Newton from the moved
  // liquid fails.)
  const std::vector<Known> known = {};
  std::vector<char> seen(std::size(known), 0);
  for (const std::string& f : failures) {
    bool isKnown = false;
    for (std::size_t k = 0; k < std::size(known); ++k)
      if (f.rfind(known[k].run, 0) == 0) {
        isKnown = true;
        seen[k] = 1;
      }
    if (!isKnown) ADD_FAILURE() << f;
  }
  for (std::size_t k = 0; k < std::size(known); ++k)
    if (!seen[k] && !qztest::Sampled())
      ADD_FAILURE() << "known failure no longer fails, remove its row: " << known[k].run;
  std::printf("%d runs, %d unconverged\n", runs, unconverged);
}

}  // namespace
}  // namespace flash_verdicts_test
