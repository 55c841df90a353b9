// The point kinetics model held in the test holder, which plays its
// reactor's part (one configuration model, the configuration's name, ICFG
// 1), with a configuration CFG as a global structure: the members of the
// point models and the unions against their tables, the point model's
// equations for n components and a phases, the dispatch of each class to
// its rate model or the zero rate, the refusals, the consistency of every
// model of the tree over a table of configurations, and the worked
// examples solved by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "common/host_balance.h"
#include "common/host_view.h"
#include "common/sampling.h"
#include "common/token_listing.h"
#include "held_problem.h"
#include "holder/externals_holder.h"
#include "reactions/reaction_types.h"
#include "zebexp/alloc.h"
#include "zebexp/consistency.h"
#include "zebexp/log.h"
#include "zebexp/problem.h"
#include "zebexp/simulation.h"
#include "zebexp/solver.h"

namespace point_model_test {
namespace {

using reactions_test::CheckedEquations;
using reactions_test::LastMembers;
using reactions_test::ListingLines;
using reactions_test::NamesAndGroups;
using Held = qzhold::ExternalsHolder<QZ_VEXRXNMODEL>;
using Lines = std::vector<std::string>;
using Settings = std::vector<std::pair<std::string, std::string>>;

// "CFG.RXNPARAM(\"R\")." and the like.
std::string Rxn(const std::string& r) { return "CFG.RXNPARAM(\"" + r + "\")."; }

// One reaction R of class `cls` (1-based in ACTIVECLS) over `comps`
// (reactants first, then products) in "Vapor", concentration type 1
// ("Vapor", "Molarity"): the configuration's lists as #1-#12 would leave
// them, written out.
Settings Reaction(const std::string& r, int index, int cls, const std::vector<std::string>& reac,
                  const std::vector<std::string>& prod, const std::string& phase = "Vapor",
                  bool stoichiometry = true) {
  auto join = [](const std::vector<std::string>& v) {
    std::string out;
    for (const std::string& s : v) out += (out.empty() ? "" : ",") + s;
    return out;
  };
  std::vector<std::string> all = reac;
  all.insert(all.end(), prod.begin(), prod.end());
  Settings s = {{Rxn(r) + "PHASE", phase},
                {Rxn(r) + "REACTANTS", join(reac)},
                {Rxn(r) + "PRODUCTS", join(prod)},
                {Rxn(r) + "RXNCOMPS", join(all)},
                {Rxn(r) + "ACTIVECOMPS", join(reac)},
                {"CFG.RXNLIST(" + std::to_string(index) + ")", r},
                {"CFG.RXNCLS(\"" + r + "\",1)", std::to_string(cls)},
                {"CFG.RXNCLS(\"" + r + "\",2)", "1"},
                {"CFG.RXNCONCTYPE(\"" + r + "\")", "1"}};
  for (const std::string& c : stoichiometry ? reac : std::vector<std::string>{}) {
    s.push_back({"CFG.CSTOICH(\"" + phase + "\",\"" + c + "\").ACTIVERXN", r});
    s.push_back({"CFG.CSTOICH(\"" + phase + "\",\"" + c + "\").COEF(\"" + r + "\")", "-1"});
  }
  for (const std::string& c : stoichiometry ? prod : std::vector<std::string>{}) {
    s.push_back({"CFG.CSTOICH(\"" + phase + "\",\"" + c + "\").ACTIVERXN", r});
    s.push_back({"CFG.CSTOICH(\"" + phase + "\",\"" + c + "\").COEF(\"" + r + "\")", "1"});
  }
  return s;
}

template <class T>
std::vector<T> operator+(std::vector<T> a, const std::vector<T>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// CFG over `components` with the reactions `reactions` and the classes
// `classes` (ACTIVECLS in order), the holder H over `components`.
class PointProblem : public reactions_test::HeldProblem {
 public:
  PointProblem(const std::vector<std::string>& components,
               const std::vector<std::string>& reactions, const std::vector<std::string>& classes,
               const Settings& settings, const std::vector<std::string>& pointComponents = {}) {
    Check(reactions_test::AddConfiguration(m_problem, &m_why));
    m_holder = new Held;
    Check(m_problem.Add("H", m_holder, &m_why));
    Check(m_problem.SetComponents("CFG", components, &m_why));
    Check(m_problem.SetComponents("H", components, &m_why));
    if (!pointComponents.empty())
      Check(m_problem.SetComponents("H.FLASH", pointComponents, &m_why));
    std::string rxnset;
    for (const std::string& r : reactions) rxnset += (rxnset.empty() ? "" : ",") + r;
    Settings all = {{"CFG.RXNSET", rxnset},
                    {"CFG.NCLS", std::to_string(classes.size())},
                    {"CFG.NCONCTYPE", "1"},
                    {"CFG.ACTIVEPHASE", "Vapor"},
                    {"H.IRXNCFG", "CFG"}};
    for (std::size_t j = 0; j < classes.size(); ++j) {
      all.push_back({"CFG.ACTIVECLS(" + std::to_string(j + 1) + ")", classes[j]});
      all.push_back({"CFG.CLSCONCTYPE(" + std::to_string(j + 1) + ")", "1"});
    }
    all.push_back({"CFG.ACTIVECONCTYPE(1,1)", "Vapor"});
    all.push_back({"CFG.ACTIVECONCTYPE(1,2)", "Molarity"});
    all = all + settings;
    // Elements exist once a step made them: every setting is applied again
    // after each step, and those that cannot apply yet wait for the next.
    for (int round = 0; round < 4; ++round) {
      for (const auto& [path, value] : all) Apply(path, value, round == 3);
      Check(m_problem.RunAssignmentStep(&m_why));
    }
  }

  void Check(bool ok) {
    if (!quiet) {
      EXPECT_TRUE(ok) << m_why;
    }
  }
  // Set while the allocation sweep expects runs to fail.
  static inline bool quiet = false;
  QZ_VEXRXNMODEL& point() { return m_holder->FLASH; }
  Held& holder() { return *m_holder; }
  QZ_VEXRXNDISTUNION* Union(const char* r) { return point().RXNDIST.FindElement(r); }

 private:
  // A value starting with '!' is a text outside the option's valid values.
  void Apply(const std::string& path, const std::string& value, bool required) {
    std::string why;
    const bool set = reactions_test::ApplySetting(m_problem, path, value, &why);
    if (required && !quiet) {
      EXPECT_TRUE(set) << path << ": " << why;
    }
  }

  Held* m_holder = nullptr;
};

using PointModel = qztest::HostBalancedTest;

// The members in registration order, from the tables: the base's twenty,
// the point model's six after them, the unions' externals first with each
// index set before its array.
TEST_F(PointModel, MembersInRegistrationOrder) {
  const std::string vex = "\"VEX internal parameter; do not modify.\"";
  QZ_VEXRXNMODEL point(true, nullptr);
  EXPECT_EQ(LastMembers(point, 26),
            (Lines{"IRXNCFG dir 0 null",
                   "ICFG dir 0 " + vex,
                   "T dir 0 \"Temperature\"",
                   "P dir 0 \"Pressure\"",
                   "Z dir 0 \"Mole fraction\"",
                   "RHO dir 0 \"Mixed molar density\"",
                   "MW dir 0 \"Total molar weight\"",
                   "HOLDUP dir 0 \"Holdup for each phase\"",
                   "CATEFF dir 0 \"Catalyst efficiency for each phase\"",
                   "K dir 0 \"Rate constant\"",
                   "KREV dir 0 \"Reverse reaction rate constant\"",
                   "KEQ dir 0 \"Equilibrium constant\"",
                   "LNKEQ dir 0 \"Natural log of equilibrium constant\"",
                   "DRVFORCETERM dir 0 null",
                   "DRVFORCETERMREV dir 0 null",
                   "RATE dir 0 \"Reaction rate\"",
                   "COMPRATE dir 0 \"Species net generation rate\"",
                   "QRXNCORR dir 0 \"Heat of reaction correction to duty\"",
                   "QRXNCORRPHASE dir 0 \"Heat of reaction correction to duty in a given phase\"",
                   "QREACTION dir 0 \"Heat of reaction calculated for simple properties only\"",
                   "IRXNCFGMODEL dir 0 null",
                   "RXNSTATUS dir 0 null",
                   "DRVFORCE dir 0 null",
                   "IDRVFORCE dir 0 null",
                   "CLSDIST dir 0 null",
                   "RXNDIST dir 0 null"}));
  QZ_VEXRXNBASEMODEL base(true, nullptr);
  EXPECT_EQ(qztest::Members(base).size() + 6, qztest::Members(point).size());

  QZ_VEXRXNDISTUNION rxn(true, nullptr);
  Lines expected;
  for (const char* e : {"CATEFF", "CLSDIST", "DRVFORCE", "DRVFORCETERM", "DRVFORCETERMREV",
                        "HOLDUP", "ICFG", "IRXNCFGMODEL", "K", "KEQ", "KREV", "LNKEQ", "MW", "P",
                        "RATE", "RHO", "RXNSTATUS", "T", "Z"})
    expected.push_back(std::string(e) + " dir 0 null");
  expected =
      expected + Lines{"IRXNCFG dir 0 null", "IRXN dir 0 " + vex,    "RXNCLASS dir 0 null",
                       "ICLS dir 0 " + vex,  "ISUBCLS dir 0 " + vex, "IRXNCONCTYPE dir 0 " + vex};
  for (const char* a : {"POWERLAW", "LHHW", "GLHHW", "EQUIL", "CUSTOM"}) {
    expected.push_back("QZ_" + std::string(a) + "_SET1 dir 0 null");
    expected.push_back(std::string(a) + " dir 0 null");
  }
  EXPECT_EQ(LastMembers(rxn, 35), expected);

  QZ_VEXCLSDISTUNION cls(true, nullptr);
  expected.clear();
  for (const char* e :
       {"CATEFF", "DRVFORCE", "HOLDUP", "ICFG", "IRXNCFGMODEL", "MW", "P", "RHO", "T", "Z"})
    expected.push_back(std::string(e) + " dir 0 null");
  expected =
      expected + Lines{"IRXNCFG dir 0 null", "ICLS dir 0 " + vex, "ICLSCONCTYPE dir 0 " + vex,
                       "QZ_GLHHW_SET1 dir 0 null", "GLHHW dir 0 null"};
  EXPECT_EQ(LastMembers(cls, 15), expected);
}

// R1 of class 2 (PowerLaw) over A -> B with C alongside: every default of
// the base's rows, and the identities the point model hands down.
TEST_F(PointModel, AssignmentsHandDownIdentities) {
  PointProblem p({"A", "B", "C"}, {"R1"}, {"LHHW", "PowerLaw"},
                 Reaction("R1", 1, 2, {"A"}, {"B"}) + Settings{{"CFG.CLSCONCTYPE(2)", "1"}});
  QZ_VEXRXNMODEL& m = p.point();
  const auto* z = m.Z.FindElement("Vapor", "C");
  ASSERT_NE(z, nullptr);
  EXPECT_DOUBLE_EQ(z->CurrentValue().Real(), 1.0 / 3.0);
  auto* holdup = m.HOLDUP.FindElement("Vapor");
  ASSERT_NE(holdup, nullptr);
  EXPECT_EQ(holdup->CurrentValue().Real(), 0.0);
  EXPECT_EQ(holdup->UPPER().v(), 1.01);
  auto* cateff = m.CATEFF.FindElement("Vapor");
  ASSERT_NE(cateff, nullptr);
  EXPECT_EQ(cateff->CurrentValue().Real(), 1.0);
  EXPECT_EQ(cateff->SPEC().v(), QZ_SPEC_FIXED);
  auto* keq = m.KEQ.FindElement("R1");
  auto* lnkeq = m.LNKEQ.FindElement("R1");
  ASSERT_TRUE(keq != nullptr && lnkeq != nullptr);
  EXPECT_EQ(keq->LOWER().v(), 0.0);
  EXPECT_EQ(keq->UPPER().v(), 1e15);
  EXPECT_EQ(lnkeq->LOWER().v(), -35.0);
  EXPECT_EQ(lnkeq->UPPER().v(), 35.0);
  EXPECT_EQ(m.QREACTION.CurrentValue().Real(), 1.5);
  EXPECT_EQ(m.QREACTION.SPEC().v(), QZ_SPEC_FIXED);

  EXPECT_EQ(p.Text("H.FLASH.DRVFORCE(1).CBASIS"), "Molarity");
  EXPECT_EQ(p.Text("H.FLASH.DRVFORCE(1).PHASE"), "Vapor");
  EXPECT_EQ(p.Text("H.FLASH.IDRVFORCE.IRXNCFG"), "CFG");
  EXPECT_EQ(p.Text("H.FLASH.CLSDIST(2).IRXNCFG"), "CFG");
  EXPECT_EQ(p.Real("H.FLASH.CLSDIST(2).ICLS"), 2);
  EXPECT_EQ(p.Real("H.FLASH.CLSDIST(2).ICLSCONCTYPE"), 1);
  QZ_VEXRXNDISTUNION* u = p.Union("R1");
  ASSERT_NE(u, nullptr);
  EXPECT_STREQ(u->IRXNCFG.v(), "CFG");
  EXPECT_STREQ(u->IRXN.v(), "R1");
  EXPECT_EQ(u->ICLS.v(), 2);
  EXPECT_EQ(u->ISUBCLS.v(), 1);
  EXPECT_EQ(u->IRXNCONCTYPE.v(), 1);
  EXPECT_STREQ(u->RXNCLASS.v(), "PowerLaw");
  EXPECT_EQ(p.Text("H.FLASH.RXNDIST(\"R1\").POWERLAW(1).IRXNCFG"), "CFG");
  EXPECT_EQ(p.problem().UnboundReferences(), 0);
}

Lines Repeat(const std::string& line, int n) { return Lines(static_cast<std::size_t>(n), line); }

// |AP| + n|AP| + |AP| + 1 equations: per phase "QZ_Eqn1", per component and
// phase "QZ_Eqn2", then the corrections by CALCHEATOFREACTION; an empty
// ACTIVEPHASE keeps the total alone.
TEST_F(PointModel, EquationCountsForComponentsAndPhases) {
  struct Case {
    std::vector<std::string> components;
    std::string phases;
    std::string heats;
    Lines expected;
  };
  const std::vector<Case> cases = {
      {{"A", "B"},
       "Vapor",
       "No",
       Repeat("QZ_Eqn1 1", 1) + Repeat("QZ_Eqn2 2", 2) + Lines{"QZ_Eqn5 3", "QZ_Eqn6 3"}},
      {{"A", "B", "C"},
       "Vapor,Liquid",
       "yes",
       Repeat("QZ_Eqn1 1", 2) + Repeat("QZ_Eqn2 2", 6) +
           Lines{"QZ_Eqn3 3", "QZ_Eqn3 3", "QZ_Eqn4 3"}},
      {{"A", "B"}, "", "Yes", {"QZ_Eqn4 3"}},
      {{"A", "B"}, "", "No", {"QZ_Eqn6 3"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.phases + " " + c.heats);
    PointProblem p(
        c.components, {"R1"}, {"PowerLaw"},
        Reaction("R1", 1, 1, {"A"}, {"B"}, "Vapor", !c.phases.empty()) +
            Settings{{"CFG.ACTIVEPHASE", c.phases}, {"CFG.CALCHEATOFREACTION", c.heats}});
    EXPECT_EQ(NamesAndGroups(CheckedEquations(p.point())), c.expected);
    EXPECT_EQ(p.point().m_ownEquationCount, static_cast<int>(c.expected.size()));
  }
}

// The point model lists C, which the configuration model's list lacks: C
// enters the left sum of "QZ_Eqn1" only, and without stoichiometry in the
// phase its generation rate keeps an empty sum.
TEST_F(PointModel, ComponentOutsideTheConfigurationModelsList) {
  PointProblem p({"A", "B"}, {"R1"}, {"PowerLaw"},
                 Reaction("R1", 1, 1, {"A"}, {"B"}) + Settings{{"CFG.CALCHEATOFREACTION", "Yes"}},
                 {"A", "B", "C"});
  ASSERT_TRUE(zebexp::CheckConsistency(p.point(), 0).ok());
  // The configuration's coefficients lie outside the point model's tree:
  // the listing names them by address.
  const auto coef = [&](const char* c) {
    return p.Address(std::string("CFG.CSTOICH(\"Vapor\",\"") + c + "\").COEF(\"R1\")");
  };
  const Lines expected = {
      "QZ_Eqn1 1 [20] [21] MW(Vapor) [44] Z(Vapor,A) Z(Vapor,B) Z(Vapor,C) [0] [44] [21] "
      "IRXNCFGMODEL(1).MWS(A) Z(Vapor,A) [21] IRXNCFGMODEL(1).MWS(B) Z(Vapor,B) [0]",
      "QZ_Eqn2 2 [20] COMPRATE(Vapor,A) [21] [21] IRXNCFGMODEL(1).HOMFRACREAC HOLDUP(Vapor) [44] "
      "[21] [21] IRXNCFGMODEL(1).TOTALACT(R1) RATE(R1) " +
          coef("A") + " [0]",
      "QZ_Eqn2 2 [20] COMPRATE(Vapor,B) [21] [21] IRXNCFGMODEL(1).HOMFRACREAC HOLDUP(Vapor) [44] "
      "[21] [21] IRXNCFGMODEL(1).TOTALACT(R1) RATE(R1) " +
          coef("B") + " [0]",
      "QZ_Eqn2 2 [20] COMPRATE(Vapor,C) [21] [21] IRXNCFGMODEL(1).HOMFRACREAC HOLDUP(Vapor) [44] "
      "[0]",
      "QZ_Eqn3 3 [20] QRXNCORRPHASE(Vapor) [44] [21] [21] "
      "IRXNCFGMODEL(1).DHRXNCORRPHASE(Vapor,R1) RATE(R1) HOLDUP(Vapor) [0]",
      "QZ_Eqn4 3 [20] QRXNCORR [44] QRXNCORRPHASE(Vapor) [0]"};
  EXPECT_EQ(ListingLines(qztest::RegisteredEquations(p.point(), 0)), expected);
}

// Which of the five arrays holds element 1 after the step, as "P L G E C"
// counts.
std::string Arrays(QZ_VEXRXNDISTUNION& u) {
  std::string out;
  for (const QZ_Matrix* a :
       {static_cast<const QZ_Matrix*>(&u.POWERLAW), static_cast<const QZ_Matrix*>(&u.LHHW),
        static_cast<const QZ_Matrix*>(&u.GLHHW), static_cast<const QZ_Matrix*>(&u.EQUIL),
        static_cast<const QZ_Matrix*>(&u.CUSTOM)})
    out += (out.empty() ? "" : " ") + std::to_string(a->ElementCount());
  return out;
}

// Each class creates exactly its rate model (any capitalisation), and no
// zero rate; a reaction off in the configuration, in the configuration
// model, or over a component outside the list gets the zero rate alone; a
// class outside the five texts gets neither.
TEST_F(PointModel, DispatchToOneRateModelOrTheZeroRate) {
  struct Case {
    std::string name;
    std::string cls;
    Settings more;
    std::string arrays;
    std::string status;
    bool zeroRate;
  };
  const std::vector<Case> cases = {
      {"power law", "PowerLaw", {}, "1 0 0 0 0", "On", false},
      {"lower case", "!powerlaw", {}, "1 0 0 0 0", "On", false},
      {"LHHW", "LHHW", {}, "0 1 0 0 0", "On", false},
      {"GLHHW", "GLHHW", {}, "0 0 1 0 0", "On", false},
      {"equilibrium", "Equil", {}, "0 0 0 1 0", "On", false},
      {"custom", "Custom", {}, "0 0 0 0 1", "On", false},
      {"off in the configuration",
       "PowerLaw",
       {{Rxn("R1") + "STATUS", "Off"}},
       "0 0 0 0 0",
       "On",
       true},
      {"off in the configuration model",
       "PowerLaw",
       {{"H.IRXNCFGMODEL(1).RXNSTATUS(\"R1\")", "Off"}},
       "0 0 0 0 0",
       "On",
       true},
      {"component outside the list",
       "PowerLaw",
       {{Rxn("R1") + "RXNCOMPS", "A,B,D"}},
       "0 0 0 0 0",
       "Off",
       true},
      {"class outside the five", "!Plug", {}, "0 0 0 0 0", "On", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PointProblem p(
        {"A", "B"}, {"R1"}, {c.cls},
        Reaction("R1", 1, 1, {"A"}, {"B"}) + Settings{{Rxn("R1") + "RXNCLASS", c.cls}} + c.more);
    QZ_VEXRXNDISTUNION* u = p.Union("R1");
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(Arrays(*u), c.arrays);
    EXPECT_EQ(p.Text("H.FLASH.RXNSTATUS(\"R1\")"), c.status);
    EXPECT_EQ(ListingLines(CheckedEquations(*u)),
              c.zeroRate ? Lines{"QZ_Eqn1 1 [1] RATE(R1)"} : Lines{});
  }
}

// NSUBCLS 2, the user's value over the class union's 1: two adsorption
// models, subclasses 1 and 2; a class of another kind holds none.
TEST_F(PointModel, ClassUnionHoldsOneAdsorptionModelPerSubclass) {
  for (const char* cls : {"GLHHW", "PowerLaw"}) {
    SCOPED_TRACE(cls);
    PointProblem p({"A", "B"}, {"R1"}, {cls},
                   Reaction("R1", 1, 1, {"A"}, {"B"}) + Settings{{Rxn("R1") + "RXNCLASS", cls},
                                                                 {"CFG.CLSPARAM(1).RXNCLASS", cls},
                                                                 {"CFG.CLSPARAM(1).NSUBCLS", "2"}});
    QZ_VEXCLSDISTUNION* u = p.point().CLSDIST.FindElement(1);
    ASSERT_NE(u, nullptr);
    const bool glhhw = std::string(cls) == "GLHHW";
    ASSERT_EQ(u->GLHHW.ElementCount(), glhhw ? 2 : 0);
    for (int j = 1; glhhw && j <= 2; ++j) {
      QZ_GLHHWCLSDIST* m = u->GLHHW.FindElement(j);
      ASSERT_NE(m, nullptr);
      EXPECT_EQ(m->ISUBCLS.v(), j);
      EXPECT_STREQ(m->IRXNCFG.v(), "CFG");
    }
  }
}

// The sub-models' references reach the point model through the unions and
// the holder through the point model.
TEST_F(PointModel, ExternalReferencesBindThroughTheUnions) {
  PointProblem p({"A", "B"}, {"R1"}, {"PowerLaw"}, Reaction("R1", 1, 1, {"A"}, {"B"}));
  EXPECT_EQ(p.problem().UnboundReferences(), 0);
  QZ_VEXRXNMODEL& m = p.point();
  QZ_VEXRXNDISTUNION* u = p.Union("R1");
  ASSERT_NE(u, nullptr);
  QZ_POWERLAWRXNRATE* rate = u->POWERLAW.FindElement(1);
  ASSERT_NE(rate, nullptr);
  EXPECT_EQ(&*m.m_externals.IRXNCFGMODEL, &p.holder().IRXNCFGMODEL);
  EXPECT_EQ(&*u->m_externals.T, &m.T);
  EXPECT_EQ(&*u->m_externals.RXNSTATUS, &m.RXNSTATUS);
  EXPECT_EQ(&*u->m_externals.IRXNCFGMODEL, &p.holder().IRXNCFGMODEL);
  EXPECT_EQ(&*u->m_externals.ICFG, &m.ICFG);
  EXPECT_EQ(&*rate->m_externals.RATE, &m.RATE);
  EXPECT_EQ(&*rate->m_externals.IRXN, &u->IRXN);
  EXPECT_EQ(&*rate->m_externals.DRVFORCE, &m.DRVFORCE);
  EXPECT_EQ(&*rate->m_externals.CLSDIST, &m.CLSDIST);
  QZ_VEXCLSDISTUNION* cls = m.CLSDIST.FindElement(1);
  ASSERT_NE(cls, nullptr);
  EXPECT_EQ(&*cls->m_externals.Z, &m.Z);
}

// A union whose IRXN names no reaction, a class union whose ICLS names no
// class, and a point model whose ICFG selects no configuration model
// refuse their set-up and pattern, registering nothing.
TEST_F(PointModel, MissingReactionClassOrConfigurationModelRefuses) {
  struct Case {
    std::string name;
    Settings more;
    int which;  // 0 the reaction union, 1 the class union, 2 the point model
  };
  const std::vector<Case> cases = {
      {"no reaction R9", {{"H.FLASH.RXNDIST(\"R1\").IRXN", "R9"}}, 0},
      {"no class 7", {{"H.FLASH.CLSDIST(1).ICLS", "7"}}, 1},
      {"no configuration model 2", {{"H.FLASH.ICFG", "2"}}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PointProblem p({"A", "B"}, {"R1"}, {"PowerLaw"}, Reaction("R1", 1, 1, {"A"}, {"B"}) + c.more);
    QZ_ModelType* model = c.which == 0 ? static_cast<QZ_ModelType*>(p.Union("R1"))
                          : c.which == 1
                              ? static_cast<QZ_ModelType*>(p.point().CLSDIST.FindElement(1))
                              : static_cast<QZ_ModelType*>(&p.point());
    ASSERT_NE(model, nullptr);
    QZ_ModelType::m_stLastGroup = 0;
    EXPECT_LT(model->SetUpEquations(), 0);
    int* rows = nullptr;
    int* cols = nullptr;
    EXPECT_LT(model->JacPattern(rows, cols, nullptr), 0);
    EXPECT_TRUE(qztest::RegisteredEquations(*model, 0).empty());
  }
}

// Every model of the tree (configuration model, heat-of-reaction element,
// point model, concentration models, unions, rate and adsorption models)
// registers the same equations in both views, over a table of
// configurations.
TEST_F(PointModel, BothViewsAgreeOverConfigurations) {
  struct Case {
    std::string name;
    std::vector<std::string> reactions;
    std::vector<std::string> classes;
    Settings settings;
  };
  const Settings r1 = Reaction("R1", 1, 1, {"A"}, {"B"});
  const Settings r2 = Reaction("R2", 2, 2, {"B"}, {"C"});
  std::vector<Case> cases;
  for (const char* cls : {"PowerLaw", "LHHW", "GLHHW", "Equil", "Custom"})
    cases.push_back({cls, {"R1"}, {cls}, r1 + Settings{{Rxn("R1") + "RXNCLASS", cls}}});
  cases.push_back({"two reactions, two classes",
                   {"R1", "R2"},
                   {"PowerLaw", "GLHHW"},
                   r1 + r2 + Settings{{Rxn("R2") + "RXNCLASS", "GLHHW"}}});
  cases.push_back({"reversible",
                   {"R1"},
                   {"PowerLaw"},
                   r1 + Settings{{Rxn("R1") + "REVERSIBLE", "Yes"},
                                 {Rxn("R1") + "REVPARAMCALC", "User-Specified"}}});
  cases.push_back({"simple heats",
                   {"R1"},
                   {"PowerLaw"},
                   r1 + Settings{{"CFG.PROPOPTION", "Simple"}, {"CFG.CALCHEATOFREACTION", "Yes"}}});
  cases.push_back(
      {"rigorous heats",
       {"R1"},
       {"PowerLaw"},
       r1 + Settings{{"CFG.PROPOPTION", "Rigorous"}, {"CFG.CALCHEATOFREACTION", "Yes"}}});
  cases.push_back(
      {"no heats", {"R1"}, {"PowerLaw"}, r1 + Settings{{"CFG.CALCHEATOFREACTION", "No"}}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PointProblem p({"A", "B", "C"}, c.reactions, c.classes, c.settings);
    p.problem().CheckEquationViews(true);
    std::string why;
    EXPECT_TRUE(p.problem().Build(&why)) << why;
    int checked = 0;
    for (QZ_ModelType* m : p.problem().Models()) {
      const zebexp::ConsistencyReport r = zebexp::CheckConsistency(*m, 0);
      EXPECT_TRUE(r.ok()) << p.problem().PathOf(m) << ": " << r.Text();
      ++checked;
    }
    EXPECT_GT(checked, 6);
  }
}

// One reaction of each class, built and assigned while the host's allocator
// fails at one request, for requests spread evenly over the run: each run
// ends (with a refusal, a failed step or std::bad_alloc) and leaves no live
// block behind. A sampled run (common/sampling.h) spreads four runs over it,
// the first request among them.
TEST_F(PointModel, AllocationFailuresWhileBuildingLeaveNoBlock) {
  const std::vector<std::string> classes = {"PowerLaw", "LHHW", "GLHHW", "Equil", "Custom"};
  Settings settings;
  std::vector<std::string> reactions;
  for (int k = 1; k <= 5; ++k) {
    const std::string r = "R" + std::to_string(k);
    reactions.push_back(r);
    settings = settings + Reaction(r, k, k, {"A"}, {"B"}) +
               Settings{{Rxn(r) + "RXNCLASS", classes[static_cast<std::size_t>(k - 1)]}};
  }
  zebexp::CallLog::Get().SetEnabled(false);
  const std::size_t blocks = zebexp::LiveBlocks();
  const std::uint64_t before = zebexp::AllocationRequests();
  { PointProblem whole({"A", "B"}, reactions, classes, settings); }
  const std::uint64_t total = zebexp::AllocationRequests() - before;
  ASSERT_EQ(zebexp::LiveBlocks(), blocks);
  PointProblem::quiet = true;
  // About a dozen runs: each builds the whole tree four times over.
  const std::uint64_t stride = std::max<std::uint64_t>(1, total / (qztest::Sampled() ? 4 : 12));
  int failed = 0;
  for (std::uint64_t n = 1; n < total; n += stride) {
    zebexp::FailAllocationAt(n);
    try {
      PointProblem p({"A", "B"}, reactions, classes, settings);
    } catch (const std::bad_alloc&) {
      ++failed;
    }
    zebexp::FailAllocationAt(0);
    EXPECT_EQ(zebexp::LiveBlocks(), blocks) << "failing request " << n << " of " << total;
  }
  PointProblem::quiet = false;
  EXPECT_GT(total, 100u);
  EXPECT_GT(failed, 0);
}

// The worked examples: BENZENE -> TOLUENE in "Vapor", class 1, molarity
// of the vapour, PRE_EXP 2.0, ACT_ENERGY 0.01 GJ/kmol, EXPONENT(BENZENE)
// 2, T 126.85 C (Tk 400), pure BENZENE at RHO 0.0300681 kmol/m3, HOLDUP 1,
// MWS (78.114, 92.141). By hand:
//   K = 2 exp(-1e4 / (8.31433 x 400)) = 0.0988937086
//   RATE = 3600 K 0.0300681^2 = 0.3218719539; COMPRATE -/+ RATE
// With heats of reaction ("Simple", CPMC 1.5 and 1.6 kJ/kg/K, DHRXNREF
// -0.05 GJ/kmol, the configuration model's T 126.85 C):
//   HREAC = 1.5 x 78.114 x 101.85 / 1e6 = 0.01193386635
//   HPROD = 1.6 x 92.141 x 101.85 / 1e6 = 0.01501529736
//   DHPROP = HPROD - HREAC = 0.00308143101; HREACTION = -0.04691856899
// As class "GLHHW" (one subclass; term 1 without components, term 2 over
// BENZENE, exponent 1, KADSCOEF(2, 1) = ln 0.5, ADS_POWER 2):
//   ADSSCALE 1.0, ADSEXPRESS = (1 + 0.5 x 0.0300681)^2 = 1.030294123
//   RATE = 0.3218719539 / 1.030294123 = 0.3124078327
struct SolveCase {
  std::string name;
  std::string cls;
  Settings settings;
  std::vector<std::pair<std::string, double>> fixed;
  std::vector<std::pair<std::string, double>> expected;
};

Settings WorkedExample(const std::string& cls) {
  return Reaction("R1", 1, 1, {"BENZENE"}, {"TOLUENE"}) +
         Settings{{Rxn("R1") + "RXNCLASS", cls},
                  {Rxn("R1") + "KMETHOD", "Standard"},
                  {Rxn("R1") + "PRE_EXP", "2.0"},
                  {Rxn("R1") + "ACT_ENERGY", "0.01"},
                  {Rxn("R1") + "CBASIS", "Molarity"},
                  {Rxn("R1") + "RBASIS", "Reac-Vol"},
                  {Rxn("R1") + "EXPONENT(\"BENZENE\")", "2"}};
}

const std::vector<std::pair<std::string, double>> kState = {
    {"H.FLASH.T", 126.85},
    {"H.FLASH.P", 1.01325},
    {"H.FLASH.Z(\"Vapor\",\"BENZENE\")", 1.0},
    {"H.FLASH.Z(\"Vapor\",\"TOLUENE\")", 0.0},
    {"H.FLASH.RHO(\"Vapor\")", 0.0300681},
    {"H.FLASH.HOLDUP(\"Vapor\")", 1.0},
    {"H.IRXNCFGMODEL(1).MWS(\"BENZENE\")", 78.114},
    {"H.IRXNCFGMODEL(1).MWS(\"TOLUENE\")", 92.141}};

const std::vector<std::pair<std::string, double>> kStart = {
    {"H.FLASH.DRVFORCE(1).RHO", 0.03},
    {"H.FLASH.DRVFORCE(1).Z(\"BENZENE\")", 1.0},
    {"H.FLASH.DRVFORCE(1).Z(\"TOLUENE\")", 0.0}};

const std::vector<std::pair<std::string, double>> kRates = {
    {"H.IRXNCFGMODEL(1).TOTALACT(\"R1\")", 1.0},
    {"H.FLASH.MW(\"Vapor\")", 78.114},
    {"H.FLASH.DRVFORCE(1).CONC(\"BENZENE\")", 0.0300681},
    {"H.FLASH.K(\"R1\")", 0.0988937086},
    {"H.FLASH.RATE(\"R1\")", 0.3218719539},
    {"H.FLASH.COMPRATE(\"Vapor\",\"BENZENE\")", -0.3218719539},
    {"H.FLASH.COMPRATE(\"Vapor\",\"TOLUENE\")", 0.3218719539},
    {"H.FLASH.QRXNCORR", 0.0}};

TEST_F(PointModel, WorkedExamplesSolveByHand) {
  const std::vector<SolveCase> cases = {
      {"power law", "PowerLaw", {{"CFG.CALCHEATOFREACTION", "No"}}, {}, kRates},
      {"heat of reaction",
       "PowerLaw",
       {{"CFG.CALCHEATOFREACTION", "Yes"},
        {"CFG.PROPOPTION", "Simple"},
        {Rxn("R1") + "DHRXNREF", "-0.05"},
        {"H.IRXNCFGMODEL(1).CPMC(\"BENZENE\")", "1.5"},
        {"H.IRXNCFGMODEL(1).CPMC(\"TOLUENE\")", "1.6"}},
       {{"H.IRXNCFGMODEL(1).T", 126.85}},
       kRates +
           std::vector<std::pair<std::string, double>>{
               {"H.IRXNCFGMODEL(1).CALCDHRXN(1).HREAC(\"R1\")", 0.01193386635},
               {"H.IRXNCFGMODEL(1).CALCDHRXN(1).HPROD(\"R1\")", 0.01501529736},
               {"H.IRXNCFGMODEL(1).CALCDHRXN(1).DHPROP(\"R1\")", 0.00308143101},
               {"H.IRXNCFGMODEL(1).HREACTION(\"R1\")", -0.04691856899},
               {"H.IRXNCFGMODEL(1).DHRXNCORR(\"R1\")", 0.0}}},
      {"generalised LHHW",
       "GLHHW",
       {{"CFG.CALCHEATOFREACTION", "No"},
        {"CFG.CLSPARAM(1).GLHHW(1).PHASE", "Vapor"},
        {"CFG.CLSPARAM(1).GLHHW(1).CBASIS", "Molarity"},
        {"CFG.CLSPARAM(1).GLHHW(1).NADSTERM", "2"},
        {"CFG.CLSPARAM(1).GLHHW(1).ADS_POWER", "2"},
        {"CFG.CLSPARAM(1).GLHHW(1).KADSCOEF(2,1)", "-0.6931471805599453"},
        {"CFG.CLSPARAM(1).GLHHW(1).ADSPARAM(2).ACTIVECOMPS", "BENZENE"},
        {"CFG.CLSPARAM(1).GLHHW(1).ADSPARAM(2).EXPONENT(\"BENZENE\")", "1"}},
       {},
       {{"H.FLASH.CLSDIST(1).GLHHW(1).ADSSCALE", 1.0},
        {"H.FLASH.CLSDIST(1).GLHHW(1).ADSEXPRESS", 1.030294123},
        {"H.FLASH.K(\"R1\")", 0.0988937086},
        {"H.FLASH.RATE(\"R1\")", 0.3124078327},
        {"H.FLASH.COMPRATE(\"Vapor\",\"BENZENE\")", -0.3124078327},
        {"H.FLASH.COMPRATE(\"Vapor\",\"TOLUENE\")", 0.3124078327}}},
  };
  for (const SolveCase& c : cases) {
    SCOPED_TRACE(c.name);
    PointProblem p({"BENZENE", "TOLUENE"}, {"R1"}, {c.cls}, WorkedExample(c.cls) + c.settings);
    std::string why;
    ASSERT_TRUE(p.problem().Build(&why)) << why;
    for (const auto& [path, value] : kState + c.fixed)
      ASSERT_TRUE(p.problem().Fix(path.c_str(), value, &why)) << path << ": " << why;
    // The concentration model's copies of the phase start at the phase's
    // state: from the types' defaults (a density of 20) Newton's first step
    // overshoots onto the flat side of the guarded power.
    for (const auto& [path, value] : kStart)
      ASSERT_TRUE(p.problem().SetValue(path.c_str(), value, &why)) << path << ": " << why;
    if (c.cls == "GLHHW") {
      ASSERT_TRUE(p.problem().SetValue("H.FLASH.CLSDIST(1).GLHHW(1).LNKADS(1)", 0.0, &why)) << why;
    }
    const zebexp::SolveReport report = zebexp::Solve(p.problem());
    ASSERT_TRUE(report.converged) << report.Text() << "\n" << report.structure.Text();
    for (const auto& [path, value] : c.expected) {
      const double got = p.Real(path);
      EXPECT_NEAR(got, value, 1e-6 * std::max(1e-3, std::fabs(value))) << path;
    }
  }
}

}  // namespace
}  // namespace point_model_test
