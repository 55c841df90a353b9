// The external-variable three-phase flash in the test holder: both equation
// views agree over the option table and the own equation count follows
// the documented formula; every statement of its table is registered under its
// name and key; the tokens of its equations; its refusals of an unbound
// reference and of a holder's array without a component; its pattern run
// under allocation failures; and the hand check solved on the holder's
// variables, with the procedure bases ending as reported failures.
#include <gtest/gtest.h>
#include <strings.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "flash_fixture.h"
#include "properties/flash3_ext_sites.h"
#include "zebexp/alloc.h"
#include "zebexp/log.h"
#include "zebexp/problem.h"
#include "zebexp/solver.h"

namespace flash_test {
namespace flash3_ext_test {
namespace {

using Flash = QZ_PROPS_FLASH3_EXT;

bool Same(const char* a, const char* b) { return strcasecmp(a, b) == 0; }

// FLASHBASIS, PROPMODE, EFFTYPE (the holder's), PROPDAMPING,
// LLSTABILITYCHECK, KEYCOMPS: the three-phase flash's table without the
// polymer option, with the check and the key components in both states.
const std::vector<OptionColumn> kTable = {{"FLASHBASIS",
                                           {"Equation", "smoothequation", "Procedure",
                                            "ProcedurePH", "ProcedurePV", "ProcedureTV", "Bogus"}},
                                          {"PROPMODE", {"Rigorous", "Local"}},
                                          {"EFFTYPE", {"Vaporization", "Murphree"}},
                                          {"PROPDAMPING", {"Off", "On"}},
                                          {"LLSTABILITYCHECK", {"On", "off"}},
                                          {"KEYCOMPS", {"A\"B\""}}};
const std::vector<OptionColumn> kKeyTable = {{"FLASHBASIS", {"Equation", "ProcedurePH"}},
                                             {"PROPMODE", {"Rigorous", "Local"}},
                                             {"LLSTABILITYCHECK", {"On"}},
                                             {"KEYCOMPS", {""}}};

// The own equation count of one row for n components: equation basis,
// local 5n + 23; rigorous with the check on 5n + 23, else 5n + 22; the
// smoothed basis one fewer; a procedure basis 5n + 20; any other basis
// 2n + 14.
int OwnCount(const std::vector<OptionColumn>& table, const OptionRow& row, int n) {
  auto text = [&](const char* option) -> const char* {
    for (std::size_t c = 0; c < table.size(); ++c)
      if (Same(table[c].option, option)) return row[c];
    return "";
  };
  const char* basis = text("FLASHBASIS");
  if (Same(basis, "Equation") || Same(basis, "SmoothEquation")) {
    const int smoothed = Same(basis, "Equation") ? 0 : 1;
    if (Same(text("PROPMODE"), "Rigorous"))
      return 5 * n + (Same(text("LLSTABILITYCHECK"), "On") ? 23 : 22) - smoothed;
    return 5 * n + 23 - smoothed;
  }
  for (const char* flash : {"Procedure", "ProcedurePH", "ProcedurePV", "ProcedureTV"})
    if (Same(basis, flash)) return 5 * n + 20;
  return 2 * n + 14;
}

TEST_F(FlashTest, Flash3ExtViewsAgreeOverTheOptionTable) {
  Seen seen;
  for (const auto* table : {&kTable, &kKeyTable}) {
    EveryOptionRow<Flash>(*table,
                          [table](const OptionRow& row, int n) { return OwnCount(*table, row, n); },
                          seen, {{}, {"A"}, {"A", "B", "C"}});
  }
  ExpectEverySite(qz::flash::kFlash3ExtSites, seen);
}

// 74 statements; the unlabelled ones are the lock equations and the two
// key-component flashes that carry generated names.
TEST_F(FlashTest, Flash3ExtStatementCountAndGeneratedLabels) {
  ExpectStatementsAndGeneratedLabels(qz::flash::kFlash3ExtSites, 74, {16, 17, 58, 64});
}

// Tokens as the equation tables give them, objects named from the holder.
TEST_F(FlashTest, Flash3ExtTokens) {
  Options rigorous;
  const struct {
    const char* name;
    const char* basis;
    const char* check;
    const char* tokens;
  } cases[] = {
      {"Phase_fractions", "Equation", "On", "20 real(1.0) 19 19 VF LF1 LF2"},
      {"Required_VF", "Equation", "On",
       "20 FLASH.VFR 19 20 VF FLASH.VFACTOR 21 int(1000) 21 FLASH.L1FACTOR FLASH.L2FACTOR"},
      {"Enth_constraint", "Equation", "On", "20 FLASH.H 19 19 21 VF HV 21 LF1 HL1 21 LF2 HL2"},
      {"Comp_constraint", "Equation", "On",
       "20 FLASH.Z(\"A\") 19 19 21 VF Y(\"A\") 21 LF1 X1(\"A\") 21 LF2 X2(\"A\")"},
      {"Equilibrium3", "Equation", "On",
       "20 19 FLASH.VFACTOR 44 Y(\"A\") Y(\"B\") 0 19 FLASH.L1FACTOR 44 X1(\"A\") X1(\"B\") 0"},
      {"Equilibrium8", "Equation", "On", "19 real(-1.0) FLASH.ZFACTOR"},
      {"Equilibrium7", "SmoothEquation", "On",
       "20 FLASH.VFACTOR 21 real(0.5) 19 20 FLASH.VFACTOR VF 35 19 40 20 FLASH.VFACTOR VF "
       "FLASH.FLASHSMOOTHTOL"},
      {"QZ_Eqn16", "Equation", "Off", "1 FLASH.LOCK1"},
      {"QZ_Eqn17", "Equation", "Off", "1 FLASH.LOCK2"},
      {"Rig_mole_dens_liq1", "Equation", "On",
       "20 22 21 real(0.05) FLASH.RHOML1 FLASH.MWL1 21 real(0.05) FLASH.RHOL1"},
      {"Proc_mole_dens_liq2", "Procedure", "On",
       "20 22 21 real(0.05) FLASH.RHOML2 FLASH.MWL2 21 real(0.05) FLASH.RHOL2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Driven<Flash> d({"A", "B"});
    d.Set(Options{c.basis});
    ASSERT_TRUE(d.Option("LLSTABILITYCHECK", c.check));
    ASSERT_GE(d.Assign(), 0);
    EXPECT_EQ(Registrations(d.flash(), d.top()).back().rfind("views differ", 0), std::string::npos);
    EXPECT_EQ(Tokens(d.flash(), d.top(), c.name), c.tokens);
  }
}

// Unbound: the flash alone, its fourteen references bound to nothing. A
// holder whose X1, X2 and Y lack the flash's third component: refused in
// all three operations alike, the reason logged; once the holder has it,
// all goes through.
TEST_F(FlashTest, Flash3ExtRefusesWhatItCannotReach) {
  ExpectRefusalsUntilTheHolderHasC<Flash>(14, 5 * 3 + 23);
}

// Every allocation of a pattern run failing in turn, on the rigorous and
// the local equation basis and a procedure basis: the run ends with
// std::bad_alloc, nothing half registered, nothing leaked.
TEST_F(FlashTest, Flash3ExtPatternRunSurvivesEachAllocationFailure) {
  zebexp::CallLog::Get().SetEnabled(false);
  Options local;
  local.propmode = "Local";
  Options procedure;
  procedure.basis = "ProcedurePH";
  for (const Options& options : {Options{}, local, procedure}) {
    SCOPED_TRACE(std::string(options.basis) + ", " + options.propmode);
    const std::size_t blocks = zebexp::LiveBlocks();
    {
      Driven<Flash> d({"A", "B"});
      d.Set(options);
      ASSERT_GE(d.Assign(), 0);
      ASSERT_GE(d.flash().SetUpEquations(), 0);
      EXPECT_GT(PatternRunsUnderEachAllocationFailure(d.flash()), 10);
    }
    EXPECT_EQ(zebexp::LiveBlocks(), blocks);
  }
}

// --- the hand check -----------------------------------------------------------------------

// The test holder H with the flash as its member FLASH: benzene and toluene,
// T, P and Z fixed, rigorous properties, the stability check on, started
// as the three-phase flash's hand check starts (its liquids told apart,
// the locks where the stability routine puts them).
class Flash3ExtSolve : public FlashTest {
 protected:
  void SetUp() override { zebexp::CallLog::Get().SetEnabled(false); }

  zebexp::SolveReport Solve(const char* basis) { return Solve(m_problem, basis); }
  static zebexp::SolveReport Solve(zebexp::Problem& problem, const char* basis) {
    auto* holder = new ExternalsHolder<Flash>;
    const char* names[] = {"BENZENE", "TOLUENE"};
    holder->ComponentList.SetComponents(names, 2);
    holder->FLASH.ComponentList.SetComponents(names, 2);
    EXPECT_TRUE(problem.Add("H", holder));
    SetText(holder->FLASH.FLASHBASIS, basis);
    SetText(holder->FLASH.LLSTABILITYCHECK, "On");
    std::string why;
    EXPECT_TRUE(problem.Build(&why)) << why;
    EXPECT_TRUE(problem.Fix("H.T", 95));
    EXPECT_TRUE(problem.Fix("H.P", 1.0));
    EXPECT_TRUE(problem.Fix("H.FLASH.Z(\"BENZENE\")", 0.5));
    EXPECT_TRUE(problem.Fix("H.FLASH.Z(\"TOLUENE\")", 0.5));
    const struct {
      const char* path;
      double value;
    } starts[] = {{"H.Y(\"BENZENE\")", 0.6},  {"H.Y(\"TOLUENE\")", 0.4},
                  {"H.X1(\"BENZENE\")", 0.4}, {"H.X1(\"TOLUENE\")", 0.6},
                  {"H.X2(\"BENZENE\")", 0.2}, {"H.X2(\"TOLUENE\")", 0.3},
                  {"H.FLASH.LOCK1", 0.0},     {"H.FLASH.LOCK2", 1.0}};
    for (const auto& s : starts) EXPECT_TRUE(problem.SetValue(s.path, s.value)) << s.path;
    return zebexp::Solve(problem);
  }

  double Value(const std::string& path) const {
    const auto* v = dynamic_cast<const QZ_VarParam*>(m_problem.Find(path.c_str()));
    EXPECT_NE(v, nullptr) << path;
    return v != nullptr ? v->CurrentValue().Real() : std::nan("");
  }

  zebexp::Problem m_problem;
};

// The three-phase flash's numbers (tests/properties/flash3_hand_check.solve
// and flash2_solve_test.cpp work them out): liquid 2 locked out, X2 = X1 / 2.
TEST_F(Flash3ExtSolve, TheHandCheckOnTheHoldersVariables) {
  const zebexp::SolveReport report = Solve("Equation");
  ASSERT_TRUE(report.converged) << report.Text();
  EXPECT_TRUE(report.structure.ok()) << report.structure.Text();
  const struct {
    const char* path;
    double value;
    double tolerance;
  } expected[] = {{"H.VF", 0.49404, 1e-5},
                  {"H.LF1", 0.50596, 1e-5},
                  {"H.LF2", 0.0, 1e-9},
                  {"H.X1(\"BENZENE\")", 0.39029, 1e-5},
                  {"H.X2(\"BENZENE\")", 0.19514, 1e-5},
                  {"H.Y(\"BENZENE\")", 0.61236, 1e-5},
                  {"H.FLASH.VFR", 0.49404, 1e-5},
                  {"H.FLASH.VFACTOR", 0.0, 1e-9},
                  {"H.FLASH.L1FACTOR", 0.0, 1e-9},
                  {"H.FLASH.L2FACTOR", 0.5, 1e-9},
                  {"H.FLASH.DSID", 1.0, 1e-9},
                  {"H.FLASH.LOCK1", 0.0, 1e-9},
                  {"H.FLASH.LOCK2", 1.0, 1e-9},
                  {"H.FLASH.MWL1", 86.666, 1e-3},
                  {"H.FLASH.MWL2", 86.666, 1e-3},
                  {"H.FLASH.RHOL1", 9.9951, 1e-4},
                  {"H.FLASH.RHOL2", 9.9951, 1e-4}};
  for (const auto& e : expected) EXPECT_NEAR(Value(e.path), e.value, e.tolerance) << e.path;
  EXPECT_NEAR(Value("H.X2(\"BENZENE\")"), Value("H.X1(\"BENZENE\")") / 2, 1e-9);
}

// The procedure bases call the key-component flash routines, which find
// one liquid (LF2 = 0) and answer the two-phase split with liquid 2 kept
// out as the equation basis's lock keeps it (X2 = X1 / 2); each phase's
// factor is what its fractions lack of 1, so liquid 2's is 1/2, as on the
// equation basis above (its phase-factor call alone holds for any factor
// at LF2 = 0).
TEST_F(Flash3ExtSolve, TheProcedureBasesGiveTheAbsentLiquidsFactor) {
  for (const char* basis : {"Procedure", "ProcedurePH", "ProcedurePV", "ProcedureTV"}) {
    SCOPED_TRACE(basis);
    zebexp::Problem problem;
    const zebexp::SolveReport report = Solve(problem, basis);
    ASSERT_TRUE(report.converged) << report.Text();
    const auto value = [&](const char* path) {
      const auto* v = dynamic_cast<const QZ_VarParam*>(problem.Find(path));
      return v != nullptr ? v->CurrentValue().Real() : std::nan("");
    };
    EXPECT_NEAR(value("H.VF"), 0.49404, 1e-5);
    EXPECT_NEAR(value("H.LF2"), 0.0, 1e-9);
    EXPECT_NEAR(value("H.X2(\"BENZENE\")"), 0.39029 / 2, 1e-5);
    EXPECT_NEAR(value("H.FLASH.L2FACTOR"), 0.5, 1e-9);
    EXPECT_NEAR(value("H.FLASH.VFR"), 0.49404, 1e-5);
  }
}

}  // namespace
}  // namespace flash3_ext_test
}  // namespace flash_test
