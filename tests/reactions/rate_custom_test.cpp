// The custom rate model held in the test holder, with a configuration CFG
// of one reaction R1 of class "Custom" as a global structure: its members,
// what its assignments compute by hand (the switches as the host keeps
// them, the custom variables, values that are not finite left out), the
// equations of its walk for each setting (names, groups, tokens, the own
// count) with both views agreeing, its refusals, and its rate and property
// blocks solved by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "common/host_balance.h"
#include "common/host_view.h"
#include "common/token_listing.h"
#include "common/type_table.h"
#include "held_problem.h"
#include "holder/externals_holder.h"
#include "reactions/reaction_types.h"
#include "zebexp/assignment_log.h"
#include "zebexp/consistency.h"
#include "zebexp/log.h"
#include "zebexp/problem.h"
#include "zebexp/simulation.h"
#include "zebexp/solver.h"

namespace {

using qztest::ListedEquation;
using reactions_test::Line;
using reactions_test::ListOf;
using reactions_test::NamesAndGroups;

using Held = qzhold::ExternalsHolder<QZ_CUSTOMRXNRATE>;
using Settings = std::vector<std::pair<std::string, std::string>>;

const std::string kR1 = "CFG.RXNPARAM(\"R1\").";

// The power-law data of the worked example: A -> B, "Standard", PRE_EXP
// 2.0, TEMP_EXP 0, ACT_ENERGY 0.01 GJ/kmol, T 126.85 C, "Molarity",
// EXPONENT(A) 2, "Reac-Vol", DRVFORCE(1).CONC(A) 2.0, CORVANECUSTOM "Yes".
Settings RateCase() {
  return {{kR1 + "CORVANECUSTOM", "Yes"}, {kR1 + "ACTIVECOMPS", "A"},
          {kR1 + "KMETHOD", "Standard"},  {kR1 + "PRE_EXP", "2.0"},
          {kR1 + "TEMP_EXP", "0"},        {kR1 + "ACT_ENERGY", "0.01"},
          {kR1 + "CBASIS", "Molarity"},   {kR1 + "RBASIS", "Reac-Vol"},
          {kR1 + "TREF", "25"},           {"build", ""},
          {kR1 + "EXPONENT(\"A\")", "2"}, {"H.T", "126.85"},
          {"H.DRVFORCE(1).CONC(\"A\")", "2.0"}};
}

// CFG with R1 of class "Custom" over the components (A, B unless given),
// the holder H naming R1, CFG, the concentration type 1, the configuration
// model 1 and the phase "Vapor"; then the settings in order
// (reactions_test::ApplySettings: "build" and '!' as it says).
class CustomProblem {
 public:
  explicit CustomProblem(Settings settings, std::vector<std::string> components = {"A", "B"})
      : m_problem(nullptr, &ListOf) {
    Check(reactions_test::AddConfiguration(m_problem, &m_why));
    m_holder = new Held;
    Check(m_problem.Add("H", m_holder, &m_why));
    Check(m_problem.SetComponents("CFG", components, &m_why));
    Check(m_problem.SetComponents("H", components, &m_why));
    settings.insert(settings.begin(), {{"CFG.RXNSET", "R1"},
                                       {"CFG.NCLS", "1"},
                                       {"CFG.NCONCTYPE", "1"},
                                       {"H.RXNS", "R1"},
                                       {"H.PHASES", "Vapor"},
                                       {"H.CONCTYPES", "1"},
                                       {"H.CFGS", "1"},
                                       {"H.CLASSES", "1"},
                                       {"H.IRXN", "R1"},
                                       {"H.ICFG", "1"},
                                       {"H.IRXNCONCTYPE", "1"},
                                       {"H.FLASH.IRXNCFG", "CFG"},
                                       {"build", ""},
                                       {kR1 + "RXNCLASS", "Custom"}});
    Check(reactions_test::ApplySettings(m_problem, settings, m_built, &m_why));
  }
  void Check(bool ok) { EXPECT_TRUE(ok) << m_why; }
  // The assignment step again (the variables' values set since take part),
  // then the build.
  bool Build() { return m_built && m_problem.Reassign(&m_why) && m_problem.Build(&m_why); }
  zebexp::Problem& problem() { return m_problem; }
  QZ_CUSTOMRXNRATE& model() { return m_holder->FLASH; }
  const std::string& why() const { return m_why; }

