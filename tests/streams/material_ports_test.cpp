// The material port chain, its reverse-flow and extra-constraint branches
// and the SI mole-fraction port: members and their registration, the
// assignments of one run for 0, 1 and 3 components, bounds from the
// simulation's limits, the reverse-flow bounds, and the faults mended (an
// unbound limit, an array not bound to its set).

#include <memory>
#include <string>
#include <vector>

#include "port_fixture.h"
#include "references/reference_kit.h"
#include "zebexp/assignment_log.h"

namespace material_ports_test {
namespace {

using port_test::PortTest;
using qztest::Assigned;
using qztest::Lines;
using qztest::Members;
using qztest::SetComponents;

// A port of the chain with its last level's members registered after those
// of the levels above it, each level in its table order.
TEST_F(PortTest, ChainRegistersEveryLevelInTableOrder) {
  QZ_MATERIALPORTRPREV port;
  EXPECT_EQ(Members(port), (Lines{"F dir 0 \"Molar flow rate\"",
                                  "Z dir 0 \"Mole fractions\"",
                                  "T dir 0 \"Temperature\"",
                                  "P dir 0 \"Pressure\"",
                                  "H dir 0 \"Molar enthalpy\"",
                                  "V dir 0 \"Molar Volume\"",
                                  "T_MAX dir 0 \"Temperature upper limit (C)\"",
                                  "T_MIN dir 0 \"Temperature lower limit (C)\"",
                                  "AV dir 0 null",
                                  "SLIP dir 0 null",
                                  "SEGMENTS dir 0 null",
                                  "SITES dir 0 null",
                                  "ATTS dir 0 null",
                                  "SEGATTS dir 0 null",
                                  "SITEATTS dir 0 null",
                                  "SITESEGATTS dir 0 null",
                                  "CATATTS dir 0 null",
                                  "CATSITEATTS dir 0 null",
                                  "POLSCALAR dir 0 null",
                                  "POLSEG dir 0 null",
                                  "POLSITE dir 0 null",
                                  "POLSITESEG dir 0 null",
                                  "CATSCALAR dir 0 null",
                                  "CATSITE dir 0 null",
                                  "RSET dir 0 null",
                                  "W dir 0 null",
                                  "AVREV dir 0 null",
                                  "TREV dir 0 null",
                                  "HREV dir 0 null",
                                  "ZREV dir 0 null"}));
  const std::string extra =
      "EXTRA dir 0 \"Extra constraint variable for external condenser option in Trayvex\"";
  const Lines reverse = {"AVREV dir 0 null", "TREV dir 0 null", "HREV dir 0 null",
                         "ZREV dir 0 null"};
  QZ_MATERIALPORTREV rev;
  QZ_MATERIALPORTRREV rrev;
  QZ_MATERIALPORT_EXT ext;
  QZ_MATERIALPORTREV_EXT revExt;
  EXPECT_EQ(Members(rev, 9), reverse);
  EXPECT_EQ(Members(rrev, 10), reverse);
  EXPECT_EQ(Members(ext, 9), Lines{extra});
  EXPECT_EQ(Members(revExt, 9), (Lines{reverse[0], reverse[1], reverse[2], reverse[3], extra}));

  // The SI port is no member of the chain: its own order and descriptions.
  QZ_MOLEFRACTIONPORT_SI si;
  EXPECT_EQ(Members(si),
            (Lines{"EXPORTAS dir 0 null", "F dir 0 \"Molar flow rate\"", "T dir 0 \"Temperature\"",
                   "P dir 0 \"Pressure\"", "H dir 0 \"Molar enthalpy\"", "V dir 0 \"Molar volume\"",
                   "Z dir 0 \"Mole fractions\""}));
  EXPECT_FALSE(si.ContainerDerivesFrom(QZ_MOLEFRACTIONPORT::QZ_ContainerId()));
  EXPECT_TRUE(revExt.ContainerDerivesFrom("port mainport\tv10"));
}

// One run of the richest chain port: each level after the one above it,
// each numbering from 1; start fractions 1/n per component.
TEST_F(PortTest, ChainAssignmentSequenceForZeroOneAndThreeComponents) {
  struct Case {
    std::vector<const char*> components;
    Lines fractions;  // the lines of one component loop, for Z and for ZREV
  } cases[] = {
      {{}, {}},
      {{"WATER"}, {"(\"WATER\") := real 1.0"}},
      {{"WATER", "METHANE", "ETHANE"},
       {"(\"WATER\") := real 0.3333333333333333", "(\"METHANE\") := real 0.3333333333333333",
        "(\"ETHANE\") := real 0.3333333333333333"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.components.size());
    QZ_MATERIALPORTRPREV port;
    port.ComponentList.SetComponents(c.components.data(), static_cast<int>(c.components.size()));
    EXPECT_EQ(Drive(port), 0);
    Lines expected;
    for (const std::string& f : c.fractions) expected.push_back("1 Z" + f);
    for (const char* line :
         {"1 T_MAX := real 9726.85", "2 T_MIN := real -253.15", "3 AV := real 1.0",
          "4 T.UPPER := real 9726.85", "5 T.LOWER := real -253.15", "1 SLIP := real 1.0",
          "1 AVREV := real 1.0", "2 TREV.UPPER := real 9726.85", "3 TREV.LOWER := real -253.15"})
      expected.push_back(line);
    for (const std::string& f : c.fractions) expected.push_back("4 ZREV" + f);
    expected.push_back("5 F.LOWER := real -100000000.0");
    EXPECT_EQ(Assigned(port), expected);
  }
}

// The levels hand a - 1 up the chain, each assigning with the a it got.
TEST_F(PortTest, EachLevelAssignsWithTheArgumentsItReceived) {
  QZ_MATERIALPORTRPREV port;
  SetComponents(port.ComponentList, {"A"});
  ASSERT_EQ(m_simulation.Bind(port), 0);
  port.SetDims();
  port.ExecuteAssignments(10, 3);
  Lines seen;
  for (const zebexp::AssignmentRecord& r : zebexp::AssignmentLog::Get().Records())
    seen.push_back(r.name + " " + std::to_string(r.a) + " " + std::to_string(r.b));
  EXPECT_EQ(seen.front(), " 5 3");   // Z("A") from MAINPORT, five levels up
  EXPECT_EQ(seen[1], "T_MAX 7 3");   // MATERIALPORT, three levels up
  EXPECT_EQ(seen.back(), "F 10 3");  // the reverse-flow level itself
}

// T's bounds are the simulation's limits as they stand at each run.
TEST_F(PortTest, TemperatureBoundsFollowTheGlobalLimits) {
  QZ_MATERIALPORTREV port;
  Drive(port);
  EXPECT_EQ(port.T.CurrentUpper().Real(), 9726.85);
  EXPECT_EQ(port.T.CurrentLower().Real(), -253.15);
  EXPECT_EQ(port.AV.v(), 1.0);

  Global<QZ_REALPARAMETER>("T_MAX").SetCurrentValue(500.0);  // the user's limits stand
  Global<QZ_REALPARAMETER>("T_MIN").SetCurrentValue(-40.0);
  port.ExecuteAssignments(1, 0);
  EXPECT_EQ(port.T.CurrentUpper().Real(), 500.0);
  EXPECT_EQ(port.T.CurrentLower().Real(), -40.0);
  EXPECT_EQ(port.TREV.CurrentUpper().Real(), 500.0);
  EXPECT_EQ(port.TREV.CurrentLower().Real(), -40.0);
}

// Only the reverse-flow ports let the forward flow turn negative.
TEST_F(PortTest, ReverseFlowLowerBoundOnlyOnReversePorts) {
  struct Case {
    const char* name;
    std::unique_ptr<QZ_MAINPORT> port;
    double lower;
  };
  Case cases[] = {
      {"MAINPORT", std::make_unique<QZ_MAINPORT>(), 0.0},
      {"MATERIALPORT", std::make_unique<QZ_MATERIALPORT>(), 0.0},
      {"MATERIALPORTR", std::make_unique<QZ_MATERIALPORTR>(), 0.0},
      {"MATERIALPORTRP", std::make_unique<QZ_MATERIALPORTRP>(), 0.0},
      {"MATERIALPORT_EXT", std::make_unique<QZ_MATERIALPORT_EXT>(), 0.0},
      {"MATERIALPORTREV", std::make_unique<QZ_MATERIALPORTREV>(), -1.0e8},
      {"MATERIALPORTRREV", std::make_unique<QZ_MATERIALPORTRREV>(), -1.0e8},
      {"MATERIALPORTRPREV", std::make_unique<QZ_MATERIALPORTRPREV>(), -1.0e8},
      {"MATERIALPORTREV_EXT", std::make_unique<QZ_MATERIALPORTREV_EXT>(), -1.0e8},
      {"APPORT", std::make_unique<QZ_APPORT>(), -1.0e8},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    Drive(*c.port);
    EXPECT_EQ(c.port->F.CurrentLower().Real(), c.lower);
    int flowBounds = 0;
    for (const zebexp::AssignmentRecord& r : zebexp::AssignmentLog::Get().Records())
      flowBounds += r.holder == &c.port->F;
    EXPECT_EQ(flowBounds, c.lower < 0 ? 1 : 0);  // the reverse layer runs once
  }
}

TEST_F(PortTest, PolymerRateBoundsCoverTheReactionSet) {
  for (int reactions : {0, 2}) {
    QZ_MATERIALPORTRP port;
    port.RSET.SetCurrentValue(QZ_IntSetValue(1, reactions));
    Drive(port);
    Lines bounds;
    for (const std::string& line : Assigned(port))
      if (line.rfind("1 W", 0) == 0) bounds.push_back(line);
    EXPECT_EQ(bounds, reactions == 0
                          ? Lines{}
                          : (Lines{"1 W(1).LOWER := integer -1", "1 W(2).LOWER := integer -1"}));
  }
}

TEST_F(PortTest, SiPortExportsAsMoleFractionPort) {
  QZ_MOLEFRACTIONPORT_SI port;
  EXPECT_STREQ(port.EXPORTAS.v(), "Ignore");
  Drive(port);
  EXPECT_EQ(Assigned(port), Lines{"1 EXPORTAS := text \"MoleFractionPort\""});
  EXPECT_STREQ(port.EXPORTAS.v(), "MoleFractionPort");
  EXPECT_EQ(port.Z.ElementCount(), 0);  // no components, no fractions
  SetComponents(port.ComponentList, {"A", "B"});
  EXPECT_EQ(port.Z.ElementCount(), 2);  // the bound array follows its list
  EXPECT_EQ(port.Z("B").v(), 1.0);      // and keeps the type's default: no start fraction
}

// A level below MATERIALPORT reads the limits through the links that level
// holds. Unbound, every level that reads them refuses its own assignments
// instead of reading through a null link; the others still run.
TEST_F(PortTest, UnboundLimitsAreNeverRead) {
  QZ_MATERIALPORTREV_EXT port;
  SetComponents(port.ComponentList, {"A"});
  port.SetDims();
  EXPECT_EQ(port.ExecuteAssignments(1, 0), qz::kUnboundReference);
  EXPECT_EQ(Assigned(port), Lines{"1 Z(\"A\") := real 1.0"});
  EXPECT_EQ(port.TREV.CurrentUpper().Real(), 5000.0);  // the type's own bound stays
}

// Assignments over components look each element up: an array the host has
// not bound to its list (no SetDims yet) has none, and nothing is assigned
// to it.
TEST_F(PortTest, ElementsMissingFromTheArrayAreSkipped) {
  QZ_MATERIALPORTREV port;
  SetComponents(port.ComponentList, {"A", "B", "C"});
  ASSERT_EQ(m_simulation.Bind(port), 0);  // no SetDims: Z and ZREV have no element
  EXPECT_EQ(port.ExecuteAssignments(1, 0), 0);
  for (const std::string& line : Assigned(port)) {
    EXPECT_EQ(line.find("Z("), std::string::npos) << line;
    EXPECT_EQ(line.find("ZREV("), std::string::npos) << line;
  }
  EXPECT_EQ(Assigned(port).size(), 9u);  // the five of MATERIALPORT and four of the layer
}

}  // namespace
}  // namespace material_ports_test
