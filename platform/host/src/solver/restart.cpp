// The restart of a flash element the stability check found unstable: the
// element started again with the trial phase present, its composition the
// trial's, and the element's other unknowns from their equations there.

#include <algorithm>
#include <cmath>
#include <numeric>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "solver/flash_answer.h"
#include "solver/flash_members.h"
#include "solver/initialise.h"
#include "solver/pt_form.h"
#include "solver/steps.h"

namespace zebexp {

using namespace flash;

namespace detail {

namespace {

// A free-water form's liquid 1 and free water (liquid 2), its free water's
// component and liquid 1's share of it, where liquid 1 is present and the
// free water absent.
struct WaterRich {
  const Member *x1 = nullptr, *x2 = nullptr;
  std::size_t water = 0;
  double share = 0.0;
};
bool WaterRichOf(InitialiseStep& step, const Members& m, WaterRich& out) {
  if (Find(m, kWaterRatio2) == nullptr && Find(m, kWaterRatioLiquid) == nullptr) return false;
  out.x1 = Find(m, kLiquid1);
  out.x2 = Find(m, kLiquid2);
  if (out.x1 == nullptr || out.x2 == nullptr || out.x1->index != out.x2->index ||
      Find(m, kLiquid1Fraction) == nullptr || Find(m, kLiquid2Fraction) == nullptr ||
      Absent(step, m, kLiquid1Phase) || !Absent(step, m, kLiquid2Phase))
    return false;
  const std::size_t nc = out.x1->column.size();
  out.water = FreeWaterOf(step, m);
  if (out.water >= nc) return false;
  double sum = 0.0;
  for (std::size_t i = 0; i < nc; ++i) sum += std::max(step.value(*out.x1, i), 0.0);
  out.share = sum > 0.0 ? std::max(step.value(*out.x1, out.water), 0.0) / sum : 0.0;
  return out.share >= kFreeWaterShare;
}

// The water an organic liquid moved out of free water's place starts with.
constexpr double kDryWater = 1e-3;

// The substitutions that settle an absent liquid's fractions.
constexpr int kAbsentPasses = 5;

// The fraction a restarted phase starts with; the present phases give it
// up in proportion.
constexpr double kTrialAmount = 0.01;

// The values a restart or a move places, each column marked so that the
// start around the elements placed keeps it.
struct Placing {
  InitialiseStep& step;
  std::vector<char>& placed;
  Placing(InitialiseStep& s, std::vector<char>& marks) : step(s), placed(marks) {}
  void operator()(const Member* member, std::size_t i, double v) {
    if (member != nullptr && i < member->column.size() && member->column[i] >= 0) {
      step.s.Set(member->column[i], v);
      placed[static_cast<std::size_t>(member->column[i])] = 1;
    }
  }
};

// The restart over the initialisation step's reading of the flash
// elements (their members, the rows of their relations).
struct Restart {
  // Every routine output the user did not give is evaluated anew.
  explicit Restart(SteadyStateSystem& system) : step(system), s(step.s) {
    step.ReadLayout();
    step.given.assign(step.given.size(), 0);
  }

  InitialiseStep step;
  SystemState& s;

  bool absent(const Members& m, const Phase& p) { return Absent(step, m, p); }

  // A local form's K-values follow its parameter set, fitted at one
  // composition, and Newton's step does not see them move with the
  // liquid: from a trial placed at a small amount it stalls. A rigorous
  // form's Newton sees them, but the trial's small amount leaves the
  // holder's properties (a stream's H) at the old answer's, from which the
  // elements that read them (a stream downstream) would start again. Where
  // the restarted phase is the liquid beside a vapour, the split of the
  // feed is settled at the K-values the element's relations give (a local
  // form's set fitted anew at each split) from the trial liquid on, as the
  // initialisation settles its start; the element restarts from the
  // settled split where it settles with both phases present, else from the
  // trial as placed.
  void SettleLocal(const Members& m, const Phase& slot, bool inPlace, Placing& put) {
    LocalSplit split;
    if (!splitsAlone(m, slot, split) || !readFeed(split)) return;
    // The split reads the element's members as the initialisation does:
    // its own copy of the one element, the layout's stand.
    Members element = m;
    if (leftToNewton(m, element, inPlace) || !settle(element, split)) return;
    putSplit(m, slot, split, put);
    startOtherLiquidAbsent(m, element, slot, split, put);
  }

