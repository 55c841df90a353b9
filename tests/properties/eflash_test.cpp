// The electrolyte flash and its external-variable form: the hand-written
// texts (tests/data/expected/props_eflash/), the arrays following CHEM, the
// assignments' edge cases, the equation counts over every option row, the
// registrations of the edge cases, token sequences, and the refusals.
#include <gtest/gtest.h>
#include <strings.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

#include "common/expected_texts.h"
#include "common/host_view.h"
#include "common/type_table.h"
#include "eflash_fixture.h"
#include "frame/equation_walk.h"
#include "zebexp/assignment_log.h"
#include "zebexp/consistency.h"
#include "zebexp/equations.h"
#include "zebexp/log.h"
#include "zebexp/render.h"

namespace eflash_test {
namespace {

using flash_test::Registrations;
using flash_test::SetText;
using qztest::ExpectedCase;
using qztest::Lines;

class Eflash : public flash_test::FlashTest {};

bool Has(const Lines& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}
bool HasPrefix(const Lines& lines, const std::string& prefix) {
  return std::any_of(lines.begin(), lines.end(),
                     [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
}
Lines Names(const Lines& registrations) {
  Lines names;
  for (const std::string& line : registrations) names.push_back(line.substr(0, line.find(' ')));
  return names;
}
bool Clean(const Lines& registrations) {
  return !registrations.empty() && registrations.back().rfind("views differ", 0) != 0;
}

// --- the texts written by hand ------------------------------------------------------------

class EflashTexts : public Eflash, public ::testing::WithParamInterface<ExpectedCase> {};

template <class Flash>
void Check(const ExpectedCase& c) {
  const flash_test::Given given = flash_test::ReadGiven(c);
  // CHEMISTRYNAME is the construction's chemistry, not an option.
  std::string chemistry = "NONE";
  for (const auto& [name, text] : given.options)
    if (name == "CHEMISTRYNAME") chemistry = text;
  Driven<Flash> d(given.Components(), chemistry.c_str());
  for (const auto& [name, text] : given.options) {
    if (name != "CHEMISTRYNAME") {
      ASSERT_TRUE(d.Option(name.c_str(), text.c_str())) << c.where << ": no option " << name;
    }
  }
  EXPECT_GE(d.Assign(), 0);
  flash_test::ExpectAsWrittenByHand(d, c);
}

TEST_P(EflashTexts, AsWrittenByHand) {
  const ExpectedCase& c = GetParam();
  for (const std::string& error : c.errors) ADD_FAILURE() << error;
  const bool known = qztest::ForTypeNamed<QZ_PROPS_EFLASH, QZ_PROPS_EFLASH_EXT>(
      c.type, [&](auto* type) { Check<std::remove_pointer_t<decltype(type)>>(c); });
  if (!known) ADD_FAILURE() << c.where << ": no such flash " << c.type;
}

INSTANTIATE_TEST_SUITE_P(Data, EflashTexts,
                         ::testing::ValuesIn(qztest::ReadExpectedCases(QZ_TEST_DATA_DIR
                                                                       "/expected/props_eflash")),
                         [](const ::testing::TestParamInfo<ExpectedCase>& info) {
                           return qztest::CaseName(info.param);
                         });

// --- the arrays follow CHEM --------------------------------------------------------------

TEST_F(Eflash, ArraysOverTheReactionsFollowTheChemistryBound) {
  Driven<QZ_PROPS_EFLASH> d({"A", "B"}, "EQUIL");
  QZ_PROPS_EFLASH& f = d.flash();
  // Bound by the construction to the dummy chemistry: no reaction yet.
  EXPECT_EQ(f.EXT.ElementCount(), 0);
  ASSERT_GE(d.Assign(), 0);
  // Reactions, no salt reaction: reaction elements, no salt-phase element.
  EXPECT_NE(f.EQRESID.FindElement(1), nullptr);
  EXPECT_NE(f.EXT.FindElement(1), nullptr);
  EXPECT_EQ(f.EXT.ElementCount(), 1);
  for (QZ_Matrix* salt :
       std::vector<QZ_Matrix*>{&f.W, &f.HS, &f.SS, &f.RHOS, &f.RHOMS, &f.MWS, &f.SF, &f.SFACTOR,
                               &f.SFACTORLOG, &f.XSALT, &f.XIONPROD})
    EXPECT_EQ(salt->ElementCount(), 0) << salt->Name();
  EXPECT_EQ(f.ZF.ElementCount(), 2);

  // Named anew: the next binding and dimensioning follow the salt chemistry.
  Driven<QZ_PROPS_EFLASH_EXT> e({"A", "B", "C", "D", "E"}, "SALT");
  ASSERT_GE(e.Assign(), 0);
  QZ_PROPS_EFLASH_EXT& x = e.flash();
  EXPECT_EQ(x.EXT.ElementCount(), 2);
  EXPECT_EQ(x.KCHELOG.ElementCount(), 2);
  EXPECT_EQ(x.TERMP.ElementCount(), 10);
  EXPECT_EQ(x.W.ElementCount(), 5);
  EXPECT_EQ(x.XSALT.ElementCount(), 1);
  EXPECT_EQ(x.ACTC.ElementCount(), 5);
  SetText(x.CHEMISTRYNAME, "EQUIL");
  x.ExecuteAssignments(1, 0);
  e.simulation().Bind(e.top());
  // ACTC and the rest over the component list stay; those over the
  // chemistry's reactions follow: EQUIL has one reaction and no salt.
  x.SetDims();
  EXPECT_EQ(x.EXT.ElementCount(), 1);
  EXPECT_EQ(x.TERMR.ElementCount(), 5);
  EXPECT_EQ(x.W.ElementCount(), 0);
}

// The container identifier in any letter case; a copy takes the group
// base and both counts with the members.
TEST_F(Eflash, DerivationAndCopy) {
  Driven<QZ_PROPS_EFLASH> d({"A", "B"}, "EQUIL");
  ASSERT_GE(d.Assign(), 0);
  QZ_PROPS_EFLASH& f = d.flash();
  EXPECT_STREQ(QZ_PROPS_EFLASH::QZ_ContainerId(), "Model PROPS_EFLASH\tV10");
  EXPECT_STREQ(QZ_PROPS_EFLASH_EXT::QZ_ContainerId(), "Model PROPS_EFLASH_EXT\tV10");
  EXPECT_TRUE(f.ContainerDerivesFrom("model props_eflash\tv10"));
  EXPECT_FALSE(f.ContainerDerivesFrom("Model PROPS_EFLASH V10"));
  EXPECT_FALSE(f.ContainerDerivesFrom("Model PROPS_EFLASH_EXT\tV10"));
  QZ_ModelType::m_stLastGroup = 7;
  ASSERT_GE(f.SetUpEquations(), 0);
  int* rows = nullptr;
  int* cols = nullptr;
  f.JacPattern(rows, cols, nullptr);
  QZ_PROPS_EFLASH copy(true, nullptr);
  copy = f;
  EXPECT_EQ(copy.m_groupBase, 7);
  EXPECT_GT(f.m_ownEquationCount, 0);
  EXPECT_EQ(copy.m_ownEquationCount, f.m_ownEquationCount);
  EXPECT_EQ(copy.m_ownPatternCount, f.m_ownPatternCount);
  EXPECT_STREQ(copy.CHEMISTRYNAME.v(), "EQUIL");
  QZ_ModelType::m_stLastGroup = 0;
}

// The product members over P1(j) and P2(j) of the salt reaction the
// iterator stands on: the element at position n + 1 left out, none for a
// negative n.
TEST_F(Eflash, ProductMembersLeaveOutThePositionAfterN) {
  Driven<QZ_PROPS_EFLASH> d({"A", "B", "C", "D", "E"}, "SALT");
  d.chemistry("SALT").P1.FindElement(1)->SetCurrentValue(QZ_StrSetValue("B\"C\""));
  d.chemistry("SALT").P2.FindElement(1)->SetCurrentValue(QZ_StrSetValue("C\""));
  QZ_PROPS_EFLASH& f = d.flash();
  ASSERT_GE(d.Assign(), 0);
  f.X.FindElement("B")->SetCurrentValue(YWValue(0.3));
  f.X.FindElement("C")->SetCurrentValue(YWValue(0.5));
  QZ_IntegerSetIter j(f.NSRXN.v());
  ASSERT_TRUE(j.More());
  EXPECT_DOUBLE_EQ(f.Prod119125312(j, -1), 0.15);
  EXPECT_DOUBLE_EQ(f.Prod119125312(j, 0), 0.5);
  EXPECT_DOUBLE_EQ(f.Prod119125312(j, 1), 0.3);
  EXPECT_DOUBLE_EQ(f.Prod119125312(j, 2), 0.15);
  EXPECT_DOUBLE_EQ(f.Prod119126152(j, -1), 0.25);
  EXPECT_DOUBLE_EQ(f.Prod119126152(j, 0), 1.0);
}

// --- refusals ----------------------------------------------------------------------------

// The messages logged since `from`.
Lines MessagesSince(std::size_t from) {
  Lines messages;
  const auto& calls = zebexp::CallLog::Get().Calls();
  for (std::size_t i = from; i < calls.size(); ++i)
    if (calls[i].op == "Message") messages.push_back(calls[i].text);
  return messages;
}

// A flash whose list holds a name its chemistry lacks (or whose name finds
// no chemistry, so the host's empty dummy stands in) refuses all three
// operations once CHEM is bound: nothing after the binding is assigned,
// nothing declared or registered, and each names the component and the
// structure.
TEST_F(Eflash, AComponentTheChemistryLacksRefusesEveryOperation) {
  struct Case {
    std::vector<const char*> components;
    const char* chemistry;
    const char* missing;
  };
  for (const Case& c : {Case{{"A", "B", "X"}, "EQUIL", "X"}, Case{{"A"}, "NOSUCH", "A"}}) {
    Driven<QZ_PROPS_EFLASH> d(c.components, c.chemistry);
    const std::size_t from = qztest::Mark();
    EXPECT_EQ(d.Assign(), qz::kUnboundReference) << c.chemistry;
    const Lines assigned = qztest::Assigned(d.top());
    ASSERT_FALSE(assigned.empty());
    EXPECT_EQ(assigned.back().rfind("8 CHEM := ", 0), 0u) << assigned.back();
    QZ_ModelType::m_stLastGroup = 0;
    EXPECT_EQ(d.flash().SetUpEquations(), qz::kUnboundReference);
    const zebexp::EquationRecord record(d.flash());
    EXPECT_EQ(record.GroupsOpened(), 0);
    int* rows = nullptr;
    int* cols = nullptr;
    EXPECT_EQ(d.flash().JacPattern(rows, cols, nullptr), qz::kUnboundReference);
    EXPECT_EQ(record.EquationCount(), 0);
    Lines messages = MessagesSince(from);
    ASSERT_EQ(messages.size(), 4u);  // the first run's, against the chemistry bound before
    messages.erase(messages.begin());
    for (const std::string& m : messages) {
      EXPECT_NE(m.find(std::string("component ") + c.missing + " "), std::string::npos) << m;
      EXPECT_NE(m.find(std::string("\"") + c.chemistry + "\""), std::string::npos) << m;
    }
  }
}

// A chemistry whose list holds more names than the flash's is the normal
// case.
TEST_F(Eflash, AChemistryWithMoreComponentsServes) {
  Driven<QZ_PROPS_EFLASH> d({"B", "D"}, "SALT");
  EXPECT_GE(d.Assign(), 0);
  EXPECT_TRUE(Clean(Registrations(d.flash(), d.top())));
}

// The external-variable form refuses before anything is assigned when a
// reference is unbound or the holder's GEN lacks a component of its list.
TEST_F(Eflash, TheHoldersObjectsMustBeThere) {
  {
    zebexp::Simulation simulation;
    QZ_PROPS_EFLASH_EXT alone(true, nullptr);
    qztest::SetComponents(alone.ComponentList, {"A", "B"});
    EXPECT_EQ(simulation.Bind(alone), 12);  // the twelve externals, T among them
    alone.SetDims();
    flash_test::ExpectRefusedWithNothingLeft(flash_test::Operate(alone));
  }
  Driven<QZ_PROPS_EFLASH_EXT> d({"A", "B", "C"}, "TWO");
  qztest::SetComponents(d.holder().ComponentList, {"A", "B"});
  d.holder().SetDims();
  const std::size_t from = qztest::Mark();
  flash_test::ExpectRefusedWithNothingLeft(flash_test::Operate(d.flash()));
  const Lines messages = MessagesSince(from);
  ASSERT_EQ(messages.size(), 3u);
  EXPECT_NE(messages[0].find("GEN"), std::string::npos) << messages[0];
  EXPECT_NE(messages[0].find("component C"), std::string::npos) << messages[0];
}

// --- assignments: edge cases -------------------------------------------------------------

struct AssignmentCase {
  const char* what;
  std::vector<const char*> components;
  const char* chemistry;
  std::vector<std::pair<const char*, const char*>> options;  // user's values, "NAME(i)" elements
  std::vector<std::string> present;                          // assignment lines
  std::vector<std::string> absent;                           // line prefixes
  std::vector<std::string> logged = {};                      // messages of the run
};

// A user's value of the option or element "NAME" or "NAME(index)".
void GiveUsersValue(QZ_PROPS_EFLASH& f, const std::string& target, const char* text) {
  const auto open = target.find('(');
  if (open == std::string::npos) {
    auto* option = dynamic_cast<QZ_VarParam*>(f.FindProperty(target.c_str()));
    ASSERT_NE(option, nullptr) << target;
    SetText(*option, text);
    return;
  }
  const std::string name = target.substr(0, open);
  const std::string index = target.substr(open + 1, target.size() - open - 2);
  QZ_VarParam* element = nullptr;
  if (name == "X") element = f.X.FindElement(index.c_str());
  if (name == "XS") element = f.XS.FindElement(index.c_str());
  if (name == "GEN") element = f.GEN.FindElement(index.c_str());
  if (name == "XIONPROD") element = f.XIONPROD.FindElement(std::stoi(index));
  ASSERT_NE(element, nullptr) << target;
  element->SetCurrentValue(YWValue(std::stod(text)));
}

TEST_F(Eflash, AssignmentsAtTheirEdges) {
  const std::vector<AssignmentCase> cases = {
      {"an empty list: no fraction, every reaction leaves the local sets",
       {},
       "EQUIL",
       {},
       {"72 NRXN := set {}", "63 EXT(1) := real 0.0"},
       {"24 ", "26 ", "28 ", "57 ", "71 ", "84 "}},
      {"a reaction and the default options: both components give the extent",
       {"A", "B"},
       "EQUIL",
       {{"GEN(B)", "0.25"}},
       {"71 NRXN := set {1}", "84 EXT(1) := real -0.0", "84 EXT(1) := real 0.25"},
       {"77 "}},
      {"XSALT exactly 1e-5 and XIONPROD exactly 1e-10: the third choice",
       {"A", "B", "C", "D", "E"},
       "SALT",
       {{"XS(D)", "1e-5"}, {"XIONPROD(1)", "1e-10"}},
       {"79 XSALT(1) := real 1e-05", "82 SFACTOR(1) := real 0.1"},
       {"80 ", "81 "}},
      {"XIONPROD below 1e-10: SFACTOR 1",
       {"A", "B", "C", "D", "E"},
       "SALT",
       {{"XS(D)", "1e-5"}, {"XIONPROD(1)", "0.9e-10"}},
       {"81 SFACTOR(1) := integer 1"},
       {"80 ", "82 "}},
      {"Liquid-Only: no Y assigned",
       {"A", "B", "C", "D", "E"},
       "SALT",
       {{"VALIDPHASES", "Liquid-Only"}},
       {"76 X(\"D\") := real 0.0"},
       {"77 "}},
      {"vapor-liquid in lower case: Y of the non-VLE components",
       {"A", "B", "C", "D", "E"},
       "SALT",
       {{"VALIDPHASES", "vapor-liquid"}},
       {"77 Y(\"B\") := real 0.0", "77 Y(\"E\") := real 0.0"},
       {"77 Y(\"A\")"}},
      {"TCRXNS No: no extent", {"A", "B"}, "EQUIL", {{"TCRXNS", "No"}}, {}, {"84 "}},
      {"Vapor-Only: no extent", {"A", "B"}, "EQUIL", {{"VALIDPHASES", "Vapor-Only"}}, {}, {"84 "}},
      {"a component in two reactions gives none",
       {"A", "B", "C"},
       "TWO",
       {{"GEN(B)", "0.5"}, {"GEN(C)", "-2"}},
       {"84 EXT(1) := real 0.5", "84 EXT(2) := real -2.0"},
       {"84 EXT(1) := real -0.0"}},
      {"a zero coefficient: no extent, nothing infinite",
       {"A", "B"},
       "ZERO",
       {{"GEN(A)", "0.5"}, {"GEN(B)", "0.5"}},
       {"84 EXT(1) := real 0.5"},
       {"84 EXT(1) := real inf", "84 EXT(1) := real -inf", "84 EXT(1) := real nan"}},
      {"two salts of their own reactions",
       {"A", "B", "C", "D", "E"},
       "SALT2",
       {},
       {"78 W(1,\"D\") := real 1.0", "83 W(2,\"D\") := real 0.0", "78 W(2,\"E\") := real 1.0",
        "75 XIONPROD(2) := real 0.008000000000000002"},
       {}},
      {"an ion product that overflows is not assigned, and the skip is logged: reaction 2's "
       "X(B) X(C)^2 = 0.5 (1e200)^2 is infinite, reaction 1's X(B) X(C) = 5e199 is not",
       {"A", "B", "C", "D", "E"},
       "SALT2",
       {{"X(B)", "0.5"}, {"X(C)", "1e200"}},
       {"75 XIONPROD(1) := real 5e+199"},
       {"75 XIONPROD(2)"},
       {"assignment 75 skipped: its value is not finite"}},
  };
  for (const AssignmentCase& c : cases) {
    Driven<QZ_PROPS_EFLASH> d(c.components, c.chemistry);
    d.flash().ExecuteAssignments(1, 0);  // CHEM named, then bound by the host
    d.simulation().Bind(d.top());
    d.flash().SetDims();
    for (const auto& [target, text] : c.options) GiveUsersValue(d.flash(), target, text);
    zebexp::AssignmentLog::Get().Clear();
    const std::size_t from = qztest::Mark();
    EXPECT_GE(d.flash().ExecuteAssignments(1, 0), 0) << c.what;
    const Lines messages = MessagesSince(from);
    for (const std::string& line : c.logged)
      EXPECT_TRUE(Has(messages, line)) << c.what << ": " << line;
    const Lines assigned = qztest::Assigned(d.top());
    for (const std::string& line : c.present)
      EXPECT_TRUE(Has(assigned, line)) << c.what << ": " << line;
    for (const std::string& prefix : c.absent)
      EXPECT_FALSE(HasPrefix(assigned, prefix)) << c.what << ": " << prefix;
  }
}

// The external-variable form: 1 to 85 without 84, whatever GEN holds;
// nothing for the holder's HLS, HV, MWV, RHOV.
TEST_F(Eflash, TheExternalVariableFormDerivesNoExtent) {
  Driven<QZ_PROPS_EFLASH_EXT> d({"A", "B"}, "EQUIL");
  d.holder().GEN.FindElement("B")->SetCurrentValue(YWValue(0.25));
  ASSERT_GE(d.Assign(), 0);
  const Lines assigned = qztest::Assigned(d.top());
  EXPECT_TRUE(Has(assigned, "65 FLASH.EXT(1) := real 0.0"));
  EXPECT_FALSE(HasPrefix(assigned, "84 "));
  EXPECT_TRUE(Has(assigned, "73 FLASH.NRXN := set {1}"));
  for (const char* name : {"HLS", "HV", "MWV", "RHOV"})
    EXPECT_FALSE(std::any_of(assigned.begin(), assigned.end(), [&](const std::string& l) {
      return l.find(std::string(" ") + name + " ") != std::string::npos;
    })) << name;
}

// --- equation counts over every option row ----------------------------------------------

// What a chemistry and a list give the count (written down from the
// fixtures): local salt reactions, local "Equil" and "Salt" reactions, the
// "Dis_Rxn" and "Salt_comp" pairs.
struct CountCase {
  const char* chemistry;
  std::vector<const char*> components;
  int salts;
  int reactionCalls;
  int dissociating;
  int saltComps;
};

// The own equation count of the row, from the flash's block table.
int Expected(bool external, const std::vector<const char*>& row, const CountCase& c) {
  auto is = [](const char* text, const char* literal) { return strcasecmp(text, literal) == 0; };
  const int n = static_cast<int>(c.components.size());
  const int s = c.salts;
  const int e = is(row[1], "Yes") ? 1 : 0;
  int count = 1;                              // True_Fix
  if (is(row[0], "Yes")) count += 1 + n + 1;  // material and energy balances
  const bool vl = is(row[2], "Vapor-Liquid");
  if (vl || is(row[2], "Liquid-Only")) count += 2 + e + n;
  if (is(row[2], "Vapor-Only")) return count + 3 + (external ? 0 : e);
  count += 9 + 2 * e + n;
  if (vl) count += 3 + e;
  count += is(row[3], "Equation") ? 1 + s : s;
  count += s * n + s * (4 + e);
  if (vl) count += 6 + n;
  count += c.saltComps;
  count += is(row[6], "YES") ? c.reactionCalls + c.dissociating + n : n;
  return count;
}

using Columns = std::vector<std::pair<const char*, std::vector<const char*>>>;

// Every option of the count formula, in its order; the two balances share
// a text (each adds its own equations whatever the rest says), and
// "Solid-Only" stands for every valid phase text that no test names
// ("Vapor-Liquid-Liquid" takes the same branches).
const Columns& AllColumns() {
  static const Columns columns = {
      {"MATERIALBALANCE+ENERGYBALANCE", {"Yes", "no"}},
      {"ENTROPYCALCULATION", {"Yes", "no"}},
      {"VALIDPHASES", {"Vapor-Liquid", "liquid-only", "Vapor-Only", "vapor-only", "Solid-Only"}},
      {"FLASHBASIS", {"Equation", "SmoothEquation"}},
      {"EFFTYPE", {"Vaporization", "murphree"}},
      {"APPROXSOLIDDEN", {"Yes", "No"}},
      {"TCRXNS", {"Yes", "No"}},
  };
  return columns;
}

// The same with one text for the options that only choose among calls or
// keys of the same count (EFFTYPE, APPROXSOLIDDEN) and the balances: a
// cheaper table for the simpler chemistries.
const Columns& PhaseColumns() {
  static const Columns columns = [] {
    Columns c = AllColumns();
    for (std::size_t k : {0u, 4u, 5u}) c[k].second.resize(1);
    return c;
  }();
  return columns;
}

template <class Flash>
void EveryRow(const CountCase& c, const Columns& columns) {
  constexpr bool kExternal = qz::detail::OwnsExternals<Flash>::value;
  Driven<Flash> d(c.components, c.chemistry);
  ASSERT_GE(d.Assign(), 0);
  std::vector<std::size_t> at(columns.size(), 0);
  for (bool more = true; more;) {
    std::vector<const char*> row;
    std::string trace = std::string(c.chemistry) + " n " + std::to_string(c.components.size());
    for (std::size_t k = 0; k < columns.size(); ++k) {
      row.push_back(columns[k].second[at[k]]);
      for (const std::string& option : {std::string(columns[k].first)}) {
        const auto plus = option.find('+');
        ASSERT_TRUE(d.Option(option.substr(0, plus).c_str(), row.back())) << option;
        if (plus != std::string::npos) {
          ASSERT_TRUE(d.Option(option.substr(plus + 1).c_str(), row.back())) << option;
        }
      }
      trace += std::string(", ") + columns[k].first + " " + row.back();
    }
    const zebexp::ConsistencyReport report = zebexp::CheckConsistency(d.flash());
    EXPECT_TRUE(report.ok()) << trace << "\n" << report.Text();
    EXPECT_EQ(d.flash().m_ownEquationCount, Expected(kExternal, row, c)) << trace;
    more = false;
    for (std::size_t k = 0; k < columns.size() && !more; ++k) {
      if (++at[k] < columns[k].second.size())
        more = true;
      else
        at[k] = 0;
    }
  }
}

TEST_F(Eflash, EveryOptionRowIsConsistentAndCountsAsTheBlockTableSays) {
  zebexp::CallLog::Get().SetEnabled(false);  // many runs, no call read
  // The flash on the salt chemistry over every row; the rest over the
  // phase, basis, entropy and reaction rows (the external-variable form
  // takes the same walk, its own differing with the entropy and phases).
  const CountCase salt = {"SALT", {"B", "D"}, 1, 1, 0, 1};
  EveryRow<QZ_PROPS_EFLASH>(salt, AllColumns());
  EveryRow<QZ_PROPS_EFLASH_EXT>(salt, PhaseColumns());
  const std::vector<CountCase> cases = {
      {"EQUIL", {}, 0, 0, 0, 0},
      {"EQUIL", {"A", "B"}, 0, 1, 0, 0},
      {"SALT", {}, 0, 0, 0, 0},
      {"SALT", {"A", "B", "C", "D", "E"}, 1, 1, 1, 1},
  };
  // (The salt chemistry's whole list adds its local dissociation reaction.)
  for (const CountCase& c : cases) {
    EveryRow<QZ_PROPS_EFLASH>(c, PhaseColumns());
    EveryRow<QZ_PROPS_EFLASH_EXT>(c, PhaseColumns());
  }
  zebexp::CallLog::Get().SetEnabled(true);
}

// --- registrations at the edges -----------------------------------------------------------

// The registrations of a flash on a chemistry with the user's options, both
// views agreeing; a chemistry member changed first where `chemistry` says.
template <class Flash>
Lines RegisteredWith(const char* chemistry, const std::vector<const char*>& components,
                     const std::vector<std::pair<const char*, const char*>>& options,
                     void (*change)(QZ_CHEMISTRY&) = nullptr) {
  Driven<Flash> d(components, chemistry);
  if (change != nullptr) change(d.chemistry(chemistry));
  for (const auto& [name, text] : options) EXPECT_TRUE(d.Option(name, text)) << name;
  EXPECT_GE(d.Assign(), 0);
  Lines lines = Registrations(d.flash(), d.top());
  EXPECT_TRUE(Clean(lines)) << lines.back();
  return lines;
}

// The registrations whose name starts with `name` followed by '[' or ' '.
Lines Named(const Lines& lines, const std::string& name) {
  Lines named;
  for (const std::string& l : lines)
    if (l.rfind(name + " ", 0) == 0 || l.rfind(name + "[", 0) == 0) named.push_back(l);
  return named;
}

std::string Key(const std::string& line) {
  const auto at = line.find(" key ");
  return at == std::string::npos ? "" : line.substr(at + 5, line.find(' ', at + 5) - at - 5);
}

TEST_F(Eflash, OnlyTheVapourWithEntropy) {
  const std::vector<std::pair<const char*, const char*>> options = {{"VALIDPHASES", "vapor-only"},
                                                                    {"ENTROPYCALCULATION", "Yes"}};
  const Lines own = RegisteredWith<QZ_PROPS_EFLASH>("EQUIL", {"A", "B"}, options);
  EXPECT_EQ(Names(own), (Lines{"True_Fix", "Rig_enth_mol_vap[1]", "Rig_entr_mol_vap[1]",
                               "Rig_dens_mol_vap[1]", "Rig_molweight[1]"}));
  EXPECT_EQ(Key(own[1]) + " " + Key(own[2]) + " " + Key(own[3]) + " " + Key(own[4]),
            "127579768 127579000 127579128 127581176");
  // No vapour entropy on the external-variable form, keys of its own.
  const Lines held = RegisteredWith<QZ_PROPS_EFLASH_EXT>("EQUIL", {"A", "B"}, options);
  EXPECT_EQ(Names(held),
            (Lines{"True_Fix", "Rig_enth_mol_vap[1]", "Rig_dens_mol_vap[1]", "Rig_molweight[1]"}));
  EXPECT_EQ(Key(held[1]) + " " + Key(held[2]) + " " + Key(held[3]),
            "127563384 127563896 127563832");
  // Both phases: the entropy call under its own key, output SV.
  const Lines both =
      RegisteredWith<QZ_PROPS_EFLASH_EXT>("EQUIL", {"A", "B"}, {{"ENTROPYCALCULATION", "Yes"}});
  ASSERT_EQ(Named(both, "Rig_entr_mol_vap").size(), 1u);
  EXPECT_EQ(Key(Named(both, "Rig_entr_mol_vap")[0]), "127564344");
}

TEST_F(Eflash, NumberedStatementsAndKeysOfEachForm) {
  struct Row {
    bool external;
    std::vector<std::pair<const char*, const char*>> options;
    std::vector<std::string> present;  // line prefixes, each present
    std::vector<std::string> absent;   // names, none registered
  };
  const std::vector<Row> rows = {
      {false,
       {},
       {"QZ_Eqn35 (group 5): residual: -1.0 + ZFACTOR", "QZ_Eqn36[1] (group 5)"},
       {"QZ_Eqn34", "Salt_Factor", "Vapor_Factor"}},
      {true,
       {},
       {"QZ_Eqn34 (group 5): residual: -1.0 + FLASH.ZFACTOR", "QZ_Eqn35[1] (group 5)"},
       {"QZ_Eqn36", "QZ_Eqn63", "Salt_Factor"}},
      {false,
       {{"TCRXNS", "No"}},
       {"QZ_Eqn63 (group 5): GEN(\"B\") = 0"},
       {"Extent", "SaltEquilibrium"}},
      {true, {{"TCRXNS", "no"}}, {"QZ_Eqn62 (group 5): GEN(\"B\") = 0"}, {"QZ_Eqn63", "Extent"}},
      {false,
       {{"FLASHBASIS", "SmoothEquation"}},
       {"Salt_Factor (group 5)", "Vapor_Factor", "Liquid_Factor"},
       {"QZ_Eqn35", "QZ_Eqn36", "LFactorEq", "VFactorEq"}},
      {false,
       {{"VALIDPHASES", "Liquid-Only"}},
       {"True_mole (group 4): TF = LF + sigma(SF(1))"},
       {"Flash", "VLE", "Rig_enth_mol_vap", "Required_VF"}},
      {false,
       {{"VALIDPHASES", "Solid-Only"}},
       {"Mole_liq_salt", "Salt_comp_one", "SaltEquilibrium"},
       {"True_mole", "Flash", "VLE"}},
      {false,
       {{"MATERIALBALANCE", "yes"}, {"ENERGYBALANCE", "YES"}},
       {"Material_Bal (group 1)", "Component_Bal (group 1)", "Energy_Bal (group 2)"},
       {}},
      {false, {{"EFFTYPE", "murphree"}}, {"VLE_Murphree[1_1] (group 5)"}, {"VLE"}},
  };
  for (const Row& row : rows) {
    const Lines lines = row.external
                            ? RegisteredWith<QZ_PROPS_EFLASH_EXT>("SALT", {"B", "D"}, row.options)
                            : RegisteredWith<QZ_PROPS_EFLASH>("SALT", {"B", "D"}, row.options);
    for (const std::string& prefix : row.present)
      EXPECT_TRUE(HasPrefix(lines, prefix)) << prefix << (row.external ? " (external)" : "");
    for (const std::string& name : row.absent)
      EXPECT_TRUE(Named(lines, name).empty()) << name << (row.external ? " (external)" : "");
  }
  // Keys: the salt densities by APPROXSOLIDDEN, the equilibria and the
  // Murphree call of each form.
  struct Keys {
    bool external;
    const char* option;
    const char* text;
    const char* name;
    const char* key;
  };
  for (const Keys& k : std::vector<Keys>{
           {false, "APPROXSOLIDDEN", "Yes", "Rig_dens_mol_salt", "127582904"},
           {false, "APPROXSOLIDDEN", "no", "Rig_dens_mol_salt", "127584568"},
           {true, "APPROXSOLIDDEN", "Yes", "Rig_dens_mol_salt", "127564536"},
           {true, "APPROXSOLIDDEN", "No", "Rig_dens_mol_salt", "127565048"},
           {false, "EFFTYPE", "Murphree", "VLE_Murphree", "126330816"},
           {true, "EFFTYPE", "Murphree", "VLE_Murphree", "127567160"},
           {false, "TCRXNS", "Yes", "SaltEquilibrium", "128769976"},
           {true, "TCRXNS", "Yes", "SaltEquilibrium", "127567928"},
       }) {
    const Lines lines =
        k.external ? RegisteredWith<QZ_PROPS_EFLASH_EXT>("SALT", {"B", "D"}, {{k.option, k.text}})
                   : RegisteredWith<QZ_PROPS_EFLASH>("SALT", {"B", "D"}, {{k.option, k.text}});
    const Lines named = Named(lines, k.name);
    ASSERT_FALSE(named.empty()) << k.name;
    EXPECT_EQ(Key(named[0]), k.key) << k.name << " " << k.option << " " << k.text;
  }
  for (bool external : {false, true}) {
    const Lines lines = external ? RegisteredWith<QZ_PROPS_EFLASH_EXT>("EQUIL", {"A", "B"}, {})
                                 : RegisteredWith<QZ_PROPS_EFLASH>("EQUIL", {"A", "B"}, {});
    ASSERT_EQ(Named(lines, "Equilibrium").size(), 1u);
    EXPECT_EQ(Key(Named(lines, "Equilibrium")[0]), external ? "127567864" : "128769400");
  }
}

// A reaction switched off, or the whole chemistry: its extent is fixed at
// 0 instead of the equilibrium call.
TEST_F(Eflash, AReactionOffHasNoEquilibrium) {
  for (auto change : {+[](QZ_CHEMISTRY& c) { SetText(*c.RXN_STATUS.FindElement(1), "Off"); },
                      +[](QZ_CHEMISTRY& c) { SetText(c.STATUS, "off"); }}) {
    const Lines lines = RegisteredWith<QZ_PROPS_EFLASH>("EQUIL", {"A", "B"}, {}, change);
    EXPECT_TRUE(Named(lines, "Equilibrium").empty());
    EXPECT_EQ(Named(lines, "Equilibrium_off"), (Lines{"Equilibrium_off (group 5): EXT(1) = 0"}));
  }
}

// A salt component whose CSALT names no local salt reaction has no SF
// element: its "True_comp_salt" is skipped in both views alike.
TEST_F(Eflash, ASaltOfNoLocalReactionHasNoTrueComposition) {
  const Lines lines = RegisteredWith<QZ_PROPS_EFLASH>("STRAY", {"A", "B", "C"}, {});
  EXPECT_TRUE(Named(lines, "True_comp_salt").empty());
  EXPECT_EQ(Named(lines, "True_comp").size(), 2u);
}

// --- tokens and arguments ------------------------------------------------------------------

// Whether `object` is a member of `container`, or of one of its members.
bool OwnedBy(const QZ_Type* object, const QZ_Container& container) {
  for (const QZ_Type* o = object; o != nullptr; o = o->Owner())
    if (o == &container) return true;
  return false;
}

// The tokens of the first equation of that name, operands named from the
// flash's top, the chemistry's as CHEM.NAME.
template <class Flash>
std::string TokensOf(Driven<Flash>& d, const char* chemistry, const char* name) {
  const zebexp::Names own(&d.top(), zebexp::Names::Unnamed::ByAddress);
  const zebexp::Names chem(&d.chemistry(chemistry), zebexp::Names::Unnamed::ByAddress);
  return flash_test::Tokens(d.flash(), name, [&](const QZ_VarParam* v) {
    const std::string named = own.Of(v);  // an element outside: its address
    return OwnedBy(v, d.chemistry(chemistry)) || named.rfind("<", 0) == 0 ? "CHEM." + chem.Of(v)
                                                                          : named;
  });
}

template <class Flash>
std::string TokensIn(const char* chemistry, const std::vector<const char*>& components,
                     const std::vector<std::pair<const char*, const char*>>& options,
                     const char* name) {
  Driven<Flash> d(components, chemistry);
  for (const auto& [option, text] : options) EXPECT_TRUE(d.Option(option, text)) << option;
  EXPECT_GE(d.Assign(), 0);
  EXPECT_TRUE(Clean(Registrations(d.flash(), d.top())));
  return TokensOf(d, chemistry, name);
}

TEST_F(Eflash, TokenSequences) {
  EXPECT_EQ(TokensIn<QZ_PROPS_EFLASH>("SALT", {"B", "D"}, {{"FLASHBASIS", "SmoothEquation"}},
                                      "Salt_Factor"),
            "20 SFACTOR(1) 21 real(0.5) 19 20 SFACTOR(1) SF(1) 35 19 40 20 SFACTOR(1) SF(1) 40 "
            "CHEM.STOL");
  EXPECT_EQ(TokensIn<QZ_PROPS_EFLASH>("SALT2", {"A", "B", "C", "D", "E"}, {}, "Liq_salt_comp"),
            "15 21 CHEM.ESCALE 20 20 21 LSF XS(\"A\") 21 LF X(\"A\") 44 21 SF(1) W(1,\"A\") 21 "
            "SF(2) W(2,\"A\") 0");
  // No salt reaction: the sum is its operator and the end.
  EXPECT_EQ(TokensIn<QZ_PROPS_EFLASH>("EQUIL", {"A", "B"}, {}, "True_enth"),
            "20 21 TF HT 19 19 21 VF HV 21 LF HL 44 0");
  EXPECT_EQ(TokensIn<QZ_PROPS_EFLASH>("TWO", {"A", "B", "C"}, {}, "Extent"),
            "20 GEN(\"A\") 44 21 CHEM.STOIC(1,\"A\") EXT(1) 21 CHEM.STOIC(2,\"A\") EXT(2) 0");
  EXPECT_EQ(TokensIn<QZ_PROPS_EFLASH>("EQUIL", {"A", "B"}, {}, "Rig_dens_mas_liq_salt"),
            "20 22 21 real(0.05) RHOMLS MWLS 21 real(0.05) RHOLS");
  // The external-variable form: the holder's objects where its references
  // reach them.
  EXPECT_EQ(TokensIn<QZ_PROPS_EFLASH_EXT>("SALT", {"B", "D"}, {}, "Liq_salt_comp"),
            "15 21 CHEM.ESCALE 20 20 21 LSF XS(\"B\") 21 FLASH.LF FLASH.X(\"B\") 44 21 "
            "FLASH.SF(1) FLASH.W(1,\"B\") 0");
  EXPECT_EQ(TokensIn<QZ_PROPS_EFLASH_EXT>("EQUIL", {"A", "B"}, {{"MATERIALBALANCE", "Yes"}},
                                          "Material_Bal"),
            "19 FLASH.FF 20 44 GEN(\"A\") GEN(\"B\") 0 FLASH.TF");
}

// The shapes of a call's arguments as the walk passes them: "v" a variable
// or parameter, "c" a constant, "[n]" an array of n elements.
class Shapes : public flash_test::ArgumentSink {
 public:
  std::string text;
  void Argument() override { text += " [0]"; }
  void SetDimensionSize(int size) override {
    text.resize(text.size() - 2);
    text += std::to_string(size) + "]";
  }
  void Element(QZ_VarParam&) override {}
  void Argument(QZ_VarParam&) override { text += " v"; }
  void Argument(double) override { text += " c"; }
  void Argument(QZ_IntegerSetIter&) override { text += " i"; }
  void Argument(int) override { text += " c"; }
  void Argument(QZ_StringSetIter&) override { text += " s"; }
  void Argument(const char*) override { text += " t"; }
};

class CallShapes : public qz::EquationSink {
 public:
  CallShapes(QZ_ModelType& model, int& counter) : EquationSink(model, 0, counter) {}
  void Equation(const char*, int, const qz::expr::Expr&) override {}
  void CloseBranch() override {}
  void Condition(int, const char*, int, const qz::expr::Expr&) override {}
  void ProcedureCall(const qz::ProcedureRequest& request) override {
    Shapes shapes;
    request.Arguments()(shapes);
    calls.push_back(request.Name() + shapes.text);
  }
  Lines calls;
};

// The component types run over the chemistry's five names, every other
// array over the flash's three.
TEST_F(Eflash, TheComponentTypesRunOverTheChemistrysList) {
  Driven<QZ_PROPS_EFLASH> d({"B", "C", "E"}, "SALT");
  ASSERT_GE(d.Assign(), 0);
  ASSERT_TRUE(d.Option("APPROXSOLIDDEN", "Yes"));
  int counter = 0;
  CallShapes sink(d.flash(), counter);
  qz::EquationWalk walk(sink);
  d.flash().Equations(walk);
  EXPECT_EQ(Named(sink.calls, "Rig_MW_liq_salt"), (Lines{"Rig_MW_liq_salt [3] v"}));
  EXPECT_EQ(Named(sink.calls, "VLE"), (Lines{"VLE [3] [3] [3] c v v v [3]"}));
  // Reaction 2 (E -> B + 2 C) is local and dissociating; no equilibrium
  // call. On the salt chemistry with D the salt reaction is local too.
  Driven<QZ_PROPS_EFLASH> salt({"B", "C", "D"}, "SALT");
  ASSERT_GE(salt.Assign(), 0);
  CallShapes shapes(salt.flash(), counter);
  qz::EquationWalk saltWalk(shapes);
  salt.flash().Equations(saltWalk);
  EXPECT_EQ(Named(shapes.calls, "SaltEquilibrium"), (Lines{"SaltEquilibrium v v [3] [5] [3] v v"}));
  EXPECT_EQ(Named(shapes.calls, "Rig_enth_mol_salt"), (Lines{"Rig_enth_mol_salt v v [3] v"}));
  EXPECT_EQ(Named(shapes.calls, "QZ_Eqn36"), (Lines{"QZ_Eqn36 v v v"}));
  Driven<QZ_PROPS_EFLASH> equil({"A", "B"}, "EQUIL");
  ASSERT_GE(equil.Assign(), 0);
  CallShapes eq(equil.flash(), counter);
  qz::EquationWalk equilWalk(eq);
  equil.flash().Equations(equilWalk);
  EXPECT_EQ(Named(eq.calls, "Equilibrium"), (Lines{"Equilibrium v v [2] [2] [2] v"}));
}

// An allocation failing anywhere in a pattern run leaves no call without
// its adapter, on either form.
TEST_F(Eflash, PatternRunsUnderAllocationFailures) {
  Driven<QZ_PROPS_EFLASH> d({"B", "D"}, "SALT");
  ASSERT_GE(d.Assign(), 0);
  QZ_ModelType::m_stLastGroup = 0;
  ASSERT_GE(d.flash().SetUpEquations(), 0);
  EXPECT_GT(flash_test::PatternRunsUnderEachAllocationFailure(d.flash()), 0);
  Driven<QZ_PROPS_EFLASH_EXT> e({"B", "D"}, "SALT");
  ASSERT_GE(e.Assign(), 0);
  ASSERT_GE(e.flash().SetUpEquations(), 0);
  EXPECT_GT(flash_test::PatternRunsUnderEachAllocationFailure(e.flash()), 0);
}

}  // namespace
}  // namespace eflash_test
