// The splits of the elements with two liquids, one function a family: a
// liquid beside free water (LW), a vapour and an organic liquid beside free
// water (VLW), and two liquids related by X2 = K X1 (LL).

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <string>
#include <vector>

#include "solver/flash_members.h"
#include "solver/flash_split.h"
#include "solver/initialise.h"

namespace zebexp {

using namespace flash;
using detail::Resplit;
using detail::VapourFraction;

// An element with two liquids as its split reads it: its members, its feed
// normalised, the free water's component, and the condition searched for
// where it fixes its vapour fraction with T (or P) free.
struct InitialiseStep::LiquidFeed {
  const std::string& owner;
  Members& members;
  const Member& z;
  const Member& x1;
  const Member& x2;
  std::size_t nc;
  bool vapour;
  const Member* u;
  double target;
  bool search;
  std::vector<double> zs;
  // The free water: the one component whose X2 the equations left open.
  std::size_t water;
};

void InitialiseStep::SplitLiquids() {
  // The free-water elements (X2 the free water, X1 the organic liquid, with
  // or without a vapour) and the liquid-liquid ones (X1 and X2 related by
  // K): their phases start apart as the routines' rules split the feed.
  // Those split here keep their split below, which reads their phases'
  // compositions as known.
  for (auto& [owner, members] : owners) {
    if (!Has(members, kLiquid1) || !Has(members, kLiquid2) || !Has(members, kLiquid1Fraction) ||
        !Has(members, kLiquid2Fraction) || !Has(members, kFeed) || !Has(members, kTemperature) ||
        !Has(members, kPressure))
      continue;
    const Member& z = Of(members, kFeed);
    const Member& x1 = Of(members, kLiquid1);
    const Member& x2 = Of(members, kLiquid2);
    const std::size_t nc = z.index.size();
    const bool vapour = Has(members, kVapourFraction) && Has(members, kVapour);
    // A fixed vapour fraction with T (or P) free: the split is searched for
    // the T (P) that gives it.
    const Member* u = vapour ? freeCondition(members) : nullptr;
    double target = 0.0;
    const bool search = u != nullptr && fixedSplit(members, target);
    // Above 1 the vapour stands alone, its free water absent: split_phases
    // splits it.
    if (search && target > 1.0) continue;
    if (((!isKnown(Of(members, kTemperature)) || !isKnown(Of(members, kPressure))) && !search) ||
        !isKnown(z) || !isOpen(x1) || x1.index != z.index || x2.index != z.index ||
        !isOpen(Of(members, kLiquid1Fraction)) || !isOpen(Of(members, kLiquid2Fraction)))
      continue;
    if (vapour &&
        ((!isOpen(Of(members, kVapourFraction)) && !search) || !isOpen(Of(members, kVapour))))
      continue;
    const std::vector<double> zs = normalisedFeed(z);
    if (zs.empty()) continue;
    // The free water: the one component whose X2 the equations left open
    // (the others' are 0 by the free-water rule, started in step (1)).
    int open = 0;
    const std::size_t water = openWater(x2, open);
    const LiquidFeed feed{owner, members, z, x1, x2, nc, vapour, u, target, search, zs, water};
    // A split that fails leaves the values as they were.
    TrialScope scope(s);
    if (open == 1 && !vapour && Has(members, kWaterRatioLiquid)) {
      LiquidBesideFreeWater(feed, scope);
      continue;
    }
    if (open == 1 && vapour && Has(members, kRatio1) && Has(members, kWaterRatio1) &&
        Has(members, kWaterRatio2)) {
      VapourBesideFreeWater(feed, scope);
      continue;
    }
    // The liquid-liquid split below keeps what it sets (its trials put
    // their own values back).
    scope.Keep();
    if (!vapour && Has(members, kRatio) && isOpen(x2)) TwoLiquids(feed);
  }
}

namespace {

// What a walk over a feed beside free water reads of it: the step, the
// feed and its members, the water's index, and the feed's organic part.
struct FeedWalk {
  FeedWalk(InitialiseStep& step, const InitialiseStep::LiquidFeed& feed)
      : step(step),
        feed(feed),
        members(feed.members),
        nc(feed.nc),
        water(feed.water),
        zs(feed.zs),
        organic(1.0 - zs[water]) {}

