// A vapour's absent liquid at its nearest drop (settle.h): a vapour alone
// carries as its absent liquid the drop nearest to forming (its VFR beyond
// 1 read from it); where it carries another, its absent liquid takes the
// nearest, and Newton settles there. The answer stands where it carries
// that drop still.

#include <algorithm>

#include "solver/settle.h"

namespace zebexp {

namespace detail {

namespace {

class NearestDropTrial : public TrialKind {
 public:
  Trial kind() const override { return Trial::kNearestDrop; }

  bool Place(Settling& s, const Findings& found) const override {
    std::vector<NearerDrop> drops;
    for (const NearerDrop& d : found.nearer)
      if (!s.Tried(Trial::kNearestDrop, d.element)) drops.push_back(d);
    if (drops.empty()) return false;
    std::vector<std::string> elements;
    for (const NearerDrop& d : drops) {
      s.Say(d.Text() + "; started again with it");
      elements.push_back(d.element);
    }
    s.Start(*this, elements,
            "started " + drops.front().element + " again with its drop nearest to forming");
    CarryNearerDrops(s.system, drops);
    s.SolveTrial();
    return true;
  }

  bool Holds(Settling& s, const Findings& found) const override {
    const auto still =
        std::find_if(found.nearer.begin(), found.nearer.end(),
                     [&](const NearerDrop& d) { return Among(s.trialElements, d.element); });
    if (still == found.nearer.end()) return true;
    s.Back(s.trialText + ": Newton takes " + still->element +
           " back to a drop farther from forming");
    return false;
  }
};

const NearestDropTrial kKind;

}  // namespace

const TrialKind& kNearestDropTrial = kKind;

}  // namespace detail

}  // namespace zebexp
