// The electrolyte routines called directly: equilibrium constants from the
// formation data, the flash's reaction and salt residuals, the salt's
// entropy, the activity coefficients of dissolved species and the pH, each
// against numbers worked by hand from the README's data; a species without
// data fails with 3.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "common/host_balance.h"
#include "routine_frame.h"
#include "zebexp/routines.h"

namespace electrolyte_routines_test {
namespace {

using routine_test::Frame;
using namespace zebexp;

constexpr double kR = 8.314462618;  // J/mol/K
constexpr double kT0 = 298.15;
constexpr double kMw = 0.018015;  // kg/mol of water

// Formation data (kJ/mol) of the README, and the hand values they give.
// Water: dG = -157.244 + 237.129 = 79.885, dH = -229.994 + 285.830 = 55.836.
const double kLnKw = -79885 / (kR * kT0);  // -32.225246, K 1.011005e-14
// Salt: dG = -261.905 - 131.228 + 384.138 = -8.995, K = 37.658.
const double kLnKsp = 8995 / (kR * kT0);
// CO2(AQ) + WATER = H+ + HCO3-: dG = -586.77 + 385.98 + 237.129 = 36.339.
const double kLnK1 = -36339 / (kR * kT0);
// HCO3- = H+ + CO3--: dG = -527.81 + 586.77 = 58.96.
const double kLnK2 = -58960 / (kR * kT0);

enum List {
  kWaterIons = 11,  // WATER, H+, OH-
  kBrine = 12,      // WATER, NA+, CL-, NACL(S)
  kCarbonate = 13,  // WATER, H+, CO2(AQ), HCO3-, CO3--, NA+, CL-, OH-
  kOrganic = 14,    // BENZENE, WATER, NA+
  kIonsAlone = 15,  // NA+, CL-
};

class Electrolytes : public qztest::HostBalancedTest {
 protected:
  static void SetUpTestSuite() {
    const char* water[] = {"WATER", "H+", "OH-"};
    const char* brine[] = {"WATER", "NA+", "CL-", "NACL(S)"};
    const char* carbonate[] = {"WATER", "H+", "CO2(AQ)", "HCO3-", "CO3--", "NA+", "CL-", "OH-"};
    const char* organic[] = {"BENZENE", "WATER", "NA+"};
    const char* ions[] = {"NA+", "CL-"};
    DefineRoutineComponentList(kWaterIons, water, 3);
    DefineRoutineComponentList(kBrine, brine, 4);
    DefineRoutineComponentList(kCarbonate, carbonate, 8);
    DefineRoutineComponentList(kOrganic, organic, 3);
    DefineRoutineComponentList(kIonsAlone, ions, 2);
  }
};

Routine14 Wql(const char* entry) {
  Routine14 routine = FindRoutine14("wql", entry);
  EXPECT_NE(nullptr, routine) << LastRoutineError();
  return routine;
}

// Mole fractions of a solution of the given molalities in 1 kg of water
// (the water first, then the solutes in order).
std::vector<double> Solution(std::vector<double> molalities) {
  std::vector<double> x{1 / kMw};
  x.insert(x.end(), molalities.begin(), molalities.end());
  double sum = 0;
  for (double v : x) sum += v;
  for (double& v : x) v /= sum;
  return x;
}

int Keq(int list, double t, const std::vector<double>& nu, double& k) {
  Frame f;
  f.Real(t).Reals(nu).Out();
  const int failure = f.Call14(Wql("YW55IF_gpikeq_elec"), 0, list);
  k = f.Output(0);
  return failure;
}

// The constant on the mole-fraction scale: the molality-based K_m of the
// formation data times M_w to the sum of the dissolved species'
// coefficients (water and a salt count 0).
TEST_F(Electrolytes, EquilibriumConstantsFromFormationData) {
  struct Case {
    const char* what;
    int list;
    double t;
    std::vector<double> nu;
    double lnK;
  };
  // van 't Hoff to 60 C with dH = 55.836 kJ/mol: ln K rises by
  // 55836 / R (1/298.15 - 1/333.15) = 2.3664, K_m 1.078e-13.
  const double kw60 = kLnKw - 55836 / kR * (1 / 333.15 - 1 / kT0);
  const double lnMw = std::log(kMw);  // -4.016718
  const Case cases[] = {
      {"water dissociation, 25 C", kWaterIons, 25, {-1, 1, 1}, kLnKw + 2 * lnMw},
      {"the same written backwards", kWaterIons, 25, {1, -1, -1}, -kLnKw - 2 * lnMw},
      {"water dissociation, 60 C", kWaterIons, 60, {-1, 1, 1}, kw60 + 2 * lnMw},
      {"salt solubility product", kBrine, 25, {0, 1, 1, -1}, kLnKsp + 2 * lnMw},
      {"first carbonate step", kCarbonate, 25, {-1, 1, -1, 1, 0, 0, 0, 0}, kLnK1 + lnMw},
      {"second carbonate step", kCarbonate, 25, {0, 1, 0, -1, 1, 0, 0, 0}, kLnK2 + lnMw},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    double k = 0;
    ASSERT_EQ(0, Keq(c.list, c.t, c.nu, k));
    EXPECT_NEAR(std::log(k), c.lnK, 1e-9);
  }
  // The published molality-based checks, carried to the mole-fraction
  // scale: K_w 1.01e-14 M_w^2 (3.28e-18), K_sp 37.7 (mol/kg)^2 within 1 %
  // of 37.8, pK1 6.37 - log10 M_w (8.11); at 60 C the handbook's 9.6e-14
  // within 15 % (dH held constant: water's ionisation changes its heat
  // capacity).
  const double mw2 = kMw * kMw;
  double k = 0;
  Keq(kWaterIons, 25, {-1, 1, 1}, k);
  EXPECT_NEAR(k / mw2, 1.01e-14, 0.005e-14);
  Keq(kBrine, 25, {0, 1, 1, -1}, k);
  EXPECT_NEAR(k / mw2, 37.8, 0.378);
  Keq(kCarbonate, 25, {-1, 1, -1, 1, 0, 0, 0, 0}, k);
  EXPECT_NEAR(-std::log10(k / kMw), 6.37, 0.005);
  Keq(kWaterIons, 60, {-1, 1, 1}, k);
  EXPECT_NEAR(k / mw2, 9.6e-14, 0.15 * 9.6e-14);
}

// A species the routine has no data for is named through the failure flag
// 3, never a silent 0 or NaN; a species without a coefficient needs none.
TEST_F(Electrolytes, ASpeciesWithoutDataFailsWithThree) {
  double k = 0;
  EXPECT_EQ(3, Keq(kOrganic, 25, {-1, 0, 1}, k));
  EXPECT_EQ(Frame::kFill, k);
  EXPECT_EQ(0, Keq(kOrganic, 25, {0, -1, 0}, k));  // benzene with coefficient 0

  const std::vector<double> x = {0.1, 0.8, 0.1};
  Frame eq;
  eq.Real(25).Real(1).Reals(x).Texts({"VLE", "VLE", "Ion"}).Reals({-1, 0, 1}).Out();
  EXPECT_EQ(3, eq.Call14(Wql("YW55IF_gppEqResid"), 0, kOrganic));
  Frame salt;
  salt.Real(25).Real(1).Reals(x).Texts({"VLE", "VLE", "Ion"}).Reals({-1, 0, 1}).Real(0).Out();
  EXPECT_EQ(3, salt.Call14(Wql("YW55IF_gppSaltResid"), 0, kOrganic));
}

// The flash's equilibrium residual: ln Q - ln K with water's activity its
// mole fraction and a dissolved species' its molality.
TEST_F(Electrolytes, ReactionResidualOnTheMolalityScale) {
  struct Case {
    const char* what;
    std::vector<double> x;
    int failure;
    double r;
  };
  // Pure water with m_H = m_OH = sqrt(K_w): r = -ln x_w (3.6e-9).
  const double m = std::exp(kLnKw / 2);
  const std::vector<double> neutral = Solution({m, m});
  // 0.01 mol/kg of each ion: r = 2 ln 0.01 - ln x_w - ln K_w.
  const std::vector<double> strong = Solution({0.01, 0.01});
  const Case cases[] = {
      {"pure water", neutral, 0, -std::log(neutral[0])},
      {"0.01 mol/kg of each ion", strong, 0, 2 * std::log(0.01) - std::log(strong[0]) - kLnKw},
      {"an ion absent", {0.9, 0.1, 0.0}, 4, 0.0},
      {"no water for a dissolved species", {0.0, 0.5, 0.5}, 4, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Frame f;
    f.Real(25).Real(1).Reals(c.x).Texts({"VLE", "Ion", "Ion"}).Reals({-1, 1, 1}).Out();
    ASSERT_EQ(c.failure, f.Call14(Wql("YW55IF_gppEqResid"), 0, kWaterIons));
    if (c.failure == 0) {
      EXPECT_NEAR(f.Output(0), c.r, 1e-12);
    }
  }
}

// The salt residual Q / K_sp - 1 + SFACTOR: 0 at saturation without slack,
// the slack 1 - Q / K_sp below it, SFACTOR - 1 without ions; a reaction
// written as precipitation is read backwards.
TEST_F(Electrolytes, SaltResidualIsTheSaturationRatio) {
  const double ksp = std::exp(kLnKsp);
  const double saturated = std::sqrt(ksp);  // 6.1366 mol/kg
  struct Case {
    const char* what;
    std::vector<double> molal;  // NA+, CL-
    std::vector<double> nu;
    double slack;
    double r;
  };
  const Case cases[] = {
      {"saturated", {saturated, saturated}, {0, 1, 1, -1}, 0.0, 0.0},
      {"3 mol/kg with its slack", {3, 3}, {0, 1, 1, -1}, 1 - 9 / ksp, 0.0},
      {"3 mol/kg, no slack", {3, 3}, {0, 1, 1, -1}, 0.0, 9 / ksp - 1},
      {"no ions", {0, 0}, {0, 1, 1, -1}, 0.25, -0.75},
      {"written as precipitation", {2, 4}, {0, -1, -1, 1}, 0.0, 8 / ksp - 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<double> x = Solution({c.molal[0], c.molal[1], 0});
    Frame f;
    f.Real(25)
        .Real(1)
        .Reals(x)
        .Texts({"VLE", "Ion", "Ion", "Salt"})
        .Reals(c.nu)
        .Real(c.slack)
        .Out();
    ASSERT_EQ(0, f.Call14(Wql("YW55IF_gppSaltResid"), 0, kBrine));
    EXPECT_NEAR(f.Output(0), c.r, 1e-9);
  }
}

// The salt's entropy: its standard entropy 72.13 J/mol/K at 25 C, carried
// by its constant heat capacity 50.50 J/mol/K.
TEST_F(Electrolytes, SaltEntropyFromItsStandardEntropy) {
  for (double t : {25.0, 100.0}) {
    Frame f;
    f.Real(t).Real(1).Reals({0, 0, 0, 1}).Out();
    ASSERT_EQ(0, f.Call14(Wql("YW55IF_gpissx"), 0, kBrine));
    EXPECT_NEAR(f.Output(0), 72.13 + 50.50 * std::log((t + 273.15) / kT0), 1e-9) << t;
  }
  // Water in the salt phase (as the host's differences move it there) takes
  // its own solid at 25 C as reference: half and half at 25 C, 72.13 / 2.
  Frame moved;
  moved.Real(25).Real(1).Reals({1, 0, 0, 1}).Out();
  ASSERT_EQ(0, moved.Call14(Wql("YW55IF_gpissx"), 0, kBrine));
  EXPECT_NEAR(moved.Output(0), 72.13 / 2, 1e-12);
}

// Activity coefficients on the mole-fraction basis, ideal: 1 for water, a
// molecular component and a dissolved species alike (within the bounds
// 0 to 30 of the models' coefficient type; a coefficient that turned mole
// fractions into molalities, 1 / (x_w M_w) >= 55.5, would pass them).
TEST_F(Electrolytes, ActivityCoefficientsAreIdealOnTheMoleFractionScale) {
  Frame f;
  f.Real(25).Real(1).Reals({0.2, 0.7, 0.1}).Outs(3);
  ASSERT_EQ(0, f.Call14(Wql("YW55IF_gpilax"), 0, kOrganic));
  EXPECT_EQ(f.Outputs(0), (std::vector<double>{1.0, 1.0, 1.0}));
  Frame dry;
  dry.Real(25).Real(1).Reals({0.5, 0.5}).Outs(2);
  EXPECT_EQ(4, dry.Call14(Wql("YW55IF_gpilax"), 0, kIonsAlone));
}

// pH from the true hydrogen-ion molality by the water and carbonate
// equilibria and the charge balance.
TEST_F(Electrolytes, PhOfTheTrueSolution) {
  struct Case {
    const char* what;
    // molalities of H+, CO2(AQ), HCO3-, CO3--, NA+, CL-, OH-
    std::vector<double> molal;
    double ph;
    double tolerance;
  };
  const double kw = std::exp(kLnKw);
  const double k1 = std::exp(kLnK1);
  const double k2 = std::exp(kLnK2);
  // CO2 0.01 mol/kg: h^2 = K1 C x_w + K_w x_w (carbonate and hydroxide
  // negligible otherwise), x_w = 1 / (1 + 0.01 M_w).
  const double xw = 1 / (1 + 0.01 * kMw);
  const double hCo2 = std::sqrt((k1 * 0.01 + kw) * xw);
  const Case cases[] = {
      {"pure water", {0, 0, 0, 0, 0, 0, 0}, -0.5 * std::log10(kw), 1e-9},
      {"brine is neutral",
       {0, 0, 0, 0, 1, 1, 0},
       -0.5 * std::log10(kw * (1 / (1 + 2 * kMw))),
       1e-9},
      {"0.01 mol/kg of a strong acid", {0.01, 0, 0, 0, 0, 0.01, 0}, 2.0, 1e-6},
      {"0.01 mol/kg of a strong base",
       {0, 0, 0, 0, 0.01, 0, 0.01},
       -std::log10(kw / (1 + 0.02 * kMw) / 0.01),
       1e-6},
      // To 0.005: h^2 drops K1 against h (0.7 %).
      {"0.01 mol/kg of carbon dioxide", {0, 0.01, 0, 0, 0, 0, 0}, -std::log10(hCo2), 0.005},
      // Bicarbonate: h close to sqrt(K1 K2 x_w).
      {"0.1 mol/kg of bicarbonate", {0, 0, 0.1, 0, 0.1, 0, 0}, -0.5 * std::log10(k1 * k2), 0.02},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<double> x = Solution(c.molal);
    Frame f;
    f.Real(25).Real(1).Reals(x).Out();
    ASSERT_EQ(0, f.Call14(Wql("YW55IF_gpiph"), 0, kCarbonate));
    EXPECT_NEAR(f.Output(0), c.ph, c.tolerance);
  }
  Frame pure;  // the published check
  pure.Real(25).Real(1).Reals({1, 0, 0, 0, 0, 0, 0, 0}).Out();
  ASSERT_EQ(0, pure.Call14(Wql("YW55IF_gpiph"), 0, kCarbonate));
  EXPECT_NEAR(pure.Output(0), 7.00, 0.005);
  Frame dry;  // no water: no molality
  dry.Real(25).Real(1).Reals({0.5, 0.5}).Out();
  EXPECT_EQ(4, dry.Call14(Wql("YW55IF_gpiph"), 0, kIonsAlone));
}

}  // namespace
}  // namespace electrolyte_routines_test