  double Real(const std::string& path) {
    auto* value = dynamic_cast<QZ_VarParam*>(m_problem.Find(path.c_str()));
    return value != nullptr ? value->CurrentValue().Real() : std::nan("");
  }
  bool Logical(const std::string& path) {
    auto* value = dynamic_cast<QZ_LOGICALPARAMETER*>(m_problem.Find(path.c_str()));
    EXPECT_NE(value, nullptr) << path;
    return value != nullptr && value->v();
  }
  // Both views of the walk (they must agree), and what the pattern
  // registered.
  std::vector<ListedEquation> Equations() {
    const zebexp::ConsistencyReport r = zebexp::CheckConsistency(model(), 0);
    EXPECT_TRUE(r.ok()) << r.Text();
    return qztest::RegisteredEquations(model(), 0);
  }

 private:
  zebexp::Problem m_problem;
  Held* m_holder = nullptr;
  std::string m_why;
  bool m_built = false;
};

Settings With(Settings base, const Settings& more) {
  base.insert(base.end(), more.begin(), more.end());
  return base;
}

// The records of the model's last run of its assignments (the host's
// runs name the model as their source).
std::vector<zebexp::AssignmentRecord> OwnRecords(QZ_CUSTOMRXNRATE& model) {
  std::vector<zebexp::AssignmentRecord> out;
  for (const auto& r : zebexp::AssignmentLog::Get().Records()) {
    if (r.source != &model) continue;
    if (r.k == 1) out.clear();
    out.push_back(r);
  }
  return out;
}

// The numbers of the assignments the model made in its last run, in order.
std::vector<int> Numbers(QZ_CUSTOMRXNRATE& model) {
  std::vector<int> out;
  for (const auto& r : OwnRecords(model)) out.push_back(r.k);
  return out;
}

// Whether assignment k gave an integer value.
bool IntegerAssigned(QZ_CUSTOMRXNRATE& model, int k) {
  for (const auto& r : OwnRecords(model))
    if (r.k == k) return r.value.ValueType() == YWValue::kInteger;
  return false;
}

using CustomRate = qztest::HostBalancedTest;

// The members in registration order, as the model's table lists them.
TEST_F(CustomRate, Members) {
  QZ_CUSTOMRXNRATE model(true, nullptr);
  const char* const names[] = {
      "BAR_TO_N_M2", "C_TO_K", "HR_TO_S", "R", "CATEFF", "CLSDIST", "DRVFORCE", "DRVFORCETERM",
      "DRVFORCETERMREV", "HOLDUP", "ICFG", "ICLS", "IRXN", "IRXNCFGMODEL", "IRXNCONCTYPE",
      "ISUBCLS", "K", "KEQ", "KREV", "LNKEQ", "MW", "P", "RATE", "RHO", "T", "Z", "IRXNCFG",
      "CALCULATEPSAT", "CALCULATEPP", "CALCULATEPHI", "CALCULATEGAMMA", "MOLARCOMPNEEDED",
      "MOLALCOMPNEEDED", "MOLEFRACCOMPNEEDED", "MASSFRACCOMPNEEDED", "MASSCONCCOMPNEEDED",
      "LIQUIDPHASE", "L1PHASE", "L2PHASE", "SLPHASE", "VAPORPHASE", "PSAT", "PARTIALPRESSURE",
      "GAMMA", "GAMMA1", "GAMMA2", "GAMMASL", "PHIL", "PHIL1", "PHIL2", "PHISL", "PHIV", "FUGL",
      "FUGL1", "FUGL2", "FUGSL", "FUGV", "X", "X1", "X2", "XSL", "Y", "XM", "XM1", "XM2", "XMSL",
      "YM", "CONCL", "CONCL1", "CONCL2", "CONCSL", "CONCV", "MOLALL", "MOLALL1", "MOLALL2",
      "MOLALSL", "CONCML", "CONCML1", "CONCML2", "CONCMSL", "CONCMV", "DFC", "DFCREV",
      "ACTIVECOMPS", "CONCUSER", "DRVSCALE", "CUSTOMTERM", "COMPDRVFORCETERM",
      "COMPDRVFORCETERMREV", "VARNAMELIST", "OUTPUTVARNAME", "CUSTOMVARS"};
  const std::pair<std::string, std::string> described[] = {
      {"R", "Ideal gas constant (kJ/kmol/k)"},
      {"DFC", "Driving force constant for forward reaction"},
      {"DFCREV", "Driving force constant for reverse reaction"},
      {"CONCUSER", "Concentration in user-specified units"},
      {"DRVSCALE", "Scaling factor for driving force"},
      {"COMPDRVFORCETERM", "Driving force contribution for a component"},
      {"COMPDRVFORCETERMREV", "Reverse driving force contribution for a component"}};
  qztest::Lines expected;
  for (const char* name : names) {
    std::string line = std::string(name) + " dir 0 null";
    for (const auto& [member, text] : described)
      if (member == name) line = member + " dir 0 \"" + text + "\"";
    expected.push_back(line);
  }
  ASSERT_EQ(expected.size(), 92u);
  qztest::Lines members = qztest::Members(model);
  ASSERT_GE(members.size(), expected.size());
  members.erase(members.begin(), members.end() - static_cast<long>(expected.size()));
  EXPECT_EQ(members, expected);
}

// The worked example's starting values: K = 2 exp(-10000 / (8.31433 x
// 400)) by assignment 39, CONCUSER(A) 2.0 (36), the term 2^2 = 4 (42),
// DRVSCALE 1.0 (44), DRVFORCETERM = 1 x 1 x 4 (45), the reverse terms 0
// (47, 48), CUSTOMTERM fixed at the integer 1 (25, 26). The assignments run
// in their order, 31 to 34 not at all without custom variables.
TEST_F(CustomRate, AssignmentsOfTheWorkedExample) {
  CustomProblem p(RateCase());
  ASSERT_TRUE(p.Build()) << p.why();
  EXPECT_NEAR(p.Real("H.K(\"R1\")"), 0.0988937, 5e-8);
  EXPECT_EQ(p.Real("H.FLASH.CONCUSER(\"A\")"), 2.0);
  EXPECT_NEAR(p.Real("H.FLASH.COMPDRVFORCETERM(\"A\")"), 4.0, 1e-12);
  EXPECT_EQ(p.Real("H.FLASH.DRVSCALE"), 1.0);
  EXPECT_NEAR(p.Real("H.DRVFORCETERM(\"R1\")"), 4.0, 1e-12);
  EXPECT_EQ(p.Real("H.KREV(\"R1\")"), 0.0);
  EXPECT_EQ(p.Real("H.DRVFORCETERMREV(\"R1\")"), 0.0);
  EXPECT_EQ(p.Real("H.FLASH.CUSTOMTERM"), 1.0);
  EXPECT_EQ(p.model().CUSTOMTERM.SPEC().v(), QZ_SPEC_FIXED);
  const std::vector<int> expected = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14,
                                     15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 29,
                                     30, 36, 37, 38, 39, 42, 44, 45, 46, 47, 48};
  EXPECT_EQ(Numbers(p.model()), expected);
  EXPECT_TRUE(IntegerAssigned(p.model(), 26)) << "CUSTOMTERM given the integer 1";
  // The uncalled product member computes what assignment 45's computes.
  EXPECT_EQ(p.model().Prod125953816(-1), p.model().Prod107020208(-1));
}

