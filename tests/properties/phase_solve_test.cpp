// The single-phase and point models solved by the host with the stand-in
// routines and checked by hand (the README's constants): the bubble and
// dew points of benzene and toluene at 1 bar, the vapour at 100 C, the
// liquid of n-pentane and n-hexane at 25 C in its three forms, the solid
// at the same state, and the mixture entropy of the bubble point's phases;
// in local mode each ends as a failure naming its local-parameter routine
// (the solid, which has no local branch, solves as in rigorous mode).
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "flash_fixture.h"
#include "zebexp/log.h"
#include "zebexp/problem.h"
#include "zebexp/solver.h"

extern "C" QZ_ModelType* PROPS_VAPORFactory();
extern "C" QZ_ModelType* PROPS_VAP_ENTRFactory();
extern "C" QZ_ModelType* PROPS_LIQUIDFactory();
extern "C" QZ_ModelType* PROPS_LIQ_ENTRFactory();
extern "C" QZ_ModelType* PROPS_SOLIDFactory();
extern "C" QZ_ModelType* PROPS_ENTRFactory();
extern "C" QZ_ModelType* PROPS_BUB2Factory();
extern "C" QZ_ModelType* PROPS_DEW2Factory();

namespace flash_test {
namespace phase_solve_test {
namespace {

// --- the worked numbers, from the README's table -----------------------------------

constexpr double kR = 8.314462618;  // J/mol/K
constexpr double kAtm = 1.01325;    // bar

struct Pure {
  double M, Tc, Tb, dHvap, rhoL, A, B, C, cp[4];
};
const Pure kBenzene{78.114,   562.05,  353.24,
                    30.72,    873.6,   6.90565,
                    1211.033, 220.790, {-33.92, 4.739e-1, -3.017e-4, 7.130e-8}};
const Pure kToluene{92.141, 591.75,  383.78,
                    33.18,  862.3,   6.95464,
                    1344.8, 219.482, {-24.35, 5.125e-1, -2.765e-4, 4.911e-8}};
const Pure kPentane{72.150,  469.70,  309.22,
                    25.79,   621.0,   6.87632,
                    1075.78, 233.205, {-3.626, 4.873e-1, -2.580e-4, 5.305e-8}};
const Pure kHexane{86.177,  507.60, 341.88,
                   28.85,   654.8,  6.87601,
                   1171.17, 224.41, {-4.413, 5.820e-1, -3.119e-4, 6.494e-8}};

double Psat(const Pure& c, double t) { return kAtm / 760 * std::pow(10, c.A - c.B / (t + c.C)); }
double Cp(const Pure& c, double T) { return c.cp[0] + T * (c.cp[1] + T * (c.cp[2] + T * c.cp[3])); }
// Ideal-gas enthalpy (J/mol) and entropy at 1.01325 bar (J/mol/K) from 25 C.
double GasH(const Pure& c, double T) {
  auto f = [&](double x) {
    return x * (c.cp[0] + x * (c.cp[1] / 2 + x * (c.cp[2] / 3 + x * c.cp[3] / 4)));
  };
  return f(T) - f(298.15);
}
double GasS(const Pure& c, double T) {
  auto f = [&](double x) {
    return c.cp[0] * std::log(x) + x * (c.cp[1] + x * (c.cp[2] / 2 + x * c.cp[3] / 3));
  };
  return f(T) - f(298.15);
}
double Hvap(const Pure& c, double T) {
  return 1000 * c.dHvap * std::pow((c.Tc - T) / (c.Tc - c.Tb), 0.38);
}

// Properties of a binary phase at t (C) and p (bar), GJ/kmol, kmol/m3,
// kg/kmol and kJ/kmol/K.
struct Phase {
  double mw, rhoV, rhoL, hV, hL, sV, sL, hS;
};
Phase Of(const Pure& a, const Pure& b, const double z[2], double t, double p) {
  const Pure* c[] = {&a, &b};
  const double T = t + 273.15;
  Phase e{};
  double v = 0;
  for (int i = 0; i < 2; ++i) {
    e.mw += z[i] * c[i]->M;
    v += z[i] * c[i]->M / c[i]->rhoL;
    e.hV += z[i] * GasH(*c[i], T) * 1e-6;
    e.hL += z[i] * (GasH(*c[i], T) - Hvap(*c[i], T)) * 1e-6;
    e.hS += z[i] * Cp(*c[i], 298.15) * (T - 298.15) * 1e-6;
    const double mixing = z[i] > 0 ? kR * std::log(z[i]) : 0;
    e.sV += z[i] * (GasS(*c[i], T) - kR * std::log(p / kAtm) - mixing);
    e.sL += z[i] *
            (GasS(*c[i], T) - kR * std::log(Psat(*c[i], t) / kAtm) - Hvap(*c[i], T) / T - mixing);
  }
  e.rhoL = 1 / v;
  e.rhoV = p * 100 / (kR * T);
  return e;
}

// The root of f between lo and hi by bisection.
double Root(const std::function<double(double)>& f, double lo, double hi) {
  for (int i = 0; i < 200; ++i) {
    const double mid = 0.5 * (lo + hi);
    (f(lo) * f(mid) <= 0 ? hi : lo) = mid;
  }
  return 0.5 * (lo + hi);
}

// Bubble point of X at 1 bar: sum x Psat = 1; dew point of Y: sum y / Psat = 1.
double BubbleT(const double x[2]) {
  return Root([&](double t) { return x[0] * Psat(kBenzene, t) + x[1] * Psat(kToluene, t) - 1; }, 50,
              150);
}
double DewT(const double y[2]) {
  return Root([&](double t) { return y[0] / Psat(kBenzene, t) + y[1] / Psat(kToluene, t) - 1; }, 50,
              150);
}

const double kHalf[] = {0.5, 0.5};

TEST(PhaseWorkedNumbers, AsTheIssueStatesThem) {
  const double t = BubbleT(kHalf);
  EXPECT_NEAR(t, 91.6655, 1e-4);
  const double K[] = {Psat(kBenzene, t), Psat(kToluene, t)};
  EXPECT_NEAR(K[0], 1.42789, 1e-5);
  EXPECT_NEAR(K[1], 0.572107, 1e-6);
  const double y[] = {0.5 * K[0], 0.5 * K[1]};
  const Phase liquid = Of(kBenzene, kToluene, kHalf, t, 1);
  const Phase vapour = Of(kBenzene, kToluene, y, t, 1);
  EXPECT_NEAR(liquid.mw, 85.1275, 1e-4);
  EXPECT_NEAR(vapour.mw, 82.1265, 1e-4);
  EXPECT_NEAR(liquid.rhoL, 10.1900, 1e-4);
  EXPECT_NEAR(liquid.rhoL * liquid.mw, 867.448, 1e-3);
  EXPECT_NEAR(liquid.rhoV, 0.0329680, 1e-7);
  const double td = DewT(kHalf);
  EXPECT_NEAR(td, 98.3291, 1e-4);
  EXPECT_NEAR(0.5 / Psat(kBenzene, td), 0.290631, 1e-6);
  const double yv[] = {0.6, 0.4};
  const Phase gas = Of(kBenzene, kToluene, yv, 100, 1);
  EXPECT_NEAR(gas.rhoV, 0.0322316, 1e-7);
  EXPECT_NEAR(gas.mw, 83.7248, 1e-4);
  EXPECT_NEAR(gas.hV, 0.00776656, 1e-8);
  const Phase alkanes = Of(kPentane, kHexane, kHalf, 25, 1);
  EXPECT_NEAR(alkanes.mw, 79.1635, 1e-4);
  EXPECT_NEAR(alkanes.rhoL, 8.07130, 1e-5);
  EXPECT_NEAR(alkanes.rhoL * alkanes.mw, 638.952, 1e-3);
  EXPECT_NEAR(alkanes.hL, -0.0289936, 1e-7);
}

// --- solved by the host ----------------------------------------------------------

class PhaseSolve : public FlashTest {
 protected:
  void SetUp() override { zebexp::CallLog::Get().SetEnabled(false); }