  // The element started again with the trial phase present.
  // The element's other unknowns follow later (StartAround over every
  // element restarted); `placed` marks the columns set.
  bool Place(const Instability& found, std::vector<char>& placed) {
    Target t;
    if (!targetOf(found, t)) return false;
    const Members& m = *t.m;
    // The columns the restart sets (the phases), which the element's other
    // unknowns then follow.
    Placing put(step, placed);
    // A liquid over free water, or a free-water form's liquid 1 of at
    // least kFreeWaterShare water with the free water absent (by the form's
    // rule the free water itself).
    WaterRich rich;
    const bool overWater = Find(m, kWaterRatioLiquid) != nullptr || WaterRichOf(step, m, rich);
    const bool done = overWater && t.slot == &kLiquid1Phase && !absent(m, kLiquid1Phase)
                          ? placeBesideFreeWater(m, *t.c, found, put)
                          : placeTrial(m, *t.slot, *t.c, found, put);
    if (!done) return false;
    s.Flush();
    refreshRoutineOutputs(m, placed);
    return true;
  }

 private:
  // The feed, the vapour and the restarted liquid of the split SettleLocal
  // settles, the feed normalised, and what the split gives.
  struct LocalSplit {
    const Member *z = nullptr, *y = nullptr, *x = nullptr;
    std::size_t nc = 0;
    std::vector<double> zs, liquid, ks, xi, yi;
    double v = 0.0;
  };

  // The element a trial restarts, the slot of its phase and that phase's
  // composition, of the trial's size.
  struct Target {
    const Members* m = nullptr;
    const Phase* slot = nullptr;
    const Member* c = nullptr;
  };

  bool targetOf(const Instability& found, Target& t) {
    const auto it = step.elements().find(found.element);
    if (it == step.elements().end()) return false;
    t.m = &it->second;
    for (const Phase* p : kPhases)
      if (found.slot == Name(p->composition)) t.slot = p;
    if (t.slot == nullptr) return false;
    t.c = Find(*t.m, t.slot->composition);
    return t.c != nullptr && t.c->column.size() == found.trial.size();
  }

  // The restarted liquid beside the vapour, of the feed's components, with
  // no other liquid present.
  bool splitsAlone(const Members& m, const Phase& slot, LocalSplit& split) {
    split.z = Find(m, kFeed);
    split.y = Find(m, kVapour);
    split.x = Find(m, slot.composition);
    const bool liquidBesideVapour =
        (&slot == &kLiquidPhase || &slot == &kLiquid1Phase) && Find(m, kVapourFraction) != nullptr;
    if (split.z == nullptr || split.y == nullptr || split.x == nullptr || !liquidBesideVapour ||
        split.z->index != split.x->index || split.y->index != split.x->index)
      return false;
    // The split holds the vapour and this liquid alone: another liquid
    // present stays as placed, except free water, which the next check
    // brings back where it would form.
    for (const Phase* p : {&kLiquidPhase, &kLiquid1Phase, &kLiquid2Phase})
      if (p != &slot && Find(m, p->fraction) != nullptr && !absent(m, *p) &&
          Find(m, kWaterRatio2) == nullptr)
        return false;
    return true;
  }

  // The feed normalised, the liquid and the vapour as placed; false where
  // the feed sums to none.
  bool readFeed(LocalSplit& split) {
    const std::size_t nc = split.nc = split.x->index.size();
    split.zs.assign(nc, 0.0);
    split.liquid.assign(nc, 0.0);
    split.ks.assign(nc, 0.0);
    split.xi.assign(nc, 0.0);
    split.yi.assign(nc, 0.0);
    double total = 0.0;
    for (std::size_t i = 0; i < nc; ++i) {
      total += split.zs[i] = std::max(step.value(*split.z, i), 0.0);
      split.liquid[i] = step.value(*split.x, i);
      split.yi[i] = step.value(*split.y, i);
    }
    if (!(total > 0.0)) return false;
    for (double& zi : split.zs) zi /= total;
    return true;
  }

