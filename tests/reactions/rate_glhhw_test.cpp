// The generalised LHHW rate model and the adsorption model of its class,
// held in the test holder with a configuration CFG of one reaction R1 over
// A, B and C and one class of one subclass as a global structure. The rate
// model finds its adsorption model as CLSDIST(1).GLHHW(1), made by the
// class union; the adsorption model is also held alone. What the
// assignments compute by hand, the equations of each walk for each setting
// (names, groups, tokens) with both views agreeing, the helpers of the
// adsorption model, and the refusals and left-out statements of missing
// parts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "common/host_balance.h"
#include "common/host_view.h"
#include "common/token_listing.h"
#include "common/type_table.h"
#include "holder/externals_holder.h"
#include "zebexp/assignment_log.h"
#include "zebexp/consistency.h"
#include "zebexp/problem.h"
#include "zebexp/simulation.h"
#include "zebexp/solver.h"

namespace {

QZ_COMPONENTLISTNAME* ListOf(QZ_ModelType& object) {
  if (auto* structure = dynamic_cast<QZ_GENERICSTRUCTURE*>(&object))
    return &structure->ComponentList;
  if (auto* model = dynamic_cast<QZ_GENERICMODEL*>(&object)) return &model->ComponentList;
  return nullptr;
}

struct Setting {
  std::string path;  // below the problem: "CFG...." or "H...."
  std::string value;
};

const std::string kR1 = "CFG.RXNPARAM(\"R1\").";
const std::string kP = "CFG.CLSPARAM(1).GLHHW(1).";
const std::string kLnHalf = "-0.6931471805599453";

// The worked example. The reaction A -> B: irreversible, "Standard",
// PRE_EXP 2.0, TEMP_EXP 0, ACT_ENERGY 0.01 GJ/kmol, T 126.85 C,
// "Molarity", EXPONENT(A) 2, "Reac-Vol", DRVFORCE(1).CONC(A) 2.0. Its
// class: "Vapor", "Molarity" (the configuration's concentration type 1),
// NADSTERM 2, term 1 without components, term 2 over {A} with EXPONENT(A)
// 1 and KADSCOEF(2, 1) = ln 0.5, ADS_POWER 2.
std::vector<Setting> HandCase() {
  return {{"CFG.ACTIVECONCTYPE(1,1)", "Vapor"},
          {"CFG.ACTIVECONCTYPE(1,2)", "Molarity"},
          {kR1 + "RXNCLASS", "GLHHW"},
          {kR1 + "ACTIVECOMPS", "A"},
          {kR1 + "KMETHOD", "Standard"},
          {kR1 + "PRE_EXP", "2.0"},
          {kR1 + "TEMP_EXP", "0"},
          {kR1 + "ACT_ENERGY", "0.01"},
          {kR1 + "CBASIS", "Molarity"},
          {kR1 + "REVERSIBLE", "No"},
          {kR1 + "RBASIS", "Reac-Vol"},
          {kR1 + "EXPONENT(\"A\")", "2"},
          {kR1 + "TREF", "25"},
          {"CFG.CLSPARAM(1).RXNCLASS", "GLHHW"},
          {kP + "PHASE", "Vapor"},
          {kP + "CBASIS", "Molarity"},
          {kP + "ADS_POWER", "2"},
          {"H.T", "126.85"},
          {"H.DRVFORCE(1).CONC(\"A\")", "2.0"},
          {kP + "NADSTERM", "2"},
          {kP + "KADSCOEF(2,1)", kLnHalf},
          {kP + "ADSPARAM(2).ACTIVECOMPS", "A"},
          {kP + "ADSPARAM(2).EXPONENT(\"A\")", "1"}};
}

// The same with `terms` adsorption terms, the settings of term 2 left out
// for fewer than two.
std::vector<Setting> HandCase(int terms) {
  std::vector<Setting> settings = HandCase();
  if (terms < 2) settings.resize(settings.size() - 4);
  settings.push_back({kP + "NADSTERM", std::to_string(terms)});
  return settings;
}

// The class in partial pressures in N/sqm, DRVFORCE(1).CONC(A) 2.0e5.
std::vector<Setting> PressureClass() {
  return {{"CFG.ACTIVECONCTYPE(1,2)", "Partial pressure"},
          {kP + "CBASIS", "Partial pressure"},
          {kP + "PRESUNIT", "N/sqm"},
          {"H.DRVFORCE(1).CONC(\"A\")", "2.0e5"}};
}

std::vector<Setting> With(std::vector<Setting> base, const std::vector<Setting>& more) {
  base.insert(base.end(), more.begin(), more.end());
  return base;
}

// The holder H with `Held` as its member FLASH and the configuration CFG.
// The settings are made in rounds, each after an assignment step, since an
// element a setting makes (a subclass, a term) exists only after the step.
template <class Held>
class Problem {
 public:
  using Holder = qzhold::ExternalsHolder<Held>;
  static constexpr bool kRate = std::is_same_v<Held, QZ_GLHHWRXNRATE>;

