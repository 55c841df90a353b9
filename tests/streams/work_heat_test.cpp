// The work and heat streams and their ports: members and their
// registration, the assignments of one run with the input connected and
// not, the equations in both views as the host sees them, and their
// residuals at a known state.

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "streams/stream_types.h"
#include "zebexp/assignment_log.h"
#include "zebexp/consistency.h"
#include "zebexp/evaluate.h"
#include "zebexp/log.h"
#include "zebexp/render.h"

namespace {

class Streams : public ::testing::Test {
 protected:
  void SetUp() override {
    zebexp::CallLog::Get().Clear();
    zebexp::AssignmentLog::Get().Clear();
  }

  // The host calls from `from` on whose operation is one of `ops`, as
  // "Op text", variables named by their path from `top`.
  static std::vector<std::string> Calls(std::size_t from, const std::set<std::string>& ops,
                                        const QZ_Container& top) {
    const zebexp::Names names(&top);
    std::vector<std::string> out;
    const auto& calls = zebexp::CallLog::Get().Calls();
    for (std::size_t i = from; i < calls.size(); ++i) {
      const zebexp::HostCall& c = calls[i];
      if (ops.count(c.op) == 0) continue;
      std::string text = c.op == "ResetExpressions" ? "" : c.text;
      if ((c.op == "AddNonZero" || c.op == "AddTerm") && c.text.rfind("variable=", 0) == 0) {
        const auto* v = static_cast<const QZ_VarParam*>(c.other);
        text = names.Of(v) + c.text.substr(c.text.find(' '));
      } else if (c.op == "AddNonZero" && c.other != nullptr) {
        text = names.Of(static_cast<const QZ_VarParam*>(c.other));
      }
      out.push_back(c.op + " " + text);
    }
    return out;
  }

