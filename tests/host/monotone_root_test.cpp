// The monotone root search over a function that refuses an interval of
// its argument (a flash routine that gives no answer at the vapour
// fractions of its TP flash's jump): a refusal is a gap in the answers,
// not the end of the search. The root beside the gap is found wherever the
// search's trials fall into it, without trials at the gap's edges (where
// such a routine costs the most); a root inside it is a jump, reported at
// the edge of the answers.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <iterator>

#include "solver/flash_split.h"

namespace monotone_root_test {
namespace {

using zebexp::detail::MonotoneRoot;

// f(u) = g(u) - g(root), g rising; no answer strictly inside (gapLow,
// gapHigh). The trials that come within 1e-6 of an edge are counted.
struct Gapped {
  double root, gapLow, gapHigh;
  std::function<double(double)> g;
  int nearEdge = 0, refused = 0;
  bool operator()(double u, double& f) {
    if (std::fabs(u - gapLow) < 1e-6 || std::fabs(u - gapHigh) < 1e-6) ++nearEdge;
    if (u > gapLow && u < gapHigh) {
      ++refused;
      return false;
    }
    f = g(u) - g(root);
    return true;
  }
};

double Cube(double u) { return u * u * u; }
double MirroredCube(double u) { return 1.0 - Cube(1.0 - u); }
// The PV routine's phases' enthalpy (GJ/kmol) against its vapour fraction
// for n-hexane/acetone/n-butane/water at 1.5 bar, as a search read it,
// joined by straight lines.
double RoutineEnthalpy(double u) {
  static const double at[][2] = {{0.0, -0.0367491},       {0.0182957, -0.0360607},
                                 {0.0202619, -0.0359871}, {0.25, -0.0261985},
                                 {0.5, -0.0155910},       {1.0, 0.0043746}};
  std::size_t k = 1;
  while (k + 1 < std::size(at) && u > at[k][0]) ++k;
  return at[k - 1][1] + (u - at[k - 1][0]) * (at[k][1] - at[k - 1][1]) / (at[k][0] - at[k - 1][0]);
}

struct Case {
  const char* what;
  double root, gapLow, gapHigh, start, step;
  double (*g)(double);
};

// Each case's first trials: the step from the start lands in the gap, or
// the bracket's secant (on the cube's curvature) does.
TEST(MonotoneRoot, FindsTheRootBesideAGapOfRefusedValues) {
  const Case cases[] = {
      // Start 0.99 (f > 0), the step down brackets the root with 0 (f <
      // 0) across the gap. The secant of [0, 0.99] on u^3 falls at 0.93,
      // refused, inside the bracket; the root lies above the gap.
      {"root above the gap, a secant inside it", 0.97, 0.05, 0.95, 0.99, 1.0, Cube},
      // The mirror, from 0.01 with 1: the secant falls at 0.069, refused,
      // the root below the gap.
      {"root below the gap, a secant inside it", 0.03, 0.05, 0.95, 0.01, 1.0, MirroredCube},
      // Start 0 (f < 0), the step up lands at 0.25, refused, and so does
      // 0.5; 1 answers (f > 0) beyond the gap.
      {"the first steps refused, answers beyond", 0.95, 0.1, 0.9, 0.0, 0.25, Cube},
      // The PV routine's: from 0.5 the bracket [0, 0.25]; two secants
      // short of the root leave a bisection at 0.135, refused (the
      // fractions 0.1114 to 0.1621 are), the root 0.0205 below the gap.
      {"a bisection inside the gap", 0.0205, 0.1114, 0.1621, 0.5, 0.25, RoutineEnthalpy},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Gapped f{c.root, c.gapLow, c.gapHigh, c.g};
    double root = -1.0;
    bool jump = true;
    const bool found = MonotoneRoot(std::ref(f), c.start, c.step, true, 0.0, 1.0, root, &jump);
    EXPECT_TRUE(found);
    if (!found) continue;
    EXPECT_FALSE(jump);
    EXPECT_NEAR(root, c.root, 1e-9);
    EXPECT_GT(f.refused, 0);
    EXPECT_EQ(f.nearEdge, 0);
    // Without a jump asked for, the same root.
    Gapped plain{c.root, c.gapLow, c.gapHigh, c.g};
    double again = -1.0;
    EXPECT_TRUE(MonotoneRoot(std::ref(plain), c.start, c.step, true, 0.0, 1.0, again));
    EXPECT_EQ(again, root);
  }
}

// A root inside the refused values: f changes its sign across them. With
// a jump asked for, the search ends at the edge of the answers nearer the
// root in f (the one of the lesser |f|), within 1e-9; without, it fails
// and leaves `root` as it was.
TEST(MonotoneRoot, ARootInsideTheRefusedValuesIsAJumpAtTheirEdge) {
  Gapped f{0.45, 0.4, 0.6, Cube};
  double root = -1.0;
  bool jump = false;
  ASSERT_TRUE(MonotoneRoot(std::ref(f), 0.9, 0.25, true, 0.0, 1.0, root, &jump));
  EXPECT_TRUE(jump);
  // |g(0.4) - g(0.45)| = 0.027 < |g(0.6) - g(0.45)| = 0.125.
  EXPECT_NEAR(root, 0.4, 1e-9);
  Gapped plain{0.45, 0.4, 0.6, Cube};
  double untouched = -1.0;
  EXPECT_FALSE(MonotoneRoot(std::ref(plain), 0.9, 0.25, true, 0.0, 1.0, untouched));
  EXPECT_EQ(untouched, -1.0);
}

}  // namespace
}  // namespace monotone_root_test