  explicit Problem(const std::vector<Setting>& settings) : m_problem(nullptr, &ListOf) {
    QZ_ModelType* cfg = VEXRXNCFGFactory();
    cfg->AddRef();
    m_ok = m_problem.Add("CFG", cfg, &m_why) &&
           m_problem.GetSimulation().AddGlobalStructure("CFG", cfg);
    cfg->Release();
    m_holder = new Holder;
    m_ok = m_ok && m_problem.Add("H", m_holder, &m_why);
    for (const char* path : {"CFG", "H", "H.FLASH"})
      m_ok = m_ok && m_problem.SetComponents(path, {"A", "B", "C"}, &m_why);
    std::vector<Setting> fixed = {{"CFG.RXNSET", "R1"},     {"CFG.NCLS", "1"},
                                  {"CFG.NCONCTYPE", "1"},   {"H.RXNS", "R1"},
                                  {"H.PHASES", "Vapor"},    {"H.CONCTYPES", "1"},
                                  {"H.CFGS", "1"},          {"H.CLASSES", "1"},
                                  {"H.IRXN", "R1"},         {"H.ICFG", "1"},
                                  {"H.ICLS", "1"},          {"H.ISUBCLS", "1"},
                                  {"H.IRXNCONCTYPE", "1"},  {"H.FLASH.IRXNCFG", "CFG"},
                                  {"H.CLSDIST(1).IRXNCFG", "CFG"},
                                  {"H.CLSDIST(1).ICLS", "1"}};
    if (!kRate) fixed.push_back({"H.FLASH.ISUBCLS", "1"});
    for (const Setting& s : fixed) Set(s, s.path.find('(') == std::string::npos);
    const std::vector<Setting> all = With(fixed, settings);
    for (int round = 0; round < 4 && m_ok; ++round) {
      m_ok = m_problem.RunAssignmentStep(&m_why);
      for (const Setting& s : all) Set(s, round == 3);
    }
    m_ok = m_ok && m_problem.RunAssignmentStep(&m_why);
    EXPECT_TRUE(m_ok) << m_why;
  }

  Held& model() { return m_holder->FLASH; }
  // The adsorption model: the one of CLSDIST(1) for the rate model.
  QZ_GLHHWCLSDIST* adsorption() {
    if constexpr (kRate) {
      QZ_VEXCLSDISTUNION* u = m_holder->CLSDIST.FindElement(1);
      return u != nullptr ? u->GLHHW.FindElement(1) : nullptr;
    } else {
      return &m_holder->FLASH;
    }
  }
  std::string Ads() const { return kRate ? "H.CLSDIST(1).GLHHW(1)." : "H.FLASH."; }

  void Direct(const std::string& path, const char* text) {
    auto* value = dynamic_cast<QZ_VarParam*>(m_problem.Find(path.c_str()));
    ASSERT_NE(value, nullptr) << path;
    value->SetCurrentValue(YWValue(text));
  }
  double Real(const std::string& path) const {
    auto* value = dynamic_cast<QZ_VarParam*>(m_problem.Find(path.c_str()));
    return value != nullptr ? value->CurrentValue().Real() : std::nan("");
  }
  // Both views of a walk, and the equations the pattern registered.
  static std::vector<qztest::ListedEquation> EquationsOf(QZ_ModelType& model) {
    const zebexp::ConsistencyReport r = zebexp::CheckConsistency(model, 0);
    EXPECT_TRUE(r.ok()) << r.Text();
    return qztest::RegisteredEquations(model, 0);
  }
  std::vector<qztest::ListedEquation> Equations() { return EquationsOf(model()); }

  // Solved with T and the concentrations fixed, the first term's logarithm
  // started at its solution (the host's 1.0 is too far for Newton's steps).
  zebexp::SolveReport Solve() {
    std::string why;
    EXPECT_TRUE(m_problem.Fix("H.T", 126.85, &why)) << why;
    EXPECT_TRUE(m_problem.Fix("H.DRVFORCE(1).CONC(\"A\")", Real("H.DRVFORCE(1).CONC(\"A\")"), &why))
        << why;
    EXPECT_TRUE(m_problem.Build(&why)) << why;
    EXPECT_TRUE(m_problem.SetValue((Ads() + "LNKADS(1)").c_str(), 0.0, &why)) << why;
    return zebexp::Solve(m_problem);
  }

 private:
  void Set(const Setting& s, bool required = true) {
    std::string why;
    const bool set = m_problem.Set(s.path.c_str(), s.value.c_str(), &why);
    if (required) EXPECT_TRUE(set) << s.path << ": " << why;
  }

