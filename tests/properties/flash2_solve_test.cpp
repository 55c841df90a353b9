// The two-phase flash solved by the host with the stand-in routines and
// checked by hand: benzene and toluene, Z = (0.5, 0.5), at 95 C and 1 bar
// (two phases) and at 70 C (liquid), on each flash basis; the
// external-variable form on its holder's variables; the entropy form's
// balance; and the local property mode, whose routines the stand-in lacks.
// The three-phase flash on the same case, its second liquid locked out.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "flash_fixture.h"
#include "zebexp/log.h"
#include "zebexp/problem.h"
#include "zebexp/solver.h"

extern "C" QZ_ModelType* PROPS_FLASH2Factory();
extern "C" QZ_ModelType* PROPS_FLASH2_ENTRFactory();
extern "C" QZ_ModelType* PROPS_FLASH3Factory();
extern "C" QZ_ModelType* PROPS_FLASH3_ENTRFactory();

namespace flash_test {
namespace flash2_solve_test {
namespace {

// The worked numbers, from the README's data, a few lines each.
constexpr double kR = 8.314462618;     // J/mol/K
constexpr double kAtm = 1.01325;       // bar
const double kM[] = {78.114, 92.141};  // benzene, toluene
const double kRho[] = {873.6, 862.3};
const double kAntoine[][3] = {{6.90565, 1211.033, 220.790}, {6.95464, 1344.8, 219.482}};
const double kCp[][4] = {{-33.92, 4.739e-1, -3.017e-4, 7.130e-8},
                         {-24.35, 5.125e-1, -2.765e-4, 4.911e-8}};
const double kCritical[][3] = {{562.05, 353.24, 30.72},
                               {591.75, 383.78, 33.18}};  // Tc, Tb, dHvap(Tb)

double Psat(int i, double t) {
  return kAtm / 760 * std::pow(10, kAntoine[i][0] - kAntoine[i][1] / (t + kAntoine[i][2]));
}
// Ideal-gas enthalpy (J/mol) and entropy at 1.01325 bar (J/mol/K) from 25 C.
double GasH(int i, double T) {
  auto f = [&](double x) {
    return x * (kCp[i][0] + x * (kCp[i][1] / 2 + x * (kCp[i][2] / 3 + x * kCp[i][3] / 4)));
  };
  return f(T) - f(298.15);
}
double GasS(int i, double T) {
  auto f = [&](double x) {
    return kCp[i][0] * std::log(x) + x * (kCp[i][1] + x * (kCp[i][2] / 2 + x * kCp[i][3] / 3));
  };
  return f(T) - f(298.15);
}
double Hvap(int i, double T) {
  return 1000 * kCritical[i][2] *
         std::pow((kCritical[i][0] - T) / (kCritical[i][0] - kCritical[i][1]), 0.38);
}

struct TwoPhase {
  double K[2], x[2], y[2], vf, mwl, mwv, rhov, rhol, hv, hl, h, sv, sl, s;
};

TwoPhase ByHand(double t, double p) {
  TwoPhase e{};
  const double T = t + 273.15;
  for (int i = 0; i < 2; ++i) e.K[i] = Psat(i, t) / p;
  e.x[0] = (1 - e.K[1]) / (e.K[0] - e.K[1]);
  e.x[1] = 1 - e.x[0];
  for (int i = 0; i < 2; ++i) e.y[i] = e.K[i] * e.x[i];
  e.vf = (0.5 - e.x[0]) / (e.y[0] - e.x[0]);
  e.mwl = e.x[0] * kM[0] + e.x[1] * kM[1];
  e.mwv = e.y[0] * kM[0] + e.y[1] * kM[1];
  e.rhov = p * 100 / (kR * T);
  e.rhol = 1 / (e.x[0] * kM[0] / kRho[0] + e.x[1] * kM[1] / kRho[1]);
  for (int i = 0; i < 2; ++i) {
    e.hv += e.y[i] * GasH(i, T) * 1e-6;
    e.hl += e.x[i] * (GasH(i, T) - Hvap(i, T)) * 1e-6;
    e.sv += e.y[i] * (GasS(i, T) - kR * std::log(p / kAtm) - kR * std::log(e.y[i]));
    e.sl += e.x[i] * (GasS(i, T) - kR * std::log(Psat(i, t) / kAtm) - Hvap(i, T) / T -
                      kR * std::log(e.x[i]));
  }
  e.h = e.vf * e.hv + (1 - e.vf) * e.hl;
  e.s = e.vf * e.sv + (1 - e.vf) * e.sl;
  return e;
}

class FlashSolve : public FlashTest {
 protected:
  void SetUp() override { zebexp::CallLog::Get().SetEnabled(false); }

