// A reaction configuration as the host's assignment step drives it: the
// per-reaction union's arrays follow its kinetics type, its reverse
// components and unit conversions follow its options, the kinetic
// structures it holds complete their elements over the step's passes, the
// two unit-converting structures agree unit by unit, and the creation of a
// configuration survives an allocation failure anywhere.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <new>
#include <string>
#include <vector>

#include "common/host_balance.h"
#include "common/host_view.h"
#include "common/type_table.h"
#include "zebexp/alloc.h"
#include "zebexp/assignment_log.h"
#include "zebexp/consistency.h"
#include "zebexp/log.h"
#include "zebexp/problem.h"
#include "zebexp/render.h"
#include "zebexp/simulation.h"

namespace reaction_configuration_test {
namespace {

QZ_COMPONENTLISTNAME* ListOf(QZ_ModelType& object) {
  if (auto* structure = dynamic_cast<QZ_GENERICSTRUCTURE*>(&object))
    return &structure->ComponentList;
  if (auto* model = dynamic_cast<QZ_GENERICMODEL*>(&object)) return &model->ComponentList;
  return nullptr;
}

// A configuration CFG over the components A, B and C with the reactions
// given and one kinetic class.
class Configuration {
 public:
  explicit Configuration(const char* reactions = "R1") : m_problem(nullptr, &ListOf) {
    std::string why;
    m_ok = m_problem.Add("CFG", VEXRXNCFGFactory(), &why) &&
           m_problem.SetComponents("CFG", {"A", "B", "C"}, &why) &&
           m_problem.Set("CFG.RXNSET", reactions, &why) && m_problem.Set("CFG.NCLS", "1", &why);
    EXPECT_TRUE(m_ok) << why;
  }
  bool Step() {
    std::string why;
    const bool settled = m_ok && m_problem.RunAssignmentStep(&why);
    EXPECT_TRUE(settled) << why;
    return settled;
  }
  // The user's value by path below the configuration.
  void Set(const std::string& path, const char* value) {
    std::string why;
    EXPECT_TRUE(m_problem.Set(("CFG." + path).c_str(), value, &why)) << why;
  }
  QZ_Type* Find(const std::string& path) const { return m_problem.Find(("CFG." + path).c_str()); }
  QZ_VarParam& Value(const std::string& path) const {
    auto* value = dynamic_cast<QZ_VarParam*>(Find(path));
    if (value == nullptr) throw std::runtime_error("no value " + path);
    return *value;
  }
  int Elements(const std::string& path) const {
    auto* array = dynamic_cast<QZ_Matrix*>(Find(path));
    return array != nullptr ? array->ElementCount() : -1;
  }
  std::string Text(const std::string& path) const {
    return zebexp::ValueText(Value(path).CurrentValue());
  }
  double Real(const std::string& path) const { return Value(path).CurrentValue().Real(); }
  // The assignments the host received since the log was last cleared.
  std::vector<std::string> Assigned() const {
    return qztest::Assigned(dynamic_cast<const QZ_Container&>(*m_problem.Find("CFG")));
  }
  bool Fixed(const std::string& path) const {
    auto* variable = dynamic_cast<QZ_Variable*>(Find(path));
    return variable != nullptr && variable->SPEC().v() == QZ_SPEC_FIXED;
  }

