// The solver's check of a routine's slopes at a solution evaluates only the
// rows a moved unknown reaches; the same check over the whole system at
// every probe is its reference. Both must give the same verdict, the same
// message and the same values, where a routine's answer sits on a corner
// (the two-phase flash with no vapour: the phase-factor routine at a zero
// vapour fraction, or the flash routine at its bubble-point switch) and
// where it sits on none.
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

namespace corner_check_test {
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
Outcome SolveFlash(double t, const char* basis, bool wholeSystem) {
  zebexp::ProbeWholeSystemAtCorners(wholeSystem);
  zebexp::Problem problem(qztest::GenericFlag, qztest::GenericList);
  EXPECT_TRUE(problem.Add("F", PROPS_FLASH2Factory()));
  EXPECT_TRUE(problem.SetComponents("F", {"BENZENE", "TOLUENE"}));
  EXPECT_TRUE(problem.Set("F.FLASHBASIS", basis));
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
    const char* basis;
  };
  // At 70 C the mixture is liquid (sum K z = 0.503 < 1 with the Antoine
  // pressures 0.734 and 0.272 bar): VF = 0, on the corner of the vapour's
  // phase-factor relation (equation basis) or of the flash routine's
  // bubble-point switch (procedure basis). At 95 C two phases: no corner.
  // Each solves: the vapour's factor is what its fractions lack of 1.
  const Case cases[] = {{70.0, "Equation"}, {70.0, "Procedure"}, {95.0, "Procedure"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.t) + " " + c.basis);
    const Outcome restricted = SolveFlash(c.t, c.basis, false);
    const Outcome whole = SolveFlash(c.t, c.basis, true);
    EXPECT_TRUE(restricted.report.converged) << restricted.report.Text();
    EXPECT_EQ(restricted.report.Text(), whole.report.Text());
    EXPECT_EQ(restricted.report.iterations, whole.report.iterations);
    EXPECT_EQ(restricted.values, whole.values);
  }
}

}  // namespace
}  // namespace corner_check_test
