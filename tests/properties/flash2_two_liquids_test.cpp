// The two-phase flash (and a stream's Vapor-Liquid flash) on mixtures of
// water and hydrocarbons whose one liquid would split into two. The
// family holds one liquid, so its answer is one liquid, a vapour, or a
// vapour and one liquid, stable against the phases it can add (a vapour
// beside a liquid, a liquid from a vapour); a second liquid is not one of
// them. Such a mixture has several splits of one liquid, so every basis
// and property mode must find the same one: each state is solved from the
// user's statements alone (T, P and the feed fixed) on every basis and
// mode, and the answers must converge, agree (phase fractions and the
// present phases' compositions to 1e-6) and pass the independent check of
// phase_equilibrium_check.h against the family's own phases.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "common/generic_problem.h"
#include "common/sampling.h"
#include "flash_fixture.h"
#include "phase_equilibrium_check.h"
#include "zebexp/log.h"
#include "zebexp/problem.h"
#include "zebexp/solver.h"

extern "C" QZ_ModelType* PROPS_FLASH2Factory();
extern "C" QZ_ModelType* MATERIALSTREAMFactory();

namespace flash_test {
namespace flash2_two_liquids_test {
namespace {

using phase_check::Kind;
using phase_check::Vector;

struct Mixture {
  const char* name;
  std::vector<const char*> components;
  Vector z;
};

const Mixture kHeptaneWater = {"n-heptane/water", {"N-HEPTANE", "WATER"}, {0.5, 0.5}};
const Mixture kTolueneWater = {"toluene/water", {"TOLUENE", "WATER"}, {0.1, 0.9}};
const Mixture kPentaneEthanolWater = {
    "n-pentane/ethanol/water", {"N-PENTANE", "ETHANOL", "WATER"}, {0.3, 0.3, 0.4}};
const Mixture kHexaneEthanolWater = {
    "n-hexane/ethanol/water", {"N-HEXANE", "ETHANOL", "WATER"}, {0.4, 0.2, 0.4}};

struct State {
  const Mixture* mixture;
  double t;  // C
  double p;  // bar
};

struct Answer {
  bool converged = false;
  std::string message;
  std::vector<phase_check::Phase> phases;  // vapour, liquid
};

class Flash2TwoLiquids : public FlashTest {
 protected:
  void SetUp() override { zebexp::CallLog::Get().SetEnabled(false); }
};

// One state on one basis and mode, from the user's statements only: the
// sub-model, or a stream whose Vapor-Liquid element holds the flash.
Answer Solve(bool stream, const State& s, const char* basis, const char* mode) {
  Answer a;
  const Mixture& mix = *s.mixture;
  zebexp::Problem problem(qztest::GenericFlag, qztest::GenericList);
  auto* model =
      static_cast<QZ_GENERICMODEL*>(stream ? MATERIALSTREAMFactory() : PROPS_FLASH2Factory());
  const std::string I = stream ? "S" : "F";
  std::string why;
  if (!problem.Add(I.c_str(), model, &why) ||
      !problem.SetComponents(I.c_str(), {mix.components.begin(), mix.components.end()}, &why) ||
      (stream && !problem.Set("S.VALIDPHASES", "Vapor-Liquid", &why)) ||
      !problem.SetGlobal("GLOBALFLASHBASIS", basis, &why) ||
      !problem.SetGlobal("GLOBALFLASHSMOOTHTOL", "1e-14", &why) ||
      !problem.SetGlobal("GLOBALPROPMODE", mode, &why) || !problem.Build(&why))
    return {false, why, {}};
  auto fix = [&](const std::string& path, double v) {
    if (!problem.Fix((I + "." + path).c_str(), v, &why)) a.message += why + "; ";
  };
  fix("T", s.t);
  fix("P", s.p);
  for (std::size_t i = 0; i < mix.z.size(); ++i) {
    const std::string c = std::string("(\"") + mix.components[i] + "\")";
    if (stream)
      fix("FCR" + c, 100 * mix.z[i]);
    else
      fix("Z" + c, mix.z[i]);
  }
  if (stream) fix("FR", 100);
  if (!a.message.empty()) return a;
  zebexp::SolveOptions options;
  options.initialise = true;  // as qzhost solve
  const zebexp::SolveReport report = zebexp::Solve(problem, options);
  a.converged = report.converged;
  if (!report.converged) a.message = report.message;
  auto value = [&](const std::string& path) {
    const auto* v = dynamic_cast<const QZ_VarParam*>(problem.Find((I + "." + path).c_str()));
    return v != nullptr ? v->CurrentValue().Real() : std::nan("");
  };
  for (const auto& [kind, fraction, composition] :
       {std::tuple{Kind::Vapour, "VF", "Y"}, std::tuple{Kind::Liquid, "LF", "X"}}) {
    phase_check::Phase phase{kind, value(fraction), {}};
    for (const char* c : mix.components)
      phase.x.push_back(value(std::string(composition) + "(\"" + c + "\")"));
    a.phases.push_back(phase);
  }
  return a;
}

const std::vector<const char*> kBases = {"Procedure", "Equation", "SmoothEquation"};
const std::vector<const char*> kModes = {"Rigorous", "Local"};

const std::vector<State> kStates = {
    {&kHeptaneWater, 10, 1},        {&kHeptaneWater, 50, 1},        {&kHeptaneWater, 85, 1},
    {&kHeptaneWater, 30, 3},        {&kHeptaneWater, 105, 3},       {&kTolueneWater, 10, 1},
    {&kTolueneWater, 30, 1},        {&kTolueneWater, 75, 1},        {&kTolueneWater, 30, 3},
    {&kTolueneWater, 75, 3},        {&kPentaneEthanolWater, 30, 1}, {&kPentaneEthanolWater, 50, 3},
    {&kPentaneEthanolWater, 75, 3}, {&kHexaneEthanolWater, 50, 1},  {&kHexaneEthanolWater, 85, 3},
};

// Every state on every basis and mode; a sampled run (common/sampling.h)
// keeps every state, each on the first basis and mode, which the others
// are compared with, and on one other combination, in turn from state to
// state (so each is run on some).
void SolveEverywhere(bool stream) {
  const phase_check::Slots family = {true, 1, false};  // a vapour, one liquid
  const bool sampled = qztest::Sampled();
  const std::size_t combinations = kBases.size() * kModes.size();
  std::size_t state = 0;
  for (const State& s : kStates) {
    const std::size_t other = 1 + state++ % (combinations - 1);
    const phase_check::Mixture m(s.mixture->components);
    ASSERT_TRUE(m.Known()) << s.mixture->name;
    std::ostringstream name;
    name << s.mixture->name << ", " << s.t << " C, " << s.p << " bar";
    std::vector<std::pair<std::string, Answer>> answers;
    std::size_t combination = 0;
    for (const char* basis : kBases)
      for (const char* mode : kModes) {
        const std::size_t c = combination++;
        if (sampled && c != 0 && c != other) continue;
        const std::string combo = std::string(basis) + "/" + mode;
        Answer a = Solve(stream, s, basis, mode);
        if (!a.converged) {
          ADD_FAILURE() << name.str() << ": " << combo << ": not converged: " << a.message;
          continue;
        }
        const std::string check = phase_check::Check(m, family, s.t, s.p, s.mixture->z, a.phases);
        EXPECT_EQ(check, "") << name.str() << ": " << combo << ":"
                             << phase_check::Describe(a.phases);
        answers.emplace_back(combo, std::move(a));
      }
    for (std::size_t k = 1; k < answers.size(); ++k)
      EXPECT_LE(phase_check::Difference(answers[0].second.phases, answers[k].second.phases), 1e-6)
          << name.str() << ": " << answers[k].first
          << phase_check::Describe(answers[k].second.phases) << " against " << answers[0].first
          << phase_check::Describe(answers[0].second.phases);
  }
}

TEST_F(Flash2TwoLiquids, EveryBasisAndModeFindsTheSameStableAnswer) { SolveEverywhere(false); }

TEST_F(Flash2TwoLiquids, TheStreamsVapourLiquidFlashToo) { SolveEverywhere(true); }

// n-Heptane and water half and half at 10 C and 1 bar is one liquid, below
// its bubble point (README constants):
//   p_sat: heptane 10^(6.89677 - 1264.90 / 226.54) 1.01325/760 = 0.027423 bar,
//          water 10^(8.07131 - 1730.63 / 243.426) 1.01325/760 = 0.012211 bar;
//   a(283.15 K) = 7.510 * 298.15 / 283.15 = 7.9078, q = 1.962;
//   Q = 0.5 + 1.962 * 0.5 = 1.481, B = 7.9078 * 1.962 * 0.5 = 7.7576;
//   ln gamma_w = B (Q - 0.5) / Q^2 = 3.4697 (gamma 32.126),
//   ln gamma_h = 1.962 * 0.5 (7.9078 * 1.481 - B) / Q^2 = 1.7684 (gamma 5.8616);
//   sum K_i z_i = 0.5 (5.8616 * 0.027423 + 32.126 * 0.012211) = 0.27651 < 1,
// so no vapour forms: VF 0 and X = Z on every basis. That the liquid would
// split into two is no phase this flash can add; its stability test once
// counted it, found no answer stable and took a split whose "vapour" was
// the heptane liquid at 0.988 bar, 36 times heptane's vapour pressure.
TEST_F(Flash2TwoLiquids, AColdLiquidThatWouldSplitStaysOneLiquid) {
  const State s = {&kHeptaneWater, 10, 1};
  for (const char* basis : kBases) {
    const Answer a = Solve(false, s, basis, "Rigorous");
    ASSERT_TRUE(a.converged) << basis << ": " << a.message;
    EXPECT_NEAR(a.phases[0].fraction, 0.0, 1e-9) << basis;
    EXPECT_NEAR(a.phases[1].x[0], 0.5, 1e-9) << basis;
    EXPECT_NEAR(a.phases[1].x[1], 0.5, 1e-9) << basis;
  }
}

}  // namespace
}  // namespace flash2_two_liquids_test
}  // namespace flash_test
