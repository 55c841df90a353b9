// Solving a problem: the entry and the rounds of the flash settling.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <limits>
#include <map>
#include <numeric>
#include <set>
#include <stdexcept>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "solver/form_lines.h"
#include "solver/initialise.h"
#include "solver/steps.h"
#include "solver/system_state.h"

namespace zebexp {

namespace {

// The first line of a text.
std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

// What a free-water element's PT form gives at its answer's T (or P), and
// the value asked, as a line says them: its vapour fraction, or enthalpy.
std::string PtFormThere(const detail::FreeWaterState& tp) {
  return tp.enthalpy ? "enthalpy there is " + Short(tp.here) + " GJ/kmol"
                     : "vapour fraction there is " + Short(tp.here);
}
std::string AskedOf(const detail::FreeWaterState& tp) {
  return tp.what + " " + Short(tp.target) + (tp.enthalpy ? " GJ/kmol" : "");
}

using detail::FixedCondition;
using detail::FreeWaterJumpLine;
using detail::FreeWaterOf;
using detail::GivenMember;
using detail::HoldTvRoutineToTpState;
using detail::JumpAfterFailure;
using detail::JumpLine;
using detail::OneLiquidOf;
using detail::SteadiestRootOf;
using detail::ThreePhaseJumpLine;

// A converged answer's flash elements settled: a converged answer is a
// solution only where every flash element's phases are stable and its
// liquids carry the labels of its rule.
//
// Each round tests every element, whatever an earlier round found of it
// (Newton moves every unknown again after any restart), and starts each
// element unstable against a phase it can add again from that phase, all
// at once; Newton then solves again. At most stabilityRestarts such rounds
// in a row, and a restart that does not converge ends the solve
// unconverged, naming the element and the phase: an answer unstable
// against a phase its element can add never stands.
//
// An answer stable against every phase its elements can add is kept, and
// each other change of it is a trial from there, one kind at a time:
//  - the ordinary start (the user's start values of the phases set aside:
//    the start every basis shares), where the user's start led to an
//    element unstable only against a liquid that would take a present
//    liquid's place;
//  - a free-water form's liquid of at least kFreeWaterShare water moved
//    into the free water's place (the form's rule);
//  - an element unstable against a liquid that has no place but a present
//    liquid's, started again with it there;
//  - a one-liquid element's vapour alone whose absent liquid carries a
//    drop farther from forming than one the stability check's trials
//    reach, its absent liquid started at that drop;
//  - two liquids relabelled by their element's rule.
// A trial's answer replaces the kept one only where it converges, is
// stable against every phase its elements can add and holds what the
// trial was for (the liquid in its place stable there, the labels right,
// the water in the free water's place, the nearest drop carried); else
// the kept answer stands with a line, and that trial is not made again.
// Every trial is made at most once an element and kind, so the rounds
// end.
constexpr int kMostRounds = 32;

// `afresh`: the elements already solved from the ordinary start (a given
// start Newton failed from).
void SettleFlashes(Problem& problem, SteadyStateSystem& system, const SolveOptions& options,
                   SolveReport& result, bool afresh) {
  SystemState& state = detail::SystemAccess::Of(system);
  // The limit Newton runs to, raised where the ordinary start is taken.
  SolveOptions limits = options;
  auto say = [&](const std::string& line) {
    if (options.restarted) options.restarted(line);
  };
  // Newton again from the state as restarted; the iterations add up.
  auto solveAgain = [&] {
    SolveReport again;
    again.structure = std::move(result.structure);
    again.compiled = result.compiled;
    again.initialisation = std::move(result.initialisation);
    result = detail::Newton(system, limits, again, result.iterations);
  };
  // The answer kept, and the trial under way from it.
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
  struct Kept {
    bool held = false;
    std::vector<double> x;
    SolveReport result;
  } kept;
  Trial trial = Trial::kNone;
  std::vector<std::string> trialElements;
  std::string trialText;
  // The state a trial placed its elements at, until Newton from there
  // fails once (then the elements beside start again from it).
  std::vector<double> trialStart;
  std::set<std::pair<Trial, std::string>> tried;
  // An element restarted with a liquid in a present liquid's place, and
  // that liquid's tangent-plane distance.
  std::map<std::string, double> depth;
  // An element started again at another state of its PT form, and the
  // first answer's tangent-plane distance.
  std::map<std::string, double> rootDepth;
  // An element started again at its PT form's state, the first answer
  // being none of that form's: the check's finding.
  std::map<std::string, detail::FreeWaterState> ptMoved;
  // The elements started at another state of their PT form before any
  // trial with a liquid in their liquid's place: where that start fails,
  // the trials it stood in for are made still.
  std::set<std::string> rootAhead;
  // The elements searched so, not moved, before their trial with a liquid
  // in their liquid's place.
  std::set<std::string> searchAgain;
  // The other state each element was started again at, with the first
  // answer's instability; and those Newton did not take there, why.
  struct OtherRoot {
    detail::RootChoice root;
    std::string first, why;
  };
  std::map<std::string, OtherRoot> otherRoots;
  std::set<std::string> rootMissed;
  // The elements a free-water move placed at their own split beside free
  // water: at their fixed T and P, or their PT form's state at the value
  // given with T (or P) free.
  std::set<std::string> ownSplit;
  bool ordinary =
      afresh || (!result.initialisation.givenPhases && !detail::GivenFlashStarts(system));
  auto keep = [&] {
    kept.held = true;
    kept.x = state.x;
    kept.result = result;
    kept.result.structure = StructureReport();
  };
  // The kept answer back, the trial's failure said; Newton settles it
  // there (at once: it is the kept solution, and the routines answer alike
  // at alike inputs, a local form's set fitted again at its values). Where
  // Newton did not, its verdict stands: a kept answer it cannot confirm is
  // no solution.
  auto back = [&](const std::string& why) {
    auto restore = [&] {
      const int iterations = result.iterations;
      StructureReport structure = std::move(result.structure);
      result = kept.result;
      result.structure = std::move(structure);
      result.iterations = iterations;
      state.x = kept.x;
      state.dirty = true;
      state.Flush();
    };
    const std::vector<std::string> elements = trialElements;
    if (trial == Trial::kOtherRoot)
      for (const std::string& e : elements) {
        otherRoots[e].why = why.compare(0, trialText.size(), trialText) == 0
                                ? why.substr(std::min(why.size(), trialText.size() + 2))
                                : why;
        rootMissed.insert(e);
        if (rootAhead.erase(e) != 0)
          for (const Trial t : {Trial::kReplacing, Trial::kOneLiquid, Trial::kPtState})
            tried.erase({t, e});
      }
    trialStart.clear();
    restore();
    detail::RefitParameterSets(system, elements);
    solveAgain();
    say(why + (result.converged ? "; the first answer is kept"
                                : "; the first answer, put back, does not settle again (" +
                                      FirstLine(result.message) + ")"));
    trial = Trial::kNone;
  };
  auto start = [&](Trial kind, std::vector<std::string> elements, const std::string& text) {
    for (const std::string& e : elements) tried.insert({kind, e});
    trial = kind;
    trialElements = std::move(elements);
    trialText = text;
  };
  // A trial from an answer that is no state of its element's PT form,
  // toward the state that is, which Newton does not reach (`why`): the
  // first answer is not kept, and the solve ends saying so and what to
  // write.
  auto noPtState = [&](const std::string& why) {
    const auto m = ptMoved.find(trialElements.front());
    if (m == ptMoved.end()) return false;
    const std::string& e = m->first;
    const detail::FreeWaterState& tp = m->second;
    const std::string cond = tp.byT ? "T" : "P";
    const std::string unit = tp.byT ? " C" : " bar";
    const MemberPath cut = CutPath(e);
    const std::string at = cut.owner.empty() ? e : cut.owner;
    result.converged = false;
    result.message = "the answer found at " + cond + " " + Short(tp.from) + unit +
                     " is no state of " + e + "'s PT form, whose " + PtFormThere(tp) +
                     ", and Newton from that form's state at " + AskedOf(tp) + " (" + cond + " " +
                     Short(tp.at) + unit + ") " + why;
    result.hint = "fix " + at + "." + cond + " in place of " + tp.what + ": " + e +
                  "'s PT form gives its phases at each " + cond + ", its state at " + AskedOf(tp) +
                  " lying at " + cond + " " + Short(tp.at) + unit;
    trial = Trial::kNone;
    return true;
  };
  // Newton from a trial's elements as placed.
  auto solveTrial = [&] {
    trialStart = state.x;
    solveAgain();
  };
  // A trial moves its elements' holders' properties (a stream's H or
  // VFR), which other elements read through a connection or a signal
  // block, from the answer those elements stood at: where Newton fails
  // from there, those elements start again from the trial's ones (their
  // placed start kept), as after a restart that adds a phase, and Newton
  // runs once more. True where it converges; else `failed` holds the first
  // failure, and `beside` whether other elements were started so.
  auto startBeside = [&](SolveReport& failed, bool& beside) {
    failed = result;
    beside = false;
    if (trialStart.empty() || trialElements.empty()) return false;
    state.x = trialStart;
    trialStart.clear();
    state.dirty = true;
    state.Flush();
    if (!detail::InitialiseBeside(system, trialElements)) return false;
    beside = true;
    detail::StartWithinBounds(system);
    solveAgain();
    if (!result.converged) return false;
    say(trialText + ": Newton from there does not converge (" + FirstLine(failed.message) +
        "); the other elements started again from " + trialElements.front() +
        "'s trial state, which converges");
    return true;
  };
  auto among = [](const std::vector<std::string>& list, const std::string& e) {
    return std::find(list.begin(), list.end(), e) != list.end();
  };
  // An element at a fixed T and P: moved into the free water's place it
  // takes its own split beside free water there, a state of its equations.
  auto atFixedState = [&](const std::string& e) {
    return FixedCondition(problem, e, "T") && FixedCondition(problem, e, "P");
  };
  // Several states of an element's PT form may meet the value given, each
  // unstable against a liquid that would take its liquid's place: the one
  // the procedure basis takes (stable against every liquid, else the least
  // deep; jump.cpp) stands, on every basis. Each of `owners` whose answer
  // is unstable only so and whose PT form meets that value elsewhere
  // nearer to stable is placed there (said in a line); the elements placed.
  // `ahead`: the search comes before the element's trial with a liquid in
  // its liquid's place; an element it does not move is searched again
  // from the answer that trial leaves, where it holds.
  auto placeOtherRoots = [&](const std::vector<detail::Instability>& unstable,
                             const std::vector<std::string>& owners, bool ahead) {
    std::vector<std::string> moved;
    for (const std::string& e : owners) {
      const auto u =
          std::find_if(unstable.begin(), unstable.end(),
                       [&](const detail::Instability& v) { return v.element == e && v.replaces; });
      if (u == unstable.end() || tried.count({Trial::kOtherRoot, e}) != 0) continue;
      const detail::RootChoice root = SteadiestRootOf(problem, system, e, u->distance);
      tried.insert({Trial::kOtherRoot, e});
      if (ahead && !root.moved) searchAgain.insert(e);
      if (!root.moved) continue;
      const std::string unit = root.enthalpy ? " GJ/kmol" : "";
      say(u->Text() + "; its PT form meets " + root.what + " " + Short(root.target) + unit +
          " at T " + Short(root.at) + " C too, " +
          (root.depth < 0.0 ? "where a liquid that would take its liquid's place lies less "
                              "deep (tangent-plane distance " +
                                  Short(root.depth) + ")"
                            : std::string("stable against every liquid")) +
          "; started again there");
      if (root.freeWaterForm)
        detail::PlaceFreeWater(system, e, root.freeWater);
      else
        detail::PlaceOneLiquid(system, e, root.oneLiquid);
      rootDepth[e] = u->distance;
      otherRoots[e] = {root, u->Text(), std::string()};
      if (ahead) rootAhead.insert(e);
      tried.insert({Trial::kReplacing, e});
      tried.insert({Trial::kOneLiquid, e});
      tried.insert({Trial::kPtState, e});
      moved.push_back(e);
    }
    return moved;
  };
  // Every trial is made once, but a relabel that held may be needed again
  // after later rounds: the rounds are bounded all the same.
  int restarts = 0;
  auto rounds = [&] {
    for (int round = 0;; ++round) {
      if (round == kMostRounds) {
        if (kept.held && (trial != Trial::kNone || !result.converged))
          back(trialText + ": still moving after " + Plural(round, "round"));
        return;
      }
      if (!result.converged) {
        // The iteration limit ends the solve wherever it comes, but a trial
        // from a kept answer that runs into it is a trial that did not
        // converge: the kept answer stands, as it would had Newton stalled
        // (a trial never makes the verdict worse).
        if (result.limited && (trial == Trial::kNone || !kept.held)) return;
        if (result.limited) {
          if (trial == Trial::kPtState && noPtState("meets the iteration limit first")) return;
          back(trialText + ": the iteration limit came first");
          continue;
        }
        if (trial == Trial::kNone || !kept.held) return;
        SolveReport failed;
        bool beside = false;
        if (startBeside(failed, beside)) continue;
        if (trial == Trial::kPtState &&
            noPtState("does not converge (" + FirstLine(failed.message) + ")"))
          return;
        // The free water's place is the form's rule, not a choice: the first
        // answer stands only where the moved element alone may take the move
        // back. Moved to its own split beside free water it holds it; where
        // the elements beside, started again from it as a first solve starts
        // what reaches them, hold no state with it, no state keeps the rule:
        // the solve ends there, saying so.
        if (trial == Trial::kFreeWater && beside &&
            std::all_of(trialElements.begin(), trialElements.end(),
                        [&](const std::string& e) { return ownSplit.count(e) != 0; })) {
          result.converged = false;
          const std::string again = FirstLine(result.message);
          result.message = trialElements.front() +
                           ": its liquid 1 is water (at least 99 %), which its form holds as free "
                           "water; with it there Newton does not converge (" +
                           FirstLine(failed.message) +
                           "), nor with the elements beside started again from it (" + again + ")";
          return;
        }
        back(trialText + (result.limited ? std::string(": the iteration limit came first")
                                         : ": Newton from there does not converge (" +
                                               FirstLine(failed.message) + ")"));
        continue;
      }
      // Converged: what follows starts from this answer, not the trial's.
      trialStart.clear();
      std::vector<detail::NearerDrop> nearer;
      const std::vector<detail::Instability> unstable =
          detail::UnstableFlashes(system, {}, &nearer);
      std::vector<const detail::Instability*> adding;
      for (const detail::Instability& u : unstable)
        if (!u.replaces) adding.push_back(&u);
      if (!adding.empty()) {
        if (restarts >= options.stabilityRestarts) {
          if (trial != Trial::kNone && kept.held) {
            back(trialText + ": " + adding.front()->Text());
            continue;
          }
          result.converged = false;
          result.message = adding.front()->Text();
          return;
        }
        ++restarts;
        const std::vector<char> started = detail::RestartFlashes(system, adding);
        const auto unplaced = std::find(started.begin(), started.end(), 0);
        if (unplaced != started.end()) {
          const detail::Instability& u =
              *adding[static_cast<std::size_t>(unplaced - started.begin())];
          if (trial != Trial::kNone && kept.held) {
            back(trialText + ": " + u.Text() + ", which it cannot start with");
            continue;
          }
          result.converged = false;
          result.message = u.Text();
          return;
        }
        for (const detail::Instability* u : adding) say(u->Text() + "; started again with it");
        const detail::Instability& first = *adding.front();
        const std::vector<double> restarted = state.x;
        solveAgain();
        // The restarted elements move their holders' properties (a stream's
        // H), which other elements read through a connection or a signal
        // block, from the answer those elements stood at: where Newton fails
        // from there, those elements start again from the restarted ones, as
        // a first solve starts them from what reaches them (the restart's own
        // start kept), and Newton runs once more.
        if (!result.converged && !result.limited) {
          std::vector<std::string> elements;
          for (const detail::Instability* u : adding) elements.push_back(u->element);
          const SolveReport failed = result;
          state.x = restarted;
          state.dirty = true;
          state.Flush();
          if (detail::InitialiseBeside(system, elements)) {
            detail::StartWithinBounds(system);
            solveAgain();
            if (result.converged)
              say("Newton from " + first.element + "'s restart: " + FirstLine(failed.message) +
                  "; the other elements started again from its restart's state, which converges");
          }
        }
        if (!result.converged)
          result.message =
              "started " + first.element + " again with a " + first.phase + " of mostly " +
              first.mostly +
              (adding.size() > 1
                   ? " (and " + Plural(static_cast<int>(adding.size()) - 1, "other element") + ")"
                   : std::string()) +
              ": " + result.message;
        // A start the user or a flowsheet gave led to an answer unstable
        // against a phase, and Newton from that phase fails: the ordinary
        // start, as where Newton from the given start fails (fresh_start.cpp).
        if (!result.converged && !result.limited && !ordinary && trial == Trial::kNone) {
          ordinary = true;
          const std::string why = FirstLine(result.message);
          detail::Initialise(system, true);
          detail::StartWithinBounds(system);
          restarts = 0;
          limits.maxIterations = detail::OrdinaryLimit(options, result.iterations);
          solveAgain();
          if (result.converged) {
            say(why + "; solved again from the ordinary start");
          } else {
            say(why + ", nor did the ordinary start (" + FirstLine(result.message) + ")");
            result.message = why;
          }
        }
        continue;
      }
      restarts = 0;
      // Stable against every phase its elements can add: what the trial
      // was for must hold too.
      if (trial == Trial::kReplacing) {
        const auto still =
            std::find_if(unstable.begin(), unstable.end(), [&](const detail::Instability& u) {
              if (!among(trialElements, u.element)) return false;
              // With T (or P) free the trial's answer lies at another T than
              // the first: the one nearer to stable stands, a liquid that
              // would take its place in turn less deep than the one the
              // trial started with.
              const auto d = depth.find(u.element);
              const bool moved = detail::ConditionMoved(system, u.element, kept.x);
              if (moved) return d == depth.end() || !(u.distance > d->second);
              // At the first's T and P each answer is unstable against the
              // other's liquid: a free-water form's PT routine gives the
              // one its first start, the feed without its water, settles
              // to (each answer holds a liquid 1, which is stable against
              // the free water, the one liquid it can add): the trial's
              // stands where it is that split.
              return detail::FreeWaterSplitHolds(system, u.element) != 1;
            });
        if (still != unstable.end()) {
          back("with that liquid in its place, " + still->Text() +
               ": the liquids would stand side by side, which " + still->element + " cannot hold");
          continue;
        }
        for (const detail::Instability& u : unstable)
          if (among(trialElements, u.element))
            say("with that liquid in its place, " + u.Text() +
                (detail::ConditionMoved(system, u.element, kept.x)
                     ? ", a liquid that could only take its place again, less deep than the first: "
                       "this answer stands"
                     : ", as the first is against its liquid: this answer, the split its PT form "
                       "settles from the feed without its water, stands"));
      } else if (trial == Trial::kNearestDrop) {
        const auto still = std::find_if(
            nearer.begin(), nearer.end(),
            [&](const detail::NearerDrop& d) { return among(trialElements, d.element); });
        if (still != nearer.end()) {
          back(trialText + ": Newton takes " + still->element +
               " back to a drop farther from forming");
          continue;
        }
      } else if (trial == Trial::kPtState) {
        // The restart's answer stands only where it is the PT form's state.
        const auto still =
            std::find_if(trialElements.begin(), trialElements.end(), [&](const std::string& e) {
              const detail::FreeWaterState tp = FreeWaterOf(problem, system, e);
              return tp.searched && !tp.holds;
            });
        if (still != trialElements.end()) {
          if (noPtState("leaves it at another state that form does not give")) return;
          back(trialText + ": Newton leaves " + *still + " at a state its PT form does not give");
          continue;
        }
      } else if (trial == Trial::kOtherRoot) {
        // The other root's answer stands only where it is nearer to stable
        // than the first (Newton settles the PT form's state placed there,
        // or near it where the relations are smoothed).
        const auto still =
            std::find_if(trialElements.begin(), trialElements.end(), [&](const std::string& e) {
              const auto d = rootDepth.find(e);
              return std::any_of(
                  unstable.begin(), unstable.end(), [&](const detail::Instability& u) {
                    return u.element == e && (d == rootDepth.end() || !(u.distance > d->second));
                  });
            });
        if (still != trialElements.end()) {
          back(trialText + ": Newton leaves " + *still +
               " no nearer to stable than at the first answer");
          continue;
        }
      } else if (trial == Trial::kRelabel || trial == Trial::kFreeWater) {
        const std::vector<std::string> wrong = trial == Trial::kRelabel
                                                   ? detail::MislabelledLiquids(system)
                                                   : detail::WaterRichLiquids(system);
        const auto still = std::find_if(trialElements.begin(), trialElements.end(),
                                        [&](const std::string& e) { return among(wrong, e); });
        if (still != trialElements.end()) {
          back(trialText + ": Newton takes " + *still + " back");
          continue;
        }
      }
      // A relabel that held may be made again where a later round swaps
      // the liquids back.
      if (trial == Trial::kRelabel)
        for (const std::string& e : trialElements) tried.erase({Trial::kRelabel, e});
      if (trial == Trial::kReplacing)
        for (const std::string& e : trialElements)
          if (searchAgain.erase(e) != 0) tried.erase({Trial::kOtherRoot, e});
      if (trial == Trial::kOtherRoot)
        for (const std::string& e : trialElements) rootAhead.erase(e);
      // A trial moves the elements beside its own too (started again from
      // its restart's state, or following what they read): where one of
      // them now stands at another T, unstable against a liquid that would
      // take its liquid's place, its PT form's states are searched again
      // from there.
      if (trial != Trial::kNone && kept.held)
        for (const detail::Instability& u : unstable)
          if (u.replaces && !among(trialElements, u.element) &&
              detail::ConditionMoved(system, u.element, kept.x))
            tried.erase({Trial::kOtherRoot, u.element});
      trial = Trial::kNone;
      keep();
      // A one-liquid element whose vapour fraction is fixed (or enthalpy
      // given) with T free, which a second liquid would join where no liquid
      // in its liquid's place gave an answer: its state is the TP flash's at
      // that fraction (jump.cpp), and the answer kept stands only where it is
      // that state. Where it is not, the element starts again at it; where
      // the fraction lies in the TP flash's jump, no state of one liquid has
      // it.
      bool movedToTp = false;
      for (const detail::Instability& u : unstable) {
        if (!u.replaces || tried.count({Trial::kOneLiquid, u.element}) != 0 ||
            tried.count({Trial::kReplacing, u.element}) == 0)
          continue;
        const detail::OneLiquidState tp = OneLiquidOf(problem, system, u.element);
        if (!tp.searched) continue;
        tried.insert({Trial::kOneLiquid, u.element});
        // By pressure (T given, P free) the fraction's state is the least
        // deep of its roots, as the TV routine takes it, which need not be
        // the TP flash's at its P; but where the TP flash's fraction jumps
        // past the value asked, as the TV routine finds it, none stands.
        if (tp.holds || (tp.byPressure && !tp.jump)) continue;
        const std::string unit = tp.byPressure ? " bar" : " C";
        if (tp.jump) {
          result.converged = false;
          result.message = "the answer found at " + Short(tp.from) + unit +
                           " is no state of the TP flash (" + u.Text() + ")";
          result.hint = JumpLine(problem, u.element, tp);
          return;
        }
        say(u.Text() + ", and the TP flash's state at its " +
            (tp.enthalpy ? "enthalpy" : "vapour fraction") + " lies at " + Short(tp.at) + unit +
            "; started again there");
        detail::PlaceOneLiquid(system, u.element, tp);
        movedToTp = true;
      }
      if (movedToTp) {
        solveAgain();
        if (!result.converged)
          result.message = "started again at the TP flash's state: " + result.message;
        continue;
      }
      // The user's start led to a liquid that would take a present liquid's
      // place, or to a liquid 1 of free water's kind: the ordinary start's
      // answer first.
      std::vector<const detail::Instability*> replacing;
      for (const detail::Instability& u : unstable)
        if (tried.count({Trial::kReplacing, u.element}) == 0) replacing.push_back(&u);
      std::vector<std::string> rich;
      for (const std::string& e : detail::WaterRichLiquids(system))
        if (tried.count({Trial::kFreeWater, e}) == 0) rich.push_back(e);
      // Without restarts no trial is made: such a liquid is refused.
      if (!replacing.empty() && options.stabilityRestarts <= 0) {
        result.converged = false;
        result.message = replacing.front()->Text();
        return;
      }
      if ((!replacing.empty() || !rich.empty()) && !ordinary) {
        ordinary = true;
        start(Trial::kOrdinary, {}, "solved again from the ordinary start");
        say((replacing.empty() ? rich.front() + ": its liquid 1 is water (at least 99 %), which "
                                                "the form holds as free water"
                               : replacing.front()->Text() + ", a liquid " +
                                     replacing.front()->element + " cannot hold beside its own") +
            "; solved again from the ordinary start");
        detail::Initialise(system, true);
        detail::StartWithinBounds(system);
        limits.maxIterations = detail::OrdinaryLimit(options, result.iterations);
        solveAgain();
        continue;
      }
      // The state the procedure basis takes first: a trial with a liquid in
      // its liquid's place, made beside other elements' (whose restarts move
      // what it reads) may take every iteration left, or fail for theirs.
      if (!replacing.empty()) {
        std::vector<std::string> owners;
        for (const detail::Instability* u : replacing) owners.push_back(u->element);
        const std::vector<std::string> moved = placeOtherRoots(unstable, owners, true);
        if (!moved.empty()) {
          start(Trial::kOtherRoot, moved, "started again at another state of its PT form");
          solveTrial();
          continue;
        }
      }
      if (!replacing.empty()) {
        const std::vector<char> started = detail::RestartFlashes(system, replacing);
        std::vector<std::string> elements;
        const detail::Instability* first = nullptr;
        for (std::size_t k = 0; k < replacing.size(); ++k) {
          const detail::Instability& u = *replacing[k];
          tried.insert({Trial::kReplacing, u.element});
          if (!started[k]) {
            say(u.element +
                " cannot start with that liquid in its place; the first answer is kept");
            continue;
          }
          say(u.Text() + "; started again with it");
          depth[u.element] = u.distance;
          elements.push_back(u.element);
          if (first == nullptr) first = &u;
        }
        if (elements.empty()) continue;
        start(Trial::kReplacing, elements,
              "started " + first->element + " again with a " + first->phase + " of mostly " +
                  first->mostly + " in its liquid's place");
        solveTrial();
        continue;
      }
      // A liquid of the free water's own kind stands in the free water's
      // place. Where the element's routine gives its phases (a procedure
      // basis) the move cannot change its answer, which Newton takes back
      // to: no move is tried, and a line says why the liquid stands.
      for (auto e = rich.begin(); e != rich.end();) {
        if (!detail::RoutineGivesPhases(system, *e)) {
          ++e;
          continue;
        }
        tried.insert({Trial::kFreeWater, *e});
        say(*e +
            ": its liquid 1 is water (at least 99 %), the answer of its FLASHBASIS's routine, "
            "which places the free water itself; it stands");
        e = rich.erase(e);
      }
      if (!rich.empty()) {
        // At a fixed T and P the move settles the element's own split beside
        // free water, which may leave the free water absent (the vapour takes
        // the liquid in): the line says so, not that the liquid became it.
        // With T (or P) free and the vapour fraction or enthalpy given, its
        // own split is its PT form's state at that value, where that state
        // holds no liquid 1 of the free water's kind; else the liquid moves
        // at its amount and Newton settles the element from there.
        std::set<std::string> fixedState;
        std::map<std::string, detail::FreeWaterState> formState;
        for (const std::string& e : rich) {
          if (atFixedState(e)) {
            fixedState.insert(e);
            say(e +
                ": its liquid 1 is water (at least 99 %), the free water's: split again "
                "beside free water at its T and P");
            continue;
          }
          const detail::FreeWaterState tp = FreeWaterOf(problem, system, e, false);
          if (tp.elsewhere && !tp.waterLiquid) {
            formState[e] = tp;
            say(e +
                ": its liquid 1 is water (at least 99 %), the free water's: split again "
                "beside free water at " +
                AskedOf(tp) + " (" + (tp.byT ? "T " : "P ") + Short(tp.at) +
                (tp.byT ? " C" : " bar") + ")");
            continue;
          }
          say(e + ": its liquid 1 is water (at least 99 %), moved into the free water's place");
        }
        start(Trial::kFreeWater, rich, "with its liquid 1 as free water");
        std::vector<std::string> moving;
        for (const std::string& e : rich)
          if (formState.count(e) == 0) moving.push_back(e);
        detail::MoveToFreeWater(system, moving, fixedState);
        for (const auto& [e, tp] : formState) detail::PlaceFreeWater(system, e, tp);
        ownSplit = fixedState;
        for (const auto& entry : formState) ownSplit.insert(entry.first);
        solveTrial();
        continue;
      }
      // A vapour alone carries as its absent liquid the drop nearest to
      // forming (its VFR beyond 1 read from it): where it carries another,
      // its absent liquid takes the nearest, and Newton settles there.
      std::vector<detail::NearerDrop> drops;
      for (const detail::NearerDrop& d : nearer)
        if (tried.count({Trial::kNearestDrop, d.element}) == 0) drops.push_back(d);
      if (!drops.empty()) {
        std::vector<std::string> elements;
        for (const detail::NearerDrop& d : drops) {
          say(d.Text() + "; started again with it");
          elements.push_back(d.element);
        }
        start(Trial::kNearestDrop, elements,
              "started " + drops.front().element + " again with its drop nearest to forming");
        detail::CarryNearerDrops(system, drops);
        solveTrial();
        continue;
      }
      // The liquids' labels follow the element's rule, whatever the start
      // gave them; Newton settles the relabelled state (the same phases, so
      // at once).
      std::vector<std::string> wrong;
      for (const std::string& e : detail::MislabelledLiquids(system))
        if (tried.count({Trial::kRelabel, e}) == 0) wrong.push_back(e);
      if (wrong.empty()) {
        // A free-water element whose vapour fraction is fixed with T (or P)
        // free, its answer unstable only against a liquid that would take a
        // present liquid's place: it stands only where it is the state its
        // PT form gives at that T and P (jump.cpp), which a user fixing them
        // gets.
        // Where it is not, the element starts again where the PT form's
        // vapour fraction is the one asked; where that fraction jumps past
        // it, no state has it. One split an element, once a solve.
        InitialiseStep step(system);
        step.AttachLayout();
        std::vector<std::string> owners;
        for (const auto& entry : step.elements()) owners.push_back(entry.first);
        std::vector<std::string> moved;
        for (const std::string& e : owners) {
          // Where stability decides the answer, it stands: the check is for
          // answers unstable only against a liquid that would take a present
          // liquid's place, as each of several such states may be.
          const bool replaceable = std::any_of(
              unstable.begin(), unstable.end(),
              [&](const detail::Instability& u) { return u.element == e && u.replaces; });
          if (!replaceable || tried.count({Trial::kPtState, e}) != 0) continue;
          const detail::FreeWaterState tp = FreeWaterOf(problem, system, e);
          if (!tp.searched) continue;
          tried.insert({Trial::kPtState, e});
          if (tp.holds) continue;
          const std::string cond = tp.byT ? "T" : "P";
          const std::string unit = tp.byT ? " C" : " bar";
          if (tp.jump) {
            result.converged = false;
            result.message = "the answer found at " + cond + " " + Short(tp.from) + unit +
                             " is no state of " + e + "'s PT form, whose " + PtFormThere(tp);
            result.hint = FreeWaterJumpLine(problem, e, tp);
            return;
          }
          say(e + ": its answer at " + cond + " " + Short(tp.from) + unit +
              " is no state of its PT form, whose " + PtFormThere(tp) +
              "; the PT form's state at " + AskedOf(tp) + " lies at " + cond + " " + Short(tp.at) +
              unit + "; started again there");
          detail::PlaceFreeWater(system, e, tp);
          ptMoved[e] = tp;
          // The PT form's state decides between the liquids that would take
          // one another's place: no such trial from it.
          tried.insert({Trial::kReplacing, e});
          moved.push_back(e);
        }
        if (moved.empty()) {
          // Several states of the PT form may meet the value given, each
          // unstable against a liquid that would take its liquid's place:
          // the one the procedure basis takes (stable against every liquid,
          // else the least deep) stands, on every basis.
          moved = placeOtherRoots(unstable, owners, false);
          if (moved.empty()) return;
          start(Trial::kOtherRoot, moved, "started again at another state of its PT form");
          solveTrial();
          continue;
        }
        ordinary = true;
        start(Trial::kPtState, moved, "started again at the PT form's state");
        solveTrial();
        continue;
      }
      for (const std::string& e : wrong)
        say(e +
            ": its liquids relabelled by its LIQIDMETHOD (liquid 2 the denser, or the "
            "richer in its key components)");
      start(Trial::kRelabel, wrong, "with its liquids relabelled");
      detail::RelabelLiquids(system, wrong);
      solveTrial();
    }
  };
  rounds();
  // An element whose start at another state of its PT form Newton did not
  // settle, its answer still no nearer to stable than the first: that
  // state, not this answer, is the one every basis takes (the procedure
  // basis's routine settles it), so this answer is no solution, whatever
  // stopped the trial (the iteration limit too).
  if (!result.converged || rootMissed.empty()) return;
  const std::vector<detail::Instability> unstable = detail::UnstableFlashes(system, {}, nullptr);
  for (const std::string& e : rootMissed) {
    const auto u =
        std::find_if(unstable.begin(), unstable.end(), [&](const detail::Instability& v) {
          return v.element == e && v.replaces && !(v.distance > rootDepth[e]);
        });
    if (u == unstable.end()) continue;
    const OtherRoot& other = otherRoots[e];
    const detail::RootChoice& root = other.root;
    const std::string unit = root.enthalpy ? " GJ/kmol" : "";
    const MemberPath cut = CutPath(e);
    const std::string at = cut.owner.empty() ? e : cut.owner;
    result.converged = false;
    result.message = u->Text() + "; its PT form meets " + root.what + " " + Short(root.target) +
                     unit + " at T " + Short(root.at) +
                     " C too, the state every basis takes; started again there: " + other.why;
    result.hint =
        "fix " + at + ".T in place of " + root.what + ": " + e +
        "'s PT form gives its phases at each T, its state at " + root.what + " " +
        Short(root.target) + unit + " nearest to stable lying at T " + Short(root.at) + " C" +
        (other.why.find("iteration limit") != std::string::npos ? "; or allow more iterations"
                                                                : std::string());
    return;
  }
}

}  // namespace

SolveReport Solve(Problem& problem, const SolveOptions& options) {
  SolveReport report;
  SteadyStateSystem system(problem);
  if (!system.Error().empty()) {
    report.message = "the problem did not build: " + system.Error();
    return report;
  }
  report.compiled = system.Compiled();
  report.structure = system.Structure();
  if (options.checked) options.checked(report.structure);
  if (!report.structure.ok()) {
    const std::string text = report.structure.Text();
    report.message = "the degrees-of-freedom check failed: " + text.substr(0, text.find('\n'));
    return report;
  }
  if (system.EquationCount() == 0) {
    report.nothingToSolve = true;
    report.message = "nothing to solve: the problem registers no equation";
    return report;
  }
  report.message = detail::CrossedBounds(system);
  if (!report.message.empty()) return report;
  detail::SystemAccess::Of(system).StartRoutineConstants();
  if (problem.StartsGiven()) {
    SystemState& state = detail::SystemAccess::Of(system);
    state.start.assign(state.x.begin(), state.x.begin() + system.UnknownCount());
  }
  if (options.initialise) {
    report.initialisation = detail::Initialise(system);
    if (options.initialised) options.initialised(report.initialisation);
  }
  detail::StartWithinBounds(system);
  // A converged answer is a solution only where every flash element's
  // phases are stable (SettleFlashes above).
  // A given start Newton fails from within its share of the iteration
  // limit: the ordinary start's, with the whole limit (fresh_start.cpp).
  const bool given = detail::StartGiven(system, options, report.compiled);
  SolveReport result = given ? detail::NewtonFromGiven(system, options, report)
                             : detail::Newton(system, options, report);
  SolveOptions limits = options;
  const bool afresh = given && detail::SolveAfresh(system, limits, result);
  if (afresh) report.initialisation.givenPhases = false;
  if (options.stabilityCheck) {
    SettleFlashes(problem, system, limits, result, afresh);
    if (result.converged) HoldTvRoutineToTpState(problem, system, result);
  }
  if (result.converged && !result.initialisation.refused.empty()) {
    result.converged = false;
    result.message = result.initialisation.refused;
    result.hint = result.initialisation.refusedHint;
  }
  if (!result.converged && result.hint.empty())
    result.hint = JumpAfterFailure(problem, system, result.message);
  if (!result.converged && result.hint.empty())
    result.hint = detail::VapourFractionFormHint(problem, system, result.initialisation);
  if (!result.converged && result.hint.empty())
    result.hint = detail::KValuesBelowBoundHint(problem, system, options.tolerance);
  if (result.converged) result.held = detail::HeldPastBounds(system, options.tolerance);
  return result;
}

}  // namespace zebexp
