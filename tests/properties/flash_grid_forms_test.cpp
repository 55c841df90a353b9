// The flash grid's states in the forms a flowsheet asks for besides T and
// P fixed (flash_grid_test.cpp has the grid and the PT form): the vapour
// fraction fixed and T free (the PV form), and the enthalpy fixed and T
// free (the PH form), on every basis and property mode.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "common/sampling.h"
#include "flash_grid_solve.h"
#include "phase_equilibrium_check.h"

namespace flash_test {
namespace flash_grid_test {
namespace {

// The tests of single states: the states a condition meets more than
// once, and the procedure forms held in another form than their
// routine's. Each costs minutes under the sanitizers, so they stand in
// suites of a few minutes each, which fall to different CTest batches
// (tests/gtest_suites.cmake) and so run side by side.
class FlashGridRoots : public FlashGrid {};
class FlashGridBubbleRoots : public FlashGrid {};
class FlashGridOneLiquidRoots : public FlashGrid {};
class FlashGridFractionRoots : public FlashGrid {};
class FlashGridProcedureForms : public FlashGrid {};
class FlashGridProcedureLimits : public FlashGrid {};
class FlashGridProcedureEnthalpies : public FlashGrid {};

// --- the PV form -------------------------------------------------------------------------

// The PV form's feeds, by family: one of each kind a family's vapour
// fraction meets (a bubble point of two liquids, a dew point of water
// alone, a binary's three-phase temperature; a dew point of a liquid that
// never splits; beside free water, a dew point of the organic liquid
// where water's own lies below it, or past its boiling point, and one of
// water from a feed mostly water).
struct PvFeeds {
  const char* family;
  std::vector<const Mixture*> mixtures;
};
const PvFeeds kPvFeeds[] = {
    {"Flash2", {&kBenzeneToluene}},
    {"Flash2W", {&kHexaneTolueneWater, &kTolueneWaterLean, &kFourRich}},
    {"Flash3", {&kHexaneWaterWet, &kFiveBubble, &kBenzeneToluene}},
    {"Eflash", {&kBenzeneToluene}},
    {"StreamVL", {&kBenzeneToluene}},
    {"StreamVLW", {&kHexaneWater, &kFiveBubble}},
    {"StreamVLL", {&kHexaneTolueneWater}},
};

// The PV runs that may end unconverged or apart from the others, and why;
// any other run that does fails the test, and a listed one that no longer
// does is reported, so that its row goes.
struct PvKnown {
  const char* family;
  const char* state;  // a part of the run's name: feed, VFR, pressure
  const char* basis;
  const char* why;
};
constexpr PvKnown kPvKnown[] = {
    // n-Hexane/water at its three-phase temperature: VF 0.5 lies inside
    // the interval the three phases span there, and the TP routine's VF
    // jumps across it as T passes that temperature.
    {"Flash3", "n-hexane/water 0.7, VFR 0.5, 20 bar", "Procedure", "the TP routine's VF jumps"},
    {"StreamVLW", "VFR 0.5", "Procedure", "the TP routine's VF jumps"},
};

// The PV form: the vapour fraction fixed (VFR 0, 0.5 and 1: the bubble
// point, half boiled, the dew point) and T free, at 1, 10 and 20 bar, on
// every basis and mode of each family with a vapour (and ProcedurePV, VF
// fixed, where the family has the procedure forms): T starts from the
// condition search alone. Every run converges, holds its vapour fraction
// at the target, passes the independent check at its T and gives the T of
// the first combination to 1e-4 K, but for the runs kPvKnown lists. A
// sampled run (common/sampling.h) keeps 10 bar, each case on the first
// combination and one other in turn.
TEST_P(FlashGridForms, ThePvFormConvergesOnEveryBasisAndMode) {
  const std::vector<State>& states = GetParam().states;
  const std::vector<const Mixture*>* feeds = nullptr;
  for (const PvFeeds& entry : kPvFeeds)
    if (std::string(GetParam().name) == entry.family) feeds = &entry.mixtures;
  if (states.empty() || feeds == nullptr) return;
  const Family& f = *states.front().family;
  std::vector<const char*> modes = f.modes;
  if (modes.empty()) modes.push_back(nullptr);
  std::vector<std::pair<const char*, const char*>> combos;
  for (const char* basis : f.bases)
    for (const char* mode : modes) combos.emplace_back(basis, mode);
  if (f.ph) combos.emplace_back("ProcedurePV", "Rigorous");
  const bool sampled = qztest::Sampled();
  std::vector<std::string> failures;
  std::size_t turn = 0;
  for (const Mixture* mix : *feeds)
    for (double p : {1.0, 10.0, 20.0}) {
      if (sampled && p != 10.0) continue;
      const phase_check::Mixture m(mix->components);
      for (double vfr : {0.0, 0.5, 1.0}) {
        const std::size_t other = 1 + turn++ % (combos.size() - 1);
        bool first = true;
        Answer firstAnswer;
        std::string firstCombo;
        for (std::size_t c = 0; c < combos.size(); ++c) {
          if (sampled && c != 0 && c != other) continue;
          const auto [basis, mode] = combos[c];
          const std::string combo =
              std::string(basis) + (mode != nullptr ? "/" : "") + (mode != nullptr ? mode : "");
          std::ostringstream where;
          where << f.name << ", " << mix->name << ", VFR " << vfr << ", " << p << " bar: " << combo;
          const Answer a =
              Solve(f, *mix, std::nan(""), p, basis, mode, std::nan(""), {}, "1e-14", vfr);
          if (!a.converged) {
            failures.push_back(where.str() + ": not converged: " + a.message);
            continue;
          }
          // The smoothed basis's VFR row holds a liquid's fraction near
          // sqrt(250 L2FACTOR tol), 1.5e-6 at tol 1e-14, beside VF 1.
          const double near = std::string(basis) == "SmoothEquation" ? 1e-5 : 1e-6;
          for (std::size_t k = 0; k < f.phases.size(); ++k)
            if (f.phases[k].kind == Kind::Vapour &&
                !(std::fabs(a.phases[k].fraction - vfr) <= near))
              failures.push_back(where.str() + ": VF " + std::to_string(a.phases[k].fraction));
          const std::string check = phase_check::Check(m, f.slots, a.t, p, mix->z, a.phases);
          if (!check.empty())
            failures.push_back(where.str() + ", T " + std::to_string(a.t) + ": " + check);
          if (first) {
            first = false;
            firstAnswer = a;
            firstCombo = combo;
          } else if (!(std::fabs(a.t - firstAnswer.t) <= 1e-4)) {
            // T alone: at a dew point the absent liquids' labels are free.
            std::ostringstream out;
            out << where.str() << ": T " << a.t << " differs from " << firstCombo << "'s "
                << firstAnswer.t << ":" << phase_check::Describe(a.phases);
            failures.push_back(out.str());
          } else {
            // The enthalpies follow their phases: the stream's H, and each
            // phase present on both (its label is the element's own) carries
            // the same enthalpy on every basis (1e-4 K moves it by 1e-8).
            // A family that shows no H (the electrolyte flash) has NaN on both.
            auto apart = [](double x, double y) {
              return !(std::fabs(x - y) <= 1e-7) && !(std::isnan(x) && std::isnan(y));
            };
            std::ostringstream out;
            if (apart(a.h, firstAnswer.h))
              out << " H " << Exact(a.h) << " against " << Exact(firstAnswer.h) << ";";
            for (std::size_t k = 0; k < a.phaseH.size(); ++k)
              if (a.phases[k].fraction > 1e-5 && firstAnswer.phases[k].fraction > 1e-5 &&
                  apart(a.phaseH[k], firstAnswer.phaseH[k]))
                out << " " << f.phases[k].enthalpy << " " << Exact(a.phaseH[k]) << " against "
                    << Exact(firstAnswer.phaseH[k]) << ";";
            if (!out.str().empty())
              failures.push_back(where.str() + ": against " + firstCombo + "'s:" + out.str());
          }
        }
      }
    }
  std::vector<bool> seen(std::size(kPvKnown), false);
  for (const std::string& failure : failures) {
    bool known = false;
    for (std::size_t k = 0; k < std::size(kPvKnown); ++k)
      if (std::string(GetParam().name) == kPvKnown[k].family &&
          failure.find(kPvKnown[k].state) != std::string::npos &&
          failure.find(std::string(": ") + kPvKnown[k].basis + "/") != std::string::npos)
        known = seen[k] = true;
    if (!known) ADD_FAILURE() << failure;
    // QZ_SHOW_UNCONVERGED=1 prints the known ones too.
    if (known && std::getenv("QZ_SHOW_UNCONVERGED")) std::printf("known: %s\n", failure.c_str());
  }
  if (!sampled)
    for (std::size_t k = 0; k < std::size(kPvKnown); ++k)
      if (!seen[k] && std::string(GetParam().name) == kPvKnown[k].family)
        ADD_FAILURE() << "known PV failure no longer fails, remove its row: " << kPvKnown[k].state
                      << ": " << kPvKnown[k].basis;
}

// The bubble point beside free water, by hand: the liquid below it holds
// every organic member, in liquid 1, and where a liquid of the feed's
// organics with less water than the feed holds its water at activity 1
// (x_w gamma_w = 1, the drier root of that rule: the first from a dry
// liquid), free water beside it, liquid 1 holding that water; else the
// feed is one liquid. (Toluene/methanol/water near 119 C at 5 bar also
// has the feed's own liquid at activity 1, whose fugacities sum above P.)
// Its bubble point is the T where its fugacities sum to P (each member's
// x_i gamma_i p_sat,i, free water's p_sat,w): bisection on T.
double FreeWaterBubblePoint(const Mixture& mix, double p) {
  const phase_check::Mixture m(mix.components);
  const int w = m.Water();
  const std::size_t n = mix.z.size();
  auto liquid = [&](double xw) {
    phase_check::Vector x(n);
    for (std::size_t i = 0; i < n; ++i)
      x[i] = static_cast<int>(i) == w ? xw : (1 - xw) * mix.z[i] / (1 - mix.z[w]);
    return x;
  };
  auto lnActivity = [&](double xw, double t) {
    return std::log(xw) + m.LnGamma(liquid(xw), t)[static_cast<std::size_t>(w)];
  };
  auto excess = [&](double t) {
    double xw = mix.z[w], lo = 1e-9, hi = 1e-9;
    while (hi < mix.z[w] && lnActivity(hi, t) < 0) lo = hi, hi *= 1.01;
    const bool free = hi < mix.z[w];
    for (int k = 0; k < 100 && free; ++k) {
      const double mid = 0.5 * (lo + hi);
      (lnActivity(mid, t) < 0 ? lo : hi) = mid;
    }
    if (free) xw = lo;
    const phase_check::Vector lnf = m.LnLiquidFugacity(liquid(xw), t);
    double sum = 0;
    for (std::size_t i = 0; i < n; ++i)
      sum += static_cast<int>(i) == w && free ? m.Psat(i, t) : std::exp(lnf[i]);
    return sum - p;
  };
  double lo = 0, hi = 250;
  for (int k = 0; k < 200; ++k) {
    const double mid = 0.5 * (lo + hi);
    (excess(mid) < 0 ? lo : hi) = mid;
  }
  return lo;
}

// A liquid of organics and water beside free water boils where its own
// fugacities sum to P, on every basis. Toluene/methanol/water and
// n-pentane/ethanol/water: the TP flash holds two answers a little below
// that bubble point (the liquid, and a vapour of 0.28 to 0.48 beside a
// drier liquid: with the liquid's activity following its composition the
// vapour fraction folds back over T), and its answer jumps from the one to
// the other 0.3 to 1.6 K below it; the procedure routine's PV search once
// took that jump (119.075 C at 5 bar) for the bubble point. The equation
// basis and the routine's PV form, both property modes. At 20 bar the
// toluene/methanol/water feed is one liquid without free water.
TEST_F(FlashGridBubbleRoots, TheBubblePointBesideFreeWaterIsTheLiquidsOwnOnEveryBasis) {
  struct Case {
    const Family* family;
    const Mixture* mixture;
    double p;
  };
  const Case cases[] = {{&kFlash2W, &kTolueneMethanolWater, 5.0},
                        {&kFlash2W, &kTolueneMethanolWater, 20.0},
                        {&kFlash2W, &kPentaneEthanolWater, 0.5},
                        {&kStreamW, &kTolueneMethanolWater, 2.0}};
  for (const Case& c : cases) {
    const double bubble = FreeWaterBubblePoint(*c.mixture, c.p);
    for (const auto& [basis, mode] : {std::pair<const char*, const char*>{"Equation", "Rigorous"},
                                      {"ProcedurePV", "Rigorous"},
                                      {"ProcedurePV", "Local"}}) {
      const Answer a = Solve(*c.family, *c.mixture, std::nan(""), c.p, basis, mode, std::nan(""),
                             {}, "1e-14", 0.0);
      const std::string where = std::string(c.family->name) + ", " + c.mixture->name + ", " +
                                std::to_string(c.p) + " bar, " + basis + "/" + mode;
      if (!a.converged) {
        ADD_FAILURE() << where << ": " << a.message;
        continue;
      }
      EXPECT_NEAR(a.t, bubble, 1e-4) << where << ":" << phase_check::Describe(a.phases);
    }
  }
}

// Five members whose water and methanol form a liquid of their own
// beside the organic liquid (acetone/benzene/n-pentane/methanol/water).
const Mixture kFiveWithMethanol = {"acetone/benzene/n-pentane/methanol/water",
                                   {"ACETONE", "BENZENE", "N-PENTANE", "METHANOL", "WATER"},
                                   {0.029249, 0.162451, 0.290580, 0.212446, 0.305274}};

// An enthalpy met at two temperatures beside free water: a little below,
// the vapour beside an organic liquid and free water (the watery liquid of
// methanol that would take the organic liquid's place, tm -0.41 at 0.5 bar,
// makes it no solution: no answer the form holds at that T is stable),
// and above, the vapour beside one watery liquid with no free water,
// stable against every liquid. Every basis gives the stable state: its
// answer passes the independent check, a liquid that would take liquid
// 1's place included, at the T the equation basis gives (1e-6 K). The
// procedure basis, which solves T through the TP routine, once stopped at
// the first (38.8634 C at 0.5 bar against 43.7555 C). So too n-hexane/
// water/methanol in the stream at 2 bar (83.5976 C stable, 79.4003 C beside
// free water with a watery trial at tm -0.424), on every basis and mode:
// the smoothed basis on the local set once kept 79.4003 C, its enthalpy
// start's one-liquid search reading the set the free-water split had
// fitted at another trial, so that it met H at no root and Newton spent
// the iterations the restart with the watery liquid needed.
const Mixture kHexaneWaterWithMethanol = {
    "n-hexane/water/methanol", {"N-HEXANE", "WATER", "METHANOL"}, {0.403378, 0.220726, 0.375896}};
TEST_F(FlashGridRoots, AnEnthalpyMetTwiceBesideFreeWaterGivesTheStableState) {
  using Combo = std::pair<const char*, const char*>;
  const std::vector<Combo> some = {{"Equation", "Rigorous"},
                                   {"Procedure", "Rigorous"},
                                   {"Procedure", "Local"},
                                   {"ProcedurePH", "Rigorous"}};
  std::vector<Combo> every;
  for (const char* basis : kStreamW.bases)
    for (const char* mode : kStreamW.modes) every.emplace_back(basis, mode);
  every.emplace_back("ProcedurePH", "Rigorous");
  every.emplace_back("ProcedurePH", "Local");
  struct Case {
    const Family* family;
    const Mixture* mixture;
    double p, h;  // bar, GJ/kmol
    const std::vector<Combo>* combos;
  };
  const Case cases[] = {{&kFlash2W, &kFiveWithMethanol, 0.5, -0.010666140400294982, &some},
                        {&kFlash2W, &kFiveWithMethanol, 2.87582, -0.00346158477078342, &some},
                        {&kFlash2W, &kFiveWithMethanol, 20.0, 0.010699067986569034, &some},
                        {&kStreamW, &kHexaneWaterWithMethanol, 2.0, 0.0010557711515683504, &every}};
  for (const Case& c : cases) {
    const phase_check::Mixture m(c.mixture->components);
    double first = std::nan("");
    for (const auto& [basis, mode] : *c.combos) {
      const Answer a = Solve(*c.family, *c.mixture, std::nan(""), c.p, basis, mode, c.h);
      const std::string where = std::string(c.mixture->name) + ", " + std::to_string(c.p) +
                                " bar, H " + Exact(c.h) + ", " + basis + "/" + mode;
      if (!a.converged) {
        ADD_FAILURE() << where << ": " << a.message;
        continue;
      }
      // The smoothed basis holds an absent phase's fraction near 1e-14.
      const double smoothing = std::string(basis) == "SmoothEquation" ? 1e-14 : 0.0;
      EXPECT_EQ(phase_check::Check(m, c.family->slots, a.t, c.p, c.mixture->z, a.phases, 1e-6, 1e-9,
                                   -1e-6, smoothing),
                "")
          << where << ", T " << a.t << ":" << phase_check::Describe(a.phases);
      if (std::isnan(first))
        first = a.t;
      else
        EXPECT_NEAR(a.t, first, std::string(basis) == "SmoothEquation" ? 1e-4 : 1e-6) << where;
    }
  }
}

// Toluene/methanol/water 0.2/0.3/0.5: its enthalpy met at two T beside
// free water where neither state is stable (the true state holds the
// organic liquid and a watery liquid of methanol together, which the form
// cannot): the vapour beside the organic liquid and free water, whose
// watery liquid that would take liquid 1's place lies at tm -0.28, and a
// few kelvin higher the vapour beside one watery liquid, whose organic
// trial lies at tm -0.14 (5 bar) or -0.26 (20 bar). The less deep stands,
// on every basis: the watery liquid, no free water, one T. The procedure
// basis and the routine's PH form once gave the other (122.173198 C at 5
// bar, 177.41928 C at 20 bar), and the stream's equation basis at 2 bar
// (92.925888 C, where its flash's T, tied to the stream's, hid that the
// trial had moved it).
TEST_F(FlashGridRoots, AnEnthalpyMetTwiceWithNeitherStateStableGivesTheLessDeep) {
  struct Case {
    const Family* family;
    double p, h;  // bar, GJ/kmol
  };
  const Case cases[] = {{&kFlash2W, 5.0, -0.005440213682268864},
                        {&kFlash2W, 20.0, 0.0004766250117515525},
                        {&kStreamW, 2.0, -0.009173950247483778}};
  for (const Case& c : cases) {
    double first = std::nan("");
    for (const auto& [basis, mode] : {std::pair<const char*, const char*>{"Equation", "Rigorous"},
                                      {"Procedure", "Rigorous"},
                                      {"ProcedurePH", "Rigorous"}}) {
      const Answer a = Solve(*c.family, kTolueneMethanolWater, std::nan(""), c.p, basis, mode, c.h);
      const std::string where =
          std::string(c.family->name) + ", " + std::to_string(c.p) + " bar, " + basis + "/" + mode;
      if (!a.converged) {
        ADD_FAILURE() << where << ": " << a.message;
        continue;
      }
      EXPECT_LT(a.phases[2].fraction, 1e-9) << where << ":" << phase_check::Describe(a.phases);
      EXPECT_GT(a.phases[1].x[2], 0.5) << where << ":" << phase_check::Describe(a.phases);
      if (std::isnan(first))
        first = a.t;
      else
        EXPECT_NEAR(a.t, first, 1e-6) << where;
    }
  }
}

// One liquid, its enthalpy (T free) or vapour fraction (P free) met at
// more than one state: the one stable against every liquid stands, else
// the one whose trial liquid is least deep, on every basis. The equation
// basis keeps that one (n-hexane/water at 2 bar: 82.0611 C, stable; the
// other root, 67.6718 C, has a watery trial at tm -2.65; at 0.5 bar
// 35.2291 C, tm -0.43, against 20.9255 C, tm -12.5; n-hexane/water/
// methanol at VF 0.5: 0.902465 bar, tm -1.73, against 0.5 bar, tm -2.62;
// the five members: 22.0326 bar, tm -0.62, against 20.0 bar, tm -1.07).
// The procedure basis and the procedure forms' routines once gave the
// deeper one.
TEST_F(FlashGridOneLiquidRoots, AStateMetTwiceWithOneLiquidIsTheLeastDeepOnEveryBasis) {
  struct Case {
    const Family* family;
    const Mixture* mixture;
    double t, p, h, vfr;  // C (NaN: T free), bar (the TV form's start), GJ/kmol, VFR
    std::vector<const char*> bases;
  };
  const double nan = std::nan("");
  const std::vector<const char*> ph = {"Procedure", "ProcedurePH"}, tv = {"ProcedureTV"};
  const Case cases[] = {
      {&kFlash2, &kHexaneWater, nan, 2.0, -0.0019566825836401375, nan, ph},
      {&kFlash2, &kHexaneWater, nan, 0.5, -0.013207989505954799, nan, ph},
      {&kStream2, &kHexaneWater, nan, 2.0, -0.0019566825836401375, nan, ph},
      {&kFlash2, &kHexaneWaterWithMethanol, 36.46883911976992, 1.0, nan, 0.5, tv},
      {&kFlash2, &kFiveWithMethanol, 148.18240581108958, 20.0, nan, 0.5, tv},
  };
  for (const Case& c : cases) {
    const std::string where = std::string(c.family->name) + ", " + c.mixture->name + ", " +
                              (std::isnan(c.t) ? "H " + Exact(c.h) : "VFR " + Exact(c.vfr));
    const Answer e =
        Solve(*c.family, *c.mixture, c.t, c.p, "Equation", "Rigorous", c.h, {}, "1e-14", c.vfr);
    if (!e.converged) {
      ADD_FAILURE() << where << ", Equation: " << e.message;
      continue;
    }
    for (const char* basis : c.bases) {
      const Answer a =
          Solve(*c.family, *c.mixture, c.t, c.p, basis, "Rigorous", c.h, {}, "1e-14", c.vfr);
      if (!a.converged) {
        ADD_FAILURE() << where << ", " << basis << ": " << a.message;
        continue;
      }
      EXPECT_NEAR(a.t, e.t, 1e-6) << where << ", " << basis;
      EXPECT_NEAR(a.p, e.p, 1e-6 * e.p) << where << ", " << basis;
      EXPECT_LE(phase_check::Difference(a.phases, e.phases), 1e-6)
          << where << ", " << basis << ":" << phase_check::Describe(a.phases) << " against"
          << phase_check::Describe(e.phases);
    }
  }
  // With T fixed (a stream upstream of a valve) ProcedurePH seeks the H
  // whose state has that T: n-hexane/water 0.3/0.7 at 8 bar just below its
  // bubble point, where the routine's answer jumps just above that T. It
  // once ended with no step along the Newton direction at H -0.029, VF 0.30.
  const Answer e = Solve(kStream2, kHexaneWaterWet, 44.40739688939835, 8.0, "Equation", "Rigorous");
  const Answer a =
      Solve(kStream2, kHexaneWaterWet, 44.40739688939835, 8.0, "ProcedurePH", "Rigorous");
  ASSERT_TRUE(e.converged && a.converged) << e.message << a.message;
  EXPECT_NEAR(a.h, e.h, 1e-9);
  EXPECT_LE(phase_check::Difference(a.phases, e.phases), 1e-6)
      << phase_check::Describe(a.phases) << " against" << phase_check::Describe(e.phases);
}

// The TV form's state by hand (the routines' README physics, as
// phase_equilibrium_check.h writes it): at T, from the feed and each
// member pure, the liquid x substituted as the TV routine settles it,
// x_i = z_i / (1 + VF (K_i - 1)) normalised with K_i = gamma_i(x)
// p_sat,i / P, P at each step where sum z_i (K_i - 1) / (1 + VF (K_i -
// 1)) = 0 (bisection on ln P between the dew and bubble pressures at
// gamma(x)); of the states reached the one stable against every trial
// liquid, else the one whose least trial (LeastLiquidTrial) is least deep.
struct ByHand {
  double p = std::nan(""), depth = std::nan("");
};
ByHand LeastDeepAtFraction(const Mixture& mix, double t, double vf) {
  const phase_check::Mixture m(mix.components);
  const std::size_t n = m.size();
  ByHand best;
  for (std::size_t start = 0; start <= n; ++start) {
    phase_check::Vector x = mix.z;
    if (start < n) {
      x.assign(n, 0.0);
      x[start] = 1.0;
    }
    double p = 0.0, moved = 1.0;
    for (int step = 0; step < 5000 && moved > 1e-13; ++step) {
      const phase_check::Vector g = m.LnGamma(x, t);
      phase_check::Vector e(n);
      double bubble = 0.0, inverseDew = 0.0;
      for (std::size_t i = 0; i < n; ++i) {
        e[i] = std::exp(g[i]) * m.Psat(i, t);
        bubble += mix.z[i] * e[i];
        inverseDew += mix.z[i] / e[i];
      }
      auto balance = [&](double lnp) {
        double f = 0.0;
        for (std::size_t i = 0; i < n; ++i) {
          const double k = e[i] / std::exp(lnp);
          f += mix.z[i] * (k - 1.0) / (1.0 + vf * (k - 1.0));
        }
        return f;
      };
      double lo = -std::log(inverseDew), hi = std::log(bubble);
      for (int k = 0; k < 200; ++k) (balance(0.5 * (lo + hi)) > 0.0 ? lo : hi) = 0.5 * (lo + hi);
      p = std::exp(0.5 * (lo + hi));
      phase_check::Vector next(n);
      double sum = 0.0;
      for (std::size_t i = 0; i < n; ++i) sum += next[i] = mix.z[i] / (1.0 + vf * (e[i] / p - 1.0));
      moved = 0.0;
      for (std::size_t i = 0; i < n; ++i) {
        moved = std::max(moved, std::fabs(next[i] / sum - x[i]));
        x[i] = next[i] / sum;
      }
    }
    const double depth = phase_check::LeastLiquidTrial(m, t, m.LnLiquidFugacity(x, t), nullptr);
    if (std::isnan(best.p) || depth > best.depth) best = {p, depth};
  }
  return best;
}

// One liquid, its vapour fraction fixed with P free (the TV form), met at
// several P, each by another liquid: every basis and mode that holds the
// state gives the one LeastDeepAtFraction finds, n-hexane/water/methanol
// at 0.902465 bar (its trial liquid at tm -1.73, where the feed's liquid
// holds the fraction at 0.5 bar, tm -2.62) and the five members at
// 22.0326 bar (tm -0.62, the feed's at 20.0 bar, tm -1.07), from the
// start at the feed's P. The procedure basis, whose TP flash gives
// another answer at that P, is refused and says what to write. The
// procedure basis once stopped at the feed's state, and the local mode
// of the equation bases at 20.0 bar (its trial from there ran into the
// iteration limit).
TEST_F(FlashGridFractionRoots, AFractionMetAtSeveralPressuresIsTheLeastDeepOnEveryBasis) {
  struct Case {
    const Family* family;
    const Mixture* mixture;
    double t, p;  // C, bar (P's start)
  };
  const Case cases[] = {{&kFlash2, &kHexaneWaterWithMethanol, 36.46883911976992, 0.5},
                        {&kFlash2, &kFiveWithMethanol, 148.18240581108958, 20.0},
                        {&kStream2, &kHexaneWaterWithMethanol, 36.46883911976992, 0.5},
                        {&kStream2, &kFiveWithMethanol, 148.18240581108958, 20.0}};
  constexpr double vf = 0.5;
  // The sanitizer run's sample: each case on one property mode (the
  // rigorous, local, local, rigorous), so that each mixture and each
  // family meets both.
  std::size_t k = 0;
  for (const Case& c : cases) {
    const ByHand hand = LeastDeepAtFraction(*c.mixture, c.t, vf);
    const phase_check::Mixture m(c.mixture->components);
    const std::string where = std::string(c.family->name) + ", " + c.mixture->name;
    const std::size_t turn = k++;
    for (const char* basis : {"Equation", "SmoothEquation", "ProcedureTV", "Procedure"})
      for (const char* mode : {"Rigorous", "Local"}) {
        if (qztest::Sampled() && (std::string(mode) == "Local") != ((turn + turn / 2) % 2 == 1))
          continue;
        const std::string run = where + ", " + basis + "/" + mode;
        const Answer a =
            Solve(*c.family, *c.mixture, c.t, c.p, basis, mode, std::nan(""), {}, "1e-14", vf);
        if (std::string(basis) == "Procedure") {
          EXPECT_FALSE(a.converged) << run << ": P " << a.p;
          EXPECT_NE(a.message.find("take FLASHBASIS \"ProcedureTV\" or \"Equation\""),
                    std::string::npos)
              << run << ": " << a.message;
          continue;
        }
        if (!a.converged) {
          ADD_FAILURE() << run << ": " << a.message;
          continue;
        }
        EXPECT_NEAR(a.p, hand.p, 1e-6 * hand.p) << run;
        const phase_check::Phase& liquid = a.phases[1];
        EXPECT_NEAR(
            phase_check::LeastLiquidTrial(m, a.t, m.LnLiquidFugacity(liquid.x, a.t), nullptr),
            hand.depth, 1e-5)
            << run << ":" << phase_check::Describe(a.phases);
      }
  }
}

// --- each procedure form in another form than its routine's -------------------------------

// Each procedure basis holds the state the problem fixes in a form other
// than its routine's: ProcedurePH (P and H give T) with T and the vapour
// fraction fixed, P free (the TV form); ProcedureTV (T and VF give P) with
// P and VF fixed, T free (the PV form), and with P and H fixed (the PH
// form, at the H of the equation basis's PV answer, or at an H met at
// several T). Each gives the equation basis's T, P and phases. These once ended at their first
// iteration: ProcedurePH's start searched P at the H it had, where the
// routine gives another T, and ProcedureTV's had no start of T at all.
// Beside free water ProcedurePH's start (each trial P or VF a search of H,
// each trial H a call of the PH routine, which searches T by TP flashes)
// once ran for minutes: it took each of the routine's outputs by a solve
// of its own, finite differences of the routine at every step, and its
// search of P (of H in the PV form) bisected the plateau where the
// routine's fraction stands at 0 or 1 beyond the bubble or dew point.
TEST_F(FlashGridProcedureForms, TheProcedureFormsHoldTheStatesOfTheOtherForms) {
  struct Case {
    const Family* family;
    const Mixture* mixture;
    const char* basis;
    const char* form;  // "TV": T and VFR fixed; "PV": P and VFR; "PH": P and H
    double t, p, vfr;  // C (the TV form), bar (the TV form's start), VFR
    // The PH form's H (GJ/kmol), the equation basis's answer at it the
    // state; where NaN, the H of the equation basis's PV answer at VFR.
    double h = std::nan("");
  };
  const double nan = std::nan("");
  const Case cases[] = {
      {&kStream2, &kBenzeneToluene, "ProcedurePH", "TV", 95.04171952265007, 1.0, 0.5},
      {&kStream2, &kBenzeneToluene, "ProcedurePH", "TV", 95.04171952265007, 1.0, 1.0},
      {&kStream3, &kBenzeneToluene, "ProcedurePH", "TV", 95.04171952265007, 1.0, 0.5},
      {&kStream2, &kBenzeneToluene, "ProcedureTV", "PV", nan, 5.0, 0.0},
      {&kStream2, &kBenzeneToluene, "ProcedureTV", "PV", nan, 5.0, 0.5},
      {&kStream2, &kBenzeneToluene, "ProcedureTV", "PV", nan, 1.0, 1.0},
      {&kStream3, &kBenzeneToluene, "ProcedureTV", "PV", nan, 5.0, 0.5},
      {&kStream2, &kBenzeneToluene, "ProcedureTV", "PH", nan, 1.0, 0.2},
      {&kStream2, &kBenzeneToluene, "ProcedureTV", "PH", nan, 5.0, 0.9},
      {&kStream3, &kBenzeneToluene, "ProcedureTV", "PH", nan, 1.0, 0.5},
      {&kStreamW, &kHexaneWaterWithMethanol, "ProcedurePH", "TV", 60.24556019862147, 1.0, 0.5},
      {&kStreamW, &kHexaneWaterWithMethanol, "ProcedurePH", "TV", 60.24556019862147, 1.0, 1.0},
      {&kStreamW, &kTolueneMethanolWater, "ProcedurePH", "TV", 72.37628353572686, 1.0, 1.0},
      {&kStreamW, &kHexaneWaterWithMethanol, "ProcedurePH", "PV", nan, 5.0, 0.0},
      // H met at 60.2462 C by liquid 1 of n-hexane beside free water
      // (tangent-plane distance of a trial liquid -0.453) and at 60.2945 C
      // by liquid 1 of water and methanol alone (-0.104): the least deep.
      {&kStreamW, &kHexaneWaterWithMethanol, "ProcedurePV", "PH", nan, 1.0, nan,
       -0.006060808706838066},
      {&kStreamW, &kHexaneWaterWithMethanol, "ProcedureTV", "PH", nan, 1.0, nan,
       -0.006060808706838066},
  };
  for (const Case& c : cases) {
    std::ostringstream where;
    where << c.family->name << ", " << c.mixture->name << ", " << c.basis << " in the " << c.form
          << " form, " << (std::isnan(c.h) ? "VFR " : "H ") << (std::isnan(c.h) ? c.vfr : c.h)
          << (std::isnan(c.t) ? ", P " : ", T ") << (std::isnan(c.t) ? c.p : c.t);
    const bool ph = std::string(c.form) == "PH";
    const Answer e = std::isnan(c.h)
                         ? Solve(*c.family, *c.mixture, c.t, c.p, "Equation", "Rigorous", nan, {},
                                 "1e-14", c.vfr)
                         : Solve(*c.family, *c.mixture, nan, c.p, "Equation", "Rigorous", c.h);
    if (!e.converged) {
      ADD_FAILURE() << where.str() << ", Equation: " << e.message;
      continue;
    }
    const Answer a =
        ph ? Solve(*c.family, *c.mixture, nan, c.p, c.basis, "Rigorous", e.h)
           : Solve(*c.family, *c.mixture, c.t, c.p, c.basis, "Rigorous", nan, {}, "1e-14", c.vfr);
    if (!a.converged) {
      ADD_FAILURE() << where.str() << ": " << a.message;
      continue;
    }
    EXPECT_NEAR(a.t, e.t, 1e-6) << where.str();
    EXPECT_NEAR(a.p, e.p, 1e-6 * e.p) << where.str();
    EXPECT_NEAR(a.h, e.h, 1e-8) << where.str();
    EXPECT_LE(phase_check::Difference(a.phases, e.phases), 1e-6)
        << where.str() << ":" << phase_check::Describe(a.phases) << " against"
        << phase_check::Describe(e.phases);
  }
}

// ProcedureTV with P and H fixed stands only at a state its PT form gives.
// n-Hexane/water/methanol at 1 bar and H -0.0074508089873458125: the PT
// form (T and P fixed, Equation and Procedure alike) gives that enthalpy
// at 56.705 C, VF 0.692612, a liquid of n-hexane and methanol; there the
// TV routine alone (`qzhost --call PFLASHTV` at 56.705007 C, VF 0.692612)
// gives 1.043186 bar and a watery liquid, not 1 bar. Its own answers meet
// the enthalpy at 1 bar at 58.569907 C, VF 0.7402487 (a liquid of water
// and methanol), where the PT form gives VF 0.864656 (H -0.00157622): a
// state a user fixing that T and P never gets. The solve once called it
// converged; it ends unconverged, saying so and naming the bases that
// hold the PT form's state, which give 56.705 C.
TEST_F(FlashGridProcedureLimits, ProcedureTvWithPAndHFixedStandsOnlyAtItsPtFormsState) {
  const double h = -0.0074508089873458125, p = 1.0, nan = std::nan("");
  const Answer a = Solve(kStream2, kHexaneWaterWithMethanol, nan, p, "ProcedureTV", "Rigorous", h);
  ASSERT_FALSE(a.converged) << "T " << a.t << phase_check::Describe(a.phases);
  EXPECT_NE(a.message.find("no state of its TP flash, whose vapour fraction at that T and P is "
                           "0.864656"),
            std::string::npos)
      << a.message;
  EXPECT_NE(a.message.find("take FLASHBASIS \"ProcedurePH\" or \"Equation\" in place of "
                           "\"ProcedureTV\""),
            std::string::npos)
      << a.message;
  for (const char* basis : {"ProcedurePH", "Equation"}) {
    const Answer e = Solve(kStream2, kHexaneWaterWithMethanol, nan, p, basis, "Rigorous", h);
    ASSERT_TRUE(e.converged) << basis << ": " << e.message;
    EXPECT_NEAR(e.t, 56.705, 1e-3) << basis;
    EXPECT_NEAR(e.phases[0].fraction, 0.692612, 1e-5) << basis << phase_check::Describe(e.phases);
  }
  // Where its answer is the PT form's state it stands: at 5 bar and H
  // -0.007189336725681769 the equation basis's T and VF.
  const double h5 = -0.007189336725681769;
  const Answer e5 = Solve(kStream2, kHexaneWaterWithMethanol, nan, 5.0, "Equation", "Rigorous", h5);
  ASSERT_TRUE(e5.converged) << e5.message;
  const Answer a5 =
      Solve(kStream2, kHexaneWaterWithMethanol, nan, 5.0, "ProcedureTV", "Rigorous", h5);
  ASSERT_TRUE(a5.converged) << a5.message;
  EXPECT_NEAR(a5.t, e5.t, 1e-5);
  EXPECT_NEAR(a5.phases[0].fraction, e5.phases[0].fraction, 1e-5);
}

// A procedure basis held in another form than its routine's that does not
// finish says what holds the state: at a bubble point with the vapour
// fraction fixed and P (the TV form) or T (the PV form) free, ProcedurePH's
// routine gives a vapour fraction that stands at 0 over the whole liquid
// region, so that its derivatives leave the free one undetermined there.
// Its solve either gives the equation basis's state or ends with a line
// naming the equation basis and the procedure basis whose routine takes
// the known one and the fraction; both then hold the state (the equation
// basis's T and P). These once ended without a line.
// n-Hexane/water/methanol at 53.40 C, VFR 0.5, P free, meets the fraction
// at 1 bar by a liquid of n-hexane and methanol (a trial liquid at
// tangent-plane distance -2.12) and at 1.82187 bar by one of water and
// methanol (-1.85), the least deep, which the equation basis gives. There
// the TP flash gives all liquid, so that ProcedurePV's and ProcedurePH's
// routines (each searching T by TP flashes) give another T: each is
// refused, naming ProcedureTV and Equation. They once gave 1 bar.
TEST_F(FlashGridProcedureLimits, AProcedureBasisInAnotherFormSaysWhatHoldsTheState) {
  struct Case {
    const Mixture* mixture;
    const char* basis;
    const char* named;  // the procedure basis that holds the state
    const char* take;   // the line's start
    double t, p, vfr;   // C (the TV form; NaN: the PV form), bar, VFR
  };
  const double nan = std::nan("");
  const Case cases[] = {
      {&kBenzeneToluene, "ProcedurePH", "ProcedureTV",
       "take FLASHBASIS \"Equation\", or \"ProcedureTV\"", 95.04171952265007, 1.0, 0.0},
      {&kHexaneWaterWet, "ProcedurePH", "ProcedurePV",
       "take FLASHBASIS \"Equation\", or \"ProcedurePV\"", nan, 1.0, 0.0},
      {&kHexaneWaterWithMethanol, "ProcedurePV", "ProcedureTV",
       "take FLASHBASIS \"ProcedureTV\" or \"Equation\"", 53.40288786127312, 1.0, 0.5},
      {&kHexaneWaterWithMethanol, "ProcedurePH", "ProcedureTV",
       "take FLASHBASIS \"ProcedureTV\" or \"Equation\"", 53.40288786127312, 1.0, 0.5},
  };
  for (const Case& c : cases) {
    std::ostringstream where;
    where << c.mixture->name << ", " << c.basis << " in the " << (std::isnan(c.t) ? "PV" : "TV")
          << " form at VFR " << c.vfr;
    const Answer e =
        Solve(kStream2, *c.mixture, c.t, c.p, "Equation", "Rigorous", nan, {}, "1e-14", c.vfr);
    ASSERT_TRUE(e.converged) << where.str() << ", Equation: " << e.message;
    const Answer a =
        Solve(kStream2, *c.mixture, c.t, c.p, c.basis, "Rigorous", nan, {}, "1e-14", c.vfr);
    if (a.converged) {
      EXPECT_NEAR(a.t, e.t, 1e-6) << where.str();
      EXPECT_NEAR(a.p, e.p, 1e-6 * e.p) << where.str();
      continue;
    }
    EXPECT_NE(a.message.find(c.take), std::string::npos) << where.str() << ": " << a.message;
    const Answer named =
        Solve(kStream2, *c.mixture, c.t, c.p, c.named, "Rigorous", nan, {}, "1e-14", c.vfr);
    ASSERT_TRUE(named.converged) << where.str() << ", " << c.named << ": " << named.message;
    EXPECT_NEAR(named.t, e.t, 1e-6) << where.str() << ", " << c.named;
    EXPECT_NEAR(named.p, e.p, 1e-6 * e.p) << where.str() << ", " << c.named;
  }
}

// --- each property with its phase -------------------------------------------------------

// The procedure forms against the equation basis where n-hexane/water
// 0.3/0.7 stands in three phases (its three-phase temperature, at 1 and 20
// bar): the routines order the liquids after they settle them, and every
// property of a liquid goes with it. The TV form (T and VF fixed, P
// free), the PV form (P and VF fixed), and the PH form at the H the
// equation basis's TV answer gives: each gives the equation basis's T, P,
// phases and the enthalpies of the whole and of each phase.
TEST_F(FlashGridProcedureEnthalpies, TheProcedureFormsGiveEachPhaseItsOwnEnthalpy) {
  struct Case {
    double t;  // C (NaN: the PV form)
    double p;  // bar (the TV form's start)
    double vf;
  };
  const Case cases[] = {
      {173.2016195, 20, 0.2}, {61.08800827423966, 1, 0.2}, {std::nan(""), 20, 0.2},
      {std::nan(""), 1, 0.2}, {std::nan(""), 1, 0.35},
  };
  const Family& f = kFlash3;
  const Mixture& mix = kHexaneWaterWet;
  auto compare = [&](const std::string& where, const Answer& a, const Answer& e) {
    if (!a.converged || !e.converged) {
      ADD_FAILURE() << where << ": not converged: " << a.message << e.message;
      return;
    }
    EXPECT_NEAR(a.t, e.t, 1e-6) << where;
    EXPECT_NEAR(a.p, e.p, 1e-6) << where;
    EXPECT_NEAR(a.h, e.h, 1e-7) << where;
    EXPECT_LE(phase_check::Difference(a.phases, e.phases), 1e-6)
        << where << ":" << phase_check::Describe(a.phases) << " against"
        << phase_check::Describe(e.phases);
    for (std::size_t k = 0; k < f.phases.size(); ++k)
      EXPECT_NEAR(a.phaseH[k], e.phaseH[k], 1e-7) << where << ": " << f.phases[k].enthalpy;
  };
  for (const Case& c : cases) {
    const bool tv = !std::isnan(c.t);
    std::ostringstream where;
    where << (tv ? "TV" : "PV") << " at " << (tv ? c.t : c.p) << (tv ? " C" : " bar") << ", VF "
          << c.vf;
    const Answer e =
        Solve(f, mix, c.t, c.p, "Equation", "Rigorous", std::nan(""), {}, "1e-14", c.vf);
    const Answer a = Solve(f, mix, c.t, c.p, tv ? "ProcedureTV" : "ProcedurePV", "Rigorous",
                           std::nan(""), {}, "1e-14", c.vf);
    compare(where.str(), a, e);
    if (!tv || !e.converged) continue;
    const Answer ph = Solve(f, mix, std::nan(""), e.p, "ProcedurePH", "Rigorous", e.h);
    compare(where.str() + ", PH at its H", ph, e);
  }
}

// --- the PH form -------------------------------------------------------------------------

// A basis and property mode (null: the family has none) and its name in a
// failure, "Equation/Rigorous".
struct Combination {
  const char* basis;
  const char* mode;
  std::string name;
};

Combination Of(const char* basis, const char* mode) {
  return {basis, mode,
          std::string(basis) + (mode != nullptr ? "/" : "") + (mode != nullptr ? mode : "")};
}

// The PH form's combinations: every basis and mode of a family with a
// vapour, and ProcedurePH where the family has the procedure forms.
std::vector<Combination> PhCombinations(const Family& f) {
  std::vector<const char*> modes = f.modes;
  if (modes.empty()) modes.push_back(nullptr);
  std::vector<Combination> out;
  for (const char* basis : f.bases)
    for (const char* mode : modes) out.push_back(Of(basis, mode));
  if (f.ph) out.push_back(Of("ProcedurePH", "Rigorous"));
  return out;
}

// What is wrong with a PH run at the state s (temperature t) against the
// PT answer `pt` there: unconverged, another T than t (1e-6 K), other
// phases (1e-6), or a failed independent check at its T; empty when none.
std::string PhFault(const State& s, double t, const Answer& pt, const Answer& a) {
  if (!a.converged) return "not converged: " + a.message;
  if (!(std::fabs(a.t - t) <= 1e-6)) return "T " + Exact(a.t) + phase_check::Describe(a.phases);
  const double d = phase_check::Difference(pt.phases, a.phases);
  if (d > 1e-6)
    return "differs by " + std::to_string(d) + ":" + phase_check::Describe(a.phases) + " against" +
           phase_check::Describe(pt.phases);
  return phase_check::Check(phase_check::Mixture(s.mixture->components), s.family->slots, a.t, s.p,
                            s.mixture->z, a.phases);
}

// The PH runs that may end unconverged or apart from the PT answer, and
// why; any other run that does fails the test, and a listed one that no
// longer does is reported, so that its row goes. A row's combination is
// a part of the run's name: "Equation/Local, ordinary start" is the
// smoothed basis's too.
struct PhKnown {
  const char* family;
  const char* state;        // a part of the run's name: feed, T, pressure
  const char* combination;  // and of its basis, mode and start
  const char* why;
};
// None now: the one there was (benzene/toluene/n-hexane/water 0.9 on the
// procedure basis, from the answers at T -5 and +5 K, whose Newton took
// the whole iteration limit) starts again from the ordinary start, which
// converges, its start given having half the limit.
constexpr std::array<PhKnown, 0> kPhKnown{};

// Five members, evenly, for the wide measurement below.
const Mixture kFiveEven = {"n-pentane/n-hexane/benzene/toluene/water",
                           {"N-PENTANE", "N-HEXANE", "BENZENE", "TOLUENE", "WATER"},
                           {0.2, 0.2, 0.2, 0.2, 0.2}};

// QZ_WIDE=1: the PH form over more states than the test keeps, counted
// (a measurement by hand, not a test of CI's): the family's feeds and two
// of five members at 1, 10 and 20 bar, each 10 K and 0.4 K either side of
// its bubble and dew points (Boundary's physics) and midway between them.
std::vector<State> WideStates(const Family& f, const std::vector<State>& grid) {
  std::vector<const Mixture*> feeds;
  for (const State& s : grid)
    if (std::find(feeds.begin(), feeds.end(), s.mixture) == feeds.end()) feeds.push_back(s.mixture);
  if (f.slots.vapour)
    for (const Mixture* m : {&kFiveBubble, &kFiveEven}) feeds.push_back(m);
  std::vector<State> out;
  for (const Mixture* m : feeds)
    for (double p : {1.0, 10.0, 20.0}) {
      double at[2] = {std::nan(""), std::nan("")};
      for (int k = 0; k < 2; ++k)
        for (double t0 = 0; t0 <= 300 && std::isnan(at[k]); t0 += 50)
          at[k] = Boundary({&f, m, p, t0, k == 0 ? Appears::Bubble : Appears::Dew});
      std::vector<double> ts;
      for (double b : at)
        if (!std::isnan(b))
          for (double d : {-10.0, -0.4, 0.4, 10.0}) ts.push_back(b + d);
      if (!std::isnan(at[0]) && !std::isnan(at[1])) ts.push_back(0.5 * (at[0] + at[1]));
      for (double t : ts) out.push_back({&f, m, p, t});
    }
  return out;
}

// The PH form: H fixed at the PT answer's enthalpy at the grid's state
// (its first combination's, T given) and T free, on every basis and mode
// of each family with a vapour and ProcedurePH: every run converges to the
// state's T (1e-6 K), the PT answer's phases (1e-6) and passes the
// independent check at its T. The re-solve a flowsheet gives too: on the
// equation basis and the procedure one (ProcedurePH where the family has
// it), started from the answer at T -5 and +5 K (its T and phases the
// start values), the same. But for the runs kPhKnown lists. A sampled run
// (common/sampling.h) keeps every other state and the last, each on the
// first combination and one other in turn, and the neighbour's start at
// T +5 K on every sixth state. QZ_WIDE=1 runs the wide states instead
// (WideStates) and counts what fails without failing.
TEST_P(FlashGridForms, ThePhFormConvergesOnEveryBasisAndMode) {
  const std::vector<State>& grid = GetParam().states;
  // The electrolyte flash has no H of the whole to fix (its enthalpies
  // are the feed's and the true species').
  if (grid.empty() || !grid.front().family->slots.vapour ||
      std::string(GetParam().name) == "Eflash")
    return;
  const Family& f = *grid.front().family;
  const bool wide = std::getenv("QZ_WIDE") != nullptr;
  const bool sampled = qztest::Sampled() && !wide;
  const std::vector<State> states = wide ? WideStates(f, grid) : grid;
  const std::vector<Combination> combos = PhCombinations(f);
  const char* mode = f.modes.empty() ? nullptr : "Rigorous";
  const std::vector<Combination> resolved = {Of("Equation", mode),
                                             Of(f.ph ? "ProcedurePH" : "Procedure", mode)};
  std::vector<std::string> failures;
  std::map<std::string, std::array<int, 3>> counts;  // runs, unconverged, wrong
  std::size_t turn = 0;
  int skipped = 0;
  for (std::size_t k = 0; k < states.size(); ++k) {
    if (sampled && k % 2 != 0 && k + 1 != states.size()) continue;
    const State& s = states[k];
    const double t = Temperature(s);
    const Answer pt = Solve(f, *s.mixture, t, s.p, combos[0].basis, combos[0].mode);
    // A PT answer that fails the independent check is no reference (the
    // grid's PT test reports it; the wide states' feeds may ask a family
    // for phases it does not have).
    if (!pt.converged || !std::isfinite(pt.h) ||
        !phase_check::Check(phase_check::Mixture(s.mixture->components), f.slots, t, s.p,
                            s.mixture->z, pt.phases)
             .empty()) {
      ++skipped;
      continue;
    }
    const std::string where = Name(s, t) + ", H " + Exact(pt.h) + ": ";
    auto run = [&](const Combination& c, const std::string& start, const Starts& starts) {
      const Answer a = Solve(f, *s.mixture, t, s.p, c.basis, c.mode, pt.h, starts);
      const std::string fault = PhFault(s, t, pt, a);
      std::array<int, 3>& n = counts[c.name + ", " + start];
      ++n[0];
      if (fault.empty()) return;
      ++n[a.converged ? 2 : 1];
      failures.push_back(where + c.name + ", " + start + ": " + fault);
    };
    const std::size_t other = 1 + turn++ % (combos.size() - 1);
    for (std::size_t c = 0; c < combos.size(); ++c)
      if (!sampled || c == 0 || c == other) run(combos[c], "ordinary start", {});
    for (const Combination& c : resolved)
      for (double dt : {-5.0, 5.0}) {
        if (sampled && (dt < 0 || k % 6 != 0)) continue;
        const char* ptBasis = std::string(c.basis) == "ProcedurePH" ? "Procedure" : c.basis;
        const Answer there = Solve(f, *s.mixture, t + dt, s.p, ptBasis, c.mode);
        if (!there.converged) continue;
        Starts starts = AnswerStarts(f, *s.mixture, there);
        starts.emplace_back("T", there.t);
        run(c, dt < 0 ? "start T -5" : "start T +5", starts);
      }
  }
  std::vector<bool> seen(std::size(kPhKnown), false);
  for (const std::string& failure : failures) {
    bool known = false;
    for (std::size_t k = 0; k < std::size(kPhKnown); ++k)
      if (std::string(GetParam().name) == kPhKnown[k].family &&
          failure.find(kPhKnown[k].state) != std::string::npos &&
          failure.find(kPhKnown[k].combination) != std::string::npos)
        known = seen[k] = true;
    if (!known && !wide) ADD_FAILURE() << failure;
    // QZ_SHOW_UNCONVERGED=1 prints the known ones too.
    if ((known || wide) && std::getenv("QZ_SHOW_UNCONVERGED"))
      std::printf("%s: %s\n", known ? "known" : "wide", failure.c_str());
  }
  if (!sampled && !wide)
    for (std::size_t k = 0; k < std::size(kPhKnown); ++k)
      if (!seen[k] && std::string(GetParam().name) == kPhKnown[k].family)
        ADD_FAILURE() << "known PH failure no longer fails, remove its row: " << kPhKnown[k].state
                      << ": " << kPhKnown[k].combination;
  std::printf("%s: PH form, %zu states (%d without a sound PT answer)\n", GetParam().name,
              states.size(), skipped);
  for (const auto& [key, n] : counts)
    std::printf("  %s: %d runs, %d unconverged, %d wrong\n", key.c_str(), n[0], n[1], n[2]);
}

}  // namespace
}  // namespace flash_grid_test
}  // namespace flash_test
