// The local-property routines of DAZedeDor called directly: a parameter
// routine fits a set and names it; every local form of that set equals the
// rigorous routine at the fitting point, value and temperature slope, and
// its derivatives agree with central differences; the names stay put and
// are released with their list; unknown sets and fits at states the models
// do not cover fail without touching outputs or the last parameters.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "common/host_balance.h"
#include "routine_frame.h"
#include "zebexp/routines.h"

namespace local_routines_test {
namespace {

using routine_test::Frame;
using namespace zebexp;

enum List { kBenzeneToluene = 11, kBenzeneWater = 12, kScratch = 13 };

const std::vector<double> kX1 = {0.39029, 0.60971};
const std::vector<double> kX2 = {0.19514, 0.30486};
const std::vector<double> kY = {0.61236, 0.38764};

Routine14 Dz(const char* entry) {
  Routine14 r = FindRoutine14("DAZedeDor", entry);
  EXPECT_NE(nullptr, r) << LastRoutineError();
  return r;
}
Routine14 Wql(const char* entry) {
  Routine14 r = FindRoutine14("wql", entry);
  EXPECT_NE(nullptr, r) << LastRoutineError();
  return r;
}

// The three-phase parameter routine's inputs at t, p (the README's example
// state) with the damping flag.
void ThreePhaseState(Frame& f, double t, double p, int damping) {
  f.Real(t).Real(p).Reals(kX1).Reals(kX2).Reals(kY).Real(0.50596).Real(0);
  f.Reals({1.569, 0.6358}).Reals({1.569, 0.6358}).Real(0).Real(0).Real(0);
  f.Real(800).Real(800).Real(10).Real(10).Real(0.033).Real(86.67).Real(86.67).Real(86.67);
  f.Int(damping).Text("Density").Texts({"0"}).Out().Out().Out();
}

double& In(Frame& f, int k, int e = 0) {
  return f.buffer[static_cast<std::size_t>(f.offsets[static_cast<std::size_t>(k)] - 1 + e)];
}

class LocalRoutines : public qztest::HostBalancedTest {
 protected:
  void SetUp() override {
    qztest::HostBalancedTest::SetUp();
    const char* bt[] = {"BENZENE", "TOLUENE"};
    const char* bw[] = {"BENZENE", "WATER"};
    DefineRoutineComponentList(kBenzeneToluene, bt, 2);
    DefineRoutineComponentList(kBenzeneWater, bw, 2);
  }
  void TearDown() override {
    DefineRoutineComponentList(kBenzeneToluene, nullptr, 0);
    DefineRoutineComponentList(kBenzeneWater, nullptr, 0);
    qztest::HostBalancedTest::TearDown();
  }

