#include "solver/flash_split.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

#include "solver/initialise.h"

namespace zebexp::detail {

double VapourFraction(const std::vector<double>& z, const std::vector<double>& k) {
  auto sum = [&](double v) {
    double f = 0.0;
    for (std::size_t i = 0; i < z.size(); ++i) f += z[i] * (k[i] - 1.0) / (1.0 + v * (k[i] - 1.0));
    return f;
  };
  if (sum(0.0) <= 0.0) return 0.0;
  if (sum(1.0) >= 0.0) return 1.0;
  double low = 0.0, high = 1.0;
  for (int i = 0; i < 100; ++i) {
    const double mid = 0.5 * (low + high);
    double& side = sum(mid) > 0.0 ? low : high;
    // A halving that moves neither end repeats itself to the last one.
    if (side == mid) break;
    side = mid;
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
  return v - std::max(0.0, 1.0 - sy) + std::max(0.0, 1.0 - sx);
}

bool FlatSplit(const std::vector<double>& z, const std::vector<double>& k) {
  bool any = false;
  for (std::size_t i = 0; i < z.size(); ++i) {
    if (!(z[i] > 0.0)) continue;
    if (!(std::fabs(k[i] - 1.0) <= 1e-6)) return false;
    any = true;
  }
  return any;
}

double Resplit(const std::vector<double>& z, const std::vector<double>& k, double& v,
               std::vector<double>& x, std::vector<double>& y, bool countFraction) {
  const double next = VapourFraction(z, k);
  double change = countFraction ? std::fabs(next - v) : 0.0;
  v = next;
  for (std::size_t i = 0; i < z.size(); ++i) {
    const double xn = z[i] / (1.0 + v * (k[i] - 1.0));
    change += std::fabs(xn - x[i]);
    x[i] = xn;
    y[i] = k[i] * xn;
  }
  return change;
}

double AnsweredEdge(const std::function<bool(double u, double& f)>& f, double answered, double fa,
                    double refused, double& fe) {
  for (int k = 0;
       k < 80 && std::fabs(refused - answered) > 1e-13 * std::max(1.0, std::fabs(answered)); ++k) {
    const double m = 0.5 * (answered + refused);
    double fm = 0.0;
    if (f(m, fm)) {
      answered = m;
      fa = fm;
    } else {
      refused = m;
    }
  }
  fe = fa;
  return answered;
}

bool RegionEdge(const std::function<bool(double u)>& beyond, double root, double toward,
                double& edge) {
  double inside = root, outside = root, step = 1e-12 * std::max(1.0, std::fabs(root));
  bool bracketed = beyond(root);
  for (int i = 0; i < 60 && !bracketed; ++i, step *= 2.0) {
    outside = root + toward * step;
    bracketed = beyond(outside);
    if (!bracketed) inside = outside;
  }
  for (int i = 0; i < 60 && bracketed && inside != outside; ++i) {
    const double mid = 0.5 * (inside + outside);
    if (mid == inside || mid == outside) break;
    (beyond(mid) ? outside : inside) = mid;
  }
  edge = outside;
  return bracketed;
}

namespace {

using Answers = std::function<bool(double u, double& f)>;

// How a step of the monotone search ends: the search goes on, has its
// root, finds none, or has closed its bracket (on a root or a jump), the
// root then the end of the lesser |f|.
enum class Found { kGoOn, kRoot, kNone, kClosed };

// The secant's weights of the narrowing, the one kept twice in a row
// halved (Illinois), and the bracket's last two widths: a bracket that two
// steps did not halve is halved by bisection.
struct Secant {
  void Reset(double fa, double fb) {
    ga = fa;
    gb = fb;
    kept = 0;
    widths[0] = widths[1] = std::numeric_limits<double>::infinity();
  }
  double ga = 0.0, gb = 0.0;
  int kept = 0;  // 1: b was kept at the last step, -1: a was
  double widths[2] = {std::numeric_limits<double>::infinity(),
                      std::numeric_limits<double>::infinity()};
};

// A search for the root of a monotone f: a walk from the start to a
// bracket [a, b] where f changes its sign, then its narrowing.
class MonotoneSearch {
 public:
  MonotoneSearch(const Answers& f, bool rising, double lower, double upper, bool* jump)
      : f(f), rising(rising), lower(lower), upper(upper), jump(jump) {}

  Found Start(double start, double step);
  Found WalkToBracket(double step);
  Found Narrow();

  double root = 0.0;

 private:
  double Clip(double u) const { return lower <= upper ? std::min(std::max(u, lower), upper) : u; }
  bool At(double u, double& value) const { return f(u, value) && !std::isnan(value); }
  bool LookPast(double toward, double h, double& next, double& fn) const;
  double NextTrial(double width);
  bool AnsweredNear(double& c, double width, double& fc) const;
  Found AtGap(double c);
  Found HalveTowardGap(bool fromA, double refused[2]);
  Found AcrossGap(const double refused[2]);
  void Keep(double c, double fc);
  Found Close() {
    root = std::fabs(fa) <= std::fabs(fb) ? a : b;
    return Found::kClosed;
  }

  const Answers& f;
  const bool rising;
  const double lower, upper;
  bool* const jump;
  double a = 0.0, fa = 0.0, b = 0.0, fb = 0.0;
  Secant secant;
};

// A start f cannot be evaluated at (beyond a routine's range): the
// nearest value either side, `step` away and doubled, that it can.
Found MonotoneSearch::Start(double start, double step) {
  a = Clip(start);
  bool answered = At(a, fa);
  for (double h = step; !answered && h <= 1024.0 * step; h *= 2.0)
    for (const double side : {-1.0, 1.0})
      if (!answered && Clip(start + side * h) != a && At(Clip(start + side * h), fa)) {
        a = Clip(start + side * h);
        answered = true;
      }
  if (!answered) return Found::kNone;
  if (fa == 0.0) {
    root = a;
    return Found::kRoot;
  }
  return Found::kGoOn;
}

// Outward from the start, toward the side where f changes its sign, by
// steps doubled while f keeps its sign and halved back after a refusal.
Found MonotoneSearch::WalkToBracket(double step) {
  const double toward = (fa < 0.0) == rising ? 1.0 : -1.0;
  b = a;
  fb = fa;
  double h = step;
  bool lookedPast = false;
  for (int i = 0; i < 200; ++i) {
    double next = Clip(a + toward * h);
    if (!std::isfinite(next) || next == a) return Found::kNone;
    double fn = 0.0;
    bool answered = At(next, fn);
    if (!answered && !lookedPast) answered = LookPast(toward, h, next, fn);
    lookedPast = true;
    if (!answered) {
      h *= 0.5;
      if (h < 1e-6 * step) return Found::kNone;
      continue;
    }
    if (fn == 0.0) {
      root = next;
      return Found::kRoot;
    }
    if ((fn < 0.0) != (fa < 0.0)) {
      b = next;
      fb = fn;
      return Found::kGoOn;
    }
    a = next;
    fa = fn;
    h *= 2.0;
  }
  return Found::kNone;
}

// A refused trial may be a gap in the values f answers (a routine's
// jump) with answers beyond it: looked past once, by the step doubled
// to the bound, before halving back toward the last answer.
bool MonotoneSearch::LookPast(double toward, double h, double& next, double& fn) const {
  for (double g = 2.0 * h; g <= 1024.0 * h; g *= 2.0) {
    const double far = Clip(a + toward * g);
    if (!std::isfinite(far)) break;
    if (At(far, fn)) {
      next = far;
      return true;
    }
    if (far == lower || far == upper) break;
  }
  return false;
}

// Regula falsi (Illinois) within the bracket [a, b], f of opposite signs
// at its ends, until it is 1e-12 of |u| wide (of 1 where |u| < 1) or,
// where a jump is asked for, it closes on one.
Found MonotoneSearch::Narrow() {
  secant.Reset(fa, fb);
  const double firstSlope = std::fabs(fb - fa) / std::fabs(b - a);
  for (int i = 0; i < 400; ++i) {
    const double width = std::fabs(b - a);
    const double scale = std::max({1.0, std::fabs(a), std::fabs(b)});
    if (width <= 1e-12 * scale) break;
    if (jump != nullptr && width <= 1e-9 * scale &&
        std::fabs(fa) + std::fabs(fb) > 1e3 * firstSlope * width) {
      *jump = true;
      break;
    }
    double c = NextTrial(width);
    if (c == a || c == b) break;
    double fc = 0.0;
    if (!At(c, fc) && !AnsweredNear(c, width, fc)) {
      const Found found = AtGap(c);
      if (found == Found::kGoOn) continue;
      return found;
    }
    if (fc == 0.0) {
      root = c;
      return Found::kRoot;
    }
    Keep(c, fc);
  }
  return Close();
}

// The secant's point within the bracket, or its midpoint where the
// secant's falls outside or two steps did not halve the bracket.
double MonotoneSearch::NextTrial(double width) {
  double c = (a * secant.gb - b * secant.ga) / (secant.gb - secant.ga);
  if (width > 0.5 * secant.widths[0] || !(c > std::min(a, b) && c < std::max(a, b)))
    c = 0.5 * (a + b);
  secant.widths[0] = secant.widths[1];
  secant.widths[1] = width;
  return c;
}

// A trial f refuses inside the bracket: the nearest of the bracket's
// eighths either side that f answers serves in its place (a routine
// whose answer at a value hangs on its last trials refuses a few
// values inside the range it answers).
bool MonotoneSearch::AnsweredNear(double& c, double width, double& fc) const {
  for (int k = 1; k < 4; ++k)
    for (const double side : {-1.0, 1.0}) {
      const double d = c + side * k * width / 8.0;
      if (d > std::min(a, b) && d < std::max(a, b) && At(d, fc)) {
        c = d;
        return true;
      }
    }
  return false;
}

// None (a routine's answer jumps there): the root lies between an end and
// the refused values, or across them. From the end of the lesser |f| first
// (the root the nearer), then the other, halving toward the refused trial
// c for a bracket beside the gap, in which the search goes on; none: the
// root is across the gap.
Found MonotoneSearch::AtGap(double c) {
  double refused[2] = {c, c};  // nearest refused from a, from b
  const bool aFirst = std::fabs(fa) <= std::fabs(fb);
  Found found = HalveTowardGap(aFirst, refused);
  if (found == Found::kNone) found = HalveTowardGap(!aFirst, refused);
  if (found == Found::kRoot) return found;
  secant.Reset(fa, fb);
  if (found == Found::kGoOn) return found;
  return AcrossGap(refused);
}

// From one end, halving toward the refused values until f changes its
// sign (the bracket's other end moves there) or twelve halvings have not
// found it: trials near the refused values' edge cost a routine the most.
// kNone where f kept its sign.
Found MonotoneSearch::HalveTowardGap(bool fromA, double refused[2]) {
  double& end = fromA ? a : b;
  double& fend = fromA ? fa : fb;
  double& other = fromA ? b : a;
  double& fother = fromA ? fb : fa;
  double& r = refused[fromA ? 0 : 1];
  for (int k = 0; k < 12; ++k) {
    const double m = 0.5 * (end + r);
    if (m == end || m == r) break;
    double fm = 0.0;
    if (!At(m, fm)) {
      r = m;
    } else if (fm == 0.0) {
      root = m;
      return Found::kRoot;
    } else if ((fm < 0.0) != (fend < 0.0)) {
      other = m;
      fother = fm;
      return Found::kGoOn;
    } else {
      end = m;
      fend = fm;
    }
  }
  return Found::kNone;
}

// f changes its sign across the refused values: its ends are the
// edges of the values answered. An edge where f vanishes against the
// jump's size is the root (a liquid at its bubble point at the edge
// of a routine's jump, its answer a vapour beside another liquid
// past it); else a jump.
Found MonotoneSearch::AcrossGap(const double refused[2]) {
  const auto at = [this](double u, double& value) { return At(u, value); };
  double fe = 0.0;
  a = AnsweredEdge(at, a, fa, refused[0], fe);
  fa = fe;
  b = AnsweredEdge(at, b, fb, refused[1], fe);
  fb = fe;
  if (std::min(std::fabs(fa), std::fabs(fb)) <= 1e-6 * std::fabs(fb - fa)) {
    root = std::fabs(fa) <= std::fabs(fb) ? a : b;
    return Found::kRoot;
  }
  if (jump == nullptr) return Found::kNone;
  *jump = true;
  return Close();
}

// The trial c replaces the end where f has its sign, the other end's
// weight halved where that end was kept twice in a row.
void MonotoneSearch::Keep(double c, double fc) {
  if ((fc < 0.0) == (fa < 0.0)) {
    a = c;
    fa = secant.ga = fc;
    if (secant.kept == 1) secant.gb *= 0.5;
    secant.kept = 1;
  } else {
    b = c;
    fb = secant.gb = fc;
    if (secant.kept == -1) secant.ga *= 0.5;
    secant.kept = -1;
  }
}

}  // namespace

// From an answered start, a walk to a bracket, then its narrowing.
bool MonotoneRoot(const std::function<bool(double u, double& f)>& f, double start, double step,
                  bool rising, double lower, double upper, double& root, bool* jump) {
  if (jump != nullptr) *jump = false;
  if (!(step > 0.0) || !std::isfinite(start)) return false;
  MonotoneSearch search(f, rising, lower, upper, jump);
  Found found = search.Start(start, step);
  if (found == Found::kGoOn) found = search.WalkToBracket(step);
  if (found == Found::kGoOn) found = search.Narrow();
  if (found == Found::kNone) return false;
  root = search.root;
  return true;
}

bool RootPastJumps(const std::function<bool(double u, double& f)>& f, double start, double step,
                   bool rising, double lower, double upper, double& root) {
  bool jump = false;
  double at = 0.0;
  if (!MonotoneRoot(f, start, step, rising, lower, upper, at, &jump)) return false;
  if (!jump) {
    root = at;
    return true;
  }
  // The start's side: f below 0 where the search ran up a rising f.
  const double toward = at > start ? 1.0 : -1.0;
  const bool below = (toward > 0.0) == rising;
  for (int k = 0; k < 8 && jump; ++k) {
    bool back = false;
    for (double h = step; !back && h <= 1024.0 * step; h *= 2.0) {
      const double next = std::min(std::max(at + toward * h, lower), upper);
      double fn = 0.0;
      if (f(next, fn) && !std::isnan(fn) && fn != 0.0 && (fn < 0.0) == below) {
        at = next;
        back = true;
      }
      if (next == lower || next == upper) break;
    }
    double next = 0.0;
    if (!back || !MonotoneRoot(f, at, step, rising, lower, upper, next, &jump)) break;
    at = next;
    if (!jump) {
      root = at;
      return true;
    }
  }
  return MonotoneRoot(f, start, step, rising, lower, upper, root);
}

bool WalkTangentPlane(const std::vector<double>& d, std::size_t start, const LogActivity& lnK,
                      int steps, double settled, const std::vector<double>* near,
                      TangentPlaneWalk& walk) {
  const std::size_t n = d.size();
  std::vector<double> w(n, 0.0), lnW(n, 0.0), lnk;
  w[start] = 1.0;
  walk = TangentPlaneWalk();
  walk.lowest = std::numeric_limits<double>::infinity();
  walk.last = w;
  if (!lnK(w, lnk) || lnk.size() != n) return false;
  for (int step = 0; step < steps; ++step) {
    double change = 0.0, total = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
      if (!std::isfinite(d[i])) continue;
      const double next = d[i] - lnk[i];
      change = std::max(change, std::fabs(next - lnW[i]));
      lnW[i] = next;
      total += std::exp(next);
    }
    if (!(total > 0.0) || !std::isfinite(total)) {
      walk.diverged = true;
      break;
    }
    double apart = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
      w[i] = std::isfinite(d[i]) ? std::exp(lnW[i]) / total : 0.0;
      if (near != nullptr) apart = std::max(apart, std::fabs(w[i] - (*near)[i]));
    }
    walk.last = w;
    walk.amount = total;
    if (!lnK(w, lnk) || lnk.size() != n) return false;
    double tm = 1.0;
    for (std::size_t i = 0; i < n; ++i)
      if (std::isfinite(d[i])) tm += std::exp(lnW[i]) * (lnW[i] + lnk[i] - d[i] - 1.0);
    if (tm < walk.lowest) {
      walk.lowest = tm;
      walk.atLowest = w;
    }
    if (step > 0 && change < settled) {
      walk.settled = true;
      break;
    }
    if (near != nullptr && apart < 1e-8) break;
  }
  return true;
}