  // A trial in a present liquid's place where the vapour fraction is
  // fixed with T (or P) free: the split at the present T would leave the
  // fraction, which the placed amounts keep; Newton moves T. A local
  // form's set (its name a routine's output) settles all the same: from
  // the placed amounts, the trial's composition far from the one its set
  // holds, Newton stalls, and from the settled split, the set fitted at
  // its phases, it brings the fraction back by moving T.
  bool leftToNewton(const Members& m, Members& element, bool inPlace) {
    const Member* dsid = Find(m, kParameterSet);
    const bool local = dsid != nullptr &&
                       std::any_of(dsid->column.begin(), dsid->column.end(),
                                   [&](int col) { return col >= 0 && step.routineRow(col) >= 0; });
    double fixedVf = 0.0;
    return inPlace && !local && step.freeCondition(element) != nullptr &&
           step.fixedSplit(element, fixedVf);
  }

  // The split settled from the trial liquid on, as a trial of its own;
  // true where both phases stay present.
  bool settle(Members& element, LocalSplit& split) {
    TrialScope scope(s);
    const bool settled = step.settleSplit(element, *split.x, *split.y, split.zs, split.liquid, true,
                                          2000, split.ks, split.v, split.xi, split.yi);
    scope.End();
    return settled && split.v > 0.0 && split.v < 1.0;
  }

  // The settled phases, their fractions and factors.
  void putSplit(const Members& m, const Phase& slot, const LocalSplit& split, Placing& put) {
    double sumX = 0.0, sumY = 0.0;
    for (std::size_t i = 0; i < split.nc; ++i) {
      put(split.x, i, split.xi[i]);
      put(split.y, i, split.yi[i]);
      sumX += split.xi[i];
      sumY += split.yi[i];
    }
    put(Find(m, kVapourPhase.fraction), 0, split.v);
    put(Find(m, kVapourPhase.factor), 0, std::max(0.0, 1.0 - sumY));
    put(Find(m, slot.fraction), 0, 1.0 - split.v);
    put(Find(m, slot.factor), 0, std::max(0.0, 1.0 - sumX));
  }

  // Another liquid (free water) starts absent: its fractions where its
  // relation y = K2 x2 holds them at the settled vapour, its factor what
  // they lack of 1, as the initialisation's split starts it (else they
  // stay at the amounts present before, which no longer sum to 1).
  void startOtherLiquidAbsent(const Members& m, Members& element, const Phase& slot,
                              const LocalSplit& split, Placing& put) {
    for (const Phase* p : {&kLiquidPhase, &kLiquid1Phase, &kLiquid2Phase})
      if (p != &slot) put(Find(m, p->fraction), 0, 0.0);
    const Member* x2 = Find(m, kLiquid2);
    const Member* f2 = Find(m, kLiquid2Factor);
    if (&slot == &kLiquid2Phase || x2 == nullptr || f2 == nullptr || x2->index != split.x->index)
      return;
    s.Flush();
    for (const Role r : {kRatio2, kWaterRatio2})
      if (const Member* k = Find(m, r)) step.refresh(*k);
    const std::vector<int> phaseColumns = step.phaseColumnsOf(element);
    const std::vector<int> foreign = step.foreignOf(element, kVapour);
    double sum2 = 0.0;
    for (std::size_t i = 0; i < split.nc; ++i) {
      const double k2 = step.ratio(split.y->column[i], x2->column[i], phaseColumns, foreign);
      // A free water's other components stand at 0, fixed.
      if (k2 > 0.0) put(x2, i, split.yi[i] / k2);
      sum2 += step.value(*x2, i);
    }
    put(f2, 0, std::max(0.0, 1.0 - sum2));
  }

