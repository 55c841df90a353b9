// The stand-in routines the stream sensor's property blocks reach, called
// directly: the pseudo-critical temperature and pressure by Kay's rule in
// both unit systems, and the true composition of a list without chemistry.
// Values worked by hand from the README's table.
#include <gtest/gtest.h>

#include <vector>

#include "common/host_balance.h"
#include "routines/routine_frame.h"
#include "zebexp/routines.h"

namespace sensor_test {
namespace sensor_routines_test {
namespace {

using routine_test::Frame;

constexpr int kBenzeneToluene = 3;

class SensorRoutines : public qztest::HostBalancedTest {
 protected:
  static void SetUpTestSuite() {
    const char* names[] = {"BENZENE", "TOLUENE"};
    zebexp::DefineRoutineComponentList(kBenzeneToluene, names, 2);
  }
};

// Tc 0.6 * 562.05 + 0.4 * 591.75 K = 300.78 C = 573.404 F; Pc 0.6 * 48.95 +
// 0.4 * 41.08 = 45.802 bar. The composition is normalised first; a unit
// system other than 1 or 2 fails with 4 and writes nothing.
TEST_F(SensorRoutines, CriticalPropertiesByKaysRule) {
  zebexp::Routine14 temperature = zebexp::FindRoutine14("wql", "YW55IF_GPICRT");
  zebexp::Routine14 pressure = zebexp::FindRoutine14("wql", "YW55IF_GPICRP");
  ASSERT_NE(temperature, nullptr);
  ASSERT_NE(pressure, nullptr);
  const struct {
    int uom;
    double tc, pc;
  } cases[] = {{1, 300.78, 45.802}, {2, 573.404, 45.802 * 14.5037738}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.uom);
    for (const std::vector<double>& z : {std::vector<double>{0.6, 0.4}, {1.2, 0.8}}) {
      Frame t;
      t.Reals(z).Int(c.uom).Out();
      ASSERT_EQ(t.Call14(temperature, 0, kBenzeneToluene), 0);
      EXPECT_NEAR(t.Output(0), c.tc, 1e-9);
      Frame p;
      p.Reals(z).Int(c.uom).Out();
      ASSERT_EQ(p.Call14(pressure, 0, kBenzeneToluene), 0);
      EXPECT_NEAR(p.Output(0), c.pc, 1e-9);
    }
  }
  for (zebexp::Routine14 routine : {temperature, pressure}) {
    Frame bad;
    bad.Reals({0.6, 0.4}).Int(3).Out();
    EXPECT_EQ(bad.Call14(routine, 0, kBenzeneToluene), 4);
    EXPECT_EQ(bad.Output(0), Frame::kFill);
  }
}

// All vapour at 100 C and 1 bar (the README's vapour side: Y = Z, X the
// first drop), and a split at 95 C whose phases balance the feed; no solid,
// one true mole per apparent mole.
TEST_F(SensorRoutines, TrueCompositionIsTheFlashWithoutChemistry) {
  zebexp::Routine14 routine = zebexp::FindRoutine14("wql", "YW55IF_gpitrvls");
  ASSERT_NE(routine, nullptr);
  Frame vapour;
  vapour.Real(100.0).Real(1.0).Reals({0.6, 0.4}).Outs(2).Outs(2).Outs(2).Out().Out().Out();
  ASSERT_EQ(vapour.Call14(routine, 0, kBenzeneToluene), 0);
  EXPECT_NEAR(vapour.Output(0, 0), 0.6, 1e-12);
  EXPECT_NEAR(vapour.Output(0, 1), 0.4, 1e-12);
  EXPECT_NEAR(vapour.Output(1, 0), 0.381919, 1e-6);
  EXPECT_NEAR(vapour.Output(1, 1), 0.618081, 1e-6);
  EXPECT_EQ(vapour.Outputs(2), (std::vector<double>{0.0, 0.0}));
  EXPECT_EQ(vapour.Output(3), 1.0);
  EXPECT_EQ(vapour.Output(4), 0.0);
  EXPECT_EQ(vapour.Output(5), 1.0);

  Frame split;
  split.Real(95.0).Real(1.0).Reals({0.5, 0.5}).Outs(2).Outs(2).Outs(2).Out().Out().Out();
  ASSERT_EQ(split.Call14(routine, 0, kBenzeneToluene), 0);
  const double v = split.Output(3);
  ASSERT_GT(v, 0.0);
  ASSERT_LT(v, 1.0);
  for (int i = 0; i < 2; ++i)
    EXPECT_NEAR(v * split.Output(0, i) + (1.0 - v) * split.Output(1, i), 0.5, 1e-9);

  // An output array of another length than the list's fails.
  Frame wrong;
  wrong.Real(100.0).Real(1.0).Reals({0.6, 0.4}).Outs(3).Outs(2).Outs(2).Out().Out().Out();
  EXPECT_EQ(wrong.Call14(routine, 0, kBenzeneToluene), 3);
}

}  // namespace
}  // namespace sensor_routines_test
}  // namespace sensor_test