bool TrialLiquid(const std::vector<double>& z, const LogActivity& lnGamma,
                 std::vector<double>& trial) {
  const std::size_t n = z.size();
  std::vector<double> zn(n, 0.0), lng, d(n, -std::numeric_limits<double>::infinity());
  double sum = 0.0;
  for (double zi : z) sum += zi > 0.0 ? zi : 0.0;
  if (!(sum > 0.0) || !std::isfinite(sum)) return false;
  for (std::size_t i = 0; i < n; ++i) zn[i] = z[i] > 0.0 ? z[i] / sum : 0.0;
  if (!lnGamma(zn, lng) || lng.size() != n) return false;
  for (std::size_t i = 0; i < n; ++i) {
    if (!(zn[i] > 0.0)) continue;
    d[i] = std::log(zn[i]) + lng[i];
    if (!std::isfinite(d[i])) return false;
  }
  double lowest = -1e-9;
  bool found = false;
  for (std::size_t k = 0; k < n; ++k) {
    if (!(zn[k] > 0.0)) continue;
    TangentPlaneWalk walk;
    if (!WalkTangentPlane(d, k, lnGamma, 500, 1e-11, &zn, walk)) return false;
    const double reached = std::min(0.0, walk.lowest);
    if (reached < lowest) {
      lowest = reached;
      trial = walk.last;
      found = true;
    }
  }
  return found;
}

