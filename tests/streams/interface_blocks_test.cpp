// The feed and product interface blocks: the port kind given right after
// each port's registration, the product block's option defaults, the
// feed block's fixed SI side as values, the conversion equations in the
// host's groups and with undimensioned ports, and their residuals at known
// states. Their members, assignments and equation texts per set of
// components are data (tests/data/expected/interface_blocks.txt).

#include <cmath>
#include <string>
#include <vector>

#include "port_fixture.h"
#include "zebexp/consistency.h"
#include "zebexp/evaluate.h"
#include "zebexp/log.h"
#include "zebexp/render.h"

namespace interface_blocks_test {
namespace {

using port_test::PortTest;
using qztest::Lines;
using qztest::SetComponents;

TEST_F(PortTest, BlocksGiveKindZeroAfterEachPortAndTheOptionsTheirDefaults) {
  QZ_CORVANEPRODUCT product;
  EXPECT_STREQ(product.FLASHTYPE.v(), "Pressure & enthalpy");
  EXPECT_STREQ(product.VALIDPHASES.v(), "Vapor-Liquid");

  // The kind is given right after each port's registration.
  zebexp::CallLog::Get().Clear();
  QZ_CORVANEPRODUCT again;
  Lines steps;
  for (const zebexp::HostCall& c : zebexp::CallLog::Get().Calls())
    if (c.op == "AddProperty" && c.other == &again)
      steps.push_back(c.op + " " + c.text.substr(0, c.text.find(' ')));
    else if (c.op == "HostPortType")
      steps.push_back(c.op + " " + c.text);
  EXPECT_EQ(steps, (Lines{"AddProperty FLASHTYPE", "AddProperty VALIDPHASES", "AddProperty PROD",
                          "HostPortType PROD kind=0", "AddProperty EXPORT",
                          "HostPortType EXPORT kind=0"}));
}

// Every SI value comes from the other simulator, so all are fixed; the
// library's side stays free.
TEST_F(PortTest, FeedFixesTheSiSideAlone) {
  QZ_CORVANEFEED feed;
  SetComponents(feed.EXPORT.ComponentList, {"A", "B"});
  SetComponents(feed.FEED.ComponentList, {"A"});
  EXPECT_EQ(Drive(feed), 0);
  for (QZ_REALVARIABLE* v :
       {&feed.EXPORT.F, &feed.EXPORT.T, &feed.EXPORT.P, &feed.EXPORT.H, &feed.EXPORT.V,
        feed.EXPORT.Z.FindElement("A"), feed.EXPORT.Z.FindElement("B")}) {
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->SPEC().v(), QZ_SPEC_FIXED) << v->Name();
  }
  EXPECT_EQ(feed.FEED.F.SPEC().v(), QZ_SPEC_FREE);
  ASSERT_NE(feed.FEED.Z.FindElement("A"), nullptr);
  EXPECT_EQ(feed.FEED.Z.FindElement("A")->SPEC().v(), QZ_SPEC_FREE);
}

// The equations in the groups after the host's last group (20); with
// nothing shared the five scalar conversions alone; ports the host has not
// dimensioned have no mole-fraction elements, and the equations that would
// name them are left out of both views alike.
TEST_F(PortTest, ConversionEquationsInTheHostsGroupsAndWithoutElements) {
  QZ_CORVANEFEED feed;
  SetComponents(feed.EXPORT.ComponentList, {"A", "B", "C"});
  SetComponents(feed.FEED.ComponentList, {"C", "A"});
  QZ_CORVANEPRODUCT product;
  SetComponents(product.PROD.ComponentList, {"C", "A"});
  SetComponents(product.EXPORT.ComponentList, {"A", "B", "C"});
  QZ_ModelType* const blocks[] = {&feed, &product};
  for (QZ_ModelType* block : blocks) {
    Drive(*block);
    const zebexp::ConsistencyReport report = zebexp::CheckConsistency(*block, 20);
    EXPECT_TRUE(report.ok()) << report.Text();
    EXPECT_EQ(report.patternResult, 7);
    const Lines text = zebexp::RenderModel(*block);
    ASSERT_EQ(text.size(), 7u);
    EXPECT_EQ(text[0].substr(0, 20), "QZ_Eqn1 (group 21): ");
    EXPECT_EQ(text[6].substr(0, 20), "QZ_Eqn6 (group 26): ");
  }
  EXPECT_EQ(feed.m_ownEquationCount, 7);
  EXPECT_EQ(product.m_groupBase, 20);

  // Nothing shared: the five scalar conversions alone.
  SetComponents(feed.FEED.ComponentList, {"X"});
  EXPECT_EQ(zebexp::CheckConsistency(feed).patternResult, 5);
  EXPECT_EQ(feed.m_ownEquationCount, 5);

  QZ_CORVANEFEED bare;
  SetComponents(bare.EXPORT.ComponentList, {"A", "B"});
  SetComponents(bare.FEED.ComponentList, {"A", "B"});
  const zebexp::ConsistencyReport report = zebexp::CheckConsistency(bare);
  EXPECT_TRUE(report.ok()) << report.Text();
  EXPECT_EQ(report.patternResult, 5);
}

// The residuals vanish at states the units tie together: 300 K is 26.85 C
// within the rounding of -273.15 + 300.0 in doubles, 1 bar is 1e5 Pa
// exactly; each residual moves with its two variables by the factor and -1.
TEST_F(PortTest, ResidualsVanishAtConvertedStates) {
  QZ_CORVANEFEED feed;
  feed.EXPORT.F.SetCurrentValue(0.01);      // kmol/s
  feed.FEED.F.SetCurrentValue(36.0);        // kmol/hr
  feed.EXPORT.T.SetCurrentValue(300.0);     // K
  feed.FEED.T.SetCurrentValue(26.85);       // C
  feed.EXPORT.P.SetCurrentValue(250000.0);  // Pa
  feed.FEED.P.SetCurrentValue(2.5);         // bar
  feed.EXPORT.H.SetCurrentValue(-2.0e8);    // J/kmol
  feed.FEED.H.SetCurrentValue(-0.2);        // GJ/kmol
  feed.EXPORT.V.SetCurrentValue(22.4);
  feed.FEED.V.SetCurrentValue(22.4);
  QZ_CORVANEPRODUCT product;
  product.PROD.F.SetCurrentValue(7200.0);
  product.EXPORT.F.SetCurrentValue(2.0);
  product.PROD.T.SetCurrentValue(26.85);
  product.EXPORT.T.SetCurrentValue(300.0);
  product.PROD.P.SetCurrentValue(1.0);
  product.EXPORT.P.SetCurrentValue(100000.0);
  product.PROD.H.SetCurrentValue(0.05);
  product.EXPORT.H.SetCurrentValue(5.0e7);
  product.PROD.V.SetCurrentValue(0.5);
  product.EXPORT.V.SetCurrentValue(0.5);
  struct Case {
    QZ_ModelType* block;
    int equation;
    double tolerance;  // 0: exactly
    double factor;     // the derivative by the first variable
  } cases[] = {
      {&feed, 0, 1e-13, 3600.0}, {&feed, 1, 3e-14, 1.0},  {&feed, 2, 1e-15, 1e-05},
      {&feed, 3, 1e-15, 1e-09},  {&feed, 4, 0.0, 1.0},    {&product, 0, 1e-15, 1.0 / 3600.0},
      {&product, 1, 1e-13, 1.0}, {&product, 2, 0.0, 1e5}, {&product, 3, 1e-8, 1e9},
      {&product, 4, 0.0, 1.0},
  };
  QZ_ModelType* const blocks[] = {&feed, &product};
  for (QZ_ModelType* block : blocks) ASSERT_TRUE(zebexp::CheckConsistency(*block).ok());
  for (const Case& c : cases) {
    const std::vector<const QZ_EquationType*> active = zebexp::ActiveEquations(*c.block);
    ASSERT_EQ(active.size(), 5u);
    const zebexp::Evaluation e = zebexp::Evaluate(*active[c.equation], true);
    SCOPED_TRACE(std::to_string(c.equation) + (c.block == &feed ? " feed" : " product"));
    ASSERT_TRUE(e.ok) << e.error;
    if (c.tolerance == 0.0)
      EXPECT_EQ(e.value, 0.0);
    else
      EXPECT_LE(std::fabs(e.value), c.tolerance);
    ASSERT_EQ(e.partials.size(), 2u);
    EXPECT_EQ(e.partials[0].derivative, c.factor);
    EXPECT_EQ(e.partials[1].derivative, -1.0);
  }
  // The one inexact case of the conversions: the temperature offset.
  EXPECT_NE(zebexp::Evaluate(*zebexp::ActiveEquations(feed)[1], false).value, 0.0);
}

}  // namespace
}  // namespace interface_blocks_test
