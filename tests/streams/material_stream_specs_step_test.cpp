// The material stream's specifications through the host's assignment step:
// what a holder assigns to its ports beats the ports' own defaults, what a
// run no longer makes is withdrawn (a stream connected, disconnected and
// connected again reads as one freshly connected; a class without solids
// leaves no substream behind), and the host's matching of connected ports,
// which the stream reads in its assignments.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "common/generic_problem.h"
#include "common/host_balance.h"
#include "quorlith/generic.h"
#include "streams/stream_types.h"
#include "zebexp/assignment_log.h"
#include "zebexp/problem.h"
#include "zebexp/render.h"
#include "zebexp/vars.h"

extern "C" QZ_ModelType* MATERIALSTREAMFactory();
extern "C" QZ_ModelType* CORVANEFEEDFactory();

namespace material_stream_specs_step_test {
namespace {

using qztest::GenericFlag;
using qztest::GenericList;

// Every variable of an object's member tree by path: specification, value
// and bounds as the host reads them.
void Collect(zebexp::Problem& problem, QZ_Type* object, std::map<std::string, std::string>& out) {
  if (object == nullptr) return;
  if (auto* v = dynamic_cast<QZ_Variable*>(object)) {
    out[problem.PathOf(v)] = zebexp::ValueText(v->CurrentAttribute(zebexp::Attribute::kSpec)) +
                             " " + zebexp::ValueText(v->CurrentValue()) + " [" +
                             zebexp::ValueText(v->CurrentLower()) + ", " +
                             zebexp::ValueText(v->CurrentUpper()) + "]";
  } else if (auto* container = dynamic_cast<QZ_Container*>(object)) {
    for (int i = 0; i < container->PropertyCount(); ++i)
      Collect(problem, container->Property(i), out);
  } else if (auto* array = dynamic_cast<QZ_Matrix*>(object)) {
    for (int i = 0; i < array->ElementCount(); ++i) Collect(problem, array->Element(i), out);
  }
}

// A variable of a problem by path; a failure, and null, when there is none.
QZ_Variable* VariableAt(zebexp::Problem& problem, const std::string& path) {
  auto* v = dynamic_cast<QZ_Variable*>(problem.Find(path.c_str()));
  if (v == nullptr) ADD_FAILURE() << "no variable " << path;
  return v;
}
QZ_SpecType SpecAt(zebexp::Problem& problem, const std::string& path) {
  const QZ_Variable* v = VariableAt(problem, path);
  return v != nullptr ? v->CurrentSpec() : QZ_SpecType(0);
}

// A problem of material streams of the components A and B.
class StreamStep : public qztest::HostBalancedTest {
 protected:
  zebexp::Problem problem{GenericFlag, GenericList};