namespace {

// The feed's total where z and e can be split: e's K-like values positive
// and finite, of z's size, and z's none negative, some positive.
bool SplittableFeed(const std::vector<double>& z, const std::vector<std::vector<double>>& e,
                    double& zsum) {
  const std::size_t m = e.size(), n = z.size();
  if (m == 0) return false;
  for (const auto& phase : e) {
    if (phase.size() != n) return false;
    for (double v : phase)
      if (!(v > 0.0) || !std::isfinite(v)) return false;
  }
  zsum = 0.0;
  for (double zi : z) {
    if (!(zi >= 0.0) || !std::isfinite(zi)) return false;
    zsum += zi;
  }
  return zsum > 0.0;
}

// The minimisation of Q(b) over b >= 0 from equal amounts: Q's gradient,
// Newton's step on the free phases and the search along it.
struct AmountsWalk {
  AmountsWalk(const std::vector<double>& z, const std::vector<std::vector<double>>& e, double zsum)
      : z(z),
        e(e),
        m(e.size()),
        n(z.size()),
        b(m, zsum / static_cast<double>(m)),
        s(n),
        g(m),
        d(m),
        trial(m),
        total(n) {
    free.reserve(m);
    h.reserve(m * (m + 1));
  }

  // out_i = sum_k at_k / e_ki.
  void Sums(const std::vector<double>& at, std::vector<double>& out) const {
    for (std::size_t i = 0; i < n; ++i) {
      out[i] = 0.0;
      for (std::size_t k = 0; k < m; ++k) out[i] += at[k] / e[k][i];
    }
  }
  double Objective(const std::vector<double>& at);
  void Gradient();
  double FreePhases();
  bool Newton();
  bool StepWithinBounds();
  bool LowerQ();