  // A fitted set: the caller's frame stays alive, its output slot being
  // the caller's identity.
  double FitThreePhase(Frame& f, double t = 95, double p = 1, int damping = 0) {
    ThreePhaseState(f, t, p, damping);
    EXPECT_EQ(0, f.Call14(Dz("YW55IF_gpl3pfkc"), 0, kBenzeneToluene));
    return f.Output(0);
  }
  // The liquid-water parameters of benzene and water at 25 C, 1 bar.
  double FitLiquidWater(Frame& f) {
    f.Real(25).Real(1).Reals({0.99, 0.01}).Real(0.5).Real(0.5).Real(100).Real(0).Real(0);
    f.Real(868).Real(997).Real(11).Real(55).Real(77.5).Out();
    EXPECT_EQ(0, f.Call14(Dz("YW55IF_gpllwe"), 0, kBenzeneWater));
    return f.Output(0);
  }
  double FitLiquidLiquid(Frame& f) {
    f.Real(25).Real(1).Reals({0.99, 0.01}).Reals({0.01, 0.99}).Real(0.5).Real(0.5);
    f.Reals({0.0101, 99}).Real(0).Real(0).Real(868).Real(997).Real(11).Real(55).Real(77.5);
    f.Real(18.6).Text("Density").Texts({"0"}).Out().Out().Out();
    EXPECT_EQ(0, f.Call14(Dz("YW55IF_gplllekc"), 0, kBenzeneWater));
    return f.Output(0);
  }
};

// Central differences of every output by every real input element, against
// the routine's derivatives (call type 4). sizes: the element count of
// each input, 0 for a text or an integer (not moved).
void CheckDerivatives(const char* entry, int list, const std::vector<int>& sizes,
                      const std::function<void(Frame&)>& build) {
  SCOPED_TRACE(entry);
  Frame f;
  build(f);
  ASSERT_EQ(0, f.Call14(Dz(entry), 4, list));
  const int outs = f.OutputElements();
  const int ins = f.InputElements();
  int column = 0;
  for (std::size_t k = 0; k < sizes.size(); ++k) {
    if (sizes[k] == 0) {
      ++column;
      continue;
    }
    for (int e = 0; e < sizes[k]; ++e, ++column) {
      Frame probe;
      build(probe);
      probe.Build();
      double& x = In(probe, static_cast<int>(k), e);
      const double x0 = x;
      const double h = 1e-6 * std::max(1.0, std::fabs(x0));
      x = x0 + h;
      ASSERT_EQ(0, probe.Call14(Dz(entry), 0, list));
      const std::vector<double> up = probe.Outputs(0);
      x = x0 - h;
      ASSERT_EQ(0, probe.Call14(Dz(entry), 0, list));
      const std::vector<double> down = probe.Outputs(0);
      for (int o = 0; o < outs; ++o) {
        const double fd =
            (up[static_cast<std::size_t>(o)] - down[static_cast<std::size_t>(o)]) / (2 * h);
        const double given = f.derivatives[static_cast<std::size_t>(o * ins + column)];
        EXPECT_NEAR(fd, given, 1e-6 * std::max(1.0, std::fabs(fd)))
            << "output " << o << " by input " << k << " element " << e;
      }
    }
  }
}

// Every local form, its derivatives against central differences, on the
// sets of the three-phase, liquid-water and liquid-liquid routines.
TEST_F(LocalRoutines, DerivativesAgreeWithCentralDifferences) {
  Frame three, water, liquids;
  const double d = FitThreePhase(three);
  const double w = FitLiquidWater(water);
  const double l = FitLiquidLiquid(liquids);
  const std::vector<double> x = {0.3, 0.5};  // unnormalised on purpose
  struct Case {
    const char* entry;
    int list;
    std::vector<int> sizes;
    std::function<void(Frame&)> build;
  };
  // clang-format off
  const Case cases[] = {
      {"YW55IF_gpp0kx", 0, {1, 1, 1, 0}, [&](Frame& f) { f.Real(90).Real(1.2).Real(d).Int(2).Outs(2); }},
      {"YW55IF_gpp0kw", 0, {1, 1, 1}, [&](Frame& f) { f.Real(30).Real(1.2).Real(w).Out(); }},
      {"YW55IF_gppkll", 0, {1, 1}, [&](Frame& f) { f.Real(30).Real(l).Outs(2); }},
      {"YW55IF_gppklw", 0, {1, 1}, [&](Frame& f) { f.Real(30).Real(w).Out(); }},
      {"YW55IF_spykxl", kBenzeneToluene, {1, 1, 1, 1, 1, 1, 0, 1, 0}, [&](Frame& f) {
         f.Real(0.6).Real(0.4).Real(0.9).Real(1).Real(90).Real(1.2).Text("TOLUENE").Real(d).Int(1).Out(); }},
      {"YW55IF_spykx_murphreel", kBenzeneToluene, {1, 1, 1, 1, 1, 1, 1, 0, 1, 0}, [&](Frame& f) {
         f.Real(0.6).Real(0.4).Real(0.9).Real(0).Real(0.5).Real(90).Real(1.2).Text("BENZENE").Real(d).Int(2).Out(); }},
      {"YW55IF_gppvex", 0, {1, 1, 2, 1}, [&](Frame& f) { f.Real(110).Real(1.2).Reals(x).Real(d).Out(); }},
      {"YW55IF_gpplex", 0, {1, 2, 1, 0}, [&](Frame& f) { f.Real(80).Reals(x).Real(d).Int(1).Out(); }},
      {"YW55IF_gppvsx", 0, {1, 1, 2, 1}, [&](Frame& f) { f.Real(110).Real(1.2).Reals({0.2, 0.5}).Real(d).Out(); }},
      {"YW55IF_gpplsx", 0, {1, 2, 1}, [&](Frame& f) { f.Real(80).Reals(x).Real(d).Out(); }},
      {"YW55IF_gppwsx", 0, {1, 1}, [&](Frame& f) { f.Real(40).Real(w).Out(); }},
      {"YW55IF_gppwex", 0, {1, 1}, [&](Frame& f) { f.Real(40).Real(w).Out(); }},
      {"YW55IF_gppvmx", 0, {1, 1, 1}, [&](Frame& f) { f.Real(110).Real(1.2).Real(d).Out(); }},
      {"YW55IF_gppldx", 0, {1, 1, 0}, [&](Frame& f) { f.Real(80).Real(d).Int(2).Out(); }},
      {"YW55IF_gppwdx", 0, {1, 1}, [&](Frame& f) { f.Real(40).Real(w).Out(); }},
      {"YW55IF_gpp0wx", 0, {2, 1}, [&](Frame& f) { f.Reals(x).Real(d).Out(); }},
  };
  // clang-format on
  for (const Case& c : cases) CheckDerivatives(c.entry, c.list, c.sizes, c.build);
}

// At the fitting point each local model is the rigorous routine: value and
// slope by temperature (and pressure), and the names stay put.
TEST_F(LocalRoutines, LocalModelsAreTheRigorousOnesWhereFitted) {
  Frame three, water;
  const double d = FitThreePhase(three);
  const double w = FitLiquidWater(water);
  struct Case {
    const char* name;
    const char* local;
    int localList;
    std::function<void(Frame&)> localBuild;
    const char* rigorous;
    std::function<void(Frame&)> rigorousBuild;
  };
  // clang-format off
  const Case cases[] = {
      {"K", "YW55IF_gpp0kx", 0, [&](Frame& f) { f.Real(95).Real(1).Real(d).Int(1).Outs(2); },
       "YW55IF_gpid0kx", [](Frame& f) { f.Real(95).Real(1).Reals(kX1).Reals(kY).Outs(2); }},
      {"h vapour", "YW55IF_gppvex", 0, [&](Frame& f) { f.Real(95).Real(1).Reals(kY).Real(d).Out(); },
       "YW55IF_gpidvhx", [](Frame& f) { f.Real(95).Real(1).Reals(kY).Out(); }},
      {"h liquid", "YW55IF_gpplex", 0, [&](Frame& f) { f.Real(95).Reals(kX1).Real(d).Int(2).Out(); },
       "YW55IF_gpidlhx", [](Frame& f) { f.Real(95).Real(1).Reals(kX1).Out(); }},
      {"s vapour", "YW55IF_gppvsx", 0, [&](Frame& f) { f.Real(95).Real(1).Reals(kY).Real(d).Out(); },
       "YW55IF_gpidvsx", [](Frame& f) { f.Real(95).Real(1).Reals(kY).Out(); }},
      {"s liquid", "YW55IF_gpplsx", 0, [&](Frame& f) { f.Real(95).Reals(kX1).Real(d).Out(); },
       "YW55IF_gpidlsx", [](Frame& f) { f.Real(95).Real(1).Reals(kX1).Out(); }},
      {"h water", "YW55IF_gppwex", 0, [&](Frame& f) { f.Real(25).Real(w).Out(); },
       "YW55IF_gpidlhw", [](Frame& f) { f.Real(25).Real(1).Out(); }},
      {"s water", "YW55IF_gppwsx", 0, [&](Frame& f) { f.Real(25).Real(w).Out(); },
       "YW55IF_gpidlsw", [](Frame& f) { f.Real(25).Real(1).Out(); }},
      {"rho vapour", "YW55IF_gppvmx", 0, [&](Frame& f) { f.Real(95).Real(1).Real(d).Out(); },
       "YW55IF_gpidvmx", [](Frame& f) { f.Real(95).Real(1).Reals(kY).Out(); }},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Frame local, rigorous;
    c.localBuild(local);
    c.rigorousBuild(rigorous);
    ASSERT_EQ(0, local.Call14(Dz(c.local), 4, c.localList));
    ASSERT_EQ(0, rigorous.Call14(Wql(c.rigorous), 4, kBenzeneToluene));
    const int n = local.OutputElements();
    for (int o = 0; o < n; ++o) {
      EXPECT_NEAR(rigorous.Output(0, o), local.Output(0, o),
                  1e-12 * std::fabs(rigorous.Output(0, o)));
      // By T: the first input of both.
      const double dl = local.derivatives[static_cast<std::size_t>(o * local.InputElements())];
      const double dr =
          rigorous.derivatives[static_cast<std::size_t>(o * rigorous.InputElements())];
      EXPECT_NEAR(dr, dl, 1e-9 * std::max(1e-12, std::fabs(dr)));
    }
  }
  // The liquids' mass densities: sum x M / sum x v at each liquid's fitted
  // composition (X1, X2 of the fit), v = M / rho_L.
  for (const auto& [phase, x] : {std::make_pair(1, kX1), std::make_pair(2, kX2)}) {
    const double rho =
        (x[0] * 78.114 + x[1] * 92.141) / (x[0] * 78.114 / 873.6 + x[1] * 92.141 / 862.3);
    Frame f;
    f.Real(95).Real(d).Int(phase).Out();
    ASSERT_EQ(0, f.Call14(Dz("YW55IF_gppldx"), 0, 0));
    EXPECT_NEAR(rho, f.Output(0), 1e-9 * rho) << phase;
  }
  // The free water's K over its rule, p_sat,W(25 C) / 1 bar, and KLW the
  // rigorous rule's at the fitted organic liquid (0.99, 0.01).
  Frame k2w, klw, rigorousKlw;
  k2w.Real(25).Real(1).Real(w).Out();
  klw.Real(25).Real(w).Out();
  rigorousKlw.Real(25).Real(1).Reals({0.99, 0.01}).Out();
  ASSERT_EQ(0, k2w.Call14(Dz("YW55IF_gpp0kw"), 0, 0));
  ASSERT_EQ(0, klw.Call14(Dz("YW55IF_gppklw"), 0, 0));
  ASSERT_EQ(0, rigorousKlw.Call14(Wql("YW55IF_gpiklw"), 0, kBenzeneWater));
  EXPECT_NEAR(1.01325 / 760 * std::pow(10, 8.07131 - 1730.63 / (25 + 233.426)), k2w.Output(0),
              1e-12);
  EXPECT_GT(rigorousKlw.Output(0), 1.0);
  EXPECT_NEAR(rigorousKlw.Output(0), klw.Output(0), 1e-10 * rigorousKlw.Output(0));
}

// With water in the list the liquid's activity coefficients depend on its
// composition and temperature: the local K-values over the organic liquid
// beside free water (modified Raoult's law), the liquid-liquid K-values and
// KLW equal the rigorous rules' values, and their temperature slopes the
// rigorous slopes (central differences where the rigorous routine gives
// none), at the compositions and the state they were fitted at. The
// compositions are off the saturation point, so gamma differs from 1 and
// from its value at any other composition the fit could have used.
TEST_F(LocalRoutines, ActivityRulesAreTheRigorousOnesWhereFitted) {
  const std::vector<double> x1 = {0.97, 0.03};
  const std::vector<double> x2 = {0.002, 0.998};
  const double t = 60;
  const double p = 1.2;
  const double h = 1e-4;
  auto expectSame = [](double rigorous, double local, double tolerance, const char* what) {
    EXPECT_NEAR(rigorous, local, tolerance * std::max(1e-12, std::fabs(rigorous))) << what;
  };

  // Free water: PFLASH2W_PAR at (t, p, X1); K of liquid 1 against PYKX_WAT,
  // whose residual with Y = 0 and EFF 1 is -K_i x1_i.
  Frame fw;
  fw.Real(t).Real(p).Reals(x1).Reals({0.6, 0.4}).Real(0.5).Real(0.5).Reals({1.0, 1.0});
  fw.Real(0.2).Real(0).Real(0).Real(0).Real(868).Real(997).Real(11).Real(55).Real(0.03);
  fw.Real(77).Real(50).Out();
  ASSERT_EQ(0, fw.Call14(Dz("YW55IF_gpl2pw"), 0, kBenzeneWater));
  const double d = fw.Output(0);
  auto rigorousK = [&](double at, int i) {
    Frame r;
    r.Reals({0.0, 0.0}).Reals(x1).Reals({1.0, 1.0}).Real(at).Real(p).Outs(2);
    EXPECT_EQ(0, r.Call14(Dz("YW55IF_spykxw"), 0, kBenzeneWater));
    return -r.Output(0, i) / x1[static_cast<std::size_t>(i)];
  };
  Frame k;
  k.Real(t).Real(p).Real(d).Int(1).Outs(2);
  ASSERT_EQ(0, k.Call14(Dz("YW55IF_gpp0kx"), 4, 0));
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i == 0 ? "K1 BENZENE" : "K1 WATER");
    const double slope = (rigorousK(t + h, i) - rigorousK(t - h, i)) / (2 * h);
    expectSame(rigorousK(t, i), k.Output(0, i), 1e-12, "value");
    expectSame(slope, k.derivatives[static_cast<std::size_t>(i * k.InputElements())], 1e-6,
               "slope by T");
  }
  // Water's activity coefficient in that liquid is far from 1.
  EXPECT_GT(rigorousK(t, 1) * p,
            5 * 1.01325 / 760 * std::pow(10, 8.07131 - 1730.63 / (t + 233.426)));

