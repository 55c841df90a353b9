// The stand-in's solid routines, called directly: each component's ideal-gas
// heat capacity at 25 C held constant from 25 C, and the liquid's molar
// volume. Values worked by hand from the README's table.
#include <gtest/gtest.h>

#include "common/host_balance.h"
#include "routines/routine_frame.h"
#include "zebexp/routines.h"

namespace flash_test {
namespace phase_routines_test {
namespace {

using routine_test::Frame;

constexpr int kPentaneHexane = 2;

class PhaseRoutines : public qztest::HostBalancedTest {
 protected:
  static void SetUpTestSuite() {
    const char* names[] = {"N-PENTANE", "N-HEXANE"};
    zebexp::DefineRoutineComponentList(kPentaneHexane, names, 2);
  }
};

// cp = a + b T + c T^2 + d T^3 (J/mol/K) at 298.15 K.
double Cp25(double a, double b, double c, double d) {
  const double T = 298.15;
  return a + b * T + c * T * T + d * T * T * T;
}

TEST_F(PhaseRoutines, SolidEnthalpyAndDensity) {
  const double cpPentane = Cp25(-3.626, 4.873e-1, -2.580e-4, 5.305e-8);
  const double cpHexane = Cp25(-4.413, 5.820e-1, -3.119e-4, 6.494e-8);
  const double vPentane = 72.150 / 621.0;
  const double vHexane = 86.177 / 654.8;
  zebexp::Routine14 enthalpy = zebexp::FindRoutine14("wql", "YW55IF_gpisex");
  zebexp::Routine14 density = zebexp::FindRoutine14("wql", "YW55IF_gpismx");
  ASSERT_NE(enthalpy, nullptr);
  ASSERT_NE(density, nullptr);
  const struct {
    double t;
    double x[2];
  } cases[] = {{25.0, {0.5, 0.5}}, {60.0, {0.25, 0.75}}, {-10.0, {1.0, 0.0}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.t);
    Frame h;
    h.Real(c.t).Real(1.0).Reals({c.x[0], c.x[1]}).Out();
    ASSERT_EQ(h.Call14(enthalpy, 0, kPentaneHexane), 0);
    EXPECT_NEAR(h.Output(0), (c.x[0] * cpPentane + c.x[1] * cpHexane) * (c.t - 25.0) * 1e-6, 1e-15);
    Frame rho;
    rho.Real(c.t).Real(1.0).Reals({c.x[0], c.x[1]}).Out();
    ASSERT_EQ(rho.Call14(density, 0, kPentaneHexane), 0);
    EXPECT_NEAR(rho.Output(0), 1.0 / (c.x[0] * vPentane + c.x[1] * vHexane), 1e-12);
  }
  // No derivatives: the host differences them.
  Frame asked;
  asked.Real(25.0).Real(1.0).Reals({0.5, 0.5}).Out();
  EXPECT_EQ(asked.Call14(enthalpy, 4, kPentaneHexane), 6);
}

}  // namespace
}  // namespace phase_routines_test
}  // namespace flash_test
