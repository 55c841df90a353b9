// The flashes' specified forms against their TP form: a PV or TV answer is
// the state the TP flash gives at its temperature or pressure, up to the
// dew point itself, where a trace of liquid too small to lower the Gibbs
// function beyond its rounding still counts and keeps its label.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "common/host_balance.h"
#include "flash_calls.h"
#include "zebexp/routines.h"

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

// By hand from the component table and the liquid rule: Antoine's p_sat,
// bar, (log10 mmHg, C), and ln gamma of water and of one organic (a at
// 298.15 K, q) in a liquid of water fraction xw: Q = xw + q xo, B = a q
// xo, ln gamma_w = B (Q - xw) / Q^2, ln gamma_o = q xw (a Q - B) / Q^2.
double Psat(double a, double b, double c, double t) {
  return 1.01325 / 760 * std::pow(10, a - b / (t + c));
}
double WaterPsat(double t) { return Psat(8.07131, 1730.63, 233.426, t); }
double ToluenePsat(double t) { return Psat(6.95464, 1344.8, 219.482, t); }
void LnGamma(double a298, double q, double xw, double t, double& lnw, double& lno) {
  const double xo = 1 - xw, a = a298 * 298.15 / (t + 273.15), Q = xw + q * xo, B = a * q * xo;
  lnw = B * (Q - xw) / (Q * Q);
  lno = q * xw * (a * Q - B) / (Q * Q);
}