  // The flash `flash` (taken over by the problem) as instance F, or the test
  // holder of the external form as H, with benzene and toluene, the given
  // flash basis and property mode, T, P and Z fixed; then solved from the
  // assignments' start but for the phase compositions: the flash starts
  // them equal (1/n), where the equation basis cannot tell the vapour from
  // the liquid (its Jacobian is singular there), so the user's start
  // values are Y = (0.6, 0.4) and X = (0.4, 0.6).
  zebexp::SolveReport Solve(QZ_GENERICMODEL* top, QZ_GENERICMODEL& flash, const char* basis,
                            const char* propmode, double t, const std::string& prefix) {
    const char* names[] = {"BENZENE", "TOLUENE"};
    top->ComponentList.SetComponents(names, 2);
    flash.ComponentList.SetComponents(names, 2);
    const std::string instance = prefix.substr(0, prefix.find('.'));
    EXPECT_TRUE(m_problem.Add(instance.c_str(), top));
    SetText(*dynamic_cast<QZ_VarParam*>(flash.FindProperty("FLASHBASIS")), basis);
    SetText(*dynamic_cast<QZ_VarParam*>(flash.FindProperty("PROPMODE")), propmode);
    std::string why;
    EXPECT_TRUE(m_problem.Build(&why)) << why;
    const std::string state = instance + ".";
    EXPECT_TRUE(m_problem.Fix((state + "T").c_str(), t));
    EXPECT_TRUE(m_problem.Fix((state + "P").c_str(), 1.0));
    EXPECT_TRUE(m_problem.Fix((prefix + "Z(\"BENZENE\")").c_str(), 0.5));
    EXPECT_TRUE(m_problem.Fix((prefix + "Z(\"TOLUENE\")").c_str(), 0.5));
    EXPECT_TRUE(m_problem.SetValue((state + "Y(\"BENZENE\")").c_str(), 0.6));
    EXPECT_TRUE(m_problem.SetValue((state + "Y(\"TOLUENE\")").c_str(), 0.4));
    EXPECT_TRUE(m_problem.SetValue((state + "X(\"BENZENE\")").c_str(), 0.4));
    EXPECT_TRUE(m_problem.SetValue((state + "X(\"TOLUENE\")").c_str(), 0.6));
    return zebexp::Solve(m_problem);
  }

  double Value(const std::string& path) const {
    const auto* v = dynamic_cast<const QZ_VarParam*>(m_problem.Find(path.c_str()));
    EXPECT_NE(v, nullptr) << path;
    return v != nullptr ? v->CurrentValue().Real() : std::nan("");
  }

  // The solution on the paths of `state` (the phase state) and `own` (the
  // flash's own members) against the worked numbers, relative tolerance.
  void ExpectTwoPhase(const std::string& state, const std::string& own, const TwoPhase& e,
                      double tolerance, bool rhoml = true) {
    auto near = [&](const std::string& path, double expected) {
      EXPECT_NEAR(Value(path), expected, tolerance * std::max(1.0, std::fabs(expected))) << path;
    };
    const char* c[] = {"(\"BENZENE\")", "(\"TOLUENE\")"};
    for (int i = 0; i < 2; ++i) {
      near(state + "X" + c[i], e.x[i]);
      near(state + "Y" + c[i], e.y[i]);
    }
    near(state + "VF", e.vf);
    near(state + "LF", 1 - e.vf);
    near(own + "VFR", e.vf);
    near(own + "VFACTOR", 0.0);
    near(own + "LFACTOR", 0.0);
    near(own + "ZFACTOR", 1.0);
    near(own + "MWL", e.mwl);
    near(state + "MWV", e.mwv);
    near(state + "RHOV", e.rhov);
    near(own + "RHOL", e.rhol);
    if (rhoml) near(own + "RHOML", e.rhol * e.mwl);
    near(state + "HV", e.hv);
    near(state + "HL", e.hl);
    near(own + "H", e.h);
  }

