// A liquid in a present liquid's place (settle.h).
//
// An element unstable against a liquid that has no place but a present
// liquid's is started again with it there. Its answer stands only where
// that liquid's place holds: no liquid would take its place in turn, or
// (T or P free, the answer moved) one less deep than the one it started
// with, or (at the first's T and P, beside free water) it is the split its
// PT form settles from the feed without its water.

#include <algorithm>

#include "solver/settle.h"

namespace zebexp {

namespace detail {

namespace {

class ReplacingTrial : public TrialKind {
 public:
  Trial kind() const override { return Trial::kReplacing; }

  bool Place(Settling& s, const Findings& found) const override {
    const std::vector<const Instability*> replacing = found.Replacing(s.tried);
    if (replacing.empty()) return false;
    const std::vector<char> started = RestartFlashes(s.system, replacing);
    std::vector<std::string> elements;
    const Instability* first = nullptr;
    for (std::size_t k = 0; k < replacing.size(); ++k) {
      const Instability& u = *replacing[k];
      s.tried.insert({Trial::kReplacing, u.element});
      if (!started[k]) {
        s.Say(u.element + " cannot start with that liquid in its place; the first answer is kept");
        continue;
      }
      s.Say(u.Text() + "; started again with it");
      s.depth[u.element] = u.distance;
      elements.push_back(u.element);
      if (first == nullptr) first = &u;
    }
    // None started: the round runs again from the kept answer.
    if (elements.empty()) return true;
    s.Start(*this, elements,
            "started " + first->element + " again with a " + first->phase + " of mostly " +
                first->mostly + " in its liquid's place");
    s.SolveTrial();
    return true;
  }

  bool Holds(Settling& s, const Findings& found) const override {
    const auto still = std::find_if(found.unstable.begin(), found.unstable.end(),
                                    [&](const Instability& u) { return StillReplaced(s, u); });
    if (still != found.unstable.end()) {
      s.Back("with that liquid in its place, " + still->Text() +
             ": the liquids would stand side by side, which " + still->element + " cannot hold");
      return false;
    }
    for (const Instability& u : found.unstable)
      if (Among(s.trialElements, u.element))
        s.Say("with that liquid in its place, " + u.Text() +
              (ConditionMoved(s.system, u.element, s.kept.x)
                   ? ", a liquid that could only take its place again, less deep than the first: "
                     "this answer stands"
                   : ", as the first is against its liquid: this answer, the split its PT form "
                     "settles from the feed without its water, stands"));
    return true;
  }

  // An element its other roots were searched for, not moved, before this
  // trial: searched again from the answer it leaves.
  void Kept(Settling& s) const override {
    for (const std::string& e : s.trialElements)
      if (s.searchAgain.erase(e) != 0) s.tried.erase({Trial::kOtherRoot, e});
  }

 private:
  // Whether the trial's element `u` names is still unstable against a
  // liquid that would take its liquid's place, as its rule reads it.
  static bool StillReplaced(Settling& s, const Instability& u) {
    if (!Among(s.trialElements, u.element)) return false;
    // With T (or P) free the trial's answer lies at another T than the
    // first: the one nearer to stable stands, a liquid that would take its
    // place in turn less deep than the one the trial started with.
    const auto d = s.depth.find(u.element);
    if (ConditionMoved(s.system, u.element, s.kept.x))
      return d == s.depth.end() || !(u.distance > d->second);
    // At the first's T and P each answer is unstable against the other's
    // liquid: a free-water form's PT routine gives the one its first start,
    // the feed without its water, settles to (each answer holds a liquid 1,
    // which is stable against the free water, the one liquid it can add):
    // the trial's stands where it is that split.
    return FreeWaterSplitHolds(s.system, u.element) != 1;
  }
};

const ReplacingTrial kKind;

}  // namespace

const TrialKind& kReplacingTrial = kKind;

}  // namespace detail

}  // namespace zebexp