// Why the library's last call failed.
std::string Reason() {
  using Why = const char* (*)();
  const auto why = reinterpret_cast<Why>(
      zebexp::RoutineAddress(zebexp::LoadRoutineLibrary("wql"), zebexp::kFailureReasonEntry));
  return why != nullptr && why() != nullptr ? why() : "";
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

// Water and toluene 60/40 over the two-phase flash's forms at 1 bar (TP,
// PH and PV) and 10 and 70 C (TV): a table of states, each answer held
// against the equilibrium derived by hand from the component table, or a
// refusal (failure 5) that says where the TP answer jumps. By hand: p_sat
// at 10 C 0.012211 bar (water), 0.016573 bar (toluene), at 40 C 0.073584
// and 0.078870 bar; the liquid at Z (water 0.6; a 5.972, q 1.542) has
// gamma 5.032 and 10.567 at 10 C, so sum z gamma p_sat = 0.107 bar there
// and 0.456 bar at 40 C: below 1 bar, no bubble, VF 0 and X = Z, Y the first
// bubble (z_i gamma_i p_sat,i / P in the TP and PH forms, normalised
// in the others). An answer with a vapour has y_i P = x_i gamma_i(X) p_sat,i; its
// balance VF y + (1 - VF) x = z; a PH answer the enthalpy asked; a PV, TV
// or PH answer is the TP answer at its T and P. The PV answer of VF
// 0.298445 once lay at 10 C, with a vapour of toluene 0.986 (0.986 bar,
// sixty times toluene's p_sat): no state at 1 bar has that vapour fraction
// with one liquid (the TP answer jumps past it), so that form refuses it.
TEST_F(FlashForms, TwoPhaseFormsHoldTheirEquilibriumOrRefuseAtAJump) {
  const std::vector<double> z = {0.6, 0.4};
  auto check = [&](const FlashOut& f, const char* form) {
    SCOPED_TRACE(testing::Message()
                 << form << " at " << f.t << " C, " << f.p << " bar, VF " << f.vf);
    for (std::size_t i = 0; i < 2; ++i)
      EXPECT_NEAR(z[i], f.vf * f.y[i] + (1 - f.vf) * f.x[i], 1e-9);
    double lnw = 0, lno = 0;
    LnGamma(5.972, 1.542, f.x[0], f.t, lnw, lno);
    const double e[2] = {std::exp(lnw) * WaterPsat(f.t), std::exp(lno) * ToluenePsat(f.t)};
    if (f.vf > 0 && f.vf < 1) {
      for (std::size_t i = 0; i < 2; ++i) EXPECT_NEAR(f.y[i] * f.p, f.x[i] * e[i], 1e-6 * e[i]);
    } else if (f.vf == 0) {
      EXPECT_LE(f.x[0] * e[0] + f.x[1] * e[1], f.p * (1 + 1e-9));
      // The TP and PH forms' bubble is incipient, y_i = x_i gamma_i p_sat,i
      // / P (summing to below 1 under the bubble point), so that the
      // vapour fraction continues below 0 alike on both; the others'
      // (at a bubble point) sums to 1.
      const bool incipient = std::string(form) == "TP" || std::string(form) == "PH";
      const double bubble = incipient ? f.p : f.x[0] * e[0] + f.x[1] * e[1];
      for (std::size_t i = 0; i < 2; ++i) EXPECT_NEAR(f.y[i], f.x[i] * e[i] / bubble, 1e-6);
    }
    const FlashOut tp = FlashTP(kWaterToluene, f.t, f.p, z);
    ASSERT_EQ(0, tp.failure);
    EXPECT_NEAR(tp.vf, f.vf, 1e-7);
  };
  // The TP form: no vapour at 10 and 40 C (by hand above).
  for (double t : {10.0, 40.0, 70.0, 90.0}) {
    const FlashOut tp = FlashTP(kWaterToluene, t, 1, z);
    ASSERT_EQ(0, tp.failure) << t;
    check(tp, "TP");
    if (t < 50) {
      EXPECT_EQ(0.0, tp.vf) << t;
      EXPECT_EQ(z, tp.x) << t;
    }
  }
  EXPECT_NEAR(0.012211, WaterPsat(10), 1e-6);
  EXPECT_NEAR(0.016573, ToluenePsat(10), 1e-6);
  // The specified forms: an answer, or a refusal naming the jump.
  int answered = 0, refused = 0;
  auto either = [&](const FlashOut& f, const char* form) {
    if (f.failure == 5) {
      ++refused;
      EXPECT_NE(std::string::npos, Reason().find("jumps")) << form << ": " << Reason();
      return;
    }
    ASSERT_EQ(0, f.failure) << form;
    ++answered;
    check(f, form);
  };
  for (double vf : {0.0, 0.298445, 0.6, 0.95, 1.0}) {
    either(FlashPV(kWaterToluene, 1, vf, z), "PV");
    for (double t : {10.0, 70.0}) either(FlashTV(kWaterToluene, t, vf, z), "TV");
  }
  const FlashOut brief = FlashPV(kWaterToluene, 1, 0.298445, z);
  EXPECT_EQ(5, brief.failure) << brief.t;
  // The PH form over the TP form's enthalpies from 10 to 100 C and the
  // halves between: where the TP answer jumps, a half lies in the jump.
  double last = 0;
  for (double t = 10; t <= 100; t += 5) {
    const FlashOut tp = FlashTP(kWaterToluene, t, 1, z);
    ASSERT_EQ(0, tp.failure);
    const double h = tp.vf * tp.hv + (1 - tp.vf) * tp.hl;
    for (double at : {h, (h + last) / 2}) {
      if (t == 10 && at != h) continue;
      const FlashOut ph = FlashPH(kWaterToluene, 1, at, z);
      if (ph.failure == 0) {
        EXPECT_NEAR(at, ph.vf * ph.hv + (1 - ph.vf) * ph.hl, 1e-9 * std::fabs(at));
        check(ph, "PH");
        ++answered;
      } else {
        either(ph, "PH");
      }
    }
    last = h;
  }
  EXPECT_GT(answered, 20);
  EXPECT_GT(refused, 3);
}

// The forms that search keep their answers by their exact inputs: asked
// again, with other calls between, a refusal refuses with its own reason and
// an answer gives the same numbers to the last bit, whatever was asked in
// between (inputs one bit apart are other inputs).
TEST_F(FlashForms, AFormAskedAgainAnswersAsBefore) {
  const std::vector<double> z = {0.6, 0.4};
  const FlashOut refused = FlashPV(kWaterToluene, 1, 0.298445, z);
  ASSERT_EQ(5, refused.failure);
  const std::string why = Reason();
  EXPECT_NE(std::string::npos, why.find("jumps")) << why;
  const FlashOut answer = FlashTV(kWaterToluene, 70, 0.6, z);
  ASSERT_EQ(0, answer.failure);
  const Flash3Out drop = Flash3PV(kHexaneWater, 10, 1 - 1e-6, {0.3, 0.7});
  ASSERT_EQ(0, drop.failure);
  const FlashOut beside = FlashTV(kWaterToluene, std::nextafter(70.0, 71.0), 0.6, z);
  ASSERT_EQ(0, beside.failure);
  EXPECT_NE(answer.p, beside.p);
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    const FlashOut again = FlashPV(kWaterToluene, 1, 0.298445, z);
    EXPECT_EQ(5, again.failure);
    EXPECT_EQ(why, Reason());
    const FlashOut same = FlashTV(kWaterToluene, 70, 0.6, z);
    ASSERT_EQ(0, same.failure);
    EXPECT_EQ("", Reason());
    EXPECT_EQ(answer.p, same.p);
    EXPECT_EQ(answer.y, same.y);
    EXPECT_EQ(answer.x, same.x);
    EXPECT_EQ(answer.hv, same.hv);
    EXPECT_EQ(answer.hl, same.hl);
    const Flash3Out drop2 = Flash3PV(kHexaneWater, 10, 1 - 1e-6, {0.3, 0.7});
    ASSERT_EQ(0, drop2.failure);
    EXPECT_EQ(drop.t, drop2.t);
    EXPECT_EQ(drop.x1, drop2.x1);
    EXPECT_EQ(drop.lf2, drop2.lf2);
  }
}