  // A liquid over free water: the trial, with less water than the
  // liquid, takes its place beside the free water (pure water), each
  // as much as the liquid's organics give: the liquid's amount LF1 (1
  // - x_w) over the trial's 1 - w_w.
  bool placeBesideFreeWater(const Members& m, const Member& c, const Instability& found,
                            Placing& put) {
    const Member* x1 = Find(m, kLiquid1);
    const Member* x2 = Find(m, kLiquid2);
    const std::size_t water = FreeWaterOf(step, m);
    if (water >= c.column.size()) return false;
    double sum = 0.0;
    for (std::size_t i = 0; i < c.column.size(); ++i) sum += step.value(*x1, i);
    const double lf1 = FractionOf(step, m, kLiquid1Fraction);
    const double liquids = lf1 + std::max(FractionOf(step, m, kLiquid2Fraction), 0.0);
    const double dry = sum > 0.0 ? lf1 * (1.0 - step.value(*x1, water) / sum) : 0.0;
    const double amount = std::min(lf1, dry / (1.0 - found.trial[water]));
    if (!(amount > 0.0) || !std::isfinite(amount)) return false;
    for (std::size_t i = 0; i < c.column.size(); ++i) {
      put(x1, i, found.trial[i]);
      put(x2, i, i == water ? 1.0 : 0.0);
    }
    put(Find(m, kLiquid1Fraction), 0, amount);
    put(Find(m, kLiquid2Fraction), 0, liquids - amount);
    put(Find(m, kLiquid1Factor), 0, 0.0);
    put(Find(m, kLiquid2Factor), 0, 0.0);
    return true;
  }

  // A trial in a present liquid's place takes its amount; one that
  // forms takes a small one from the present phases. Where the place
  // holds a liquid at the other's composition, that liquid's amount
  // joins the other's first: the trial forms beside the one liquid.
  bool placeTrial(const Members& m, const Phase& slot, const Member& c, const Instability& found,
                  Placing& put) {
    if (found.merges && !absent(m, slot) && !joinTwin(m, slot, put)) return false;
    const bool replaces = !absent(m, slot) && !found.merges;
    if (dissolvesFreeWater(m, slot, c, found, replaces)) takeFreeWater(m, put);
    for (std::size_t i = 0; i < found.trial.size(); ++i) put(&c, i, found.trial[i]);
    for (const Phase* p : kPhases) {
      const Member* f = Find(m, p->fraction);
      if (f == nullptr || p == &slot || replaces) continue;
      put(f, 0, step.value(*f, 0) * (1.0 - kTrialAmount));
    }
    if (!replaces) put(Find(m, slot.fraction), 0, kTrialAmount);
    put(Find(m, slot.factor), 0, 0.0);
    s.Flush();
    SettleLocal(m, slot, replaces, put);
    return true;
  }

  // The liquid in the trial's place joins its twin; false where either
  // has no fraction.
  bool joinTwin(const Members& m, const Phase& slot, Placing& put) {
    const Phase& twin = &slot == &kLiquid1Phase ? kLiquid2Phase : kLiquid1Phase;
    const Member* own = Find(m, slot.fraction);
    const Member* other = Find(m, twin.fraction);
    if (own == nullptr || other == nullptr) return false;
    put(other, 0, step.value(*other, 0) + step.value(*own, 0));
    put(own, 0, 0.0);
    return true;
  }

  // Beside free water, a trial with more water than the organic liquid
  // whose place it takes dissolves the free water: it takes the free
  // water's amount too, the free water starting absent (the next check
  // brings it back where it would form beside the trial's liquid).
  bool dissolvesFreeWater(const Members& m, const Phase& slot, const Member& c,
                          const Instability& found, bool replaces) {
    const Member* x2 = Find(m, kLiquid2);
    if (!replaces || &slot != &kLiquid1Phase || Find(m, kWaterRatio2) == nullptr || x2 == nullptr ||
        x2->index != c.index || absent(m, kLiquid2Phase))
      return false;
    const std::size_t water = FreeWaterOf(step, m);
    if (water >= c.column.size()) return false;
    double sum = 0.0, trialSum = 0.0;
    for (std::size_t i = 0; i < c.column.size(); ++i) {
      sum += std::max(step.value(c, i), 0.0);
      trialSum += std::max(found.trial[i], 0.0);
    }
    return sum > 0.0 && trialSum > 0.0 &&
           found.trial[water] / trialSum > std::max(step.value(c, water), 0.0) / sum;
  }

  void takeFreeWater(const Members& m, Placing& put) {
    const Member* lf1 = Find(m, kLiquid1Fraction);
    const Member* lf2 = Find(m, kLiquid2Fraction);
    put(lf1, 0, step.value(*lf1, 0) + std::max(step.value(*lf2, 0), 0.0));
    put(lf2, 0, 0.0);
  }

