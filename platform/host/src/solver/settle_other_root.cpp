// Another state of an element's PT form (settle.h).
//
// Several states of an element's PT form may meet the value given, each
// unstable against a liquid that would take its liquid's place: the one
// the procedure basis takes (stable against every liquid, else the least
// deep; jump.cpp) stands, on every basis. Tried first before an element's
// trial with a liquid in its liquid's place (whose restarts, beside other
// elements', may take every iteration left, or fail for theirs), and at
// last where no other trial is left. Its answer stands only where it is
// nearer to stable than the first; where Newton does not take it there,
// the first answer is no solution either (OtherRootUnsettled).

#include <algorithm>

#include "solver/form_lines.h"
#include "solver/initialise.h"
#include "solver/settle.h"

namespace zebexp {

namespace detail {

namespace {

class OtherRootTrial : public TrialKind {
 public:
  explicit OtherRootTrial(bool ahead) : ahead_(ahead) {}

  Trial kind() const override { return Trial::kOtherRoot; }

  bool Place(Settling& s, const Findings& found) const override {
    std::vector<std::string> owners;
    if (ahead_) {
      for (const Instability* u : found.Replacing(s.tried)) owners.push_back(u->element);
    } else {
      owners = found.Owners(s.system);
    }
    if (owners.empty()) return false;
    const std::vector<std::string> moved = PlaceOtherRoots(s, found, owners, ahead_);
    if (moved.empty()) return false;
    s.Start(*this, moved, "started again at another state of its PT form");
    s.SolveTrial();
    return true;
  }

  // Newton settles the PT form's state placed there, or near it where the
  // relations are smoothed: it stands only where it is nearer to stable
  // than the first.
  bool Holds(Settling& s, const Findings& found) const override {
    const auto still =
        std::find_if(s.trialElements.begin(), s.trialElements.end(), [&](const std::string& e) {
          const auto d = s.rootDepth.find(e);
          return std::any_of(
              found.unstable.begin(), found.unstable.end(), [&](const Instability& u) {
                return u.element == e && (d == s.rootDepth.end() || !(u.distance > d->second));
              });
        });
    if (still == s.trialElements.end()) return true;
    s.Back(s.trialText + ": Newton leaves " + *still +
           " no nearer to stable than at the first answer");
    return false;
  }

  void Kept(Settling& s) const override {
    for (const std::string& e : s.trialElements) s.rootAhead.erase(e);
  }

  // Where a start made ahead fails, the trials it stood in for are made
  // still.
  void PutBack(Settling& s, const std::string& why) const override {
    for (const std::string& e : s.trialElements) {
      s.otherRoots[e].why = why.compare(0, s.trialText.size(), s.trialText) == 0
                                ? why.substr(std::min(why.size(), s.trialText.size() + 2))
                                : why;
      s.rootMissed.insert(e);
      if (s.rootAhead.erase(e) != 0)
        for (const Trial t : {Trial::kReplacing, Trial::kOneLiquid, Trial::kPtState})
          s.tried.erase({t, e});
    }
  }

 private:
  bool ahead_;
};

const OtherRootTrial kFirst(true);
const OtherRootTrial kLast(false);

}  // namespace

const TrialKind& kOtherRootFirst = kFirst;
const TrialKind& kOtherRootLast = kLast;

std::vector<std::string> PlaceOtherRoots(Settling& s, const Findings& found,
                                         const std::vector<std::string>& owners, bool ahead) {
  std::vector<std::string> moved;
  for (const std::string& e : owners) {
    const auto u = std::find_if(found.unstable.begin(), found.unstable.end(),
                                [&](const Instability& v) { return v.element == e && v.replaces; });
    if (u == found.unstable.end() || s.Tried(Trial::kOtherRoot, e)) continue;
    const RootChoice root = SteadiestRootOf(s.problem, s.system, e, u->distance);
    s.tried.insert({Trial::kOtherRoot, e});
    // An element the search does not move is searched again from the
    // answer its trial with a liquid in its liquid's place leaves.
    if (ahead && !root.moved) s.searchAgain.insert(e);
    if (!root.moved) continue;
    const std::string unit = root.enthalpy ? " GJ/kmol" : "";
    s.Say(u->Text() + "; its PT form meets " + root.what + " " + Short(root.target) + unit +
          " at T " + Short(root.at) + " C too, " +
          (root.depth < 0.0 ? "where a liquid that would take its liquid's place lies less "
                              "deep (tangent-plane distance " +
                                  Short(root.depth) + ")"
                            : std::string("stable against every liquid")) +
          "; started again there");
    if (root.freeWaterForm)
      PlaceFreeWater(s.system, e, root.freeWater);
    else
      PlaceOneLiquid(s.system, e, root.oneLiquid);
    s.rootDepth[e] = u->distance;
    s.otherRoots[e] = {root, u->Text(), std::string()};
    if (ahead) s.rootAhead.insert(e);
    s.tried.insert({Trial::kReplacing, e});
    s.tried.insert({Trial::kOneLiquid, e});
    s.tried.insert({Trial::kPtState, e});
    moved.push_back(e);
  }
  return moved;
}

// That state, not this answer, is the one every basis takes (the
// procedure basis's routine settles it), so this answer is no solution,
// whatever stopped the trial (the iteration limit too).
void OtherRootUnsettled(Settling& s) {
  if (s.rootMissed.empty()) return;
  const std::vector<Instability> unstable = UnstableFlashes(s.system, {}, nullptr);
  for (const std::string& e : s.rootMissed) {
    const auto u = std::find_if(unstable.begin(), unstable.end(), [&](const Instability& v) {
      return v.element == e && v.replaces && !(v.distance > s.rootDepth[e]);
    });
    if (u == unstable.end()) continue;
    const Settling::OtherRoot& other = s.otherRoots[e];
    const RootChoice& root = other.root;
    const std::string unit = root.enthalpy ? " GJ/kmol" : "";
    const MemberPath cut = CutPath(e);
    const std::string at = cut.owner.empty() ? e : cut.owner;
    s.End(u->Text() + "; its PT form meets " + root.what + " " + Short(root.target) + unit +
              " at T " + Short(root.at) +
              " C too, the state every basis takes; started again there: " + other.why,
          "fix " + at + ".T in place of " + root.what + ": " + e +
              "'s PT form gives its phases at each T, its state at " + root.what + " " +
              Short(root.target) + unit + " nearest to stable lying at T " + Short(root.at) + " C" +
              (other.why.find("iteration limit") != std::string::npos ? "; or allow more iterations"
                                                                      : std::string()));
    return;
  }
}

}  // namespace detail

}  // namespace zebexp