// The switches: every one assigned false at every run, so one is true only
// as the user's value; 37 and 38 read them as the host keeps them.
TEST_F(CustomRate, DerivedSwitchesReadTheSwitchesAsTheHostKeepsThem) {
  const struct Case {
    const char* what;
    Settings settings;
    bool moleFractions;  // MOLEFRACCOMPNEEDED, 37
    bool vapour;         // VAPORPHASE, 38
  } cases[] = {
      {"none", {}, false, false},
      {"CALCULATEPP", {{"H.FLASH.CALCULATEPP", "true"}}, true, true},
      {"CALCULATEPHI alone", {{"H.FLASH.CALCULATEPHI", "true"}}, true, false},
      {"CALCULATEGAMMA alone", {{"H.FLASH.CALCULATEGAMMA", "true"}}, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CustomProblem p(With(RateCase(), c.settings));
    ASSERT_TRUE(p.Build()) << p.why();
    EXPECT_EQ(p.Logical("H.FLASH.MOLEFRACCOMPNEEDED"), c.moleFractions);
    EXPECT_EQ(p.Logical("H.FLASH.VAPORPHASE"), c.vapour);
    EXPECT_FALSE(p.Logical("H.FLASH.CALCULATEPSAT"));
  }
}

// CORVANECUSTOM compared without regard to case: "yes" makes 39 to 48;
// "No" ends the run after 38, and K, DRVFORCETERM and the reverse terms
// keep the values they had.
TEST_F(CustomRate, TheRateBlockFollowsCorvanecustom) {
  CustomProblem lower(With(RateCase(), {{kR1 + "CORVANECUSTOM", "!yes"}}));
  ASSERT_TRUE(lower.Build()) << lower.why();
  EXPECT_NEAR(lower.Real("H.K(\"R1\")"), 0.0988937, 5e-8);
  EXPECT_EQ(Numbers(lower.model()).back(), 48);

  CustomProblem no(With(RateCase(), {{kR1 + "CORVANECUSTOM", "No"}, {"H.K(\"R1\")", "7.0"},
                                     {"H.DRVFORCETERM(\"R1\")", "3.0"}}));
  ASSERT_TRUE(no.Build()) << no.why();
  EXPECT_EQ(no.Real("H.K(\"R1\")"), 7.0);
  EXPECT_EQ(no.Real("H.DRVFORCETERM(\"R1\")"), 3.0);
  EXPECT_EQ(Numbers(no.model()).back(), 38);
}

// DRVSCALE is the product of BAR_TO_N_M2 ^ EXPONENT(i) for partial
// pressures in N/sqm, the options in other letter case (exponents 1 and
// 2: 1e15), else 1.0; KMETHOD "Reference" at T = TREF gives K = PRE_EXP;
// neither "Standard" nor "Reference" gives the integer 0 (41).
TEST_F(CustomRate, ScaleAndRateConstant) {
  const Settings twoComponents = {{kR1 + "ACTIVECOMPS", "A,B"},
                                  {"build", ""},
                                  {kR1 + "EXPONENT(\"A\")", "1"},
                                  {kR1 + "EXPONENT(\"B\")", "2"},
                                  {kR1 + "CBASIS", "!partial PRESSURE"}};
  CustomProblem nsqm(With(With(RateCase(), twoComponents), {{kR1 + "PRESUNIT", "!n/SQM"}}));
  ASSERT_TRUE(nsqm.Build()) << nsqm.why();
  EXPECT_EQ(nsqm.Real("H.FLASH.DRVSCALE"), 1e15);
  CustomProblem bar(With(With(RateCase(), twoComponents), {{kR1 + "PRESUNIT", "bar"}}));
  ASSERT_TRUE(bar.Build()) << bar.why();
  EXPECT_EQ(bar.Real("H.FLASH.DRVSCALE"), 1.0);

  CustomProblem reference(
      With(RateCase(), {{kR1 + "KMETHOD", "Reference"}, {kR1 + "TREF", "126.85"}}));
  ASSERT_TRUE(reference.Build()) << reference.why();
  EXPECT_DOUBLE_EQ(reference.Real("H.K(\"R1\")"), 2.0);
  CustomProblem other(With(RateCase(), {{kR1 + "KMETHOD", "!Other"}}));
  ASSERT_TRUE(other.Build()) << other.why();
  EXPECT_TRUE(IntegerAssigned(other.model(), 41)) << "assignment 41 made with the integer 0";
}

// The custom variables: 29 and 30 copy the names and the output name,
// 31 to 34 each variable's four texts before the next variable's. A name
// the configuration has no CUSTOMVARS element for (the user's own list
// here) is skipped, and the log says so.
TEST_F(CustomRate, CustomVariablesAreCopiedOneAfterTheOther) {
  const std::string custom = kR1 + "CUSTOM(1).";
  const Settings variables = {{custom + "VARNAMELIST", "V1,V2"},
                              {custom + "OUTPUTVARNAME", "RATEOUT"},
                              {"build", ""},
                              {custom + "CUSTOMVARS(\"V1\").VARTYPE", "Temperature"},
                              {custom + "CUSTOMVARS(\"V2\").VARTYPE", "Partial Pressure"},
                              {custom + "CUSTOMVARS(\"V2\").VARPHASE", "Vapor"}};
  CustomProblem p(With(RateCase(), variables));
  ASSERT_TRUE(p.Build()) << p.why();
  QZ_CUSTOMRXNRATE& m = p.model();
  ASSERT_NE(m.CUSTOMVARS.FindElement("V2"), nullptr);
  EXPECT_STREQ(m.OUTPUTVARNAME.v(), "RATEOUT");
  EXPECT_STREQ(m.CUSTOMVARS.FindElement("V1")->VARTYPE.v(), "Temperature");
  EXPECT_STREQ(m.CUSTOMVARS.FindElement("V1")->VARUNITS.v(), "C");
  EXPECT_STREQ(m.CUSTOMVARS.FindElement("V2")->VARTYPE.v(), "Partial Pressure");
  EXPECT_STREQ(m.CUSTOMVARS.FindElement("V2")->VARPHASE.v(), "Vapor");
  EXPECT_STREQ(m.CUSTOMVARS.FindElement("V2")->VARUNITS.v(), "bar");
  std::vector<int> copies;
  for (int k : Numbers(m))
    if (k >= 29 && k <= 34) copies.push_back(k);
  EXPECT_EQ(copies, (std::vector<int>{29, 30, 31, 32, 33, 34, 31, 32, 33, 34}));

  const std::size_t from = qztest::Mark();
  CustomProblem user(With(With(RateCase(), variables), {{"H.FLASH.VARNAMELIST", "V1,V9"}}));
  ASSERT_TRUE(user.Build()) << user.why();
  ASSERT_NE(user.model().CUSTOMVARS.FindElement("V9"), nullptr);
  EXPECT_STREQ(user.model().CUSTOMVARS.FindElement("V1")->VARTYPE.v(), "Temperature");
  copies.clear();
  for (int k : Numbers(user.model()))
    if (k >= 31 && k <= 34) copies.push_back(k);
  EXPECT_EQ(copies, (std::vector<int>{31, 32, 33, 34}));
  EXPECT_TRUE(qztest::Logged(from, user.model(), "no CUSTOMVARS element for custom variable \"V9\""));
}

// Values that are not finite are never assigned: the target keeps its
// earlier value and the log names the assignment. A zero unit factor
// (35, 36); absolute zero with TEMP_EXP -1 (39) or a reference temperature
// at absolute zero (40); a power of 1e-35 beyond the reals (42); a scale
// of 0 from BAR_TO_N_M2 ^ -400 (43 assigns it), so 1 / DRVSCALE (45).
TEST_F(CustomRate, NoValueThatIsNotFinite) {
  const struct Case {
    const char* what;
    Settings settings;
    std::vector<int> skipped;
  } cases[] = {
      {"zero unit factor",
       {{kR1 + "CBASIS", "Partial pressure"},
        {kR1 + "PRESUNIT", "bar"},
        {kR1 + "CONCUNITCONV1", "0"},
        {kR1 + "CONCUNITCONV2", "0.0011"}},
       {35, 36}},
      {"absolute zero", {{kR1 + "TEMP_EXP", "-1"}, {"H.T", "-273.15"}}, {39}},
      {"reference at absolute zero",
       {{kR1 + "KMETHOD", "Reference"}, {kR1 + "TREF", "-273.15"}},
       {40}},
      {"power beyond the reals",
       {{"H.DRVFORCE(1).CONC(\"A\")", "0"}, {kR1 + "EXPONENT(\"A\")", "-10"}},
       {42}},
      {"scale of zero",
       {{kR1 + "CBASIS", "Partial pressure"},
        {kR1 + "PRESUNIT", "N/sqm"},
        {kR1 + "EXPONENT(\"A\")", "-400"}},
       {45}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::size_t from = qztest::Mark();
    CustomProblem p(With(RateCase(), c.settings));
    p.Build();
    for (int k : c.skipped)
      EXPECT_TRUE(qztest::Logged(from, p.model(), "assignment " + std::to_string(k) + " skipped"));
    for (const std::string& a : qztest::Assigned(p.model()))
      for (const char* bad : {"inf", "nan"})
        EXPECT_EQ(a.find(bad), std::string::npos) << a;
  }
}

// The token sequences of the statements whose operands all have names.
TEST_F(CustomRate, StatementTokens) {
  const struct Case {
    Settings settings;
    const char* name;
    const char* line;
  } cases[] = {
      {{},
       "QZ_Eqn1",
       "QZ_Eqn1 1 [20] CONCUSER(A) [22] [20] DRVFORCE(1).CONC(A) CONCUNITCONV2 CONCUNITCONV1"},
      {{{"H.FLASH.CALCULATEPP", "true"}}, "QZ_Eqn3", "QZ_Eqn3 3 [20] PARTIALPRESSURE(A) [21] Y(A) P"},
      {{{"H.FLASH.CALCULATEPHI", "true"}, {"H.FLASH.VAPORPHASE", "true"}},
       "QZ_Eqn13",
       "QZ_Eqn13 4 [20] FUGV(A) [21] [21] PHIV(A) P Y(A)"},
      {{}, "QZ_Eqn27", "QZ_Eqn27 6 [19] -1.0 DFC"},
      {{}, "QZ_Eqn28", "QZ_Eqn28 6 [1] DRVFORCETERMREV(R1)"},
      {{}, "QZ_Eqn29", "QZ_Eqn29 6 [1] KREV(R1)"},
      {{},
       "ReactionRate",
       "ReactionRate 6 [20] RATE(R1) [21] [21] HR_TO_S RATEUNITCONV [21] [21] DRVSCALE [21] "
       "K(R1) DRVFORCETERM(R1) CUSTOMTERM"},
      {{{kR1 + "RBASIS", "Cat-Wt"}, {kR1 + "PHASE", "Vapor"}},
       "ReactionRate",
       "ReactionRate 6 [20] [21] RATE(R1) HOLDUP(Vapor) [21] [21] HR_TO_S RATEUNITCONV [21] [21] "
       "DRVSCALE [20] 1.0 IRXNCFGMODEL(1).BEDVOIDAGE [21] [21] IRXNCFGMODEL(1).CATDENSITY "
       "CATEFF(Vapor) [21] [21] K(R1) DRVFORCETERM(R1) CUSTOMTERM"},
      {{{kR1 + "ACTIVECOMPS", ""}},
       "DFTerm",
       "DFTerm 6 [20] DRVFORCETERM(R1) [21] [21] [22] 1.0 DRVSCALE DFC [45] [0]"},
      {{{kR1 + "KMETHOD", "!Other"}}, "RateConstant", "RateConstant 6 [1] K(R1)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CustomProblem p(With(RateCase(), c.settings));
    ASSERT_TRUE(p.Build()) << p.why();
    EXPECT_EQ(Line(p.Equations(), c.name), c.line);
  }
}

// Settings -> the names and groups of the walk, and the own count of the
// model's formula: nA + nC per call over the components (B, D, E) + nC
// (C) + nC per phase of D + (F: 1 + nR + 1 + 3 + 1 with a rate basis),
// with nC = 2 (A, B) and nA = nR = 1 (A) where a case does not say
// otherwise.
TEST_F(CustomRate, SettingsDecideTheWalk) {
  using Names = std::vector<std::string>;
  const auto join = [](std::vector<Names> parts) {
    Names all;
    for (Names& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
  };
  const Names rate = {"RateConstant 6", "QZ_Eqn24 6", "DFTerm 6", "QZ_Eqn27 6",
                      "QZ_Eqn28 6",     "QZ_Eqn29 6", "ReactionRate 6"};
  const Names tail = {"DFTerm 6", "QZ_Eqn27 6", "QZ_Eqn28 6", "QZ_Eqn29 6", "ReactionRate 6"};
  const Settings off = {{kR1 + "CORVANECUSTOM", "No"}};
  const auto call = [](const char* name, int group) {
    const std::string g = " " + std::to_string(group);
    return Names{std::string(name) + "[1_1]" + g, std::string(name) + "[1_2]" + g};
  };
  const auto twice = [](const char* name, int group) {
    const std::string line = std::string(name) + " " + std::to_string(group);
    return Names{line, line};
  };
  const Settings allPhases = {{"H.FLASH.LIQUIDPHASE", "true"}, {"H.FLASH.L1PHASE", "true"},
                              {"H.FLASH.L2PHASE", "true"},     {"H.FLASH.SLPHASE", "true"},
                              {"H.FLASH.VAPORPHASE", "true"}};
  const struct Case {
    const char* what;
    Settings settings;
    Names expected;
    int own;
    std::vector<std::string> components = {"A", "B"};
  } cases[] = {
      {"all switches false, no rate block", off, {"QZ_Eqn1 1"}, 1},
      {"nothing at all", With(off, {{kR1 + "ACTIVECOMPS", ""}}), {}, 0},
      {"two active components", With(off, {{kR1 + "ACTIVECOMPS", "A,B"}}), twice("QZ_Eqn1", 1),
       2},
      // No concentration model of that type: each "QZ_Eqn1" is left out.
      {"no concentration model", With(off, {{"H.IRXNCONCTYPE", "9"}}), {}, 0},
      {"saturation pressures", With(off, {{"H.FLASH.CALCULATEPSAT", "true"}}),
       join({{"QZ_Eqn1 1"}, call("QZ_Eqn2", 2)}), 1 + 2},
      {"partial pressures alone", With(off, {{"H.FLASH.CALCULATEPP", "true"}}),
       join({{"QZ_Eqn1 1"}, twice("QZ_Eqn3", 3)}), 1 + 2},
      {"fugacities with no phase flag", With(off, {{"H.FLASH.CALCULATEPHI", "true"}}),
       {"QZ_Eqn1 1"}, 1},
      {"fugacities of every phase",
       With(With(off, {{"H.FLASH.CALCULATEPHI", "true"}}), allPhases),
       join({{"QZ_Eqn1 1"}, call("QZ_Eqn4", 4), twice("QZ_Eqn5", 4), call("QZ_Eqn6", 4),
             twice("QZ_Eqn7", 4), call("QZ_Eqn8", 4), twice("QZ_Eqn9", 4), call("QZ_Eqn10", 4),
             twice("QZ_Eqn11", 4), call("QZ_Eqn12", 4), twice("QZ_Eqn13", 4)}),
       1 + 5 * (2 + 2)},
      {"activities with only the vapour flag",
       With(off, {{"H.FLASH.CALCULATEGAMMA", "true"}, {"H.FLASH.VAPORPHASE", "true"}}),
       {"QZ_Eqn1 1"}, 1},
      {"activities of every liquid phase",
       With(With(off, {{"H.FLASH.CALCULATEGAMMA", "true"}}), allPhases),
       join({{"QZ_Eqn1 1"}, call("QZ_Eqn14", 5), call("QZ_Eqn15", 5), call("QZ_Eqn16", 5),
             call("QZ_Eqn17", 5)}),
       1 + 4 * 2},
      {"rate block, molarity", {}, join({{"QZ_Eqn1 1"}, rate}), 1 + 1 + 1 + 1 + 3 + 1},
      {"rate block, fugacity", {{kR1 + "CBASIS", "Fugacity"}},
       join({{"QZ_Eqn1 1", "RateConstant 6", "QZ_Eqn23 6"}, tail}), 1 + 1 + 1 + 1 + 3 + 1},
      {"rate block, partial pressure in N/sqm",
       {{kR1 + "CBASIS", "Partial pressure"}, {kR1 + "PRESUNIT", "N/sqm"}},
       join({{"QZ_Eqn1 1", "RateConstantP 6", "QZ_Eqn23 6"}, tail}), 1 + 1 + 1 + 1 + 3 + 1},
      {"rate block, catalyst weight", {{kR1 + "RBASIS", "Cat-Wt"}, {kR1 + "PHASE", "Vapor"}},
       join({{"QZ_Eqn1 1"}, rate}), 1 + 1 + 1 + 1 + 3 + 1},
      {"rate block, no rate basis", {{kR1 + "RBASIS", "!Other"}},
       join({{"QZ_Eqn1 1"}, Names(rate.begin(), rate.end() - 1)}), 1 + 1 + 1 + 1 + 3},
      {"rate block, powers by procedure for three components",
       {{kR1 + "ACTIVECOMPS", "A,B,C"},
        {"H.IRXNCFGMODEL(1).POWMETHOD", "Procedure"},
        {"build", ""},
        {kR1 + "EXPONENT(\"B\")", "1"},
        {kR1 + "EXPONENT(\"C\")", "1"}},
       join({twice("QZ_Eqn1", 1), {"QZ_Eqn1 1", "RateConstant 6"}, twice("QZ_Eqn25[1]", 6),
             {"QZ_Eqn25[1] 6"}, tail}),
       3 + 1 + 3 + 1 + 3 + 1,
       {"A", "B", "C"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CustomProblem p(With(RateCase(), c.settings), c.components);
    ASSERT_TRUE(p.Build()) << p.why();
    EXPECT_EQ(NamesAndGroups(p.Equations()), c.expected);
    EXPECT_EQ(p.model().m_ownEquationCount, c.own);
  }
}

// A reaction the configuration does not hold: the assignments after the
// global defaults, the set-up and the pattern refuse. No configuration
// model: the set-up refuses when the rate block would read it. A reaction without
// custom-rate parameters (another kinetics class): the assignments refuse
// after the global defaults and say why; the equations, which do not read
// those parameters, stand.
TEST_F(CustomRate, RefusesWithoutItsConfiguration) {
  CustomProblem p(RateCase());
  ASSERT_TRUE(p.Build()) << p.why();
  QZ_CUSTOMRXNRATE& m = p.model();
  (*m.m_externals.IRXN).SetCurrentValue(YWValue("R9"));
  EXPECT_EQ(zebexp::RunAssignments(m, 1, 0), qz::kUnboundReference);
  EXPECT_EQ(Numbers(m), (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(m.SetUpEquations(), qz::kUnboundReference);
  int* rows = nullptr;
  int* cols = nullptr;
  EXPECT_EQ(m.JacPattern(rows, cols, nullptr), qz::kUnboundReference);

  // No configuration model: the rate block, which reads it, refuses; without
  // the rate block the equations stand.
  for (const char* corvanecustom : {"Yes", "No"}) {
    CustomProblem model(With(RateCase(), {{kR1 + "CORVANECUSTOM", corvanecustom}}));
    ASSERT_TRUE(model.Build()) << model.why();
    (*model.model().m_externals.ICFG).SetCurrentValue(YWValue(9));
    EXPECT_EQ(model.model().SetUpEquations() < 0, std::string(corvanecustom) == "Yes")
        << corvanecustom;
  }

  const std::size_t from = qztest::Mark();
  CustomProblem other(With(RateCase(), {{kR1 + "RXNCLASS", "PowerLaw"}}));
  other.Build();
  EXPECT_EQ(zebexp::RunAssignments(other.model(), 1, 0), qz::kUnboundReference);
  EXPECT_EQ(Numbers(other.model()), (std::vector<int>{1, 2, 3, 4}));
  EXPECT_TRUE(qztest::Logged(from, other.model(), "no custom-rate parameters CUSTOM(1)"));
}

// The procedure adapters of the pattern come from the throwing allocation:
// an allocation failure anywhere in a pattern that makes every kind of call
// (saturation pressures, fugacity coefficients of both kinds, activity
// coefficients, powers) ends it with std::bad_alloc and leaves nothing
// behind (the fixture counts the host's blocks).
TEST_F(CustomRate, PatternSurvivesEachAllocationFailure) {
  CustomProblem p(With(RateCase(), {{"H.FLASH.CALCULATEPSAT", "true"},
                                    {"H.FLASH.CALCULATEPHI", "true"},
                                    {"H.FLASH.CALCULATEGAMMA", "true"},
                                    {"H.FLASH.LIQUIDPHASE", "true"},
                                    {"H.FLASH.VAPORPHASE", "true"},
                                    {"H.IRXNCFGMODEL(1).POWMETHOD", "Procedure"}}));
  ASSERT_TRUE(p.Build()) << p.why();
  ASSERT_EQ(p.Equations().size(), 1u + 2 + (2 + 2) * 2 + 2 + 1 + 1 + 1 + 3 + 1);
  const int failures = qztest::PatternRunsUnderEachAllocationFailure(p.model());
  EXPECT_GE(failures, 5) << "each adapter's allocation failed once at least";
}

// Solved by hand. The worked example: RATE = 3600 x 1 x (1 x (K x 4)) x 1
// = 1424.069 with K = 0.0988937, the powers as equations and as calls.
// BENZENE and TOLUENE at 100 C and 1 bar, Y (0.6, 0.4) fixed: the Antoine
// pressures (mmHg, C) 10^(6.90565 - 1211.033 / 320.790) and 10^(6.95464 -
// 1344.8 / 319.482) times 1.01325 / 760 are 1.80051 and 0.741702 bar, the
// partial pressures Y P; with CALCULATEPHI the ideal gas gives PHIV 1 and
// FUGV = Y P.
TEST_F(CustomRate, SolvesByHand) {
  for (const char* powers : {"Standard", "Procedure"}) {
    SCOPED_TRACE(powers);
    CustomProblem p(With(RateCase(), {{"H.IRXNCFGMODEL(1).POWMETHOD", powers},
                                      {"H.IRXNCFGMODEL(1).EPSPOW", "0.0001"}}));
    std::string why;
    ASSERT_TRUE(p.problem().Fix("H.T", 126.85, &why)) << why;
    ASSERT_TRUE(p.problem().Fix("H.DRVFORCE(1).CONC(\"A\")", 2.0, &why)) << why;
    const zebexp::SolveReport report = zebexp::Solve(p.problem());
    ASSERT_TRUE(report.converged) << report.Text();
    EXPECT_NEAR(p.Real("H.K(\"R1\")"), 0.0988937086, 1e-9);
    EXPECT_NEAR(p.Real("H.DRVFORCETERM(\"R1\")"), 4.0, 1e-9);
    EXPECT_NEAR(p.Real("H.RATE(\"R1\")"), 1424.069404, 1e-6);
  }
  for (const char* phi : {"false", "true"}) {
    SCOPED_TRACE(phi);
    CustomProblem p({{kR1 + "CORVANECUSTOM", "No"},
                     {kR1 + "ACTIVECOMPS", "BENZENE"},
                     {"H.FLASH.CALCULATEPSAT", "true"},
                     {"H.FLASH.CALCULATEPP", "true"},
                     {"H.FLASH.CALCULATEPHI", phi}},
                    {"BENZENE", "TOLUENE"});
    std::string why;
    for (const auto& [path, value] :
         std::vector<std::pair<const char*, double>>{{"H.T", 100.0},
                                                     {"H.P", 1.0},
                                                     {"H.DRVFORCE(1).CONC(\"BENZENE\")", 0.6},
                                                     {"H.FLASH.Y(\"BENZENE\")", 0.6},
                                                     {"H.FLASH.Y(\"TOLUENE\")", 0.4}})
      ASSERT_TRUE(p.problem().Fix(path, value, &why)) << path << ": " << why;
    const zebexp::SolveReport report = zebexp::Solve(p.problem());
    ASSERT_TRUE(report.converged) << report.Text();
    EXPECT_NEAR(p.Real("H.FLASH.PSAT(\"BENZENE\")"), 1.80051, 5e-6);
    EXPECT_NEAR(p.Real("H.FLASH.PSAT(\"TOLUENE\")"), 0.741702, 5e-7);
    EXPECT_NEAR(p.Real("H.FLASH.PARTIALPRESSURE(\"BENZENE\")"), 0.6, 1e-12);
    EXPECT_NEAR(p.Real("H.FLASH.PARTIALPRESSURE(\"TOLUENE\")"), 0.4, 1e-12);
    if (std::string(phi) == "true") {
      EXPECT_NEAR(p.Real("H.FLASH.PHIV(\"BENZENE\")"), 1.0, 1e-12);
      EXPECT_NEAR(p.Real("H.FLASH.PHIV(\"TOLUENE\")"), 1.0, 1e-12);
      EXPECT_NEAR(p.Real("H.FLASH.FUGV(\"BENZENE\")"), 0.6, 1e-12);
      EXPECT_NEAR(p.Real("H.FLASH.FUGV(\"TOLUENE\")"), 0.4, 1e-12);
    }
  }
}

}  // namespace