  // The routines' outputs the user started (the K-values) anew at the
  // phases placed, as the others follow them: a start value would
  // otherwise hold the element at the answer it left. A local form's
  // parameter set is fitted anew there in any case: its row reads the
  // properties it is fitted with (K, the enthalpies, the densities),
  // which the restart leaves open, so that no equation alone would start
  // it, and those properties, read through the set, would keep the
  // values of the phase that stood in the trial's place (a watery
  // liquid's density and weight beside a toluene-rich trial), from which
  // Newton's linear step on their ratios overshoots past their bounds.
  void refreshRoutineOutputs(const Members& m, std::vector<char>& placed) {
    for (const Role r :
         {kParameterSet, kRatio, kRatio1, kRatio2, kWaterRatio1, kWaterRatio2, kWaterRatioLiquid}) {
      const Member* k = Find(m, r);
      if (k == nullptr ||
          (r != kParameterSet && std::none_of(k->column.begin(), k->column.end(), [&](int col) {
             return col >= 0 && step.userGave(col);
           })))
        continue;
      if (step.refresh(*k))
        for (int col : k->column)
          if (col >= 0) placed[static_cast<std::size_t>(col)] = 1;
    }
  }
};

}  // namespace

std::vector<char> RestartFlashes(SteadyStateSystem& system,
                                 const std::vector<const Instability*>& unstable) {
  Restart restart(system);
  std::vector<char> placed(static_cast<std::size_t>(restart.step.c.n), 0), restarted;
  std::vector<std::string> elements;
  for (const Instability* found : unstable) {
    restarted.push_back(restart.Place(*found, placed) ? 1 : 0);
    if (restarted.back()) elements.push_back(found->element);
  }
  if (!elements.empty()) restart.step.StartAround(elements, placed);
  return restarted;
}

void CarryNearerDrops(SteadyStateSystem& system, const std::vector<NearerDrop>& drops) {
  Restart restart(system);
  InitialiseStep& step = restart.step;
  std::vector<char> placed(static_cast<std::size_t>(step.c.n), 0);
  std::vector<std::string> elements;
  for (const NearerDrop& d : drops) {
    const auto it = step.elements().find(d.element);
    if (it == step.elements().end()) continue;
    const Member* x = Find(it->second, kLiquid);
    if (x == nullptr || x->column.size() != d.drop.size()) continue;
    double sum = 0.0;
    for (std::size_t i = 0; i < d.drop.size(); ++i) {
      if (x->column[i] < 0) continue;
      step.s.Set(x->column[i], d.drop[i]);
      placed[static_cast<std::size_t>(x->column[i])] = 1;
      sum += d.drop[i];
    }
    if (const Member* f = Find(it->second, kLiquidFactor);
        f != nullptr && !f->column.empty() && f->column[0] >= 0) {
      step.s.Set(f->column[0], std::max(0.0, 1.0 - sum));
      placed[static_cast<std::size_t>(f->column[0])] = 1;
    }
    elements.push_back(d.element);
  }
  step.s.Flush();
  if (!elements.empty()) step.StartAround(elements, placed);
}

bool GivenFlashStarts(SteadyStateSystem& system) {
  InitialiseStep step(system);
  step.AttachLayout();
  return std::any_of(step.layout->memberColumns.begin(), step.layout->memberColumns.end(),
                     [&](int col) { return step.userGave(col); });
}

std::vector<std::string> WaterRichLiquids(SteadyStateSystem& system) {
  const CompiledSystem& c = SystemAccess::Of(system).C();
  if (c.flashLayout != nullptr && !c.flashLayout->twoLiquids) return {};
  InitialiseStep step(system);
  step.ReadLayout();
  std::vector<std::string> found;
  WaterRich rich;
  for (const auto& [owner, m] : step.elements())
    if (WaterRichOf(step, m, rich)) found.push_back(owner);
  return found;
}

bool RoutineGivesPhases(SteadyStateSystem& system, const std::string& element) {
  InitialiseStep step(system);
  step.ReadLayout();
  const auto it = step.elements().find(element);
  if (it == step.elements().end()) return false;
  const Member* x1 = Find(it->second, kLiquid1);
  return x1 != nullptr && !x1->column.empty() && x1->column[0] >= 0 &&
         step.routineRow(x1->column[0]) >= 0;
}

void RefitParameterSets(SteadyStateSystem& system, const std::vector<std::string>& elements) {
  InitialiseStep step(system);
  step.ReadLayout();
  step.given.assign(step.given.size(), 0);
  for (const std::string& e : elements) {
    const auto it = step.elements().find(e);
    if (it == step.elements().end()) continue;
    if (const Member* dsid = Find(it->second, kParameterSet)) step.refresh(*dsid);
  }
  step.s.Flush();
}

bool ConditionMoved(SteadyStateSystem& system, const std::string& element,
                    const std::vector<double>& before) {
  InitialiseStep step(system);
  step.ReadLayout();
  const auto it = step.elements().find(element);
  if (it == step.elements().end()) return false;
  for (const Role r : {kTemperature, kPressure}) {
    const Member* c = Find(it->second, r);
    if (c == nullptr) continue;
    for (int col : c->column) {
      if (col < 0 || static_cast<std::size_t>(col) >= before.size()) continue;
      const double was = before[static_cast<std::size_t>(col)];
      if (std::fabs(step.s.x[static_cast<std::size_t>(col)] - was) >
          1e-9 * std::max(1.0, std::fabs(was)))
        return true;
    }
  }
  return false;
}

namespace {

// The substitutions that settle the vapour beside free water.
constexpr int kFreeWaterPasses = 50;

// An element moved out of a water-rich liquid 1 whose T and P the
// problem fixes: its own split beside the free water at them, liquid 1
// absent, as its PT form gives it. Pure water forms where the vapour would
// hold more water than K2W: the free water then takes LF2 = (z_w - K2W) /
// (1 - K2W), the vapour the rest (y_w = K2W); else the vapour is the feed
// alone, the free water absent at x2_w = y_w / K2W, its factor what that
// lacks of 1. K2W (a local form's set with it) anew at each pass's vapour.
// The liquid's amount placed as free water would hold the element where
// pure water does not form, and Newton, from there and from what the
// elements beside read of its holder's old answer, may find no way back.
// False (nothing set) where K2W is not in (0, 1).
template <typename Put>
bool SettleBesideFreeWater(InitialiseStep& step, const Members& m, const WaterRich& rich,
                           Put& put) {
  const Member* z = Find(m, kFeed);
  const Member* y = Find(m, kVapour);
  const Member* vf = Find(m, kVapourFraction);
  const Member* k2w = Find(m, kWaterRatio2);
  if (z == nullptr || y == nullptr || vf == nullptr || k2w == nullptr ||
      z->index != rich.x1->index || y->index != rich.x1->index)
    return false;
  const std::vector<double> zs = step.normalisedFeed(*z);
  const std::size_t nc = zs.size(), w = rich.water;
  if (nc != rich.x1->column.size() || !(zs[w] < 1.0)) return false;
  std::vector<double> ys = zs;
  double lf2 = 0.0, kw = 0.0;
  for (int pass = 0; pass < kFreeWaterPasses; ++pass) {
    for (std::size_t i = 0; i < nc; ++i) put(y, i, ys[i]);
    step.s.Flush();
    if (const Member* dsid = Find(m, kParameterSet)) step.refresh(*dsid);
    if (!step.refresh(*k2w)) return false;
    kw = step.value(*k2w, 0);
    if (!(kw > 0.0 && kw < 1.0)) return false;
    const double next = std::max(0.0, (zs[w] - kw) / (1.0 - kw));
    for (std::size_t i = 0; i < nc; ++i)
      ys[i] = i == w ? (zs[w] - next) / (1.0 - next) : zs[i] / (1.0 - next);
    const bool settled = std::fabs(next - lf2) <= 1e-14;
    lf2 = next;
    if (settled) break;
  }
  for (std::size_t i = 0; i < nc; ++i) put(y, i, ys[i]);
  const double x2w = lf2 > 0.0 ? 1.0 : ys[w] / kw;
  put(rich.x2, w, x2w);
  put(Find(m, kLiquid2Fraction), 0, lf2);
  put(Find(m, kLiquid2Factor), 0, std::max(0.0, 1.0 - x2w));
  put(vf, 0, 1.0 - lf2);
  put(Find(m, kVapourFactor), 0, 0.0);
  return true;
}

// Liquid 1 becomes the free water, pure and of the liquid's amount:
// Newton keeps it where pure water forms at the answer it settles, which
// with T or the enthalpy free may lie where the water-rich liquid's traces
// held y_w below K2W. A liquid forming (no amount yet) where pure water
// would not form at the vapour (y_w below K2W) leaves the free water
// absent (what its fractions lack of 1 - y_w / K2W). With T and P fixed
// the element takes its own split beside the free water instead; else (T
// or P free) Newton moves it from the liquid's amount.
void LiquidOneToFreeWater(InitialiseStep& step, const Members& m, const WaterRich& rich,
                          bool atFixedState, Placing& put) {
  const double lf1 = FractionOf(step, m, kLiquid1Fraction);
  const std::size_t nc = rich.x1->column.size();
  const Member* y = Find(m, kVapour);
  const Member* vf = Find(m, kVapourFraction);
  const Member* k2w = Find(m, kWaterRatio2);
  const double v = vf != nullptr ? step.value(*vf, 0) : 0.0;
  const double lack = y != nullptr && k2w != nullptr && step.value(*k2w, 0) > 0.0
                          ? 1.0 - step.value(*y, rich.water) / step.value(*k2w, 0)
                          : -1.0;
  for (std::size_t i = 0; i < nc; ++i) put(rich.x2, i, i == rich.water ? 1.0 : 0.0);
  if (!atFixedState || !SettleBesideFreeWater(step, m, rich, put)) {
    if (lack > 0.0 && v > 0.0 && !(lf1 > 0.0)) {
      for (std::size_t i = 0; i < nc; ++i)
        put(y, i, (v * step.value(*y, i) + lf1 * step.value(*rich.x1, i)) / (v + lf1));
      put(vf, 0, v + lf1);
      put(Find(m, kLiquid2Fraction), 0, 0.0);
      put(Find(m, kLiquid2Factor), 0, lack);
    } else {
      put(Find(m, kLiquid2Fraction), 0, lf1);
      put(Find(m, kLiquid2Factor), 0, 0.0);
    }
  }
  put(Find(m, kLiquid1Fraction), 0, 0.0);
}

// Liquid 1 absent at its organics (the water the free water's rule keeps
// out of it), where its relations settle it.
void DryLiquidOne(InitialiseStep& step, const WaterRich& rich, Placing& put) {
  const std::size_t nc = rich.x1->column.size();
  double dry = 0.0;
  for (std::size_t i = 0; i < nc; ++i)
    if (i != rich.water) dry += std::max(step.value(*rich.x1, i), 0.0);
  if (dry > 0.0)
    for (std::size_t i = 0; i < nc; ++i)
      put(rich.x1, i,
          i == rich.water ? kDryWater
                          : (1.0 - kDryWater) * std::max(step.value(*rich.x1, i), 0.0) / dry);
}

// Liquid 1 absent: its fractions where its relation y = K1 x1 holds them
// at the vapour, K1 anew at them, by substitution from the dry liquid; its
// factor what they lack of 1. Fractions summing above 1: the organic
// liquid forms there; it starts present, a small amount of its own
// composition, taken from the free water (from the vapour where the free
// water is absent).
void AbsentLiquidOneAtVapour(InitialiseStep& step, const Members& m, const WaterRich& rich,
                             Placing& put) {
  const std::size_t nc = rich.x1->column.size();
  const Member* y = Find(m, kVapour);
  const Member* vf = Find(m, kVapourFraction);
  const Member* k1 = Find(m, kRatio1);
  for (int pass = 0; pass < kAbsentPasses && y != nullptr && k1 != nullptr; ++pass) {
    step.s.Flush();
    for (const Role r : {kParameterSet, kRatio1, kWaterRatio1})
      if (const Member* k = Find(m, r); k != nullptr && step.refresh(*k))
        for (int col : k->column)
          if (col >= 0) put.placed[static_cast<std::size_t>(col)] = 1;
    double sum = 0.0;
    for (std::size_t i = 0; i < nc; ++i) {
      const double k = step.value(*k1, i);
      const double xi = k > 0.0 ? step.value(*y, i) / k : 0.0;
      put(rich.x1, i, xi);
      sum += xi;
    }
    put(Find(m, kLiquid1Factor), 0, std::max(0.0, 1.0 - sum));
    if (pass + 1 == kAbsentPasses && sum > 1.0) {
      for (std::size_t i = 0; i < nc; ++i) put(rich.x1, i, step.value(*rich.x1, i) / sum);
      const Member* from = Find(m, kLiquid2Fraction);
      if (!(step.value(*from, 0) > 0.0) && vf != nullptr) from = vf;
      const double amount = kTrialAmount * step.value(*from, 0);
      put(from, 0, step.value(*from, 0) - amount);
      put(Find(m, kLiquid1Fraction), 0, amount);
    }
  }
}

}  // namespace

void MoveToFreeWater(SteadyStateSystem& system, const std::vector<std::string>& elements,
                     const std::set<std::string>& atFixedState) {
  if (elements.empty()) return;
  InitialiseStep step(system);
  step.ReadLayout();
  step.given.assign(step.given.size(), 0);
  std::vector<char> placed(static_cast<std::size_t>(step.c.n), 0);
  Placing put(step, placed);
  std::vector<std::string> moved;
  WaterRich rich;
  for (const std::string& owner : elements) {
    const auto it = step.elements().find(owner);
    if (it == step.elements().end() || !WaterRichOf(step, it->second, rich)) continue;
    const Members& m = it->second;
    LiquidOneToFreeWater(step, m, rich, atFixedState.count(owner) != 0, put);
    DryLiquidOne(step, rich, put);
    AbsentLiquidOneAtVapour(step, m, rich, put);
    moved.push_back(owner);
  }
  step.s.Flush();
  if (!moved.empty()) step.StartAround(moved, placed);
}

namespace {

// An element started again at the values given of its members (each role's
// by component), each factor what its phase's fractions lack of 1; its
// other unknowns follow (StartAround).
void PlacePhases(SteadyStateSystem& system, const std::string& element,
                 const std::vector<std::pair<Role, std::vector<double>>>& values,
                 const std::vector<std::pair<Role, Role>>& factors) {
  InitialiseStep step(system);
  step.ReadLayout();
  step.given.assign(step.given.size(), 0);
  const auto it = step.elements().find(element);
  if (it == step.elements().end()) return;
  Members m = it->second;
  std::vector<char> placed(static_cast<std::size_t>(step.c.n), 0);
  auto put = [&](Role r, std::size_t i, double v) {
    if (!Has(m, r)) return;
    const Member& member = Of(m, r);
    if (i < member.column.size() && member.column[i] >= 0) {
      step.s.Set(member.column[i], v);
      placed[static_cast<std::size_t>(member.column[i])] = 1;
    }
  };
  for (const auto& [role, v] : values)
    for (std::size_t i = 0; i < v.size(); ++i) put(role, i, v[i]);
  for (const auto& [factor, phase] : factors)
    for (const auto& [role, v] : values)
      if (role == phase)
        put(factor, 0, std::max(0.0, 1.0 - std::accumulate(v.begin(), v.end(), 0.0)));
  step.s.Flush();
  // A local form's parameter set, fitted anew at the phases placed: the
  // routines that start the rest read it with each other's outputs, so
  // that none starts while it is open.
  const int set = ParameterSetOf(step, element);
  if (set >= 0 && step.solveAlone(static_cast<std::size_t>(step.routineRow(set)), set))
    placed[static_cast<std::size_t>(set)] = 1;
  step.StartAround({element}, placed);
}

}  // namespace

void PlaceOneLiquid(SteadyStateSystem& system, const std::string& element,
                    const OneLiquidState& state) {
  PlacePhases(system, element,
              {{state.byPressure ? kPressure : kTemperature, {state.at}},
               {kLiquid, state.x},
               {kVapour, state.y},
               {kVapourFraction, {state.vf}},
               {kLiquidFraction, {1.0 - state.vf}}},
              {{kVapourFactor, kVapour}, {kLiquidFactor, kLiquid}});
}

void PlaceFreeWater(SteadyStateSystem& system, const std::string& element,
                    const FreeWaterState& state) {
  PlacePhases(system, element,
              {{state.byT ? kTemperature : kPressure, {state.at}},
               {kVapour, state.y},
               {kLiquid1, state.x1},
               {kLiquid2, state.x2},
               {kVapourFraction, {state.vf}},
               {kLiquid1Fraction, {state.lf1}},
               {kLiquid2Fraction, {state.lf2}}},
              {{kVapourFactor, kVapour}, {kLiquid1Factor, kLiquid1}, {kLiquid2Factor, kLiquid2}});
}

}  // namespace detail

}  // namespace zebexp