  zebexp::Problem m_problem;
  Holder* m_holder = nullptr;
  bool m_ok = false;
  std::string m_why;
};

using RateProblem = Problem<QZ_GLHHWRXNRATE>;
using ClassProblem = Problem<QZ_GLHHWCLSDIST>;
using Glhhw = qztest::HostBalancedTest;
using qztest::ListedEquation;

std::vector<std::string> NamesAndGroups(const std::vector<ListedEquation>& equations) {
  std::vector<std::string> out;
  for (const ListedEquation& e : equations) out.push_back(e.name + " " + std::to_string(e.group));
  return out;
}

std::string Line(const std::vector<ListedEquation>& equations, const std::string& name) {
  for (const ListedEquation& e : equations)
    if (e.name == name) return qztest::ListingText(e);
  return "(no " + name + ")";
}

// An operand the listing cannot name, "<address>", as "<>".
std::string Unnamed(std::string line) {
  for (std::size_t at = line.find("<0x"); at != std::string::npos; at = line.find("<0x", at + 2))
    line.erase(at + 1, line.find('>', at) - at - 1);
  return line;
}

int Operands(const std::vector<ListedEquation>& equations, const std::string& name) {
  for (const ListedEquation& e : equations) {
    if (e.name != name) continue;
    int n = 0;
    for (const auto& t : e.tokens) n += t.kind == qztest::ListedToken::kOperand ? 1 : 0;
    return n;
  }
  return -1;
}

// The assignments of one run of `model`, "k target := value".
template <class M>
qztest::Lines OneRun(M& model) {
  zebexp::AssignmentLog::Get().Clear();
  EXPECT_GE(model.ExecuteAssignments(1, 0), 0);
  return qztest::Assigned(model);
}

int Made(const qztest::Lines& assigned, int k) {
  int n = 0;
  for (const std::string& a : assigned) n += a.rfind(std::to_string(k) + " ", 0) == 0 ? 1 : 0;
  return n;
}

// --- members ----------------------------------------------------------------------------

// The members in registration order: the links, the externals, IRXNCFG and
// the model's own; an internal index set before the array it indexes.
TEST_F(Glhhw, Members) {
  const qztest::Lines rateOwn = {
      "IRXNCFG dir 0 null",
      "DFC dir 0 \"Driving force constant for forward reaction\"",
      "DFCREV dir 0 \"Driving force constant for reverse reaction\"",
      "COMPDRVFORCETERM dir 0 \"Driving force contribution of a component\"",
      "COMPDRVFORCETERMREV dir 0 \"Reverse driving force contribution of a component\"",
      "ACTIVECOMPS dir 0 null",
      "CONCUSER dir 0 \"Concentration in user-specified units\"",
      "DRVSCALE dir 0 \"Scaling factor for driving force\"",
      "QZ_EQUILCALC_SET1 dir 0 null",
      "EQUILCALC dir 0 null"};
  const qztest::Lines classAll = {
      "BAR_TO_N_M2 dir 0 null",
      "C_TO_K dir 0 null",
      "CATEFF dir 0 null",
      "DRVFORCE dir 0 null",
      "HOLDUP dir 0 null",
      "ICFG dir 0 null",
      "ICLS dir 0 null",
      "IRXNCFGMODEL dir 0 null",
      "MW dir 0 null",
      "P dir 0 null",
      "RHO dir 0 null",
      "T dir 0 null",
      "Z dir 0 null",
      "IRXNCFG dir 0 null",
      "ISUBCLS dir 0 \"VEX internal parameter; do not modify.\"",
      "ICLSCONCTYPE dir 0 \"VEX internal parameter; do not modify.\"",
      "ADSTERMSET dir 0 \"Set for adsorption terms\"",
      "ACTIVECOMPS dir 0 null",
      "CONCUSER dir 0 \"Concentration is user-specified units\"",
      "LNKADS dir 0 null",
      "KADS dir 0 null",
      "ADSEXPRESS dir 0 null",
      "ADSSCALE dir 0 \"Scaling factor for the adsorption expression\"",
      "KADTERMSCALE dir 0 \"Scaling factor for kadterm\"",
      "ADSCOMPDRVFORCETERM dir 0 null"};
  const qztest::Lines unionOwn = {"IRXNCFG dir 0 null",
                                  "ICLS dir 0 \"VEX internal parameter; do not modify.\"",
                                  "ICLSCONCTYPE dir 0 \"VEX internal parameter; do not modify.\"",
                                  "QZ_GLHHW_SET1 dir 0 null", "GLHHW dir 0 null"};
  const auto tail = [](const QZ_Container& c, const qztest::Lines& expected) {
    qztest::Lines members = qztest::Members(c);
    if (members.size() < expected.size()) return members;
    members.erase(members.begin(), members.end() - static_cast<long>(expected.size()));
    return members;
  };
  QZ_GLHHWRXNRATE rate(true, nullptr);
  EXPECT_EQ(tail(rate, rateOwn), rateOwn);
  qztest::Lines rateAll = qztest::Members(rate);
  ASSERT_GE(rateAll.size(), 36u);
  EXPECT_EQ(rateAll[rateAll.size() - 36], "BAR_TO_N_M2 dir 0 null");
  EXPECT_EQ(rateAll[rateAll.size() - 36 + 4], "CATEFF dir 0 null");
  EXPECT_EQ(rateAll[rateAll.size() - 36 + 25], "Z dir 0 null");
  QZ_GLHHWCLSDIST model(true, nullptr);
  EXPECT_EQ(tail(model, classAll), classAll);
  QZ_VEXCLSDISTUNION classUnion(true, nullptr);
  EXPECT_EQ(tail(classUnion, unionOwn), unionOwn);
}

// --- the worked examples ------------------------------------------------------------------

// Through CLSDIST(1).GLHHW(1): ADSSCALE 1.0, Sigma = 1 x 1 + 1 x 1e5 (the
// scales the integer 1), ADSEXPRESS (1 + 0.5 x 2)^2 = 4 and RATE = 3600 K
// 4 / 4 with K = 2 exp(-10000 / (8.31433 x 400)) = 0.0988937; the class
// union gave its model the configuration's name and subclass 1.
TEST_F(Glhhw, RateThroughTheClassModelByHand) {
  for (const char* powers : {"Standard", "Procedure"}) {
    SCOPED_TRACE(powers);
    RateProblem p(With(HandCase(), {{"H.IRXNCFGMODEL(1).POWMETHOD", powers},
                                    {"H.IRXNCFGMODEL(1).EPSPOW", "0.0001"}}));
    QZ_GLHHWCLSDIST* ads = p.adsorption();
    ASSERT_NE(ads, nullptr);
    EXPECT_STREQ(ads->IRXNCFG.v(), "CFG");
    EXPECT_EQ(ads->ISUBCLS.v(), 1);
    EXPECT_EQ(ads->ICLSCONCTYPE.v(), 1);
    EXPECT_EQ(p.Real(p.Ads() + "ADSSCALE"), 1.0);
    EXPECT_EQ(ads->Sigma106161232(), 100001.0);
    const zebexp::SolveReport report = p.Solve();
    ASSERT_TRUE(report.converged) << report.Text();
    EXPECT_NEAR(p.Real("H.K(\"R1\")"), 0.0988937086, 1e-9);
    EXPECT_NEAR(p.Real("H.DRVFORCETERM(\"R1\")"), 4.0, 1e-9);
    EXPECT_NEAR(p.Real(p.Ads() + "KADS(2)"), 0.5, 1e-9);
    EXPECT_NEAR(p.Real(p.Ads() + "ADSEXPRESS"), 4.0, 1e-9);
    EXPECT_NEAR(p.Real("H.RATE(\"R1\")"), 356.017351, 1e-6);
  }
}

// Alone in partial pressures in N/sqm: KADTERMSCALE (1, 0.5), Sigma = 1 +
// 0.5 x 1e5 = 50001, ADSSCALE = 50001^2, and solved ADSEXPRESS = (1 + 0.5 x
// 2e5)^2 / 50001^2 = 3.99992.
TEST_F(Glhhw, ClassModelInPartialPressuresByHand) {
  for (const char* powers : {"Standard", "Procedure"}) {
    SCOPED_TRACE(powers);
    ClassProblem p(With(With(HandCase(), PressureClass()),
                        {{"H.IRXNCFGMODEL(1).POWMETHOD", powers},
                         {"H.IRXNCFGMODEL(1).EPSPOW", "0.0001"}}));
    EXPECT_EQ(p.Real("H.FLASH.KADTERMSCALE(1)"), 1.0);
    EXPECT_DOUBLE_EQ(p.Real("H.FLASH.KADTERMSCALE(2)"), 0.5);
    EXPECT_DOUBLE_EQ(p.model().Sigma106161232(), 50001.0);
    EXPECT_DOUBLE_EQ(p.Real("H.FLASH.ADSSCALE"), 2500100001.0);
    const zebexp::SolveReport report = p.Solve();
    ASSERT_TRUE(report.converged) << report.Text();
    EXPECT_NEAR(p.Real("H.FLASH.CONCUSER(\"A\")"), 2.0e5, 1e-6);
    EXPECT_NEAR(p.Real("H.FLASH.ADSEXPRESS"), (100001.0 / 50001.0) * (100001.0 / 50001.0), 1e-9);
  }
}

// --- the adsorption model's helpers ----------------------------------------------------------

// One term over {A, B} with exponents 1 and 2: the product of the bar
// factors 1e5^1 x 1e5^2, leaving out the first (skip 0), the second (1) or
// none (-1); the sum with KADTERMSCALE(1) 1.0 is 1.0e15. No term: 0.0 and
// an empty union.
TEST_F(Glhhw, ClassModelSumAndProduct) {
  ClassProblem p(With(HandCase(1), {{kP + "ADSPARAM(1).ACTIVECOMPS", "A,B"},
                                   {kP + "ADSPARAM(1).EXPONENT(\"A\")", "1"},
                                   {kP + "ADSPARAM(1).EXPONENT(\"B\")", "2"}}));
  QZ_GLHHWCLSDIST& m = p.model();
  EXPECT_EQ(p.Real("H.FLASH.KADTERMSCALE(1)"), 1.0);
  EXPECT_DOUBLE_EQ(m.Sigma106161232(), 1.0e15);
  const QZ_IntSetValue one(1, 1);
  const struct {
    int skip;
    double product;
  } cases[] = {{0, 1.0e10}, {1, 1.0e5}, {-1, 1.0e15}};
  for (const auto& c : cases) {
    QZ_IntegerSetIter term(one);
    EXPECT_DOUBLE_EQ(m.Prod106160712(term, c.skip), c.product) << "skip " << c.skip;
  }

  ClassProblem none(HandCase(0));
  EXPECT_EQ(none.model().ADSTERMSET.v().SetSize(), 0);
  EXPECT_EQ(none.model().Sigma106161232(), 0.0);
  EXPECT_EQ(none.model().UnionFn106138832().SetSize(), 0);
}

// Terms {A, B} and {B, C}: the union holds A, B and C once each. The
// result is one set for every instance: another instance's call replaces
// its contents, while each instance's ACTIVECOMPS keeps its own copy.
TEST_F(Glhhw, ClassModelUnionIsSharedAndCopied) {
  ClassProblem two(With(HandCase(), {{kP + "ADSPARAM(1).ACTIVECOMPS", "A,B"},
                                     {kP + "ADSPARAM(2).ACTIVECOMPS", "B,C"}}));
  ClassProblem base(HandCase());
  const QZ_SetValue& first = two.model().UnionFn106138832();
  ASSERT_EQ(first.SetSize(), 3);
  std::vector<std::string> names;
  for (QZ_StringSetIter c(first); c.More(); c.Next()) names.push_back(c.v());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"A", "B", "C"}));
  const QZ_SetValue& second = base.model().UnionFn106138832();
  EXPECT_EQ(&first, &second);
  EXPECT_EQ(first.SetSize(), 1) << "the later call's set, {A}";
  EXPECT_EQ(two.model().ACTIVECOMPS.v().SetSize(), 3);
  EXPECT_EQ(base.model().ACTIVECOMPS.v().SetSize(), 1);
}

