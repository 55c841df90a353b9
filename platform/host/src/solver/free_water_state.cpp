// The free-water form's state at a fixed vapour fraction or enthalpy with
// T or P free: the one its PT form gives, the split of the feed at its
// K-values into the vapour, the organic liquid and free water, or the
// vapour and one liquid, chosen among the PT form's starts by the rule its
// routine's TP flash keeps (zebexp/first_stable.h; jump.cpp says the same
// of the one-liquid form, whose TP flash it reads there). Where several
// states of those phases have the value at one T (organic liquids rich in
// toluene or in methanol beside the free water), each unstable only
// against a liquid that would take its organic liquid's place, that rule
// tells which one a user fixing T and P gets.

#include <algorithm>
#include <cmath>
#include <numeric>
#include <string>
#include <vector>

#include "solver/flash_answer.h"
#include "solver/flash_members.h"
#include "solver/flash_split.h"
#include "solver/initialise.h"
#include "solver/pt_form.h"
#include "solver/steps.h"
#include "solver/system_state.h"
#include "zebexp/first_stable.h"

namespace zebexp {

using namespace flash;

namespace detail {

namespace {

// The free-water form's PT split at one T and P (SplitFreeWaterHere): the
// element's members, its feed with and without its water, and the split of
// the vapour and the organic liquid alone as the last resplit left it.
class PtSplit {
 public:
  PtSplit(InitialiseStep& step, Members& m, const std::vector<double>& zs, std::size_t water)
      : step(step),
        m(m),
        zs(zs),
        nc(zs.size()),
        water(water),
        x1(Of(m, kLiquid1)),
        y(Of(m, kVapour)),
        k1(Of(m, kRatio1)),
        k1w(Of(m, kWaterRatio1)),
        k2w(Of(m, kWaterRatio2)),
        organic(1.0 - zs[water]),
        ks(nc, 1.0),
        xs(zs),
        ys(zs),
        dry(nc, 0.0) {
    for (std::size_t i = 0; i < nc; ++i)
      dry[i] = organic > 0.0 && i != water ? zs[i] / organic : 0.0;
  }

  bool Alone(FreeWaterSplitAt& out);
  int Settle(int k, FreeWaterSplitAt& a);
  bool Stable(const FreeWaterSplitAt& a, bool every);
  bool Lower(const FreeWaterSplitAt& a, const FreeWaterSplitAt& b) const;

 private:
  bool SplitFrom(const std::vector<double>& from);
  bool OneLiquid(FreeWaterSplitAt& a);
  bool BesideFreeWater(FreeWaterSplitAt& a);
  bool FromDryFeed(FreeWaterSplitAt& a);
  bool WholeFeedWhereNoRoom();
  bool FromPure(std::size_t k, FreeWaterSplitAt& a);