  // `top` (taken over by the problem) as instance F, over the two components
  // of `names`, with the options given, built.
  void Build(QZ_GENERICMODEL* top, QZ_GENERICMODEL& model, const char* const names[2],
             const char* propmode, const char* validphases = nullptr) {
    top->ComponentList.SetComponents(names, 2);
    model.ComponentList.SetComponents(names, 2);
    EXPECT_TRUE(m_problem->Add("F", top));
    SetText(*dynamic_cast<QZ_VarParam*>(model.FindProperty("PROPMODE")), propmode);
    if (validphases != nullptr)
      SetText(*dynamic_cast<QZ_VarParam*>(model.FindProperty("VALIDPHASES")), validphases);
    std::string why;
    EXPECT_TRUE(m_problem->Build(&why)) << why;
  }
  void Fix(const std::string& path, double value) {
    EXPECT_TRUE(m_problem->Fix(path.c_str(), value)) << path;
  }
  void Start(const std::string& path, double value) {
    EXPECT_TRUE(m_problem->SetValue(path.c_str(), value)) << path;
  }
  // The state T, P and the composition `array` (A, B) on prefix.
  void FixState(const std::string& prefix, const char* const names[2], double t, double p,
                const char* array, const double z[2]) {
    Fix(prefix + "T", t);
    Fix(prefix + "P", p);
    for (int i = 0; i < 2; ++i) Fix(prefix + array + "(\"" + names[i] + "\")", z[i]);
  }
  double Value(const std::string& path) const {
    const auto* v = dynamic_cast<const QZ_VarParam*>(m_problem->Find(path.c_str()));
    EXPECT_NE(v, nullptr) << path;
    return v != nullptr ? v->CurrentValue().Real() : std::nan("");
  }
  void Near(const std::string& path, double expected, double tolerance = 1e-9) {
    EXPECT_NEAR(Value(path), expected, tolerance * std::max(1.0, std::fabs(expected))) << path;
  }

