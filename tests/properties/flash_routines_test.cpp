// The stand-in routines the two-phase flashes call besides the flashes and
// phase properties: the phase factor, the y = K x residuals and the phase
// entropies, called directly with hand-packed argument lists. Values
// worked by hand, derivatives against central differences.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "common/host_balance.h"
#include "routines/routine_frame.h"
#include "zebexp/routines.h"

namespace flash_test {
namespace flash_routines_test {
namespace {

using routine_test::CheckDerivatives;
using routine_test::Frame;

constexpr int kBenzeneToluene = 1;
constexpr double kAtm = 1.01325;
constexpr double kR = 8.314462618;

class FlashRoutines : public qztest::HostBalancedTest {
 protected:
  static void SetUpTestSuite() {
    const char* bt[] = {"BENZENE", "TOLUENE"};
    zebexp::DefineRoutineComponentList(kBenzeneToluene, bt, 2);
  }
};

zebexp::Routine14 Entry(const char* library, const char* entry) {
  zebexp::Routine14 routine = zebexp::FindRoutine14(library, entry);
  EXPECT_NE(routine, nullptr) << zebexp::LastRoutineError();
  return routine;
}

// Textbook Antoine constants (log10 mmHg, Celsius) of the README's table.
double PsatBenzene(double t) {
  return kAtm / 760 * std::pow(10, 6.90565 - 1211.033 / (t + 220.790));
}
double PsatToluene(double t) { return kAtm / 760 * std::pow(10, 6.95464 - 1344.8 / (t + 219.482)); }

// 1 + a + b - sqrt(a^2 + b^2), with its slopes; the kink at (0, 0) gives
// the documented 1 - 1/sqrt(2) for both.
TEST_F(FlashRoutines, PhaseFactor) {
  const double kink = 1 - 1 / std::sqrt(2.0);
  const struct {
    double a, b, value, da, db;
  } cases[] = {{0.5, 0.0, 1.0, 0.0, 1.0},
               {0.0, 0.5, 1.0, 1.0, 0.0},
               {0.0, 0.0, 1.0, kink, kink},
               {0.3, 0.4, 1.2, 0.4, 0.2}};
  zebexp::Routine14 phasef = Entry("Tarnbrook", "YW55IF_spphasef");
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.a) + ", " + std::to_string(c.b));
    Frame f;
    f.Real(c.a).Real(c.b).Out();
    ASSERT_EQ(f.Call14(phasef, 4), 0);
    EXPECT_NEAR(f.Output(0), c.value, 1e-15);
    EXPECT_NEAR(f.derivatives[0], c.da, 1e-15);
    EXPECT_NEAR(f.derivatives[1], c.db, 1e-15);
  }
  CheckDerivatives(
      phasef, 0, [](Frame& f) { f.Real(0.3).Real(0.4).Out(); }, 2);
  CheckDerivatives(
      phasef, 0, [](Frame& f) { f.Real(-0.2).Real(0.7).Out(); }, 2);
}

// r_i = y_i - EFF_i (1 + lock) K_i x_i, and the Murphree form
// r_i = y_i - (yin_i + EFF_i ((1 + lock) K_i x_i - yin_i)), K = p_sat / P;
// the polymer form as the plain one.
TEST_F(FlashRoutines, EquilibriumResiduals) {
  const double t = 95.0;
  const double p = 1.2;
  const double K[] = {PsatBenzene(t) / p, PsatToluene(t) / p};
  const std::vector<double> y = {0.6, 0.4}, x = {0.3, 0.7}, eff = {0.9, 1.0}, yin = {0.2, 0.1};
  const double lock = 0.5;
  auto plain = [&](Frame& f) {
    f.Reals(y).Reals(x).Reals(eff).Real(lock).Real(t).Real(p).Text("Vapor-Liquid").Outs(2);
  };
  auto murphree = [&](Frame& f) {
    f.Reals(y)
        .Reals(x)
        .Reals(eff)
        .Real(lock)
        .Reals(yin)
        .Real(t)
        .Real(p)
        .Text("Vapor-Liquid")
        .Outs(2);
  };
  auto polymer = [&](Frame& f) {
    f.Reals(y)
        .Reals(x)
        .Reals(eff)
        .Real(lock)
        .Real(t)
        .Real(p)
        .Real(0.01)
        .Reals({1, 2})
        .Real(10)
        .Text("Vapor-Liquid")
        .Outs(2);
  };
  const struct {
    const char* library;
    const char* entry;
    std::function<void(Frame&)> build;
    bool murphree;
    int reals;  // real input elements, laid out first; -1: no derivatives
  } cases[] = {{"DAZedeDor", "YW55IF_spykxD", plain, false, 9},
               {"DAZedeDor", "YW55IF_spykx_murphreeD", murphree, true, 11},
               {"wql", "YW55IF_spykxp", polymer, false, -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.entry);
    zebexp::Routine14 routine = Entry(c.library, c.entry);
    Frame f;
    c.build(f);
    ASSERT_EQ(f.Call14(routine, 0, kBenzeneToluene), 0);
    for (int i = 0; i < 2; ++i) {
      const double kx = (1 + lock) * K[i] * x[i];
      const double r = c.murphree ? y[i] - (yin[i] + eff[i] * (kx - yin[i])) : y[i] - eff[i] * kx;
      EXPECT_NEAR(f.Output(0, i), r, 1e-12) << i;
    }
    if (c.reals > 0) CheckDerivatives(routine, kBenzeneToluene, c.build, c.reals);
    if (c.reals < 0) {
      Frame g;
      c.build(g);
      EXPECT_EQ(g.Call14(routine, 4, kBenzeneToluene), 6);  // finite differences, not the routine's
    }
  }
  // A fraction array of another length than the list's fails, touching nothing.
  Frame shortList;
  shortList.Reals({0.6}).Reals(x).Reals(eff).Real(0).Real(t).Real(p).Text("V").Outs(2);
  EXPECT_EQ(shortList.Call14(Entry("DAZedeDor", "YW55IF_spykxD"), 0, kBenzeneToluene), 3);
  EXPECT_EQ(shortList.Outputs(0), (std::vector<double>{Frame::kFill, Frame::kFill}));
}

