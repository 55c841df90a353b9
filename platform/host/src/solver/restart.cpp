// The restart of a flash element the stability check found unstable: the
// element started again with the trial phase present, its composition the
// trial's, and the element's other unknowns from their equations there.

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "solver/flash_answer.h"
#include "solver/flash_members.h"
#include "solver/initialise.h"
#include "solver/steps.h"

namespace zebexp {

using namespace flash;

namespace detail {

namespace {

// The fraction a restarted phase starts with; the present phases give it
// up in proportion.
constexpr double kTrialAmount = 0.01;

// The restart over the initialisation step's reading of the flash
// elements (their members, the rows of their relations).
struct Restart {
  // Every routine output the user did not give is evaluated anew.
  explicit Restart(SteadyStateSystem& system) : step(system), s(step.s) { step.ReadLayout(); }

  InitialiseStep step;
  SystemState& s;

  bool absent(const Members& m, const Phase& p) { return Absent(step, m, p); }

  // A local form's K-values follow its parameter set, fitted at one
  // composition, and Newton's step does not see them move with the
  // liquid: from a trial placed at a small amount it stalls. Where the
  // restarted phase is the liquid beside a vapour, the split of the feed
  // is settled at the K-values the set gives, fitted anew at each split
  // from the trial liquid on, as the initialisation settles its start; the
  // element restarts from the settled split where it settles with both
  // phases present, else from the trial as placed.
  template <typename Put>
  void SettleLocal(const Members& m, const Phase& slot, Put& put) {
    const Member* z = Find(m, kFeed);
    if (z == nullptr) z = Find(m, kFeedNamedZF);
    const Member* y = Find(m, kVapour);
    const Member* x = Find(m, slot.composition);
    const Member* dsid = Find(m, kParameterSet);
    const bool liquidBesideVapour =
        (&slot == &kLiquidPhase || &slot == &kLiquid1Phase) && Find(m, kVapourFraction) != nullptr;
    if (z == nullptr || y == nullptr || x == nullptr || dsid == nullptr || !liquidBesideVapour ||
        z->index != x->index || y->index != x->index)
      return;
    // The split holds the vapour and this liquid alone: another liquid
    // present stays as placed, except free water, which the next check
    // brings back where it would form.
    for (const Phase* p : {&kLiquidPhase, &kLiquid1Phase, &kLiquid2Phase})
      if (p != &slot && Find(m, p->fraction) != nullptr && !absent(m, *p) &&
          Find(m, kWaterRatio2) == nullptr)
        return;
    const std::size_t nc = x->index.size();
    std::vector<double> zs(nc), liquid(nc), ks(nc), xi(nc), yi(nc);
    double total = 0.0;
    for (std::size_t i = 0; i < nc; ++i) {
      total += zs[i] = std::max(step.value(*z, i), 0.0);
      liquid[i] = step.value(*x, i);
      yi[i] = step.value(*y, i);
    }
    if (!(total > 0.0)) return;
    for (double& zi : zs) zi /= total;
    double v = 0.0;
    TrialScope scope(s);
    // The split reads the element's members as the initialisation does:
    // its own copy of the one element, the layout's stand.
    Members element = m;
    const bool settled = step.settleSplit(element, *x, *y, zs, liquid, true, 2000, ks, v, xi, yi);
    scope.End();
    if (!settled || !(v > 0.0 && v < 1.0)) return;
    double sumX = 0.0, sumY = 0.0;
    for (std::size_t i = 0; i < nc; ++i) {
      put(x, i, xi[i]);
      put(y, i, yi[i]);
      sumX += xi[i];
      sumY += yi[i];
    }
    put(Find(m, kVapourPhase.fraction), 0, v);
    put(Find(m, kVapourPhase.factor), 0, std::max(0.0, 1.0 - sumY));
    put(Find(m, slot.fraction), 0, 1.0 - v);
    put(Find(m, slot.factor), 0, std::max(0.0, 1.0 - sumX));
    // Another liquid (free water) starts absent.
    for (const Phase* p : {&kLiquidPhase, &kLiquid1Phase, &kLiquid2Phase})
      if (p != &slot) put(Find(m, p->fraction), 0, 0.0);
  }

  // The element started again with the trial phase present.
  // The element's other unknowns follow later (StartAround over every
  // element restarted); `placed` marks the columns set.
  bool Place(const Instability& found, std::vector<char>& placed) {
    const auto it = step.elements().find(found.element);
    if (it == step.elements().end()) return false;
    const Members& m = it->second;
    const Phase* slot = nullptr;
    for (const Phase* p : kPhases)
      if (found.slot == Name(p->composition)) slot = p;
    if (slot == nullptr) return false;
    const Member* c = Find(m, slot->composition);
    if (c == nullptr || c->column.size() != found.trial.size()) return false;
    // The columns the restart sets (the phases), which the element's other
    // unknowns then follow.
    auto put = [&](const Member* member, std::size_t i, double v) {
      if (member != nullptr && i < member->column.size() && member->column[i] >= 0) {
        s.Set(member->column[i], v);
        placed[static_cast<std::size_t>(member->column[i])] = 1;
      }
    };
    const Member* klw = Find(m, kWaterRatioLiquid);
    if (klw != nullptr && slot == &kLiquid1Phase && !absent(m, kLiquid1Phase)) {
      // A liquid over free water: the trial, with less water than the
      // liquid, takes its place beside the free water (pure water), each
      // as much as the liquid's organics give: the liquid's amount LF1 (1
      // - x_w) over the trial's 1 - w_w.
      const Member* x1 = Find(m, kLiquid1);
      const Member* x2 = Find(m, kLiquid2);
      const std::size_t water = FreeWaterOf(step, *x2, c->column.size());
      double sum = 0.0;
      for (std::size_t i = 0; i < c->column.size(); ++i) sum += step.value(*x1, i);
      const double lf1 = FractionOf(step, m, kLiquid1Fraction);
      const double dry = sum > 0.0 ? lf1 * (1.0 - step.value(*x1, water) / sum) : 0.0;
      const double amount = std::min(1.0, dry / (1.0 - found.trial[water]));
      if (!(amount > 0.0) || !std::isfinite(amount)) return false;
      for (std::size_t i = 0; i < c->column.size(); ++i) {
        put(x1, i, found.trial[i]);
        put(x2, i, i == water ? 1.0 : 0.0);
      }
      put(Find(m, kLiquid1Fraction), 0, amount);
      put(Find(m, kLiquid2Fraction), 0, 1.0 - amount);
      put(Find(m, kLiquid1Factor), 0, 0.0);
      put(Find(m, kLiquid2Factor), 0, 0.0);
    } else {
      // A trial in a present liquid's place takes its amount; one that
      // forms takes a small one from the present phases.
      const bool replaces = !absent(m, *slot);
      for (std::size_t i = 0; i < found.trial.size(); ++i) put(c, i, found.trial[i]);
      for (const Phase* p : kPhases) {
        const Member* f = Find(m, p->fraction);
        if (f == nullptr || p == slot || replaces) continue;
        put(f, 0, step.value(*f, 0) * (1.0 - kTrialAmount));
      }
      if (!replaces) put(Find(m, slot->fraction), 0, kTrialAmount);
      put(Find(m, slot->factor), 0, 0.0);
      s.Flush();
      SettleLocal(m, *slot, put);
    }
    s.Flush();
    return true;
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

}  // namespace detail

}  // namespace zebexp
