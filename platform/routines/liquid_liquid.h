// The liquid's activity coefficients: the rule behind every liquid-liquid,
// liquid-water and three-phase routine of the stand-in (README.md, "Liquid
// activity").
//
// A van Laar form in Wohl's multicomponent writing with one interaction per
// water-organic pair and none between organic components:
//   G^E / RT = x_w B / Q,  Q = x_w + sum_o q_o x_o,  B = sum_o a_o(T) q_o x_o,
//   ln gamma_w = B (Q - x_w) / Q^2,
//   ln gamma_o = q_o x_w (a_o Q - B) / Q^2,
// with a_o(T) = a_o(25 C) 298.15 K / T (a regular solution: G^E does not
// change with T). Organic components mix ideally with each other, so
// hydrocarbons, alcohols and ketones are miscible among themselves; a_o = 0
// (alcohols, acetone) makes a component miscible with water too.
#pragma once

#include "components.h"

namespace qzr::thermo {

// The two constants of a component (q 1 and a 0 for water, which interacts
// through the organic components' a).
struct WaterInteraction {
  double a;  // ln gamma of water infinitely dilute in the component, 25 C
  double q;  // the component's size relative to water's
};

// The component's constants, or null when the table holds none for it (a
// routine then fails with kBadComponents).
const WaterInteraction* WaterInteractionOf(const Component& c);

// Activity coefficients of the n members `c` at temperature T (kelvin) in
// a liquid of raw mole fractions x, normalised here. A fraction below 0 (an
// iteration's excursion) counts as 0; with none above 0 the liquid is taken
// as ideal. ln gamma_i into lng; when given, d ln gamma_i / dT into dT and
// d ln gamma_i / d x_j (x raw, so the normalisation's slope included; 0 by
// a fraction counted as 0) into dx[i * n + j]. False when a member has no
// constants.
bool LogActivityCoefficients(int n, const Component* const* c, const double* x, double T,
                             double* lng, double* dT = nullptr, double* dx = nullptr);

// The same where a member without constants (an aqueous species) mixes
// ideally with water and every other member: it takes the alcohols'
// constants, a 0 and q 1. The rule of the K-value and y = K x routines and
// of the stability test, which a list with aqueous species does not fail.
void LogActivityCoefficientsOfAnyList(int n, const Component* const* c, const double* x, double T,
                                      double* lng, double* dT = nullptr, double* dx = nullptr);

// Whether the rule of LogActivityCoefficientsOfAnyList gives ln gamma 0,
// and every slope of it 0, at every composition of the n members `c`: a
// list without water, or one whose other members all mix with water (a 0,
// as the alcohols and the members without constants).
bool IdealOverList(int n, const Component* const* c);

// The tangent-plane test of a liquid of raw mole fractions x (a fraction
// below 0 counts as 0) at temperature T (kelvin), by the rule of
// LogActivityCoefficientsOfAnyList. With d_i = ln x_i + ln gamma_i(x), a
// trial liquid of amounts W has the modified tangent-plane distance
//   tm(W) = 1 + sum_i W_i (ln W_i + ln gamma_i(w) - d_i - 1), w = W / sum W,
// which is below 0 for some W exactly when the liquid lowers its Gibbs
// energy by splitting into two liquids. From each member pure (w = e_k)
// the trial follows W_i = exp(d_i - ln gamma_i(w)) to a stationary point,
// where tm = 1 - sum W. The liquid is unstable when a trial reaches tm
// below -kUnstableDistance; a trial that reaches the liquid itself (the
// trivial stationary point, tm 0) finds nothing.
//
// Beside free water (a flash whose water liquid is water alone), member
// `freeWater` is that water: a trial of at least kFreeWaterShare of it is
// the free water holding traces of the others, which the flash holds pure,
// and does not count. A trial with more of the others (water and an
// alcohol) is a liquid of its own.
struct LiquidStability {
  bool stable = true;
  double tm = 0.0;  // the least tm the trials reached
};
inline constexpr double kUnstableDistance = 1e-9;
inline constexpr double kFreeWaterShare = 0.99;
LiquidStability TestLiquidStability(int n, const Component* const* c, const double* x, double T,
                                    int freeWater = -1);

// The same for water alone, also when the members do not include it (then
// water infinitely dilute): ln gamma_w, d/dT and d/dx_j into dx[j].
bool LogWaterActivityCoefficient(int n, const Component* const* c, const double* x, double T,
                                 double& lng, double* dT = nullptr, double* dx = nullptr);

}  // namespace qzr::thermo