  zebexp::Problem m_problem;
};

// The worked numbers themselves, derived by hand above.
TEST_F(FlashSolve, TheWorkedNumbers) {
  const TwoPhase e = ByHand(95, 1);
  EXPECT_NEAR(e.K[0], 1.5690, 1e-4);
  EXPECT_NEAR(e.K[1], 0.6358, 1e-4);
  EXPECT_NEAR(e.x[0], 0.39029, 1e-5);
  EXPECT_NEAR(e.y[0], 0.61236, 1e-5);
  EXPECT_NEAR(e.vf, 0.49404, 1e-5);
  EXPECT_NEAR(e.mwl, 86.666, 1e-3);
  EXPECT_NEAR(e.mwv, 83.551, 1e-3);
  EXPECT_NEAR(e.rhov, 0.032669, 1e-6);
  EXPECT_NEAR(e.rhol, 9.9951, 1e-4);
  EXPECT_NEAR(e.rhol * e.mwl, 866.24, 1e-2);
}

struct BasisCase {
  const char* basis;
  double tolerance;
};

class FlashSolveBasis : public FlashSolve, public ::testing::WithParamInterface<BasisCase> {};

TEST_P(FlashSolveBasis, TwoPhasesAt95CAsByHand) {
  const BasisCase& c = GetParam();
  auto* flash = static_cast<QZ_PROPS_FLASH2*>(PROPS_FLASH2Factory());
  const zebexp::SolveReport report = Solve(flash, *flash, c.basis, "Rigorous", 95, "F.");
  ASSERT_TRUE(report.converged) << report.Text();
  EXPECT_TRUE(report.structure.ok()) << report.structure.Text();
  const TwoPhase e = ByHand(95, 1);
  ExpectTwoPhase("F.", "F.", e, c.tolerance);
  if (std::string(c.basis) == "Procedure") {
    EXPECT_NEAR(Value("F.K(\"BENZENE\")"), e.K[0], 1e-9 * e.K[0]);
    EXPECT_NEAR(Value("F.K(\"TOLUENE\")"), e.K[1], 1e-9 * e.K[1]);
  }
}

INSTANTIATE_TEST_SUITE_P(Flash2, FlashSolveBasis,
                         ::testing::Values(BasisCase{"Equation", 1e-9},
                                           BasisCase{"Procedure", 1e-9},
                                           BasisCase{"SmoothEquation", 1e-5}),
                         [](const ::testing::TestParamInfo<BasisCase>& info) {
                           return std::string(info.param.basis);
                         });

// The external form in the test holder: the state it solves is the
// holder's.
TEST_F(FlashSolve, TheExternalFormSolvesItsHoldersVariables) {
  auto* holder = new ExternalsHolder<QZ_PROPS_FLASH2_EXT>;
  const zebexp::SolveReport report =
      Solve(holder, holder->FLASH, "Equation", "Rigorous", 95, "H.FLASH.");
  ASSERT_TRUE(report.converged) << report.Text();
  ExpectTwoPhase("H.", "H.FLASH.", ByHand(95, 1), 1e-9);
}

// The entropy form: the same numbers (its rigorous mode leaves RHOML out of
// every equation) and S = VF SV + LF SL with the phase entropies.
TEST_F(FlashSolve, TheEntropyFormBalancesItsEntropies) {
  auto* flash = static_cast<QZ_PROPS_FLASH2_ENTR*>(PROPS_FLASH2_ENTRFactory());
  const zebexp::SolveReport report = Solve(flash, *flash, "Equation", "Rigorous", 95, "F.");
  ASSERT_TRUE(report.converged) << report.Text();
  EXPECT_NE(report.structure.Text().find("F.RHOML"), std::string::npos)
      << report.structure.Text();  // a free variable in no equation
  const TwoPhase e = ByHand(95, 1);
  ExpectTwoPhase("F.", "F.", e, 1e-9, false);
  EXPECT_NEAR(Value("F.SV"), e.sv, 1e-9 * std::fabs(e.sv));
  EXPECT_NEAR(Value("F.SL"), e.sl, 1e-9 * std::fabs(e.sl));
  EXPECT_NEAR(Value("F.S"), e.s, 1e-9 * std::fabs(e.s));
}

// At 70 C the mixture is liquid (sum K z < 1): the equation basis gives
// VF = 0, X = Z, Y = K Z and the vapour's phase factor 1 - sum K z, which
// the wide vapour fraction continues below 0.
TEST_F(FlashSolve, OnePhaseLiquidOnTheEquationBasis) {
  auto* flash = static_cast<QZ_PROPS_FLASH2*>(PROPS_FLASH2Factory());
  const zebexp::SolveReport report = Solve(flash, *flash, "Equation", "Rigorous", 70, "F.");
  ASSERT_TRUE(report.converged) << report.Text();
  const double K[] = {Psat(0, 70), Psat(1, 70)};
  EXPECT_NEAR(K[0], 0.73438, 1e-5);
  EXPECT_NEAR(K[1], 0.27165, 1e-5);
  const double factor = 1 - 0.5 * (K[0] + K[1]);
  EXPECT_NEAR(factor, 0.49699, 1e-5);
  EXPECT_NEAR(Value("F.VF"), 0.0, 1e-9);
  EXPECT_NEAR(Value("F.LF"), 1.0, 1e-9);
  EXPECT_NEAR(Value("F.X(\"BENZENE\")"), 0.5, 1e-9);
  EXPECT_NEAR(Value("F.Y(\"BENZENE\")"), 0.5 * K[0], 1e-9);
  EXPECT_NEAR(Value("F.Y(\"TOLUENE\")"), 0.5 * K[1], 1e-9);
  EXPECT_NEAR(Value("F.VFACTOR"), factor, 1e-9);
  EXPECT_NEAR(Value("F.LFACTOR"), 0.0, 1e-9);
  EXPECT_NEAR(Value("F.VFR"), -factor, 1e-9);
}

// On the procedure basis the stand-in flash answers VF = 0 at 70 C with the
// incipient vapour unnormalised (y = K x, summing to sum K z); each phase's
// factor is what its fractions lack of 1, so the vapour's is 1 - sum K z,
// as on the equation basis, and VFR = -VFACTOR: the problem solves (the
// phase-factor call alone holds for every VFACTOR >= 0 at VF = 0 and would
// leave it and VFR free).
TEST_F(FlashSolve, OnePhaseOnTheProcedureBasisSolves) {
  auto* flash = static_cast<QZ_PROPS_FLASH2*>(PROPS_FLASH2Factory());
  const zebexp::SolveReport report = Solve(flash, *flash, "Procedure", "Rigorous", 70, "F.");
  ASSERT_TRUE(report.converged) << report.Text();
  const double K[] = {Psat(0, 70), Psat(1, 70)};
  const double factor = 1 - 0.5 * (K[0] + K[1]);
  EXPECT_NEAR(Value("F.VF"), 0.0, 1e-12);
  EXPECT_NEAR(Value("F.LF"), 1.0, 1e-12);
  EXPECT_NEAR(Value("F.X(\"BENZENE\")"), 0.5, 1e-12);
  EXPECT_NEAR(Value("F.Y(\"BENZENE\")"), 0.5 * K[0], 1e-9);
  EXPECT_NEAR(Value("F.VFACTOR"), factor, 1e-9);
  EXPECT_NEAR(Value("F.LFACTOR"), 0.0, 1e-12);
  EXPECT_NEAR(Value("F.VFR"), -factor, 1e-9);
}

// The local property mode solves to the rigorous hand check: its local
// models are exact where their set was fitted, at the solution.
TEST_F(FlashSolve, TheLocalModeSolvesToTheHandCheck) {
  auto* flash = static_cast<QZ_PROPS_FLASH2*>(PROPS_FLASH2Factory());
  const zebexp::SolveReport report = Solve(flash, *flash, "Equation", "Local", 95, "F.");
  ASSERT_TRUE(report.converged) << report.Text();
  const double x = (1 - 0.6357767390) / (1.5689950677 - 0.6357767390);  // (1 - K_T) / (K_B - K_T)
  EXPECT_NEAR(Value("F.X(\"BENZENE\")"), x, 1e-9);
  EXPECT_NEAR(Value("F.Y(\"BENZENE\")"), 1.5689950677 * x, 1e-9);
  EXPECT_NEAR(Value("F.VF"), (0.5 - x) / (1.5689950677 * x - x), 1e-9);
}

// --- the three-phase flash ----------------------------------------------------------------

// The three-phase flash F on the same case: benzene and toluene, T, P and Z
// fixed, the given basis and stability check, rigorous properties; started
// at Y = (0.6, 0.4), X1 = (0.4, 0.6), X2 = (0.2, 0.3) and the locks where
// the stability routine puts them (LOCK1 0, LOCK2 1). With equal locks
// (both start at their type's 1) the two liquids' equilibrium rows are
// alike, so they tie X1 and X2 alike and the two sum equations coincide:
// the Jacobian is singular at the start.
class Flash3Solve : public FlashSolve {
 protected:
  zebexp::SolveReport Solve3(QZ_GENERICMODEL* flash, const char* basis, const char* check) {
    const char* names[] = {"BENZENE", "TOLUENE"};
    flash->ComponentList.SetComponents(names, 2);
    EXPECT_TRUE(m_problem.Add("F", flash));
    SetText(*dynamic_cast<QZ_VarParam*>(flash->FindProperty("FLASHBASIS")), basis);
    SetText(*dynamic_cast<QZ_VarParam*>(flash->FindProperty("LLSTABILITYCHECK")), check);
    std::string why;
    EXPECT_TRUE(m_problem.Build(&why)) << why;
    EXPECT_TRUE(m_problem.Fix("F.T", 95));
    EXPECT_TRUE(m_problem.Fix("F.P", 1.0));
    const struct {
      const char* path;
      double value;
    } starts[] = {{"F.Y(\"BENZENE\")", 0.6},  {"F.Y(\"TOLUENE\")", 0.4},
                  {"F.X1(\"BENZENE\")", 0.4}, {"F.X1(\"TOLUENE\")", 0.6},
                  {"F.X2(\"BENZENE\")", 0.2}, {"F.X2(\"TOLUENE\")", 0.3},
                  {"F.LOCK1", 0.0},           {"F.LOCK2", 1.0}};
    EXPECT_TRUE(m_problem.Fix("F.Z(\"BENZENE\")", 0.5));
    EXPECT_TRUE(m_problem.Fix("F.Z(\"TOLUENE\")", 0.5));
    for (const auto& s : starts) EXPECT_TRUE(m_problem.SetValue(s.path, s.value)) << s.path;
    return zebexp::Solve(m_problem);
  }

