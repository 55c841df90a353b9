// Brent's root finder, shared by the flashes of thermo.cpp and flash3.cpp.
#pragma once

#include <algorithm>
#include <cmath>
#include <limits>

#include "zebexp/steadiest_root.h"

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

// Where a condition (T, or ln P) is met at more than one state and the
// answer at `root` is unstable (`depth(u)`, the least tangent-plane
// distance of a trial phase against the answer at u, below -stable), the
// other roots of `excess` over the two-phase range are compared, by the
// rule the host shares (zebexp/steadiest_root.h): its grid of `step`
// either side up to `reach`, each side until `branch()` (read after
// `excess`) gives zebexp::kOnePhase; a sign change on one branch narrowed
// by bisection to 1e-10 of the grid's unit (a jump where |excess| stays
// above `met` is no root). `excess` and `depth` give NaN where the answer
// fails.
template <class Excess, class Branch, class Depth>
double SteadiestRoot(Excess excess, Branch branch, Depth depth, double root, double step,
                     double reach, double met, double stable) {
  auto at = [&](double u, double& e) {
    e = excess(u);
    return std::isfinite(e);
  };
  auto narrow = [&](double lo, double flo, double hi, double fhi, double& other) {
    for (int i = 0; i < 80 && std::fabs(hi - lo) > 1e-10; ++i) {
      const double mid = 0.5 * (lo + hi), fm = excess(mid);
      if (!std::isfinite(fm)) return false;
      if ((fm > 0.0) == (flo > 0.0)) {
        lo = mid;
        flo = fm;
      } else {
        hi = mid;
        fhi = fm;
      }
    }
    if (!(std::min(std::fabs(flo), std::fabs(fhi)) <= met)) return false;
    other = std::fabs(flo) <= std::fabs(fhi) ? lo : hi;
    return true;
  };
  double bestDepth = 0.0;
  return zebexp::SteadiestRoot(at, branch, narrow, depth, root, step, reach, 1e-10, stable,
                               bestDepth);
}

}  // namespace qzr::thermo
