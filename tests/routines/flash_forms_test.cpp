// The flashes' specified forms against their TP form: a PV or TV answer is
// the state the TP flash gives at its temperature or pressure, up to the
// dew point itself, where a trace of liquid too small to lower the Gibbs
// function beyond its rounding still counts and keeps its label.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "common/host_balance.h"
#include "flash_calls.h"

namespace flash_forms_test {
namespace {

using namespace routine_test;

enum List { kHexaneWater = 21, kWaterToluene = 22 };

class FlashForms : public qztest::HostBalancedTest {
 protected:
  static void SetUpTestSuite() {
    const char* hw[] = {"N-HEXANE", "WATER"};
    const char* wt[] = {"WATER", "TOLUENE"};
    zebexp::DefineRoutineComponentList(kHexaneWater, hw, 2);
    zebexp::DefineRoutineComponentList(kWaterToluene, wt, 2);
  }
};

double Sum(const std::vector<double>& x) {
  double s = 0;
  for (double v : x) s += v;
  return s;
}

// n-hexane and water 0.3/0.7 at 10 bar condense their water first. By
// hand, with the component table's Antoine constants (log10 mmHg, C) and
// the liquid rule of n-hexane with water (a 7.605 at 298.15 K over T, q
// 1.725): the drop in equilibrium with the vapour holds x_h = y_h P /
// (gamma_h p_sat,h), x_w = y_w P / (gamma_w p_sat,w), gamma at the drop
// (Q = x_w + q x_h, B = a q x_h, ln gamma_w = B (Q - x_w) / Q^2, ln
// gamma_h = q x_w (a Q - B) / Q^2), and the dew point is where x_h + x_w
// = 1. Without the hexane the water would condense where p_sat,w = 7 bar,
// 164.31803 C; the drop's 4.04e-5 of hexane (gamma_h about 7.6e3) lifts
// it to 164.319632 C.
double HexaneWaterDewPoint() {
  auto psat = [](double a, double b, double c, double t) {
    return 1.01325 / 760 * std::pow(10, a - b / (t + c));
  };
  auto dropSum = [&](double t) {
    const double a = 7.605 * 298.15 / (t + 273.15), q = 1.725;
    double xh = 0, sum = 0;
    for (int pass = 0; pass < 30; ++pass) {
      const double xw = 1 - xh, Q = xw + q * xh, B = a * q * xh;
      const double h =
          3.0 / (std::exp(q * xw * (a * Q - B) / (Q * Q)) * psat(6.87601, 1171.17, 224.41, t));
      const double w =
          7.0 / (std::exp(B * (Q - xw) / (Q * Q)) * psat(8.07131, 1730.63, 233.426, t));
      sum = h + w;
      xh = h / sum;
    }
    return sum;
  };
  double low = 160, high = 170;  // the sum falls with t
  for (int halving = 0; halving < 60; ++halving) {
    const double mid = (low + high) / 2;
    (dropSum(mid) > 1 ? low : high) = mid;
  }
  return (low + high) / 2;
}

// The three-phase PV form reaches the dew point from below: its answers
// approach it as the vapour fraction approaches 1, at the first-order rate
// (1 - VF about 0.059 per kelvin there), the water liquid present and
// labelled liquid 1 all the way and at VF 1, where it is the forming drop
// (fractions summing to 1). The TP form keeps that trace liquid however
// small, down to amounts that lower its Gibbs function by less than its
// rounding.
TEST_F(FlashForms, ThreePhasePVReachesTheDewPoint) {
  const double dew = HexaneWaterDewPoint();
  EXPECT_NEAR(164.319632, dew, 1e-6);
  const std::vector<double> z = {0.3, 0.7};
  const Flash3Out at = Flash3PV(kHexaneWater, 10, 1.0, z);
  ASSERT_EQ(0, at.failure);
  EXPECT_NEAR(dew, at.t, 1e-8);
  EXPECT_NEAR(1.0, Sum(at.x1), 1e-9);
  EXPECT_GT(at.x1[1], 0.9999);
  EXPECT_LT(Sum(at.x2), 0.5);
  for (double lack : {1e-4, 1e-6, 1e-8, 1e-10, 1e-12}) {
    SCOPED_TRACE(lack);
    const Flash3Out below = Flash3PV(kHexaneWater, 10, 1 - lack, z);
    ASSERT_EQ(0, below.failure);
    EXPECT_LT(below.t, dew + 1e-9);
    EXPECT_LT(dew - below.t, 20 * lack + 1e-9);
    EXPECT_NEAR(1.0, Sum(below.x1), 1e-9);
    EXPECT_GT(below.x1[1], 0.9999);
    EXPECT_EQ(0.0, below.lf2);
  }
  for (double under : {1e-3, 1e-5, 1e-6, 1e-7}) {
    SCOPED_TRACE(under);
    const Flash3Out tp = Flash3TP(kHexaneWater, dew - under, 10, z);
    ASSERT_EQ(0, tp.failure);
    EXPECT_LT(tp.vf, 1.0);
    EXPECT_NEAR(0.059 * under, 1 - tp.vf, 0.01 * under);
    EXPECT_GT(tp.x1[1], 0.9999);
  }
}

// Water and toluene 60/40 at 1 bar: below some 50 C the stable state holds
// two liquids, a phase the two-phase flash cannot hold. There its TP form
// gives the liquid at Z (a vapour would not form beside it), while a PV
// or TV answer at a vapour fraction between 0 and the TP form's jump once
// lay at 10 C with a liquid of 85 % water that would split. Over a grid of
// vapour fractions, each PV and TV answer is the TP answer at its
// temperature or pressure, or there is none (failure 5), and where there
// is one the TP answer at that temperature gives the vapour fraction back.
TEST_F(FlashForms, TwoPhasePVAndTVAnswerWhatTheTPFormAnswers) {
  const std::vector<double> z = {0.6, 0.4};
  const FlashOut cold = FlashTP(kWaterToluene, 10, 1, z);
  ASSERT_EQ(0, cold.failure);
  EXPECT_EQ(0.0, cold.vf);
  int answered = 0, refused = 0;
  for (int k = 1; k < 20; ++k) {
    const double vf = 0.05 * k;
    SCOPED_TRACE(vf);
    const FlashOut pv = FlashPV(kWaterToluene, 1, vf, z);
    const FlashOut tv = FlashTV(kWaterToluene, 70, vf, z);
    for (const FlashOut* form : {&pv, &tv}) {
      if (form->failure == 5) {
        ++refused;
        continue;
      }
      ASSERT_EQ(0, form->failure);
      ++answered;
      const FlashOut tp = FlashTP(kWaterToluene, form->t, form->p, z);
      ASSERT_EQ(0, tp.failure);
      EXPECT_NEAR(vf, tp.vf, 1e-7);
      for (std::size_t i = 0; i < z.size(); ++i) {
        EXPECT_NEAR(tp.x[i], form->x[i], 1e-7);
        EXPECT_NEAR(tp.y[i], form->y[i], 1e-7);
      }
    }
  }
  EXPECT_GT(answered, 10);
  EXPECT_GT(refused, 0);
}

}  // namespace
}  // namespace flash_forms_test
