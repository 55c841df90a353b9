// The settling of a converged answer's flash elements: the state the
// rounds share (Settling), the protocol every trial kind keeps (TrialKind)
// and the kinds, in the order a round tries them (settle.cpp holds the
// rounds; each kind its own settle_*.cpp).
//
// A converged answer is a solution only where every flash element's
// phases are stable and its liquids carry the labels of its rule. A round
// tests every element; an answer unstable against a phase its element can
// add is restarted with that phase (never kept); an answer stable against
// every such phase is kept, and each other change of it is a trial from
// there: placed by its kind, solved by Newton, and kept only where it
// converges, is stable against every phase its elements can add and holds
// what its kind made it for. Else the kept answer is put back, with a line
// saying why. Each kind is tried at most once an element, so the rounds
// end.
#pragma once

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "solver/steps.h"

namespace zebexp {

class Problem;

namespace detail {

enum class Trial {
  kNone,
  kOrdinary,
  kFreeWater,
  kReplacing,
  kRelabel,
  kOneLiquid,
  kNearestDrop,
  kPtState,
  kOtherRoot
};

class TrialKind;

// What a free-water element's PT form gives at its answer's T (or P), and
// the value asked, as a line says them: its vapour fraction, or enthalpy.
inline std::string PtFormThere(const FreeWaterState& tp) {
  return tp.enthalpy ? "enthalpy there is " + Short(tp.here) + " GJ/kmol"
                     : "vapour fraction there is " + Short(tp.here);
}
inline std::string AskedOf(const FreeWaterState& tp) {
  return tp.what + " " + Short(tp.target) + (tp.enthalpy ? " GJ/kmol" : "");
}
// Whether `element` is one of `list`.
inline bool Among(const std::vector<std::string>& list, const std::string& element) {
  for (const std::string& e : list)
    if (e == element) return true;
  return false;
}

// What a round's stability check found of a converged answer.
struct Findings {
  std::vector<Instability> unstable;
  // A vapour alone carrying a drop farther from forming than the nearest.
  std::vector<NearerDrop> nearer;
  // The flash elements, by name (read on the first request).
  const std::vector<std::string>& Owners(SteadyStateSystem& system) const;
  // The elements unstable (only) against a liquid that would take a
  // present liquid's place, not yet tried with it there.
  std::vector<const Instability*> Replacing(
      const std::set<std::pair<Trial, std::string>>& tried) const;

 private:
  mutable bool ownersRead_ = false;
  mutable std::vector<std::string> owners_;
};

// The rounds' shared state: the kept answer, the trial under way from it,
// the per-element records and what was tried.
struct Settling {
  Settling(Problem& problem, SteadyStateSystem& system, const SolveOptions& options,
           SolveReport& result, bool afresh);

  Problem& problem;
  SteadyStateSystem& system;
  SystemState& state;
  const SolveOptions& options;
  // The limit Newton runs to, raised where the ordinary start is taken.
  SolveOptions limits;
  SolveReport& result;

  // The answer kept.
  struct Kept {
    bool held = false;
    std::vector<double> x;
    SolveReport result;
  } kept;

  // The trial under way from it (none: null), its elements and its text,
  // the line's head where it fails.
  const TrialKind* underWay = nullptr;
  std::vector<std::string> trialElements;
  std::string trialText;
  // The state a trial placed its elements at, until Newton from there
  // fails once (then the elements beside start again from it).
  std::vector<double> trialStart;
  // Each trial at most once an element and kind.
  std::set<std::pair<Trial, std::string>> tried;
  // The solve's iterations when the trial under way began, and those of
  // the trials put back: they count against the limit, but the verdict
  // counts the kept answer's own (SettleFlashes).
  int trialFrom = 0;
  int putBack = 0;

  // Per element: restarted with a liquid in a present liquid's place, and
  // that liquid's tangent-plane distance.
  std::map<std::string, double> depth;
  // Started again at another state of its PT form, and the first answer's
  // tangent-plane distance.
  std::map<std::string, double> rootDepth;
  // Started again at its PT form's state, the first answer being none of
  // that form's: the check's finding.
  std::map<std::string, FreeWaterState> ptMoved;
  // Started at another state of its PT form before any trial with a
  // liquid in its liquid's place: where that start fails, the trials it
  // stood in for are made still.
  std::set<std::string> rootAhead;
  // Searched so, not moved, before its trial with a liquid in its liquid's
  // place.
  std::set<std::string> searchAgain;
  // The other state each element was started again at, with the first
  // answer's instability; and those Newton did not take there, why.
  struct OtherRoot {
    RootChoice root;
    std::string first, why;
  };
  std::map<std::string, OtherRoot> otherRoots;
  std::set<std::string> rootMissed;
  // A free-water move's elements placed at their own split beside free
  // water: at their fixed T and P, or their PT form's state at the value
  // given with T (or P) free.
  std::set<std::string> ownSplit;

  // Restarts that add a phase in a row.
  int restarts = 0;
  // Whether the ordinary start was taken (or the answer came from it):
  // where the solve began from the user's start values of the elements'
  // phases is looked up on the first question, which only a trial after
  // an instability asks (a stable answer costs no look-up).
  bool Ordinary();
  bool ordinary = false;  // the ordinary start taken, or found so
  // Whether the solve's verdict is given: the rounds end.
  bool ended = false;