  InitialiseStep& step;
  const InitialiseStep::LiquidFeed& feed;
  Members& members;
  const std::size_t nc, water;
  const std::vector<double>& zs;
  const double organic;
};

// A liquid and free water split from the feed (LiquidBesideFreeWater): the
// element's members, the organic liquid's water, and the phases it places.
class LiquidWalk : FeedWalk {
 public:
  LiquidWalk(InitialiseStep& step, const InitialiseStep::LiquidFeed& feed)
      : FeedWalk(step, feed), klw(Of(members, kWaterRatioLiquid)), x1s(nc, 0.0), x2s(nc, 0.0) {}

  // Whether the feed holds more than water.
  bool Splits() const { return organic > 0.0; }
  bool SettleOrganicWater();
  bool Apart();
  void Place();
  double Lf2() const { return lf2; }

 private:
  bool OneLiquid();

  const Member& klw;
  std::vector<double> x1s, x2s;
  double lf1 = 0.0, lf2 = 0.0, x1w = 0.0;
  bool dissolves = false;
};

// Liquid and free water: the organic liquid holds water x1w = 1 /
// KLW (the free water's activity), KLW at the organic liquid, by
// substitution from a dry one. False where KLW fails.
bool LiquidWalk::SettleOrganicWater() {
  bool ok = true;
  for (int pass = 0; pass < 50 && ok; ++pass) {
    for (std::size_t i = 0; i < nc; ++i) x1s[i] = i == water ? x1w : (1.0 - x1w) * zs[i] / organic;
    for (std::size_t i = 0; i < nc; ++i) step.put(feed.x1, i, x1s[i]);
    ok = step.refit(members) && step.refresh(klw);
    const double k = step.value(klw, 0);
    if (!ok) break;
    // Water at an activity coefficient of 1 or below: the liquid takes
    // any amount of it, so it never separates.
    dissolves = !(k > 1.0);
    if (dissolves) break;
    const double next = std::min(1.0 / k, 0.5);
    if (std::fabs(next - x1w) <= 1e-12) break;
    x1w = next;
  }
  return ok;
}

// The organic liquid beside pure free water in the amounts that balance
// the feed, or the one liquid where it holds all the water.
bool LiquidWalk::Apart() {
  x2s[water] = 1.0;
  lf1 = std::min(organic / (1.0 - x1w), 1.0);
  lf2 = 1.0 - lf1;
  if (dissolves || !(organic / (1.0 - x1w) < 1.0)) return OneLiquid();
  return true;
}

// The liquid holds all the water (less than it could): one liquid,
// the feed, and the free water incipient, x2w = KLW x1w.
bool LiquidWalk::OneLiquid() {
  lf1 = 1.0;
  lf2 = 0.0;
  x1s = zs;
  for (std::size_t i = 0; i < nc; ++i) step.put(feed.x1, i, x1s[i]);
  if (!step.refit(members) || !step.refresh(klw) || !(step.value(klw, 0) > 0.0)) return false;
  x2s[water] = std::min(1.0, step.value(klw, 0) * zs[water]);
  return true;
}

// The phases set, KLW kept; a local form's set, fitted at the split,
// kept: its properties (enthalpies, densities) start from it, as a
// split's do.
void LiquidWalk::Place() {
  for (std::size_t i = 0; i < nc; ++i) {
    step.set(feed.x1, i, x1s[i]);
    step.set(feed.x2, i, x2s[i]);
  }
  step.settle(klw);
  step.anew(members, kParameterSet, true);
  step.setFactor(members, kLiquid1Factor, 1.0);
  step.setFactor(members, kLiquid2Factor, x2s[water]);
  step.set(Of(members, kLiquid1Fraction), 0, lf1);
  step.set(Of(members, kLiquid2Fraction), 0, lf2);
}

}  // namespace

void InitialiseStep::LiquidBesideFreeWater(const LiquidFeed& feed, TrialScope& scope) {
  LiquidWalk walk(*this, feed);
  if (!walk.Splits()) return;
  if (!walk.SettleOrganicWater() || !walk.Apart()) {
    scope.End();
    return;
  }
  walk.Place();
  split = true;
  scope.Keep();
  report.splits.push_back(feed.owner + ": " + Name(kLiquid2Fraction) + " " + Short(walk.Lf2()));
  splitApart.insert(feed.owner);
}

namespace {

// The feed on the dry basis: its organics' fractions of the organic part,
// water's 0.
std::vector<double> DryFeed(const std::vector<double>& zs, std::size_t water, double organic) {
  std::vector<double> dry(zs.size(), 0.0);
  for (std::size_t i = 0; i < zs.size(); ++i) dry[i] = i == water ? 0.0 : zs[i] / organic;
  return dry;
}

}  // namespace

bool InitialiseStep::freeWaterSplit(Members& members, const std::vector<double>& zs,
                                    std::size_t water, int passes, FreeWaterSplit& out) {
  const std::size_t nc = zs.size();
  const Member& x1 = Of(members, kLiquid1);
  const Member& y = Of(members, kVapour);
  const Member& k1 = Of(members, kRatio1);
  const Member& k1w = Of(members, kWaterRatio1);
  const Member& k2w = Of(members, kWaterRatio2);
  const double organic = 1.0 - zs[water];
  out = FreeWaterSplit();
  out.dry = DryFeed(zs, water, organic);
  out.y = zs;
  out.change = std::numeric_limits<double>::infinity();
  bool ok = organic > 0.0;
  std::vector<double> zo, ko;
  for (int pass = 0; pass < passes && ok; ++pass) {
    for (std::size_t i = 0; i < nc; ++i) {
      put(x1, i, i == water ? out.x1w : (1.0 - out.x1w) * out.dry[i]);
      put(y, i, out.y[i]);
    }
    ok = refit(members) && refresh(k1) && refresh(k1w) && refresh(k2w);
    out.kw = value(k2w, 0);
    const double kx = value(k1w, 0);
    if (!ok || !(out.kw > 0.0 && out.kw < 1.0) || !(kx > 0.0)) {
      ok = false;
      break;
    }
    const double nextX1w = std::min(out.kw / kx, 0.5);
    out.capped = nextX1w < out.kw / kx;
    zo.clear();
    ko.clear();
    for (std::size_t i = 0; i < nc; ++i)
      if (i != water) {
        zo.push_back(zs[i] / organic);
        ko.push_back(value(k1, i) * (1.0 - nextX1w) / (1.0 - out.kw));
      }
    for (double k : ko) ok = ok && std::isfinite(k) && k > 0.0;
    if (!ok) break;
    const double next = VapourFraction(zo, ko);
    double change = std::fabs(next - out.psi) + std::fabs(nextX1w - out.x1w);
    out.psi = next;
    out.x1w = nextX1w;
    for (std::size_t i = 0, j = 0; i < nc; ++i) {
      if (i == water) continue;
      const double old = out.dry[i];
      out.dry[i] = zo[j] / (1.0 + out.psi * (ko[j] - 1.0));
      change += std::fabs(out.dry[i] - old);
      out.y[i] = value(k1, i) * (1.0 - out.x1w) * out.dry[i];
      ++j;
    }
    out.y[water] = out.kw;
    out.change = change;
    if (change <= 1e-12) break;
  }
  return ok;
}

namespace {

// A vapour, an organic liquid and free water split from the feed
// (VapourBesideFreeWater): the element's members, the split beside free
// water at the current T and P, and the phases it places.
class VapourWalk : FeedWalk {
 public:
  VapourWalk(InitialiseStep& step, const InitialiseStep::LiquidFeed& feed)
      : FeedWalk(step, feed),
        y(Of(members, kVapour)),
        k1(Of(members, kRatio1)),
        k1w(Of(members, kWaterRatio1)),
        k2w(Of(members, kWaterRatio2)),
        ys(nc, 0.0),
        x1s(nc, 0.0),
        x2s(nc, 0.0) {}

