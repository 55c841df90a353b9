// The initialisation step's flash arithmetic: the Rachford-Rice split of a
// feed at given K-values, and the temperature or pressure at which the
// split takes a fixed vapour fraction (bubble and dew points among them).
#pragma once

#include <functional>
#include <vector>

namespace zebexp::detail {

// The two-phase split of z at K-values k (Rachford-Rice): the vapour
// fraction in [0, 1], by bisection on the monotone sum.
double VapourFraction(const std::vector<double>& z, const std::vector<double>& k);

// The vapour fraction of the split of z at k, extended by the phase
// factors as the flash's VFR = VF - VFACTOR + LFACTOR: x_i = z_i / (1 + v
// (k_i - 1)), y_i = k_i x_i, each factor what its phase's fractions lack of
// 1. Below the bubble point (sum z k <= 1) it is sum z k - 1 <= 0, above
// the dew point (sum z / k <= 1) 2 - sum z / k >= 1, between them VF: one
// function, continuous and rising with every k_i.
double ExtendedVapourFraction(const std::vector<double>& z, const std::vector<double>& k);

// Where f crosses 0, f monotone (rising when `rising`, else falling) in u
// on [lower, upper]: from `start` outward by steps of `step`, doubled
// while f keeps its sign (halved past a point where f cannot be
// evaluated: f false), then by regula falsi (Illinois) within the
// bracket, until it is 1e-12 of |u| wide (1e-12 where |u| < 1). False
// when no bracket is found or f fails within it; `root` then untouched.
bool MonotoneRoot(const std::function<bool(double u, double& f)>& f, double start, double step,
                  bool rising, double lower, double upper, double& root);

}  // namespace zebexp::detail
