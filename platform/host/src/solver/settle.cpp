// The rounds of the flash settling (settle.h): test, restart what can add
// a phase, keep or put back, try the next trial.

#include "solver/settle.h"

#include <algorithm>
#include <iterator>

#include "solver/form_lines.h"
#include "solver/initialise.h"
#include "solver/system_state.h"

namespace zebexp {

namespace detail {

namespace {

// At most so many rounds: every trial is made once, but a relabel that
// held may be needed again after later rounds.
constexpr int kMostRounds = 32;

// Newton did not converge: from a trial, the elements beside started again
// from it, else its kind's verdict, else the kept answer back. True where
// the rounds go on.
bool AfterFailure(Settling& s) {
  SolveReport& result = s.result;
  // The iteration limit ends the solve wherever it comes, but a trial from
  // a kept answer that runs into it is a trial that did not converge: the
  // kept answer stands, as it would had Newton stalled (a trial never makes
  // the verdict worse).
  if (s.underWay == nullptr || !s.kept.held) return false;
  if (result.limited) {
    if (s.underWay->EndsOnFailure(s, {result, false, true})) return false;
    s.Back(s.trialText + ": the iteration limit came first");
    return true;
  }
  SolveReport failed;
  bool beside = false;
  if (s.StartBeside(failed, beside)) return true;
  if (s.underWay->EndsOnFailure(s, {failed, beside, false})) return false;
  s.Back(s.trialText + (result.limited ? std::string(": the iteration limit came first")
                                       : ": Newton from there does not converge (" +
                                             FirstLine(failed.message) + ")"));
  return true;
}

// Where Newton from a restart fails: the elements beside started again
// from the restarted ones, as a first solve starts them from what reaches
// them (the restart's own start kept), and Newton once more.
void SolveBesideRestart(Settling& s, const std::vector<const Instability*>& adding,
                        const std::vector<double>& restarted) {
  std::vector<std::string> elements;
  for (const Instability* u : adding) elements.push_back(u->element);
  const SolveReport failed = s.result;
  s.state.x = restarted;
  s.state.dirty = true;
  s.state.Flush();
  if (!InitialiseBeside(s.system, elements)) return;
  StartWithinBounds(s.system);
  s.SolveAgain();
  if (s.result.converged)
    s.Say("Newton from " + adding.front()->element + "'s restart: " + FirstLine(failed.message) +
          "; the other elements started again from its restart's state, which converges");
}

// A start the user or a flowsheet gave led to an answer unstable against a
// phase, and Newton from that phase fails: the ordinary start, as where
// Newton from the given start fails (fresh_start.cpp).
void SolveFromOrdinaryStart(Settling& s) {
  s.ordinary = true;
  const std::string why = FirstLine(s.result.message);
  Initialise(s.system, true);
  StartWithinBounds(s.system);
  s.restarts = 0;
  s.limits.maxIterations = OrdinaryLimit(s.options, s.result.iterations);
  s.SolveAgain();
  if (s.result.converged) {
    s.Say(why + "; solved again from the ordinary start");
  } else {
    s.Say(why + ", nor did the ordinary start (" + FirstLine(s.result.message) + ")");
    s.result.message = why;
  }
}

// An answer unstable against a phase its elements can add (`adding`)
// never stands: each element started again with that phase, all at once,
// and Newton again; at most stabilityRestarts such rounds in a row, and a
// restart that does not converge ends the solve, naming the element and
// the phase. True where the rounds go on.
bool RestartAdding(Settling& s, const std::vector<const Instability*>& adding) {
  SolveReport& result = s.result;
  const bool fromTrial = s.underWay != nullptr && s.kept.held;
  if (s.restarts >= s.options.stabilityRestarts) {
    if (fromTrial) {
      s.Back(s.trialText + ": " + adding.front()->Text());
      return true;
    }
    s.End(adding.front()->Text());
    return false;
  }
  ++s.restarts;
  const std::vector<char> started = RestartFlashes(s.system, adding);
  const auto unplaced = std::find(started.begin(), started.end(), 0);
  if (unplaced != started.end()) {
    const Instability& u = *adding[static_cast<std::size_t>(unplaced - started.begin())];
    if (fromTrial) {
      s.Back(s.trialText + ": " + u.Text() + ", which it cannot start with");
      return true;
    }
    s.End(u.Text());
    return false;
  }
  for (const Instability* u : adding) s.Say(u->Text() + "; started again with it");
  const Instability& first = *adding.front();
  const std::vector<double> restarted = s.state.x;
  s.SolveAgain();
  // The restarted elements move their holders' properties (a stream's H),
  // which other elements read through a connection or a signal block.
  if (!result.converged && !result.limited) SolveBesideRestart(s, adding, restarted);
  if (!result.converged)
    result.message =
        "started " + first.element + " again with a " + first.phase + " of mostly " + first.mostly +
        (adding.size() > 1
             ? " (and " + Plural(static_cast<int>(adding.size()) - 1, "other element") + ")"
             : std::string()) +
        ": " + result.message;
  if (!result.converged && !result.limited && !s.Ordinary() && s.underWay == nullptr)
    SolveFromOrdinaryStart(s);
  return true;
}

// The trial's answer, converged and stable against every phase its
// elements can add, kept: its kind's records, and the elements beside its
// own that it moved searched again.
void KeepTrial(Settling& s, const Findings& found) {
  if (s.underWay != nullptr) {
    s.underWay->Kept(s);
    // A trial moves the elements beside its own too (started again from
    // its restart's state, or following what they read): where one of them
    // now stands at another T, unstable against a liquid that would take
    // its liquid's place, its PT form's states are searched again from
    // there.
    if (s.kept.held)
      for (const Instability& u : found.unstable)
        if (u.replaces && !Among(s.trialElements, u.element) &&
            ConditionMoved(s.system, u.element, s.kept.x))
          s.tried.erase({Trial::kOtherRoot, u.element});
  }
  s.underWay = nullptr;
  s.Keep();
}

}  // namespace

const std::vector<std::string>& Findings::Owners(SteadyStateSystem& system) const {
  if (!ownersRead_) {
    InitialiseStep step(system);
    step.AttachLayout();
    for (const auto& entry : step.elements()) owners_.push_back(entry.first);
    ownersRead_ = true;
  }
  return owners_;
}

std::vector<const Instability*> Findings::Replacing(
    const std::set<std::pair<Trial, std::string>>& tried) const {
  std::vector<const Instability*> replacing;
  for (const Instability& u : unstable)
    if (tried.count({Trial::kReplacing, u.element}) == 0) replacing.push_back(&u);
  return replacing;
}

Settling::Settling(Problem& p, SteadyStateSystem& sys, const SolveOptions& o, SolveReport& r,
                   bool afresh)
    : problem(p),
      system(sys),
      state(SystemAccess::Of(sys)),
      options(o),
      limits(o),
      result(r),
      ordinary(afresh),
      givenPhases_(r.initialisation.givenPhases) {}

bool Settling::Ordinary() {
  if (!ordinary && !startsLooked_) ordinary = !givenPhases_ && !GivenFlashStarts(system);
  startsLooked_ = true;
  return ordinary;
}

void Settling::Say(const std::string& line) const {
  if (options.restarted) options.restarted(line);
}

void Settling::SolveAgain() {
  SolveReport again;
  again.structure = std::move(result.structure);
  again.compiled = result.compiled;
  again.initialisation = std::move(result.initialisation);
  result = Newton(system, limits, again, result.iterations);
}

void Settling::SolveTrial() {
  trialStart = state.x;
  SolveAgain();
}

void Settling::Keep() {
  kept.held = true;
  kept.x = state.x;
  kept.result = result;
  kept.result.structure = StructureReport();
}

void Settling::Start(const TrialKind& kind, std::vector<std::string> elements,
                     const std::string& text) {
  for (const std::string& e : elements) tried.insert({kind.kind(), e});
  underWay = &kind;
  trialFrom = result.iterations;
  trialElements = std::move(elements);
  trialText = text;
}

void Settling::Back(const std::string& why) {
  if (underWay != nullptr) underWay->PutBack(*this, why);
  trialStart.clear();
  const int iterations = result.iterations;
  const int took = iterations - trialFrom;
  putBack += took;
  StructureReport structure = std::move(result.structure);
  result = kept.result;
  result.structure = std::move(structure);
  result.iterations = iterations;
  state.x = kept.x;
  state.dirty = true;
  state.Flush();
  RefitParameterSets(system, trialElements);
  SolveAgain();
  const std::string spent =
      took > 0 ? " (the trial took " + Plural(took, "iteration") + ")" : std::string();
  Say(why + (result.converged ? "; the first answer is kept" + spent
                              : "; the first answer, put back, does not settle again (" +
                                    FirstLine(result.message) + ")" + spent));
  underWay = nullptr;
}

bool Settling::StartBeside(SolveReport& failed, bool& beside) {
  failed = result;
  beside = false;
  if (trialStart.empty() || trialElements.empty()) return false;
  state.x = trialStart;
  trialStart.clear();
  state.dirty = true;
  state.Flush();
  if (!InitialiseBeside(system, trialElements)) return false;
  beside = true;
  StartWithinBounds(system);
  SolveAgain();
  if (!result.converged) return false;
  Say(trialText + ": Newton from there does not converge (" + FirstLine(failed.message) +
      "); the other elements started again from " + trialElements.front() +
      "'s trial state, which converges");
  return true;
}

bool Settling::NoneTakenBack(const std::vector<std::string>& wrong) {
  const auto still = std::find_if(trialElements.begin(), trialElements.end(),
                                  [&](const std::string& e) { return Among(wrong, e); });
  if (still == trialElements.end()) return true;
  Back(trialText + ": Newton takes " + *still + " back");
  return false;
}

void Settling::End(const std::string& message) {
  result.converged = false;
  result.message = message;
  ended = true;
}

void Settling::End(const std::string& message, const std::string& hint) {
  End(message);
  result.hint = hint;
}

bool Settling::AtFixedState(const std::string& element) const {
  return FixedCondition(problem, element, "T") && FixedCondition(problem, element, "P");
}

void SettleFlashes(Problem& problem, SteadyStateSystem& system, const SolveOptions& options,
                   SolveReport& result, bool afresh) {
  // The kinds in the order a round tries them.
  const TrialKind* const kinds[] = {&kOneLiquidTrial, &kOrdinaryTrial,  &kOtherRootFirst,
                                    &kReplacingTrial, &kFreeWaterTrial, &kNearestDropTrial,
                                    &kRelabelTrial,   &kPtStateTrial,   &kOtherRootLast};
  Settling s(problem, system, options, result, afresh);
  for (int round = 0; !s.ended; ++round) {
    if (round == kMostRounds) {
      if (s.kept.held && (s.underWay != nullptr || !result.converged))
        s.Back(s.trialText + ": still moving after " + Plural(round, "round"));
      break;
    }
    if (!result.converged) {
      if (!AfterFailure(s)) break;
      continue;
    }
    // Converged: test every element. What follows starts from this answer,
    // not the trial's.
    s.trialStart.clear();
    Findings found;
    found.unstable = UnstableFlashes(system, {}, &found.nearer);
    std::vector<const Instability*> adding;
    for (const Instability& u : found.unstable)
      if (!u.replaces) adding.push_back(&u);
    if (!adding.empty()) {
      if (!RestartAdding(s, adding)) break;
      continue;
    }
    s.restarts = 0;
    // Stable against every phase its elements can add: what the trial was
    // for must hold too, else the kept answer is back.
    if (s.underWay != nullptr && !s.underWay->Holds(s, found)) continue;
    KeepTrial(s, found);
    // Without restarts no trial is made: a liquid that would take a
    // present liquid's place is refused.
    const std::vector<const Instability*> replacing = found.Replacing(s.tried);
    if (!replacing.empty() && options.stabilityRestarts <= 0) {
      s.End(replacing.front()->Text());
      break;
    }
    // The next trial, the first kind that has one.
    const auto next = std::find_if(std::begin(kinds), std::end(kinds), [&](const TrialKind* k) {
      return !s.ended && k->Place(s, found);
    });
    if (next == std::end(kinds)) break;
  }
  if (result.converged) OtherRootUnsettled(s);
  // Every Newton run counted against the limit; a converged verdict
  // counts the iterations that reached its answer, not a trial's put back.
  // (A failed solve's last iterate keeps the number its progress gave it.)
  if (result.converged) result.iterations -= s.putBack;
}

}  // namespace detail

}  // namespace zebexp
