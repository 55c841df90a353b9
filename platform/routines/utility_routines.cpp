// The computing routines of tarnbrook (and Tarnbrook, the same library).
#include <cmath>
#include <cstdint>
#include <cstring>

#include "computing.h"

namespace qzr {

// The host's solution mode (QZR_SetSolutionMode): 1 steady state, 2 dynamic.
int gSolutionMode = 1;

}  // namespace qzr

extern "C" __attribute__((visibility("default"))) void QZR_SetSolutionMode(int mode) {
  qzr::gSolutionMode = mode;
}

namespace qzr::routines {

// PSOLMODE: the host's solution mode, as the host last set it.
int SolutionMode(const Call& call) {
  call.out[0].SetReal(0, static_cast<double>(gSolutionMode));
  return kOk;
}

// PINT: x -> its integer part, truncated toward zero (a real).
int IntegerPart(const Call& call) {
  const double x = call.in[0].Real(0);
  if (!std::isfinite(x)) return kOutOfRange;
  call.out[0].SetReal(0, std::trunc(x));
  return kOk;
}

namespace {
// A 64-bit mix of a 64-bit pattern (the finaliser of SplitMix64).
std::uint64_t Mix(std::uint64_t z) {
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}
// A uniform deviate in (0, 1]: the top 53 bits, plus one, over 2^53.
double Uniform(std::uint64_t bits) { return static_cast<double>((bits >> 11) + 1) * 0x1.0p-53; }
}  // namespace

// PGAUSS: time t -> a standard normal deviate that depends on t alone, so
// the same time gives the same deviate. Box-Muller on two uniforms u1, u2
// drawn from two mixes of t's bit pattern (0.0 and -0.0 alike):
//   sqrt(-2 ln u1) cos(2 pi u2).
int GaussianDeviate(const Call& call) {
  double t = call.in[0].Real(0);
  if (!std::isfinite(t)) return kOutOfRange;
  if (t == 0.0) t = 0.0;
  std::uint64_t pattern = 0;
  std::memcpy(&pattern, &t, sizeof pattern);
  const std::uint64_t first = Mix(pattern + 0x9e3779b97f4a7c15ULL);
  const double u1 = Uniform(first);
  const double u2 = Uniform(Mix(first + 0x9e3779b97f4a7c15ULL));
  call.out[0].SetReal(0, std::sqrt(-2.0 * std::log(u1)) * std::cos(6.283185307179586 * u2));
  return kOk;
}

// PCOPY1, PCOPYZ: the input, element by element, into an output of the
// same size.
int Copy(const Call& call) {
  const Argument& from = call.in[0];
  const Argument& to = call.out[0];
  if (from.count != to.count) return kBadArguments;
  for (long e = 0; e < from.count; ++e) {
    if (!std::isfinite(from.Real(e))) return kOutOfRange;
  }
  for (long e = 0; e < from.count; ++e) to.SetReal(e, from.Real(e));
  return kOk;
}

// PPOW: concentration c, exponent a, guard eps -> c^a. Below eps (eps > 0)
// the power is continued by its tangent at eps, so that the term and its
// derivative stay finite as c goes to 0 or below:
//   c >= eps, c > 0:  c^a
//   c <  eps, eps > 0: eps^a + a eps^(a-1) (c - eps)
// With eps <= 0 the concentration must be positive. Derivatives are with
// respect to c, a and eps, in this order.
int Power(const Call& call) {
  const double c = call.in[0].Real(0);
  const double a = call.in[1].Real(0);
  const double eps = call.in[2].Real(0);
  if (!std::isfinite(c) || !std::isfinite(a) || !std::isfinite(eps)) return kOutOfRange;
  double value = 0.0;
  double dc = 0.0;
  double da = 0.0;
  double deps = 0.0;
  if (c > 0.0 && c >= eps) {
    value = std::pow(c, a);
    dc = a * std::pow(c, a - 1.0);
    da = value * std::log(c);
  } else if (eps > 0.0) {
    const double base = std::pow(eps, a);
    const double slope = a * std::pow(eps, a - 1.0);
    const double lneps = std::log(eps);
    value = base + slope * (c - eps);
    dc = slope;
    da = base * lneps + std::pow(eps, a - 1.0) * (c - eps) * (1.0 + a * lneps);
    deps = a * (a - 1.0) * std::pow(eps, a - 2.0) * (c - eps);
  } else {
    return kOutOfRange;
  }
  if (!std::isfinite(value) || !std::isfinite(dc) || !std::isfinite(da) || !std::isfinite(deps)) {
    return kOutOfRange;
  }
  call.out[0].SetReal(0, value);
  if (call.WantsDerivatives()) {
    call.derivatives.Clear();
    call.derivatives.Set(0, 0, dc);
    call.derivatives.Set(0, 1, da);
    call.derivatives.Set(0, 2, deps);
  }
  return kOk;
}

}  // namespace qzr::routines

namespace qzr::routines {

// PPHASEFAC: fraction a, phase factor b -> 1 + a + b - sqrt(a^2 + b^2),
// which is 1 exactly when a >= 0, b >= 0 and a b = 0. Derivatives
// 1 - a / r and 1 - b / r (r = sqrt(a^2 + b^2)); at a = b = 0, where the
// function has a kink, both 1 - 1/sqrt(2).
int PhaseFactor(const Call& call) {
  const double a = call.in[0].Real(0);
  const double b = call.in[1].Real(0);
  if (!std::isfinite(a) || !std::isfinite(b)) return kOutOfRange;
  const double r = std::hypot(a, b);
  call.out[0].SetReal(0, 1.0 + a + b - r);
  if (call.WantsDerivatives()) {
    const double kink = 1.0 - 1.0 / std::sqrt(2.0);
    call.derivatives.Clear();
    call.derivatives.Set(0, 0, r > 0.0 ? 1.0 - a / r : kink);
    call.derivatives.Set(0, 1, r > 0.0 ? 1.0 - b / r : kink);
  }
  return kOk;
}

}  // namespace qzr::routines