  static std::vector<std::string> Assigned(const QZ_Container& top) {
    const zebexp::Names names(&top);
    std::vector<std::string> out;
    for (const zebexp::AssignmentRecord& r : zebexp::AssignmentLog::Get().Records()) {
      std::string target = r.holder != nullptr ? names.Of(r.holder) : "(removed)";
      if (!r.attribute.empty()) target += "." + r.attribute;
      out.push_back(std::to_string(r.k) + " " + target + " := " + zebexp::ValueText(r.value) +
                    (r.applied ? "" : " (user's value stands)"));
    }
    return out;
  }
};

struct Member {
  std::string name;
  int direction;
  std::string description;
  int portKind;  // -1: no port
};

std::vector<Member> MembersOf(const QZ_Container& c) {
  std::vector<Member> out;
  for (int i = 0; i < c.PropertyCount(); ++i) {
    const QZ_Type* m = c.Property(i);
    out.push_back({m->Name(), m->Direction(), m->Description() ? m->Description() : "",
                   dynamic_cast<const QZ_PortType*>(m) ? m->HostPortType() : -1});
  }
  return out;
}

bool operator==(const Member& a, const Member& b) {
  return a.name == b.name && a.direction == b.direction && a.description == b.description &&
         a.portKind == b.portKind;
}
void PrintTo(const Member& m, std::ostream* os) {
  *os << m.name << " dir " << m.direction << " \"" << m.description << "\" kind " << m.portKind;
}

// Registration in the order of the tables, each port member given kind 2
// right after its registration; the ports register their own members with
// themselves as owner.
TEST_F(Streams, MembersRegisterInTableOrderWithPortKindTwo) {
  QZ_WORKSTREAM work;
  QZ_HEATSTREAM heat;
  EXPECT_EQ(MembersOf(work), (std::vector<Member>{{"IN_WS", 4, "Input, (Optional)", 2},
                                                  {"OUT_WS", 8, "Output, (Optional)", 2},
                                                  {"W", 0, "Power", -1},
                                                  {"SPEED", 0, "Driver speed", -1}}));
  EXPECT_EQ(MembersOf(work.IN_WS),
            (std::vector<Member>{{"W", 0, "Power", -1}, {"SPEED", 0, "Driver speed", -1}}));
  EXPECT_EQ(MembersOf(heat), (std::vector<Member>{{"IN_HS", 4, "Input, (Optional)", 2},
                                                  {"OUT_HS", 8, "Output, (Optional)", 2},
                                                  {"Q", 0, "Heat flow rate", -1}}));
  EXPECT_EQ(MembersOf(heat.OUT_HS), (std::vector<Member>{{"Q", 0, "Heat flow rate", -1}}));
  EXPECT_EQ(work.IN_WS.W.Owner(), &work.IN_WS);

  // The kind follows each port's registration at once.
  zebexp::CallLog::Get().Clear();
  QZ_WORKSTREAM again;
  const std::vector<std::string> steps = Calls(0, {"AddProperty", "HostPortType"}, again);
  ASSERT_GE(steps.size(), 6u);
  EXPECT_EQ(std::vector<std::string>(steps.end() - 6, steps.end()),
            (std::vector<std::string>{"AddProperty IN_WS desc=Input, (Optional) dir=4 flag=0",
                                      "HostPortType IN_WS kind=2",
                                      "AddProperty OUT_WS desc=Output, (Optional) dir=8 flag=0",
                                      "HostPortType OUT_WS kind=2",
                                      "AddProperty W desc=Power dir=0 flag=0",
                                      "AddProperty SPEED desc=Driver speed dir=0 flag=0"}));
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

// The worked example: 1, 2, 3 with IN_WS not connected, 1, 4, 5 connected;
// the value objects carry (value, b, a, k).
TEST_F(Streams, WorkStreamAssignmentsFollowTheConnection) {
  for (bool connected : {false, true}) {
    SCOPED_TRACE(connected ? "connected" : "not connected");
    zebexp::AssignmentLog::Get().Clear();
    QZ_WORKSTREAM stream;
    EXPECT_EQ(stream.SPEED.v(), 5000.0);
    stream.IN_WS.IsConnected.SetCurrentValue(YWValue(connected));
    EXPECT_EQ(stream.ExecuteAssignments(7, 3), 0);
    const std::vector<std::string> fixed = {"1 SPEED := integer 3600",
                                            "2 W.SPEC := spec 4 (Fixed)",
                                            "3 SPEED.SPEC := spec 4 (Fixed)"};
    const std::vector<std::string> free = {"1 SPEED := integer 3600", "4 W.SPEC := spec 1 (Free)",
                                           "5 SPEED.SPEC := spec 1 (Free)"};
    EXPECT_EQ(Assigned(stream), connected ? free : fixed);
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

TEST_F(Streams, HeatStreamAssignmentsAndTheUsersValue) {
  for (bool connected : {false, true}) {
    zebexp::AssignmentLog::Get().Clear();
    QZ_HEATSTREAM stream;
    stream.IN_HS.IsConnected.SetCurrentValue(YWValue(connected));
    stream.ExecuteAssignments(1, 0);
    EXPECT_EQ(Assigned(stream), std::vector<std::string>{connected ? "2 Q.SPEC := spec 1 (Free)"
                                                                   : "1 Q.SPEC := spec 4 (Fixed)"});
  }
  // A value the user set stands against the library's, whichever came first.
  QZ_WORKSTREAM stream;
  stream.SPEED.SetCurrentValue(YWValue(1200.0));
  stream.W.SPEC().SetCurrentValue(YWValue(QZ_SPEC_FREE));
  zebexp::AssignmentLog::Get().Clear();
  stream.ExecuteAssignments(1, 0);
  EXPECT_EQ(Assigned(stream), (std::vector<std::string>{
                                  "1 SPEED := integer 3600 (user's value stands)",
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
  EXPECT_EQ(Calls(from, {"SetGroupLimits", "AddNonZero", "SetLocalEqnCount", "AddConditional"},
                  stream),
            (std::vector<std::string>{
                "SetGroupLimits group=11", "AddNonZero W", "AddNonZero IN_WS.W",
                "SetGroupLimits group=12", "AddNonZero OUT_WS.W", "AddNonZero W",
                "SetGroupLimits group=13", "AddNonZero SPEED", "AddNonZero IN_WS.SPEED",
                "SetGroupLimits group=14", "AddNonZero OUT_WS.SPEED", "AddNonZero SPEED",
                "SetLocalEqnCount 4"}));
  EXPECT_EQ(stream.m_groupBase, 10);
  EXPECT_EQ(stream.m_ownEquationCount, 4);
  EXPECT_EQ(QZ_ModelType::m_stLastGroup, 14);

  int rows[16];
  int cols[16];
  int* r = rows;
  int* c = cols;
  from = zebexp::CallLog::Get().Calls().size();
  EXPECT_EQ(stream.JacPattern(r, c, nullptr), 4);
  EXPECT_EQ(Calls(from, {"ResetExpressions", "AddEquation", "AddOp", "AddTerm"}, stream),
            (std::vector<std::string>{
                "ResetExpressions ",
                "AddEquation QZ_Eqn1 group=11 index=0", "AddOp op=20 index=0",
                "AddTerm W index=0 column=0", "AddTerm IN_WS.W index=0 column=1",
                "AddEquation QZ_Eqn2 group=12 index=1", "AddOp op=20 index=1",
                "AddTerm OUT_WS.W index=1 column=2", "AddTerm W index=1 column=0",
                "AddEquation QZ_Eqn3 group=13 index=2", "AddOp op=20 index=2",
                "AddTerm SPEED index=2 column=3", "AddTerm IN_WS.SPEED index=2 column=4",
                "AddEquation QZ_Eqn4 group=14 index=3", "AddOp op=20 index=3",
                "AddTerm OUT_WS.SPEED index=3 column=5", "AddTerm SPEED index=3 column=3"}));
  EXPECT_EQ(r - rows, 8);
  EXPECT_EQ(stream.m_ownPatternCount, 8);
  EXPECT_EQ(std::vector<int>(rows, rows + 8), (std::vector<int>{0, 0, 1, 1, 2, 2, 3, 3}));
}

// The same equations whatever the connection; the text the host renders.
TEST_F(Streams, EquationTextIsTheSameConnectedOrNot) {
  const std::vector<std::string> work = {"QZ_Eqn1 (group 1): W = IN_WS.W",
                                         "QZ_Eqn2 (group 2): OUT_WS.W = W",
                                         "QZ_Eqn3 (group 3): SPEED = IN_WS.SPEED",
                                         "QZ_Eqn4 (group 4): OUT_WS.SPEED = SPEED"};
  const std::vector<std::string> heat = {"QZ_Eqn1 (group 1): Q = IN_HS.Q",
                                         "QZ_Eqn2 (group 2): OUT_HS.Q = Q"};
  for (bool connected : {false, true}) {
    SCOPED_TRACE(connected ? "connected" : "not connected");
    QZ_WORKSTREAM w;
    QZ_HEATSTREAM h;
    w.IN_WS.IsConnected.SetCurrentValue(YWValue(connected));
    h.IN_HS.IsConnected.SetCurrentValue(YWValue(connected));
    for (QZ_ModelType* m : std::initializer_list<QZ_ModelType*>{&w, &h}) {
      m->ExecuteAssignments(1, 0);
      const zebexp::ConsistencyReport report = zebexp::CheckConsistency(*m, 0);
      EXPECT_TRUE(report.ok()) << report.Text();
    }
    EXPECT_EQ(zebexp::RenderModel(w), work);
    EXPECT_EQ(zebexp::RenderModel(h), heat);
  }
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