  // Liquid-liquid: PLLEKC_PAR at (25 C, X1, X2 of FitLiquidLiquid);
  // PKLLVALUESL against PKLLVALUES, both with their derivatives.
  Frame ll;
  const double dl = FitLiquidLiquid(ll);
  Frame kll, rigorousKll;
  kll.Real(25).Real(dl).Outs(2);
  rigorousKll.Real(25).Real(1).Reals({0.99, 0.01}).Reals({0.01, 0.99}).Outs(2);
  ASSERT_EQ(0, kll.Call14(Dz("YW55IF_gppkll"), 4, 0));
  ASSERT_EQ(0, rigorousKll.Call14(Wql("YW55IF_gpidkll"), 4, kBenzeneWater));
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i == 0 ? "KLL BENZENE" : "KLL WATER");
    expectSame(rigorousKll.Output(0, i), kll.Output(0, i), 1e-12, "value");
    expectSame(rigorousKll.derivatives[static_cast<std::size_t>(i * rigorousKll.InputElements())],
               kll.derivatives[static_cast<std::size_t>(i * kll.InputElements())], 1e-9,
               "slope by T");
  }
  EXPECT_GT(rigorousKll.Output(0, 1), 10.0);  // water prefers the water liquid

  // KLW: PLWE_PAR at (25 C, X1 = (0.99, 0.01)); its slope by T against
  // central differences of PKLWVALUES.
  Frame lw;
  const double dw = FitLiquidWater(lw);
  auto rigorousKlw = [&](double at) {
    Frame r;
    r.Real(at).Real(1).Reals({0.99, 0.01}).Out();
    EXPECT_EQ(0, r.Call14(Wql("YW55IF_gpiklw"), 0, kBenzeneWater));
    return r.Output(0);
  };
  Frame klw;
  klw.Real(25).Real(dw).Out();
  ASSERT_EQ(0, klw.Call14(Dz("YW55IF_gppklw"), 4, 0));
  expectSame(rigorousKlw(25), klw.Output(0), 1e-12, "KLW");
  expectSame((rigorousKlw(25 + h) - rigorousKlw(25 - h)) / (2 * h), klw.derivatives[0], 1e-6,
             "KLW slope by T");
}

