// The initialisation step's flash arithmetic: the Rachford-Rice split of a
// feed at given K-values, the temperature or pressure at which the split
// takes a fixed vapour fraction (bubble and dew points among them), the
// tangent-plane test of a liquid, the split of a feed into any number of
// phases and the phase fractions of phases of known compositions.
#pragma once

#include <functional>
#include <vector>

namespace zebexp {
struct Phases;
}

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

// Whether the split of z at k leaves its fraction free: every member z
// holds at a K-value within 1e-6 of 1 (one component at its boiling
// point, a feed at its azeotrope). The phases are then alike, x = y = z,
// and every fraction from 0 to 1 is a state at that T and P: the split
// takes the fraction its specification asks (a fixed vapour fraction, an
// enthalpy between the liquid's and the vapour's), not VapourFraction's
// 0 or 1.
bool FlatSplit(const std::vector<double>& z, const std::vector<double>& k);

// The split of z at K-values k taken anew: v = VapourFraction(z, k), x_i =
// z_i / (1 + v (k_i - 1)), y_i = k_i x_i (x and y of z's size). Returns
// how far it moved the liquid, sum |x_i - its value before|, with |v - its
// value before| added first where `countFraction`: a split repeated at new
// K-values has settled when that is at most 1e-12.
double Resplit(const std::vector<double>& z, const std::vector<double>& k, double& v,
               std::vector<double>& x, std::vector<double>& y, bool countFraction);

// Where f crosses 0, f monotone (rising when `rising`, else falling) in u
// on [lower, upper], f refusing some values (f false: a routine that gives
// no answer across its jump): from `start` (or, where f cannot be
// evaluated there, the nearest value either side, `step` away and doubled
// up to 1024 steps, where it can) outward by steps of `step`, doubled
// while f keeps its sign; past a refused step once by the step doubled to
// the bound (the refused values a gap with answers beyond), else halved
// back toward the last answer. Then by regula falsi (Illinois) within the
// bracket, until it is 1e-12 of |u| wide (1e-12 where |u| < 1). A trial
// refused inside the bracket gives way to the nearest of the bracket's
// eighths either side that f answers; where none does it is a gap,
// halved toward from the end of the lesser |f|, then the other, up to
// twelve times each, for a value where f changes its sign (a bracket
// beside the gap); none: f changes its sign across the refused values,
// whose ends are the edges of the answers (AnsweredEdge), and an edge
// where |f| is within 1e-6 of the jump's size is the root. False when no
// bracket is found or f changes its sign only across the gap (and no jump
// is asked); `root` then untouched. Where `jump` is given, f changing its
// sign across the refused values is a jump, and so is a bracket within
// 1e-9 of |u| (of 1) whose ends' |f| stand a thousand times above what
// the slope of the first bracket leaves over its width: the search ends
// there (the end of the lesser |f|, as at the end of the narrowing),
// *jump then true.
bool MonotoneRoot(const std::function<bool(double u, double& f)>& f, double start, double step,
                  bool rising, double lower, double upper, double& root, bool* jump = nullptr);

// As MonotoneRoot, where f may fall back past a jump (a TP flash's vapour
// fraction that jumps up where another liquid's answer takes over and
// falls again where the first one's returns): a search that closes on a
// jump goes on past it in the same direction, by `step` doubled to the
// bound, to the first value where f has its start's sign again, and
// searches from there. The first root so found, else the first jump's
// edge as MonotoneRoot gives it.
bool RootPastJumps(const std::function<bool(double u, double& f)>& f, double start, double step,
                   bool rising, double lower, double upper, double& root);

// The edge of the values at which f can be evaluated, bisected from
// `answered` (evaluated, f there `fa`) toward `refused` (not evaluated)
// until the two lie within 1e-13 of max(1, |answered|): the last value
// evaluated, f there in `fe`.
double AnsweredEdge(const std::function<bool(double u, double& f)>& f, double answered, double fa,
                    double refused, double& fe);

// A bubble (dew) point's start from within the region beyond it, where a
// flash routine holds its vapour fraction at 0 (1) and its derivatives
// are the region's, not the two-phase side's that Newton would step on
// from: the nearest value from `root` (the root of the fraction continued
// past the point) toward `toward` (+1 or -1) where `beyond` holds, by
// steps from 1e-12 of max(1, |root|), doubled, then by bisection. False
// where 60 doublings do not reach the region.
bool RegionEdge(const std::function<bool(double u)>& beyond, double root, double toward,
                double& edge);

// ln gamma_i(w) + c_i of a liquid of normalised composition w, c_i any
// constant of each component (a K-value's logarithm serves): false where
// it cannot be evaluated.
using LogActivity = std::function<bool(const std::vector<double>& w, std::vector<double>& lnGamma)>;

