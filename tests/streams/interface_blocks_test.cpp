// The feed and product interface blocks: their ports with host port kind 0,
// the feed block's fixed SI side, the unit conversions as the host sees
// them, and their residuals at known states.

#include <cmath>
#include <string>
#include <vector>

#include "port_fixture.h"
#include "zebexp/consistency.h"
#include "zebexp/evaluate.h"

namespace {

using port_test::PortTest;
using Lines = std::vector<std::string>;

TEST_F(PortTest, BlocksRegisterTheirPortsWithKindZero) {
  QZ_CORVANEFEED feed;
  QZ_CORVANEPRODUCT product;
  EXPECT_EQ(Members(feed), (Lines{"EXPORT dir 4 \"\" kind 0", "FEED dir 8 \"\" kind 0"}));
  EXPECT_EQ(Members(product),
            (Lines{"FLASHTYPE dir 0 \"Flash type for the Corvane stream to be attached to this "
                   "port\"",
                   "VALIDPHASES dir 0 \"Valid phases\"", "PROD dir 4 \"\" kind 0",
                   "EXPORT dir 8 \"\" kind 0"}));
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
// product block assigns nothing.
TEST_F(PortTest, FeedFixesTheSiSide) {
  QZ_CORVANEFEED feed;
  SetComponents(feed.EXPORT.ComponentList, {"A", "B", "C"});
  SetComponents(feed.FEED.ComponentList, {"A"});
  EXPECT_EQ(Drive(feed), 0);
  EXPECT_EQ(Assigned(feed),
            (Lines{"1 EXPORT.F.SPEC := spec 4 (Fixed)", "2 EXPORT.T.SPEC := spec 4 (Fixed)",
                   "3 EXPORT.P.SPEC := spec 4 (Fixed)", "4 EXPORT.H.SPEC := spec 4 (Fixed)",
                   "5 EXPORT.V.SPEC := spec 4 (Fixed)", "6 EXPORT.Z(\"A\").SPEC := spec 4 (Fixed)",
                   "6 EXPORT.Z(\"B\").SPEC := spec 4 (Fixed)",
                   "6 EXPORT.Z(\"C\").SPEC := spec 4 (Fixed)"}));
  EXPECT_EQ(feed.FEED.F.SPEC().v(), QZ_SPEC_FREE);

  QZ_CORVANEPRODUCT product;
  SetComponents(product.PROD.ComponentList, {"A"});
  EXPECT_EQ(Drive(product), 0);
  EXPECT_TRUE(Assigned(product).empty());
}

// One mole-fraction equation per shared component, in the input port's
// order; a component on one side only has none. Set-up declares the two
// port variables of each equation in the order written.
TEST_F(PortTest, ConversionEquationsAsTheHostSeesThem) {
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
  }
  EXPECT_EQ(zebexp::RenderModel(feed),
            (Lines{"QZ_Eqn1 (group 21): 3600.0 * EXPORT.F = FEED.F",
                   "QZ_Eqn2 (group 22): -273.15 + EXPORT.T = FEED.T",
                   "QZ_Eqn3 (group 23): 1e-05 * EXPORT.P = FEED.P",
                   "QZ_Eqn4 (group 24): 1e-09 * EXPORT.H = FEED.H",
                   "QZ_Eqn5 (group 25): EXPORT.V = FEED.V",
                   "QZ_Eqn6 (group 26): EXPORT.Z(\"A\") = FEED.Z(\"A\")",
                   "QZ_Eqn6 (group 26): EXPORT.Z(\"C\") = FEED.Z(\"C\")"}));
  EXPECT_EQ(zebexp::RenderModel(product),
            (Lines{"QZ_Eqn1 (group 21): 0.0002777777777777778 * PROD.F = EXPORT.F",
                   "QZ_Eqn2 (group 22): 273.15 + PROD.T = EXPORT.T",
                   "QZ_Eqn3 (group 23): 100000.0 * PROD.P = EXPORT.P",
                   "QZ_Eqn4 (group 24): 1000000000.0 * PROD.H = EXPORT.H",
                   "QZ_Eqn5 (group 25): PROD.V = EXPORT.V",
                   "QZ_Eqn6 (group 26): PROD.Z(\"C\") = EXPORT.Z(\"C\")",
                   "QZ_Eqn6 (group 26): PROD.Z(\"A\") = EXPORT.Z(\"A\")"}));
  EXPECT_EQ(feed.m_ownEquationCount, 7);
  EXPECT_EQ(product.m_groupBase, 20);

  // Nothing shared: the five scalar conversions alone.
  SetComponents(feed.FEED.ComponentList, {"X"});
  EXPECT_EQ(zebexp::CheckConsistency(feed).patternResult, 5);
  EXPECT_EQ(feed.m_ownEquationCount, 5);

  // Ports the host has not dimensioned have no mole-fraction elements: the
  // equations that would name them are left out of both views alike.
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