// The integral of cp / T of benzene from 298.15 K, by Simpson's rule on
// the README's polynomial.
double BenzeneS0(double T) {
  auto cpOverT = [](double x) {
    return (-33.92 + x * (4.739e-1 + x * (-3.017e-4 + x * 7.130e-8))) / x;
  };
  const int n = 2000;
  const double a = 298.15;
  const double h = (T - a) / n;
  double sum = cpOverT(a) + cpOverT(T);
  for (int i = 1; i < n; ++i) sum += (i % 2 ? 4 : 2) * cpOverT(a + i * h);
  return sum * h / 3;
}

// The ideal gas: 0 for a pure gas at 25 C and 1.01325 bar, R ln 2 for the
// equimolar mixture there; the pure gas's integral of cp / T and -R ln(P /
// 1.01325) away from it. The ideal solution: each pure liquid is its vapour
// at its own vapour pressure less dHvap / T (Watson), whatever P.
TEST_F(FlashRoutines, PhaseEntropies) {
  zebexp::Routine14 vapour = Entry("wql", "YW55IF_gpidvsx");
  zebexp::Routine14 liquid = Entry("wql", "YW55IF_gpidlsx");
  zebexp::Routine14 polymer = Entry("wql", "YW55IF_gpipent");
  auto value = [](zebexp::Routine14 r, std::function<void(Frame&)> build) {
    Frame f;
    build(f);
    EXPECT_EQ(f.Call14(r, 0, kBenzeneToluene), 0);
    return f.Output(0);
  };
  auto tpz = [](double t, double p, std::vector<double> z) {
    return [=](Frame& f) { f.Real(t).Real(p).Reals(z).Out(); };
  };
  EXPECT_NEAR(value(vapour, tpz(25, kAtm, {1, 0})), 0.0, 1e-9);
  EXPECT_NEAR(value(vapour, tpz(25, kAtm, {0.5, 0.5})), kR * std::log(2.0), 1e-9);
  EXPECT_NEAR(value(vapour, tpz(95, 3.0, {1, 0})), BenzeneS0(368.15) - kR * std::log(3.0 / kAtm),
              1e-6);

  const double t = 95.0;
  const double T = t + 273.15;
  const double dh = 30720.0 * std::pow((562.05 - T) / (562.05 - 353.24), 0.38);  // J/mol
  const double sl = value(liquid, tpz(t, 1.0, {1, 0}));
  EXPECT_NEAR(value(vapour, tpz(t, PsatBenzene(t), {1, 0})) - sl, dh / T, 1e-9);
  EXPECT_EQ(value(liquid, tpz(t, 7.0, {1, 0})), sl);  // P does not enter
  EXPECT_NEAR(value(liquid, tpz(t, 1.0, {0.5, 0.5})),
              (sl + value(liquid, tpz(t, 1.0, {0, 1}))) / 2 + kR * std::log(2.0), 1e-9);
  EXPECT_EQ(value(polymer,
                  [&](Frame& f) {
                    f.Real(t).Real(1.0).Reals({0.3, 0.5}).Real(0.01).Reals({1}).Real(10).Out();
                  }),
            value(liquid, tpz(t, 1.0, {0.3, 0.5})));

  // Unnormalised compositions on purpose.
  CheckDerivatives(vapour, kBenzeneToluene, tpz(120, 1.5, {0.3, 0.5}), 4);
  CheckDerivatives(liquid, kBenzeneToluene, tpz(60, 1.5, {0.3, 0.5}), 4);
}

}  // namespace
}  // namespace flash_routines_test
}  // namespace flash_test
