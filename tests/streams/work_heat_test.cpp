// The work and heat streams and their ports: registration, the host's
// arguments and values of one assignment run, the user's value against the
// library's, the equations in both views as the host sees them, and their
// residuals at a known state. Their members, assignments and equation
// texts per connection are data (tests/data/expected/work_heat.txt).

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "common/host_balance.h"
#include "common/host_view.h"
#include "streams/stream_types.h"
#include "zebexp/assignment_log.h"
#include "zebexp/consistency.h"
#include "zebexp/evaluate.h"
#include "zebexp/log.h"
#include "zebexp/render.h"

namespace work_heat_test {
namespace {

using qztest::Assigned;
using qztest::Calls;
using qztest::Lines;
using qztest::Members;

class Streams : public qztest::HostBalancedTest {};

// Each port member is given kind 2 right after its registration; the ports
// register their own members with themselves as owner.
TEST_F(Streams, PortKindFollowsEachPortsRegistrationAndPortsOwnTheirMembers) {
  QZ_WORKSTREAM work;
  QZ_HEATSTREAM heat;
  EXPECT_EQ(Members(work.IN_WS), (Lines{"W dir 0 \"Power\"", "SPEED dir 0 \"Driver speed\""}));
  EXPECT_EQ(Members(heat.OUT_HS), Lines{"Q dir 0 \"Heat flow rate\""});
  EXPECT_EQ(work.IN_WS.W.Owner(), &work.IN_WS);

  zebexp::CallLog::Get().Clear();
  QZ_WORKSTREAM again;
  const Lines steps = Calls(0, {"AddProperty", "HostPortType"}, again);
  ASSERT_GE(steps.size(), 6u);
  // clang-format off
  EXPECT_EQ(Lines(steps.end() - 6, steps.end()),
            (Lines{"AddProperty IN_WS desc=Input, (Optional) dir=4 flag=0",
                   "HostPortType IN_WS kind=2",
                   "AddProperty OUT_WS desc=Output, (Optional) dir=8 flag=0",
                   "HostPortType OUT_WS kind=2",
                   "AddProperty W desc=Power dir=0 flag=0",
                   "AddProperty SPEED desc=Driver speed dir=0 flag=0"}));
  // clang-format on
}

TEST_F(Streams, AContainerOwnsTheMembersAndConstructionFalseRegistersNothing) {
  QZ_GENERICMODEL holder;
  QZ_HEATSTREAM inside(true, &holder);
  EXPECT_EQ(inside.PropertyCount(), 0);
  ASSERT_EQ(holder.PropertyCount(), 3);
  EXPECT_EQ(holder.Property(0), &inside.IN_HS);
  EXPECT_EQ(inside.m_container, &holder);

  QZ_WORKSTREAM bare(false, nullptr);
  EXPECT_EQ(bare.PropertyCount(), 0);
  EXPECT_EQ(bare.IN_WS.PropertyCount(), 2);  // the port still registers its own
  EXPECT_EQ(bare.W.Owner(), nullptr);
}

// The value objects carry (value, b, a, k) whatever the connection; the
// assigned 3600 replaces the type's 5000.0 and the specifications read back
// as assigned, the port's copy staying free.
TEST_F(Streams, WorkStreamAssignmentsCarryTheHostsArgumentsAndTakeEffect) {
  for (bool connected : {false, true}) {
    SCOPED_TRACE(connected ? "connected" : "not connected");
    zebexp::AssignmentLog::Get().Clear();
    QZ_WORKSTREAM stream;
    EXPECT_EQ(stream.SPEED.v(), 5000.0);
    stream.IN_WS.IsConnected.SetCurrentValue(YWValue(connected));
    EXPECT_EQ(stream.ExecuteAssignments(7, 3), 0);
    EXPECT_EQ(zebexp::AssignmentLog::Get().Records().size(), 3u);
    for (const zebexp::AssignmentRecord& r : zebexp::AssignmentLog::Get().Records()) {
      EXPECT_EQ(r.a, 7);
      EXPECT_EQ(r.b, 3);
    }
    EXPECT_EQ(stream.SPEED.CurrentValue().ValueType(), YWValue::kReal);
    EXPECT_EQ(stream.SPEED.v(), 3600.0);  // replaces the type's 5000.0
    const QZ_SpecType spec = connected ? QZ_SPEC_FREE : QZ_SPEC_FIXED;
    EXPECT_EQ(stream.W.SPEC().v(), spec);
    EXPECT_EQ(stream.SPEED.SPEC().fv(), spec);
    EXPECT_EQ(stream.IN_WS.W.SPEC().v(), QZ_SPEC_FREE);  // the port's copy stays free
  }
}

// A value the user set stands against the library's, whichever came first.
TEST_F(Streams, TheUsersValueStandsAgainstTheLibrarys) {
  QZ_WORKSTREAM stream;
  stream.SPEED.SetCurrentValue(YWValue(1200.0));
  stream.W.SPEC().SetCurrentValue(YWValue(QZ_SPEC_FREE));
  zebexp::AssignmentLog::Get().Clear();
  stream.ExecuteAssignments(1, 0);
  EXPECT_EQ(Assigned(stream), (Lines{"1 SPEED := integer 3600 (user's value stands)",
                                     "2 W.SPEC := spec 4 (Fixed) (user's value stands)",
                                     "3 SPEED.SPEC := spec 4 (Fixed)"}));
  EXPECT_EQ(stream.SPEED.v(), 1200.0);
  EXPECT_EQ(stream.W.SPEC().v(), QZ_SPEC_FREE);
  EXPECT_EQ(stream.SPEED.SPEC().v(), QZ_SPEC_FIXED);
}

// The worked example of the two views, group base 10, base result 0.
TEST_F(Streams, WorkStreamEquationsInBothViews) {
  QZ_WORKSTREAM stream;
  QZ_ModelType::m_stLastGroup = 10;
  std::size_t from = zebexp::CallLog::Get().Calls().size();
  EXPECT_EQ(stream.SetUpEquations(), 4);
  // One line per equation.
  // clang-format off
  EXPECT_EQ(Calls(from, {"SetGroupLimits", "AddNonZero", "SetLocalEqnCount", "AddConditional"},
                  stream),
            (Lines{
                "SetGroupLimits group=11", "AddNonZero W", "AddNonZero IN_WS.W",
                "SetGroupLimits group=12", "AddNonZero OUT_WS.W", "AddNonZero W",
                "SetGroupLimits group=13", "AddNonZero SPEED", "AddNonZero IN_WS.SPEED",
                "SetGroupLimits group=14", "AddNonZero OUT_WS.SPEED", "AddNonZero SPEED",
                "SetLocalEqnCount 4"}));
  // clang-format on
  EXPECT_EQ(stream.m_groupBase, 10);
  EXPECT_EQ(stream.m_ownEquationCount, 4);
  EXPECT_EQ(QZ_ModelType::m_stLastGroup, 14);

  int rows[16];
  int cols[16];
  int* r = rows;
  int* c = cols;
  from = zebexp::CallLog::Get().Calls().size();
  EXPECT_EQ(stream.JacPattern(r, c, nullptr), 4);
  // One line per operand.
  // clang-format off
  EXPECT_EQ(Calls(from, {"ResetExpressions", "AddEquation", "AddOp", "AddTerm"}, stream),
            (Lines{
                "ResetExpressions",
                "AddEquation QZ_Eqn1 group=11 index=0", "AddOp op=20 index=0",
                "AddTerm W index=0 column=0", "AddTerm IN_WS.W index=0 column=1",
                "AddEquation QZ_Eqn2 group=12 index=1", "AddOp op=20 index=1",
                "AddTerm OUT_WS.W index=1 column=2", "AddTerm W index=1 column=0",
                "AddEquation QZ_Eqn3 group=13 index=2", "AddOp op=20 index=2",
                "AddTerm SPEED index=2 column=3", "AddTerm IN_WS.SPEED index=2 column=4",
                "AddEquation QZ_Eqn4 group=14 index=3", "AddOp op=20 index=3",
                "AddTerm OUT_WS.SPEED index=3 column=5", "AddTerm SPEED index=3 column=3"}));
  // clang-format on
  EXPECT_EQ(r - rows, 8);
  EXPECT_EQ(stream.m_ownPatternCount, 8);
  EXPECT_EQ(std::vector<int>(rows, rows + 8), (std::vector<int>{0, 0, 1, 1, 2, 2, 3, 3}));
}

TEST_F(Streams, PortsRegisterNoEquationAndNoAssignment) {
  QZ_WORKPORT work;
  QZ_HEATPORT heat;
  for (QZ_ModelType* port : std::initializer_list<QZ_ModelType*>{&work, &heat}) {
    EXPECT_EQ(port->ExecuteAssignments(1, 0), 0);
    QZ_ModelType::m_stLastGroup = 3;
    EXPECT_EQ(port->SetUpEquations(), 0);
    int* none = nullptr;
    EXPECT_EQ(port->JacPattern(none, none, nullptr), 0);
    EXPECT_EQ(zebexp::EquationRecord(*port).EquationCount(), 0);
  }
  EXPECT_EQ(work.m_groupBase, 3);
  EXPECT_EQ(work.m_ownEquationCount, 0);
  EXPECT_EQ(work.m_ownPatternCount, 0);
  EXPECT_TRUE(zebexp::AssignmentLog::Get().Records().empty());
}

// Residuals at a known state, and their derivatives: lhs - rhs, by the
// variables +1 and -1.
TEST_F(Streams, ResidualsAtAKnownState) {
  QZ_WORKSTREAM work;
  QZ_HEATSTREAM heat;
  work.W.SetCurrentValue(5.0);
  work.IN_WS.W.SetCurrentValue(3.0);
  work.OUT_WS.W.SetCurrentValue(5.0);
  work.SPEED.SetCurrentValue(3600.0);
  work.IN_WS.SPEED.SetCurrentValue(3000.0);
  work.OUT_WS.SPEED.SetCurrentValue(3600.0);
  heat.Q.SetCurrentValue(1.5);
  heat.IN_HS.Q.SetCurrentValue(1.5);
  heat.OUT_HS.Q.SetCurrentValue(2.0);
  struct Case {
    QZ_ModelType* model;
    std::vector<double> residuals;
  } cases[] = {{&work, {2.0, 0.0, 600.0, 0.0}}, {&heat, {0.0, 0.5}}};
  for (const Case& c : cases) {
    ASSERT_TRUE(zebexp::CheckConsistency(*c.model).ok());
    const std::vector<const QZ_EquationType*> active = zebexp::ActiveEquations(*c.model);
    ASSERT_EQ(active.size(), c.residuals.size());
    for (std::size_t i = 0; i < active.size(); ++i) {
      const zebexp::Evaluation e = zebexp::Evaluate(*active[i], true);
      ASSERT_TRUE(e.ok) << e.error;
      EXPECT_EQ(e.value, c.residuals[i]) << i;
      ASSERT_EQ(e.partials.size(), 2u);
      EXPECT_EQ(e.partials[0].derivative, 1.0);
      EXPECT_EQ(e.partials[1].derivative, -1.0);
    }
  }
  const zebexp::Evaluation first = zebexp::Evaluate(*zebexp::ActiveEquations(work)[0], true);
  EXPECT_EQ(first.partials[0].variable, &work.W);
  EXPECT_EQ(first.partials[1].variable, &work.IN_WS.W);
}

}  // namespace
}  // namespace work_heat_test
