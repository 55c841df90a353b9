// The configuration model and the heat-of-reaction element it holds, with a
// configuration CFG as a global structure: their members in registration
// order, what the configuration model copies and assigns for each setting,
// the statements of both walks for each setting (names, groups, tokens) with
// both views agreeing, and the heat of reaction solved by hand.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "common/host_balance.h"
#include "common/host_view.h"
#include "common/token_listing.h"
#include "configuration_model_problem.h"
#include "held_problem.h"
#include "reactions/reaction_types.h"
#include "zebexp/assignment_log.h"
#include "zebexp/consistency.h"
#include "zebexp/problem.h"
#include "zebexp/simulation.h"
#include "zebexp/solver.h"

namespace configuration_models_test {
namespace {

using reactions_test::ExpectConsistent;
using reactions_test::Listed;
using reactions_test::ModelProblem;
using reactions_test::Settings;
using reactions_test::Statements;
using reactions_test::With;
using Lines = std::vector<std::string>;

using ConfigurationModelTest = qztest::HostBalancedTest;

// The members of each type in registration order, with their descriptions;
// the derived model's own follow its base's, the heat-of-reaction array
// after its index set, and the heat of reaction's global link and external
// references before its own members.
TEST_F(ConfigurationModelTest, MembersRegisterInClassOrder) {
  const Lines base = {
      "IRXNCFG dir 0 null",
      "MWS dir 0 null",
      "BEDVOIDAGE dir 0 null",
      "CATDENSITY dir 0 null",
      "DHRXNREF dir 0 \"Heat of reaction at specified reference conditions\"",
      "DHRXNCORR dir 0 \"Heat of reaction correction(0 if no heat of reaction specified)\"",
      "DHRXNCORRPHASE dir 0 \"Heat of reaction correction in each phase\"",
      "PROPOPTION dir 0 null",
      "CPMC dir 0 \"component mass capacity\"",
      "T dir 0 null",
      "COMPPRIMARYPHASE dir 0 null",
      "HREACTION dir 0 \"Calculated heat of reaction for simple properties\""};
  Lines derived = base;
  for (const char* own :
       {"RXNACT dir 0 null", "TOTALACT dir 0 null",
        "HOMFRACREAC dir 0 \"Fraction varied by Homotopy when initializing reactions\"",
        "RXNSTATUS dir 0 null", "CALCHEATOFREACTION dir 0 null", "QZ_CALCDHRXN_SET1 dir 0 null",
        "CALCDHRXN dir 0 null", "POWMETHOD dir 0 null", "EPSPOW dir 0 null"})
    derived.push_back(own);
  const Lines heat = {
      "C_TO_K dir 0 null",
      "DHRXNCORR dir 0 null",
      "DHRXNCORRPHASE dir 0 null",
      "DHRXNREF dir 0 null",
      "HREACTION dir 0 null",
      "IRXNCFG dir 0 null",
      "IRXN dir 0 null",
      "DHPROP dir 0 null",
      "HREAC dir 0 \"Enthalpy of mixture containing reactants at stoichiometric composition\"",
      "HPROD dir 0 \"Enthalpy of mixture containing products at stoichiometric composition\"",
      "ZREAC dir 0 \"Mole fractions in mixture containing reactants at stoichiometric "
      "composition\"",
      "ZPROD dir 0 \"Mole fractions in mixture containing products at stoichiometric composition\"",
      "SUMREAC dir 0 \"Sum of reactant stoichiometric coefficients\"",
      "SUMPROD dir 0 \"Sum of product stoichiometric coefficients\"",
      "INERTS dir 0 \"component id of inerts\"",
      "PROPOPTION dir 0 null",
      "CPMC dir 0 \"component mass capacity\"",
      "MWC dir 0 \"Component molar weights\"",
      "T dir 0 null",
      "COMPPRIMARYPHASE dir 0 null"};
  QZ_GENERICMODEL generic(true, nullptr);
  const int common = static_cast<int>(qztest::Members(generic).size());
  QZ_VEXRXNBASECFGMODEL b(true, nullptr);
  QZ_VEXRXNCFGMODEL d(true, nullptr);
  QZ_CALCDHRXN h(true, nullptr);
  EXPECT_EQ(qztest::Members(b, common), base);
  EXPECT_EQ(qztest::Members(d, common), derived);
  EXPECT_EQ(qztest::Members(h, common), heat);
}

// The model's assignments of one settled step, as "k target := value".
Lines OneStep(ModelProblem& p) {
  zebexp::AssignmentLog::Get().Clear();
  std::string why;
  EXPECT_TRUE(p.problem().Reassign(&why)) << why;
  return qztest::Assigned(p.model());
}

bool Holds(const Lines& lines, const std::string& line) {
  for (const std::string& l : lines)
    if (l == line) return true;
  return false;
}

// Assignments 8 to 11, which reach the heat-of-reaction element, as "k
// target" without values.
Lines ElementSettings(const Lines& assigned) {
  Lines out;
  for (const std::string& line : assigned) {
    const int k = std::stoi(line);
    const std::size_t target = line.find(' ') + 1;
    if (k >= 8 && k <= 11 && line.compare(target, 13, "CALCDHRXN(1).") == 0) {
      const std::string s = line.substr(0, line.find(" :="));
      if (!Holds(out, s)) out.push_back(s);
    }
  }
  return out;
}

// The switch of heats of reaction (in any case) and the property option
// decide whether the element exists, which of assignments 8 to 11 reach it
// and whether "QZ_Eqn2"/"QZ_Eqn3" hand it molar weights and temperature.
TEST_F(ConfigurationModelTest, TheHeatOfReactionSwitchAndPropertyOption) {
  const struct Case {
    const char* what;
    Settings settings;
    bool element;
    Lines settingsOfElement;
    Lines statements;
  } cases[] = {
      {"no heats of reaction",
       {{"CFG.CALCHEATOFREACTION", "No"}},
       false,
       {},
       {"QZ_Eqn1 (group 1)"}},
      {"\"yes\" in lower case, rigorous",
       {{"CFG.CALCHEATOFREACTION", "yes"}},
       true,
       {"8 CALCDHRXN(1).IRXNCFG", "9 CALCDHRXN(1).PROPOPTION"},
       {"QZ_Eqn1 (group 1)"}},
      {"simple properties",
       {{"CFG.PROPOPTION", "Simple"}},
       true,
       {"8 CALCDHRXN(1).IRXNCFG", "9 CALCDHRXN(1).PROPOPTION",
        "10 CALCDHRXN(1).COMPPRIMARYPHASE(\"A\")", "11 CALCDHRXN(1).CPMC(\"A\")",
        "10 CALCDHRXN(1).COMPPRIMARYPHASE(\"B\")", "11 CALCDHRXN(1).CPMC(\"B\")"},
       {"QZ_Eqn1 (group 1)", "QZ_Eqn2 (group 2)", "QZ_Eqn2 (group 2)", "QZ_Eqn3 (group 2)"}},
      {"simple properties without heats of reaction",
       {{"CFG.PROPOPTION", "Simple"}, {"CFG.CALCHEATOFREACTION", "No"}},
       false,
       {},
       {"QZ_Eqn1 (group 1)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ModelProblem p(With({{"CFG.RXNSET", "R1"}}, c.settings), {"A", "B"});
    ASSERT_TRUE(p.Build()) << p.why();
    EXPECT_EQ(p.heat() != nullptr, c.element);
    EXPECT_EQ(ElementSettings(OneStep(p)), c.settingsOfElement);
    EXPECT_EQ(Statements(p.model()), c.statements);
    ExpectConsistent(p.model(), c.what);
    if (p.heat() != nullptr) ExpectConsistent(*p.heat(), "heat of reaction");
  }
}

// What the model copies from the configuration: the options, the activities
// (fixed), the switch; its own defaults beside them.
TEST_F(ConfigurationModelTest, CopiesTheConfigurationsOptionsAndActivities) {
  ModelProblem p({{"CFG.RXNSET", "R1"},
                  {"CFG.RXNACTDEF", "X"},
                  {"CFG.EPSPOW", "0.002"},
                  {"CFG.POWMETHOD", "Procedure"},
                  {"CFG.PROPOPTION", "Simple"},
                  {"CFG.CALCHEATOFREACTION", "No"},
                  {"build", ""},
                  {"CFG.RXNACT(\"X\")", "0.7"}});
  ASSERT_TRUE(p.Build()) << p.why();
  const Lines assigned = OneStep(p);
  for (const char* line :
       {"13 EPSPOW := real 0.0001", "14 EPSPOW := real 0.002", "12 POWMETHOD := text \"Procedure\"",
        "4 PROPOPTION := text \"Rigorous\"", "5 PROPOPTION := text \"Simple\"",
        "7 CALCHEATOFREACTION := text \"No\"", "5 HOMFRACREAC := integer 1",
        "6 HOMFRACREAC.SPEC := spec 4 (Fixed)", "2 RXNACT(\"X\").SPEC := spec 4 (Fixed)",
        "3 RXNACT(\"X\") := real 0.7", "4 RXNACT(\"X\") := real 0.7",
        "1 DHRXNREF(\"R1\").UPPER := real 10000.0", "2 DHRXNCORR(\"R1\") := real 0.0",
        "3 DHRXNCORRPHASE(\"Vapor\",\"R1\") := real 0.0"})
    EXPECT_TRUE(Holds(assigned, line)) << line;
  QZ_VEXRXNCFGMODEL& m = p.model();
  EXPECT_EQ(m.EPSPOW.v(), 0.002);
  EXPECT_STREQ(m.POWMETHOD.v(), "Procedure");
  EXPECT_EQ(m.RXNACT.FindElement("X")->v(), 0.7);
  EXPECT_EQ(m.RXNACT.FindElement("X")->SPEC().v(), QZ_SPEC_FIXED);
  EXPECT_EQ(m.DHRXNREF.FindElement("R1")->CurrentUpper().Real(), 10000.0);
}

// TOTALACT is the product of the reaction's activities: 0.5 x 0.4 for two
// classes, 1 for none (the empty product).
TEST_F(ConfigurationModelTest, TheTotalActivityIsTheProductOfTheActivities) {
  ModelProblem p({{"CFG.RXNSET", "R1,R2"},
                  {"CFG.RXNACTDEF", "X,Y"},
                  {"CFG.CALCHEATOFREACTION", "No"},
                  {"build", ""},
                  {"CFG.RXNACT(\"X\")", "0.5"},
                  {"CFG.RXNACT(\"Y\")", "0.4"},
                  {"CFG.ACTIVEACT(\"R1\")", "X,Y"}});
  ASSERT_TRUE(p.Build()) << p.why();
  EXPECT_EQ(Listed(p.model(), p.model().m_groupBase),
            (Lines{"QZ_Eqn1 1 [20] TOTALACT(R1) [45] RXNACT(X) RXNACT(Y) [0]",
                   "QZ_Eqn1 1 [20] TOTALACT(R2) [45] [0]"}));
  const zebexp::SolveReport report = zebexp::Solve(p.problem());
  ASSERT_TRUE(report.converged) << report.Text();
  EXPECT_NEAR(p.model().TOTALACT.FindElement("R1")->v(), 0.2, 1e-12);
  EXPECT_NEAR(p.model().TOTALACT.FindElement("R2")->v(), 1.0, 1e-12);
}

// Without reactions the arrays over them are empty and nothing registers.
TEST_F(ConfigurationModelTest, AnEmptyReactionSetRegistersNothing) {
  ModelProblem p({});
  ASSERT_TRUE(p.Build()) << p.why();
  QZ_VEXRXNCFGMODEL& m = p.model();
  for (QZ_Matrix* array : std::vector<QZ_Matrix*>{&m.DHRXNREF, &m.DHRXNCORR, &m.DHRXNCORRPHASE,
                                                  &m.HREACTION, &m.TOTALACT, &m.RXNSTATUS})
    EXPECT_EQ(array->ElementCount(), 0);
  EXPECT_EQ(Statements(m), Lines{});
  ASSERT_NE(p.heat(), nullptr) << "a fresh configuration asks for heats of reaction";
  EXPECT_EQ(Statements(*p.heat()), Lines{});
  ExpectConsistent(*p.heat(), "heat of reaction");
}

// A configuration name that no structure answers: the model refuses its
// set-up, naming what it could not bind; no name at all is no refusal.
TEST_F(ConfigurationModelTest, AnUnboundConfigurationIsRefusedByName) {
  ModelProblem p(Settings{{"M.IRXNCFG", "NOCFG"}});
  const std::size_t mark = qztest::Mark();
  EXPECT_LT(p.model().SetUpEquations(), 0);
  EXPECT_EQ(qztest::Calls(mark, {"Message"}, p.model()),
            Lines{"Message no reaction configuration bound for IRXNCFG \"NOCFG\""});

  ModelProblem unnamed(Settings{{"M.IRXNCFG", ""}});
  const std::size_t unnamedMark = qztest::Mark();
  EXPECT_GE(unnamed.model().SetUpEquations(), 0);
  EXPECT_EQ(qztest::Calls(unnamedMark, {"Message"}, unnamed.model()), Lines{});
}

// Both walks agree and count as the tables give for one and two reactions
// (the second reversible, in the liquid), rigorous and simple properties,
// with and without heats of reaction (R1 of the pair without reactants or
// products): the configuration model registers
// one equation per reaction, plus one per component and one for the
// temperature while the element takes simple properties; the element per
// reaction 2 + 2n in group +1 and 2 + 1 + (3 simple, else 2) + |ACTIVEPHASE|
// in group +2.
TEST_F(ConfigurationModelTest, BothViewsAgreeAndCountForEachConfiguration) {
  const Settings one = reactions_test::Reaction("A", "B", {{"A", "-1.0"}, {"B", "1.0"}});
  const Settings two = {{"CFG.RXNSET", "R1,R2"},
                        {"build", ""},
                        {"CFG.RXNPARAM(\"R2\").PHASE", "Liquid"},
                        {"CFG.RXNPARAM(\"R2\").REVERSIBLE", "Yes"},
                        {"CFG.RXNPARAM(\"R2\").REACTANTS", "B"},
                        {"CFG.RXNPARAM(\"R2\").PRODUCTS", "C"},
                        {"build", ""},
                        {"CFG.CSTOICH(\"Liquid\",\"B\").ACTIVERXN", "R2"},
                        {"CFG.CSTOICH(\"Liquid\",\"C\").ACTIVERXN", "R2"},
                        {"build", ""},
                        {"CFG.CSTOICH(\"Liquid\",\"B\").COEF(\"R2\")", "-1.0"},
                        {"CFG.CSTOICH(\"Liquid\",\"C\").COEF(\"R2\")", "1.0"}};
  const int n = 3;
  for (int reactions : {1, 2})
    for (const char* properties : {"Rigorous", "Simple"})
      for (const char* heats : {"Yes", "No"}) {
        const std::string what =
            std::to_string(reactions) + " reaction(s), " + properties + ", heats " + heats;
        SCOPED_TRACE(what);
        ModelProblem p(With(reactions == 1 ? one : two,
                            {{"CFG.PROPOPTION", properties}, {"CFG.CALCHEATOFREACTION", heats}}));
        ASSERT_TRUE(p.Build()) << p.why();
        const bool simple = std::string(properties) == "Simple";
        const bool element = std::string(heats) == "Yes";
        ExpectConsistent(p.model(), what.c_str());
        EXPECT_EQ(Statements(p.model()).size(),
                  static_cast<std::size_t>(reactions + (simple && element ? n + 1 : 0)));
        ASSERT_EQ(p.heat() != nullptr, element);
        if (!element) continue;
        ExpectConsistent(*p.heat(), what.c_str());
        const int phases = reactions;  // each reaction's phase is active
        int first = 0;
        int second = 0;
        for (const std::string& s : Statements(*p.heat()))
          (s.find("(group 1)") != std::string::npos ? first : second) += 1;
        EXPECT_EQ(first, reactions * (2 + 2 * n));
        EXPECT_EQ(second, reactions * (2 + 1 + (simple ? 3 : 2) + phases));
      }
}

}  // namespace
}  // namespace configuration_models_test
