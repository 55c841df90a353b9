// The liquid activity rule of the routines' README, written out again for
// the tests' hand checks of a water-organic pair: Q = x_w + q x_o, B = a(T)
// q x_o, a(T) = a 298.15 / T, ln g_w = B (Q - x_w) / Q^2, ln g_o = q x_w
// (a(T) Q - B) / Q^2, the fractions normalised.
#pragma once

#include <cmath>

namespace activity_rule {

struct Pair {
  double a, q;  // the README's constants at 25 C
};
inline constexpr Pair kBenzene = {5.835, 1.338};
inline constexpr Pair kPentane = {7.711, 1.500};

inline void LnGamma(const Pair& c, double t, double xo, double xw, double& go, double& gw) {
  const double s = xo + xw;
  xo /= s;
  xw /= s;
  const double a = c.a * 298.15 / (t + 273.15);
  const double Q = xw + c.q * xo;
  const double B = a * c.q * xo;
  gw = B * (Q - xw) / (Q * Q);
  go = c.q * xw * (a * Q - B) / (Q * Q);
}

// The organic liquid saturated with water next to free water: x_w g_w = 1.
inline double WaterSolubility(const Pair& c, double t) {
  double xw = 0.0;
  for (int step = 0; step < 100; ++step) {
    double go, gw;
    LnGamma(c, t, 1 - xw, xw, go, gw);
    xw = std::exp(-gw);
  }
  return xw;
}

// The two liquids of the pair (equal activities of both components), by
// substitution: x1 the organic liquid, x2 the water liquid.
inline void MutualSolubilities(const Pair& c, double t, double& waterInOrganic,
                               double& organicInWater) {
  double w1 = 0.01, o2 = 0.001;
  for (int step = 0; step < 200; ++step) {
    double go1, gw1, go2, gw2;
    LnGamma(c, t, 1 - w1, w1, go1, gw1);
    LnGamma(c, t, o2, 1 - o2, go2, gw2);
    const double ko = std::exp(go1 - go2), kw = std::exp(gw1 - gw2);  // x2 / x1
    w1 = (1 - ko) / (kw - ko);
    o2 = ko * (1 - w1);
  }
  waterInOrganic = w1;
  organicInWater = o2;
}

}  // namespace activity_rule