  void Streams(std::initializer_list<const char*> names) {
    for (const char* name : names) {
      ASSERT_TRUE(problem.Add(name, MATERIALSTREAMFactory()));
      ASSERT_TRUE(problem.SetComponents(name, {"A", "B"}));
    }
  }
  void Step() {
    std::string why;
    ASSERT_TRUE(problem.RunAssignmentStep(&why)) << why;
    EXPECT_LE(problem.LastStep().passes, zebexp::Problem::kMostPasses);
  }
  std::map<std::string, std::string> Snapshot(const char* instance) {
    std::map<std::string, std::string> out;
    Collect(problem, problem.FindInstance(instance), out);
    return out;
  }
};

// A port's list of three components under a stream of two: the stream's 73
// gives every element 1/2, beating the port's own 1/3, although the port
// runs after the stream in every pass.
TEST_F(StreamStep, TheStreamsStartFractionsBeatThePortsOwn) {
  Streams({"S"});
  ASSERT_TRUE(problem.SetComponents("S.IN_F", {"A", "B", "C"}));
  Step();
  for (const char* c : {"A", "B", "C"}) {
    const QZ_Variable* z = VariableAt(problem, std::string("S.IN_F.Z(\"") + c + "\")");
    ASSERT_NE(z, nullptr);
    EXPECT_EQ(z->v(), 0.5) << c;
  }
  // The port made its own 1/3 all the same: beaten, not lost.
  bool beaten = false;
  for (const zebexp::AssignmentRecord& r : zebexp::AssignmentLog::Get().Records())
    if (r.name.empty() && r.value.Real() == 1.0 / 3 && r.beaten) beaten = true;
  EXPECT_TRUE(beaten);
}

// Connected, disconnected and connected again, the stream reads as one
// freshly connected, and in between as a fresh feed: the feed's Fixed T,
// P and inlet AV (194, 195, 206) and the connected run's free flow and
// pressure (166, 214) are withdrawn when the run no longer makes them.
TEST_F(StreamStep, AReconnectedStreamEqualsAFreshlyConnectedOne) {
  Streams({"U", "S"});
  zebexp::Problem fresh{GenericFlag, GenericList};
  zebexp::Problem feed{GenericFlag, GenericList};
  for (zebexp::Problem* p : {&fresh, &feed})
    for (const char* name : {"U", "S"}) {
      ASSERT_TRUE(p->Add(name, MATERIALSTREAMFactory()));
      ASSERT_TRUE(p->SetComponents(name, {"A", "B"}));
    }
  ASSERT_TRUE(fresh.Connect("U.OUT_P", "S.IN_F"));
  std::string why;
  ASSERT_TRUE(fresh.RunAssignmentStep(&why)) << why;
  ASSERT_TRUE(feed.RunAssignmentStep(&why)) << why;
  std::map<std::string, std::string> connected, open;
  Collect(fresh, fresh.FindInstance("S"), connected);
  Collect(feed, feed.FindInstance("S"), open);
  // The two differ where the feed's specifications stand.
  ASSERT_EQ(connected.at("S.T").rfind("spec 1 (Free) ", 0), 0u) << connected.at("S.T");
  ASSERT_EQ(open.at("S.T").rfind("spec 4 (Fixed) ", 0), 0u) << open.at("S.T");
  ASSERT_EQ(open.at("S.IN_F.AV").rfind("spec 4 (Fixed) ", 0), 0u) << open.at("S.IN_F.AV");

  ASSERT_TRUE(problem.Connect("U.OUT_P", "S.IN_F"));
  Step();
  EXPECT_EQ(Snapshot("S"), connected);
  ASSERT_TRUE(problem.Disconnect("S.IN_F", &why)) << why;
  Step();
  EXPECT_EQ(Snapshot("S"), open);
  ASSERT_TRUE(problem.Connect("U.OUT_P", "S.IN_F"));
  Step();
  EXPECT_EQ(Snapshot("S"), connected);
  EXPECT_TRUE(problem.Build(&why)) << why;
}

// Connected to the feed block's FEED (a port without AV and reverse state),
// the inlet's AV is not matched: the stream fixes it at 1 (93, 94) and
// leaves the reverse state alone; connected to another stream's outlet,
// everything is matched: AV is the other's, the reverse state Fixed (221 to
// 224).
TEST_F(StreamStep, TheHostsMatchingDecidesTheInletsAVAndReverseState) {
  struct Case {
    const char* what;
    const char* instance;
    QZ_ModelType* (*make)();
    const char* from;
    QZ_SpecType av, reverse;
  };
  const Case cases[] = {
      {"feed block", "B", &CORVANEFEEDFactory, "B.FEED", QZ_SPEC_FIXED, QZ_SPEC_FREE},
      {"stream", "U", &MATERIALSTREAMFactory, "U.OUT_P", QZ_SPEC_FREE, QZ_SPEC_FIXED},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    zebexp::Problem p{GenericFlag, GenericList};
    ASSERT_TRUE(p.Add(c.instance, c.make()));
    ASSERT_TRUE(p.Add("S", MATERIALSTREAMFactory()));
    for (const char* name : {c.instance, "S"}) ASSERT_TRUE(p.SetComponents(name, {"A", "B"}));
    std::string why;
    ASSERT_TRUE(p.Connect(c.from, "S.IN_F", &why)) << why;
    ASSERT_TRUE(p.RunAssignmentStep(&why)) << why;
    QZ_Variable* av = VariableAt(p, "S.IN_F.AV");
    ASSERT_NE(av, nullptr);
    EXPECT_EQ(av->ISMATCHED().v(), c.av == QZ_SPEC_FREE);
    EXPECT_EQ(av->CurrentSpec(), c.av);
    if (c.av == QZ_SPEC_FIXED) {
      EXPECT_EQ(av->v(), 1.0);
    }
    for (const char* path :
         {"S.IN_F.TREV", "S.IN_F.HREV", "S.IN_F.AVREV", "S.IN_F.ZREV(\"A\")", "S.IN_F.ZREV(\"B\")"})
      EXPECT_EQ(SpecAt(p, path), c.reverse) << path;
    // Matched variables are one variable of the problem once built.
    ASSERT_TRUE(p.Build(&why)) << why;
    EXPECT_EQ(p.Matched(av).size(), c.av == QZ_SPEC_FREE ? 2u : 0u);
  }
}

TEST_F(StreamStep, DisconnectRefusesAPortThatIsNotConnected) {
  Streams({"S"});
  std::string why;
  EXPECT_FALSE(problem.Disconnect("S.IN_F", &why));
  EXPECT_EQ(why, "port S.IN_F is not connected");
  EXPECT_FALSE(problem.Disconnect("S.NOPORT", &why));
  EXPECT_EQ(why, "no port S.NOPORT");
  EXPECT_FALSE(problem.Disconnect("S.T", &why));
  EXPECT_EQ(why, "S.T is a variable, not a port");
}

// A stream of a class with an NC substream, switched to "CONVEN" with
// SOLIDSPRESENT still "Yes": the substream's name, set and switch, on the
// stream and on both ports, are withdrawn with the assignments that made
// them, and the inlet's NC variables go with its set. Before the switch a
// feed's distribution is Fixed once the inlet made its intervals.
TEST_F(StreamStep, AClassWithoutSolidsLeavesNoSubstreamBehind) {
  for (const char* cls : {"MIXNC", "MIXNCPSD"}) {
    SCOPED_TRACE(cls);
    zebexp::Problem p{GenericFlag, GenericList};
    ASSERT_TRUE(p.Add("S", MATERIALSTREAMFactory()));
    ASSERT_TRUE(p.SetComponents("S", {"A", "B"}));
    ASSERT_TRUE(p.DefineList("NC1", {"COAL"}));
    ASSERT_TRUE(p.Set("S.SOLIDSPRESENT", "Yes"));
    ASSERT_TRUE(p.SetGlobal("GLOBALSTREAMCLASS", cls));
    std::string why;
    ASSERT_TRUE(p.RunAssignmentStep(&why)) << why;
    const auto text = [&](const std::string& path) {
      auto* v = dynamic_cast<QZ_VarParam*>(p.Find(path.c_str()));
      return v != nullptr ? zebexp::ValueText(v->CurrentValue()) : "(none)";
    };
    const auto list = [&](const std::string& path) {
      auto* l = dynamic_cast<QZ_COMPONENTLISTNAME*>(p.Find(path.c_str()));
      return l != nullptr ? std::string(l->ListName()) + ":" + std::to_string(l->ComponentCount())
                          : "(none)";
    };
    const bool psd = std::string(cls) == "MIXNCPSD";
    for (const std::string at : {"S.", "S.IN_F.", "S.OUT_P."}) {
      EXPECT_EQ(text(at + "NCSOLID"), "set {1}") << at;
      EXPECT_EQ(list(at + "NCSOLIDS"), "NC1:1") << at;
      EXPECT_EQ(text(at + "PSDNC"), psd ? "integer 1" : "integer 0") << at;
    }
    EXPECT_EQ(SpecAt(p, "S.IN_F.FM_NC(1)"), QZ_SPEC_FIXED);
    for (int j = 1; j <= 10; ++j) {
      auto* d = dynamic_cast<QZ_Variable*>(
          p.Find(("S.IN_F.PSD_NC(1," + std::to_string(j) + ")").c_str()));
      if (psd) {
        ASSERT_NE(d, nullptr) << j;
        EXPECT_EQ(d->CurrentSpec(), QZ_SPEC_FIXED) << j;
      } else {
        EXPECT_EQ(d, nullptr) << j;
      }
    }

    ASSERT_TRUE(p.SetGlobal("GLOBALSTREAMCLASS", "CONVEN"));
    ASSERT_TRUE(p.RunAssignmentStep(&why)) << why;
    EXPECT_EQ(text("S.SOLIDSPRESENT"), "text \"Yes\"");
    for (const std::string at : {"S.", "S.IN_F.", "S.OUT_P."}) {
      EXPECT_EQ(text(at + "NCSOLID"), "set {}") << at;
      EXPECT_EQ(list(at + "NCSOLIDS"), ":0") << at;
      EXPECT_EQ(text(at + "PSDNC"), "integer 0") << at;
    }
    EXPECT_EQ(p.Find("S.IN_F.FM_NC(1)"), nullptr);
    EXPECT_EQ(p.Find("S.IN_F.PSD_NC(1,1)"), nullptr);
    EXPECT_TRUE(p.Build(&why)) << why;
  }
}

}  // namespace
}  // namespace material_stream_specs_step_test