  const std::vector<double>& z;
  const std::vector<std::vector<double>>& e;
  const std::size_t m, n;
  // Every buffer is sized once: the calls come from substitution loops.
  std::vector<double> b, s, g, d, trial, total, h;
  std::vector<std::size_t> free;
};

double AmountsWalk::Objective(const std::vector<double>& at) {
  Sums(at, total);
  double q = 0.0;
  for (std::size_t k = 0; k < m; ++k) q += at[k];
  for (std::size_t i = 0; i < n; ++i)
    if (z[i] > 0.0)
      q -= total[i] > 0.0 ? z[i] * std::log(total[i]) : std::numeric_limits<double>::infinity();
  return q;
}

// Q's gradient at b: g_k = 1 - sum_i z_i / (e_ki s_i), s = Sums(b).
void AmountsWalk::Gradient() {
  Sums(b, s);
  for (std::size_t k = 0; k < m; ++k) {
    g[k] = 1.0;
    for (std::size_t i = 0; i < n; ++i) g[k] -= z[i] / (e[k][i] * s[i]);
  }
}

// The phases Newton moves: those present and those that lower Q. Returns
// the largest |g| among them.
double AmountsWalk::FreePhases() {
  free.clear();
  double worst = 0.0;
  for (std::size_t k = 0; k < m; ++k)
    if (b[k] > 0.0 || g[k] < 0.0) {
      free.push_back(k);
      worst = std::max(worst, std::fabs(g[k]));
    }
  return worst;
}

// Newton's step d on the free phases (0 on the others), by Gaussian
// elimination with partial pivoting: false where the matrix is singular.
bool AmountsWalk::Newton() {
  const std::size_t f = free.size(), w = f + 1;
  // The augmented matrix by rows: entry (a, c) at a w + c.
  h.assign(f * w, 0.0);
  const auto at = [&](std::size_t a, std::size_t c) -> double& { return h[a * w + c]; };
  double scale = 0.0;
  for (std::size_t a = 0; a < f; ++a) {
    for (std::size_t c = 0; c < f; ++c)
      for (std::size_t i = 0; i < n; ++i)
        at(a, c) += z[i] / (e[free[a]][i] * e[free[c]][i] * s[i] * s[i]);
    at(a, f) = -g[free[a]];
    scale = std::max(scale, at(a, a));
  }
  // Alike phases make the matrix singular: a little on its diagonal.
  for (std::size_t a = 0; a < f; ++a) at(a, a) += 1e-12 * scale;
  for (std::size_t col = 0; col < f; ++col) {
    std::size_t pivot = col;
    for (std::size_t r = col + 1; r < f; ++r)
      if (std::fabs(at(r, col)) > std::fabs(at(pivot, col))) pivot = r;
    if (pivot != col)
      std::swap_ranges(h.begin() + static_cast<std::ptrdiff_t>(col * w),
                       h.begin() + static_cast<std::ptrdiff_t>(col * w + w),
                       h.begin() + static_cast<std::ptrdiff_t>(pivot * w));
    if (!(std::fabs(at(col, col)) > 0.0)) return false;
    for (std::size_t r = col + 1; r < f; ++r) {
      const double factor = at(r, col) / at(col, col);
      for (std::size_t c = col; c <= f; ++c) at(r, c) -= factor * at(col, c);
    }
  }
  std::fill(d.begin(), d.end(), 0.0);
  for (std::size_t a = f; a-- > 0;) {
    double v = at(a, f);
    for (std::size_t c = a + 1; c < f; ++c) v -= at(a, c) * d[free[c]];
    d[free[a]] = v / at(a, a);
  }
  return true;
}

// Newton's step on the free phases; a phase at 0 that it would move
// below 0 stays there, and the step is taken anew without it. False
// where a step cannot be taken.
bool AmountsWalk::StepWithinBounds() {
  bool solved = false;
  while (!free.empty() && !solved) {
    if (!Newton()) return false;
    solved = true;
    for (std::size_t a = 0; a < free.size() && solved; ++a)
      if (b[free[a]] == 0.0 && d[free[a]] < 0.0) {
        free.erase(free.begin() + static_cast<std::ptrdiff_t>(a));
        solved = false;
      }
  }
  return true;
}

// The longest step that keeps every amount at or above 0, shortened
// until Q falls: b moves there. False where Q does not fall along d.
bool AmountsWalk::LowerQ() {
  double longest = 1.0, slope = 0.0;
  std::size_t stop = m;
  for (std::size_t k = 0; k < m; ++k) {
    slope += g[k] * d[k];
    if (d[k] < 0.0 && b[k] + d[k] < 0.0 && b[k] / -d[k] < longest) {
      longest = b[k] / -d[k];
      stop = k;
    }
  }
  if (!(slope < 0.0)) return false;
  const double q = Objective(b);
  double t = longest;
  bool moved = false;
  for (int halving = 0; halving < 60 && !moved; ++halving) {
    for (std::size_t k = 0; k < m; ++k) trial[k] = std::max(0.0, b[k] + t * d[k]);
    if (t == longest && stop < m) trial[stop] = 0.0;
    const double qt = Objective(trial);
    moved = qt <= q + 1e-4 * t * slope;
    if (!moved) t *= 0.5;
  }
  if (!moved) return false;
  b.swap(trial);
  return true;
}

}  // namespace

