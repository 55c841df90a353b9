// The free-water flash solved by the host with the stand-in routines and
// checked by hand (K2W = p_sat,WATER / P, the organic liquid by modified
// Raoult's law with the activity rule of activity_rule.h, so K1W =
// gamma_w(X1) K2W),
// T, P and Z fixed, on the equation basis with rigorous properties:
//   A: benzene, toluene and water without water in the feed, 95 C, 1 bar:
//      the two-phase flash's split, no free water;
//   B: n-pentane and water, half each, 95 C, four times water's vapour
//      pressure: vapour and free water, no organic liquid.
// The external-variable form on its holder's variables, the entropy form's
// balance, the smoothed basis, and the procedure basis, whose three-phase
// flash gives the same numbers but leaves the absent organic liquid's phase
// factor undetermined.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "activity_rule.h"
#include "flash_fixture.h"
#include "zebexp/log.h"
#include "zebexp/problem.h"
#include "zebexp/solver.h"

extern "C" QZ_ModelType* PROPS_FLASH2WFactory();
extern "C" QZ_ModelType* PROPS_FLASH2W_ENTRFactory();

namespace flash_test {
namespace flash2w_solve_test {
namespace {

// The README's data, as much as the cases need.
constexpr double kAtm = 1.01325;  // bar
constexpr double kR = 8.314462618;
constexpr double kMWW = 18.01528;
struct Data {
  double antoine[3], cp[4], tc, tb, dhvap;  // dHvap(Tb) kJ/mol
};
const Data kPentane = {
    {6.87632, 1075.78, 233.205}, {-3.626, 4.873e-1, -2.580e-4, 5.305e-8}, 469.70, 309.22, 25.79};
const Data kWater = {
    {8.07131, 1730.63, 233.426}, {32.24, 1.924e-3, 1.055e-5, -3.596e-9}, 647.10, 373.15, 40.65};

double Psat(const Data& d, double t) {
  return kAtm / 760 * std::pow(10, d.antoine[0] - d.antoine[1] / (t + d.antoine[2]));
}
double GasH(const Data& d, double T) {  // J/mol from 25 C
  auto f = [&](double x) {
    return x * (d.cp[0] + x * (d.cp[1] / 2 + x * (d.cp[2] / 3 + x * d.cp[3] / 4)));
  };
  return f(T) - f(298.15);
}
double GasS(const Data& d, double T) {  // J/mol/K from 25 C at 1.01325 bar
  auto f = [&](double x) {
    return d.cp[0] * std::log(x) + x * (d.cp[1] + x * (d.cp[2] / 2 + x * d.cp[3] / 3));
  };
  return f(T) - f(298.15);
}
double Hvap(const Data& d, double T) {
  return 1000 * d.dhvap * std::pow((d.tc - T) / (d.tc - d.tb), 0.38);
}

const double kT = 95.0;
const double kTK = kT + 273.15;
const double kPB = 4 * Psat(kWater, kT);

class FreeWaterSolve : public FlashTest {
 protected:
  void SetUp() override { zebexp::CallLog::Get().SetEnabled(false); }

