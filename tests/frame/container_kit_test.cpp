// The kit every container type is written with, on small test types: the
// registration order, the assignment run, and the equation walk's two views
// (run-time blocks, nesting, the base's refusal, the stored group base, list
// operators, checked look-ups, procedure calls).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalog/container_types.h"
#include "frame/container_ops.h"
#include "frame/row_probe.h"
#include "kit_fixture.h"
#include "procedures/declarations.h"
#include "references/global_structure.h"
#include "zebexp/assignment_log.h"
#include "zebexp/consistency.h"
#include "zebexp/evaluate.h"
#include "zebexp/render.h"
#include "zebexp/simulation.h"

namespace kit_test {

using namespace qz::expr;

// --- the logic comparator's block: "GT", statements 1 and 2, block 2 ----------------------

// clang-format off
#define QZ_BODY_KITCOMPARE(ROW)                     \
  ROW(MEMBER, INPUT1, QZ_NOTYPE, 0, "Input 1")      \
  ROW(MEMBER, INPUT2, QZ_NOTYPE, 0, "Input 2")      \
  ROW(MEMBER, OUTPUT_, QZ_NOTYPE, 0, "Output")      \
  ROW(EQUATIONS)
// clang-format on
QZ_CONTAINER_CLASS(MODEL, KITCOMPARE, QZ_GENERICMODEL)
QZ_CONTAINER_DEFINE(MODEL, KITCOMPARE, QZ_GENERICMODEL)

void QZ_KITCOMPARE::Equations(qz::EquationWalk& eq) {
  // clang-format off
  eq.If(2, Gt(INPUT1, INPUT2),
        [&] { eq.Equation(1, 1, -1.0 + OUTPUT_); },
        [&] { eq.Equation(2, 1, EqualsZero(OUTPUT_)); });
  // clang-format on
}

// Both branches are registered in each view, but they are alternatives: one of them holds at a
// time, so the block adds a single equation to the counts. THEN and ELSE therefore use the same
// group offset 1, which with a last group of 10 gives group 11 twice.
TEST_F(KitTest, ARunTimeBlockInBothViewsAsTheComparatorRegistersIt) {
  QZ_KITCOMPARE model;
  QZ_ModelType::m_stLastGroup = 10;
  std::size_t from = Mark();
  // clang-format off
  EXPECT_EQ(model.SetUpEquations(), 1);  // one branch's equation counts
  // In the set-up view an equation is reduced to its group limits and its non-zeros, and an
  // AddConditional closes each branch. The condition leaves no trace among these calls.
  // SetLocalEqnCount comes last, once the walk knows the total.
  EXPECT_EQ(Calls(from, {"SetGroupLimits", "AddNonZero", "AddConditional", "SetLocalEqnCount"},
                  model),
            (std::vector<std::string>{"SetGroupLimits group=11", "AddNonZero OUTPUT_",
                                      "AddConditional", "SetGroupLimits group=11",
                                      "AddNonZero OUTPUT_", "AddConditional",
                                      "SetLocalEqnCount 1"}));
  // clang-format on
  from = Mark();
  int* none = nullptr;
  // The pattern view records the condition after the THEN branch has been closed, not before it.
  // INPUT1 and INPUT2 are read by the condition alone, so their terms carry no column, while
  // OUTPUT_ has column 0 in both branches. The two equations share index 0 because they fill the
  // same place.
  EXPECT_EQ(model.JacPattern(none, none, nullptr), 1);
  // clang-format off
  EXPECT_EQ(Calls(from, {"AddEquation", "AddOp", "AddTerm", "AddConditional", "AddCondExpress",
                         "EndCondExpress"},
                  model),
            (std::vector<std::string>{
                "AddEquation QZ_Eqn1 group=11 index=0", "AddOp op=19 index=0",
                "AddTerm real=-1.000000 index=0", "AddTerm OUTPUT_ index=0 column=0",
                "AddConditional", "AddCondExpress QZ_If2 first=0 depth=1", "AddOp op=9 index=0",
                "AddTerm INPUT1 index=0", "AddTerm INPUT2 index=0", "EndCondExpress index=0",
                "AddEquation QZ_Eqn2 group=11 index=0", "AddOp op=1 index=0",
                "AddTerm OUTPUT_ index=0 column=0", "AddConditional"}));
  // Rendering puts the recorded calls back into reading order: the condition, which was registered
  // between the branches, stands at the head of the block again.
  EXPECT_EQ(zebexp::RenderModel(model),
            (std::vector<std::string>{"IF QZ_If2 (depth 1): INPUT1 > INPUT2",
                                      "  THEN QZ_Eqn1 (group 11): residual: -1.0 + OUTPUT_",
                                      "  ELSE QZ_Eqn2 (group 11): OUTPUT_ = 0",
                                      "END QZ_If2"}));
  // clang-format on

  // The host chooses the branch by the condition at the current values.
  model.OUTPUT_.SetCurrentValue(1.0);
  // With OUTPUT_ at 1.0, an INPUT1 of 2.0 makes 2 > 1 true and selects QZ_Eqn1, whose residual is
  // -1.0 + 1.0 = 0. An INPUT1 of 0.0 selects QZ_Eqn2, whose residual is 1.0 - 0 = 1.
  for (double input1 : {2.0, 0.0}) {
    model.INPUT1.SetCurrentValue(input1);
    model.INPUT2.SetCurrentValue(1.0);
    const auto active = zebexp::ActiveEquations(model);
    ASSERT_EQ(active.size(), 1u);
    EXPECT_STREQ(active[0]->Name(), input1 > 1.0 ? "QZ_Eqn1" : "QZ_Eqn2");
    EXPECT_EQ(zebexp::Evaluate(*active[0]).value, input1 > 1.0 ? 0.0 : 1.0);
  }
  // The consistency check compares the two views, so a change to the order or count of one walk
  // that the other does not follow shows here.
  EXPECT_TRUE(zebexp::CheckConsistency(model).ok());
}

// --- nesting: a block in the ELSE branch of a block in the THEN branch of a third ----------

// clang-format off
#define QZ_BODY_KITNESTED(ROW)                  \
  ROW(MEMBER, A, QZ_NOTYPE, 0, nullptr)         \
  ROW(MEMBER, B, QZ_NOTYPE, 0, nullptr)         \
  ROW(MEMBER, C, QZ_NOTYPE, 0, nullptr)         \
  ROW(MEMBER, X, QZ_NOTYPE, 0, nullptr)         \
  ROW(EQUATIONS)
// clang-format on
QZ_CONTAINER_CLASS(MODEL, KITNESTED, QZ_GENERICMODEL)
QZ_CONTAINER_DEFINE(MODEL, KITNESTED, QZ_GENERICMODEL)

void QZ_KITNESTED::Equations(qz::EquationWalk& eq) {
  // The first argument is the statement number that names the equation (QZ_Eqn1), the second its
  // offset above the group base. Statement numbers are unique across equations and blocks, while
  // the offset is shared by equations that replace one another.
  eq.Equation(1, 1, Equals(X, 0.0));
  // clang-format off
  eq.If(2, Gt(A, 0), [&] {
      // The four equations reachable inside the outer block use offset 2 in every branch, so
      // whichever path is taken, group 2 gets exactly one equation and the group after the block
      // can stay fixed at 3.
      eq.If(3, Gt(B, 0),
            [&] { eq.Equation(2, 2, Equals(X, 2.0)); },
            [&] {
              // This block is the whole ELSE branch of block 3. When it ends, the branch around it
              // ends as well, which is why several closing calls follow one another in the
              // pattern.
              eq.If(4, Gt(C, 0),
                    [&] { eq.Equation(3, 2, Equals(X, 3.0)); },
                    [&] { eq.Equation(4, 2, Equals(X, 4.0)); });
            });
    },
    [&] { eq.Equation(5, 2, Equals(X, 5.0)); });
  // clang-format on
  eq.Equation(6, 3, Equals(A, B));
}

// Six equations are written but three count: QZ_Eqn1, one out of QZ_Eqn2 to QZ_Eqn5, and QZ_Eqn6.
// The index shows the same rule: each branch starts again from index 1, and QZ_Eqn6 continues at 2
// whichever branch came before it.
TEST_F(KitTest, NestedBlocksCloseInnerBranchesFirstAndShareIndices) {
  QZ_KITNESTED model;
  EXPECT_EQ(model.SetUpEquations(), 3);
  std::size_t from = Mark();
  int* none = nullptr;
  // An inner block's condition is recorded before the outer one's, because a condition follows the
  // end of its THEN branch and the outer THEN contains the inner blocks. The order is thus QZ_If3,
  // QZ_If4, QZ_If2, with depths 2, 3 and 1. All three start at first=1, the index of the first
  // equation in the block.
  EXPECT_EQ(model.JacPattern(none, none, nullptr), 3);
  // clang-format off
  EXPECT_EQ(Calls(from, {"AddEquation", "AddConditional", "AddCondExpress", "EndCondExpress"},
                  model),
            (std::vector<std::string>{
                "AddEquation QZ_Eqn1 group=1 index=0", "AddEquation QZ_Eqn2 group=2 index=1",
                "AddConditional", "AddCondExpress QZ_If3 first=1 depth=2",
                "EndCondExpress index=1", "AddEquation QZ_Eqn3 group=2 index=1",
                "AddConditional", "AddCondExpress QZ_If4 first=1 depth=3",
                "EndCondExpress index=1", "AddEquation QZ_Eqn4 group=2 index=1",
                // the innermost ELSE, the middle ELSE and the outer THEN close
                "AddConditional", "AddConditional", "AddConditional",
                "AddCondExpress QZ_If2 first=1 depth=1", "EndCondExpress index=1",
                "AddEquation QZ_Eqn5 group=2 index=1", "AddConditional",
                "AddEquation QZ_Eqn6 group=3 index=2"}));
  // clang-format on
  const zebexp::ConsistencyReport report = zebexp::CheckConsistency(model);
  // The report's text is streamed into the failure message, so a mismatch between the views is
  // named in the test output.
  EXPECT_TRUE(report.ok()) << report.Text();
  // END stands under its IF.
  // clang-format off
  EXPECT_EQ(zebexp::RenderModel(model),
            (std::vector<std::string>{"QZ_Eqn1 (group 1): X = 0.0",
                                      "IF QZ_If2 (depth 1): A > 0",
                                      "  THEN IF QZ_If3 (depth 2): B > 0",
                                      "      THEN QZ_Eqn2 (group 2): X = 2.0",
                                      "      ELSE IF QZ_If4 (depth 3): C > 0",
                                      "          THEN QZ_Eqn3 (group 2): X = 3.0",
                                      "          ELSE QZ_Eqn4 (group 2): X = 4.0",
                                      "           END QZ_If4",
                                      "       END QZ_If3",
                                      "  ELSE QZ_Eqn5 (group 2): X = 5.0",
                                      "END QZ_If2",
                                      "QZ_Eqn6 (group 3): A = B"}));
  // clang-format on

  // clang-format off
  struct Case {
    // The conditions are strict, so a value of 0 takes the ELSE branch. In the case {1, 0, 1} A >
    // 0 holds, B > 0 fails and C > 0 holds, which leads to QZ_Eqn3. In {0, 1, 1} the outer
    // condition fails, and B and C no longer matter.
    double a, b, c;
    const char* active;
  } cases[] = {{1, 1, 0, "QZ_Eqn2"}, {1, 0, 1, "QZ_Eqn3"}, {1, 0, 0, "QZ_Eqn4"},
               {0, 1, 1, "QZ_Eqn5"}};
  // clang-format on
  for (const Case& c : cases) {
    model.A.SetCurrentValue(c.a);
    model.B.SetCurrentValue(c.b);
    model.C.SetCurrentValue(c.c);
    const auto active = zebexp::ActiveEquations(model);
    // QZ_Eqn1 and QZ_Eqn6 stand outside the block and are active in each case, so the block's
    // choice is the middle one of the three.
    ASSERT_EQ(active.size(), 3u);
    EXPECT_STREQ(active[1]->Name(), c.active);
  }
}

// --- a base that refuses its set-up; what the assignments pass it --------------------------

class FailingBase : public QZ_GENERICMODEL {
 public:
  // The constructor takes the same two arguments as QZ_GENERICMODEL, so that the class macros can
  // put this type in the base's place.
  explicit FailingBase(bool construct = true, QZ_Container* container = nullptr)
      : QZ_GENERICMODEL(construct, container) {}
  // A negative result is a refusal: the derived level has to hand it back before it does any work
  // of its own.
  int SetUpEquations() override { return -1; }
  // Keeps the arguments it was called with and answers with a value that cannot be mistaken for
  // success. It does not call its own base, so the log holds nothing but the derived level's
  // assignment.
  long ExecuteAssignments(int a, int b) override {
    seenA = a;
    seenB = b;
    return -7;
  }
  int seenA = 0;
  int seenB = 0;
};

// clang-format off
#define QZ_BODY_KITONFAILING(ROW)          \
  ROW(MEMBER, X, QZ_NOTYPE, 0, nullptr)    \
  ROW(ASSIGNMENTS)                         \
  ROW(EQUATIONS)
// clang-format on
QZ_CONTAINER_CLASS(MODEL, KITONFAILING, FailingBase)
QZ_CONTAINER_DEFINE(MODEL, KITONFAILING, FailingBase)

void QZ_KITONFAILING::Assignments(qz::AssignmentRun& run) { run.Assign(1, X, 2.5); }
// This equation must not reach the host in the test below, because the base refuses first. If it
// did, SetGroupLimits and AddNonZero calls for the model would appear in the log.
void QZ_KITONFAILING::Equations(qz::EquationWalk& eq) { eq.Equation(1, 1, EqualsZero(X)); }

// The two operations treat the base's answer differently. Set-up stops at a refusal and registers
// nothing, whereas the assignments of the derived level run anyway and the base's result becomes
// the result of the call.
TEST_F(KitTest, ABaseSetUpRefusalReturnsAtOnceAndTheBaseGetsAMinusOne) {
  QZ_KITONFAILING model;
  // Values that a set-up would not produce here: with the last group at 10 and one equation it
  // would store 10 and 1. Finding 77 and 5 afterwards proves that the fields are not written, not
  // even reset, when the base refuses.
  model.m_groupBase = 77;
  model.m_ownEquationCount = 5;
  QZ_ModelType::m_stLastGroup = 10;
  const std::size_t from = Mark();
  EXPECT_EQ(model.SetUpEquations(), -1);
  EXPECT_TRUE(Calls(from, {"SetGroupLimits", "AddNonZero", "SetLocalEqnCount"}, model).empty());
  EXPECT_EQ(model.m_groupBase, 77);
  EXPECT_EQ(model.m_ownEquationCount, 5);

  // The assignments run whatever the base answers, and give its answer back.
  EXPECT_EQ(model.ExecuteAssignments(5, 9), -7);
  // The base receives the first argument less one, 5 - 1 = 4, and the second unchanged. The
  // derived level's own record below keeps the 5 it was called with.
  EXPECT_EQ(model.seenA, 4);
  EXPECT_EQ(model.seenB, 9);
  ASSERT_EQ(zebexp::AssignmentLog::Get().Records().size(), 1u);
  const zebexp::AssignmentRecord& r = zebexp::AssignmentLog::Get().Records()[0];
  EXPECT_EQ(r.a, 5);
  EXPECT_EQ(r.b, 9);
  EXPECT_EQ(model.X.v(), 2.5);
}

// --- the group base, an empty list, checked look-ups -------------------------------------

// clang-format off
#define QZ_BODY_KITWALK(ROW)                          \
  ROW(MEMBER, NAMES, QZ_STRINGSET, 0, nullptr)        \
  ROW(MEMBER, WANTED, QZ_STRINGSET, 0, nullptr)       \
  ROW(MEMBER, FLOW, qz::Array_S<QZ_NOTYPE>, 0, nullptr) \
  ROW(MEMBER, TOTAL, QZ_NOTYPE, 0, nullptr)           \
  ROW(DIMENSIONS)                                     \
  ROW(ASSIGNMENTS)                                    \
  ROW(EQUATIONS)
// clang-format on
QZ_CONTAINER_CLASS(MODEL, KITWALK, QZ_GENERICMODEL)
QZ_CONTAINER_DEFINE(MODEL, KITWALK, QZ_GENERICMODEL)

void QZ_KITWALK::Dimensions() { FLOW.SetDim(NAMES); }

// The loop runs over WANTED, not over the names FLOW is dimensioned by, so it can ask for an
// element that does not exist. The run drops such an assignment without a record and goes on with
// the next name.
void QZ_KITWALK::Assignments(qz::AssignmentRun& run) {
  // clang-format off
  for (QZ_StringSetIter c(WANTED.v()); c.More(); c.Next()) run.Assign(1, FLOW.FindElement(c.v()), 2.0);
  // clang-format on
  for (QZ_StringSetIter c(ComponentList.v()); c.More(); c.Next()) run.Assign(2, TOTAL, 9.0);
}

// A look-up through At that finds no element takes the whole equation out of both views, not
// merely the term. Since the views share this one method, they skip the same statements and their
// counts agree.
void QZ_KITWALK::Equations(qz::EquationWalk& eq) {
  // One equation per wanted name; a name without an element has none.
  for (QZ_StringSetIter c(WANTED.v()); c.More(); c.Next())
    eq.Equation(1, 1, Equals(At(FLOW, c.v()), 1.0));
  // clang-format off
  eq.Equation(2, 3, Equals(TOTAL, Sigma(WANTED.v(), [&](QZ_StringSetIter& c) {
                      // The missing element sits inside the sum here, and it still removes all of
                      // equation 2: the sum is not shortened to the names that do exist.
                      return At(FLOW, c.v());
                    })));
  // An empty list is a different matter from a missing element. No look-up fails, so the equation
  // stays, with a sum that has no terms.
  eq.Equation(3, 4, Equals(TOTAL, Sigma(ComponentList.v(), [&](QZ_StringSetIter& c) {
                      return At(FLOW, c.v());
                    })));
  // clang-format on
}

// Covers two rules of the walk: the pattern takes its groups from the base stored by set-up rather
// than from the host's current last group, and a missing element is skipped the same way in
// assignments, set-up and pattern.
TEST_F(KitTest, TheGroupBaseStaysWhatSetUpReadAndMissingElementsSkipAlike) {
  QZ_KITWALK model;
  // The dimension is tied to NAMES before that set has members. The later SetMembers calls then
  // make FLOW's elements, as the count of 2 for \"A\" and \"C\" shows.
  model.SetDims();
  model.NAMES.SetMembers(QZ_StrSetValue("A\"C\""));
  model.WANTED.SetMembers(QZ_StrSetValue("A\"B\"C\""));
  EXPECT_EQ(model.FLOW.ElementCount(), 2);

  // The assignment to B's element is skipped; the loop over the empty
  // component list makes none.
  EXPECT_EQ(model.ExecuteAssignments(1, 0), 0);
  // clang-format off
  EXPECT_EQ(Assigned(model), (std::vector<std::string>{"1 FLOW(\"A\") := real 2.0",
                                                       "1 FLOW(\"C\") := real 2.0"}));
  // clang-format on

  QZ_ModelType::m_stLastGroup = 10;
  // The three are QZ_Eqn1 for A, QZ_Eqn1 for C and QZ_Eqn3.
  EXPECT_EQ(model.SetUpEquations(), 3);  // B's equation and the sum over B are skipped
  QZ_ModelType::m_stLastGroup = 50;      // the host moves on between the two operations
  int* none = nullptr;
  // Had the pattern read the host's last group again, the groups would start at 51. They are 10 +
  // 1 = 11 for both QZ_Eqn1 and 10 + 4 = 14 for QZ_Eqn3. Group 13 stays empty, because skipping
  // QZ_Eqn2 does not move the offsets written in the statements.
  EXPECT_EQ(model.JacPattern(none, none, nullptr), 3);
  EXPECT_EQ(zebexp::RenderModel(model),
            (std::vector<std::string>{"QZ_Eqn1 (group 11): FLOW(\"A\") = 1.0",
                                      "QZ_Eqn1 (group 11): FLOW(\"C\") = 1.0",
                                      "QZ_Eqn3 (group 14): TOTAL = sigma()"}));
  zebexp::EquationRecord record(model);
  const QZ_EquationType* empty = record.Equation(2);
  ASSERT_NE(empty, nullptr);
  // The end marker is recorded even though the list has no elements, so a reader of the tokens can
  // find where the sum stops.
  ASSERT_EQ(empty->TokenCount(), 4);  // OpSubtract, TOTAL, OpSigma, OpEndList
  EXPECT_EQ(empty->TokenAt(2).code, OpSigma);
  EXPECT_EQ(empty->TokenAt(3).code, OpEndList);
  // TOTAL is the one variable in the equation, since the empty sum contributes no entry.
  EXPECT_EQ(empty->EntryCount(), 1);

  // With B's element the skipped statements come back in both views.
  model.NAMES.SetMembers(QZ_StrSetValue("A\"B\"C\""));
  const zebexp::ConsistencyReport report = zebexp::CheckConsistency(model, 0);
  EXPECT_TRUE(report.ok()) << report.Text();
  // Three equations for A, B and C, the sum over WANTED and the sum over the empty list make 3 + 1
  // + 1 = 5.
  EXPECT_EQ(report.setUpResult, 5);
}

// --- a procedure call in both views ------------------------------------------------------

// clang-format off
#define QZ_BODY_KITCALL(ROW)                 \
  ROW(MEMBER, IN, QZ_NOTYPE, 0, nullptr)     \
  ROW(MEMBER, OUT, QZ_NOTYPE, 0, nullptr)    \
  ROW(EQUATIONS)
// clang-format on
QZ_CONTAINER_CLASS(MODEL, KITCALL, QZ_GENERICMODEL)
QZ_CONTAINER_DEFINE(MODEL, KITCALL, QZ_GENERICMODEL)

void QZ_KITCALL::Equations(qz::EquationWalk& eq) {
  // An ordinary equation comes first, so that the test can see the call take the next index and
  // the next group after it.
  eq.Equation(1, 1, Equals(IN, 2.0));
  // clang-format off
  eq.Call<QZProc_PCOPY1>(*this, 2, 2, 7, 1,
                         [&](QZ_DynamicProcExtensions& p) {
                           // The order of the arguments is the order in which the procedure
                           // receives them, so IN and OUT cannot be swapped freely.
                           p.Argument(IN);
                           p.Argument(OUT);
                         },
                         0);
  // clang-format on
}

// A procedure call counts as an equation in both views: it has its own index, group and name next
// to the written equation, and its arguments add to the pattern entries.
TEST_F(KitTest, AProcedureCallTakesItsPlaceInBothViews) {
  QZ_KITCALL model;
  // The second argument sets the last group before the walk: from 4, the equation with offset 1
  // lands in group 5 and the call with offset 2 in group 6.
  const zebexp::ConsistencyReport report = zebexp::CheckConsistency(model, 4);
  EXPECT_TRUE(report.ok()) << report.Text();
  EXPECT_EQ(report.setUpResult, 2);
  EXPECT_EQ(model.m_ownEquationCount, 2);
  EXPECT_EQ(model.m_ownPatternCount, 1 + 2);  // IN; OUT and IN of the call
  zebexp::EquationRecord record(model);
  ASSERT_EQ(record.EquationCount(), 2);
  // Records are found by zero-based index, so Equation(1) is the call, which carries statement
  // number 2 in its name.
  EXPECT_STREQ(record.Equation(1)->Name(), "QZ_Eqn2");
  EXPECT_EQ(record.Equation(1)->Group(), 6);
  EXPECT_NE(record.Equation(1)->ProcedureExpression(), nullptr);
  EXPECT_EQ(record.ProcedureCallCount(), 1);
  EXPECT_EQ(record.ProcedureCallGroup(0), 6);
  EXPECT_EQ(zebexp::RenderModel(model),
            (std::vector<std::string>{"QZ_Eqn1 (group 5): IN = 2.0",
                                      "QZ_Eqn2[1] (group 6): call YW55IF_spcopy1, equation 1"}));
}

// --- registration order, port kinds, references ------------------------------------------

// clang-format off
#define QZ_BODY_KITREFS(ROW)                                 \
  ROW(LINKS, STRMSENSOR)                                     \
  ROW(EXTERNALS, (P, QZ_PRESSURE), (T, QZ_TEMPERATURE))      \
  ROW(PORT_KIND, 1)                                          \
  ROW(MEMBER, FEED, QZ_WORKPORT, 4, "Feed")                  \
  ROW(MEMBER, X, QZ_NOTYPE, 0, "X")                          \
  ROW(GLOBAL_DEFAULTS)                                       \
  ROW(EQUATIONS)
// clang-format on
QZ_CONTAINER_CLASS(MODEL, KITREFS, QZ_GENERICMODEL)
QZ_CONTAINER_DEFINE(MODEL, KITREFS, QZ_GENERICMODEL)

void QZ_KITREFS::GlobalDefaults(qz::AssignmentRun& run) {
  // The link defaults go through the same assignment run as written assignments, so this one is
  // logged with number 1 and the target's name.
  QZ_LINK_DEFAULTS(run, m_globals, (GLOBALTIMESCALER, 3600.0));
}
void QZ_KITREFS::Equations(qz::EquationWalk& eq) {
  // Both references are dereferenced here, which is why the walk may not start before they are
  // bound.
  eq.Equation(1, 1, Equals(X, *m_externals.T - *m_globals.GLOBALTIMESCALER));
}

// Follows one type through the life of its references: registered but unbound, then bound by the
// simulation, and finally built inside a container that takes over the ownership of its members.
TEST_F(KitTest, LinksThenExternalsThenMembersAndTheirOwner) {
  QZ_GENERICMODEL holder;
  QZ_PRESSURE P;
  QZ_TEMPERATURE T;
  // P and T are registered on the holder under the names that the model's externals use, and the
  // model itself is added to the same holder. This gives the later Bind something to connect the
  // externals to.
  P.AddProperty(&holder, "P", nullptr, 0, false);
  T.AddProperty(&holder, "T", nullptr, 0, false);
  QZ_KITREFS model;
  model.AddProperty(&holder, "SUB", nullptr, 0, false);
  std::vector<std::string> names;
  for (int i = 0; i < model.PropertyCount(); ++i) names.push_back(model.Property(i)->Name());
  // Links come before externals and externals before members, whatever their kinds, and within a
  // kind the order of the rows is kept.
  EXPECT_EQ(names, (std::vector<std::string>{"GLOBALTIMESCALER", "P", "T", "FEED", "X"}));
  // The PORT_KIND row stands before the FEED row in the body and supplies the kind that the port
  // reports to the host.
  EXPECT_EQ(model.FEED.HostPortType(), 1);

  // Unbound, the type refuses what reads its references.
  EXPECT_EQ(model.ExecuteAssignments(1, 0), qz::kUnboundReference);
  // All three operations give the same refusal, and they do so before any work: the log checked
  // below is still empty, so not even the default that needs no external was assigned.
  EXPECT_EQ(model.SetUpEquations(), qz::kUnboundReference);
  int* none = nullptr;
  EXPECT_EQ(model.JacPattern(none, none, nullptr), qz::kUnboundReference);
  EXPECT_TRUE(zebexp::AssignmentLog::Get().Records().empty());

  // Binding starts at the holder and reaches the model through it. The same calls that were
  // refused above now succeed on the same object.
  zebexp::Simulation simulation;
  EXPECT_EQ(simulation.Bind(holder), 0);
  EXPECT_EQ(model.ExecuteAssignments(1, 0), 0);
  EXPECT_EQ(Assigned(model), std::vector<std::string>{"1 GLOBALTIMESCALER := real 3600.0"});
  const zebexp::ConsistencyReport report = zebexp::CheckConsistency(model);
  EXPECT_TRUE(report.ok()) << report.Text();
  EXPECT_EQ(zebexp::RenderModel(model),
            std::vector<std::string>{"QZ_Eqn1 (group 1): X = T - GLOBALTIMESCALER"});

  // With a container, the container owns every member.
  QZ_KITREFS inner(true, &holder);
  // The inner object registers nothing on itself. Its members and its external references alike
  // name the holder as owner, so code that walks the properties must start at the container.
  EXPECT_EQ(inner.PropertyCount(), 0);
  EXPECT_EQ(inner.X.Owner(), &holder);
  EXPECT_EQ(inner.m_externals.T.Owner(), &holder);
}

// --- the assignment run: every kind of value and target, the two passes --------------------

#define QZ_BODY_KITASSIGN(ROW)                                           \
  ROW(MEMBER, R, QZ_NOTYPE, 0, nullptr)                                  \
  ROW(MEMBER, I, QZ_INTEGERPARAMETER, 0, nullptr)                        \
  ROW(MEMBER, L, QZ_LOGICALPARAMETER, 0, nullptr)                        \
  ROW(MEMBER, OPTION, QZ_YESNO, 0, nullptr)                              \
  ROW(MEMBER, S, QZ_STRINGSET, 0, nullptr)                               \
  ROW(MEMBER, COMMON, QZ_STRINGSET, 0, nullptr)                          \
  ROW(MEMBER, CHEM, QZ_GLOBALSTRUCTUREREFNAME<QZ_CHEMISTRY>, 0, nullptr) \
  ROW(MEMBER, QZ_SUB_SET1, QZ_INTEGERSET, 0, nullptr)                    \
  ROW(MEMBER, SUB, qz::Array_I<QZ_NOTYPE>, 0, nullptr)                   \
  ROW(MEMBER, QZ_MORE_SET1, QZ_INTEGERSET, 0, nullptr)                   \
  ROW(MEMBER, MORE, qz::Array_I<QZ_NOTYPE>, 0, nullptr)                  \
  ROW(DIMENSIONS)                                                        \
  ROW(INDEX_SETS)                                                        \
  ROW(ASSIGNMENTS)
// The body places each internal index set directly before the array that runs over it. The
// compile-time checks below depend on this order, and so do the row positions they use.
QZ_CONTAINER_CLASS(MODEL, KITASSIGN, QZ_GENERICMODEL)
QZ_CONTAINER_DEFINE(MODEL, KITASSIGN, QZ_GENERICMODEL)

// The row probe (frame/row_probe.h) over this body: the 11 member rows in
// order, the two arrays over one integer index, each after its internal
// index set; the plain integer parameter I is no index set.
constexpr auto kAssignRows = QZ_REGISTERED_ROWS(KITASSIGN);
// Checked at compile time, so a row added, dropped or moved in the body stops the build instead of
// failing a test later.
static_assert(kAssignRows.size() == 11 && qz::CountArrays(kAssignRows) == 2 &&
              qz::CountRows(kAssignRows, qz::ArrayKind::kI) == 2);
static_assert(qz::CountIndexSets(kAssignRows) == 2 &&
              qz::CountArraysAfterTheirSets(kAssignRows) == 2);
// Positions count from 0: row 1 is I, row 4 is S, row 7 is QZ_SUB_SET1 and row 8 is SUB. S is a
// set of strings but dimensions nothing, so it has no array kind.
static_assert(!kAssignRows[1].indexSet && kAssignRows[7].indexSet &&
              kAssignRows[8].array == qz::ArrayKind::kI &&
              kAssignRows[4].array == qz::ArrayKind::kNone);

// Ties each array to its index set, so that elements appear and vanish with the set's members.
// IndexSets below thereby decides whether SUB(1) and MORE(1) exist.
void QZ_KITASSIGN::Dimensions() {
  SUB.SetDim(QZ_SUB_SET1);
  MORE.SetDim(QZ_MORE_SET1);
}
// Runs twice in one ExecuteAssignments call, as pass 0 before the assignments and as pass 1 after
// them. A true condition makes the set {1}, a false one empties it.
void QZ_KITASSIGN::IndexSets(qz::AssignmentRun& run) {
  run.IndexSet(1, QZ_SUB_SET1, qz::SameText(OPTION.v(), "yes"));
  // Reads I, which assignment 5 changes between the passes. In a first run the set is therefore
  // empty in pass 0 and {1} in pass 1.
  run.IndexSet(2, QZ_MORE_SET1, I.v() > 5);
}
void QZ_KITASSIGN::Assignments(qz::AssignmentRun& run) {
  run.Assign(3, SUB.FindElement(1), 1.5);  // the element pass 0 made, if it did
  run.Assign(4, R, 2.5);
  run.Assign(5, I, 7);  // pass 1 gives MORE its element
  run.Assign(6, L, true);
  run.Assign(7, S, QZ_StrSetValue("A\"B\""));
  YWValue common = QZ_StrSetValue("B\"C\"");
  // The product of two sets is their intersection: {B, C} with {A, B} leaves {B}. S must be
  // assigned before this line, or the result would be formed from its old members.
  common *= S.v();  // B: what S holds after assignment 7
  run.Assign(8, COMMON, common);
  run.Assign(9, R.SPEC(), QZ_SPEC_FIXED);
  run.Assign(10, R.LOWER(), -1.0);
  run.Assign(11, R.UPPER(), 10);
  run.Assign(12, OPTION.VALID(), QZ_StrSetValue("No\"Yes\""));
  run.Assign(13, R.RECORD(), true);
  run.Assign(14, CHEM, "ELECTRO");
  // In the first run MORE has no element yet when this line is reached, so the assignment is
  // dropped. A later run finds the element that pass 1 left behind.
  run.Assign(15, MORE.FindElement(1), 4.0);
}

TEST_F(KitTest, EveryKindOfValueReachesItsTargetAndTheIndexSetsRunTwice) {
  QZ_KITASSIGN model;
  model.SetDims();
  std::size_t from = Mark();
  EXPECT_EQ(model.ExecuteAssignments(3, 8), 0);
  // Number 15 is absent, because MORE(1) did not exist at that point. The index sets are logged
  // under their own numbers 1 and 2 with the pass, first and last in the list.
  EXPECT_EQ(Assigned(model), (std::vector<std::string>{
                                 "1 QZ_SUB_SET1 pass 0 := set {1}",
                                 "2 QZ_MORE_SET1 pass 0 := set {}",
                                 "3 SUB(1) := real 1.5",
                                 "4 R := real 2.5",
                                 "5 I := integer 7",
                                 "6 L := logical true",
                                 "7 S := set {\"A\", \"B\"}",
                                 "8 COMMON := set {\"B\"}",
                                 "9 R.SPEC := spec 4 (Fixed)",
                                 "10 R.LOWER := real -1.0",
                                 "11 R.UPPER := integer 10",
                                 "12 OPTION.VALID := set {\"No\", \"Yes\"}",
                                 "13 R.RECORD := logical true",
                                 "14 CHEM := text \"ELECTRO\"",
                                 "1 QZ_SUB_SET1 pass 1 := set {1}",
                                 "2 QZ_MORE_SET1 pass 1 := set {1}",
                             }));
  // The records of both index set passes carry the call's two arguments too, just like those of
  // the plain assignments.
  for (const zebexp::AssignmentRecord& r : zebexp::AssignmentLog::Get().Records()) {
    EXPECT_EQ(r.a, 3);
    EXPECT_EQ(r.b, 8);
  }
  EXPECT_EQ(Calls(from, {"InitialiseInternalIndexSet"}, model),
            (std::vector<std::string>{"InitialiseInternalIndexSet QZ_SUB_SET1 pass=0 k=1",
                                      "InitialiseInternalIndexSet QZ_MORE_SET1 pass=0 k=2",
                                      "InitialiseInternalIndexSet QZ_SUB_SET1 pass=1 k=1",
                                      "InitialiseInternalIndexSet QZ_MORE_SET1 pass=1 k=2"}));
  EXPECT_EQ(model.SUB.ElementCount(), 1);
  EXPECT_EQ(model.MORE.ElementCount(), 1);  // made in pass 1, after I was assigned
  EXPECT_EQ(model.R.v(), 2.5);
  EXPECT_EQ(model.I.v(), 7);
  EXPECT_TRUE(model.L.v());
  EXPECT_EQ(model.R.SPEC().v(), QZ_SPEC_FIXED);
  EXPECT_EQ(model.R.LOWER().v(), -1.0);
  // The upper bound was assigned as the integer 10 and is read back as a real, although the log
  // keeps the kind it was written with.
  EXPECT_EQ(model.R.QZ_UPPERValue(), 10.0);
  EXPECT_TRUE(model.R.RECORD().v());
  EXPECT_STREQ(model.CHEM.v(), "ELECTRO");
  EXPECT_EQ(model.COMMON.v().SetSize(), 1);

  // The user's option empties the first set in pass 0: the element goes at
  // once, so the assignment to it is not made; the second set has its
  // element from pass 0 on now.
  model.OPTION.SetCurrentValue("No");
  zebexp::AssignmentLog::Get().Clear();
  model.ExecuteAssignments(3, 8);
  std::vector<int> numbers;
  for (const zebexp::AssignmentRecord& r : zebexp::AssignmentLog::Get().Records())
    numbers.push_back(r.k);
  EXPECT_EQ(numbers, (std::vector<int>{1, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 1, 2}));
  EXPECT_EQ(model.SUB.ElementCount(), 0);
  EXPECT_EQ(model.MORE.FindElement(1)->v(), 4.0);

  // A record outlives the element it assigned.
  model.I.SetCurrentValue(YWValue(0));
  model.ExecuteAssignments(3, 8);
  EXPECT_EQ(model.MORE.ElementCount(), 0);
  // The log was cleared before the second run and not since, so it holds the records of runs two
  // and three. A record whose element is gone has a null holder, which a reader of the log must
  // expect.
  std::size_t removed = 0;
  for (const zebexp::AssignmentRecord& r : zebexp::AssignmentLog::Get().Records())
    removed += r.holder == nullptr ? 1 : 0;
  EXPECT_EQ(removed, 1u);  // run 2's assignment 15
}

// --- the fields and the common answers ---------------------------------------------------

TEST_F(KitTest, FieldsStartAtZeroSoAPatternWithoutSetUpUsesGroupBaseZero) {
  // No set-up is called in this test. The pattern must then use the stored base 0 and give group 0
  // + 1 = 1, and not 31 from the host's last group.
  QZ_KITCOMPARE model;
  EXPECT_EQ(model.m_groupBase, 0);
  EXPECT_EQ(model.m_ownEquationCount, 0);
  EXPECT_EQ(model.m_ownPatternCount, 0);
  EXPECT_EQ(model.m_container, nullptr);
  QZ_ModelType::m_stLastGroup = 30;
  int* none = nullptr;
  EXPECT_EQ(model.JacPattern(none, none, nullptr), 1);
  EXPECT_EQ(zebexp::EquationRecord(model).Equation(0)->Group(), 1);
  // Residuals and Jacobian answer 0 for this model, and the first value, which is checked
  // afterwards, is left as it was.
  double values[2] = {5.0, 6.0};
  EXPECT_EQ(model.Residuals(values, 0, 2), 0);
  EXPECT_EQ(model.Jacobian(values, 0, 2), 0);
  EXPECT_EQ(values[0], 5.0);
  EXPECT_EQ(&*model, &model);
  EXPECT_STREQ(model.QZ_DefaultDESCRIPTION(), "Model KITCOMPARE\tV10");
  // The comparison ignores case, but the tab and version tag belong to the identifier: without
  // them the same type name does not match.
  EXPECT_TRUE(model.ContainerDerivesFrom("model kitcompare\tv10"));
  EXPECT_FALSE(model.ContainerDerivesFrom("Model KITCOMPARE"));
}

// Copying takes over the members' values and the level's counters, but not the place of a member
// in its container. Otherwise b's members would point at a, and would dangle once a was gone.
TEST_F(KitTest, AssignmentCopiesBaseMembersAndFields) {
  QZ_KITCOMPARE a;
  QZ_KITCOMPARE b;
  a.INPUT1.SetCurrentValue(4.0);
  a.m_groupBase = 12;
  a.m_ownPatternCount = 3;
  b = a;
  EXPECT_EQ(b.INPUT1.v(), 4.0);
  EXPECT_EQ(b.m_groupBase, 12);
  EXPECT_EQ(b.m_ownPatternCount, 3);
  EXPECT_EQ(b.INPUT1.Owner(), &b);  // registration stays with each object
}

}  // namespace kit_test
