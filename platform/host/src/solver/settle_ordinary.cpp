// The ordinary start's answer first (settle.h): the user's start led to a
// liquid that would take a present liquid's place, or to a liquid 1 of
// free water's kind; the ordinary start (the user's start values of the
// phases set aside: the start every basis shares) is solved first, with
// the rest of the iteration limit.

#include "solver/settle.h"

namespace zebexp {

namespace detail {

namespace {

class OrdinaryTrial : public TrialKind {
 public:
  Trial kind() const override { return Trial::kOrdinary; }

  bool Place(Settling& s, const Findings& found) const override {
    const std::vector<const Instability*> replacing = found.Replacing(s.tried);
    std::string rich;
    for (const std::string& e : WaterRichLiquids(s.system))
      if (!s.Tried(Trial::kFreeWater, e)) {
        rich = e;
        break;
      }
    if ((replacing.empty() && rich.empty()) || s.Ordinary()) return false;
    s.ordinary = true;
    s.Start(*this, {}, "solved again from the ordinary start");
    s.Say((replacing.empty() ? rich + ": its liquid 1 is water (at least 99 %), which "
                                      "the form holds as free water"
                             : replacing.front()->Text() + ", a liquid " +
                                   replacing.front()->element + " cannot hold beside its own") +
          "; solved again from the ordinary start");
    Initialise(s.system, true);
    StartWithinBounds(s.system);
    s.limits.maxIterations = OrdinaryLimit(s.options, s.result.iterations);
    s.SolveAgain();
    return true;
  }
};

const OrdinaryTrial kKind;

}  // namespace

const TrialKind& kOrdinaryTrial = kKind;

}  // namespace detail

}  // namespace zebexp
