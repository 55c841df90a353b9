/*
 * Solves the vapour-liquid split of a feed at given K-values and finds roots of monotone
 * functions. VapourFraction gives the split within [0, 1], and ExtendedVapourFraction continues it
 * past both ends, so that it still varies where only one phase exists. MonotoneRoot is independent
 * of both: it brackets a sign change of the function it is given, then narrows the bracket. z and
 * k must have the same length.
 */
#include "flash_start.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace zebexp::detail {

double VapourFraction(const std::vector<double>& z, const std::vector<double>& k) {
  auto sum = [&](double v) {
    double f = 0.0;
    for (std::size_t i = 0; i < z.size(); ++i) f += z[i] * (k[i] - 1.0) / (1.0 + v * (k[i] - 1.0));
    return f;
  };
  // The sum falls as v grows, so a value not above 0 at v = 0 means no root inside: all liquid.
  // Likewise the next test means all vapour.
  if (sum(0.0) <= 0.0) return 0.0;
  if (sum(1.0) >= 0.0) return 1.0;
  double low = 0.0, high = 1.0;
  for (int i = 0; i < 100; ++i) {
    const double mid = 0.5 * (low + high);
    (sum(mid) > 0.0 ? low : high) = mid;
  }
  return 0.5 * (low + high);
}

double ExtendedVapourFraction(const std::vector<double>& z, const std::vector<double>& k) {
  const double v = VapourFraction(z, k);
  double sx = 0.0, sy = 0.0;
  for (std::size_t i = 0; i < z.size(); ++i) {
    const double x = z[i] / (1.0 + v * (k[i] - 1.0));
    sx += x;
    sy += k[i] * x;
  }
  // For a single component with z = 1 and k = 0.5, v is 0, sx is 1 and sy is 0.5, giving -0.5.
  return v - std::max(0.0, 1.0 - sy) + std::max(0.0, 1.0 - sx);
}

bool MonotoneRoot(const std::function<bool(double u, double& f)>& f, double start, double step,
                  bool rising, double lower, double upper, double& root) {
  // Passing lower above upper switches the limits off.
  auto clip = [&](double u) { return lower <= upper ? std::min(std::max(u, lower), upper) : u; };
  auto at = [&](double u, double& value) { return f(u, value) && !std::isnan(value); };
  if (!(step > 0.0) || !std::isfinite(start)) return false;
  double a = clip(start), fa = 0.0;
  if (!at(a, fa)) return false;
  if (fa == 0.0) {
    root = a;
    return true;
  }
  // Outward from the start, toward the side where f changes its sign.
  const double toward = (fa < 0.0) == rising ? 1.0 : -1.0;
  double b = a, fb = fa, h = step;
  bool bracketed = false;
  for (int i = 0; i < 200 && !bracketed; ++i) {
    const double next = clip(a + toward * h);
    // The step no longer moves the point, as when a limit has been reached without a sign change.
    if (!std::isfinite(next) || next == a) return false;
    double fn = 0.0;
    if (!at(next, fn)) {
      // Retries nearer to a, the last point that could be evaluated.
      h *= 0.5;
      if (h < 1e-6 * step) return false;
      continue;
    }
    if (fn == 0.0) {
      root = next;
      return true;
    }
    if ((fn < 0.0) != (fa < 0.0)) {
      b = next;
      fb = fn;
      bracketed = true;
    } else {
      a = next;
      fa = fn;
      h *= 2.0;
    }
  }
  if (!bracketed) return false;
  // a and b hold f of opposite signs; ga and gb are the weights of the
  // secant, the one kept twice in a row halved (Illinois). A bracket that
  // two steps did not halve is halved by bisection.
  double ga = fa, gb = fb;
  int kept = 0;  // 1: b was kept at the last step, -1: a was
  double widths[2] = {std::numeric_limits<double>::infinity(),
                      std::numeric_limits<double>::infinity()};
  for (int i = 0; i < 400; ++i) {
    const double width = std::fabs(b - a);
    if (width <= 1e-12 * std::max({1.0, std::fabs(a), std::fabs(b)})) break;
    double c = (a * gb - b * ga) / (gb - ga);
    // The infinite starting widths let the first two steps use the secant. The negated test also
    // sends a NaN c to bisection.
    if (width > 0.5 * widths[0] || !(c > std::min(a, b) && c < std::max(a, b))) c = 0.5 * (a + b);
    widths[0] = widths[1];
    widths[1] = width;
    if (c == a || c == b) break;
    double fc = 0.0;
    if (!at(c, fc)) return false;
    if (fc == 0.0) {
      root = c;
      return true;
    }
    if ((fc < 0.0) == (fa < 0.0)) {
      a = c;
      fa = ga = fc;
      // Halving the weight of the end that stays pulls the next secant point toward it. fb keeps
      // the true value for the final choice.
      if (kept == 1) gb *= 0.5;
      kept = 1;
    } else {
      b = c;
      fb = gb = fc;
      if (kept == -1) ga *= 0.5;
      kept = -1;
    }
  }
  // Returns the end where f is closer to 0.
  root = std::fabs(fa) <= std::fabs(fb) ? a : b;
  return true;
}

}  // namespace zebexp::detail