std::vector<double> PhaseAmounts(const std::vector<double>& z,
                                 const std::vector<std::vector<double>>& e) {
  double zsum = 0.0;
  if (!SplittableFeed(z, e, zsum)) return {};
  AmountsWalk walk(z, e, zsum);
  for (int iteration = 0; iteration < 200; ++iteration) {
    walk.Gradient();
    if (walk.FreePhases() <= 1e-14) break;
    if (!walk.StepWithinBounds()) return {};
    if (walk.free.empty()) break;
    if (!walk.LowerQ()) break;
  }
  for (double v : walk.b)
    if (!std::isfinite(v)) return {};
  return walk.b;
}

namespace {

// Present: a phase whose fractions sum to 1 (within 1e-9), or the
// fullest when none does.
void PresentPhases(int count, const double sums[3], bool present[3]) {
  int full = 0;
  for (int k = 0; k < count; ++k) {
    present[k] = sums[k] >= 1.0 - 1e-9;
    if (sums[k] > sums[full]) full = k;
  }
  if (!present[0] && !present[1] && !present[2]) present[full] = true;
}

// A set of phases: the first m of `in`, indices into c.
struct PhaseSet {
  int in[3] = {0, 0, 0};
  int m = 0;
};

// The phases of `mask` (bit k phase k): false where one is absent.
bool PresentSet(int mask, int count, const bool present[3], PhaseSet& set) {
  bool subset = true;
  for (int k = 0; k < count; ++k)
    if (mask & (1 << k)) {
      subset = subset && present[k];
      set.in[set.m++] = k;
    }
  return subset;
}

// The set's fractions t, summing to 1, that meet z best in least squares:
// false where they are not fixed (the normal equations singular), not
// finite or one is negative.
bool FitSet(const std::vector<std::vector<double>>& c, const std::vector<double>& z,
            const PhaseSet& set, double t[3]) {
  const int m = set.m;
  const int* in = set.in;
  const std::vector<double>& last = c[static_cast<std::size_t>(in[m - 1])];
  if (m == 1) {
    t[0] = 1.0;
  } else {
    // f_last = 1 - the others: minimise |r - sum_j t_j d_j|^2 with
    // d_j = c_j - c_last, r = z - c_last.
    double a[2][2] = {{0.0, 0.0}, {0.0, 0.0}}, b[2] = {0.0, 0.0};
    for (std::size_t i = 0; i < z.size(); ++i) {
      double d[2];
      for (int j = 0; j < m - 1; ++j) d[j] = c[static_cast<std::size_t>(in[j])][i] - last[i];
      for (int j = 0; j < m - 1; ++j) {
        b[j] += d[j] * (z[i] - last[i]);
        for (int l = 0; l < m - 1; ++l) a[j][l] += d[j] * d[l];
      }
    }
    if (m == 2) {
      if (!(a[0][0] > 0.0)) return false;
      t[0] = b[0] / a[0][0];
    } else {
      const double det = a[0][0] * a[1][1] - a[0][1] * a[1][0];
      if (!(std::fabs(det) > 0.0)) return false;
      t[0] = (b[0] * a[1][1] - b[1] * a[0][1]) / det;
      t[1] = (a[0][0] * b[1] - a[1][0] * b[0]) / det;
    }
    double rest = 1.0;
    for (int j = 0; j < m - 1; ++j) rest -= t[j];
    t[m - 1] = rest;
  }
  bool feasible = true;
  for (int j = 0; j < m; ++j) feasible = feasible && std::isfinite(t[j]) && t[j] >= 0.0;
  return feasible;
}

// |z - sum_j t_j c_j|^2 over the set's phases.
double FitError(const std::vector<std::vector<double>>& c, const std::vector<double>& z,
                const PhaseSet& set, const double t[3]) {
  double error = 0.0;
  for (std::size_t i = 0; i < z.size(); ++i) {
    double r = z[i];
    for (int j = 0; j < set.m; ++j) r -= t[j] * c[static_cast<std::size_t>(set.in[j])][i];
    error += r * r;
  }
  return error;
}

}  // namespace