// --- equations ------------------------------------------------------------------------------

TEST_F(Glhhw, RateStatementTokens) {
  struct Case {
    std::vector<Setting> settings;
    const char* name;
    const char* line;
  } cases[] = {
      {{},
       "ConcU",
       "ConcU 2 [20] CONCUSER(A) [22] [20] DRVFORCE(1).CONC(A) CONCUNITCONV2 CONCUNITCONV1"},
      {{{kR1 + "REVERSIBLE", "Yes"}}, "QZ_Eqn13", "QZ_Eqn13 5 [19] -1.0 DFC"},
      {{{kR1 + "REVERSIBLE", "Yes"}}, "QZ_Eqn14", "QZ_Eqn14 5 [19] -1.0 DFCREV"},
      {{{kR1 + "REVERSIBLE", "Yes"}}, "QZ_Eqn15", "QZ_Eqn15 5 [20] [21] KREV(R1) KEQ(R1) K(R1)"},
      {{}, "QZ_Eqn19", "QZ_Eqn19 5 [19] -1.0 DFC"},
      {{{kR1 + "REVERSIBLE", "Yes"}, {kR1 + "REVPARAMCALC", "User-Specified"}},
       "DFConst",
       "DFConst 5 [20] DFC [36] [19] [19] AF [22] BF [19] T C_TO_K [19] [21] CF [37] [19] T C_TO_K "
       "[21] DF [19] T C_TO_K"},
      {{},
       "ReactionRate",
       "ReactionRate 6 [20] [21] RATE(R1) CLSDIST(1).GLHHW(1).ADSEXPRESS [21] [21] [22] DRVSCALE "
       "CLSDIST(1).GLHHW(1).ADSSCALE HR_TO_S [21] RATEUNITCONV [20] [21] K(R1) DRVFORCETERM(R1) "
       "[21] KREV(R1) DRVFORCETERMREV(R1)"},
      {{{kR1 + "RBASIS", "Cat-Wt"}, {kR1 + "PHASE", "Vapor"}},
       "ReactionRate",
       "ReactionRate 6 [20] [21] [21] RATE(R1) CLSDIST(1).GLHHW(1).ADSEXPRESS HOLDUP(Vapor) [21] "
       "[21] [22] DRVSCALE CLSDIST(1).GLHHW(1).ADSSCALE HR_TO_S [21] [21] RATEUNITCONV [20] 1.0 "
       "IRXNCFGMODEL(1).BEDVOIDAGE [21] [21] IRXNCFGMODEL(1).CATDENSITY CATEFF(Vapor) [20] [21] "
       "K(R1) DRVFORCETERM(R1) [21] KREV(R1) DRVFORCETERMREV(R1)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RateProblem p(With(HandCase(), c.settings));
    EXPECT_EQ(Line(p.Equations(), c.name), c.line);
  }
  // The forward and reverse powers as ratios; their exponent is the
  // configuration's.
  RateProblem p(With(HandCase(), {{kR1 + "REVERSIBLE", "Yes"}, {kR1 + "ACTIVECOMPSREV", "B"}}));
  const auto equations = p.Equations();
  const std::string forward = Line(equations, "QZ_Eqn7");
  const std::string reverse = Line(equations, "QZ_Eqn16");
  const std::string f = "QZ_Eqn7 3 [20] 1 [22] COMPDRVFORCETERM(A) [24] [98] CONCUSER(A) 1e-35 ";
  const std::string r = "QZ_Eqn16 5 [20] 1 [22] COMPDRVFORCETERMREV(B) [24] [98] CONCUSER(B) 1e-35 ";
  EXPECT_EQ(forward.substr(0, f.size()), f) << forward;
  EXPECT_EQ(reverse.substr(0, r.size()), r) << reverse;
}

// "AdsExpressTerm" over two terms of two and one components, "LnKadsTerm"
// with T and C_TO_K three times (11 operands), the concentration and the
// ratio power of one pair.
TEST_F(Glhhw, ClassModelStatementTokens) {
  ClassProblem p(With(HandCase(), {{kP + "ADSPARAM(1).ACTIVECOMPS", "A,B"},
                                   {kP + "ADSPARAM(1).EXPONENT(\"A\")", "1"},
                                   {kP + "ADSPARAM(1).EXPONENT(\"B\")", "1"},
                                   {kP + "ADSPARAM(2).ACTIVECOMPS", "C"},
                                   {kP + "ADSPARAM(2).EXPONENT(\"C\")", "1"},
                                   {"H.DRVFORCE(1).CONC(\"B\")", "1.0"},
                                   {"H.DRVFORCE(1).CONC(\"C\")", "1.0"}}));
  const auto equations = p.Equations();
  EXPECT_EQ(Line(equations, "AdsExpressTerm"),
            "AdsExpressTerm 4 [20] ADSEXPRESS [21] [22] 1.0 ADSSCALE [24] [44] [21] KADS(1) [45] "
            "ADSCOMPDRVFORCETERM(1,A) ADSCOMPDRVFORCETERM(1,B) [0] [21] KADS(2) [45] "
            "ADSCOMPDRVFORCETERM(2,C) [0] [0] ADS_POWER");
  // The class parameters' coefficients KADSCOEF(1, 1) to (1, 4), elements
  // of a structure outside the model, are listed without a name.
  EXPECT_EQ(Unnamed(Line(equations, "LnKadsTerm")),
            "LnKadsTerm 1 [20] LNKADS(1) [19] [19] <> [22] <> [19] T C_TO_K [19] [21] <> [37] [19] "
            "T C_TO_K [21] <> [19] T C_TO_K");
  EXPECT_EQ(Operands(equations, "LnKadsTerm"), 11);
  EXPECT_EQ(Line(equations, "KadsTerm"), "KadsTerm 1 [20] KADS(1) [36] LNKADS(1)");
  EXPECT_EQ(Line(equations, "QZ_Eqn3"),
            "QZ_Eqn3 2 [20] CONCUSER(A) [22] [20] DRVFORCE(1).CONC(A) CONCUNITCONV2 CONCUNITCONV1");
  const std::string power = Line(equations, "QZ_Eqn4");
  const std::string start =
      "QZ_Eqn4 3 [20] 1 [22] ADSCOMPDRVFORCETERM(1,A) [24] [98] CONCUSER(A) 1e-35 ";
  EXPECT_EQ(power.substr(0, start.size()), start) << power;

  ClassProblem none(HandCase(0));
  EXPECT_EQ(Line(none.Equations(), "QZ_Eqn6"), "QZ_Eqn6 4 [19] -1.0 ADSEXPRESS");
}

// Settings -> the rate model's names and groups, and the own count of its
// formula: 1 + |ACTIVECOMPS| + |RP ACTIVECOMPS| + 1 + (|RP ACTIVECOMPSREV|
// + 4 reversible, else 3) + (1 with a valid RBASIS and a class model).
TEST_F(Glhhw, RateSettingsDecideTheWalk) {
  const std::vector<std::string> off = {"QZ_Eqn19 5", "QZ_Eqn20 5", "QZ_Eqn21 5"};
  const std::vector<std::string> automatic = {"QZ_Eqn13 5", "QZ_Eqn14 5", "QZ_Eqn15 5"};
  const std::vector<Setting> reversible = {{kR1 + "REVERSIBLE", "Yes"},
                                           {kR1 + "ACTIVECOMPSREV", "B"},
                                           {kR1 + "EXPONENTREV(\"B\")", "1"}};
  const auto join = [](std::vector<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
  };
  struct Case {
    const char* what;
    std::vector<Setting> settings;
    std::vector<std::string> expected;
    int own;
  };
  const Case cases[] = {
      {"irreversible, two components",
       {{kR1 + "ACTIVECOMPS", "A,B"}, {kR1 + "EXPONENT(\"B\")", "1"}},
       join({{"RateConstant 1", "ConcU 2", "ConcU 2", "QZ_Eqn7 3", "QZ_Eqn7 3", "DFTerm 4"},
             off,
             {"ReactionRate 6"}}),
       1 + 2 + 2 + 1 + 3 + 1},
      // "ConcU" over the forward and reverse components, "QZ_Eqn7" over
      // the forward ones.
      {"reversible, automatic", reversible,
       join({{"RateConstant 1", "ConcU 2", "ConcU 2", "QZ_Eqn7 3", "DFTerm 4"},
             automatic,
             {"QZ_Eqn16 5", "DFTermrev 5", "ReactionRate 6"}}),
       1 + 2 + 1 + 1 + (1 + 4) + 1},
      {"reversible, user-specified", With(reversible, {{kR1 + "REVPARAMCALC", "User-Specified"}}),
       {"RateConstant 1", "ConcU 2", "ConcU 2", "QZ_Eqn7 3", "DFTerm 4", "DFConst 5",
        "DFConstRev 5", "RateConstantRev 5", "QZ_Eqn16 5", "DFTermrev 5", "ReactionRate 6"},
       1 + 2 + 1 + 1 + (1 + 4) + 1},
      {"procedure powers", With(reversible, {{"H.IRXNCFGMODEL(1).POWMETHOD", "Procedure"}}),
       join({{"RateConstant 1", "ConcU 2", "ConcU 2", "QZ_Eqn8[1] 3", "DFTerm 4"},
             automatic,
             {"QZ_Eqn17[1] 5", "DFTermrev 5", "ReactionRate 6"}}),
       1 + 2 + 1 + 1 + (1 + 4) + 1},
      {"partial pressure in N/sqm",
       {{kR1 + "CBASIS", "Partial pressure"}, {kR1 + "PRESUNIT", "N/sqm"}},
       join({{"RateConstantP 1", "ConcU 2", "QZ_Eqn7 3", "DFTerm 4"}, off, {"ReactionRate 6"}}),
       1 + 1 + 1 + 1 + 3 + 1},
      {"partial pressure in bar",
       {{kR1 + "CBASIS", "Partial pressure"}, {kR1 + "PRESUNIT", "bar"}},
       join({{"RateConstant 1", "ConcU 2", "QZ_Eqn7 3", "DFTerm 4"}, off, {"ReactionRate 6"}}),
       1 + 1 + 1 + 1 + 3 + 1},
      // Subclass 2 of a class that holds one adsorption model: no rate.
      {"no class model for the subclass",
       {{"H.ISUBCLS", "2"}},
       join({{"RateConstant 1", "ConcU 2", "QZ_Eqn7 3", "DFTerm 4"}, off}),
       1 + 1 + 1 + 1 + 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RateProblem p(With(HandCase(), c.settings));
    EXPECT_EQ(NamesAndGroups(p.Equations()), c.expected);
    EXPECT_EQ(p.model().m_ownEquationCount, c.own);
  }
}

// Settings -> the adsorption model's names and groups, and the own count
// 2N + M + Q + 1 (N terms, M components, Q active pairs).
TEST_F(Glhhw, ClassModelSettingsDecideTheWalk) {
  const std::vector<std::string> constants = {"LnKadsTerm 1", "KadsTerm 1", "LnKadsTerm 1",
                                              "KadsTerm 1"};
  const auto join = [](std::vector<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
  };
  struct Case {
    const char* what;
    int terms;
    std::vector<Setting> settings;
    std::vector<std::string> expected;
    int own;
  };
  const Case cases[] = {
      {"the worked example", 2, {},
       join({constants, {"QZ_Eqn3 2", "QZ_Eqn4 3", "AdsExpressTerm 4"}}), 2 * 2 + 1 + 1 + 1},
      {"procedure powers", 2, {{"H.IRXNCFGMODEL(1).POWMETHOD", "Procedure"}},
       join({constants, {"QZ_Eqn3 2", "QZ_Eqn5[1] 3", "AdsExpressTerm 4"}}), 2 * 2 + 1 + 1 + 1},
      {"no term", 0, {}, {"QZ_Eqn6 4"}, 1},
      // A shared component: one concentration, one factor per term.
      {"two terms sharing a component", 2,
       {{kP + "ADSPARAM(1).ACTIVECOMPS", "A"}, {kP + "ADSPARAM(1).EXPONENT(\"A\")", "1"}},
       join({constants, {"QZ_Eqn3 2", "QZ_Eqn4 3", "QZ_Eqn4 3", "AdsExpressTerm 4"}}),
       2 * 2 + 1 + 2 + 1},
      // No concentration type of the configuration in moles fractions:
      // ICLSCONCTYPE unassigned, no DRVFORCE element there, no "QZ_Eqn3".
      {"no matching concentration type", 2, {{kP + "CBASIS", "Mole fraction"}},
       join({constants, {"QZ_Eqn4 3", "AdsExpressTerm 4"}}), 2 * 2 + 1 + 1 + 1 - 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ClassProblem p(With(HandCase(c.terms), c.settings));
    EXPECT_EQ(NamesAndGroups(p.Equations()), c.expected);
    EXPECT_EQ(p.model().m_ownEquationCount, c.own);
  }
  // The same walk for the model the class union holds.
  RateProblem held(HandCase());
  ASSERT_NE(held.adsorption(), nullptr);
  EXPECT_EQ(NamesAndGroups(RateProblem::EquationsOf(*held.adsorption())),
            join({constants, {"QZ_Eqn3 2", "QZ_Eqn4 3", "AdsExpressTerm 4"}}));
}

// --- assignments ----------------------------------------------------------------------------

// ADSSCALE: 1.0 in moles per volume; in "psig" the scales are the integer
// 1, ADSSCALE 1.0 and the concentrations bounded below by -1e5 / 6894.7573
// N/sqm; with ADS_POWER 0 in N/sqm, 1.0 whatever the sum.
TEST_F(Glhhw, ClassModelScales) {
  ClassProblem molarity(HandCase());
  EXPECT_EQ(molarity.Real("H.FLASH.ADSSCALE"), 1.0);
  EXPECT_EQ(molarity.model().ADSSCALE.CurrentSpec(), QZ_SPEC_FIXED);

  ClassProblem psig(With(With(HandCase(), PressureClass()), {{kP + "PRESUNIT", "psig"}}));
  const qztest::Lines run = OneRun(psig.model());
  EXPECT_NE(std::find(run.begin(), run.end(), "15 KADTERMSCALE(2) := integer 1"), run.end());
  EXPECT_EQ(Made(run, 14), 0);
  EXPECT_EQ(psig.Real("H.FLASH.ADSSCALE"), 1.0);
  EXPECT_DOUBLE_EQ(psig.model().CONCUSER.FindElement("A")->LOWER().v(), -100000.0 / 6894.7573);

  ClassProblem power0(With(With(HandCase(), PressureClass()), {{kP + "ADS_POWER", "0"}}));
  EXPECT_EQ(power0.Real("H.FLASH.ADSSCALE"), 1.0);
  EXPECT_EQ(Made(OneRun(power0.model()), 18), 1);
}

// ICLSCONCTYPE: no concentration type matching the class's phase and
// basis, no assignment 6; two matching, two assignments, the later last.
TEST_F(Glhhw, ClassConcentrationType) {
  ClassProblem none(With(HandCase(), {{kP + "CBASIS", "Mole fraction"}}));
  EXPECT_EQ(Made(OneRun(none.model()), 6), 0);

  ClassProblem two(With(HandCase(), {{"CFG.NCONCTYPE", "2"},
                                     {"CFG.ACTIVECONCTYPE(2,1)", "vapor"},
                                     {"CFG.ACTIVECONCTYPE(2,2)", "MOLARITY"},
                                     {"H.CONCTYPES", "1,2"}}));
  const qztest::Lines run = OneRun(two.model());
  EXPECT_EQ(Made(run, 6), 2);
  EXPECT_EQ(two.model().ICLSCONCTYPE.v(), 2);
}

// --- what is missing ------------------------------------------------------------------------

// A zero unit factor given by the user would make the bounds and the
// concentrations infinite: those assignments are skipped and said so.
TEST_F(Glhhw, NoValueThatIsNotFinite) {
  const std::vector<Setting> zero = {{kR1 + "CBASIS", "Partial pressure"},
                                     {kR1 + "PRESUNIT", "bar"},
                                     {kR1 + "CONCUNITCONV1", "0"},
                                     {kR1 + "CONCUNITCONV2", "0.0011"},
                                     {"H.FLASH.CONCUSER(\"A\")", "2.5"}};
  const std::size_t from = qztest::Mark();
  RateProblem p(With(HandCase(), zero));
  EXPECT_EQ(p.model().CONCUSER.FindElement("A")->LOWER().v(), 0.0);
  EXPECT_EQ(p.Real("H.FLASH.CONCUSER(\"A\")"), 2.5);
  EXPECT_TRUE(qztest::Logged(from, p.model(), "assignment 18 skipped"));
  EXPECT_TRUE(qztest::Logged(from, p.model(), "assignment 19 skipped"));

  const std::size_t later = qztest::Mark();
  ClassProblem c(With(With(HandCase(), PressureClass()), {{kP + "PRESUNIT", "psig"},
                                                         {kP + "CONCUNITCONV1", "0"}}));
  EXPECT_EQ(c.model().CONCUSER.FindElement("A")->LOWER().v(), 0.0);
  EXPECT_TRUE(qztest::Logged(later, c.model(), "assignment 16 skipped"));
}

// Without its reaction's parameters, or with parameters of another kind
// (no GLHHW(1)), the rate model refuses; without its class parameters the
// adsorption model does. Nothing is registered.
TEST_F(Glhhw, RefusesWithoutItsParameters) {
  int* rows = nullptr;
  int* cols = nullptr;
  RateProblem p(HandCase());
  (*p.model().m_externals.IRXN).SetCurrentValue(YWValue("R9"));
  EXPECT_EQ(p.model().ExecuteAssignments(1, 0), qz::kUnboundReference);
  EXPECT_EQ(p.model().SetUpEquations(), qz::kUnboundReference);
  EXPECT_EQ(p.model().JacPattern(rows, cols, nullptr), qz::kUnboundReference);

  RateProblem power(With(HandCase(), {{kR1 + "RXNCLASS", "PowerLaw"}}));
  EXPECT_EQ(power.model().ExecuteAssignments(1, 0), qz::kUnboundReference);
  EXPECT_EQ(power.model().SetUpEquations(), qz::kUnboundReference);

  ClassProblem c(HandCase());
  c.model().ISUBCLS.SetCurrentValue(YWValue(2));
  EXPECT_EQ(c.model().ExecuteAssignments(1, 0), qz::kUnboundReference);
  EXPECT_EQ(c.model().SetUpEquations(), qz::kUnboundReference);
  EXPECT_EQ(c.model().JacPattern(rows, cols, nullptr), qz::kUnboundReference);
}

// Subclass 2 of a class that holds one adsorption model: the rate is
// neither assigned nor registered, and the degrees-of-freedom check names
// RATE(R1). A class whose concentration type matches none: the check names
// its concentration.
TEST_F(Glhhw, MissingPartsShowInTheDegreesOfFreedom) {
  RateProblem p(With(HandCase(), {{"H.ISUBCLS", "2"}}));
  EXPECT_EQ(Made(OneRun(p.model()), 34), 0);
  const zebexp::SolveReport report = p.Solve();
  EXPECT_NE(report.structure.Text().find("RATE(\"R1\")"), std::string::npos)
      << report.structure.Text();

  ClassProblem c(With(HandCase(), {{kP + "CBASIS", "Mole fraction"}}));
  const zebexp::SolveReport unmatched = c.Solve();
  EXPECT_FALSE(unmatched.structure.ok());
  EXPECT_NE(unmatched.structure.Text().find("H.FLASH.CONCUSER(\"A\")"), std::string::npos)
      << unmatched.structure.Text();
}

// The procedure adapters of the pattern come from the throwing allocation:
// an allocation failure anywhere in the pattern ends it with std::bad_alloc
// and leaves nothing behind, for both models.
TEST_F(Glhhw, PatternSurvivesEachAllocationFailure) {
  RateProblem p(With(HandCase(), {{kR1 + "REVERSIBLE", "Yes"},
                                  {kR1 + "ACTIVECOMPSREV", "B"},
                                  {"H.IRXNCFGMODEL(1).POWMETHOD", "Procedure"}}));
  ASSERT_EQ(p.Equations().size(), 11u);
  EXPECT_GE(qztest::PatternRunsUnderEachAllocationFailure(p.model()), 2);

  ClassProblem c(With(HandCase(), {{"H.IRXNCFGMODEL(1).POWMETHOD", "Procedure"}}));
  ASSERT_EQ(c.Equations().size(), 7u);
  EXPECT_GE(qztest::PatternRunsUnderEachAllocationFailure(c.model()), 1);
}

}  // namespace
