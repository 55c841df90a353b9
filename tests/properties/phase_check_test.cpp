// The independent check's reading of the free-water form, on states
// derived by hand: n-pentane/ethanol/water 0.3/0.3/0.4 at 50 C and 1 bar.
//
// Vapour pressures (Antoine, bar = 1.01325 / 760 10^(A - B / (t + C))):
// n-pentane 10^(6.87632 - 1075.78 / 283.205) = 1.594527, ethanol
// 10^(8.20417 - 1642.89 / 280.3) = 0.2936896, water 10^(8.07131 - 1730.63 /
// 283.426) = 0.1230564. The activity rule (a_o(T) = a_o 298.15 / 323.15;
// n-pentane a 7.711, q 1.5; ethanol a 0, q 1): ethanol and water mix
// ideally, n-pentane hardly with water.
//
// Vapour and one liquid (Rachford-Rice at K_i = gamma_i(x) p_sat,i / P,
// gamma following the liquid from ethanol/water 0.4/0.6 until it holds):
// V 0.370541331, x (0.000921257497, 0.406696147, 0.592382596), y
// (0.808061292, 0.118749465, 0.0731892428). Against y P: free water has
// tm = 1 - y_w P / p_sat,w = 1 - 0.0731892 / 0.1230564 = 0.405238; the
// trial from n-pentane settles at (0.5408, 0.4521, 0.0071), tm 0.0828;
// those from ethanol and water at the liquid itself, tm 0. Stable.
//
// Vapour, an organic liquid and free water: free water fixes y_w P =
// p_sat,w and x1_w gamma_w(x1) = 1 (its activity); sum y = 1 then gives
// (the organic liquid's first branch, ethanol's share of its organic part
// 0.6) x1 (0.3861687378, 0.5788465464, 0.0349847156), y (0.7233177029,
// 0.1536259001, 0.1230563968), and the n-pentane and ethanol balances V
// 0.1608488126, L1 0.4755827914, the water's free water 0.3635683959. A
// trial liquid from ethanol or water: W_i = y_i P / (gamma_i(w) p_sat,i),
// about (0, 0.1536 / 0.2937, 1) = (0, 0.523, 1) where gamma is 1, settles
// at (0.0002731901, 0.3440032894, 0.6557235203), tm -0.5235029: a liquid
// of ethanol and water, not free water holding traces (at least 99%
// water), forms beside that free water, whose water activity 1 exceeds
// the mixture's. Unstable.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "phase_equilibrium_check.h"

namespace phase_check_test {
namespace {

using phase_check::Kind;
using phase_check::Phase;

const phase_check::Mixture kMixture({"N-PENTANE", "ETHANOL", "WATER"});
const phase_check::Slots kFreeWaterForm = {true, 1, true};
const phase_check::Vector kFeed = {0.3, 0.3, 0.4};
constexpr double kT = 50, kP = 1;

const std::vector<Phase> kVapourAndLiquid = {
    {Kind::Vapour, 0.370541331, {0.808061292, 0.118749465, 0.0731892428}},
    {Kind::Liquid, 0.629458669, {0.000921257497, 0.406696147, 0.592382596}},
    {Kind::FreeWater, 0, {0, 0, 1}}};
const std::vector<Phase> kBesideFreeWater = {
    {Kind::Vapour, 0.1608488126, {0.7233177029, 0.1536259001, 0.1230563968}},
    {Kind::Liquid, 0.4755827914, {0.3861687378, 0.5788465464, 0.0349847156}},
    {Kind::FreeWater, 0.3635683959, {0, 0, 1}}};

// The smoothed basis (README, flash bases) keeps an absent phase at the
// amount FLASHSMOOTHTOL / 4 over its factor: free water beside the stable
// answer, its fraction reported unnormalised as y_w P / p_sat,w =
// 0.5947618, factor 0.405238, holds 2.5e-7 / 0.405238 = 6.16921e-7 at the
// default 1e-6, which the liquid gives up.
std::vector<Phase> Smoothed(double freeWater) {
  std::vector<Phase> phases = kVapourAndLiquid;
  phases[1].fraction -= freeWater;
  phases[2] = {Kind::FreeWater, freeWater, {0, 0, 0.5947618}};
  return phases;
}

TEST(PhaseCheck, TheVapourAndLiquidAnswerPasses) {
  EXPECT_EQ(phase_check::Check(kMixture, kFreeWaterForm, kT, kP, kFeed, kVapourAndLiquid), "");
}

TEST(PhaseCheck, FreeWaterBesideWhichALiquidOfEthanolAndWaterFormsIsRejected) {
  phase_check::Vector lnf;
  for (double y : kBesideFreeWater[0].x) lnf.push_back(std::log(y * kP));
  phase_check::Vector at;
  const double tm = phase_check::LeastLiquidTrial(kMixture, kT, lnf, &at, true);
  EXPECT_NEAR(tm, -0.5235029, 1e-6);
  double sum = 0;
  for (double w : at) sum += w;
  EXPECT_NEAR(at[1] / sum, 0.3440033, 1e-6);
  EXPECT_NEAR(at[2] / sum, 0.6557235, 1e-6);
  for (const double smoothing : {0.0, 1e-6}) {
    const std::string check = phase_check::Check(kMixture, kFreeWaterForm, kT, kP, kFeed,
                                                 kBesideFreeWater, 1e-6, 1e-9, -1e-6, smoothing);
    EXPECT_NE(check.find("a liquid would form (tm -0.5235"), std::string::npos) << check;
  }
}

// The smoothed answer's free water is absent when read as smoothed; as an
// answer of another basis, or with ten times the smoothing's amount, it is
// a present phase whose fractions do not sum to 1.
TEST(PhaseCheck, TheSmoothedBasisAbsentFreeWaterIsAbsent) {
  const auto check = [](double freeWater, double smoothing) {
    return phase_check::Check(kMixture, kFreeWaterForm, kT, kP, kFeed, Smoothed(freeWater), 1e-6,
                              1e-9, -1e-6, smoothing);
  };
  EXPECT_EQ(check(6.16921e-7, 1e-6), "");
  EXPECT_NE(check(6.16921e-7, 0).find("fractions sum to 0.5947618"), std::string::npos);
  EXPECT_NE(check(6.16921e-6, 1e-6).find("fractions sum to 0.5947618"), std::string::npos);
}

}  // namespace
}  // namespace phase_check_test
