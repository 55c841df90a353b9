// A watery liquid 1 into the free water's place (settle.h).
//
// A free-water form's liquid of at least kFreeWaterShare water is the
// free water by the form's rule: it is moved into the free water's place.
// Where the element's routine gives its phases (a procedure basis) the move
// cannot change its answer, which Newton takes back to: no move is tried,
// and a line says why the liquid stands. The moved answer stands where the
// liquid stays in the free water's place; the rule being the form's, not a
// choice, the first answer stands only where the moved element alone may
// take the move back.

#include <algorithm>
#include <map>
#include <set>

#include "solver/form_lines.h"
#include "solver/settle.h"

namespace zebexp {

namespace detail {

namespace {

class FreeWaterTrial : public TrialKind {
 public:
  Trial kind() const override { return Trial::kFreeWater; }

  bool Place(Settling& s, const Findings& /*found*/) const override {
    std::vector<std::string> rich;
    for (const std::string& e : WaterRichLiquids(s.system)) {
      if (s.Tried(Trial::kFreeWater, e)) continue;
      if (RoutineGivesPhases(s.system, e)) {
        s.tried.insert({Trial::kFreeWater, e});
        s.Say(e +
              ": its liquid 1 is water (at least 99 %), the answer of its FLASHBASIS's routine, "
              "which places the free water itself; it stands");
        continue;
      }
      rich.push_back(e);
    }
    if (rich.empty()) return false;
    // At a fixed T and P the move settles the element's own split beside
    // free water, which may leave the free water absent (the vapour takes
    // the liquid in): the line says so, not that the liquid became it.
    // With T (or P) free and the vapour fraction or enthalpy given, its
    // own split is its PT form's state at that value, where that state
    // holds no liquid 1 of the free water's kind; else the liquid moves
    // at its amount and Newton settles the element from there.
    std::set<std::string> fixedState;
    std::map<std::string, FreeWaterState> formState;
    for (const std::string& e : rich) {
      if (s.AtFixedState(e)) {
        fixedState.insert(e);
        s.Say(e +
              ": its liquid 1 is water (at least 99 %), the free water's: split again "
              "beside free water at its T and P");
        continue;
      }
      const FreeWaterState tp = FreeWaterOf(s.problem, s.system, e, false);
      if (tp.elsewhere && !tp.waterLiquid) {
        formState[e] = tp;
        s.Say(e +
              ": its liquid 1 is water (at least 99 %), the free water's: split again "
              "beside free water at " +
              AskedOf(tp) + " (" + (tp.byT ? "T " : "P ") + Short(tp.at) +
              (tp.byT ? " C" : " bar") + ")");
        continue;
      }
      s.Say(e + ": its liquid 1 is water (at least 99 %), moved into the free water's place");
    }
    s.Start(*this, rich, "with its liquid 1 as free water");
    std::vector<std::string> moving;
    for (const std::string& e : rich)
      if (formState.count(e) == 0) moving.push_back(e);
    MoveToFreeWater(s.system, moving, fixedState);
    for (const auto& [e, tp] : formState) PlaceFreeWater(s.system, e, tp);
    s.ownSplit = fixedState;
    for (const auto& entry : formState) s.ownSplit.insert(entry.first);
    s.SolveTrial();
    return true;
  }

  bool Holds(Settling& s, const Findings& /*found*/) const override {
    return s.NoneTakenBack(WaterRichLiquids(s.system));
  }

  // Moved to its own split beside free water the element holds the move;
  // where the elements beside, started again from it as a first solve
  // starts what reaches them, hold no state with it, no state keeps the
  // rule: the solve ends there, saying so.
  bool EndsOnFailure(Settling& s, const TrialFailure& f) const override {
    if (f.limited || !f.beside ||
        !std::all_of(s.trialElements.begin(), s.trialElements.end(),
                     [&](const std::string& e) { return s.ownSplit.count(e) != 0; }))
      return false;
    const std::string again = FirstLine(s.result.message);
    s.End(s.trialElements.front() +
          ": its liquid 1 is water (at least 99 %), which its form holds as free "
          "water; with it there Newton does not converge (" +
          FirstLine(f.failed.message) + "), nor with the elements beside started again from it (" +
          again + ")");
    return true;
  }
};

const FreeWaterTrial kKind;

}  // namespace

const TrialKind& kFreeWaterTrial = kKind;

}  // namespace detail

}  // namespace zebexp