bool PhaseFractionsFit(const std::vector<std::vector<double>>& c, const double sums[3],
                       const std::vector<double>& z, double f[3]) {
  const int count = static_cast<int>(c.size());
  bool present[3] = {false, false, false};
  PresentPhases(count, sums, present);
  // Every non-empty subset of the present phases; the best feasible fit.
  double best = std::numeric_limits<double>::infinity();
  for (int mask = 1; mask < (1 << count); ++mask) {
    PhaseSet set;
    double t[3] = {0.0, 0.0, 0.0};
    if (!PresentSet(mask, count, present, set) || !FitSet(c, z, set, t)) continue;
    const double error = FitError(c, z, set, t);
    if (error < best) {
      best = error;
      for (int k = 0; k < 3; ++k) f[k] = 0.0;
      for (int j = 0; j < set.m; ++j) f[set.in[j]] = t[j];
    }
  }
  return best < std::numeric_limits<double>::infinity();
}

// The amounts of a three-phase split whose compositions do not fix them:
// at a binary's three-phase temperature the vapour fraction ranges over an
// interval, and the split a fixed fraction asks for holds the target with
// the liquids' amounts that balance the feed at the three compositions.
// False (the split as it was) where a phase's fractions stand off 1 (it is
// not on its verge), an amount would fall below 0 or the balance misses the
// feed by more than 1e-6.
bool HoldTarget(Phases& p, const std::vector<double>& z, double target) {
  const std::size_t nc = z.size();
  if (p.y.size() != nc || p.x1.size() != nc || p.x2.size() != nc ||
      std::fabs(p.vf - target) <= 1e-9)
    return false;
  std::vector<double>* phases[] = {&p.y, &p.x1, &p.x2};
  std::vector<std::vector<double>> c;
  for (const auto* phase : phases) {
    const double total = std::accumulate(phase->begin(), phase->end(), 0.0);
    if (!(std::fabs(total - 1.0) <= 1e-3)) return false;
    c.push_back(*phase);
    for (double& v : c.back()) v /= total;
  }
  double rd = 0.0, dd = 0.0;
  for (std::size_t i = 0; i < nc; ++i) {
    const double r = z[i] - target * c[0][i] - (1.0 - target) * c[1][i], d = c[2][i] - c[1][i];
    rd += r * d;
    dd += d * d;
  }
  if (!(dd > 0.0)) return false;
  const double lf2 = rd / dd, lf1 = 1.0 - target - lf2;
  if (!(lf1 >= 0.0 && lf2 >= 0.0)) return false;
  for (std::size_t i = 0; i < nc; ++i)
    if (!(std::fabs(z[i] - target * c[0][i] - lf1 * c[1][i] - lf2 * c[2][i]) <= 1e-6)) return false;
  p.y = c[0];
  p.x1 = c[1];
  p.x2 = c[2];
  p.vf = target;
  p.lf1 = lf1;
  p.lf2 = lf2;
  return true;
}

void VapourDrops(Phases& p) {
  if (p.lf1 + p.lf2 > 1e-12 || p.x1.size() != p.x2.size()) return;
  const double s1 = std::accumulate(p.x1.begin(), p.x1.end(), 0.0);
  const double s2 = std::accumulate(p.x2.begin(), p.x2.end(), 0.0);
  if (!(s1 > 0.0) || !(s2 > 0.0)) return;
  if (s2 > s1) std::swap(p.x1, p.x2);
  const double a = std::max(s1, s2), b = std::min(s1, s2);
  for (std::size_t i = 0; i < p.x1.size(); ++i)
    if (!(std::fabs(p.x1[i] / a - p.x2[i] / b) <= 1e-6)) return;
  for (std::size_t i = 0; i < p.x1.size(); ++i) p.x2[i] = 0.5 * p.x1[i];
}

double AboveBothDews(const Phases& p) {
  const double s1 = std::accumulate(p.x1.begin(), p.x1.end(), 0.0);
  const double s2 = std::accumulate(p.x2.begin(), p.x2.end(), 0.0);
  return 1.0 + 1000.0 * (1.0 - s1) * (1.0 - s2);
}

}  // namespace zebexp::detail
