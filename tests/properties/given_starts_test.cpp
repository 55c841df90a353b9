// Starts a user or a flowsheet gives: a flash solved from another state's
// answer (every unknown given, across a phase boundary), a kept system
// solved again after its temperature moved, the PH form on every basis,
// and start values the equations fix at the first step. Each must give
// the answer the same problem gives from no start (or, for the PH form,
// the procedure basis's), to 1e-6 in every phase fraction.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "common/generic_problem.h"
#include "common/sampling.h"
#include "zebexp/log.h"
#include "zebexp/problem.h"
#include "zebexp/solver.h"

extern "C" QZ_ModelType* PROPS_FLASH2WFactory();
extern "C" QZ_ModelType* PROPS_FLASH3Factory();
extern "C" QZ_ModelType* PROPS_LLEFactory();
extern "C" QZ_ModelType* MATERIALSTREAMFactory();

namespace given_starts_test {
namespace {

using Values = std::vector<std::pair<std::string, double>>;
using Texts = std::vector<std::pair<std::string, std::string>>;

// One problem: an instance of a type, its components, settings, fixed
// values and the user's start values (paths within the instance).
struct Statements {
  QZ_ModelType* (*factory)();
  std::vector<std::string> components;
  Texts sets;
  Values fixes;
  Values starts;
};

struct Answer {
  bool converged = false;
  std::string message;
  std::vector<std::string> restarted;
  std::map<std::string, double> values;  // every variable not fixed, by path
  double at(const std::string& path) const {
    const auto found = values.find(path);
    return found == values.end() ? std::nan("") : found->second;
  }
};

class Sheet {
 public:
  explicit Sheet(const Statements& st) : m_problem(qztest::GenericFlag, qztest::GenericList) {
    zebexp::CallLog::Get().SetEnabled(false);
    std::string why;
    m_ok =
        m_problem.Add("F", st.factory(), &why) && m_problem.SetComponents("F", st.components, &why);
    for (const auto& [path, text] : st.sets)
      m_ok = m_ok && m_problem.Set(("F." + path).c_str(), text.c_str(), &why);
    m_ok = m_ok && m_problem.Build(&why);
    for (const auto& [path, v] : st.fixes) m_ok = m_ok && m_problem.Fix(("F." + path).c_str(), v);
    for (const auto& [path, v] : st.starts)
      m_ok = m_ok && m_problem.SetValue(("F." + path).c_str(), v);
    EXPECT_TRUE(m_ok) << why;
  }
  zebexp::Problem& problem() { return m_problem; }
  // A solve, with the initialisation step where `initialise` (as qzhost
  // solve), else from the values the variables hold (the kept system).
  Answer Solve(bool initialise = true) {
    Answer a;
    if (!m_ok) return a;
    zebexp::SolveOptions options;
    options.initialise = initialise;
    options.restarted = [&a](const std::string& line) { a.restarted.push_back(line); };
    const zebexp::SolveReport report = zebexp::Solve(m_problem, options);
    a.converged = report.converged;
    a.message = report.message;
    for (QZ_Variable* v : m_problem.Variables())
      if (v->CurrentSpec() != QZ_SPEC_FIXED)
        a.values[m_problem.PathOf(v)] = v->CurrentValue().Real();
    return a;
  }