  InitialiseStep& step;
  Members& m;
  const std::vector<double>& zs;
  const std::size_t nc, water;
  const Member &x1, &y, &k1, &k1w, &k2w;
  const double organic;
  std::vector<double> ks, xs, ys;
  double v = 0.5;
  std::vector<double> dry;
};

// The vapour and the organic liquid alone, the water's K over the liquid
// K1W, the K-values anew at each split's liquid until it settles.
bool PtSplit::SplitFrom(const std::vector<double>& from) {
  xs = from;
  ys = zs;
  v = 0.5;
  for (int pass = 0; pass < 100; ++pass) {
    const double sum = std::accumulate(xs.begin(), xs.end(), 0.0);
    for (std::size_t i = 0; i < nc; ++i) {
      step.put(x1, i, sum > 0.0 ? xs[i] / sum : zs[i]);
      step.put(y, i, ys[i]);
    }
    if (!step.refit(m) || !step.refresh(k1) || !step.refresh(k1w) || !step.refresh(k2w))
      return false;
    for (std::size_t i = 0; i < nc; ++i) {
      ks[i] = i == water ? step.value(k1w, 0) : step.value(k1, i);
      if (!(std::isfinite(ks[i]) && ks[i] > 0.0)) return false;
    }
    if (Resplit(zs, ks, v, xs, ys, true) <= 1e-12) return true;
  }
  return true;
}

// That split as an answer, the free water absent (its fraction what the
// vapour's water gives over pure water's ratio).
bool PtSplit::OneLiquid(FreeWaterSplitAt& a) {
  const double kw = step.value(k2w, 0);
  if (!(kw > 0.0)) return false;
  a.vf = v;
  a.lf1 = 1.0 - v;
  a.lf2 = 0.0;
  a.x1 = xs;
  a.y = ys;
  a.x2.assign(nc, 0.0);
  a.x2[water] = ys[water] / kw;
  return std::isfinite(a.vf);
}

// The vapour and one liquid from the feed whatever room free water has.
bool PtSplit::Alone(FreeWaterSplitAt& out) {
  if (!SplitFrom(zs)) return false;
  if (v >= 1.0 && organic > 0.0 && !SplitFrom(dry)) return false;
  return OneLiquid(out);
}

// The vapour, the organic liquid and free water from the feed without
// its water (freeWaterSplit), where free water has room.
bool PtSplit::BesideFreeWater(FreeWaterSplitAt& a) {
  InitialiseStep::FreeWaterSplit fw;
  if (!(organic > 0.0) || !step.freeWaterSplit(m, zs, water, 1000, fw) || fw.capped ||
      !(step.value(k1w, 0) > step.value(k2w, 0)))
    return false;
  a.vf = fw.psi * organic / (1.0 - fw.kw);
  a.lf1 = (1.0 - fw.psi) * organic / (1.0 - fw.x1w);
  if (!(a.vf + a.lf1 <= 1.0 + 1e-12)) return false;
  a.lf2 = std::max(0.0, 1.0 - a.vf - a.lf1);
  a.x1.assign(nc, 0.0);
  a.x2.assign(nc, 0.0);
  for (std::size_t i = 0; i < nc; ++i) a.x1[i] = i == water ? fw.x1w : (1.0 - fw.x1w) * fw.dry[i];
  a.x2[water] = 1.0;
  a.y = fw.y;
  return true;
}

// The PT form's start `k` (-1 the feed without its water, else member k
// pure), as its routine settles it: 0 where it gives an answer, else 1.
int PtSplit::Settle(int k, FreeWaterSplitAt& a) {
  if (k < 0) return FromDryFeed(a) ? 0 : 1;
  return FromPure(static_cast<std::size_t>(k), a) ? 0 : 1;
}

// The first start: beside free water where it has room, else the vapour
// and the organic liquid split from the feed without its water where both
// stand, else from the whole feed (WholeFeedWhereNoRoom).
bool PtSplit::FromDryFeed(FreeWaterSplitAt& a) {
  if (BesideFreeWater(a)) return true;
  if (!(organic > 0.0 && SplitFrom(dry) && v > 0.0 && v < 1.0) && !WholeFeedWhereNoRoom())
    return false;
  return OneLiquid(a);
}

// The whole feed's split, where the feed without its water gives no
// vapour beside a liquid; false where none holds.
bool PtSplit::WholeFeedWhereNoRoom() {
  if (!SplitFrom(zs)) return false;
  // The whole feed's liquid stands where it is one of its own (a watery
  // alcohol's), not the free water holding traces, which has no room
  // here (besideFreeWater above): then, as where the whole feed gives
  // the vapour alone, the vapour alone, its absent liquid 1 the drop of
  // the feed without its water (the routine's first start too).
  const double wet = std::accumulate(xs.begin(), xs.end(), 0.0);
  if (v < 1.0 && wet > 0.0 && xs[water] >= kFreeWaterShare * wet)
    return organic > 0.0 && SplitFrom(dry) && v >= 1.0;
  return !(v >= 1.0 && organic > 0.0 && !SplitFrom(dry));
}

// Member k pure as the start: where free water forms beside the vapour
// and the liquid settled from it (the vapour's water above pure water's
// ratio, or that liquid free water holding traces), the split beside
// free water.
bool PtSplit::FromPure(std::size_t k, FreeWaterSplitAt& a) {
  std::vector<double> from(nc, 0.0);
  from[k] = 1.0;
  if (!SplitFrom(from)) return false;
  const double liquid = std::accumulate(xs.begin(), xs.end(), 0.0);
  const bool freeWater = ys[water] > step.value(k2w, 0) ||
                         (v < 1.0 && liquid > 0.0 && xs[water] >= kFreeWaterShare * liquid);
  if (freeWater) return BesideFreeWater(a);
  return OneLiquid(a);
}

// Stable against every liquid, the free water's trials aside; liquid 1,
// the one liquid the form adds, is the only phase it can add.
bool PtSplit::Stable(const FreeWaterSplitAt& a, bool every) {
  if (!every && a.lf1 > 0.0) return true;
  return !(step.depthWith(m, x1, k1, y, a.x1, a.y, water) < -1e-6);
}

// The least Gibbs energy: sum_i z_i ln f_i, f_i = y_i P.
bool PtSplit::Lower(const FreeWaterSplitAt& a, const FreeWaterSplitAt& b) const {
  double ga = 0.0, gb = 0.0;
  for (std::size_t i = 0; i < nc; ++i)
    if (zs[i] > 0.0) {
      ga += zs[i] * std::log(a.y[i]);
      gb += zs[i] * std::log(b.y[i]);
    }
  return ga < gb;
}

}  // namespace

bool SplitFreeWaterHere(InitialiseStep& step, Members& m, const std::vector<double>& zs,
                        std::size_t water, FreeWaterSplitAt& out, bool alone) {
  PtSplit walk(step, m, zs, water);
  if (alone) return walk.Alone(out);
  auto settle = [&](int k, FreeWaterSplitAt& a) { return walk.Settle(k, a); };
  auto stable = [&](const FreeWaterSplitAt& a, bool every) { return walk.Stable(a, every); };
  auto lower = [&](const FreeWaterSplitAt& a, const FreeWaterSplitAt& b) {
    return walk.Lower(a, b);
  };
  return FirstStable(static_cast<int>(zs.size()), zs.data(), out, settle, stable, lower) == 0;
}

namespace {

// A free-water element's answer as it stands: its feed, the free water's
// component (the one X2 holds) and its phases.
struct FreeWaterHere {
  Members m;
  std::vector<double> zs, x1, y;
  std::size_t water = 0;
  double vf = 0.0, lf2 = 0.0;
};

bool ReadFreeWaterHere(InitialiseStep& step, const std::string& element, FreeWaterHere& here) {
  const auto it = step.elements().find(element);
  if (it == step.elements().end()) return false;
  Members& m = here.m;
  m = it->second;
  for (const Role r : {kFeed, kTemperature, kPressure, kVapourFraction, kVapour, kLiquid1, kLiquid2,
                       kLiquid1Fraction, kLiquid2Fraction, kRatio1, kWaterRatio1, kWaterRatio2})
    if (!Has(m, r)) return false;
  here.zs = step.normalisedFeed(Of(m, kFeed));
  const std::size_t nc = here.zs.size();
  const Member& x2 = Of(m, kLiquid2);
  if (nc < 2 || x2.column.size() != nc || Of(m, kLiquid1).column.size() != nc ||
      Of(m, kVapour).column.size() != nc)
    return false;
  here.water = 0;
  for (std::size_t i = 1; i < nc; ++i)
    if (step.value(x2, i) > step.value(x2, here.water)) here.water = i;
  if (!(here.zs[here.water] > 0.0)) return false;
  here.vf = step.value(Of(m, kVapourFraction), 0);
  here.lf2 = step.value(Of(m, kLiquid2Fraction), 0);
  here.x1.assign(nc, 0.0);
  here.y.assign(nc, 0.0);
  for (std::size_t i = 0; i < nc; ++i) {
    here.x1[i] = step.value(Of(m, kLiquid1), i);
    here.y[i] = step.value(Of(m, kVapour), i);
  }
  return true;
}

// Whether the answer's phases are the split's: the same compositions, free
// water present in both or in neither (near a fold of the split's branch
// the fractions move fast with the condition and the split settles them
// only so far).
bool SamePhases(const FreeWaterSplitAt& split, const FreeWaterHere& here) {
  double apart = 0.0;
  for (std::size_t i = 0; i < here.zs.size(); ++i)
    apart =
        std::max({apart, std::fabs(split.x1[i] - here.x1[i]), std::fabs(split.y[i] - here.y[i])});
  return apart <= 1e-3 && (split.lf2 > 1e-9) == (here.lf2 > 1e-9) &&
         (split.vf > 1e-9) == (here.vf > 1e-9);
}

}  // namespace

int FreeWaterSplitHolds(SteadyStateSystem& system, const std::string& element) {
  InitialiseStep step(system);
  step.ReadLayout();
  FreeWaterHere here;
  if (!ReadFreeWaterHere(step, element, here)) return -1;
  step.known.assign(step.known.size(), 0);
  step.given.assign(step.given.size(), 0);
  step.user.assign(step.user.size(), 0);
  TrialScope scope(step.s);
  FreeWaterSplitAt split;
  if (!SplitFreeWaterHere(step, here.m, here.zs, here.water, split)) return -1;
  return SamePhases(split, here) ? 1 : 0;
}

namespace {

// A search of the free-water form's split for the T (or P) where it has
// the vapour fraction (enthalpy) asked (FreeWaterAt): the element's answer
// as it stands, the value asked, and the split the last trial measured.
struct FreeWaterSearch {
  FreeWaterSearch(InitialiseStep& step, FreeWaterState& found)
      : step(step), found(found), byT(found.byT), enthalpy(found.enthalpy) {}

