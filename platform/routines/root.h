// Brent's root finder, shared by the flashes of thermo.cpp and flash3.cpp.
#pragma once

#include <algorithm>
#include <cmath>
#include <limits>

namespace qzr::thermo {

// Brent's method on a bracket [a, b] whose ends give values of opposite
// sign (or zero). Returns false when they do not, or after 200 steps.
template <class F>
bool FindRoot(F f, double a, double b, double xtol, double& root) {
  double fa = f(a);
  double fb = f(b);
  if (!std::isfinite(fa) || !std::isfinite(fb) || (fa > 0.0) == (fb > 0.0)) {
    if (fa == 0.0) {
      root = a;
      return true;
    }
    if (fb == 0.0) {
      root = b;
      return true;
    }
    return false;
  }
  double c = a;
  double fc = fa;
  double d = b - a;
  double e = d;
  for (int step = 0; step < 200; ++step) {
    if ((fb > 0.0) == (fc > 0.0)) {
      c = a;
      fc = fa;
      d = e = b - a;
    }
    if (std::fabs(fc) < std::fabs(fb)) {
      a = b;
      b = c;
      c = a;
      fa = fb;
      fb = fc;
      fc = fa;
    }
    const double tol = 2.0 * std::numeric_limits<double>::epsilon() * std::fabs(b) + 0.5 * xtol;
    const double m = 0.5 * (c - b);
    if (std::fabs(m) <= tol || fb == 0.0) {
      root = b;
      return true;
    }
    if (std::fabs(e) >= tol && std::fabs(fa) > std::fabs(fb)) {
      const double s = fb / fa;
      double p;
      double q;
      if (a == c) {
        p = 2.0 * m * s;
        q = 1.0 - s;
      } else {
        const double qa = fa / fc;
        const double r = fb / fc;
        p = s * (2.0 * m * qa * (qa - r) - (b - a) * (r - 1.0));
        q = (qa - 1.0) * (r - 1.0) * (s - 1.0);
      }
      if (p > 0.0) {
        q = -q;
      } else {
        p = -p;
      }
      if (2.0 * p < std::min(3.0 * m * q - std::fabs(tol * q), std::fabs(e * q))) {
        e = d;
        d = p / q;
      } else {
        d = m;
        e = m;
      }
    } else {
      d = m;
      e = m;
    }
    a = b;
    fa = fb;
    b += std::fabs(d) > tol ? d : (m > 0.0 ? tol : -tol);
    fb = f(b);
    if (!std::isfinite(fb)) return false;
  }
  return false;
}

}  // namespace qzr::thermo