  // `top` (taken over by the problem) as instance I, the flash's own
  // members under `own`, its state under I: components, basis, T, P, Z
  // fixed, start values for the phase compositions (X2's when given).
  zebexp::SolveReport Solve(QZ_GENERICMODEL* top, QZ_GENERICMODEL& flash,
                            const std::vector<const char*>& names, const std::vector<double>& z,
                            double p, const char* basis, const std::string& own,
                            const std::vector<double>& y0, const std::vector<double>& x10,
                            const std::vector<double>& x20 = {}) {
    top->ComponentList.SetComponents(names.data(), static_cast<int>(names.size()));
    flash.ComponentList.SetComponents(names.data(), static_cast<int>(names.size()));
    EXPECT_TRUE(m_problem.Add("I", top));
    SetText(*dynamic_cast<QZ_VarParam*>(flash.FindProperty("FLASHBASIS")), basis);
    std::string why;
    EXPECT_TRUE(m_problem.Build(&why)) << why;
    EXPECT_TRUE(m_problem.Fix("I.T", kT));
    EXPECT_TRUE(m_problem.Fix("I.P", p));
    for (std::size_t i = 0; i < names.size(); ++i) {
      const std::string c = std::string("(\"") + names[i] + "\")";
      EXPECT_TRUE(m_problem.Fix((own + "Z" + c).c_str(), z[i]));
      EXPECT_TRUE(m_problem.SetValue(("I.Y" + c).c_str(), y0[i]));
      EXPECT_TRUE(m_problem.SetValue(("I.X1" + c).c_str(), x10[i]));
      if (!x20.empty()) {
        EXPECT_TRUE(m_problem.SetValue(("I.X2" + c).c_str(), x20[i]));
      }
    }
    return zebexp::Solve(m_problem);
  }
  zebexp::SolveReport CaseB(QZ_GENERICMODEL* top, QZ_GENERICMODEL& flash, const char* basis,
                            const std::string& own) {
    return Solve(top, flash, {"N-PENTANE", "WATER"}, {0.5, 0.5}, kPB, basis, own, {0.7, 0.3},
                 {0.5, 0.02});
  }

  double Value(const std::string& path) const {
    const auto* v = dynamic_cast<const QZ_VarParam*>(m_problem.Find(path.c_str()));
    EXPECT_NE(v, nullptr) << path;
    return v != nullptr ? v->CurrentValue().Real() : std::nan("");
  }
  void Near(const std::string& path, double expected, double tolerance) {
    EXPECT_NEAR(Value(path), expected, tolerance * std::max(1.0, std::fabs(expected))) << path;
  }

  // Case B on the state under I. and the own members under `own`.
  void ExpectCaseB(const std::string& own, double tolerance) {
    // The absent organic liquid's fractions: y_p = gamma_p K_p x1_p = 0.75
    // and y_w = gamma_w K2W x1_w = K2W (water's activity 1), gamma at X1
    // normalised; by substitution x1 = (0.479050, 0.0020091).
    const double kp = Psat(kPentane, kT) / kPB;
    double x1p = 0.5, x1w = 0.01;
    for (int step = 0; step < 100; ++step) {
      double gp, gw;
      activity_rule::LnGamma(activity_rule::kPentane, kT, x1p, x1w, gp, gw);
      x1p = 0.75 / (std::exp(gp) * kp);
      x1w = std::exp(-gw);
    }
    const char* p = "(\"N-PENTANE\")";
    const char* w = "(\"WATER\")";
    Near(std::string("I.Y") + p, 0.75, tolerance);
    Near(std::string("I.Y") + w, 0.25, tolerance);
    Near("I.VF", 2.0 / 3, tolerance);
    // The smoothed factors are not exactly 0, and "Required_VF" multiplies
    // the two liquids' by 1000: there VFR is checked against the equation.
    if (tolerance <= 1e-9)
      Near(own + "VFR", 2.0 / 3, tolerance);
    else
      Near(own + "VFR",
           Value("I.VF") - Value(own + "VFACTOR") +
               1000 * Value(own + "L1FACTOR") * Value(own + "L2FACTOR"),
           1e-9);
    Near("I.LF1", 0.0, tolerance);
    Near("I.LF2", 1.0 / 3, tolerance);
    Near(std::string("I.X2") + p, 0.0, tolerance);
    Near(std::string("I.X2") + w, 1.0, tolerance);
    Near(std::string("I.X1") + p, x1p, tolerance);
    Near(std::string("I.X1") + w, x1w, tolerance);
    Near(own + "L1FACTOR", 1 - x1p - x1w, tolerance);
    Near(own + "VFACTOR", 0.0, tolerance);
    Near(own + "L2FACTOR", 0.0, tolerance);
    Near(own + "K2W", 0.25, tolerance);
    Near(own + "K1W", 0.25 / x1w, tolerance);
    Near(own + "MWL2", kMWW, tolerance);
    const double hv = (0.75 * GasH(kPentane, kTK) + 0.25 * GasH(kWater, kTK)) * 1e-6;
    const double hl2 = (GasH(kWater, kTK) - Hvap(kWater, kTK)) * 1e-6;
    Near("I.HV", hv, tolerance);
    Near("I.HL2", hl2, tolerance);
    Near(own + "H", 2.0 / 3 * hv + 1.0 / 3 * hl2, tolerance);
    Near(own + "RHOML2", Value(own + "RHOL2") * kMWW, tolerance);
  }