// The three-phase TP flash labels a vapour's drops as the liquid present
// just below the dew point: liquid 1 is the water drop on both sides of
// n-hexane and water's dew point at 10 bar, so that a finite difference
// across it (the procedure calls' steps, 1e-6 of T relative) takes a
// derivative of the order of the phase's own: the drop's composition
// moves by some 1e-7 per kelvin there, while the hexane-rich drop stood in
// its place above the dew point before (a jump of 0.3 in X1 over 1.6e-4
// K, which hid a mismatch of 4e-9 in the procedure basis's residuals and
// let it stop 1.1e-4 K short of the dew point at VF 0.9999935). The PV
// form at the dew point and at the points its procedure call's steps move
// to all answer.
TEST_F(FlashForms, ThreePhaseLabelsHoldAcrossTheDewPoint) {
  const double dew = HexaneWaterDewPoint();
  const std::vector<double> z = {0.3, 0.7};
  for (double from : {1e-3, 1e-5, 1e-7, 0.0}) {
    for (double side : {-1.0, 1.0}) {
      const double t = dew + side * from;
      SCOPED_TRACE(testing::Message() << "T " << t);
      const Flash3Out at = Flash3TP(kHexaneWater, t, 10, z);
      const double h = 1e-6 * t;
      const Flash3Out moved = Flash3TP(kHexaneWater, t + h, 10, z);
      ASSERT_EQ(0, at.failure);
      ASSERT_EQ(0, moved.failure);
      EXPECT_GT(at.x1[1], 0.99 * Sum(at.x1));
      EXPECT_GT(moved.x1[1], 0.99 * Sum(moved.x1));
      for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_LT(std::fabs(moved.x1[i] - at.x1[i]) / h, 0.05) << i;
        EXPECT_LT(std::fabs(moved.x2[i] - at.x2[i]) / h, 0.05) << i;
      }
    }
  }
  for (double vf : {1.0, 1 - 1e-6}) {
    for (double p : {10.0, 10.0 + 1e-5}) {
      for (const std::vector<double>& feed : {z, {0.3 + 1e-6, 0.7}, {0.3, 0.7 + 1e-6}}) {
        const Flash3Out pv = Flash3PV(kHexaneWater, p, vf, feed);
        ASSERT_EQ(0, pv.failure) << vf << " " << p << " " << feed[0];
        EXPECT_NEAR(dew, pv.t, 2e-4);
        EXPECT_GT(pv.x1[1], 0.9999 * Sum(pv.x1));
      }
    }
  }
}