  bool Tried(Trial kind, const std::string& element) const {
    return tried.count({kind, element}) != 0;
  }
  // A line through options.restarted.
  void Say(const std::string& line) const;
  // Newton again from the state as it stands; the iterations add up.
  void SolveAgain();
  // Newton from a trial's elements as placed.
  void SolveTrial();
  // The converged answer kept.
  void Keep();
  // The trial `kind` begun over `elements` (each marked tried).
  void Start(const TrialKind& kind, std::vector<std::string> elements, const std::string& text);
  // The kept answer back, the trial's failure said (`why`); Newton settles
  // it there (at once: it is the kept solution, and the routines answer
  // alike at alike inputs, a local form's set fitted again at its values).
  // Where Newton did not, its verdict stands: a kept answer it cannot
  // confirm is no solution.
  void Back(const std::string& why);
  // A trial moves its elements' holders' properties (a stream's H or VFR),
  // which other elements read through a connection or a signal block, from
  // the answer those elements stood at: where Newton fails from there,
  // those elements start again from the trial's ones (their placed start
  // kept), as after a restart that adds a phase, and Newton runs once
  // more. True where it converges; else `failed` holds the first failure,
  // and `beside` whether other elements were started so.
  bool StartBeside(SolveReport& failed, bool& beside);
  // Whether none of the trial's elements is among `wrong` (those its rule
  // still finds wrong); else the kept answer back, saying which one
  // Newton took back.
  bool NoneTakenBack(const std::vector<std::string>& wrong);
  // The solve ends unconverged: `message` (and `hint`, where given).
  void End(const std::string& message);
  void End(const std::string& message, const std::string& hint);
  // Whether an element stands at a fixed T and P.
  bool AtFixedState(const std::string& element) const;

 private:
  bool givenPhases_;           // the initialisation took the phases given
  bool startsLooked_ = false;  // Ordinary() looked the starts up
};

// What a trial failed of, where Newton from its start did not converge.
struct TrialFailure {
  const SolveReport& failed;
  bool beside = false;   // the elements beside were started again from it too
  bool limited = false;  // the iteration limit ended it
};

// One kind of trial from a kept answer.
class TrialKind {
 public:
  virtual ~TrialKind() = default;
  virtual Trial kind() const = 0;
  // From the kept answer, with what the round found: the elements this
  // kind tries placed and Newton run on them, or the round to run again
  // (true); nothing to try (false). Where the solve's verdict follows from
  // what it finds, it ends the solve (Settling::End) and gives false.
  virtual bool Place(Settling& s, const Findings& found) const = 0;
  // Its answer converged, stable against every phase its elements can
  // add: whether what the trial was for holds. Where it does not, the kind
  // puts the kept answer back (Settling::Back) or ends the solve.
  virtual bool Holds(Settling& /*s*/, const Findings& /*found*/) const { return true; }
  // Its answer kept: the records and what may be tried again.
  virtual void Kept(Settling& /*s*/) const {}
  // Newton from its start failed (the elements beside started again too):
  // whether that ends the solve (the kind gave the verdict).
  virtual bool EndsOnFailure(Settling& /*s*/, const TrialFailure& /*f*/) const { return false; }
  // The kept answer put back after it (`why`): the records.
  virtual void PutBack(Settling& /*s*/, const std::string& /*why*/) const {}
};

// The kinds (settle_*.cpp), in the order a round tries them.
extern const TrialKind& kOneLiquidTrial;    // a one-liquid element to its TP flash's state
extern const TrialKind& kOrdinaryTrial;     // the ordinary start's answer first
extern const TrialKind& kOtherRootFirst;    // another state of the PT form, before a liquid
                                            // in a liquid's place
extern const TrialKind& kReplacingTrial;    // a liquid in a present liquid's place
extern const TrialKind& kFreeWaterTrial;    // a watery liquid 1 into the free water's place
extern const TrialKind& kNearestDropTrial;  // a vapour's absent liquid at its nearest drop
extern const TrialKind& kRelabelTrial;      // two liquids relabelled by their rule
extern const TrialKind& kPtStateTrial;      // a free-water answer to its PT form's state
extern const TrialKind& kOtherRootLast;     // another state of the PT form, at last

// Of `owners`, each whose answer is unstable only against a liquid that
// would take its liquid's place and whose PT form meets its value
// elsewhere nearer to stable, placed there (said in a line); the elements
// placed (settle_other_root.cpp). `ahead`: before its trial with a liquid
// in its liquid's place.
std::vector<std::string> PlaceOtherRoots(Settling& s, const Findings& found,
                                         const std::vector<std::string>& owners, bool ahead);
// The rounds over a converged answer `result` (Solve's, with `options`);
// `afresh`: the elements already solved from the ordinary start (a given
// start Newton failed from).
void SettleFlashes(Problem& problem, SteadyStateSystem& system, const SolveOptions& options,
                   SolveReport& result, bool afresh);
// After the rounds: an element whose start at another state of its PT
// form Newton did not settle, its answer no nearer to stable than the
// first, has no solution here; the verdict says so.
void OtherRootUnsettled(Settling& s);

}  // namespace detail

}  // namespace zebexp