  std::unique_ptr<zebexp::Problem> m_problem = std::make_unique<zebexp::Problem>();
};

const char* const kBT[] = {"BENZENE", "TOLUENE"};
const char* const kPH[] = {"N-PENTANE", "N-HEXANE"};

// The bubble point: X and P fixed, T, K and Y from sum y = 1.
TEST_F(PhaseSolve, BubblePoint) {
  auto* m = static_cast<QZ_GENERICMODEL*>(PROPS_BUB2Factory());
  Build(m, *m, kBT, "Rigorous");
  Fix("F.P", 1.0);
  for (int i = 0; i < 2; ++i) Fix(std::string("F.X(\"") + kBT[i] + "\")", 0.5);
  Start("F.T", 90.0);
  const zebexp::SolveReport report = zebexp::Solve(*m_problem);
  ASSERT_TRUE(report.converged) << report.Text();
  const double t = BubbleT(kHalf);
  const double K[] = {Psat(kBenzene, t), Psat(kToluene, t)};
  const double y[] = {0.5 * K[0], 0.5 * K[1]};
  const Phase liquid = Of(kBenzene, kToluene, kHalf, t, 1);
  const Phase vapour = Of(kBenzene, kToluene, y, t, 1);
  Near("F.T", t);
  for (int i = 0; i < 2; ++i) {
    Near(std::string("F.K(\"") + kBT[i] + "\")", K[i]);
    Near(std::string("F.Y(\"") + kBT[i] + "\")", y[i]);
  }
  Near("F.MWL", liquid.mw);
  Near("F.MWV", vapour.mw);
  Near("F.RHOL", liquid.rhoL);
  Near("F.RHOML", liquid.rhoL * liquid.mw);
  Near("F.RHOV", liquid.rhoV);
  Near("F.HV", vapour.hV);
  Near("F.HL", liquid.hL);
}

// The dew point: Y and P fixed, T and X from sum x = 1.
TEST_F(PhaseSolve, DewPoint) {
  auto* m = static_cast<QZ_GENERICMODEL*>(PROPS_DEW2Factory());
  Build(m, *m, kBT, "Rigorous");
  Fix("F.P", 1.0);
  for (int i = 0; i < 2; ++i) Fix(std::string("F.Y(\"") + kBT[i] + "\")", 0.5);
  Start("F.T", 95.0);
  const zebexp::SolveReport report = zebexp::Solve(*m_problem);
  ASSERT_TRUE(report.converged) << report.Text();
  const double t = DewT(kHalf);
  Near("F.T", t);
  Near("F.X(\"BENZENE\")", 0.5 / Psat(kBenzene, t));
  Near("F.X(\"TOLUENE\")", 0.5 / Psat(kToluene, t));
}

// The vapour and its entropy form at 100 C and 1 bar.
TEST_F(PhaseSolve, Vapour) {
  const double y[] = {0.6, 0.4};
  const Phase e = Of(kBenzene, kToluene, y, 100, 1);
  for (bool entropy : {false, true}) {
    SCOPED_TRACE(entropy ? "VAP_ENTR" : "VAPOR");
    m_problem = std::make_unique<zebexp::Problem>();
    auto* m =
        static_cast<QZ_GENERICMODEL*>(entropy ? PROPS_VAP_ENTRFactory() : PROPS_VAPORFactory());
    Build(m, *m, kBT, "Rigorous");
    FixState("F.", kBT, 100, 1, "Y", y);
    const zebexp::SolveReport report = zebexp::Solve(*m_problem);
    ASSERT_TRUE(report.converged) << report.Text();
    Near("F.RHO", e.rhoV);
    Near("F.MW", e.mw);
    Near("F.H", e.hV);
    if (entropy) Near("F.S", e.sV);
  }
}

// The liquid at 25 C and 1 bar, alone, with its entropy, and on a holder.
TEST_F(PhaseSolve, Liquid) {
  const Phase e = Of(kPentane, kHexane, kHalf, 25, 1);
  for (int form = 0; form < 3; ++form) {
    SCOPED_TRACE(form);
    m_problem = std::make_unique<zebexp::Problem>();
    std::string own = "F.";
    if (form == 2) {
      auto* holder = new ExternalsHolder<QZ_PROPS_LIQUID_EXT>;
      Build(holder, holder->FLASH, kPH, "Rigorous");
      own = "F.FLASH.";
    } else {
      auto* m = static_cast<QZ_GENERICMODEL*>(form == 0 ? PROPS_LIQUIDFactory()
                                                        : PROPS_LIQ_ENTRFactory());
      Build(m, *m, kPH, "Rigorous");
    }
    FixState("F.", kPH, 25, 1, "X", kHalf);
    const zebexp::SolveReport report = zebexp::Solve(*m_problem);
    ASSERT_TRUE(report.converged) << report.Text();
    Near(own + "MW", e.mw);
    Near(own + "RHO", e.rhoL);
    Near(own + "RHOM", e.rhoL * e.mw);
    Near(own + "H", e.hL);
    if (form == 1) Near(own + "S", e.sL);
  }
}

// The solid at the liquid's state: the stand-in's solid formulas. Its
// routines give no derivatives; the host differences them.
TEST_F(PhaseSolve, Solid) {
  const Phase e = Of(kPentane, kHexane, kHalf, 25, 1);
  auto* m = static_cast<QZ_GENERICMODEL*>(PROPS_SOLIDFactory());
  Build(m, *m, kPH, "Rigorous");
  FixState("F.", kPH, 40, 1, "X", kHalf);
  const zebexp::SolveReport report = zebexp::Solve(*m_problem);
  ASSERT_TRUE(report.converged) << report.Text();
  Near("F.MW", e.mw);
  Near("F.RHO", e.rhoL);
  Near("F.H", Of(kPentane, kHexane, kHalf, 40, 1).hS, 1e-7);
}

// The mixture entropy of the bubble point's two phases, VF 0.4.
TEST_F(PhaseSolve, MixtureEntropy) {
  const double t = BubbleT(kHalf);
  const double y[] = {0.5 * Psat(kBenzene, t), 0.5 * Psat(kToluene, t)};
  auto* m = static_cast<QZ_GENERICMODEL*>(PROPS_ENTRFactory());
  Build(m, *m, kBT, "Rigorous", "Vapor-Liquid");
  FixState("F.", kBT, t, 1, "X", kHalf);
  for (int i = 0; i < 2; ++i) Fix(std::string("F.Y(\"") + kBT[i] + "\")", y[i]);
  Fix("F.VF", 0.4);
  Fix("F.LF", 0.6);
  const zebexp::SolveReport report = zebexp::Solve(*m_problem);
  ASSERT_TRUE(report.converged) << report.Text();
  const double sv = Of(kBenzene, kToluene, y, t, 1).sV;
  const double sl = Of(kBenzene, kToluene, kHalf, t, 1).sL;
  Near("F.SV", sv);
  Near("F.SL", sl);
  Near("F.S", 0.4 * sv + 0.6 * sl);
}

// Local mode: each model, with the parameter routine it calls first (the
// entropy forms run their base's walk first; the external-variable liquid
// on the holder's state), solves at the state of the rigorous cases.
TEST_F(PhaseSolve, LocalModeSolves) {
  const struct {
    QZ_ModelType* (*factory)();  // null: the external-variable liquid in the holder
    const char* routine;
    const char* validphases;
    const char* fixed;  // the composition fixed
    bool pointT;        // T free (a point's temperature)
  } cases[] = {{PROPS_VAPORFactory, "YW55IF_gplvpr", nullptr, "Y", false},
               {PROPS_VAP_ENTRFactory, "YW55IF_gplvpr", nullptr, "Y", false},
               {PROPS_LIQUIDFactory, "YW55IF_gpllpr", nullptr, "X", false},
               {PROPS_LIQ_ENTRFactory, "YW55IF_gpllpr", nullptr, "X", false},
               {nullptr, "YW55IF_gpllpr", nullptr, "X", false},
               {PROPS_ENTRFactory, "YW55IF_gplvsp", "Vapor-Only", "Y", false},
               {PROPS_BUB2Factory, "YW55IF_gpl2pf", nullptr, "X", true},
               {PROPS_DEW2Factory, "YW55IF_gpl2pf", nullptr, "Y", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.routine) + (c.factory == nullptr ? " held" : ""));
    m_problem = std::make_unique<zebexp::Problem>();
    if (c.factory == nullptr) {
      auto* holder = new ExternalsHolder<QZ_PROPS_LIQUID_EXT>;
      Build(holder, holder->FLASH, kBT, "Local");
    } else {
      auto* m = static_cast<QZ_GENERICMODEL*>(c.factory());
      Build(m, *m, kBT, "Local", c.validphases);
    }
    FixState("F.", kBT, 95, 1, c.fixed, kHalf);
    if (c.pointT) {
      EXPECT_TRUE(m_problem->Free("F.T"));
    }
    const zebexp::SolveReport report = zebexp::Solve(*m_problem);
    EXPECT_TRUE(report.converged) << report.Text();
  }
}

// The solid has no local branch: its options are registered and assigned
// but tested nowhere, so "Local" solves as "Rigorous" does. At 25 C its
// enthalpy is 0 by the formula (cp times T - 25 C).
TEST_F(PhaseSolve, SolidAtTheLiquidsStateInEitherMode) {
  const Phase e = Of(kPentane, kHexane, kHalf, 25, 1);
  for (const char* mode : {"Rigorous", "Local"}) {
    SCOPED_TRACE(mode);
    m_problem = std::make_unique<zebexp::Problem>();
    auto* m = static_cast<QZ_GENERICMODEL*>(PROPS_SOLIDFactory());
    Build(m, *m, kPH, mode);
    FixState("F.", kPH, 25, 1, "X", kHalf);
    const zebexp::SolveReport report = zebexp::Solve(*m_problem);
    ASSERT_TRUE(report.converged) << report.Text();
    Near("F.MW", e.mw);
    Near("F.RHO", e.rhoL);
    EXPECT_NEAR(Value("F.H"), 0.0, 1e-12);
  }
}

}  // namespace
}  // namespace phase_solve_test
}  // namespace flash_test