// A walk of trial phases toward a stationary point of the tangent-plane
// distance against the fugacities d_i (ln of component i's fugacity over
// its reference; -inf for a component that takes no part, whose trial
// fraction stays 0), read through lnK (ln gamma_i or ln K_i of a trial's
// normalised composition w, at which W_i = exp(d_i - lnK_i(w)) stands
// against d): from member `start` pure, the trial amounts follow W_i =
// exp(d_i - lnK_i(w)) (successive substitution), each step's distance tm
// = 1 + sum W_i (ln W_i + lnK_i(w) - d_i - 1) recorded. It stops after
// `steps` steps, where no ln W_i moved by `settled` (from the second step
// on), where w comes within 1e-8 of `near` (when given: the trivial
// stationary point), or where sum W is not finite and positive
// (`diverged`). False where lnK fails.
struct TangentPlaneWalk {
  double lowest = 0.0;           // the lowest tm of any step (+inf for none)
  std::vector<double> atLowest;  // the normalised trial there
  std::vector<double> last;      // the normalised trial of the last step taken
  double amount = 0.0;           // sum W of the last step taken
  bool diverged = false;
  // Stopped where no ln W_i moved by `settled`: `last` and `amount` are
  // the stationary point's (its tm 1 - amount).
  bool settled = false;
};
bool WalkTangentPlane(const std::vector<double>& d, std::size_t start, const LogActivity& lnK,
                      int steps, double settled, const std::vector<double>* near,
                      TangentPlaneWalk& walk);

// The tangent-plane test of the liquid z (members at 0 take no part), d_i
// = ln z_i + ln gamma_i(z): from each member pure, the trial amounts
// follow W_i = exp(d_i - ln gamma_i(W / sum W)) (successive substitution)
// to a stationary point, each step's distance tm = 1 + sum W_i (ln W_i +
// ln gamma_i(w) - d_i - 1) recorded. True when some tm falls below -1e-9
// (the liquid splits), `trial` then the normalised composition reached
// from the start that went lowest; false where the liquid is stable or
// lnGamma fails, `trial` untouched.
bool TrialLiquid(const std::vector<double>& z, const LogActivity& lnGamma,
                 std::vector<double>& trial);

// The amounts b_k of the phases of feed z, phase k holding x_ik = f_i /
// e_ik (e_ik > 0): b >= 0 minimising the convex Q(b) = sum_k b_k - sum_i
// z_i ln sum_k (b_k / e_ik), by Newton's method on the phases present. At
// the minimum f_i = z_i / sum_k (b_k / e_ik), a present phase's fractions
// sum to 1 and an absent one's to at most 1, and sum_k b_k = sum_i z_i:
// the Rachford-Rice split of any number of phases (a vapour and a liquid
// of K = y / x: e = (1, K)). Empty where z or e has no usable value.
std::vector<double> PhaseAmounts(const std::vector<double>& z,
                                 const std::vector<std::vector<double>>& e);

// The phase fractions f_k of a feed z split into phases of known
// compositions c_k (two or three; sums[k] the sum of c_k's fractions):
// a phase is present where its fractions sum to 1 (within 1e-9), or the
// fullest where none does. Of every non-empty set of present phases, the
// fractions, summing to 1 and none negative, that meet z = sum_k f_k c_k
// best in least squares, the absent phases' 0. False where no set's
// fractions fit, f then untouched.
bool PhaseFractionsFit(const std::vector<std::vector<double>>& c, const double sums[3],
                       const std::vector<double>& z, double f[3]);

// The amounts of a three-phase split p whose compositions do not fix them
// (a binary's three-phase temperature), set to hold the vapour fraction
// `target` and balance the feed z at the three compositions. False, p as
// it was, where a phase's fractions stand off 1, an amount would fall
// below 0 or the balance misses z by more than 1e-6.
bool HoldTarget(Phases& p, const std::vector<double>& z, double target);

// A vapour alone's drops as the three-phase relations hold them: liquid 1
// the one whose fractions sum higher (the nearer to forming), liquid 2
// the other where it is a liquid of its own; where the two are one liquid
// (their fractions normalised alike within 1e-6), liquid 2 at half liquid
// 1's, as the lock keeps a second liquid out (y = (1 + LOCK2) K x2, LOCK2
// 1). Nothing where a liquid is present.
void VapourDrops(Phases& p);

// The vapour fraction a vapour alone continues above the dew points of
// two liquids: 1 + 1000 L1FACTOR L2FACTOR, each factor what its drop's
// fractions lack of 1 (VapourDrops).
double AboveBothDews(const Phases& p);

}  // namespace zebexp::detail
