// A one-liquid element to its TP flash's state (settle.h).
//
// A one-liquid element whose vapour fraction is fixed (or enthalpy given)
// with T free, which a second liquid would join where no liquid in its
// liquid's place gave an answer: its state is the TP flash's at that
// fraction (jump.cpp), and the answer kept stands only where it is that
// state. Where it is not, the element starts again at it; where the
// fraction lies in the TP flash's jump, no state of one liquid has it.
// Newton from there is no trial: no answer is kept to go back to.

#include "solver/form_lines.h"
#include "solver/settle.h"

namespace zebexp {

namespace detail {

namespace {

class OneLiquidTrial : public TrialKind {
 public:
  Trial kind() const override { return Trial::kOneLiquid; }

  bool Place(Settling& s, const Findings& found) const override {
    bool moved = false;
    for (const Instability& u : found.unstable) {
      if (!u.replaces || s.Tried(Trial::kOneLiquid, u.element) ||
          !s.Tried(Trial::kReplacing, u.element))
        continue;
      const OneLiquidState tp = OneLiquidOf(s.problem, s.system, u.element);
      if (!tp.searched) continue;
      s.tried.insert({Trial::kOneLiquid, u.element});
      // By pressure (T given, P free) the fraction's state is the least
      // deep of its roots, as the TV routine takes it, which need not be
      // the TP flash's at its P; but where the TP flash's fraction jumps
      // past the value asked, as the TV routine finds it, none stands.
      if (tp.holds || (tp.byPressure && !tp.jump)) continue;
      const std::string unit = tp.byPressure ? " bar" : " C";
      if (tp.jump) {
        s.End("the answer found at " + Short(tp.from) + unit + " is no state of the TP flash (" +
                  u.Text() + ")",
              JumpLine(s.problem, u.element, tp));
        return false;
      }
      s.Say(u.Text() + ", and the TP flash's state at its " +
            (tp.enthalpy ? "enthalpy" : "vapour fraction") + " lies at " + Short(tp.at) + unit +
            "; started again there");
      PlaceOneLiquid(s.system, u.element, tp);
      moved = true;
    }
    if (!moved) return false;
    s.SolveAgain();
    if (!s.result.converged)
      s.result.message = "started again at the TP flash's state: " + s.result.message;
    return true;
  }
};

const OneLiquidTrial kKind;

}  // namespace

const TrialKind& kOneLiquidTrial = kKind;

}  // namespace detail

}  // namespace zebexp
