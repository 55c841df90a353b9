// The four-phase polymer flash in the test holder: both equation views
// agree over its option and set table and the own equation count follows
// the documented formula, members of POLYMER and MONSET that are not in the
// list counting nothing; every statement of its table is registered under
// its name, group and key; its tokens; its residuals at hand-made states;
// its refusals; its pattern run under allocation failures; and its solve
// in local property mode to a case worked by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "flash_fixture.h"
#include "properties/flash4_sites.h"
#include "zebexp/alloc.h"
#include "zebexp/equations.h"
#include "zebexp/evaluate.h"
#include "zebexp/log.h"
#include "zebexp/problem.h"
#include "zebexp/procedures.h"
#include "zebexp/solver.h"

namespace flash_test {
namespace flash4_test {
namespace {

using Flash = QZ_PROPS_FLASH4;

// PROPDAMPING, POLYMER, MONSET (the global set it links to), KEYCOMPS: sets
// as their texts, each member ended by '"'. P is a polymer of the list
// A B P; Q and Z are in no list.
const std::vector<OptionColumn> kTable = {{"PROPDAMPING", {"Off", "On"}},
                                          {"POLYMER", {"", "P\"", "Q\""}},
                                          {"MONSET", {"", "A\"", "Z\""}},
                                          {"KEYCOMPS", {"", "A\""}}};

std::set<std::string> Members(const char* text) {
  std::set<std::string> members;
  std::string name;
  for (const char* p = text; *p != '\0'; ++p) {
    if (*p != '"') {
      name += *p;
    } else {
      members.insert(name);
      name.clear();
    }
  }
  return members;
}

// 23 + 2n + 2q + 3p + r + m: q components not polymers, p polymers and m
// members of MONSET that are components (the others have no elements), r
// components neither.
int OwnCount(const OptionRow& row, const std::vector<const char*>& list) {
  const std::set<std::string> polymer = Members(row[1]);
  const std::set<std::string> monomers = Members(row[2]);
  int q = 0, p = 0, r = 0, m = 0;
  for (const char* c : list) {
    const bool isPolymer = polymer.count(c) != 0;
    const bool isMonomer = monomers.count(c) != 0;
    p += isPolymer;
    q += !isPolymer;
    m += isMonomer;
    r += !isPolymer && !isMonomer;
  }
  const int n = static_cast<int>(list.size());
  return 23 + 2 * n + 2 * q + 3 * p + r + m;
}

TEST_F(FlashTest, Flash4ViewsAgreeOverTheOptionAndSetTable) {
  Seen seen;
  const std::vector<const char*> abp = {"A", "B", "P"};
  EveryOptionRow<Flash>(kTable,
                        [&](const OptionRow& row, int n) {
                          return OwnCount(row, n == 0 ? std::vector<const char*>{} : abp);
                        },
                        seen, {{}, abp});
  for (const auto& row : qz::flash::kFlash4Sites) {
    const std::string name =
        row.site.label != nullptr ? row.site.label : "QZ_Eqn" + std::to_string(row.site.number);
    EXPECT_EQ(seen.count({name, row.site.key}), 1u) << name << " key " << row.site.key;
  }
}

// Three components, none a polymer, MONSET empty: 38 equations (23 + 5n),
// groups +10 to +12 and +29 empty.
TEST_F(FlashTest, Flash4WithoutPolymersOrMonomers) {
  Driven<Flash> d({"A", "B", "C"});
  ASSERT_GE(d.Assign(), 0);
  const Lines registered = Registrations(d.flash(), d.top());
  EXPECT_EQ(registered.back().rfind("views differ", 0), std::string::npos) << registered.back();
  EXPECT_EQ(d.flash().m_ownEquationCount, 38);
  for (const std::string& line : registered)
    for (const char* group : {"(group 10)", "(group 11)", "(group 12)", "(group 29)"})
      EXPECT_EQ(line.find(group), std::string::npos) << line;
}

// Tokens as the equation table gives them, objects named from the holder:
// components A and P, P the polymer, A in MONSET (so A has no partition
// equation; B is added for it).
TEST_F(FlashTest, Flash4Tokens) {
  Driven<Flash> d({"A", "B", "P"});
  ASSERT_TRUE(d.Option("POLYMER", "P\""));
  ASSERT_TRUE(d.Option("MONSET", "A\""));
  ASSERT_GE(d.Assign(), 0);
  EXPECT_EQ(Registrations(d.flash(), d.top()).back().rfind("views differ", 0), std::string::npos);
  const struct {
    const char* name;
    const char* tokens;
  } cases[] = {
      {"Phase_fractions", "20 real(1.0) 19 19 VF LF1 LF2"},
      {"Equilibrium4",
       "20 19 FLASH.VFACTOR 44 Y(\"A\") Y(\"B\") Y(\"P\") 0 19 FLASH.L2FACTOR 44 X2(\"A\") "
       "X2(\"B\") X2(\"P\") 0"},
      {"Equilibrium8", "19 real(-1.0) FLASH.ZFACTOR"},
      {"QZ_Eqn12", "1 Y(\"P\")"},
      {"QZ_Eqn13", "1 X1(\"P\")"},
      {"QZ_Eqn14", "1 X2(\"P\")"},
      {"Loc_mole_dens_liq2", "20 22 21 real(0.05) FLASH.RHOML2 MWL2 21 real(0.05) RHOL2"},
      {"QZ_Eqn29", "19 real(-1.0) 44 XP(\"A\") XP(\"B\") XP(\"P\") 0"},
      {"QZ_Eqn30", "20 XP(\"B\") 21 22 21 21 19 int(1) FLASH.LOCK2 KP2(\"B\") MWP MWL2 X2(\"B\")"},
      {"QZ_Eqn31",
       "20 37 22 22 21 Y(\"A\") P PSAT(\"A\") 20 int(1) PHIP 19 PHIP 21 CHI(\"A\") 40 PHIP"},
  };
  for (const auto& c : cases) EXPECT_EQ(Tokens(d.flash(), d.top(), c.name), c.tokens) << c.name;

  // The polymer phase's enthalpy call is built on POLYNRTL, its molar
  // weight call on the flash's own list.
  const zebexp::EquationRecord record(d.flash());
  int calls = 0;
  for (int i = 0; i < record.EquationCount(); ++i) {
    const auto* e = dynamic_cast<const QZ_ProcedureEquationType*>(record.Equation(i));
    if (e == nullptr) continue;
    const std::string name = e->Name();
    if (name.rfind("hlp_pr", 0) == 0) {
      EXPECT_EQ(e->Procedure()->ComponentListName(), &d.flash().POLYNRTL);
      ++calls;
    } else if (name.rfind("Mwp_pr", 0) == 0) {
      EXPECT_EQ(e->Procedure()->ComponentListName(), &d.flash().ComponentList);
      ++calls;
    }
  }
  EXPECT_EQ(calls, 2);
}

// The residual of the first equation of that name at the current values.
double ResidualOf(QZ_ModelType& model, const char* name) {
  const zebexp::EquationRecord record(model);
  for (int i = 0; i < record.EquationCount(); ++i) {
    const QZ_EquationType& e = *record.Equation(i);
    if (std::string(e.Name()) != name) continue;
    const zebexp::Evaluation v = zebexp::Evaluate(e);
    EXPECT_TRUE(v.ok) << name << ": " << v.error;
    return v.value;
  }
  ADD_FAILURE() << "no equation " << name;
  return std::nan("");
}

void SetValue(QZ_VarParam* v, double value) {
  ASSERT_NE(v, nullptr);
  v->SetCurrentValue(YWValue(value));
}

// The Flory-Huggins relation with PHIP 0.5 and CHI 0.5: ln(Y P / PSAT /
// (1 - PHIP)) = PHIP + CHI PHIP^2 = 0.625 at Y P / PSAT = 0.5 e^0.625
// (0.934123...); the partition at LOCK2 0, KP2 2, MWP 1000, MWL2 50, X2
// 0.01: XP = 2 * 1000 / 50 * 0.01 = 0.4; the polymer phase's fractions
// summing to 1. Each residual vanishes there, and moves off it.
TEST_F(FlashTest, Flash4ResidualsVanishAtHandMadeStates) {
  Driven<Flash> d({"A", "P"});
  ASSERT_TRUE(d.Option("POLYMER", "P\""));
  ASSERT_TRUE(d.Option("MONSET", "A\""));
  ASSERT_GE(d.Assign(), 0);
  ASSERT_TRUE(d.Option("MONSET", ""));
  ASSERT_EQ(Registrations(d.flash(), d.top()).back().rfind("views differ", 0), std::string::npos);
  auto& h = d.holder();
  // MONSET empty: A partitions, no Flory-Huggins relation.
  SetValue(h.XP.FindElement("A"), 0.4);
  d.flash().LOCK2.SetCurrentValue(YWValue(0.0));
  SetValue(h.KP2.FindElement("A"), 2.0);
  SetValue(&h.MWP, 1000.0);
  SetValue(&h.MWL2, 50.0);
  SetValue(h.X2.FindElement("A"), 0.01);
  SetValue(h.XP.FindElement("P"), 0.6);
  EXPECT_NEAR(ResidualOf(d.flash(), "QZ_Eqn30"), 0.0, 1e-15);
  EXPECT_NEAR(ResidualOf(d.flash(), "QZ_Eqn29"), 0.0, 1e-15);
  SetValue(h.XP.FindElement("P"), 0.5);
  EXPECT_NEAR(ResidualOf(d.flash(), "QZ_Eqn29"), -0.1, 1e-15);

  ASSERT_TRUE(d.Option("MONSET", "A\""));
  ASSERT_EQ(Registrations(d.flash(), d.top()).back().rfind("views differ", 0), std::string::npos);
  SetValue(&h.PHIP, 0.5);
  SetValue(h.CHI.FindElement("A"), 0.5);
  SetValue(&h.P, 1.0);
  SetValue(h.PSAT.FindElement("A"), 1.0);
  SetValue(h.Y.FindElement("A"), 0.5 * std::exp(0.625));
  EXPECT_NEAR(0.5 * std::exp(0.625), 0.934123, 1e-6);
  EXPECT_NEAR(ResidualOf(d.flash(), "QZ_Eqn31"), 0.0, 1e-15);
  SetValue(&h.P, 2.0);
  EXPECT_NEAR(ResidualOf(d.flash(), "QZ_Eqn31"), std::log(2.0), 1e-15);
}

// Unbound: the flash alone, its thirty-five references bound to nothing. A
// holder whose arrays lack the flash's third component: refused in all
// three operations alike, the reason logged (X1 first); once the holder has
// it, all goes through.
TEST_F(FlashTest, Flash4RefusesWhatItCannotReach) {
  ExpectRefusalsUntilTheHolderHasC<Flash>(35, 23 + 5 * 3);
}

// Every allocation of a pattern run failing in turn, with a polymer and a
// member of MONSET: the run ends with std::bad_alloc, nothing half
// registered, nothing leaked.
TEST_F(FlashTest, Flash4PatternRunSurvivesEachAllocationFailure) {
  zebexp::CallLog::Get().SetEnabled(false);
  const std::size_t blocks = zebexp::LiveBlocks();
  {
    Driven<Flash> d({"A", "P"});
    ASSERT_TRUE(d.Option("POLYMER", "P\""));
    ASSERT_TRUE(d.Option("MONSET", "A\""));
    ASSERT_GE(d.Assign(), 0);
    ASSERT_GE(d.flash().SetUpEquations(), 0);
    EXPECT_GT(PatternRunsUnderEachAllocationFailure(d.flash()), 10);
  }
  EXPECT_EQ(zebexp::LiveBlocks(), blocks);
}

// A solve of the holder H, given what the flash takes as given (T, P, VF,
// which no balance fixes, the partition coefficients, the polymer moments
// and RHOL1, which only the parameter call reads), in local property mode,
// its only one: benzene and toluene at 95 C and 1 bar. By hand (the local
// models are exact where fitted): y = K x1 with K = p_sat / P and sum y =
// sum x1 = 1 give X1("BENZENE") = (1 - K_T) / (K_B - K_T) = 0.39029 and
// Y = 0.61236; the locks (0, 1) give y = 2 K x2, so X2 = X1 / 2, L2FACTOR =
// 0.5, LF2 = 0, LF1 = 1 - VF = 0.5; with KP2 = 1, XP = X1 and MWP = MWL2.
TEST_F(FlashTest, Flash4SolvesInLocalModeToTheHandCase) {
  zebexp::CallLog::Get().SetEnabled(false);
  zebexp::Problem problem;
  auto* holder = new ExternalsHolder<Flash>;
  const char* names[] = {"BENZENE", "TOLUENE"};
  holder->ComponentList.SetComponents(names, 2);
  holder->FLASH.ComponentList.SetComponents(names, 2);
  std::string why;
  ASSERT_TRUE(problem.DefineList("Polymer", {"BENZENE", "TOLUENE"}, &why)) << why;
  ASSERT_TRUE(problem.Add("H", holder));
  ASSERT_TRUE(problem.Build(&why)) << why;
  EXPECT_TRUE(problem.Fix("H.T", 95));
  EXPECT_TRUE(problem.Fix("H.P", 1.0));
  for (const char* given : {"H.KP2(\"BENZENE\")", "H.KP2(\"TOLUENE\")", "H.VF"})
    EXPECT_TRUE(problem.Fix(given, given[2] == 'V' ? 0.5 : 1.0)) << given;
  for (const char* given : {"H.ZMOMC", "H.SMOMC", "H.RHOL1"})
    EXPECT_TRUE(problem.Fix(given, 0.5)) << given;
  // Phases told apart, the locks where the stability rule puts them, no
  // second liquid at the start (the flash3 hand check's starts).
  const std::pair<const char*, double> starts[] = {{"H.Y(\"BENZENE\")", 0.6},
                                                   {"H.Y(\"TOLUENE\")", 0.4},
                                                   {"H.X1(\"BENZENE\")", 0.4},
                                                   {"H.X1(\"TOLUENE\")", 0.6},
                                                   {"H.X2(\"BENZENE\")", 0.2},
                                                   {"H.X2(\"TOLUENE\")", 0.3},
                                                   {"H.LF2", 0.0},
                                                   {"H.FLASH.LOCK1", 0.0},
                                                   {"H.FLASH.LOCK2", 1.0}};
  for (const auto& [path, value] : starts) EXPECT_TRUE(problem.SetValue(path, value)) << path;
  const zebexp::SolveReport report = zebexp::Solve(problem);
  ASSERT_TRUE(report.converged) << report.Text();
  const double x1 = (1 - 0.6357767) / (1.5689951 - 0.6357767);
  const std::pair<const char*, double> expected[] = {{"H.X1(\"BENZENE\")", x1},
                                                     {"H.X2(\"BENZENE\")", x1 / 2},
                                                     {"H.Y(\"BENZENE\")", 1.5689951 * x1},
                                                     {"H.XP(\"BENZENE\")", x1},
                                                     {"H.LF1", 0.5},
                                                     {"H.LF2", 0.0},
                                                     {"H.FLASH.L2FACTOR", 0.5},
                                                     {"H.MWP", x1 * 78.114 + (1 - x1) * 92.141}};
  for (const auto& [path, value] : expected) {
    auto* var = dynamic_cast<QZ_VarParam*>(problem.Find(path));
    ASSERT_NE(nullptr, var) << path;
    EXPECT_NEAR(value, var->CurrentValue().Real(), 1e-6 * std::max(1.0, std::fabs(value))) << path;
  }
}

}  // namespace
}  // namespace flash4_test
}  // namespace flash_test