  InitialiseStep& step;
  FreeWaterState& found;
  const bool byT, enthalpy;
  FreeWaterHere here;
  const Member* cond = nullptr;
  double target = 0.0, from = 0.0;
  // The phases' enthalpies by their routines: the vapour's, the organic
  // liquid's and the free water's.
  int phaseH[3] = {-1, -1, -1};
  FreeWaterSplitAt split;
  double value = 0.0;

  bool Read(const std::string& element, const std::string& asked);
  // The search runs in T, or in -ln P (the vapour fraction rising in
  // both).
  double Condition(double u) const { return byT ? u : std::exp(-u); }
  bool Measure(double u, double& f);
  bool HoldsHere(double off) const;
  bool Bracket(double u0, double off, double& inner, double& outer);
  bool MeasureEnds(double inner, double outer, double& fi, double& fo, FreeWaterSplitAt& atInner);
  void Elsewhere(double inner, double outer, double fi, double fo, const FreeWaterSplitAt& atInner);
  void AtJump(double u0, double inner, double outer, double fi, double fo, bool answer);
};

// The element, its free condition and the value asked; the start values
// of the search. False where the element is no free-water form, or the
// value asked is none it can search for.
bool FreeWaterSearch::Read(const std::string& element, const std::string& asked) {
  if (!ReadFreeWaterHere(step, element, here)) return false;
  cond = &Of(here.m, byT ? kTemperature : kPressure);
  if (cond->column.size() != 1 || cond->column[0] < 0) return false;
  auto* given = dynamic_cast<QZ_Variable*>(step.problem.Find(asked.c_str()));
  if (given == nullptr) return false;
  const int askedCol = ColumnOf(step, given);
  target = askedCol >= 0 ? step.s.x[static_cast<std::size_t>(askedCol)] : given->v();
  // Within 0 to 1: at its ends the split's fraction stands at 0 (1) over
  // a range of T, and the bubble (dew) point is the form's own search.
  if (!std::isfinite(target) || (!enthalpy && !(target > 0.0 && target < 1.0))) return false;
  if (enthalpy && !PhaseEnthalpyColumns(step, element, {"HV", "HL1", "HL2"}, phaseH)) return false;
  step.known.assign(step.known.size(), 0);
  step.given.assign(step.given.size(), 0);
  step.user.assign(step.user.size(), 0);
  from = step.s.x[static_cast<std::size_t>(cond->column[0])];
  if (!(std::isfinite(from) && (byT || from > 0.0))) return false;
  found.target = target;
  found.what = asked;
  found.from = from;
  return true;
}

// The split's vapour fraction (enthalpy) at `u` less the one asked. The
// split's enthalpy: its phases as trial values, each phase's routine
// solved alone.
bool FreeWaterSearch::Measure(double u, double& f) {
  Members& m = here.m;
  step.trial(*cond, 0, Condition(u));
  if (!SplitFreeWaterHere(step, m, here.zs, here.water, split)) return false;
  value = split.vf;
  if (enthalpy) {
    for (std::size_t i = 0; i < here.zs.size(); ++i) {
      step.trial(Of(m, kVapour), i, split.y[i]);
      step.trial(Of(m, kLiquid1), i, split.x1[i]);
      step.trial(Of(m, kLiquid2), i, split.x2[i]);
    }
    step.s.Flush();
    const double w[3] = {split.vf, split.lf1, split.lf2};
    if (!PhasesEnthalpy(step, phaseH, w, value)) return false;
  }
  f = value - target;
  return std::isfinite(f);
}

// The answer is the split's state where its fractions are, or where its
// phases are the split's (and, asked an enthalpy, it meets it).
bool FreeWaterSearch::HoldsHere(double off) const {
  if (enthalpy)
    return std::fabs(off) <= 1e-5 && std::fabs(split.lf2 - here.lf2) <= 1e-4 &&
           std::fabs(split.vf - here.vf) <= 1e-4;
  return (std::fabs(off) <= 1e-5 && std::fabs(split.lf2 - here.lf2) <= 1e-5 &&
          std::fabs(here.vf - target) <= 1e-5) ||
         SamePhases(split, here);
}

// The bracket of the value asked within the condition's bounds.
bool FreeWaterSearch::Bracket(double u0, double off, double& inner, double& outer) {
  const CompiledSystem::Bounds& b = step.c.BoundsOf(static_cast<std::size_t>(cond->column[0]));
  const double lower = byT ? b.lower : -std::log(std::max(b.upper, 1e-300));
  const double upper = byT ? b.upper : -std::log(std::max(b.lower, 1e-12));
  return Bisect([this](double u, double& f) { return Measure(u, f); }, u0, off, lower, upper, inner,
                outer, byT ? 1.0 : 0.01, byT ? 1e-6 : 1e-9);
}

// The split at the bracket's two ends, the inner one's kept in `atInner`
// (the outer one's is `split`).
bool FreeWaterSearch::MeasureEnds(double inner, double outer, double& fi, double& fo,
                                  FreeWaterSplitAt& atInner) {
  if (!Measure(inner, fi)) return false;
  atInner = split;
  return Measure(outer, fo);
}

// No jump: the state lies at the bracket's end nearer the value asked.
void FreeWaterSearch::Elsewhere(double inner, double outer, double fi, double fo,
                                const FreeWaterSplitAt& atInner) {
  const bool near = std::fabs(fi) < std::fabs(fo);
  const FreeWaterSplitAt& at = near ? atInner : split;
  found.at = Condition(near ? inner : outer);
  found.elsewhere = true;
  found.vf = at.vf;
  found.lf1 = at.lf1;
  found.lf2 = at.lf2;
  found.x1 = at.x1;
  found.x2 = at.x2;
  found.y = at.y;
  const double liquid = std::accumulate(at.x1.begin(), at.x1.end(), 0.0);
  found.waterLiquid = at.lf1 > 0.0 && liquid > 0.0 && at.x1[here.water] >= kFreeWaterShare * liquid;
}

// A jump: the fractions on its two sides, lower T (higher P) first.
void FreeWaterSearch::AtJump(double u0, double inner, double outer, double fi, double fo,
                             bool answer) {
  found.at = Condition(0.5 * (inner + outer));
  // An answer at the jump itself is the PT form's state there: the phases
  // of its two sides in the amounts that meet the fraction (a binary's
  // three phases at one T, a bubble point beside free water), as the
  // routines take it. An enthalpy inside the jump is met so only by a
  // binary's three phases: with more members no amounts of the two sides'
  // phases both balance the feed and meet it (the routines' finding).
  const std::vector<double>& zs = here.zs;
  const int members =
      static_cast<int>(std::count_if(zs.begin(), zs.end(), [](double z) { return z > 0.0; }));
  if (answer && (!enthalpy || members <= 2) &&
      std::fabs(u0 - 0.5 * (inner + outer)) <= (byT ? 1e-4 : 1e-7)) {
    found.holds = true;
    found.at = from;
    return;
  }
  // A binary's enthalpy inside the jump has its state there, the three
  // phases in the amounts that meet it: no jump past it.
  if (enthalpy && members <= 2) return;
  found.jump = true;
  const bool innerLow = byT ? inner < outer : inner > outer;
  found.below = (innerLow ? fi : fo) + target;
  found.above = (innerLow ? fo : fi) + target;
  if (!enthalpy) {
    found.below = std::clamp(found.below, 0.0, 1.0);
    found.above = std::clamp(found.above, 0.0, 1.0);
  }
}

}  // namespace

FreeWaterState FreeWaterAt(SteadyStateSystem& system, const std::string& element,
                           const std::string& asked, bool byT, bool enthalpy, bool answer) {
  FreeWaterState found;
  found.byT = byT;
  found.enthalpy = enthalpy;
  InitialiseStep step(system);
  step.ReadLayout();
  FreeWaterSearch search(step, found);
  if (!search.Read(element, asked)) return found;
  TrialScope scope(step.s);
  const double u0 = byT ? search.from : -std::log(search.from);
  double off = 0.0;
  if (!search.Measure(u0, off)) return found;
  found.searched = true;
  found.here = search.value;
  if (answer && search.HoldsHere(off)) {
    found.holds = true;
    found.at = search.from;
    return found;
  }
  double inner = 0.0, outer = 0.0, fi = 0.0, fo = 0.0;
  FreeWaterSplitAt atInner;
  if (!search.Bracket(u0, off, inner, outer) ||
      !search.MeasureEnds(inner, outer, fi, fo, atInner)) {
    found.searched = false;
    return found;
  }
  // A jump where the bracket's ends, a hair apart, differ by more than a
  // fold's steep stretch leaves between them (where the split settles
  // slowly, some thousandths of the fraction: of a latent heat of some
  // 0.03 GJ/kmol, some 1e-4).
  if (std::fabs(fo - fi) <= (enthalpy ? 1e-3 : 0.05))
    search.Elsewhere(inner, outer, fi, fo, atInner);
  else
    search.AtJump(u0, inner, outer, fi, fo, answer);
  return found;
}

}  // namespace detail

}  // namespace zebexp
