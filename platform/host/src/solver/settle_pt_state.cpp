// A free-water answer to its PT form's state (settle.h).
//
// A free-water element whose vapour fraction is fixed with T (or P) free,
// its answer unstable only against a liquid that would take a present
// liquid's place: it stands only where it is the state its PT form gives
// at that T and P (jump.cpp), which a user fixing them gets. Where it is
// not, the element starts again where the PT form's vapour fraction is the
// one asked; where that fraction jumps past it, no state has it. One split
// an element, once a solve. The restart's answer stands only where it is
// the PT form's state; where Newton does not reach that state, the first
// answer, no state of its form, is not kept either: the solve ends saying
// so and what to write.

#include <algorithm>

#include "solver/form_lines.h"
#include "solver/initialise.h"
#include "solver/settle.h"

namespace zebexp {

namespace detail {

namespace {

class PtStateTrial : public TrialKind {
 public:
  Trial kind() const override { return Trial::kPtState; }

  bool Place(Settling& s, const Findings& found) const override {
    std::vector<std::string> moved;
    for (const std::string& e : found.Owners(s.system)) {
      // Where stability decides the answer, it stands: the check is for
      // answers unstable only against a liquid that would take a present
      // liquid's place, as each of several such states may be.
      const bool replaceable =
          std::any_of(found.unstable.begin(), found.unstable.end(),
                      [&](const Instability& u) { return u.element == e && u.replaces; });
      if (!replaceable || s.Tried(Trial::kPtState, e)) continue;
      const FreeWaterState tp = FreeWaterOf(s.problem, s.system, e);
      if (!tp.searched) continue;
      s.tried.insert({Trial::kPtState, e});
      if (tp.holds) continue;
      const std::string cond = tp.byT ? "T" : "P";
      const std::string unit = tp.byT ? " C" : " bar";
      if (tp.jump) {
        s.End("the answer found at " + cond + " " + Short(tp.from) + unit + " is no state of " + e +
                  "'s PT form, whose " + PtFormThere(tp),
              FreeWaterJumpLine(s.problem, e, tp));
        return false;
      }
      s.Say(e + ": its answer at " + cond + " " + Short(tp.from) + unit +
            " is no state of its PT form, whose " + PtFormThere(tp) + "; the PT form's state at " +
            AskedOf(tp) + " lies at " + cond + " " + Short(tp.at) + unit + "; started again there");
      PlaceFreeWater(s.system, e, tp);
      s.ptMoved[e] = tp;
      // The PT form's state decides between the liquids that would take
      // one another's place: no such trial from it.
      s.tried.insert({Trial::kReplacing, e});
      moved.push_back(e);
    }
    if (moved.empty()) return false;
    s.ordinary = true;
    s.Start(*this, moved, "started again at the PT form's state");
    s.SolveTrial();
    return true;
  }

  bool Holds(Settling& s, const Findings& /*found*/) const override {
    const auto still =
        std::find_if(s.trialElements.begin(), s.trialElements.end(), [&](const std::string& e) {
          const FreeWaterState tp = FreeWaterOf(s.problem, s.system, e);
          return tp.searched && !tp.holds;
        });
    if (still == s.trialElements.end()) return true;
    if (!NoPtState(s, "leaves it at another state that form does not give"))
      s.Back(s.trialText + ": Newton leaves " + *still + " at a state its PT form does not give");
    return false;
  }

  bool EndsOnFailure(Settling& s, const TrialFailure& f) const override {
    return NoPtState(s, f.limited ? std::string("meets the iteration limit first")
                                  : "does not converge (" + FirstLine(f.failed.message) + ")");
  }

 private:
  // A trial from an answer that is no state of its element's PT form,
  // toward the state that is, which Newton does not reach (`why`): the
  // first answer is not kept, and the solve ends saying so and what to
  // write.
  static bool NoPtState(Settling& s, const std::string& why) {
    const auto m = s.ptMoved.find(s.trialElements.front());
    if (m == s.ptMoved.end()) return false;
    const std::string& e = m->first;
    const FreeWaterState& tp = m->second;
    const std::string cond = tp.byT ? "T" : "P";
    const std::string unit = tp.byT ? " C" : " bar";
    const MemberPath cut = CutPath(e);
    const std::string at = cut.owner.empty() ? e : cut.owner;
    s.End("the answer found at " + cond + " " + Short(tp.from) + unit + " is no state of " + e +
              "'s PT form, whose " + PtFormThere(tp) + ", and Newton from that form's state at " +
              AskedOf(tp) + " (" + cond + " " + Short(tp.at) + unit + ") " + why,
          "fix " + at + "." + cond + " in place of " + tp.what + ": " + e +
              "'s PT form gives its phases at each " + cond + ", its state at " + AskedOf(tp) +
              " lying at " + cond + " " + Short(tp.at) + unit);
    s.underWay = nullptr;
    return true;
  }
};

const PtStateTrial kKind;

}  // namespace

const TrialKind& kPtStateTrial = kKind;

}  // namespace detail

}  // namespace zebexp
