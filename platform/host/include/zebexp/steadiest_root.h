// The choice among the states where a flash element's condition is met,
// one rule for the routines' PH, PV and TV forms (platform/routines/root.h)
// and the host's start of a procedure basis or an equation basis's answer
// (solver/enthalpy_start.cpp): an enthalpy with T free, or a vapour
// fraction with T or P free, may be met at more than one state of one
// liquid (or beside free water), each with another liquid, and the one a
// user gets on every basis is the one stable against every liquid, else
// the one whose trial liquid is least deep. Header only: the routines are
// loaded by name, never linked into the host, and both include this one
// copy.
#pragma once

#include <cmath>

namespace zebexp {

// `branch()` where the answer has one phase (past its bubble or dew point).
inline constexpr int kOnePhase = -1;

// Where the answer at `root` (T, ln P or a vapour fraction) is unstable,
// `depth(u)` (the least tangent-plane distance of a trial liquid against
// the answer at u, NaN where it fails) below -stable, the other roots are
// searched over the element's whole two-phase range: on a grid of `step`
// either side of the root, each side until the answer has one phase at two
// grid points running (`branch()` kOnePhase: past its bubble or dew point;
// a jump may pass through a sliver of one phase), fails, or lies `reach`
// away (the routine's range). `excess(u, e)` gives the answer's value less
// its target (false where it fails); `branch()`, read after it, the
// answer's liquid's leading member. A change of branch inside a grid step
// is located by bisection to `jump` (the next grid point's branch on one
// side, the rest on the other); a sign change on one branch is narrowed by
// `narrow(lo, flo, hi, fhi, at)` (false where the value is not met: a jump
// is no root). The first root stable against every liquid is taken, above
// the root first, then below; else the one whose trial is least deep.
// `bestDepth` is set to its depth. Where the root's answer is stable (the
// most common case) only its depth is read.
template <class Excess, class Branch, class Narrow, class Depth>
double SteadiestRoot(Excess excess, Branch branch, Narrow narrow, Depth depth, double root,
                     double step, double reach, double jump, double stable, double& bestDepth) {
  double best = root;
  bestDepth = depth(root);
  auto consider = [&](double lo, double flo, double hi, double fhi) {
    double at = 0.0;
    if (!(bestDepth < -stable) || (flo > 0.0) == (fhi > 0.0) || !narrow(lo, flo, hi, fhi, at))
      return;
    const double d = depth(at);
    if (!std::isnan(d) && (!(d < -stable) || d > bestDepth)) {
      best = at;
      bestDepth = d;
    }
  };
  for (const double side : {1.0, -1.0}) {
    double before = root + side * 0.5 * step, fb = 0.0;
    if (!(bestDepth < -stable) || !excess(before, fb)) continue;
    int kb = branch(), ones = kb == kOnePhase ? 1 : 0;
    for (double k = 1.0; k * step <= reach && ones < 2 && bestDepth < -stable; k += 1.0) {
      const double next = root + side * (0.5 + k) * step;
      double fn = 0.0;
      if (!excess(next, fn)) break;
      const int kn = branch();
      if (kb == kn) {
        consider(before, fb, next, fn);
      } else {
        double lo = before, hi = next, flo = fb, fhi = fn;
        for (int i = 0; i < 80 && std::fabs(hi - lo) > jump; ++i) {
          const double mid = 0.5 * (lo + hi);
          double fm = 0.0;
          if (!excess(mid, fm)) break;
          if (branch() != kn) {
            lo = mid;
            flo = fm;
          } else {
            hi = mid;
            fhi = fm;
          }
        }
        consider(before, fb, lo, flo);
        consider(hi, fhi, next, fn);
      }
      ones = kn == kOnePhase ? ones + 1 : 0;
      before = next;
      fb = fn;
      kb = kn;
    }
  }
  return best;
}

}  // namespace zebexp
