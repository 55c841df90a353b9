// The stream sensor's measurements called directly: viscosities and
// thermal conductivities against published values, their mixing rules by
// hand and their derivatives against differences; the petroleum
// properties against published values and their blending rules by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "common/host_balance.h"
#include "routine_frame.h"
#include "zebexp/routines.h"

namespace sensor_measurement_routines_test {
namespace {

using routine_test::Frame;
using namespace zebexp;

enum List {
  kPure = 21,  // the seven liquids of the published viscosities
  kBenzeneToluene = 22,
  kGases = 23,  // NITROGEN, METHANE
  kBrine = 24,  // WATER, NA+
  kMethane = 25,
  kHeptane = 26,
};

const char* const kLiquids[] = {"WATER",    "BENZENE", "TOLUENE", "N-HEXANE",
                                "METHANOL", "ETHANOL", "ACETONE"};

class Measurements : public qztest::HostBalancedTest {
 protected:
  static void SetUpTestSuite() {
    DefineRoutineComponentList(kPure, kLiquids, 7);
    const char* bt[] = {"BENZENE", "TOLUENE"};
    DefineRoutineComponentList(kBenzeneToluene, bt, 2);
    const char* gases[] = {"NITROGEN", "METHANE"};
    DefineRoutineComponentList(kGases, gases, 2);
    const char* brine[] = {"WATER", "NA+"};
    DefineRoutineComponentList(kBrine, brine, 2);
    const char* methane[] = {"METHANE"};
    DefineRoutineComponentList(kMethane, methane, 1);
    const char* heptane[] = {"N-HEPTANE"};
    DefineRoutineComponentList(kHeptane, heptane, 1);
  }
};

Routine14 Wql(const char* entry) {
  Routine14 routine = FindRoutine14("wql", entry);
  EXPECT_NE(nullptr, routine) << LastRoutineError();
  return routine;
}

std::vector<double> Unit(int n, int i) {
  std::vector<double> z(static_cast<std::size_t>(n), 0.0);
  z[static_cast<std::size_t>(i)] = 1.0;
  return z;
}

double Property(const char* entry, int list, double t, const std::vector<double>& z,
                int expected = 0) {
  Frame f;
  f.Real(t).Real(1.01325).Reals(z).Out();
  EXPECT_EQ(expected, f.Call14(Wql(entry), 0, list)) << entry;
  return f.Output(0);
}

constexpr const char* kViscLiq = "YW55IF_gpidlvx";
constexpr const char* kViscVap = "YW55IF_gpidvvx";
constexpr const char* kCondLiq = "YW55IF_gpidlkx";
constexpr const char* kCondVap = "YW55IF_gpidvkx";

// The published liquid viscosities at 25 C (mPa s = cP), within 10 %, and
// water at 50 C (0.547).
TEST_F(Measurements, LiquidViscositiesAgreeWithPublishedValues) {
  const double published[] = {0.890, 0.604, 0.560, 0.300, 0.544, 1.074, 0.306};
  for (int i = 0; i < 7; ++i)
    EXPECT_NEAR(Property(kViscLiq, kPure, 25, Unit(7, i)), published[i], 0.1 * published[i])
        << kLiquids[i];
  EXPECT_NEAR(Property(kViscLiq, kPure, 50, Unit(7, 0)), 0.547, 0.0547);
  // The mixing rule ln mu = sum x ln mu_i: benzene and toluene half and
  // half at 25 C, sqrt(0.604 x 0.560); the composition as given (1, 1).
  EXPECT_NEAR(Property(kViscLiq, kBenzeneToluene, 25, {1, 1}), std::sqrt(0.604 * 0.560), 1e-9);
}

// Gases at 300 K against published values: viscosity N2 17.9, CH4 11.2
// uPa s (5 %); conductivity N2 0.0259, CH4 0.0343 W/m/K (10 %). Liquid
// conductivity of benzene at 25 C 0.141 and at 50 C 0.134 (3 %), and the
// mass-fraction average by hand.
TEST_F(Measurements, ConductivitiesAndGasViscositiesAgreeWithPublishedValues) {
  const double t = 26.85;
  EXPECT_NEAR(Property(kViscVap, kGases, t, {1, 0}), 0.0179, 0.05 * 0.0179);
  EXPECT_NEAR(Property(kViscVap, kGases, t, {0, 1}), 0.0112, 0.05 * 0.0112);
  EXPECT_NEAR(Property(kCondVap, kGases, t, {1, 0}), 0.0259, 0.1 * 0.0259);
  EXPECT_NEAR(Property(kCondVap, kGases, t, {0, 1}), 0.0343, 0.1 * 0.0343);
  EXPECT_NEAR(Property(kCondLiq, kBenzeneToluene, 25, {1, 0}), 0.141, 1e-9);
  EXPECT_NEAR(Property(kCondLiq, kBenzeneToluene, 50, {1, 0}), 0.134, 0.03 * 0.134);
  const double mass = 0.5 * 78.114 + 0.5 * 92.141;
  EXPECT_NEAR(Property(kCondLiq, kBenzeneToluene, 25, {0.5, 0.5}),
              (0.5 * 78.114 * 0.141 + 0.5 * 92.141 * 0.131) / mass, 1e-9);
  // Herning and Zipperer: the gas mixture's viscosity weights sqrt(M).
  const double n2 = Property(kViscVap, kGases, t, {1, 0});
  const double ch4 = Property(kViscVap, kGases, t, {0, 1});
  const double a = std::sqrt(28.014);
  const double b = std::sqrt(16.043);
  EXPECT_NEAR(Property(kViscVap, kGases, t, {0.5, 0.5}), (a * n2 + b * ch4) / (a + b), 1e-12);
}

// The four declarations that ask for derivatives: by T and by each raw
// fraction, against central differences.
TEST_F(Measurements, DerivativesMatchDifferences) {
  struct Case {
    const char* entry;
    int list;
    double t;
  };
  const Case cases[] = {{kViscLiq, kBenzeneToluene, 40},
                        {kViscVap, kGases, 80},
                        {kCondLiq, kBenzeneToluene, 40},
                        {kCondVap, kGases, 80}};
  const std::vector<double> z = {0.3, 0.9};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    Frame f;
    f.Real(c.t).Real(2).Reals(z).Out();
    f.Build();
    std::vector<double> block(4, -7.0);
    ASSERT_EQ(0, f.Call14(Wql(c.entry), 4, c.list));
    for (int k = 0; k < 4; ++k)
      block[static_cast<std::size_t>(k)] = f.derivatives[static_cast<std::size_t>(k)];
    auto value = [&](double t, double z0, double z1) {
      Frame g;
      g.Real(t).Real(2).Reals({z0, z1}).Out();
      EXPECT_EQ(0, g.Call14(Wql(c.entry), 0, c.list));
      return g.Output(0);
    };
    const double h = 1e-4;
    EXPECT_NEAR(block[0], (value(c.t + h, z[0], z[1]) - value(c.t - h, z[0], z[1])) / (2 * h),
                1e-6 * std::fabs(block[0]) + 1e-12);
    EXPECT_EQ(block[1], 0.0);  // pressure
    EXPECT_NEAR(block[2], (value(c.t, z[0] + h, z[1]) - value(c.t, z[0] - h, z[1])) / (2 * h),
                1e-6 * std::fabs(block[2]) + 1e-12);
    EXPECT_NEAR(block[3], (value(c.t, z[0], z[1] + h) - value(c.t, z[0], z[1] - h)) / (2 * h),
                1e-6 * std::fabs(block[3]) + 1e-12);
  }
}

double Petroleum(const char* name, int list, const std::vector<double>& z, int expected = 0) {
  Frame f;
  f.Text(name).Reals(z).Out();
  EXPECT_EQ(expected, f.Call14(Wql("YW55IF_gpipz"), 0, list)) << name;
  return f.Output(0);
}

// Published values: Watson K of n-heptane 12.7; Reid vapour pressure of
// n-pentane 15.6 psi = 1.076 bar (3 %); heating values of methane 55.5
// gross and 50.0 net MJ/kg (1 %). Blending by hand: the specific gravity
// by volume additivity.
TEST_F(Measurements, PetroleumPropertiesByHand) {
  EXPECT_NEAR(Petroleum("WAT", kHeptane, {1}), 12.7, 0.05);
  EXPECT_NEAR(Petroleum("SG", kHeptane, {1}), 0.6882, 1e-12);
  EXPECT_NEAR(Petroleum("CETANENO", kHeptane, {1}), 56.0, 1e-12);
  EXPECT_NEAR(Petroleum("QVALGRS", kMethane, {1}), 55.5, 0.555);
  EXPECT_NEAR(Petroleum("QVALNET", kMethane, {1}), 50.0, 0.5);
  const double mass = 0.5 * 78.114 + 0.5 * 92.141;
  const double volume = 0.5 * 78.114 / 0.8844 + 0.5 * 92.141 / 0.8718;
  EXPECT_NEAR(Petroleum("SG", kBenzeneToluene, {0.5, 0.5}), mass / volume, 1e-12);
  const char* pentane[] = {"N-PENTANE"};
  DefineRoutineComponentList(27, pentane, 1);
  EXPECT_NEAR(Petroleum("REIDVP", 27, {1}), 1.076, 0.03 * 1.076);
  // Water does not burn; a name the routine does not know fails with 4,
  // a component without the property's value with 3.
  EXPECT_EQ(Petroleum("QVALGRS", kBrine, {1, 0}, 3), Frame::kFill);  // NA+ has no data
  Petroleum("DENSITY", kHeptane, {1}, 4);
  Petroleum("CETANENO", kBenzeneToluene, {0.5, 0.5}, 3);
}

// The distillation curve: boiling temperatures at the middles of the
// volume slices, straight lines between. Benzene and toluene in equal
// volumes: 25 % at benzene's normal boiling point, 75 % at toluene's, 50 %
// halfway; n-heptane at 10 mmHg boils where Antoine gives 10 mmHg.
TEST_F(Measurements, DistillationTemperaturesByHand) {
  auto boil = [](double a, double b, double c, double mmHg) {
    return b / (a - std::log10(mmHg)) - c;
  };
  const double tb = boil(6.90565, 1211.033, 220.790, 760);
  const double tt = boil(6.95464, 1344.8, 219.482, 760);
  // Equal volumes: x_B / x_T = (SG_B / M_B) / (SG_T / M_T).
  const double xb = 0.8844 / 78.114 / (0.8844 / 78.114 + 0.8718 / 92.141);
  for (const auto& [percent, t] :
       {std::pair{10.0, tb}, {25.0, tb}, {50.0, (tb + tt) / 2}, {75.0, tt}, {100.0, tt}}) {
    Frame f;
    f.Text("D86T").Reals({xb, 1 - xb}).Real(percent).Out();
    ASSERT_EQ(0, f.Call14(Wql("YW55IF_gpipzu"), 0, kBenzeneToluene));
    EXPECT_NEAR(f.Output(0), t, 1e-9) << percent;
  }
  Frame vacuum;
  vacuum.Text("D1160T").Reals({1}).Real(10 * 1.01325 / 760).Real(50).Out();
  ASSERT_EQ(0, vacuum.Call14(Wql("YW55IF_gpipzpu"), 0, kHeptane));
  EXPECT_NEAR(vacuum.Output(0), boil(6.89677, 1264.90, 216.54, 10), 1e-9);
  Frame over;
  over.Text("D86T").Reals({1}).Real(120).Out();
  EXPECT_EQ(4, over.Call14(Wql("YW55IF_gpipzu"), 0, kHeptane));
}

// A dissolved species has no transport data: failure 3, outputs left.
TEST_F(Measurements, ASpeciesWithoutTransportDataFailsWithThree) {
  for (const char* entry : {kViscLiq, kViscVap, kCondLiq, kCondVap})
    EXPECT_EQ(Property(entry, kBrine, 25, {0.9, 0.1}, 3), Frame::kFill) << entry;
}

// Every routine of the electrolyte path and of the sensor's measurements
// that a model's call site constructs computes for a valid input.
TEST_F(Measurements, EveryRoutineTheModelsCallComputes) {
  const char* brine[] = {"WATER", "NA+", "CL-", "NACL(S)"};
  DefineRoutineComponentList(28, brine, 4);
  struct Case {
    const char* entry;
    int list;
    std::function<void(Frame&)> build;
  };
  const std::vector<double> bt = {0.5, 0.5};
  const std::vector<double> x = {0.9, 0.05, 0.05, 0};
  const std::vector<std::string> types = {"VLE", "Ion", "Ion", "Salt"};
  const Case cases[] = {
      {"YW55IF_gpikeq_elec", 28,
       [](Frame& f) {
         f.Real(25).Reals({0, 1, 1, -1}).Out();
       }},
      {"YW55IF_gppEqResid", 28,
       [&](Frame& f) {
         f.Real(25).Real(1).Reals(x).Texts(types).Reals({0, 1, 1, -1}).Out();
       }},
      {"YW55IF_gppSaltResid", 28,
       [&](Frame& f) {
         f.Real(25).Real(1).Reals(x).Texts(types).Reals({0, 1, 1, -1}).Real(0.5).Out();
       }},
      {"YW55IF_gpissx", 28,
       [](Frame& f) {
         f.Real(25).Real(1).Reals({0, 0, 0, 1}).Out();
       }},
      {"YW55IF_gpilax", 28, [&](Frame& f) { f.Real(25).Real(1).Reals(x).Outs(4); }},
      {"YW55IF_gpiph", 28, [&](Frame& f) { f.Real(25).Real(1).Reals(x).Out(); }},
      {kViscLiq, kBenzeneToluene, [&](Frame& f) { f.Real(25).Real(1).Reals(bt).Out(); }},
      {"YW55IF_gpipvisc", kBenzeneToluene,
       [&](Frame& f) {
         f.Real(25).Real(1).Reals(bt).Real(1).Reals({1, 2}).Real(1).Out();
       }},
      {kViscVap, kBenzeneToluene, [&](Frame& f) { f.Real(100).Real(1).Reals(bt).Out(); }},
      {kCondLiq, kBenzeneToluene, [&](Frame& f) { f.Real(25).Real(1).Reals(bt).Out(); }},
      {"YW55IF_GPIPLKX", kBenzeneToluene,
       [&](Frame& f) {
         f.Real(25).Real(1).Reals(bt).Real(1).Reals({1, 2}).Real(1).Out();
       }},
      {kCondVap, kBenzeneToluene, [&](Frame& f) { f.Real(100).Real(1).Reals(bt).Out(); }},
      {"YW55IF_gpipz", kBenzeneToluene, [&](Frame& f) { f.Text("WAT").Reals(bt).Out(); }},
      {"YW55IF_gpipzu", kBenzeneToluene,
       [&](Frame& f) { f.Text("D86T").Reals(bt).Real(50).Out(); }},
      {"YW55IF_gpipzpu", kBenzeneToluene,
       [&](Frame& f) { f.Text("D1160T").Reals(bt).Real(0.1).Real(50).Out(); }},
  };
  for (const Case& c : cases) {
    Frame f;
    c.build(f);
    ASSERT_EQ(0, f.Call14(Wql(c.entry), 0, c.list)) << c.entry;
    for (double v : f.Outputs(0)) EXPECT_TRUE(std::isfinite(v) && v != Frame::kFill) << c.entry;
  }
}

}  // namespace
}  // namespace sensor_measurement_routines_test