  // The hand check: the vapour and liquid 1 of the two-phase flash, liquid
  // 2 locked out (y = 2 K x2, so X2 = X1 / 2, absent with its factor 0.5),
  // the properties of liquid 2 those of liquid 1 (the stand-in normalises
  // compositions).
  void ExpectHandCheck(double tolerance) {
    const TwoPhase e = ByHand(95, 1);
    auto near = [&](const std::string& path, double expected) {
      EXPECT_NEAR(Value("F." + path), expected, tolerance * std::max(1.0, std::fabs(expected)))
          << path;
    };
    const char* c[] = {"(\"BENZENE\")", "(\"TOLUENE\")"};
    for (int i = 0; i < 2; ++i) {
      near(std::string("X1") + c[i], e.x[i]);
      near(std::string("X2") + c[i], e.x[i] / 2);
      near(std::string("Y") + c[i], e.y[i]);
      near(std::string("K1") + c[i], e.K[i]);
      near(std::string("K2") + c[i], e.K[i]);
    }
    EXPECT_NEAR(e.x[0] / 2, 0.19514, 1e-5);
    near("VF", e.vf);
    // VFR = VF - VFACTOR + 1000 L1FACTOR L2FACTOR: the smoothed factors are
    // not exactly 0, and the 1000 magnifies L1FACTOR's (about tol / (4 LF1))
    // to some 2.5e-4 on the smoothed basis; exact on the other.
    EXPECT_NEAR(
        Value("F.VFR"),
        Value("F.VF") - Value("F.VFACTOR") + 1000 * Value("F.L1FACTOR") * Value("F.L2FACTOR"),
        1e-9);
    if (tolerance < 1e-6) near("VFR", e.vf);
    near("LF1", 1 - e.vf);
    near("LF2", 0.0);
    near("VFACTOR", 0.0);
    near("L1FACTOR", 0.0);
    near("L2FACTOR", 0.5);
    near("ZFACTOR", 1.0);
    // DSID names the flash's own parameter set: a whole number, the lowest
    // that no set kept in this process holds (1 in a fresh one).
    EXPECT_GE(Value("F.DSID"), 1.0);
    EXPECT_EQ(std::round(Value("F.DSID")), Value("F.DSID"));
    near("LOCK1", 0.0);
    near("LOCK2", 1.0);
    for (const char* liquid : {"1", "2"}) {
      near(std::string("MWL") + liquid, e.mwl);
      near(std::string("RHOL") + liquid, e.rhol);
      near(std::string("HL") + liquid, e.hl);
      near(std::string("RHOML") + liquid, e.rhol * e.mwl);
    }
    near("MWV", e.mwv);
    near("RHOV", e.rhov);
    near("HV", e.hv);
    near("H", e.h);
  }
};

struct Flash3Case {
  const char* basis;
  double tolerance;
};
class Flash3SolveBasis : public Flash3Solve, public ::testing::WithParamInterface<Flash3Case> {};

TEST_P(Flash3SolveBasis, OneLiquidLockedOutAt95C) {
  const Flash3Case& c = GetParam();
  const zebexp::SolveReport report =
      Solve3(static_cast<QZ_GENERICMODEL*>(PROPS_FLASH3Factory()), c.basis, "On");
  ASSERT_TRUE(report.converged) << report.Text();
  EXPECT_TRUE(report.structure.ok()) << report.structure.Text();
  ExpectHandCheck(c.tolerance);
}

INSTANTIATE_TEST_SUITE_P(Flash3, Flash3SolveBasis,
                         ::testing::Values(Flash3Case{"Equation", 1e-9},
                                           Flash3Case{"SmoothEquation", 1e-5}),
                         [](const ::testing::TestParamInfo<Flash3Case>& info) {
                           return std::string(info.param.basis);
                         });

// The entropy form adds S = VF SV + LF1 SL1 (liquid 2 absent).
TEST_F(Flash3Solve, TheEntropyFormBalancesItsEntropies) {
  const zebexp::SolveReport report =
      Solve3(static_cast<QZ_GENERICMODEL*>(PROPS_FLASH3_ENTRFactory()), "Equation", "On");
  ASSERT_TRUE(report.converged) << report.Text();
  ExpectHandCheck(1e-9);
  const TwoPhase e = ByHand(95, 1);
  EXPECT_NEAR(Value("F.SV"), e.sv, 1e-9 * std::fabs(e.sv));
  EXPECT_NEAR(Value("F.SL1"), e.sl, 1e-9 * std::fabs(e.sl));
  EXPECT_NEAR(Value("F.S"), e.s, 1e-9 * std::fabs(e.s));
}

// Without the check both locks are 0: two identical liquids, which the
// equations cannot split (only LF1 + LF2 is determined); the host finds
// the Jacobian singular and never reports convergence.
TEST_F(Flash3Solve, WithoutTheCheckTheLiquidsCannotBeSplit) {
  const zebexp::SolveReport report =
      Solve3(static_cast<QZ_GENERICMODEL*>(PROPS_FLASH3Factory()), "Equation", "Off");
  EXPECT_FALSE(report.converged);
  EXPECT_NE(report.message.find("singular"), std::string::npos) << report.Text();
  EXPECT_NE(report.message.find("F.LF1"), std::string::npos) << report.Text();
  EXPECT_NE(report.message.find("F.LF2"), std::string::npos) << report.Text();
}

// The procedure basis: the key-component three-phase flash finds one
// liquid by its stability test and answers the two-phase split with LF2 = 0
// (not a failure) and liquid 2 kept out as the equation basis's lock keeps
// it (LOCK2 1: X2 = X1 / 2); each phase's factor is what its fractions
// lack of 1, so the absent liquid's is 1/2, as on the equation basis.
TEST_F(Flash3Solve, TheProcedureBasisAnswersOneLiquid) {
  const zebexp::SolveReport report =
      Solve3(static_cast<QZ_GENERICMODEL*>(PROPS_FLASH3Factory()), "Procedure", "On");
  ASSERT_TRUE(report.converged) << report.Text();
  const TwoPhase e = ByHand(95, 1);
  EXPECT_NEAR(Value("F.VF"), e.vf, 1e-9);
  EXPECT_NEAR(Value("F.LF2"), 0.0, 1e-12);
  EXPECT_NEAR(Value("F.X2(\"BENZENE\")"), Value("F.X1(\"BENZENE\")") / 2, 1e-12);
  EXPECT_NEAR(Value("F.L2FACTOR"), 0.5, 1e-12);
  EXPECT_NEAR(Value("F.VFR"), e.vf, 1e-9);
}

}  // namespace
}  // namespace flash2_solve_test
}  // namespace flash_test
