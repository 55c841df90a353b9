// The stand-in's reaction equilibrium residual, called directly: r = sum
// nu_i ln x_i over the components with a coefficient, x normalised, every
// equilibrium constant 1; the salt equilibrium and the solid entropy fail by
// design.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "common/host_balance.h"
#include "routines/routine_frame.h"
#include "zebexp/routines.h"

namespace eflash_test {
namespace {

using routine_test::Frame;

constexpr int kPentaneHexaneWater = 4;

class ReactionRoutines : public qztest::HostBalancedTest {
 protected:
  static void SetUpTestSuite() {
    const char* names[] = {"N-PENTANE", "N-HEXANE", "WATER"};
    zebexp::DefineRoutineComponentList(kPentaneHexaneWater, names, 3);
  }
};

zebexp::Routine14 Entry(const char* entry) {
  zebexp::Routine14 routine = zebexp::FindRoutine14("wql", entry);
  EXPECT_NE(routine, nullptr) << zebexp::LastRoutineError();
  return routine;
}

TEST_F(ReactionRoutines, EquilibriumResidualWithEveryConstantOne) {
  struct Case {
    std::vector<double> x;
    std::vector<double> nu;
    int failure;
    double r;
  };
  const Case cases[] = {
      // ln(0.75 / 0.25): x not normalised, WATER without a coefficient.
      {{0.5, 1.5, 0.0}, {-1, 1, 0}, 0, std::log(3.0)},
      {{0.2, 0.2, 0.6}, {-2, 1, 1}, 0, -2 * std::log(0.2) + std::log(0.2) + std::log(0.6)},
      {{0.0, 1.0, 0.0}, {-1, 1, 0}, 4, 0.0},   // a reactant absent
      {{0.5, 0.5, 0.0}, {-1, 1, 0}, 0, 0.0},   // WATER absent, without a coefficient
      {{-0.1, 1.1, 0.0}, {-1, 1, 0}, 4, 0.0},  // a negative fraction
  };
  for (const Case& c : cases) {
    Frame f;
    // The component types run over the chemistry's list, which may be longer.
    f.Real(25).Real(1).Reals(c.x).Texts({"VLE", "VLE", "VLE", "Ion"}).Reals(c.nu).Out();
    ASSERT_EQ(f.Call14(Entry("YW55IF_gppEqResid"), 0, kPentaneHexaneWater), c.failure);
    if (c.failure == 0)
      EXPECT_NEAR(f.Output(0), c.r, 1e-12);
    else
      EXPECT_EQ(f.Output(0), Frame::kFill);
  }
  Frame shorter;  // coefficients over fewer names than the list
  shorter.Real(25).Real(1).Reals({0.5, 0.5, 0}).Texts({"VLE"}).Reals({-1, 1}).Out();
  EXPECT_EQ(shorter.Call14(Entry("YW55IF_gppEqResid"), 0, kPentaneHexaneWater), 3);
}

TEST_F(ReactionRoutines, SaltEquilibriumAndSolidEntropyFailByDesign) {
  Frame salt;
  salt.Real(25).Real(1).Reals({0.5, 0.5, 0}).Texts({"VLE", "VLE", "VLE"}).Reals({-1, 1, 0})
      .Real(0.5).Out();
  EXPECT_EQ(salt.Call14(Entry("YW55IF_gppSaltResid"), 0, kPentaneHexaneWater), 1);
  Frame entropy;
  entropy.Real(25).Real(1).Reals({1, 0, 0}).Out();
  EXPECT_EQ(entropy.Call14(Entry("YW55IF_gpissx"), 0, kPentaneHexaneWater), 1);
}

}  // namespace
}  // namespace eflash_test