// The vapour-liquid K-values of a set follow modified Raoult's law at each
// liquid's fitted composition, as the rigorous K-value and y = K x routines
// take them: over benzene and water (gamma far from 1, and different in
// the two liquids) the local K of the three-phase set's liquids 1 and 2
// and of the two-phase set's liquid equal PKVALUES at X1, X2 and X, value
// and slopes by T and P; the local y = K x residual of liquid 2 equals
// PYKX's there, lock and efficiency included.
TEST_F(LocalRoutines, VapourLiquidKValuesFollowTheActivityWhereFitted) {
  const double t = 60, p = 1.2;
  const std::vector<double> x1 = {0.97, 0.03}, x2 = {0.002, 0.998}, y = {0.5, 0.5};
  Frame three;
  three.Real(t).Real(p).Reals(x1).Reals(x2).Reals(y).Real(0.4).Real(0.3);
  three.Reals({1, 1}).Reals({1, 1}).Real(0).Real(0).Real(0);
  three.Real(868).Real(990).Real(11).Real(50).Real(0.04).Real(77).Real(19).Real(50);
  three.Int(0).Text("Density").Texts({"0"}).Out().Out().Out();
  ASSERT_EQ(0, three.Call14(Dz("YW55IF_gpl3pfkc"), 0, kBenzeneWater));
  Frame two;
  two.Real(t).Real(p).Reals(x1).Reals(y).Real(0.5).Reals({1, 1}).Real(0).Real(0).Real(868);
  two.Real(0.04).Real(77).Real(50).Int(0).Out();
  ASSERT_EQ(0, two.Call14(Dz("YW55IF_gpl2pf"), 0, kBenzeneWater));
  const struct {
    const char* what;
    double set;
    int liquid;
    std::vector<double> x;
  } cases[] = {{"three phases, liquid 1", three.Output(0), 1, x1},
               {"three phases, liquid 2", three.Output(0), 2, x2},
               {"two phases", two.Output(0), 1, x1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Frame local, rigorous;
    local.Real(t).Real(p).Real(c.set).Int(c.liquid).Outs(2);
    rigorous.Real(t).Real(p).Reals(c.x).Reals(y).Outs(2);
    ASSERT_EQ(0, local.Call14(Dz("YW55IF_gpp0kx"), 4, 0));
    ASSERT_EQ(0, rigorous.Call14(Wql("YW55IF_gpid0kx"), 4, kBenzeneWater));
    for (int o = 0; o < 2; ++o) {
      const double K = rigorous.Output(0, o);
      EXPECT_NEAR(K, local.Output(0, o), 1e-12 * K) << o;
      for (int by = 0; by < 2; ++by) {  // T, P: the first two inputs of both
        const double dr =
            rigorous.derivatives[static_cast<std::size_t>(o * rigorous.InputElements() + by)];
        const double dl =
            local.derivatives[static_cast<std::size_t>(o * local.InputElements() + by)];
        EXPECT_NEAR(dr, dl, 1e-9 * std::fabs(dr)) << o << " by input " << by;
      }
    }
    // gamma is far from 1 for the liquid's minor component: ln of K P /
    // p_sat, benzene's or water's, above 1.
    const double psat[] = {1.01325 / 760 * std::pow(10, 6.90565 - 1211.033 / (t + 220.790)),
                           1.01325 / 760 * std::pow(10, 8.07131 - 1730.63 / (t + 233.426))};
    EXPECT_GT(std::max(std::log(rigorous.Output(0, 0) * p / psat[0]),
                       std::log(rigorous.Output(0, 1) * p / psat[1])),
              1.0);
  }
  for (int i = 0; i < 2; ++i) {
    const char* name = i == 0 ? "BENZENE" : "WATER";
    SCOPED_TRACE(name);
    Frame local, rigorous;
    local.Real(y[i]).Real(x2[i]).Real(0.9).Real(1).Real(t).Real(p).Text(name).Real(three.Output(0));
    local.Int(2).Out();
    rigorous.Reals(y).Reals(x2).Reals({0.9, 0.9}).Real(1).Real(t).Real(p).Text("V").Outs(2);
    ASSERT_EQ(0, local.Call14(Dz("YW55IF_spykxl"), 0, kBenzeneWater));
    ASSERT_EQ(0, rigorous.Call14(Dz("YW55IF_spykxD"), 0, kBenzeneWater));
    EXPECT_NEAR(rigorous.Output(0, i), local.Output(0), 1e-12 * std::fabs(rigorous.Output(0, i)));
  }
}

// Each caller keeps one name through refits at other states (so a
// difference of its DSID output by any input is zero); two callers never
// share a set; a redefined list takes its sets with it, and a DSID naming
// none fails with 3, outputs untouched.
TEST_F(LocalRoutines, NamesStayPutAndGoWithTheirList) {
  Frame a, b;
  const double first = FitThreePhase(a);
  const double second = FitThreePhase(b);
  EXPECT_NE(first, second);
  for (double t : {60.0, 95.000001, 120.0}) {
    In(a, 0) = t;
    ASSERT_EQ(0, a.Call14(Dz("YW55IF_gpl3pfkc"), 0, kBenzeneToluene));
    EXPECT_EQ(first, a.Output(0));
  }
  // The set of a follows its last fit (120 C); b's stays at 95 C.
  Frame ka, kb;
  ka.Real(120).Real(1).Real(first).Int(1).Outs(2);
  kb.Real(120).Real(1).Real(second + 0.3).Int(1).Outs(2);  // the nearest name
  ASSERT_EQ(0, ka.Call14(Dz("YW55IF_gpp0kx"), 0, 0));
  ASSERT_EQ(0, kb.Call14(Dz("YW55IF_gpp0kx"), 0, 0));
  EXPECT_DOUBLE_EQ(1.01325 / 760 * std::pow(10, 6.90565 - 1211.033 / (120 + 220.790)),
                   ka.Output(0));
  EXPECT_NE(ka.Output(0), kb.Output(0));  // b's model, extrapolated from 95 C

  DefineRoutineComponentList(kBenzeneToluene, nullptr, 0);
  for (double dsid : {first, second, 0.0, std::nan("")}) {
    Frame k;
    k.Real(95).Real(1).Real(dsid).Int(1).Outs(2);
    k.Build();
    const std::vector<double> before = k.buffer;
    EXPECT_EQ(3, k.Call14(Dz("YW55IF_gpp0kx"), 0, 0)) << dsid;
    EXPECT_EQ(0, std::memcmp(before.data(), k.buffer.data(), 8 * before.size()));
  }
  // The next caller over the list, defined again, starts from name 1.
  const char* bt[] = {"BENZENE", "TOLUENE"};
  DefineRoutineComponentList(kBenzeneToluene, bt, 2);
  Frame c;
  EXPECT_EQ(1.0, FitThreePhase(c));
}

// A DSID that names no set fails with 3 and says so through the library's
// failure reason, which the host's message gives in place of the flag's
// list of causes; the next call that succeeds clears it.
TEST_F(LocalRoutines, AnUnknownSetIsNamedAsSuch) {
  using Reason = const char* (*)();
  const auto reason = reinterpret_cast<Reason>(
      RoutineAddress(LoadRoutineLibrary("DAZedeDor"), kFailureReasonEntry));
  ASSERT_NE(nullptr, reason) << LastRoutineError();
  Frame k;
  k.Real(95).Real(1).Real(5).Int(1).Outs(2);
  ASSERT_EQ(3, k.Call14(Dz("YW55IF_gpp0kx"), 0, 0));
  ASSERT_NE(nullptr, reason());
  EXPECT_EQ(0, std::string(reason()).rfind("the local parameter set DSID 5 names is unknown", 0))
      << reason();
  Frame a;
  const double name = FitThreePhase(a);
  EXPECT_EQ(nullptr, reason());
  Frame known;
  known.Real(95).Real(1).Real(name).Int(1).Outs(2);
  ASSERT_EQ(0, known.Call14(Dz("YW55IF_gpp0kx"), 0, 0));
  EXPECT_EQ(nullptr, reason());
}

// A fit at a state the models do not cover fails with 4 and keeps the
// set's last parameters; a first fit there leaves no set; a set without
// the model a form needs, or a component it lacks, fails with 3.
TEST_F(LocalRoutines, FailedFitsKeepTheLastParameters) {
  Frame a;
  const double d = FitThreePhase(a);
  auto k95 = [&] {
    Frame k;
    k.Real(95).Real(1).Real(d).Int(1).Outs(2);
    EXPECT_EQ(0, k.Call14(Dz("YW55IF_gpp0kx"), 0, 0));
    return k.Outputs(0);
  };
  const std::vector<double> before = k95();
  for (double t : {1500.0, -250.0, std::nan("")}) {
    In(a, 0) = t;
    a.buffer[static_cast<std::size_t>(a.offsets[23] - 1)] = -7.0;  // DSID slot
    EXPECT_EQ(4, a.Call14(Dz("YW55IF_gpl3pfkc"), 0, kBenzeneToluene)) << t;
    EXPECT_EQ(-7.0, a.Output(0));
    EXPECT_EQ(before, k95());
  }
  Frame fresh;
  ThreePhaseState(fresh, std::nan(""), 1, 0);
  EXPECT_EQ(4, fresh.Call14(Dz("YW55IF_gpl3pfkc"), 0, kBenzeneToluene));

  // A vapour set holds no liquid-liquid K-values nor liquid densities; a
  // name not in the set's list fails too.
  Frame vapour;
  vapour.Real(95).Real(1).Reals(kY).Out();
  ASSERT_EQ(0, vapour.Call14(Dz("YW55IF_gplvpr"), 0, kBenzeneToluene));
  const double v = vapour.Output(0);
  Frame kll, rho, ykx;
  kll.Real(95).Real(v).Outs(2);
  rho.Real(95).Real(v).Int(1).Out();
  ykx.Real(0.6).Real(0.4).Real(1).Real(0).Real(95).Real(1).Text("WATER").Real(d).Int(1).Out();
  EXPECT_EQ(3, kll.Call14(Dz("YW55IF_gppkll"), 0, 0));
  EXPECT_EQ(3, rho.Call14(Dz("YW55IF_gppldx"), 0, 0));
  EXPECT_EQ(3, ykx.Call14(Dz("YW55IF_spykxl"), 0, kBenzeneToluene));

  // A set fitted over another list than the call's: BENZENE is in both
  // lists, but the set's K-values are those of benzene and toluene, not of
  // the caller's benzene-water liquid; the form fails rather than read them.
  for (const char* entry : {"YW55IF_spykxl", "YW55IF_spykx_murphreel"}) {
    Frame other;
    other.Real(0.6).Real(0.4).Real(1).Real(0);
    if (std::strcmp(entry, "YW55IF_spykx_murphreel") == 0) other.Real(0.5);
    other.Real(95).Real(1).Text("BENZENE").Real(d).Int(1).Out();
    EXPECT_EQ(3, other.Call14(Dz(entry), 0, kBenzeneWater)) << entry;
    Frame own;
    own.Real(0.6).Real(0.4).Real(1).Real(0);
    if (std::strcmp(entry, "YW55IF_spykx_murphreel") == 0) own.Real(0.5);
    own.Real(95).Real(1).Text("BENZENE").Real(d).Int(1).Out();
    EXPECT_EQ(0, own.Call14(Dz(entry), 0, kBenzeneToluene)) << entry;
  }
}

// At most 4096 sets are kept at once: a new caller past them is refused
// with 5 (its DSID output untouched), while a caller that has a set still
// refits it; the sets of a list that goes free their names, and the next
// caller gets one again. (Vapour parameter fits, the cheapest; the sets
// other tests keep count toward the limit too.)
TEST_F(LocalRoutines, AtMost4096SetsAreKept) {
  auto fit = [](Frame& f) {
    f.Real(95).Real(1).Reals(kY).Out();
    return f.Call14(Dz("YW55IF_gplvpr"), 0, kBenzeneToluene);
  };
  std::vector<Frame> callers(4097);
  std::size_t kept = 0;
  int refusal = 0;
  for (; kept < callers.size(); ++kept) {
    refusal = fit(callers[kept]);
    if (refusal != 0) break;
    ASSERT_LE(callers[kept].Output(0), 4096.0);
  }
  ASSERT_LT(kept, callers.size()) << "4097 sets kept";
  EXPECT_EQ(5, refusal);
  EXPECT_EQ(Frame::kFill, callers[kept].Output(0));
  ASSERT_GT(kept, 0u);
  EXPECT_EQ(0, callers[kept - 1].Call14(Dz("YW55IF_gplvpr"), 0, kBenzeneToluene));

  DefineRoutineComponentList(kBenzeneToluene, nullptr, 0);
  const char* bt[] = {"BENZENE", "TOLUENE"};
  DefineRoutineComponentList(kBenzeneToluene, bt, 2);
  Frame next;
  EXPECT_EQ(0, fit(next));
}

// With the damping flag a refit keeps the exact value at the new state and
// blends the temperature slope half and half with the last set's.
TEST_F(LocalRoutines, DampingBlendsTheSlopesOnly) {
  Frame damped, plain60;
  const double d = FitThreePhase(damped, 95, 1, 1);
  In(damped, 0) = 60;
  ASSERT_EQ(0, damped.Call14(Dz("YW55IF_gpl3pfkc"), 0, kBenzeneToluene));
  const double p = FitThreePhase(plain60, 60, 1, 0);
  Frame k95;
  const double d95 = FitThreePhase(k95, 95, 1, 0);
  auto k = [](double dsid) {
    Frame f;
    f.Real(60).Real(1).Real(dsid).Int(1).Outs(2);
    EXPECT_EQ(0, f.Call14(Dz("YW55IF_gpp0kx"), 4, 0));
    return f;
  };
  const Frame kd = k(d), kp = k(p), k9 = k(d95);
  EXPECT_DOUBLE_EQ(kp.Output(0), kd.Output(0));
  // dK/dT = -K B / T^2: B halves its way from the 95 C fit to the 60 C fit.
  const double T = 60 + 273.15;
  const double bPlain = -kp.derivatives[0] * T * T / kp.Output(0);
  const double b95 = -k9.derivatives[0] * T * T / k9.Output(0);
  EXPECT_NEAR(0.5 * (bPlain + b95), -kd.derivatives[0] * T * T / kd.Output(0),
              1e-9 * std::fabs(bPlain));
}

}  // namespace
}  // namespace local_routines_test
