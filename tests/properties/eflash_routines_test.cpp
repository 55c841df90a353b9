// The electrolyte flash's residual routines called directly over the
// flash's components.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "common/host_balance.h"
#include "routines/routine_frame.h"
#include "zebexp/routines.h"

namespace eflash_test {
namespace eflash_routines_test {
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

// The flash's residual routines over components without formation data of
// aqueous species name them through the failure flag 3 (a coefficient 0
// needs no data); coefficients over fewer names than the list fail with 3
// as well. The numbers themselves: tests/routines/electrolyte_routines_test.
TEST_F(ReactionRoutines, ResidualsNameSpeciesWithoutData) {
  struct Case {
    const char* entry;
    std::vector<double> nu;
    int failure;
  };
  const Case cases[] = {
      {"YW55IF_gppEqResid", {-1, 1, 0}, 3},
      {"YW55IF_gppSaltResid", {-1, 1, 0}, 3},
      {"YW55IF_gppEqResid", {0, 0, 0}, 0},  // ln Q = 0 = ln K
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    Frame f;
    f.Real(25).Real(1).Reals({0.5, 0.5, 0}).Texts({"VLE", "VLE", "VLE", "Ion"}).Reals(c.nu);
    if (std::string(c.entry) == "YW55IF_gppSaltResid") f.Real(0.5);
    f.Out();
    ASSERT_EQ(f.Call14(Entry(c.entry), 0, kPentaneHexaneWater), c.failure);
    if (c.failure != 0) {
      EXPECT_EQ(f.Output(0), Frame::kFill);
    }
  }
  Frame shorter;  // coefficients over fewer names than the list
  shorter.Real(25).Real(1).Reals({0.5, 0.5, 0}).Texts({"VLE"}).Reals({-1, 1}).Out();
  EXPECT_EQ(shorter.Call14(Entry("YW55IF_gppEqResid"), 0, kPentaneHexaneWater), 3);
}

}  // namespace
}  // namespace eflash_routines_test
}  // namespace eflash_test