  zebexp::Problem m_problem;
};

// The hand check's own numbers, derived by hand above.
TEST_F(FreeWaterSolve, TheWorkedNumbers) {
  EXPECT_NEAR(Psat(kWater, kT), 0.84478, 5e-5);
  EXPECT_NEAR(kPB, 3.3791, 1e-4);
  EXPECT_NEAR(Psat(kPentane, kT), 5.2900, 1e-4);
  EXPECT_NEAR(Psat(kPentane, kT) / kPB, 1.5655, 1e-4);
  EXPECT_NEAR(0.75 / (Psat(kPentane, kT) / kPB), 0.47909, 1e-5);  // Raoult, without gamma
}

TEST_F(FreeWaterSolve, CaseBVapourAndFreeWater) {
  auto* flash = static_cast<QZ_PROPS_FLASH2W*>(PROPS_FLASH2WFactory());
  const zebexp::SolveReport report = CaseB(flash, *flash, "Equation", "I.");
  ASSERT_TRUE(report.converged) << report.Text();
  ExpectCaseB("I.", 1e-9);
}

TEST_F(FreeWaterSolve, CaseBSmoothed) {
  auto* flash = static_cast<QZ_PROPS_FLASH2W*>(PROPS_FLASH2WFactory());
  const zebexp::SolveReport report = CaseB(flash, *flash, "SmoothEquation", "I.");
  ASSERT_TRUE(report.converged) << report.Text();
  ExpectCaseB("I.", 1e-5);
}

TEST_F(FreeWaterSolve, CaseBOnTheHoldersVariables) {
  auto* holder = new ExternalsHolder<QZ_PROPS_FLASH2W_EXT>;
  const zebexp::SolveReport report = CaseB(holder, holder->FLASH, "Equation", "I.FLASH.");
  ASSERT_TRUE(report.converged) << report.Text();
  ExpectCaseB("I.FLASH.", 1e-9);
}

// The entropy form: the same numbers and S = VF SV + LF1 SL1 + LF2 SL2
// with the stand-in's phase entropies (the organic liquid's at its
// composition, not normalised by the routine's rule, only through SL1,
// which LF1 = 0 weighs out).
TEST_F(FreeWaterSolve, CaseBWithEntropies) {
  auto* flash = static_cast<QZ_PROPS_FLASH2W_ENTR*>(PROPS_FLASH2W_ENTRFactory());
  const zebexp::SolveReport report = CaseB(flash, *flash, "Equation", "I.");
  ASSERT_TRUE(report.converged) << report.Text();
  ExpectCaseB("I.", 1e-9);
  const double y[] = {0.75, 0.25};
  double sv = 0.0;
  for (int i = 0; i < 2; ++i) {
    const Data& d = i == 0 ? kPentane : kWater;
    sv += y[i] * (GasS(d, kTK) - kR * std::log(kPB / kAtm) - kR * std::log(y[i]));
  }
  const double sl2 =
      GasS(kWater, kTK) - kR * std::log(Psat(kWater, kT) / kAtm) - Hvap(kWater, kTK) / kTK;
  Near("I.SV", sv, 1e-9);
  Near("I.SL2", sl2, 1e-9);
  Near("I.S", 2.0 / 3 * sv + 1.0 / 3 * sl2, 1e-9);
}

// Case A: no water in the feed. The two-phase flash's numbers, water 0 in
// every phase, no free water: its factor is 1 (sum X2 = 0). Each form
// solves it: the plain flash, the external-variable one on the holder's
// variables, and the entropy form, whose S weighs its phase entropies.
// All start from the same point: X2 at 1/3 each, the plain form's own
// start (the holder's arrays start at 0.5, whose sum of 1.5 leads the
// iteration astray).
class FreeWaterCaseA : public FreeWaterSolve {
 protected:
  zebexp::SolveReport CaseA(QZ_GENERICMODEL* top, QZ_GENERICMODEL& flash, const std::string& own) {
    return Solve(top, flash, {"BENZENE", "TOLUENE", "WATER"}, {0.5, 0.5, 0.0}, 1.0, "Equation", own,
                 {0.6, 0.4, 0.0}, {0.4, 0.6, 0.0}, {1.0 / 3, 1.0 / 3, 1.0 / 3});
  }
  void ExpectCaseA(const std::string& own) {
    Near("I.VF", 0.49404, 1e-5);
    Near(own + "VFR", 0.49404, 1e-5);
    Near("I.LF1", 1 - 0.49404, 1e-5);
    Near("I.LF2", 0.0, 1e-9);
    Near("I.X1(\"BENZENE\")", 0.39029, 1e-5);
    Near("I.X1(\"TOLUENE\")", 0.60971, 1e-5);
    Near("I.Y(\"BENZENE\")", 0.61236, 1e-5);
    Near("I.Y(\"TOLUENE\")", 0.38764, 1e-5);
    for (const char* c : {"BENZENE", "TOLUENE", "WATER"}) {
      const std::string at = std::string("(\"") + c + "\")";
      Near("I.X2" + at, 0.0, 1e-9);
    }
    Near("I.X1(\"WATER\")", 0.0, 1e-9);
    Near("I.Y(\"WATER\")", 0.0, 1e-9);
    Near(own + "L2FACTOR", 1.0, 1e-9);
    Near(own + "VFACTOR", 0.0, 1e-9);
    Near(own + "L1FACTOR", 0.0, 1e-9);
  }
};

TEST_F(FreeWaterCaseA, NoWaterInTheFeed) {
  auto* flash = static_cast<QZ_PROPS_FLASH2W*>(PROPS_FLASH2WFactory());
  const zebexp::SolveReport report = CaseA(flash, *flash, "I.");
  ASSERT_TRUE(report.converged) << report.Text();
  ExpectCaseA("I.");
}

TEST_F(FreeWaterCaseA, OnTheHoldersVariables) {
  auto* holder = new ExternalsHolder<QZ_PROPS_FLASH2W_EXT>;
  const zebexp::SolveReport report = CaseA(holder, holder->FLASH, "I.FLASH.");
  ASSERT_TRUE(report.converged) << report.Text();
  ExpectCaseA("I.FLASH.");
}

TEST_F(FreeWaterCaseA, WithEntropies) {
  auto* flash = static_cast<QZ_PROPS_FLASH2W_ENTR*>(PROPS_FLASH2W_ENTRFactory());
  const zebexp::SolveReport report = CaseA(flash, *flash, "I.");
  ASSERT_TRUE(report.converged) << report.Text();
  ExpectCaseA("I.");
  Near("I.S",
       Value("I.VF") * Value("I.SV") + Value("I.LF1") * Value("I.SL1") +
           Value("I.LF2") * Value("I.SL2"),
       1e-9);
  EXPECT_GT(std::fabs(Value("I.SL1") - Value("I.SV")), 1.0);  // the weights matter
}

// The procedure basis: the free-water flash routine gives case B's numbers,
// the absent organic liquid's fractions unnormalised among them, and the
// model takes each phase's factor as what its fractions lack of 1: the
// absent liquid's factor is the equation basis's (its phase-factor call
// alone holds for any L1FACTOR >= 0 at LF1 = 0).
TEST_F(FreeWaterSolve, TheProcedureBasisGivesTheAbsentLiquidsFactor) {
  auto* flash = static_cast<QZ_PROPS_FLASH2W*>(PROPS_FLASH2WFactory());
  const zebexp::SolveReport report = CaseB(flash, *flash, "Procedure", "I.");
  ASSERT_TRUE(report.converged) << report.Text();
  ExpectCaseB("I.", 1e-9);
}

}  // namespace
}  // namespace flash2w_solve_test
}  // namespace flash_test
