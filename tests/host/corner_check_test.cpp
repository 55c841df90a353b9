// The solver's check of a routine's slopes at a solution evaluates only the
// rows a moved unknown reaches; the same check over the whole system at
// every probe is its reference. Both must give the same verdict, the same
// message and the same values, where the routine hides a corner (the
// two-phase flash's vapour factor with no vapour) and where it hides none.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/generic_problem.h"
#include "common/host_balance.h"
#include "zebexp/log.h"
#include "zebexp/problem.h"
#include "zebexp/solver.h"
#include "zebexp/testing.h"
#include "zebexp/vars.h"

extern "C" QZ_ModelType* PROPS_FLASH2Factory();

namespace {

class CornerCheck : public qztest::HostBalancedTest {
 protected:
  void SetUp() override { zebexp::CallLog::Get().SetEnabled(false); }
  void TearDown() override { zebexp::ProbeWholeSystemAtCorners(false); }
};

struct Outcome {
  zebexp::SolveReport report;
  std::vector<double> values;  // every variable of the problem, in its order
};

// Benzene and toluene, Z = (0.5, 0.5), at T and 1 bar on the procedure
// basis. The phase compositions start apart (Y = 0.6/0.4, X = 0.4/0.6) as
// a user starts them: equal ones cannot tell the phases apart.
Outcome SolveFlash(double t, bool wholeSystem) {
  zebexp::ProbeWholeSystemAtCorners(wholeSystem);
  zebexp::Problem problem(qztest::GenericFlag, qztest::GenericList);
  EXPECT_TRUE(problem.Add("F", PROPS_FLASH2Factory()));
  EXPECT_TRUE(problem.SetComponents("F", {"BENZENE", "TOLUENE"}));
  EXPECT_TRUE(problem.Set("F.FLASHBASIS", "Procedure"));
  EXPECT_TRUE(problem.Set("F.PROPMODE", "Rigorous"));
  std::string why;
  EXPECT_TRUE(problem.Build(&why)) << why;
  EXPECT_TRUE(problem.Fix("F.T", t));
  EXPECT_TRUE(problem.Fix("F.P", 1.0));
  EXPECT_TRUE(problem.Fix("F.Z(\"BENZENE\")", 0.5));
  EXPECT_TRUE(problem.Fix("F.Z(\"TOLUENE\")", 0.5));
  EXPECT_TRUE(problem.SetValue("F.Y(\"BENZENE\")", 0.6));
  EXPECT_TRUE(problem.SetValue("F.Y(\"TOLUENE\")", 0.4));
  EXPECT_TRUE(problem.SetValue("F.X(\"BENZENE\")", 0.4));
  EXPECT_TRUE(problem.SetValue("F.X(\"TOLUENE\")", 0.6));
  Outcome outcome{zebexp::Solve(problem), {}};
  for (QZ_Variable* v : problem.Variables()) outcome.values.push_back(v->v());
  return outcome;
}

TEST_F(CornerCheck, TheRowsAMovedUnknownReachesGiveTheWholeSystemsVerdict) {
  struct Case {
    double t;
    bool converged;
    const char* named;  // an unknown the message names as undetermined
  };
  // At 70 C the mixture is liquid (sum K z = 0.503 < 1 with the Antoine
  // pressures 0.734 and 0.272 bar): the routine answers VF = 0, where the
  // vapour factor's slope is a corner's. At 95 C two phases: no corner.
  const Case cases[] = {{70.0, false, "F.VFACTOR"}, {95.0, true, nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.t);
    const Outcome restricted = SolveFlash(c.t, false);
    const Outcome whole = SolveFlash(c.t, true);
    EXPECT_EQ(restricted.report.converged, c.converged) << restricted.report.Text();
    if (c.named != nullptr) {
      EXPECT_NE(restricted.report.message.find(std::string("do not determine")), std::string::npos)
          << restricted.report.message;
      EXPECT_NE(restricted.report.message.find(c.named), std::string::npos)
          << restricted.report.message;
    }
    EXPECT_EQ(restricted.report.Text(), whole.report.Text());
    EXPECT_EQ(restricted.report.iterations, whole.report.iterations);
    EXPECT_EQ(restricted.values, whole.values);
  }
}

}  // namespace