 private:
  zebexp::Problem m_problem;
  bool m_ok = false;
};

// The largest difference of the phase fractions `fractions` (paths).
double Apart(const Answer& a, const Answer& b, const std::vector<std::string>& fractions) {
  double d = 0.0;
  for (const std::string& f : fractions) d = std::max(d, std::fabs(a.at(f) - b.at(f)));
  return std::isnan(d) ? 1.0 : d;
}

// Benzene/toluene/water 30/30/60 kmol/hr at 1 bar, three phases allowed:
// two liquids at 60 and 70 C, a vapour beside them at 77 and 79 C, the free
// water gone at 80 C, all vapour at 82 and 87 C (the routines' README: the
// water's vapour pressure reaches its 0.5 share of 1 bar near 81 C).
Statements Stream(double t) {
  return {MATERIALSTREAMFactory,
          {"BENZENE", "TOLUENE", "WATER"},
          {{"VALIDPHASES", "Vapor-Liquid-Liquid"}},
          {{"FR", 120.0},
           {"FCR(\"BENZENE\")", 30.0},
           {"FCR(\"TOLUENE\")", 30.0},
           {"FCR(\"WATER\")", 60.0},
           {"T", t},
           {"P", 1.0}},
          {}};
}
const std::vector<std::string> kStreamFractions = {"F.PFLASH3(1).VF", "F.PFLASH3(1).LF1",
                                                   "F.PFLASH3(1).LF2"};
const double kTemperatures[] = {60, 70, 77, 79, 80, 82, 87};

// Each temperature solved from each other's answer (every unknown given,
// as a user pastes the last run's values): the fresh answer, where Newton
// from the given values fails by way of the ordinary start, said so.
TEST(GivenStarts, AnotherStatesAnswerGivesTheFreshAnswer) {
  std::map<double, Answer> fresh;
  for (double t : kTemperatures) {
    fresh[t] = Sheet(Stream(t)).Solve();
    ASSERT_TRUE(fresh[t].converged) << t << " C: " << fresh[t].message;
  }
  int pair = 0, restarted = 0;
  for (double from : kTemperatures)
    for (double to : kTemperatures) {
      if (from == to || (qztest::Sampled() && pair++ % 3 != 0)) continue;
      Statements st = Stream(to);
      for (const auto& [path, v] : fresh[from].values)
        if (path.rfind("F.", 0) == 0 && path != "F.T") st.starts.emplace_back(path.substr(2), v);
      const Answer a = Sheet(st).Solve();
      const std::string where = std::to_string(from) + " C to " + std::to_string(to) + " C";
      ASSERT_TRUE(a.converged) << where << ": " << a.message;
      EXPECT_LE(Apart(a, fresh[to], kStreamFractions), 1e-6) << where;
      for (const std::string& line : a.restarted)
        if (line.find("solved again from the ordinary start") != std::string::npos) ++restarted;
    }
  // Some moves across a boundary need the ordinary start, and say so.
  EXPECT_GT(restarted, 0);
}

// The kept system (a flowsheet solved again after its values change, no
// initialisation): its temperature across the boundaries and back, each
// solution the fresh one.
TEST(GivenStarts, AKeptSystemCrossesBoundariesAndBack) {
  std::map<double, Answer> fresh;
  for (double t : kTemperatures) fresh[t] = Sheet(Stream(t)).Solve();
  Sheet sheet(Stream(79));
  ASSERT_TRUE(sheet.Solve().converged);
  for (double t : {80.0, 79.0, 60.0, 87.0, 77.0, 82.0, 70.0, 79.0}) {
    ASSERT_TRUE(sheet.problem().Fix("F.T", t));
    const Answer a = sheet.Solve(false);
    ASSERT_TRUE(a.converged) << t << " C: " << a.message;
    EXPECT_LE(Apart(a, fresh[t], kStreamFractions), 1e-6) << t << " C";
  }
}

// The PH form: T free, the enthalpy fixed at the procedure basis's answer.
// The equation bases start T from that enthalpy and reach the procedure
// basis's state from no start and from a user's T 10 K off; the smoothed
// basis at FLASHSMOOTHTOL 1e-14.
TEST(GivenStarts, ThePhFormGivesTheProcedureBasissAnswerOnEveryBasis) {
  struct Case {
    const char* what;
    QZ_ModelType* (*factory)();
    std::vector<std::string> components;
    Values fixes;
    std::vector<std::string> fractions;
  };
  const Case cases[] = {
      {"PROPS_FLASH3 n-hexane/water 0.3/0.7, 10 bar",
       PROPS_FLASH3Factory,
       {"N-HEXANE", "WATER"},
       {{"H", -0.02516156974409188}, {"P", 10}, {"Z(\"N-HEXANE\")", 0.3}, {"Z(\"WATER\")", 0.7}},
       {"F.VF", "F.LF1", "F.LF2"}},
      {"PROPS_FLASH2W n-heptane/water 0.5/0.5, 10 bar",
       PROPS_FLASH2WFactory,
       {"N-HEPTANE", "WATER"},
       {{"H", -0.017012878624147573}, {"P", 10}, {"Z(\"N-HEPTANE\")", 0.5}, {"Z(\"WATER\")", 0.5}},
       {"F.VF", "F.LF1", "F.LF2"}},
  };
  for (const Case& c : cases) {
    Texts options = {{"LLSTABILITYCHECK", "On"}, {"FLASHBASIS", "ProcedurePH"}};
    if (c.factory == PROPS_FLASH2WFactory) options.erase(options.begin());
    const Answer procedure = Sheet({c.factory, c.components, options, c.fixes, {}}).Solve();
    ASSERT_TRUE(procedure.converged) << c.what << ": " << procedure.message;
    for (const char* basis : {"Equation", "SmoothEquation"})
      for (const char* mode : {"Rigorous", "Local"})
        for (const bool given : {false, true}) {
          Texts sets = options;
          sets.back().second = basis;
          sets.emplace_back("PROPMODE", mode);
          sets.emplace_back("FLASHSMOOTHTOL", "1e-14");
          Values starts;
          if (given) starts.emplace_back("T", procedure.at("F.T") + 10.0);
          const Answer a = Sheet({c.factory, c.components, sets, c.fixes, starts}).Solve();
          const std::string where =
              std::string(c.what) + ", " + basis + "/" + mode + (given ? ", T given 10 K off" : "");
          ASSERT_TRUE(a.converged) << where << ": " << a.message;
          EXPECT_NEAR(a.at("F.T"), procedure.at("F.T"), 1e-6) << where;
          EXPECT_LE(Apart(a, procedure, c.fractions), 1e-6) << where;
        }
  }
}

// The PV form: T free, the vapour fraction fixed (VFR; ProcedurePV's VF),
// T started by the condition search alone, against points derived by hand
// from the routines' README (Antoine in bar, 1.01325 / 760 10^(A - B /
// (t + C)); the activity rule's van Laar form).
// - n-Hexane/water 0.3/0.7 at 10 bar, VFR 1: the first drop is water
//   (x_w 0.99996, gamma_w 1), so y_w P = p_w(T): p_w = 7 bar, and water's
//   constants (8.07131, 1730.63, 233.426) give t = 1730.63 / (8.07131 -
//   log10(7 760 / 1.01325)) - 233.426 = 164.318 C (the drop's hexane
//   raises it by 0.002 K). The smoothed basis at its FLASHSMOOTHTOL 1e-6
//   holds LF1 L1FACTOR = tol / 4 and VFR = VF - VFACTOR + 1000 L1FACTOR
//   L2FACTOR, so LF1 = sqrt(250 L2FACTOR tol), 0.0141-0.0150 for the
//   absent hexane liquid's L2FACTOR 0.8-0.9: y_w = (0.7 - LF1) / (1 -
//   LF1) puts p_w at 6.955-6.957 bar, t 164.058-164.073 C.
// - Propane/n-butane/n-pentane/benzene/water 0.2/0.2/0.3/0.27/0.03 at 10
//   bar, VFR 0: the feed's water exceeds what the organic liquid
//   dissolves, so the bubble stands over two liquids, water nearly pure
//   and the organic liquid with x_w gamma_w = 1 (x_w 0.00226 at 79.556 C,
//   its organics z_o / 0.97 (1 - x_w): 0.2057, 0.2057, 0.3086, 0.2777,
//   gamma_o 1.001, benzene's 0.998). At 79.556 C the vapour pressures are
//   29.65, 9.853, 3.644, 0.9964 and 0.4642 bar, the partial pressures
//   6.105 + 2.029 + 1.126 + 0.276 + 0.464 = 10.000 bar: t = 79.556 C
//   (water's dissolved hydrocarbons move it by under 0.001 K). One liquid
//   without free water would boil at 63.4 C; the smoothed basis at its
//   default tolerance stands 0.005 K above.
// - The free-water flash of n-hexane/toluene/water 0.3/0.2/0.5 at 1 bar,
//   VFR 1: free water is pure water, so its first drop forms where y_w P =
//   p_w(T), p_w = 0.5 bar: t = 1730.63 / (8.07131 - log10(0.5 760 /
//   1.01325)) - 233.426 = 81.392 C. The organic liquid is short of forming
//   there: hexane's p_sat 1.483 bar and toluene's 0.4073 bar (constants
//   6.87601, 1171.17, 224.41 and 6.95464, 1344.8, 219.482) put its
//   fractions at 0.3 / 1.483 + 0.2 / 0.4073 = 0.693 and its water's near
//   0.0045, L1FACTOR about 0.30. (A liquid 1 of 99.98 % water, whose
//   relation would have it form 0.005 K higher, is free water by the
//   free-water rule, not the organic liquid.) The smoothed basis at its
//   default tolerance holds the free water at LF2 = sqrt(250 L1FACTOR tol)
//   = 0.0087, y_w = (0.5 - LF2) / (1 - LF2) = 0.4956, p_w 0.4956 bar: t
//   81.174 C.
// - The free-water flash of propane/n-butane/n-pentane/benzene/water
//   0.02/0.02/0.03/0.03/0.9 at 10 bar, VFR 1: here the organics are light
//   and few, and liquid 1's relations hold one drop only, water carrying
//   their traces (no organic liquid settles at any T from 100 C up), so the
//   first drop is that one, not pure free water. In water (x_w -> 1,
//   gamma_w 1) the activity rule gives ln gamma_o = q_o a_o 298.15 K / T:
//   at 174.56 C gamma 181.1 for benzene (5.835, 1.338) and 2214 for the
//   light ones (n-pentane's 7.711, 1.5); with p_sat 9.276, 23.07, 46.71 and
//   107.2 bar (constants 6.90565, 1211.033, 220.790; 6.87632, 1075.78,
//   233.205; 6.80896, 935.86, 238.73; 6.82973, 813.20, 248.00) the drop's
//   organics x_o = y_o P / (gamma_o p_o) sum to 1.786e-4 + 5.87e-6 +
//   1.93e-6 + 8.4e-7 = 1.872e-4, so the drop forms where p_w = y_w P /
//   (1 - 1.872e-4) = 9.00169 bar: t = 174.5597 C. (Pure water would form
//   at p_w = 9 bar, 174.5518 C; there the drop's fractions sum to 1.00019,
//   so no state has liquid 1 absent and the free water incipient.) The
//   smoothed basis holds LF1 L1FACTOR = LF2 L2FACTOR = tol / 4 = 2.5e-7
//   and 1000 L1FACTOR L2FACTOR = 1 - VF + VFACTOR = LF1 + LF2 + 2.5e-7,
//   with L1FACTOR = L2FACTOR - 1.872e-4 (the drop's organics): L2FACTOR
//   8.947e-4, LF1 3.534e-4, LF2 2.794e-4, VF 0.999367, y_w = (0.9 - LF1 -
//   LF2) / VF = 0.899937, p_w = y_w P / (1 - L2FACTOR) = 9.00743 bar: t
//   174.5863 C.
// Every basis and property mode converges there; Equation, Procedure and
// ProcedurePV agree to 1e-6 K. A sampled run (common/sampling.h) takes
// Equation and Procedure on rigorous properties only.
TEST(GivenStarts, ThePvFormGivesTheHandDerivedPointsOnEveryBasis) {
  struct Case {
    const char* what;
    QZ_ModelType* (*factory)();
    std::vector<std::string> components;
    Values fixes;  // with VFR, P and the feed
    double expected, within, smoothed, smoothedWithin;
  };
  const Case cases[] = {
      {"n-hexane/water 0.3/0.7, 10 bar, dew point",
       PROPS_FLASH3Factory,
       {"N-HEXANE", "WATER"},
       {{"VFR", 1.0}, {"P", 10}, {"Z(\"N-HEXANE\")", 0.3}, {"Z(\"WATER\")", 0.7}},
       164.318,
       0.005,
       164.0655,
       0.0085},
      {"five members with water, 10 bar, three-phase bubble point",
       PROPS_FLASH3Factory,
       {"PROPANE", "N-BUTANE", "N-PENTANE", "BENZENE", "WATER"},
       {{"VFR", 0.0},
        {"P", 10},
        {"Z(\"PROPANE\")", 0.2},
        {"Z(\"N-BUTANE\")", 0.2},
        {"Z(\"N-PENTANE\")", 0.3},
        {"Z(\"BENZENE\")", 0.27},
        {"Z(\"WATER\")", 0.03}},
       79.556,
       0.003,
       79.561,
       0.003},
      {"free water: n-hexane/toluene/water 0.3/0.2/0.5, 1 bar, dew point",
       PROPS_FLASH2WFactory,
       {"N-HEXANE", "TOLUENE", "WATER"},
       {{"VFR", 1.0},
        {"P", 1},
        {"Z(\"N-HEXANE\")", 0.3},
        {"Z(\"TOLUENE\")", 0.2},
        {"Z(\"WATER\")", 0.5}},
       81.392,
       0.001,
       81.174,
       0.01},
      {"free water: a drop of water with the organics' traces, 10 bar, dew point",
       PROPS_FLASH2WFactory,
       {"PROPANE", "N-BUTANE", "N-PENTANE", "BENZENE", "WATER"},
       {{"VFR", 1.0},
        {"P", 10},
        {"Z(\"PROPANE\")", 0.02},
        {"Z(\"N-BUTANE\")", 0.02},
        {"Z(\"N-PENTANE\")", 0.03},
        {"Z(\"BENZENE\")", 0.03},
        {"Z(\"WATER\")", 0.9}},
       174.5597,
       0.0002,
       174.5863,
       0.0005},
  };
  for (const Case& c : cases) {
    Values pv = c.fixes;
    pv.front().first = "VF";
    const Answer reference = Sheet({c.factory,
                                    c.components,
                                    {{"FLASHBASIS", "ProcedurePV"}, {"POLYMERPROP", "No"}},
                                    pv,
                                    {}})
                                 .Solve();
    ASSERT_TRUE(reference.converged) << c.what << ", ProcedurePV: " << reference.message;
    EXPECT_NEAR(reference.at("F.T"), c.expected, c.within) << c.what << ", ProcedurePV";
    for (const char* basis : {"Equation", "SmoothEquation", "Procedure"})
      for (const char* mode : {"Rigorous", "Local"}) {
        if (qztest::Sampled() &&
            (std::string(mode) == "Local" || std::string(basis) == "SmoothEquation"))
          continue;
        const Answer a = Sheet({c.factory,
                                c.components,
                                {{"FLASHBASIS", basis}, {"PROPMODE", mode}, {"POLYMERPROP", "No"}},
                                c.fixes,
                                {}})
                             .Solve();
        const std::string where = std::string(c.what) + ", " + basis + "/" + mode;
        ASSERT_TRUE(a.converged) << where << ": " << a.message;
        if (std::string(basis) == "SmoothEquation") {
          EXPECT_NEAR(a.at("F.T"), c.smoothed, c.smoothedWithin) << where;
        } else {
          EXPECT_NEAR(a.at("F.T"), reference.at("F.T"), 1e-6) << where;
          EXPECT_LE(Apart(a, reference, {"F.VF", "F.LF1", "F.LF2"}), 1e-6) << where;
        }
      }
  }
}

// The free-water forms' PV form where the free water does not stand at
// the state asked for, so the start splits the vapour and the organic
// liquid alone, the free water incipient: n-hexane/toluene/water
// 0.45/0.45/0.1 at 20 bar, whose dew point (235 C) lies above water's
// boiling point there (212 C: free water cannot form, K2W 1.59); and
// n-pentane/ethanol/water 0.3/0.3/0.4, whose liquid 1 is aqueous (ethanol
// dissolves the water: beside free water it would take more than half
// water), at 1, 5 and 20 bar; and a stream of five members at 20 bar on
// local properties, whose own phase densities start from its element's.
// Each converges on every basis and mode to the T of ProcedurePV (VF
// fixed), which searches T with the routine alone, to 1e-6 K, with its
// phase fractions to 1e-6; the smoothed basis at FLASHSMOOTHTOL 1e-14 to
// 1e-4 K and 1e-5 (at a dew point its VFR row holds a liquid's fraction
// near sqrt(250 L2FACTOR tol), 1.5e-6). A sampled run (common/sampling.h)
// takes Equation on both modes.
TEST(GivenStarts, TheFreeWaterPvFormConvergesWhereTheFreeWaterIsAbsent) {
  struct Case {
    const char* what;
    bool stream;
    std::vector<std::string> components;
    std::vector<double> z;
    double p, vfr;
  };
  const std::vector<std::string> pentane = {"N-PENTANE", "ETHANOL", "WATER"};
  const Case cases[] = {
      {"n-hexane/toluene/water 0.45/0.45/0.1, 20 bar, dew point",
       false,
       {"N-HEXANE", "TOLUENE", "WATER"},
       {0.45, 0.45, 0.1},
       20,
       1.0},
      {"n-pentane/ethanol/water, 1 bar, dew point", false, pentane, {0.3, 0.3, 0.4}, 1, 1.0},
      {"n-pentane/ethanol/water, 1 bar, half boiled", false, pentane, {0.3, 0.3, 0.4}, 1, 0.5},
      {"n-pentane/ethanol/water, 5 bar, half boiled", false, pentane, {0.3, 0.3, 0.4}, 5, 0.5},
      {"n-pentane/ethanol/water, 20 bar, half boiled", false, pentane, {0.3, 0.3, 0.4}, 20, 0.5},
      {"a stream of five members, 20 bar, half boiled",
       true,
       {"PROPANE", "N-BUTANE", "N-PENTANE", "BENZENE", "WATER"},
       {0.2, 0.2, 0.3, 0.27, 0.03},
       20,
       0.5},
  };
  for (const Case& c : cases) {
    auto statements = [&](const char* basis, const char* mode) {
      Statements st{
          c.stream ? MATERIALSTREAMFactory : PROPS_FLASH2WFactory, c.components, {}, {}, {}};
      if (c.stream) {
        st.sets.emplace_back("VALIDPHASES", "Vapor-Liquid-FreeWater");
      } else {
        st.sets.emplace_back("FLASHBASIS", basis);
        st.sets.emplace_back("PROPMODE", mode);
        st.sets.emplace_back("FLASHSMOOTHTOL", "1e-14");
        st.sets.emplace_back("POLYMERPROP", "No");
      }
      const bool pv = std::string(basis) == "ProcedurePV";
      st.fixes.emplace_back(pv ? "VF" : "VFR", c.vfr);
      st.fixes.emplace_back("P", c.p);
      for (std::size_t i = 0; i < c.z.size(); ++i)
        st.fixes.emplace_back((c.stream ? "FCR(\"" : "Z(\"") + c.components[i] + "\")",
                              c.stream ? 100 * c.z[i] : c.z[i]);
      if (c.stream) st.fixes.emplace_back("FR", 100);
      return st;
    };
    // A stream's element takes its basis and mode from the globals, and
    // the stream's T is fixed until freed: VFR takes its place.
    auto solve = [&](const char* basis, const char* mode) {
      Sheet sheet(statements(basis, mode));
      if (c.stream) {
        std::string why;
        EXPECT_TRUE(sheet.problem().SetGlobal("GLOBALFLASHBASIS", basis, &why) &&
                    sheet.problem().SetGlobal("GLOBALPROPMODE", mode, &why) &&
                    sheet.problem().SetGlobal("GLOBALFLASHSMOOTHTOL", "1e-14", &why) &&
                    sheet.problem().Free("F.T", &why))
            << why;
      }
      return sheet.Solve();
    };
    const std::vector<std::string> fractions = {"F.VF", "F.LF1", "F.LF2"};
    const Answer reference = solve("ProcedurePV", "Rigorous");
    ASSERT_TRUE(reference.converged) << c.what << ", ProcedurePV: " << reference.message;
    for (const char* basis : {"Equation", "SmoothEquation"})
      for (const char* mode : {"Rigorous", "Local"}) {
        if (qztest::Sampled() && std::string(basis) == "SmoothEquation") continue;
        const Answer a = solve(basis, mode);
        const std::string where = std::string(c.what) + ", " + basis + "/" + mode;
        ASSERT_TRUE(a.converged) << where << ": " << a.message;
        const bool smoothed = std::string(basis) == "SmoothEquation";
        EXPECT_NEAR(a.at("F.T"), reference.at("F.T"), smoothed ? 1e-4 : 1e-6) << where;
        EXPECT_LE(Apart(a, reference, fractions), smoothed ? 1e-5 : 1e-6) << where;
      }
  }
}

// Start values that should not matter: each problem with the value gives
// the answer it gives without.
TEST(GivenStarts, ValuesTheEquationsFixAtTheFirstStepDoNotDerailTheSolve) {
  struct Case {
    const char* what;
    Statements st;
    Values given;
    std::vector<std::string> fractions;
  };
  const Statements lle = {PROPS_LLEFactory,
                          {"N-PENTANE", "ETHANOL", "WATER"},
                          {{"KLLSPEC", "Property method"},
                           {"LLSTABILITYCHECK", "On"},
                           {"FLASHBASIS", "Equation"},
                           {"PROPMODE", "Local"}},
                          {{"T", 180.61704},
                           {"P", 20},
                           {"Z(\"N-PENTANE\")", 0.35},
                           {"Z(\"ETHANOL\")", 0.6},
                           {"Z(\"WATER\")", 0.05}},
                          {}};
  const Statements flash2w = {
      PROPS_FLASH2WFactory,
      {"N-HEXANE", "WATER"},
      {{"FLASHBASIS", "Equation"}, {"PROPMODE", "Local"}},
      {{"T", 173.15162}, {"P", 20}, {"Z(\"N-HEXANE\")", 0.97}, {"Z(\"WATER\")", 0.03}},
      {}};
  const Statements stream = {MATERIALSTREAMFactory,
                             {"N-HEXANE", "WATER"},
                             {{"VALIDPHASES", "Vapor-Liquid-FreeWater"}},
                             {{"FR", 100.0},
                              {"FCR(\"N-HEXANE\")", 97.0},
                              {"FCR(\"WATER\")", 3.0},
                              {"T", 173.15162},
                              {"P", 20}},
                             {}};
  const std::vector<std::string> liquids = {"F.LF1", "F.LF2"};
  const std::vector<std::string> three = {"F.VF", "F.LF1", "F.LF2"};
  const Case cases[] = {
      {"an LLE's K of water", lle, {{"K(\"WATER\")", 7.838572606904729}}, liquids},
      {"an LLE's parameter set", lle, {{"DSID", 1.0}}, liquids},
      {"a free-water flash's VF", flash2w, {{"VF", 0.056574397497304627}}, three},
      {"a stream's element at another P than the stream's",
       stream,
       {{"PFLASH2W(1).P", 16.0}},
       {"F.PFLASH2W(1).VF", "F.PFLASH2W(1).LF1", "F.PFLASH2W(1).LF2"}},
  };
  for (const Case& c : cases) {
    const Answer none = Sheet(c.st).Solve();
    ASSERT_TRUE(none.converged) << c.what << ", no start: " << none.message;
    Statements st = c.st;
    st.starts = c.given;
    const Answer a = Sheet(st).Solve();
    ASSERT_TRUE(a.converged) << c.what << ": " << a.message;
    EXPECT_LE(Apart(a, none, c.fractions), 1e-6) << c.what;
  }
}

// Where the user's start fails, the ordinary start is the one a problem
// without those values has: every unknown of the element back where its
// model put it (phase compositions 1/n, not the types' 0.5), so that it
// converges where the problem without the values does. n-Pentane/ethanol/
// water 0.3/0.3/0.4, 50 C, 1 bar, ProcedureTV: vapour and one liquid,
// VF 0.370541331 (derived by hand in phase_check_test.cpp); the start at
// the unstable free-water split (VF 0.16, LF1 0.48, LF2 0.36) fails.
TEST(GivenStarts, TheOrdinaryStartAfterAFailedOneIsTheStartWithoutValues) {
  Statements st = {PROPS_FLASH2WFactory,
                   {"N-PENTANE", "ETHANOL", "WATER"},
                   {{"FLASHBASIS", "ProcedureTV"}, {"PROPMODE", "Rigorous"}},
                   {{"T", 50.0},
                    {"P", 1.0},
                    {"Z(\"N-PENTANE\")", 0.3},
                    {"Z(\"ETHANOL\")", 0.3},
                    {"Z(\"WATER\")", 0.4}},
                   {}};
  const Answer none = Sheet(st).Solve();
  ASSERT_TRUE(none.converged) << none.message;
  EXPECT_NEAR(none.at("F.VF"), 0.370541331, 1e-6);
  st.starts = {{"VF", 0.16}, {"LF1", 0.48}, {"LF2", 0.36}};
  const Answer a = Sheet(st).Solve();
  ASSERT_TRUE(a.converged) << a.message;
  ASSERT_EQ(a.restarted.size(), 1u);
  EXPECT_NE(a.restarted[0].find("solved again from the ordinary start"), std::string::npos)
      << a.restarted[0];
  EXPECT_LE(Apart(a, none, {"F.VF", "F.LF1", "F.LF2"}), 1e-6);
}

// A start of every phase at one composition (here the type's defaults,
// no initialisation) makes the Jacobian singular: the verdict names the
// element's phases that stand alike, not an unknown of the stream that
// moves with them.
TEST(GivenStarts, PhasesAtOneCompositionAreNamedAsTheCause) {
  Statements st = {MATERIALSTREAMFactory,
                   {"BENZENE", "TOLUENE"},
                   {{"VALIDPHASES", "Vapor-Liquid"}},
                   {{"FR", 100.0},
                    {"FCR(\"BENZENE\")", 50.0},
                    {"FCR(\"TOLUENE\")", 50.0},
                    {"T", 95.0},
                    {"P", 1.0}},
                   {}};
  const Answer a = Sheet(st).Solve(false);
  ASSERT_FALSE(a.converged);
  EXPECT_NE(a.message.find("the Jacobian is singular at iteration 0: F.PFLASH2(1)'s phases Y and "
                           "X stand at one composition"),
            std::string::npos)
      << a.message;
  EXPECT_EQ(a.message.find("do not determine"), std::string::npos) << a.message;
}

}  // namespace
}  // namespace given_starts_test