  // Whether the split reads the feed's components, and the feed holds
  // more than water.
  bool Splits() const { return y.index == feed.z.index && organic > 0.0; }
  // The phases where the vapour fraction asked is met, T (or P) free;
  // false where no split with free water holds it.
  bool AtFractionAsked();
  // The phases at the element's T and P; false where a K-value fails.
  bool AtKnownCondition();
  // The phases set, the K-values and the local set kept.
  void Place();
  // The split's report: the condition searched for, the fractions.
  std::string Report() const;

 private:
  // The split of the vapour and the organic liquid alone: whether its
  // K-values held, its vapour fraction (each resplit's start), the K-values.
  struct Alone {
    bool ok = true;
    double v = 0.5;
    std::vector<double> ks;
  };

  bool SplitHere(int passes);
  double Extended() const;
  void StartAtBubblePressure();
  bool MeetFraction();
  bool BackFromCap(bool byT, std::size_t col);
  void TakeBoilOff();
  bool NoFreeWaterHere();
  void PhasesFromSplit();
  bool WithoutFreeWater();
  void Resplit(Alone& a, const std::vector<double>& from);
  void NearestDrop(Alone& a);
  bool WithinFreeWater();
  void HoldEnthalpy();

  const Member &y, &k1, &k1w, &k2w;
  // The split at the current T and P (freeWaterSplit), from the dry feed
  // each time; `capped`: the organic liquid's water held below K2W / K1W
  // at its end (a liquid that would take more than half water), where no
  // split with free water holds.
  InitialiseStep::FreeWaterSplit fw;
  std::vector<double> ys, x1s, x2s;
  double vf = 0.0, lf1 = 0.0, lf2 = 0.0;
  std::string condition;
};

// The split beside free water at the current T and P in at most `passes`,
// its vapour taken as the phases'.
bool VapourWalk::SplitHere(int passes) {
  const bool ok = step.freeWaterSplit(members, zs, water, passes, fw);
  ys = fw.y;
  return ok;
}

// The extended vapour fraction VF - VFACTOR (the organic liquid present,
// the free water present) of the split.
double VapourWalk::Extended() const {
  return fw.psi * organic / (1.0 - fw.kw) -
         std::max(0.0, 1.0 - std::accumulate(ys.begin(), ys.end(), 0.0));
}

bool VapourWalk::AtFractionAsked() {
  if (!MeetFraction()) return false;
  TakeBoilOff();
  PhasesFromSplit();
  if (!WithinFreeWater()) return false;
  step.set(*feed.u, 0, step.value(*feed.u, 0));
  vf = std::min(vf, 1.0);
  lf1 = std::min(lf1, 1.0 - vf);
  lf2 = std::max(0.0, 1.0 - vf - lf1);
  return true;
}

bool VapourWalk::AtKnownCondition() {
  const bool wet = !NoFreeWaterHere();
  if (wet) {
    PhasesFromSplit();
  } else {
    x1s = zs;
    ys = zs;
  }
  if ((!wet || vf + lf1 > 1.0 + 1e-12) && !WithoutFreeWater()) return false;
  HoldEnthalpy();
  return true;
}

// A pressure searched for starts at the bubble pressure beside free
// water, where the organic liquid is the whole dry feed with water
// x1w = K2W / K1W and the vapour's fractions, K2W and K1_i x1_i, sum to
// 1: by P' = P sum(y) until P settles. Free water stands there, as on
// the whole way down to the fraction asked; the start it replaces may
// lie where water boils (K2W > 1), where no trial of this split holds,
// and the split of one liquid then finds a bubble point of a liquid
// holding all the water.
void VapourWalk::StartAtBubblePressure() {
  const Member& u = *feed.u;
  const std::vector<double> dry = DryFeed(zs, water, organic);
  const std::size_t col = static_cast<std::size_t>(u.column[0]);
  const double from = step.s.x[col];
  double p = from > 0.0 ? from : 1.0, w = 0.0;
  bool settled = false;
  for (int pass = 0; pass < 100 && !settled; ++pass) {
    step.put(u, 0, p);
    for (std::size_t i = 0; i < nc; ++i) {
      step.put(feed.x1, i, i == water ? w : (1.0 - w) * dry[i]);
      step.put(y, i, zs[i]);
    }
    if (!step.refit(members) || !step.refresh(k1) || !step.refresh(k1w) || !step.refresh(k2w))
      break;
    const double kw = step.value(k2w, 0), kx = step.value(k1w, 0);
    if (!(kw > 0.0) || !(kx > kw)) break;
    w = kw / kx;
    double sum = kw;
    for (std::size_t i = 0; i < nc; ++i)
      if (i != water) sum += step.value(k1, i) * (1.0 - w) * dry[i];
    if (!std::isfinite(sum) || !(sum > 0.0)) break;
    settled = std::fabs(std::log(sum)) <= 1e-12;
    p *= sum;
  }
  step.put(u, 0, settled && std::isfinite(p) ? p : from);
}

// The T (or P) where the split's extended vapour fraction is the one
// asked, fifty passes a trial and a thousand at the root; the condition's
// text for the report.
bool VapourWalk::MeetFraction() {
  const Member& u = *feed.u;
  const bool byT = &u == &Of(members, kTemperature);
  if (!byT) StartAtBubblePressure();
  auto extended = [&](double& e) {
    if (!SplitHere(50)) return false;
    e = Extended();
    return true;
  };
  bool ok = step.searchCondition(u, byT, feed.target, byT ? 10.0 : std::log(2.0), extended) &&
            SplitHere(1000);
  const std::size_t col = static_cast<std::size_t>(u.column[0]);
  if (ok && fw.capped) ok = BackFromCap(byT, col);
  // An organic liquid that would take more than half water at the
  // root: no split with free water holds there (as below), and the
  // split with one liquid searches for it.
  ok = ok && !fw.capped;
  if (ok) condition = InitialiseStep::conditionText(byT, step.s.x[col]);
  return ok;
}

// The fraction asked for met where free water gives way (a bubble
// point at the T where the organic liquid turns watery and the vapour
// fraction jumps): the root lies within what a thousand passes tell
// apart of that T, and the split there climbs to the cap. The state
// is the free-water side's, its fraction the one asked to within a
// thousandth: the split just short of the root, where it holds.
bool VapourWalk::BackFromCap(bool byT, std::size_t col) {
  const Member& u = *feed.u;
  const double root = step.s.x[col];
  bool held = false;
  for (const double back : {1e-4, 1e-3, 1e-2}) {
    step.put(u, 0, byT ? root - back : root * std::exp(back));
    if (!SplitHere(1000)) break;
    const double e = Extended();
    held = !fw.capped && std::fabs(e - feed.target) <= 1e-3;
    if (held) break;
  }
  if (held) return true;
  step.put(u, 0, root);
  return SplitHere(1000);
}

// One organic boils off whole at one T (P), where the vapour
// fraction jumps past the one asked for: the split there takes it.
void VapourWalk::TakeBoilOff() {
  const double want = feed.target * (1.0 - fw.kw) / organic;
  if (want >= 0.0 && want <= 1.0 &&
      std::fabs(fw.psi * organic / (1.0 - fw.kw) - feed.target) > 1e-9)
    fw.psi = want;
}

// No free water at this T and P (water boils, K2W >= 1; the one
// liquid's root of the element's enthalpy stands without it), or none
// ever (the organic liquid takes water in any amount, its activity
// coefficient K1W / K2W at most 1), or none beside an organic
// liquid that settles with more than half water (its water held
// at a half, the water's relations do not hold there): the split
// below without it, from the feed. Where free water gives way to
// a liquid rich in water, the organic liquid beside free water
// ceases to be: short of that the substitution settles slowly,
// past it the liquid's water climbs pass after pass to the cap; a
// thousand passes tell the two apart to within a thousandth of a
// kelvin (the search above keeps fifty a trial).
bool VapourWalk::NoFreeWaterHere() {
  return step.withoutFreeWater.count(feed.owner) != 0 || !SplitHere(1000) || fw.capped ||
         !(step.value(k1w, 0) > step.value(k2w, 0));
}

// The three phases of the split beside free water.
void VapourWalk::PhasesFromSplit() {
  for (std::size_t i = 0; i < nc; ++i) x1s[i] = i == water ? fw.x1w : (1.0 - fw.x1w) * fw.dry[i];
  x2s[water] = 1.0;
  vf = fw.psi * organic / (1.0 - fw.kw);
  lf1 = (1.0 - fw.psi) * organic / (1.0 - fw.x1w);
  lf2 = std::max(0.0, 1.0 - vf - lf1);
}

// Too little water for free water: the vapour and the organic
// liquid alone, the water's K over the liquid K1W, by Rachford-Rice
// on the whole feed, the K-values anew at each split's liquid
// (normalised) until it settles; the free water incipient, x2w =
// y_w / K2W, its factor what it lacks of 1. From the feed as the
// liquid, as the two-phase flash starts (not from a wet split's
// organic liquid, whose K-values may send the whole feed to the
// vapour where a liquid rich in water stands).
bool VapourWalk::WithoutFreeWater() {
  Alone a;
  a.ks.assign(nc, 1.0);
  Resplit(a, zs);
  if (a.ok && a.v >= 1.0 && organic > 0.0) NearestDrop(a);
  fw.kw = step.value(k2w, 0);
  if (!a.ok || !(fw.kw > 0.0)) return false;
  x2s[water] = ys[water] / fw.kw;
  vf = a.v;
  lf1 = 1.0 - a.v;
  lf2 = 0.0;
  return true;
}

// The vapour and the organic liquid alone from `from` as the liquid, in
// at most a hundred passes.
void VapourWalk::Resplit(Alone& a, const std::vector<double>& from) {
  x1s = from;
  ys = zs;
  for (int pass = 0; pass < 100 && a.ok; ++pass) {
    const double sum = std::accumulate(x1s.begin(), x1s.end(), 0.0);
    for (std::size_t i = 0; i < nc; ++i) {
      step.put(feed.x1, i, sum > 0.0 ? x1s[i] / sum : zs[i]);
      step.put(y, i, ys[i]);
    }
    a.ok = step.refit(members) && step.refresh(k1) && step.refresh(k1w) && step.refresh(k2w);
    for (std::size_t i = 0; i < nc && a.ok; ++i) {
      a.ks[i] = i == water ? step.value(k1w, 0) : step.value(k1, i);
      a.ok = std::isfinite(a.ks[i]) && a.ks[i] > 0.0;
    }
    if (!a.ok) break;
    if (detail::Resplit(zs, a.ks, a.v, x1s, ys, true) <= 1e-12) break;
  }
}

// A vapour alone: liquid 1 is the drop nearest to forming (its
// fractions summing highest), the liquid that forms at the dew point.
// The organic liquid's drop settles from the feed without its water,
// as the free-water flash starts it; the one from the feed, where water
// leads, is liquid 1's only where it sums higher and is a liquid of its
// own (a watery alcohol's) that forms before the free water too (summing
// above its incipient fraction y_w / K2W), not the free water holding
// traces (at least 99 % water, or forming after it).
void VapourWalk::NearestDrop(Alone& a) {
  const double wet = std::accumulate(x1s.begin(), x1s.end(), 0.0);
  const double freeDrop = step.value(k2w, 0) > 0.0 ? ys[water] / step.value(k2w, 0) : 1.0;
  const bool own = wet > 0.0 && x1s[water] < 0.99 * wet && wet > freeDrop;
  Resplit(a, DryFeed(zs, water, organic));
  // From there an organic liquid may stand beside the vapour (the
  // feed's own start, its liquid the water's, sent the whole feed to
  // the vapour): a vapour alone would be unstable against it, and that
  // split is the state (a binary's vapour and organic liquid just
  // above its three-phase temperature, the water all in the vapour).
  if (a.ok && a.v > 0.0 && a.v < 1.0) return;
  a.ok = a.ok && a.v >= 1.0;
  if (a.ok && own && wet > std::accumulate(x1s.begin(), x1s.end(), 0.0)) {
    Resplit(a, zs);
    a.ok = a.ok && a.v >= 1.0;
  }
}

// At the dew point of pure free water (VFR 1, the organics all vapour)
// the split's vapour fraction psi organic / (1 - K2W) is 1 to what the
// search leaves of T (1e-12 of it, K2W's share over organic's) either
// way: that is this split's state, not past it, and where it was
// refused the one-liquid search took a liquid 1 of almost pure water,
// free water by the free-water rule, as the liquid forming. Beyond it
// the fraction asked for leaves no free water: not this split's.
bool VapourWalk::WithinFreeWater() { return vf <= 1.0 + 1e-9 && lf1 + vf <= 1.0 + 1e-9; }

// A three-phase temperature's split whose amounts the compositions do
// not fix: the amounts that hold the element's enthalpy (holdEnthalpy).
void VapourWalk::HoldEnthalpy() {
  Phases held{ys, x1s, x2s, vf, lf1, lf2};
  if (!step.holdEnthalpy(members, feed.owner, zs, held)) return;
  ys = held.y;
  x1s = held.x1;
  x2s = held.x2;
  vf = held.vf;
  lf1 = held.lf1;
  lf2 = held.lf2;
}

void VapourWalk::Place() {
  for (std::size_t i = 0; i < nc; ++i) {
    step.set(feed.x1, i, x1s[i]);
    step.set(feed.x2, i, x2s[i]);
    step.set(y, i, ys[i]);
  }
  step.settle(k1);
  step.settle(k1w);
  step.settle(k2w);
  step.anew(members, kParameterSet, true);  // as the liquid's split above
  step.setFactor(members, kVapourFactor, std::accumulate(ys.begin(), ys.end(), 0.0));
  step.setFactor(members, kLiquid1Factor, std::accumulate(x1s.begin(), x1s.end(), 0.0));
  step.setFactor(members, kLiquid2Factor, x2s[water]);
  step.set(Of(members, kVapourFraction), 0, vf);
  step.set(Of(members, kLiquid1Fraction), 0, lf1);
  step.set(Of(members, kLiquid2Fraction), 0, lf2);
}

std::string VapourWalk::Report() const {
  return feed.owner + ": " + condition + Name(kVapourFraction) + " " + Short(vf) + ", " +
         Name(kLiquid2Fraction) + " " + Short(lf2);
}

}  // namespace

// Vapour, organic liquid and free water: the vapour holds water at
// y_w = K2W (over free water), the organic liquid x1w = K2W / K1W;
// the organics split between them by Rachford-Rice on the dry
// basis, K'_i = K1_i (1 - x1w) / (1 - K2W); the K-values anew at
// each split until it settles.
void InitialiseStep::VapourBesideFreeWater(const LiquidFeed& feed, TrialScope& scope) {
  VapourWalk walk(*this, feed);
  if (!walk.Splits()) return;
  if (!(feed.search ? walk.AtFractionAsked() : walk.AtKnownCondition())) {
    scope.End();
    return;
  }
  walk.Place();
  split = true;
  scope.Keep();
  report.splits.push_back(walk.Report());
  splitApart.insert(feed.owner);
}

void InitialiseStep::TwoLiquids(const LiquidFeed& feed) {
  const std::string& owner = feed.owner;
  Members& members = feed.members;
  const Member& z = feed.z;
  const Member& x1 = feed.x1;
  const Member& x2 = feed.x2;
  const std::size_t nc = feed.nc;
  const std::vector<double>& zs = feed.zs;
  std::vector<double> x1s(nc, 0.0), x2s(nc, 0.0);
  // Two liquids related by X2 = K X1 (locks 0): Rachford-Rice with
  // liquid 2 in the vapour's place, K from its equation or routine.
  const Member& k = Of(members, kRatio);
  if (k.index != z.index) return;
  Phases phases;
  if (liquidsApart(members, false, zs, zs, phases, keyComponents(owner))) {
    setLiquids(members, phases);
    split = true;
    report.splits.push_back(owner + ": " + Name(kLiquid2Fraction) + " " + Short(phases.lf2));
    splitApart.insert(owner);
    return;
  }
  if (!isKnown(k)) {
    s.Refresh();
    refit(members);
    fromRoutine(k);
    s.Flush();
  }
  std::vector<double> ks(nc);
  bool usable = isKnown(k);
  for (std::size_t i = 0; i < nc && usable; ++i) {
    ks[i] = value(k, i);
    usable = std::isfinite(ks[i]) && ks[i] > 0.0;
  }
  if (!usable) return;
  const double l2 = VapourFraction(zs, ks);
  for (std::size_t i = 0; i < nc; ++i) {
    x1s[i] = zs[i] / (1.0 + l2 * (ks[i] - 1.0));
    x2s[i] = ks[i] * x1s[i];
    set(x1, i, x1s[i]);
    set(x2, i, x2s[i]);
  }
  setFactor(members, kLiquid1Factor, std::accumulate(x1s.begin(), x1s.end(), 0.0));
  setFactor(members, kLiquid2Factor, std::accumulate(x2s.begin(), x2s.end(), 0.0));
  set(Of(members, kLiquid1Fraction), 0, 1.0 - l2);
  set(Of(members, kLiquid2Fraction), 0, l2);
  anew(members, kParameterSet, true);  // as the split above
  split = true;
  report.splits.push_back(owner + ": " + Name(kLiquid2Fraction) + " " + Short(l2));
  splitApart.insert(owner);
}

}  // namespace zebexp