// n-hexane and water's three phases at P, by hand: the two liquids of
// water fractions u (the hexane liquid) and v (the water liquid) share
// each member's activity x gamma (LnGamma with a 7.605, q 1.725), found by
// Newton's method on the two equations; the vapour y_i = x_i gamma_i
// p_sat,i / P, and the three-phase temperature is where y sums to 1.
struct ThreePhases {
  double t = 0, u = 0, v = 0, yw = 0;
};
ThreePhases HexaneWaterThreePhases(double p) {
  auto liquids = [](double t, double& u, double& v) {
    auto residual = [t](double a, double b, double* r) {
      double wa, ha, wb, hb;
      LnGamma(7.605, 1.725, a, t, wa, ha);
      LnGamma(7.605, 1.725, b, t, wb, hb);
      r[0] = std::log(a) + wa - std::log(b) - wb;
      r[1] = std::log(1 - a) + ha - std::log(1 - b) - hb;
    };
    u = 1e-3, v = 1 - 1e-7;
    for (int step = 0; step < 60; ++step) {
      double r[2], ru[2], rv[2];
      const double du = 1e-9 * u, dv = 1e-9 * (1 - v);
      residual(u, v, r);
      residual(u + du, v, ru);
      residual(u, v - dv, rv);
      const double j00 = (ru[0] - r[0]) / du, j01 = (r[0] - rv[0]) / dv;
      const double j10 = (ru[1] - r[1]) / du, j11 = (r[1] - rv[1]) / dv;
      const double det = j00 * j11 - j01 * j10;
      u -= (j11 * r[0] - j01 * r[1]) / det;
      v -= (j00 * r[1] - j10 * r[0]) / det;
      u = std::clamp(u, 1e-12, 0.5), v = std::clamp(v, 0.5, 1 - 1e-14);  // each liquid its side
    }
  };
  ThreePhases s;
  double low = 40, high = 200;  // the vapour's sum rises with t
  for (int halving = 0; halving < 60; ++halving) {
    s.t = (low + high) / 2;
    liquids(s.t, s.u, s.v);
    double lnw, lnh;
    LnGamma(7.605, 1.725, s.u, s.t, lnw, lnh);
    s.yw = s.u * std::exp(lnw) * WaterPsat(s.t) / p;
    const double yh = (1 - s.u) * std::exp(lnh) * Psat(6.87601, 1171.17, 224.41, s.t) / p;
    (s.yw + yh > 1 ? high : low) = s.t;
  }
  return s;
}