 private:
  zebexp::Problem m_problem;
  bool m_ok = false;
};

const std::string kR1 = "RXNPARAM(\"R1\").";

using ReactionConfiguration = qztest::HostBalancedTest;

// The union arrays hold the one structure of the reaction's kinetics type,
// and follow a change of type at the next step.
TEST_F(ReactionConfiguration, UnionArraysFollowTheKineticsType) {
  Configuration cfg;
  ASSERT_TRUE(cfg.Step());
  const char* const arrays[] = {"POWERLAW", "LHHW", "GLHHW", "EQUIL", "CUSTOM"};
  const auto counts = [&] {
    std::vector<int> n;
    for (const char* a : arrays) n.push_back(cfg.Elements(kR1 + a));
    return n;
  };
  EXPECT_EQ(counts(), (std::vector<int>{1, 0, 0, 0, 0}));
  EXPECT_EQ(cfg.Real(kR1 + "POWERLAW(1).AR"), -10.0);
  cfg.Set(kR1 + "RXNCLASS", "LHHW");
  ASSERT_TRUE(cfg.Step());
  EXPECT_EQ(counts(), (std::vector<int>{0, 1, 0, 0, 0}));
  EXPECT_EQ(cfg.Elements(kR1 + "LHHW(1).KADSCOEF"), 4);
  EXPECT_EQ(cfg.Elements(kR1 + "LHHW(1).ADSPARAM"), 1);
  cfg.Set(kR1 + "RXNCLASS", "equil");
  ASSERT_TRUE(cfg.Step());
  EXPECT_EQ(counts(), (std::vector<int>{0, 0, 0, 1, 0}));
  EXPECT_EQ(cfg.Elements(kR1 + "DTEQ"), 1) << "an equilibrium reaction always has its approach";
  cfg.Set("CLSPARAM(1).RXNCLASS", "GLHHW");
  ASSERT_TRUE(cfg.Step());
  EXPECT_EQ(cfg.Elements("CLSPARAM(1).GLHHW"), 1);
  EXPECT_EQ(cfg.Elements("CLSPARAM(1).EQUIL"), 0);
  EXPECT_EQ(cfg.Text("CLSPARAM(1).GLHHW(1).QZ_KADSCOEF_SET2"), "set {1, 2, 3, 4}");
}

// The union and the structures it holds register no equations, once the
// configuration binds the union's references.
TEST_F(ReactionConfiguration, TheUnionsHaveNoEquations) {
  Configuration cfg;
  ASSERT_TRUE(cfg.Step());
  for (const char* path : {"RXNPARAM(\"R1\")", "RXNPARAM(\"R1\").POWERLAW(1)", "CLSPARAM(1)"}) {
    auto* s = dynamic_cast<QZ_ModelType*>(cfg.Find(path));
    ASSERT_NE(s, nullptr) << path;
    const zebexp::ConsistencyReport report = zebexp::CheckConsistency(*s, 0);
    EXPECT_TRUE(report.ok()) << path << ": " << report.Text();
    EXPECT_EQ(report.patternResult, 0) << path;
  }
}

// The options of one reaction and what its assignments make of them.
TEST_F(ReactionConfiguration, ReactionOptionsDecideItsParameters) {
  struct Setting {
    const char* member;
    const char* value;
  };
  struct Expected {
    const char* path;  // below RXNPARAM("R1")
    const char* text;  // the value as the host holds it (a real variable
                       // keeps reals whatever the assignment's kind)
  };
  struct Case {
    const char* what;
    std::vector<Setting> settings;
    std::vector<Expected> expected;
  } cases[] = {
      {"defaults",
       {},
       {{"REVERSIBLE", "text \"No\""},
        {"QZ_KEQCOEF_SET1", "set {}"},
        {"QZ_DTEQ_SET1", "set {}"},
        {"ACTIVECOMPSREV", "set {}"},
        {"PHASE_DH", "text \"Vapor\""},
        {"RATEUNITCONV", "real 1.0"},
        {"CONCUNITCONV1", "real 1.0"},
        {"CONCUNITCONV2", "real 0.0"},
        {"TREF", "real 25.0"},
        {"PREF_DH", "real 1.01325"}}},
      {"reversible with reverse components",
       {{"REVERSIBLE", "Yes"}, {"REACTANTS", "A"}, {"PRODUCTS", "B"}, {"ACTIVECOMPS", "C"}},
       {{"ACTIVECOMPSREV", "set {\"A\", \"B\", \"C\"}"},
        {"EXPONENT(\"C\")", "real 1.0"},
        // C, active and neither reactant nor product, reverses with its
        // forward exponent; A has no coefficient given and keeps 0.0.
        {"EXPONENTREV(\"A\")", "real 0.0"},
        {"EXPONENTREV(\"C\")", "real 1.0"},
        {"QZ_KEQCOEF_SET1", "set {1}"},
        {"KEQCOEF(1,4)", "real 0.0"},
        {"DTEQ(1)", "real 0.0"}}},
      {"rigorous constant",
       {{"REVERSIBLE", "Yes"}, {"KEQMETHOD", "Rigorous"}},
       {{"QZ_KEQCOEF_SET1", "set {}"}, {"QZ_DTEQ_SET1", "set {1}"}}},
      {"reversible equilibrium keeps its reverse components",
       {{"REVERSIBLE", "Yes"}, {"RXNCLASS", "Equil"}, {"REACTANTS", "A"}},
       {{"ACTIVECOMPSREV", "set {}"}, {"QZ_DTEQ_SET1", "set {1}"}}},
      {"liquid reference phase", {{"PHASE", "Liquid2"}}, {{"PHASE_DH", "text \"Liquid\""}}},
      {"catalyst weight, hourly",
       {{"RBASIS", "Cat-Wt"}, {"RATEUNITCATWT", "lbmol/lb-hr"}},
       {{"RATEUNITCONV", "real 0.00027777778"}}},
      {"reactor volume, pound-moles",
       {{"RATEUNITVOL", "lbmol/cuft-hr"}},
       {{"RATEUNITCONV", "real 0.004449573"}}},
      {"catalyst unit on the volume basis",
       {{"RATEUNITCATWT", "mol/gm-s"}},
       {{"RATEUNITCONV", "real 1.0"}}},
      {"gauge pressure",
       {{"CBASIS", "Partial pressure"}, {"PRESUNIT", "barg"}},
       {{"CONCUNITCONV1", "real 100000.0"}, {"CONCUNITCONV2", "real 100000.0"}}},
      {"pressure unit of another basis",
       {{"PRESUNIT", "psi"}},
       {{"CONCUNITCONV1", "real 1.0"}, {"CONCUNITCONV2", "real 0.0"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Configuration cfg;
    ASSERT_TRUE(cfg.Step());
    for (const Setting& s : c.settings) cfg.Set(kR1 + s.member, s.value);
    ASSERT_TRUE(cfg.Step());
    for (const Expected& e : c.expected) EXPECT_EQ(cfg.Text(kR1 + e.path), e.text) << e.path;
  }
}

// Every element the union's loops reach ends Fixed with its bounds.
TEST_F(ReactionConfiguration, ReverseExponentsAndEquilibriumCoefficientsAreFixed) {
  Configuration cfg;
  ASSERT_TRUE(cfg.Step());
  for (const auto& [member, value] : std::vector<std::pair<const char*, const char*>>{
           {"REVERSIBLE", "Yes"}, {"REACTANTS", "A"}, {"PRODUCTS", "B"}, {"ACTIVECOMPS", "C"}})
    cfg.Set(kR1 + member, value);
  ASSERT_TRUE(cfg.Step());
  for (const char* c : {"A", "B", "C"}) {
    const std::string e = kR1 + "EXPONENTREV(\"" + c + "\")";
    EXPECT_TRUE(cfg.Fixed(e)) << e;
    EXPECT_EQ(cfg.Value(e).CurrentLower().Real(), -5.0) << e;
    EXPECT_EQ(cfg.Value(e).CurrentUpper().Real(), 5.0) << e;
  }
  for (int n = 1; n <= 4; ++n) {
    const std::string e = kR1 + "KEQCOEF(1," + std::to_string(n) + ")";
    EXPECT_TRUE(cfg.Fixed(e)) << e;
    EXPECT_EQ(cfg.Value(e).CurrentUpper().Real(), 1.0e15) << e;
  }
  EXPECT_TRUE(cfg.Fixed(kR1 + "DTEQ(1)"));
}

// Adsorption terms raised by the user after the structure first ran: every
// coefficient of the new terms ends Fixed once the step has settled.
TEST_F(ReactionConfiguration, RaisedAdsorptionTermsEndFixed) {
  Configuration cfg;
  ASSERT_TRUE(cfg.Step());
  cfg.Set(kR1 + "RXNCLASS", "LHHW");
  ASSERT_TRUE(cfg.Step());
  const std::string lhhw = kR1 + "LHHW(1).";
  ASSERT_EQ(cfg.Elements(lhhw + "KADSCOEF"), 4);
  cfg.Set(lhhw + "NADSTERM", "3");
  ASSERT_TRUE(cfg.Step());
  ASSERT_EQ(cfg.Elements(lhhw + "KADSCOEF"), 12);
  EXPECT_EQ(cfg.Elements(lhhw + "ADSPARAM"), 3);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 4; ++j) {
      const std::string e = lhhw + "KADSCOEF(" + std::to_string(i) + "," + std::to_string(j) + ")";
      EXPECT_TRUE(cfg.Fixed(e)) << e;
      EXPECT_EQ(cfg.Value(e).CurrentLower().Real(), -1e15) << e;
    }
}

// The generalised LHHW class and the reaction union take their pressure
// units from one table: the same factor and offset, of the same kinds, for
// every unit, gauge units included, numbered from their own starts.
TEST_F(ReactionConfiguration, BothStructuresConvertPressureUnitsAlike) {
  struct Unit {
    const char* text;
    const char* factor;
    const char* offset;  // null: not assigned
  } units[] = {
      {"N/sqm", "integer 1", nullptr},
      {"psi", "real 6894.7573", nullptr},
      {"atm", "real 101325.0", nullptr},
      {"lbf/sqft", "real 47.880259", nullptr},
      {"bar", "real 100000.0", nullptr},
      {"torr", "real 133.32237", nullptr},
      {"in-water", "real 249.0889", nullptr},
      {"kg/sqcm", "real 98066.5", nullptr},
      {"mmHg", "real 133.3223684", nullptr},
      {"kPa", "real 1000.0", nullptr},
      {"mm-water", "real 9.80665", nullptr},
      {"mbar", "integer 100", nullptr},
      {"psig", "real 6894.7573", "real 100000.0"},
      {"atmg", "real 101325.0", "real 100000.0"},
      {"barg", "real 100000.0", "real 100000.0"},
      {"kg/sqcmg", "real 98066.5", "real 100000.0"},
  };
  // The table's assignments of one run of `s`, numbered from the table's
  // start: "k target := value".
  const auto table = [](QZ_ModelType& s, int first) {
    zebexp::AssignmentLog::Get().Clear();
    s.ExecuteAssignments(1, 0);
    std::vector<std::string> seen;
    for (const std::string& line : qztest::Assigned(s)) {
      const int k = std::stoi(line);
      if (k >= first && k < first + 20)
        seen.push_back(std::to_string(k - first) + line.substr(line.find(' ')));
    }
    return seen;
  };
  Configuration cfg;
  ASSERT_TRUE(cfg.Step());
  cfg.Set(kR1 + "CBASIS", "Partial pressure");
  ASSERT_TRUE(cfg.Step());
  auto& reaction = dynamic_cast<QZ_ModelType&>(*cfg.Find("RXNPARAM(\"R1\")"));
  QZ_GLHHWCLSPARAM adsorption(true, nullptr);
  adsorption.CBASIS.SetCurrentValue(YWValue("partial PRESSURE"));
  zebexp::Simulation simulation;
  ASSERT_GE(qztest::Drive(simulation, adsorption), 0);
  int k = 0;
  for (const Unit& u : units) {
    SCOPED_TRACE(u.text);
    std::vector<std::string> expected = {std::to_string(k) + " CONCUNITCONV1 := " + u.factor};
    if (u.offset != nullptr)
      expected.push_back(std::to_string(k + 1) + " CONCUNITCONV2 := " + u.offset);
    k += u.offset != nullptr ? 2 : 1;
    adsorption.PRESUNIT.SetCurrentValue(YWValue(u.text));
    dynamic_cast<QZ_VarParam&>(*reaction.FindProperty("PRESUNIT")).SetCurrentValue(YWValue(u.text));
    EXPECT_EQ(table(adsorption, 12), expected);
    EXPECT_EQ(table(reaction, 60), expected);
  }
  EXPECT_EQ(k, 20);
}

// The configuration's own assignments: the class lists give every union its
// kinetics type, subclass and components, the configuration its active
// phases, and reversible reactions their reverse exponents. Each case sets
// its rounds of values, a step after each; an index that names nothing
// skips what needs it and the log names it.
TEST_F(ReactionConfiguration, ClassListsFillTheUnions) {
  using Round = std::vector<std::pair<std::string, std::string>>;
  struct Case {
    const char* what;
    const char* reactions;
    std::vector<Round> rounds;
    std::vector<std::pair<std::string, std::string>> expected;  // path, text
    const char* message;                                        // a text the log holds, or null
    std::vector<std::string> assigned = {};                     // lines the assignment log holds
  };
  const Round powerLaw = {{"RXNLIST(1)", "R1"},      {"ACTIVECLS(1)", "PowerLaw"},
                          {"RXNCLS(\"R1\",1)", "1"}, {"RXNCLS(\"R1\",2)", "1"},
                          {kR1 + "REACTANTS", "A"},  {kR1 + "PRODUCTS", "B"},
                          {kR1 + "ACTIVECOMPS", "A"}};
  // Two classes, both GLHHW, the reaction in class 1 with the subclass given.
  const Round twoClasses = {{"NCLS", "2"}};
  const auto glhhw = [&](const char* subclass) {
    Round r = powerLaw;
    r[1].second = "GLHHW";
    r[3].second = subclass;
    r.push_back({"ACTIVECLS(2)", "GLHHW"});
    return r;
  };
  // Reversible with automatic reverse parameters: reactant A (active, forward
  // exponent 1, coefficient -1.5), product B (not active, coefficient 2),
  // C active with forward exponent 2 but neither reactant nor product.
  const Round reversible = {{kR1 + "REVERSIBLE", "Yes"},
                            {kR1 + "REVPARAMCALC", "Automatic"},
                            {kR1 + "ACTIVECOMPS", "A,C"},
                            {"CSTOICH(\"Vapor\",\"A\").ACTIVERXN", "R1"},
                            {"CSTOICH(\"Vapor\",\"B\").ACTIVERXN", "R1"}};
  const Round coefficients = {{kR1 + "EXPONENT(\"C\")", "2"},
                              {"CSTOICH(\"Vapor\",\"A\").COEF(\"R1\")", "-1.5"},
                              {"CSTOICH(\"Vapor\",\"B\").COEF(\"R1\")", "2.0"}};
  const Case cases[] = {
      {"power law",
       "R1",
       {powerLaw},
       {{"ID", "text \"VEX\""},
        {"CLSPARAM(1).RXNCLASS", "text \"PowerLaw\""},
        {kR1 + "RXNCLASS", "text \"PowerLaw\""},
        {kR1 + "ISUBCLS", "integer 1"},
        {kR1 + "RXNCOMPS", "set {\"A\", \"B\"}"},
        {"ACTIVEPHASE", "set {\"Vapor\"}"}},
       nullptr},
      {"LHHW with an adsorption term over C",
       "R1",
       {[&] {
          Round r = powerLaw;
          r[1].second = "LHHW";
          return r;
        }(),
        {{kR1 + "LHHW(1).ADSPARAM(1).ACTIVECOMPS", "C"}}},
       {{kR1 + "RXNCLASS", "text \"LHHW\""}, {kR1 + "RXNCOMPS", "set {\"A\", \"B\", \"C\"}"}},
       nullptr},
      {"the distinct phases",
       "R1,R2,R3",
       {{{kR1 + "PHASE", "Liquid"}, {"RXNPARAM(\"R3\").PHASE", "Liquid"}}},
       {{"ACTIVEPHASE", "set {\"Liquid\", \"Vapor\"}"}},
       nullptr},
      {"no reactions", "", {}, {{"ACTIVEPHASE", "set {}"}}, nullptr},
      {"reverse exponents",
       "R1",
       {powerLaw, reversible, coefficients},
       {{kR1 + "ACTIVECOMPSREV", "set {\"A\", \"B\", \"C\"}"},
        {kR1 + "EXPONENTREV(\"A\")", "real -0.5"},
        {kR1 + "EXPONENTREV(\"B\")", "real 2.0"},
        {kR1 + "EXPONENTREV(\"C\")", "real 2.0"}},
       nullptr,
       {"9 RXNPARAM(\"R1\").EXPONENTREV(\"A\") := real -0.5",
        "10 RXNPARAM(\"R1\").EXPONENTREV(\"B\") := real 2.0",
        "11 RXNPARAM(\"R1\").EXPONENTREV(\"C\") := real 2.0"}},
      {"a reverse component neither taking part nor active",
       "R1",
       {powerLaw,
        reversible,
        {{kR1 + "ACTIVECOMPS", "A"},
         {kR1 + "ACTIVECOMPSREV", "A,B,C"},
         {"CSTOICH(\"Vapor\",\"A\").COEF(\"R1\")", "-1.5"},
         {"CSTOICH(\"Vapor\",\"B\").COEF(\"R1\")", "2.0"}}},
       {{kR1 + "EXPONENTREV(\"A\")", "real -0.5"}, {kR1 + "EXPONENTREV(\"C\")", "real 0.0"}},
       nullptr,
       {"12 RXNPARAM(\"R1\").EXPONENTREV(\"C\") := real 0.0"}},
      {"user-specified reverse parameters keep the union's",
       "R1",
       {powerLaw, reversible, coefficients, {{kR1 + "REVPARAMCALC", "User-Specified"}}},
       {{kR1 + "EXPONENTREV(\"A\")", "real 0.0"}, {kR1 + "EXPONENTREV(\"C\")", "real 0.0"}},
       nullptr},
      {"a coefficient the configuration lacks",
       "R1",
       {powerLaw,
        {reversible[0], reversible[1], reversible[2], reversible[3]},
        {coefficients[0], coefficients[1]}},
       {{kR1 + "EXPONENTREV(\"A\")", "real -0.5"}, {kR1 + "EXPONENTREV(\"B\")", "real 0.0"}},
       "CSTOICH(\"Vapor\", \"B\").COEF(\"R1\")"},
      {"two GLHHW classes: the second class's subclass",
       "R1",
       {twoClasses, glhhw("1"), {{"CLSPARAM(1).GLHHW(1).ADSPARAM(1).ACTIVECOMPS", "C"}}},
       {{kR1 + "RXNCLASS", "text \"GLHHW\""}, {kR1 + "RXNCOMPS", "set {\"A\", \"B\"}"}},
       nullptr},
      {"two GLHHW classes, the first alone",
       "R1",
       {twoClasses, glhhw("1"), {{"CLSPARAM(2).GLHHW(1).ADSPARAM(1).ACTIVECOMPS", "C"}}},
       {{kR1 + "RXNCOMPS", "set {\"A\", \"B\", \"C\"}"}},
       nullptr},
      {"a second class without the reaction's subclass",
       "R1",
       {twoClasses,
        glhhw("2"),
        {{"CLSPARAM(1).NSUBCLS", "2"}},
        {{"CLSPARAM(1).GLHHW(2).ADSPARAM(1).ACTIVECOMPS", "C"}}},
       {{kR1 + "ISUBCLS", "integer 2"}, {kR1 + "RXNCOMPS", "set {\"A\", \"B\"}"}},
       "class 2 has no GLHHW subclass 2"},
      {"a class number outside CLSSET",
       "R1",
       {{powerLaw[0], powerLaw[1], {"RXNCLS(\"R1\",1)", "3"}}},
       {{kR1 + "RXNCLASS", "text \"PowerLaw\""}},
       "RXNCLS(\"R1\", 1) = 3"},
      {"a reaction list entry outside RXNSET",
       "R1",
       {{{"RXNLIST(1)", "R9"}, powerLaw[1], powerLaw[2], {kR1 + "RXNCLASS", "LHHW"}}},
       {{kR1 + "RXNCLASS", "text \"LHHW\""}, {kR1 + "RXNCOMPS", "set {}"}},
       "RXNLIST(1) = \"R9\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Configuration cfg(c.reactions);
    ASSERT_TRUE(cfg.Step());
    for (const Round& round : c.rounds) {
      for (const auto& [path, value] : round) cfg.Set(path, value.c_str());
      ASSERT_TRUE(cfg.Step());
    }
    for (const auto& [path, text] : c.expected) EXPECT_EQ(cfg.Text(path), text) << path;
    const std::vector<std::string> assigned = cfg.Assigned();
    for (const std::string& line : c.assigned)
      EXPECT_NE(std::find(assigned.begin(), assigned.end(), line), assigned.end()) << line;
    if (c.message != nullptr) {
      bool named = false;
      for (const zebexp::HostCall& call : zebexp::CallLog::Get().Calls())
        named = named || (call.op == "Message" && call.text.find(c.message) != std::string::npos);
      EXPECT_TRUE(named) << c.message;
    }
  }
}

// A configuration with two reactions and one class, created and driven
// with the nth request to the host's allocator failing, for every request
// the whole run makes: a second step gives the reactions custom and LHHW
// kinetics and the class generalised LHHW, so that the union arrays' own
// structures and their elements are made too. Whatever fails, no block is
// left behind.
TEST_F(ReactionConfiguration, CreationSurvivesAnAllocationFailureAnywhere) {
  // Quietly: any step of it may fail. True when it all went through.
  const auto run = [] {
    try {
      zebexp::Problem problem(nullptr, &ListOf);
      return problem.Add("CFG", VEXRXNCFGFactory()) && problem.Set("CFG.RXNSET", "R1,R2") &&
             problem.Set("CFG.NCLS", "1") && problem.RunAssignmentStep() &&
             problem.Set("CFG.RXNPARAM(\"R1\").RXNCLASS", "Custom") &&
             problem.Set("CFG.RXNPARAM(\"R2\").RXNCLASS", "LHHW") &&
             problem.Set("CFG.CLSPARAM(1).RXNCLASS", "GLHHW") && problem.RunAssignmentStep() &&
             problem.Find("CFG.RXNPARAM(\"R2\").LHHW(1).ADSPARAM(1)") != nullptr &&
             problem.Find("CFG.CLSPARAM(1).GLHHW(1).KADSCOEF(1,4)") != nullptr &&
             problem.Find("CFG.RXNPARAM(\"R1\").CUSTOM(1)") != nullptr;
    } catch (const std::bad_alloc&) {
      return false;
    }
  };
  const std::uint64_t before = zebexp::AllocationRequests();
  const std::size_t blocks = zebexp::LiveBlocks();
  ASSERT_TRUE(run());
  const std::uint64_t requests = zebexp::AllocationRequests() - before;
  ASSERT_GT(requests, 0u);
  ASSERT_EQ(zebexp::LiveBlocks(), blocks);
  for (std::uint64_t n = 1; n <= requests; ++n) {
    zebexp::FailAllocationAt(n);
    run();
    zebexp::FailAllocationAt(0);
    ASSERT_EQ(zebexp::LiveBlocks(), blocks) << "request " << n;
  }
}

}  // namespace
}  // namespace reaction_configuration_test
