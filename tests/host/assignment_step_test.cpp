// The problem's assignment step: passes repeated until nothing changes (a
// part that appears in the first pass gets its holder's option in the
// second; a model that changes a value in every pass fails the step, naming
// it), component lists handed down to contained objects unless the user
// gave them their own, and the user's settings before and after the step
// (values by path, component lists, named lists and their options, global
// parameters), taken up by the step run again.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "catalog/container_types.h"
#include "common/generic_problem.h"
#include "common/host_balance.h"
#include "common/host_view.h"
#include "frame/assignments.h"
#include "frame/container_ops.h"
#include "quorlith/generic.h"
#include "zebexp/alloc.h"
#include "zebexp/assignment_log.h"
#include "zebexp/problem.h"
#include "zebexp/render.h"
#include "zebexp/simulation.h"
#include "zebexp/testing.h"
#include "zebexp/vars.h"

extern "C" QZ_ModelType* WORKSTREAMFactory();

namespace assignment_step_test {

// clang-format off
// A part whose option its holder sets; LEVEL is its own.
#define QZ_BODY_STEPPART(ROW)                           \
  ROW(MEMBER, OPT,   QZ_STRINGPARAMETER,  0, nullptr)   \
  ROW(MEMBER, LEVEL, QZ_INTEGERPARAMETER, 0, nullptr)   \
  ROW(ASSIGNMENTS)
// An array of parts over its index set, and the hooks that fill it.
#define STEP_PARTS_ROWS(ROW)                                 \
  ROW(DECLARE, qz::Array_I<QZ_STEPPART> PARTS;)              \
  ROW(MEMBER, QZ_PARTS_SET1, QZ_INTEGERSET, 0, nullptr)      \
  ROW(REGISTER, PARTS, 0, nullptr)                           \
  ROW(DIMENSIONS)                                            \
  ROW(INDEX_SETS)                                            \
  ROW(ASSIGNMENTS)
// One part while MODE is "ON": its index set follows MODE after the
// assignments set it, so the part appears at the end of the first pass and
// its option is assigned in the second.
#define QZ_BODY_STEPHOLD(ROW)                                \
  ROW(MEMBER, MODE, QZ_STRINGPARAMETER, 0, nullptr)          \
  STEP_PARTS_ROWS(ROW)
// N counts the runs: every pass changes it.
#define QZ_BODY_STEPLOOP(ROW)                     \
  ROW(MEMBER, N, QZ_INTEGERPARAMETER, 0, nullptr) \
  ROW(ASSIGNMENTS)
// FLAG turns over in every run, and a part comes and goes with it.
#define QZ_BODY_STEPFLIP(ROW)                                \
  ROW(MEMBER, FLAG, QZ_LOGICALPARAMETER, 0, nullptr)         \
  STEP_PARTS_ROWS(ROW)
// The chemistry a holder names in its assignments.
#define QZ_BODY_STEPCHEM(ROW)                                                \
  ROW(MEMBER, CHEM, QZ_GLOBALSTRUCTUREREFNAME<QZ_CHEMISTRY>, 0, nullptr)    \
  ROW(ASSIGNMENTS)
// A sub-model with an array over its own component list.
#define QZ_BODY_LISTPART(ROW)                        \
  ROW(MEMBER, X, qz::Array_S<QZ_NOTYPE>, 0, nullptr) \
  ROW(DIMENSIONS)
// A port, a sub-model and an element of an array of sub-models, each with
// its own component list; values of every kind the user sets.
#define QZ_BODY_LISTHOLD(ROW)                                     \
  ROW(MEMBER, IN,     QZ_MAINPORT,                   4, nullptr)  \
  ROW(MEMBER, PART,   QZ_LISTPART,                   0, nullptr)  \
  ROW(DECLARE, qz::Array_I<QZ_LISTPART> ELEMS;)                   \
  ROW(MEMBER, QZ_ELEMS_SET1, QZ_INTEGERSET,          0, nullptr)  \
  ROW(REGISTER, ELEMS, 0, nullptr)                                \
  ROW(MEMBER, BASIS,  QZ_FLOWBASISVAL_MATERIALSTREAM, 0, nullptr) \
  ROW(MEMBER, SPEC,   QZ_FEEDSPECTYPE_MATERIALSTREAM, 0, nullptr) \
  ROW(MEMBER, NAME,   QZ_STRINGPARAMETER,            0, nullptr)  \
  ROW(MEMBER, COUNT,  QZ_INTEGERPARAMETER,           0, nullptr)  \
  ROW(MEMBER, RATIO,  QZ_REALPARAMETER,              0, nullptr)  \
  ROW(MEMBER, ON,     QZ_LOGICALPARAMETER,           0, nullptr)  \
  ROW(MEMBER, NAMES,  QZ_STRINGSET,                  0, nullptr)  \
  ROW(MEMBER, NUMBERS, QZ_INTEGERSET,                0, nullptr)  \
  ROW(MEMBER, SOLIDS, QZ_COMPONENTLISTNAME,          0, nullptr)  \
  ROW(MEMBER, T,      QZ_TEMPERATURE,                0, nullptr)  \
  ROW(DIMENSIONS)                                                 \
  ROW(INDEX_SETS)
// A holder whose assignments compete with its part's own and, while MODE
// is "ON", with its own unconditional one.
#define QZ_BODY_STEPRANK(ROW)                                \
  ROW(MEMBER, MODE,    QZ_STRINGPARAMETER,   0, nullptr)     \
  ROW(MEMBER, PART,    QZ_STEPPART,          0, nullptr)     \
  ROW(MEMBER, T,       QZ_TEMPERATURE,       0, nullptr)     \
  ROW(MEMBER, NUMBERS, QZ_INTEGERSET,        0, nullptr)     \
  ROW(MEMBER, SOLIDS,  QZ_COMPONENTLISTNAME, 0, nullptr)     \
  ROW(ASSIGNMENTS)
// clang-format on
QZ_CONTAINER_CLASS(MODEL, STEPPART, QZ_GENERICMODEL)
QZ_CONTAINER_DEFINE(MODEL, STEPPART, QZ_GENERICMODEL)
QZ_CONTAINER_CLASS(MODEL, STEPRANK, QZ_GENERICMODEL)
QZ_CONTAINER_DEFINE(MODEL, STEPRANK, QZ_GENERICMODEL)
QZ_CONTAINER_CLASS(MODEL, STEPHOLD, QZ_GENERICMODEL)
QZ_CONTAINER_DEFINE(MODEL, STEPHOLD, QZ_GENERICMODEL)
QZ_CONTAINER_CLASS(MODEL, STEPLOOP, QZ_GENERICMODEL)
QZ_CONTAINER_DEFINE(MODEL, STEPLOOP, QZ_GENERICMODEL)
QZ_CONTAINER_CLASS(MODEL, STEPFLIP, QZ_GENERICMODEL)
QZ_CONTAINER_DEFINE(MODEL, STEPFLIP, QZ_GENERICMODEL)
QZ_CONTAINER_CLASS(MODEL, STEPCHEM, QZ_GENERICMODEL)
QZ_CONTAINER_DEFINE(MODEL, STEPCHEM, QZ_GENERICMODEL)
QZ_CONTAINER_CLASS(MODEL, LISTPART, QZ_GENERICMODEL)
QZ_CONTAINER_DEFINE(MODEL, LISTPART, QZ_GENERICMODEL)
QZ_CONTAINER_CLASS(MODEL, LISTHOLD, QZ_GENERICMODEL)
QZ_CONTAINER_DEFINE(MODEL, LISTHOLD, QZ_GENERICMODEL)

void QZ_STEPPART::Assignments(qz::AssignmentRun& run) { run.Assign(1, LEVEL, 2); }

void QZ_STEPHOLD::Dimensions() { PARTS.SetDim(QZ_PARTS_SET1); }
void QZ_STEPHOLD::IndexSets(qz::AssignmentRun& run) {
  run.IndexSet(1, QZ_PARTS_SET1, qz::SameText(MODE.v(), "ON"));
}
void QZ_STEPHOLD::Assignments(qz::AssignmentRun& run) {
  QZ_STEPPART* part = PARTS.FindElement(1);
  run.Assign(2, part != nullptr ? &part->OPT : nullptr, "HELD");
  run.Assign(3, MODE, "ON");
}

void QZ_STEPLOOP::Assignments(qz::AssignmentRun& run) { run.Assign(1, N, N.v() + 1); }

void QZ_STEPRANK::Assignments(qz::AssignmentRun& run) {
  run.Assign(1, T, 300.0);
  if (!qz::SameText(MODE.v(), "ON")) return;
  run.Assign(2, T.VALUE(), 350.0);
  run.Assign(3, T.SPEC(), QZ_SPEC_FIXED);
  run.Assign(4, PART.LEVEL, 7);
  run.Assign(5, NUMBERS, QZ_IntSetValue("1\""));
  run.Assign(6, SOLIDS, "NC1");
}

void QZ_STEPFLIP::Dimensions() { PARTS.SetDim(QZ_PARTS_SET1); }
void QZ_STEPFLIP::IndexSets(qz::AssignmentRun& run) {
  if (run.Pass() == 1) run.IndexSet(1, QZ_PARTS_SET1, FLAG.v());
}
void QZ_STEPFLIP::Assignments(qz::AssignmentRun& run) { run.Assign(2, FLAG, !FLAG.v()); }

void QZ_STEPCHEM::Assignments(qz::AssignmentRun& run) { run.Assign(1, CHEM, "Chemistry.WATER"); }

void QZ_LISTPART::Dimensions() { X.SetDim(ComponentList.Components()); }

void QZ_LISTHOLD::Dimensions() { ELEMS.SetDim(QZ_ELEMS_SET1); }
void QZ_LISTHOLD::IndexSets(qz::AssignmentRun& run) { run.IndexSet(1, QZ_ELEMS_SET1, true); }

namespace {

using qztest::GenericFlag;
using qztest::GenericList;

class AssignmentStep : public qztest::HostBalancedTest {
 protected:
  zebexp::Problem problem{GenericFlag, GenericList};