// n-hexane and water 0.3/0.7 boil at one temperature at a given pressure
// while both liquids last: there the vapour fraction spans an interval,
// from 0 to where the hexane liquid is used up, and the PV form answers
// that temperature with the three phases (ThreePhases) in the amounts
// that balance the feed at the vapour fraction asked: the water balance
// 0.7 = VF y_w + L1 u + L2 v with L1 + L2 = 1 - VF. At 20 bar: 173.2016 C,
// u 0.0064609, v 0.999844, y_w 0.435571, and VF 0.5 takes L1 0.0178255,
// L2 0.482175 (once answered with liquids of 0.738/0.262 that missed the
// balance). Liquid 2 is the denser, the water liquid.
TEST_F(FlashForms, ThreePhasePVAtABinarysThreePhaseTemperatureBalancesTheFeed) {
  const std::vector<double> z = {0.3, 0.7};
  struct Case {
    double p, vf;
  };
  for (const Case c : {Case{20, 0.5}, Case{20, 0.2}, Case{20, 0.05}, Case{10, 0.2}, Case{10, 0.05},
                       Case{1, 0.1}}) {
    SCOPED_TRACE(testing::Message() << c.p << " bar, VF " << c.vf);
    const ThreePhases s = HexaneWaterThreePhases(c.p);
    const double lf1 = (0.7 - c.vf * s.yw - (1 - c.vf) * s.v) / (s.u - s.v);
    ASSERT_GT(lf1, 0.0);
    const Flash3Out pv = Flash3PV(kHexaneWater, c.p, c.vf, z);
    ASSERT_EQ(0, pv.failure) << Reason();
    EXPECT_NEAR(s.t, pv.t, 1e-6);
    EXPECT_NEAR(s.yw, pv.y[1], 1e-6);
    EXPECT_NEAR(s.u, pv.x1[1], 1e-6);
    EXPECT_NEAR(s.v, pv.x2[1], 1e-6);
    EXPECT_NEAR(1 - c.vf - lf1, pv.lf2, 1e-6);
    for (std::size_t i = 0; i < 2; ++i) {
      const double lf2 = pv.lf2, lf1Answered = 1 - c.vf - lf2;
      EXPECT_NEAR(z[i], c.vf * pv.y[i] + lf1Answered * pv.x1[i] + lf2 * pv.x2[i], 1e-9) << i;
    }
  }
  const ThreePhases at20 = HexaneWaterThreePhases(20);
  EXPECT_NEAR(173.2016, at20.t, 1e-4);
  EXPECT_NEAR(0.435571, at20.yw, 1e-6);
}

// A liquid's enthalpy follows its composition, whatever its label: the PV
// and TV forms' liquids carry the enthalpies the TP form gives the liquid
// of the same composition at their T and P. Toluene/water 0.3/0.7 at
// 116.89259 C boils at one pressure while both liquids last (about 2.9954
// bar), so the TV form answers that pressure with the vapour fraction's
// amounts, and the PV form at that pressure that temperature; the TP form
// there holds both liquids. The TV form once gave liquid 1 (the toluene
// liquid) the water liquid's enthalpy wherever its vapour fraction lay
// inside the interval: the element's enthalpy at VF 0.3 was off by 0.005
// GJ/kmol.
TEST_F(FlashForms, ThreePhaseFormsGiveEachLiquidItsOwnEnthalpy) {
  const std::vector<double> z = {0.7, 0.3};  // water, toluene
  const double t = 116.89259;
  for (double vf : {0.0, 1e-8, 0.3, 0.6}) {
    SCOPED_TRACE(testing::Message() << "VF " << vf);
    const Flash3Out tv = Flash3TV(kWaterToluene, t, vf, z);
    ASSERT_EQ(0, tv.failure) << Reason();
    const Flash3Out pv = Flash3PV(kWaterToluene, tv.p, vf, z);
    ASSERT_EQ(0, pv.failure) << Reason();
    const Flash3Out tp = Flash3TP(kWaterToluene, t, tv.p, z);
    ASSERT_EQ(0, tp.failure) << Reason();
    ASSERT_GT(std::fabs(tp.hl1 - tp.hl2), 1e-3);  // the liquids' enthalpies apart
    for (const Flash3Out* form : {&tv, &pv}) {
      // Each labelled liquid of the form, matched to the TP liquid of its
      // composition.
      const std::pair<const std::vector<double>*, double> liquids[] = {{&form->x1, form->hl1},
                                                                       {&form->x2, form->hl2}};
      for (const auto& [x, h] : liquids) {
        const bool first = std::fabs((*x)[0] - tp.x1[0]) < 1e-6;
        ASSERT_TRUE(first || std::fabs((*x)[0] - tp.x2[0]) < 1e-6) << (*x)[0];
        EXPECT_NEAR(first ? tp.hl1 : tp.hl2, h, 1e-9) << (form == &tv ? "TV" : "PV");
      }
    }
  }
}

}  // namespace
}  // namespace flash_forms_test