  // The problem's one instance S, made with new.
  template <class Model>
  Model& Single() {
    auto* model = new Model;
    EXPECT_TRUE(problem.Add("S", model));
    return *model;
  }
  std::string Text(const char* path) {
    auto* v = dynamic_cast<QZ_VarParam*>(problem.Find(path));
    return v != nullptr ? zebexp::ValueText(v->CurrentValue()) : "(none)";
  }
  // A component list's components joined by commas, and an option's.
  static std::string Joined(const YWValue& set) {
    std::string out;
    for (int i = 0; i < set.SetSize(); ++i) out += (i == 0 ? "" : ",") + std::string(set.String(i));
    return out;
  }
  std::string Components(const char* path) {
    auto* model = dynamic_cast<QZ_ModelType*>(problem.Find(path));
    QZ_COMPONENTLISTNAME* list = model != nullptr ? GenericList(*model) : nullptr;
    return list != nullptr ? Joined(list->v()) : "(none)";
  }
  std::string Option(const char* path, const char* option) {
    auto* model = dynamic_cast<QZ_ModelType*>(problem.Find(path));
    QZ_COMPONENTLISTNAME* list = model != nullptr ? GenericList(*model) : nullptr;
    return list != nullptr ? Joined(list->OptionArray()(option).v()) : "(none)";
  }
};

// How many passes each step takes, and what one that does not settle names.
TEST_F(AssignmentStep, RepeatsItsPassesUntilNothingChangesAndFailsAStepThatDoesNotSettle) {
  struct Case {
    const char* what;
    QZ_ModelType* (*make)();
    int passes;
    const char* why;  // "" when it settles
  };
  const Case cases[] = {
      {"no assignments", [] { return static_cast<QZ_ModelType*>(new QZ_LISTPART); }, 1, ""},
      // The first pass fixes W and SPEED; the second changes nothing.
      {"the work stream", &WORKSTREAMFactory, 2, ""},
      {"a part that appears in the first pass",
       [] { return static_cast<QZ_ModelType*>(new QZ_STEPHOLD); }, 2, ""},
      {"a count in every run", [] { return static_cast<QZ_ModelType*>(new QZ_STEPLOOP); }, 4,
       "the assignment step did not settle in 4 passes; still changing: S.N"},
      // The part comes in odd passes and goes in even ones.
      {"a flag and a part that come and go",
       [] { return static_cast<QZ_ModelType*>(new QZ_STEPFLIP); }, 4,
       "the assignment step did not settle in 4 passes; still changing: S.FLAG, "
       "S.QZ_PARTS_SET1, an element of S.PARTS (removed)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    zebexp::Problem p(GenericFlag, GenericList);
    ASSERT_TRUE(p.Add("S", c.make()));
    std::string why;
    EXPECT_EQ(p.Build(&why), *c.why == '\0');
    EXPECT_EQ(why, c.why);
    EXPECT_EQ(p.LastStep().passes, c.passes);
    EXPECT_EQ(p.LastStep().settled, *c.why == '\0');
    // Never reported as built: the same answer again.
    EXPECT_EQ(p.Build(&why), *c.why == '\0');
    EXPECT_EQ(why, c.why);
  }
}

// The part appears after the first pass's assignments; the second pass
// finds it and gives it its option, and the third is not needed.
TEST_F(AssignmentStep, APartThatAppearsInTheFirstPassGetsItsOptionInTheSecond) {
  QZ_STEPHOLD& hold = Single<QZ_STEPHOLD>();
  std::vector<qztest::Lines> passes;
  problem.OnPass([&](int pass) {
    EXPECT_EQ(pass, static_cast<int>(passes.size()) + 1);
    passes.push_back(qztest::Assigned(hold));
    zebexp::AssignmentLog::Get().Clear();
  });
  zebexp::AssignmentLog::Get().Clear();
  std::string why;
  ASSERT_TRUE(problem.RunAssignmentStep(&why)) << why;
  const std::vector<qztest::Lines> expected = {
      {"1 QZ_PARTS_SET1 pass 0 := set {}", "3 MODE := text \"ON\"",
       "1 QZ_PARTS_SET1 pass 1 := set {1}", "1 PARTS(1).LEVEL := integer 2"},
      {"1 QZ_PARTS_SET1 pass 0 := set {1}", "2 PARTS(1).OPT := text \"HELD\"",
       "3 MODE := text \"ON\"", "1 QZ_PARTS_SET1 pass 1 := set {1}",
       "1 PARTS(1).LEVEL := integer 2"},
  };
  EXPECT_EQ(passes, expected);
  EXPECT_EQ(problem.LastStep().Text(), "settled in 2 passes");
  EXPECT_EQ(Text("S.PARTS(1).OPT"), "text \"HELD\"");
  EXPECT_FALSE(problem.IsBuilt());
  ASSERT_TRUE(problem.Build(&why)) << why;
  EXPECT_EQ(problem.LastStep().passes, 2);  // the step stood: Build did not run it again
}

// A holder names the structure its reference is to follow: the next pass
// binds the reference to it before the holder runs again.
TEST_F(AssignmentStep, AStructureAHolderNamesIsBoundBeforeItsNextPass) {
  QZ_CHEMISTRY water(true, nullptr);  // outlives the problem's simulation
  zebexp::Problem p(GenericFlag, GenericList);
  ASSERT_TRUE(p.GetSimulation().AddGlobalStructure("Chemistry.WATER", &water));
  auto* holder = new QZ_STEPCHEM;
  ASSERT_TRUE(p.Add("S", holder));
  std::string why;
  ASSERT_TRUE(p.RunAssignmentStep(&why)) << why;
  EXPECT_EQ(holder->CHEM.Dereference(), &water);
  EXPECT_EQ(p.LastStep().Text(), "settled in 2 passes");
}

// The user's values by path, as text or as values: each kind takes what it
// can hold and refuses the rest, nothing changed.
TEST_F(AssignmentStep, TheUsersValuesByPathTakeWhatTheirKindHolds) {
  Single<QZ_LISTHOLD>();
  struct Case {
    const char* path;
    const char* text;
    const char* value;  // what the target then reads
    const char* why;    // "" when taken
  };
  const Case cases[] = {
      {"S.BASIS", "mass", "text \"mass\"", ""},  // an option, without regard to case
      {"S.BASIS", "Weight", "text \"mass\"",
       "\"Weight\" is not one of the values S.BASIS takes: \"Mass\", \"Mole\", \"StdVol\", "
       "\"Volume\""},
      {"S.SPEC", " ", "text \" \"", ""},
      {"S.NAME", "any text, with blanks", "text \"any text, with blanks\"", ""},
      {"S.COUNT", "-12", "integer -12", ""},
      {"S.COUNT", "2.5", "integer -12", "\"2.5\" is no whole number of the int range (S.COUNT)"},
      {"S.COUNT", "3e9", "integer -12", "\"3e9\" is no whole number of the int range (S.COUNT)"},
      {"S.RATIO", "1.5e-3", "real 0.0015", ""},
      {"S.RATIO", "0x10", "real 0.0015", "\"0x10\" is no finite decimal number (S.RATIO)"},
      {"S.RATIO", "inf", "real 0.0015", "\"inf\" is no finite decimal number (S.RATIO)"},
      {"S.ON", "TRUE", "logical true", ""},
      {"S.ON", "yes", "logical true", "\"yes\" is no logical (true or false) (S.ON)"},
      {"S.NAMES", "B,A,B", "set {\"B\", \"A\"}", ""},
      {"S.NAMES", "", "set {}", ""},
      {"S.NUMBERS", "3,1", "set {3, 1}", ""},
      {"S.NUMBERS", "3,x", "set {3, 1}", "\"3,x\" is no list of whole numbers (S.NUMBERS)"},
      {"S.T", "25", "real 25.0", ""},
      {"S.NOSUCH", "1", "(none)", "no parameter, option, set or variable S.NOSUCH"},
      {"S.IN", "1", "(none)", "S.IN is no parameter, option, set or variable"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.path) + " " + c.text);
    std::string why;
    EXPECT_EQ(problem.Set(c.path, c.text, &why), *c.why == '\0');
    EXPECT_EQ(why, c.why);
    EXPECT_EQ(Text(c.path), c.value);
  }
  // Values given as such: the same checks.
  std::string why;
  EXPECT_TRUE(problem.Set("S.COUNT", YWValue(7.0), &why)) << why;
  EXPECT_EQ(Text("S.COUNT"), "integer 7");
  EXPECT_FALSE(problem.Set("S.RATIO", YWValue("2"), &why));
  EXPECT_EQ(why, "S.RATIO takes a finite number");
  EXPECT_FALSE(problem.Set("S.NUMBERS", QZ_StrSetValue("A\""), &why));
  EXPECT_EQ(why, "S.NUMBERS takes a set of integers");

  // A component list member takes a named list by name, with its options.
  ASSERT_TRUE(problem.DefineList("NC1", {"COAL", "ASH"}, &why)) << why;
  ASSERT_TRUE(problem.SetListOption("NC1", "PSD", {"1"}, &why)) << why;
  ASSERT_TRUE(problem.Set("S.SOLIDS", "nc1", &why)) << why;
  const auto& solids = static_cast<QZ_LISTHOLD*>(problem.Instance(0))->SOLIDS;
  EXPECT_EQ(Joined(solids.v()), "COAL,ASH");
  EXPECT_EQ(Joined(solids.OptionArray()("PSD").v()), "1");
  EXPECT_FALSE(problem.DefineList("", {"A"}, &why));
  EXPECT_EQ(why, "a named list needs a name");
}

// A holder's assignment to its part beats the part's own, made later in
// every pass; at equal precedence the later wins. A run that no longer makes
// an assignment withdraws it: the target falls back to the next that
// stands (T to 1, not its default), else to its default; a set loses its
// members and a component list its name and components. The user's value
// stands against all of them.
TEST_F(AssignmentStep, PrecedenceByContainmentAndWithdrawalOfWhatARunNoLongerMakes) {
  QZ_STEPRANK& s = Single<QZ_STEPRANK>();
  ASSERT_TRUE(problem.DefineList("NC1", {"COAL"}));
  ASSERT_TRUE(problem.Set("S.MODE", "ON"));
  std::string why;
  ASSERT_TRUE(problem.RunAssignmentStep(&why)) << why;
  EXPECT_EQ(Text("S.T"), "real 350.0");
  EXPECT_EQ(s.T.CurrentSpec(), QZ_SPEC_FIXED);
  EXPECT_EQ(Text("S.PART.LEVEL"), "integer 7");
  EXPECT_EQ(Text("S.NUMBERS"), "set {1}");
  EXPECT_STREQ(s.SOLIDS.ListName(), "NC1");
  EXPECT_EQ(s.SOLIDS.ComponentCount(), 1);
  int beaten = 0;
  for (const zebexp::AssignmentRecord& r : zebexp::AssignmentLog::Get().Records())
    if (r.holder == &s.PART.LEVEL) {
      EXPECT_EQ(r.beaten, r.k == 1) << r.k;
      EXPECT_EQ(r.source, r.k == 1 ? static_cast<const QZ_Type*>(&s.PART) : &s) << r.k;
      beaten += r.beaten ? 1 : 0;
    }
  EXPECT_EQ(beaten, problem.LastStep().passes);
  const std::vector<zebexp::StandingAssignment> standing =
      zebexp::StandingAssignments(s.PART.LEVEL, zebexp::Attribute::kValue);
  ASSERT_EQ(standing.size(), 2u);
  EXPECT_EQ(standing[0].k, 4);
  EXPECT_EQ(standing[0].a, 1);
  EXPECT_EQ(standing[1].k, 1);
  EXPECT_LT(standing[1].a, standing[0].a);

  ASSERT_TRUE(problem.Set("S.MODE", "OFF"));
  ASSERT_TRUE(problem.RunAssignmentStep(&why)) << why;
  EXPECT_EQ(Text("S.T"), "real 300.0");
  EXPECT_EQ(s.T.CurrentSpec(), QZ_SPEC_FREE);
  EXPECT_EQ(Text("S.PART.LEVEL"), "integer 2");
  EXPECT_EQ(Text("S.NUMBERS"), "set {}");
  EXPECT_STREQ(s.SOLIDS.ListName(), "");
  EXPECT_EQ(s.SOLIDS.ComponentCount(), 0);
  EXPECT_EQ(zebexp::StandingAssignments(s.T, zebexp::Attribute::kSpec).size(), 0u);

  ASSERT_TRUE(problem.Set("S.PART.LEVEL", "9"));
  ASSERT_TRUE(problem.Set("S.NUMBERS", "3"));
  ASSERT_TRUE(problem.Set("S.MODE", "ON"));
  ASSERT_TRUE(problem.RunAssignmentStep(&why)) << why;
  ASSERT_TRUE(problem.Set("S.MODE", "OFF"));
  ASSERT_TRUE(problem.RunAssignmentStep(&why)) << why;
  EXPECT_EQ(Text("S.PART.LEVEL"), "integer 9");
  EXPECT_EQ(Text("S.NUMBERS"), "set {3}");
  EXPECT_EQ(problem.LastStep().passes, 2);
}

// Contained objects take their holder's components and options at every
// step, unless the user gave them their own.
TEST_F(AssignmentStep, ContainedObjectsTakeTheirHoldersComponentListUnlessGivenTheirOwn) {
  auto& hold = Single<QZ_LISTHOLD>();
  std::string why;
  ASSERT_TRUE(problem.SetComponents("S", {"A", "B"}, &why)) << why;
  ASSERT_TRUE(problem.SetListOption("S", "PHASE", {"V", "L"}, &why)) << why;
  ASSERT_TRUE(problem.SetComponents("S.PART", {"C"}, &why)) << why;
  ASSERT_TRUE(problem.SetListOption("S.IN", "EXTRA", {"X"}, &why)) << why;
  ASSERT_TRUE(problem.Build(&why)) << why;

  struct Expected {
    const char* path;
    const char* components;
    const char* phase;
    const char* extra;
  };
  const auto check = [&](const std::vector<Expected>& rows) {
    for (const Expected& e : rows) {
      SCOPED_TRACE(e.path);
      EXPECT_EQ(Components(e.path), e.components);
      EXPECT_EQ(Option(e.path, "PHASE"), e.phase);
      EXPECT_EQ(Option(e.path, "EXTRA"), e.extra);
    }
  };
  check({{"S", "A,B", "V,L", ""},
         {"S.IN", "A,B", "V,L", "X"},  // its own option over its holder's
         {"S.PART", "C", "V,L", ""},   // its own components, its holder's options
         {"S.ELEMS(1)", "A,B", "V,L", ""}});
  EXPECT_EQ(hold.IN.Z.ElementCount(), 2);
  EXPECT_EQ(hold.PART.X.ElementCount(), 1);
  EXPECT_EQ(hold.ELEMS.FindElement(1)->X.ElementCount(), 2);

  // The holder's list changed after the build: the step hands it down again.
  ASSERT_TRUE(problem.SetComponents("S", {"A", "B", "D"}, &why)) << why;
  ASSERT_TRUE(problem.SetListOption("S", "PHASE", {"S"}, &why)) << why;
  EXPECT_TRUE(problem.Models().empty());  // dropped until built anew
  ASSERT_TRUE(problem.Reassign(&why)) << why;
  check({{"S.IN", "A,B,D", "S", "X"}, {"S.PART", "C", "S", ""}, {"S.ELEMS(1)", "A,B,D", "S", ""}});
  EXPECT_EQ(hold.IN.Z.ElementCount(), 3);
  EXPECT_NE(problem.Find("S.IN.Z(\"D\")"), nullptr);
  EXPECT_FALSE(problem.Models().empty());

  // Elements by path: an index as names write it, names without regard to
  // case; any other way of writing one names nothing.
  const QZ_Type* z = hold.IN.Z.Element(2);
  const QZ_Type* x = hold.ELEMS.FindElement(1)->X.Element(0);
  const struct {
    const char* path;
    const QZ_Type* found;
  } paths[] = {{"S.IN.Z(\"D\")", z},         {"s.in.z(\"d\")", z},
               {"S.ELEMS(1).X(\"A\")", x},   {"S.ELEMS(1)", hold.ELEMS.FindElement(1)},
               {"S.IN.Z(\"E\")", nullptr},   {"S.IN.Z(D)", nullptr},
               {"S.IN.Z(\"D\").T", nullptr}, {"S.ELEMS(01)", nullptr},
               {"S.ELEMS( 1)", nullptr},     {"S.ELEMS(2)", nullptr},
               {"S.ELEMS(\"1\")", nullptr},  {"S.IN(\"D\")", nullptr}};
  for (const auto& p : paths) EXPECT_EQ(problem.Find(p.path), p.found) << p.path;

  // Refusals.
  EXPECT_FALSE(problem.SetComponents("S.T", {"A"}, &why));
  EXPECT_EQ(why, "no model, port or structure S.T");
  EXPECT_FALSE(problem.SetListOption("NOSUCH", "PHASE", {"V"}, &why));
  EXPECT_EQ(why, "no named list NOSUCH, and no model, port or structure NOSUCH");
  zebexp::Problem without(GenericFlag);  // no way to the lists
  ASSERT_TRUE(without.Add("W", WORKSTREAMFactory()));
  EXPECT_FALSE(without.SetComponents("W", {"A"}, &why));
  EXPECT_EQ(why, "W has no component list");
}

// A setting after the build, taken up by the step run again: the user's
// option beats the holder's assignment, the part goes, and comes back.
TEST_F(AssignmentStep, ASettingAfterTheBuildIsTakenUpByTheStepRunAgain) {
  QZ_STEPHOLD& hold = Single<QZ_STEPHOLD>();
  std::string why;
  ASSERT_TRUE(problem.Build(&why)) << why;
  ASSERT_EQ(hold.PARTS.ElementCount(), 1);

  ASSERT_TRUE(problem.Set("S.MODE", "OFF", &why)) << why;
  ASSERT_TRUE(problem.Reassign(&why)) << why;
  EXPECT_EQ(hold.PARTS.ElementCount(), 0);
  EXPECT_EQ(problem.LastStep().Text(), "settled in 2 passes");  // the part went in the first
  EXPECT_EQ(problem.Find("S.PARTS(1)"), nullptr);

  ASSERT_TRUE(problem.Set("S.MODE", "ON", &why)) << why;
  ASSERT_TRUE(problem.Reassign(&why)) << why;
  ASSERT_EQ(hold.PARTS.ElementCount(), 1);
  EXPECT_EQ(Text("S.PARTS(1).OPT"), "text \"HELD\"");
  EXPECT_EQ(problem.LastStep().passes, 2);
}

// Global parameters: the user's value from the binding that makes the
// global on, beating the library's default; a global that no binding
// makes fails the step, and one with a value of another kind too.
TEST_F(AssignmentStep, AGlobalTheUserSetTakesItsValueWhenABindingMakesIt) {
  auto* port = new QZ_MATERIALPORT;
  ASSERT_TRUE(problem.Add("P", port));
  std::string why;
  ASSERT_TRUE(problem.SetGlobal("T_MAX", "500", &why)) << why;
  ASSERT_TRUE(problem.Build(&why)) << why;
  EXPECT_EQ(port->T.CurrentUpper().Real(), 500.0);
  EXPECT_EQ(port->T.CurrentLower().Real(), -253.15);                    // the library's default
  ASSERT_TRUE(problem.SetGlobal("T_MIN", YWValue(-100), &why)) << why;  // exists: at once
  ASSERT_TRUE(problem.Reassign(&why)) << why;
  EXPECT_EQ(port->T.CurrentLower().Real(), -100.0);
  EXPECT_FALSE(problem.SetGlobal("NOSUCH", "1", &why));
  EXPECT_EQ(why, "no global parameter NOSUCH: no instance links it");
  EXPECT_FALSE(problem.SetGlobal("T_MIN", "cold", &why));
  EXPECT_EQ(why, "\"cold\" is no finite decimal number (global T_MIN)");

  struct Case {
    const char* name;
    const char* text;
    const char* why;
  };
  const Case cases[] = {
      {"NOSUCH", "1", "no global parameter NOSUCH: no instance links it"},
      {"T_MAX", "hot", "\"hot\" is no finite decimal number (global T_MAX)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    zebexp::Problem p(GenericFlag, GenericList);
    ASSERT_TRUE(p.Add("P", new QZ_MATERIALPORT));
    ASSERT_TRUE(p.SetGlobal(c.name, c.text, &why)) << why;  // made by no binding yet
    EXPECT_FALSE(p.Build(&why));
    EXPECT_EQ(why, c.why);
  }
}

// The step with the host failing at its 1st, 2nd, ... allocation, and
// again at its 1st, 2nd, ... construction, until a step gets through
// without meeting the fault: whatever the step made of it (an exception, a
// part missing), nothing is left behind once the problem goes, and the
// step run again without the fault settles with the parts in place.
TEST_F(AssignmentStep, AHostThatFailsLeavesNothingAndTheStepRunsAgain) {
  for (const bool allocation : {true, false}) {
    const auto count = [&] {
      return allocation ? zebexp::AllocationRequests() : zebexp::ConstructionCount();
    };
    const auto arm = [&](std::uint64_t n) {
      allocation ? zebexp::FailAllocationAt(n) : zebexp::FailConstructionAt(n);
    };
    for (std::uint64_t n = 1;; ++n) {
      SCOPED_TRACE(std::string(allocation ? "allocation " : "construction ") + std::to_string(n));
      const std::size_t blocks = zebexp::LiveBlocks();
      bool reached = false;
      {
        zebexp::Problem p(GenericFlag, GenericList);
        ASSERT_TRUE(p.Add("S", new QZ_STEPHOLD));
        ASSERT_TRUE(p.Add("L", new QZ_LISTHOLD));
        ASSERT_TRUE(p.SetComponents("L", {"A", "B"}));
        const std::uint64_t before = count();
        arm(n);
        try {
          p.RunAssignmentStep();
        } catch (...) {
        }
        reached = count() - before >= n;
        arm(0);
        std::string why;
        ASSERT_TRUE(p.Reassign(&why)) << why;
        EXPECT_NE(p.Find("S.PARTS(1).OPT"), nullptr);
        EXPECT_NE(p.Find("L.IN.Z(\"B\")"), nullptr);
      }
      EXPECT_EQ(zebexp::LiveBlocks(), blocks);
      if (!reached) break;
    }
  }
}

}  // namespace
}  // namespace assignment_step_test
