// The solver's steps over a system's state: the initialisation step,
// Newton's method and the parts of its iteration.
#pragma once

#include <limits>
#include <set>
#include <string>
#include <vector>

#include "solver/system_state.h"
#include "sparse_lu.h"
#include "zebexp/solver.h"

namespace zebexp {

namespace detail {
// The initialisation step: the generic start (initialise.cpp) around the
// flash elements' starts (flash_start.cpp).
// `ordinary`: the start a solve without the user's start values makes,
// whatever the user gave (the start every basis shares).
InitialiseReport Initialise(SteadyStateSystem& system, bool ordinary = false);
// The initialisation step around elements restarted (RestartFlashes): the
// elements and every unknown of their holders stand as they are, known,
// and the rest of the system starts from them as a first solve would
// (the elements that read what their holders give, a stream's H through a
// connection or a signal block, split at it anew). False where the
// elements' holders hold every flash element (nothing else to start).
bool InitialiseBeside(SteadyStateSystem& system, const std::vector<std::string>& elements);
// Whether the solve starts from a start given: the user's values of some
// flash element's or its holder's unknowns, or a kept system's last answer
// (`compiled` false) where the initialisation step is left out.
bool StartGiven(SteadyStateSystem& system, const SolveOptions& options, bool compiled);
// The iteration limit shared between the starts: Newton from a start given
// has half of options.maxIterations (NewtonFromGiven, its verdict saying
// so where that ends it); the ordinary start taken after it has the rest,
// at least the other half: the limit bounds the whole solve, counted on
// from the iteration the ordinary start begins at (`spent`).
SolveReport NewtonFromGiven(SteadyStateSystem& system, const SolveOptions& options,
                            SolveReport& report);
int OrdinaryLimit(const SolveOptions& options, int spent);
// Where Newton from a start given did not converge: the ordinary start
// (Initialise's), Newton again with `limits` raised to its OrdinaryLimit,
// and one line through limits.restarted. The answer replaces `result`
// where it converges (true); else the first answer and verdict stand
// (fresh_start.cpp).
bool SolveAfresh(SteadyStateSystem& system, SolveOptions& limits, SolveReport& result);
// The flash elements whose phases stand at one composition (a start of
// every phase at the feed), named with what to write: what makes the
// Jacobian singular there; empty where none does. What put them there is
// told: the user's start values of their members, the initialisation
// step left out (`initialised` false), or what kept the ordinary start
// from splitting them. `elements` takes their paths (fresh_start.cpp).
std::string AlikePhases(SteadyStateSystem& system, bool initialised, bool ordinary,
                        std::vector<std::string>& elements);

// Newton's method over the system's own state; `report` (what the solution
// found before Newton) moves into the result. `spent`: the solve's
// iterations before this run, which count on from there against
// options.maxIterations (the result's iterations are the solve's).
SolveReport Newton(SteadyStateSystem& system, const SolveOptions& options, SolveReport& report,
                   int spent = 0);

// A flash element's answer that a trial phase would lower in Gibbs
// energy (stability.cpp): the element, the phase ("liquid" or "vapour"),
// its largest member, the tangent-plane distance, and where the restart
// puts the trial (the composition member, "X1") and its composition.
struct Instability {
  std::string element, phase, mostly, slot;
  double distance = 0.0;
  std::vector<double> trial;
  // The trial takes the place of a present phase (beside free water the
  // element holds one liquid of its own): the element has no place to add
  // it, and the answer is stable against every phase it can add.
  bool replaces = false;
  // The trial's place holds a liquid at the other liquid's composition
  // (the two one liquid): that liquid's amount joins the other's, and the
  // trial is added beside it.
  bool merges = false;
  // "S.PFLASH3(1) is not a stable phase state: a liquid of mostly WATER
  // would form (tangent-plane distance -0.058)".
  std::string Text() const;
};
// The stability check of the flash elements at the current values, each
// element tested against the fugacities of its phases: every unstable one
// but those in `skip`, each with its lowest trial
// (one it can add before one that replaces a phase), in the elements'
// order.
// A one-liquid element's vapour alone whose absent liquid carries a drop
// other than the one nearest to forming: of the trial liquids the check
// walks to (stationary points of the tangent-plane distance, tm = 1 - sum
// W), one whose distance lies below the carried drop's (1 - sum x). The
// drop (W, unnormalised) and both distances.
struct NearerDrop {
  std::string element, mostly;
  double distance = 0.0, carried = 0.0;
  std::vector<double> drop;
  // "S.PFLASH2(1) carries a drop farther from forming than a liquid of
  // mostly WATER (tangent-plane distance 0.0014 against 0.514)".
  std::string Text() const;
};
// `nearer`, where given, takes each element whose vapour alone carries a
// drop other than the nearest (found from the same trials).
std::vector<Instability> UnstableFlashes(SteadyStateSystem& system,
                                         const std::set<std::string>& skip,
                                         std::vector<NearerDrop>* nearer = nullptr);
// Each element started again with its trial phase present: in a present
// liquid's place its composition and that liquid's amount, else its
// composition and a small fraction, the others' fractions from the answer;
// the elements' other unknowns following. Per element, whether it has
// such a phase (was started) (restart.cpp).
std::vector<char> RestartFlashes(SteadyStateSystem& system,
                                 const std::vector<const Instability*>& unstable);
// Each element's absent liquid started at its nearer drop (its fractions
// the drop's, its factor what they lack of 1), the element's other
// unknowns following (restart.cpp).
void CarryNearerDrops(SteadyStateSystem& system, const std::vector<NearerDrop>& drops);
// A one-liquid element's state at its fixed vapour fraction (or enthalpy)
// with T free
// (jump.cpp): the two-phase TP flash's state that has that fraction,
// read through the element's relations. `holds` where the answer at the
// current values is that state; `elsewhere` where it lies at another T
// (`at`, its phases `vf`, `x`, `y`); `jump` where the TP flash's vapour
// fraction jumps past the one asked at T `at`, from `below` to `above`
// (no state of one liquid has it). None of them where the element is no
// such form or the search failed (`searched` false).
struct OneLiquidState {
  bool searched = false, holds = false, elsewhere = false, jump = false, enthalpy = false;
  bool byPressure = false;  // `from` and `at` are P (bar), T given, P free
  double target = 0.0, asked = 0.0, from = 0.0, at = 0.0, vf = 0.0, below = 0.0, above = 0.0;
  double here = 0.0;  // the TP flash's vapour fraction at the answer's T
  // With `jump`: the value asked lies at one end of it (within the
  // search's resolution), a state the TP flash holds at its edge.
  bool edge = false;
  std::vector<double> x, y;
  std::string what;  // the member given
};
// `asked` names the member the problem gives (fixed, or passed on by a
// connection; the element's or its holder's), its value the target: the
// vapour fraction, or with `enthalpy` its enthalpy. The element's T is
// free, its P given (the caller's reading of the problem); with
// `byPressure` its P free, its T given, and the vapour fraction asked.
OneLiquidState OneLiquidAt(SteadyStateSystem& system, const std::string& element,
                           const std::string& asked, bool enthalpy, bool byPressure = false);
// The TP flash's answer at the element's own T and P: `here` its vapour
// fraction, `holds` where the answer's is that one (`searched` false where
// the element is no one-liquid form).
OneLiquidState OneLiquidHere(SteadyStateSystem& system, const std::string& element);
// The element started again at that state (its T, phases and fractions),
// its other unknowns following.
void PlaceOneLiquid(SteadyStateSystem& system, const std::string& element,
                    const OneLiquidState& state);
// A free-water element whose vapour fraction is fixed (within 0 to 1),
// or with `enthalpy` its enthalpy, with T or P free (jump.cpp): the state
// of its PT form that has that value, the split of the feed at its K-values into the vapour, the
// organic liquid and free water (or the vapour and one liquid), the one
// its routine's TP flash keeps among its starts (SplitFreeWaterHere,
// zebexp/first_stable.h). `holds` where the answer at the current values
// is that state; `elsewhere` where it lies at another T (P) `at` (its
// phases `vf`, `lf1`, `lf2`, `x1`, `x2`, `y`); `jump` where the split's
// vapour fraction (enthalpy) jumps past the one asked at `at`, from
// `below` to `above`. None of them where the element is no such form or the search
// failed (`searched` false). `byT`: T is the free condition, else P.
// `answer`: the values as they stand are an answer (else the last iterate
// of a failed solve, which holds nothing: only a jump is looked for).
struct FreeWaterState {
  bool searched = false, holds = false, elsewhere = false, jump = false, byT = true;
  bool enthalpy = false;  // the value asked is the enthalpy, not the vapour fraction
  // Found `elsewhere`: its liquid 1 present and of the free water's kind
  // (at least kFreeWaterShare water), a state the form's rule does not keep.
  bool waterLiquid = false;
  double target = 0.0, from = 0.0, here = 0.0, at = 0.0, below = 0.0, above = 0.0;
  double vf = 0.0, lf1 = 0.0, lf2 = 0.0;
  std::vector<double> x1, x2, y;
  std::string what;  // the member given
};
FreeWaterState FreeWaterAt(SteadyStateSystem& system, const std::string& element,
                           const std::string& asked, bool byT, bool enthalpy = false,
                           bool answer = true);
// Whether a free-water element's answer is its PT form's split at its T
// and P as they stand (the split above, the one its routine's rule keeps,
// zebexp/first_stable.h): 1 where it is, 0 where it is not, -1
// where the element is no such form or the split fails.
int FreeWaterSplitHolds(SteadyStateSystem& system, const std::string& element);
// The element started again at that state (its T or P, phases and
// fractions), its other unknowns following.
void PlaceFreeWater(SteadyStateSystem& system, const std::string& element,
                    const FreeWaterState& state);
// An element of one liquid or beside free water whose vapour fraction
// (or, with `enthalpy`, its enthalpy) the problem gives (`asked`) with T
// free and P given, its answer unstable only against a liquid that would
// take its liquid's place (jump.cpp): its PT form (the one-liquid TP flash,
// or the split beside free water) may meet that value at other T too, each
// such state unstable against another liquid. Of the PT form's states
// over its two-phase range, the one the procedure basis takes (InitialiseStep::
// steadiestRoot): stable against every liquid, else the one whose liquid
// that would take its liquid's place is least deep. `moved` where that is
// another T than the answer's (`from`, its distance `answerDepth` as the
// stability check found it, kept in `here`), at `at` (its distance `depth`, 0 where stable) with
// its phases in `oneLiquid` or `freeWater` (`freeWaterForm`).
struct RootChoice {
  bool moved = false, freeWaterForm = false, enthalpy = false;
  double target = 0.0, from = 0.0, at = 0.0, here = 0.0, depth = 0.0;
  std::string what;  // the member given
  OneLiquidState oneLiquid;
  FreeWaterState freeWater;
};
RootChoice SteadiestRootAt(SteadyStateSystem& system, const std::string& element,
                           const std::string& asked, bool enthalpy, double answerDepth);
// The elements whose two liquids, both present, stand the wrong way round
// by the element's rule (LIQIDMETHOD: liquid 2 the denser, or the richer
// in the key components), but those whose own relation names their
// liquids (X2 = K X1 with K from the user's correlation, not a routine):
// that relation fixes which is which (liquid_labels.cpp).
std::vector<std::string> MislabelledLiquids(SteadyStateSystem& system);
// Those elements' liquids swapped, their members and the element's other
// unknowns following; Newton then settles the relabelled state.
void RelabelLiquids(SteadyStateSystem& system, const std::vector<std::string>& elements);
// Whether the user gave a start value of a flash element's member (its
// phases, factors, K-values): the first answer then came from the user's
// start, not the ordinary one (restart.cpp).
bool GivenFlashStarts(SteadyStateSystem& system);
// The elements of a free-water form (a liquid beside free water, with or
// without a vapour) whose liquid 1 holds at least kFreeWaterShare water
// while the free water is absent: by the form's rule that liquid is the
// free water (restart.cpp).
std::vector<std::string> WaterRichLiquids(SteadyStateSystem& system);
// Whether the element's routine gives its phases (a procedure basis's
// flash routine, from T and P or the values fixed for it): its answer, not
// the start, places the water (restart.cpp).
bool RoutineGivesPhases(SteadyStateSystem& system, const std::string& element);
// Those elements' liquid 1 moved into the free water's place: its water
// the free water, its other members left in liquid 1; the elements' other
// unknowns following. Those in `atFixedState` (T and P fixed) settle their
// own split beside the free water at them, the free water absent where
// pure water does not form there.
void MoveToFreeWater(SteadyStateSystem& system, const std::vector<std::string>& elements,
                     const std::set<std::string>& atFixedState);
// Those elements' fitted parameter sets (a local form's) anew at the
// values as they stand: a trial fits them elsewhere, and an answer put
// back takes its own again (restart.cpp).
void RefitParameterSets(SteadyStateSystem& system, const std::vector<std::string>& elements);
// Whether a flash element's T (or P) stands elsewhere than in `before`
// (the unknowns' values of another answer): its condition is free,
// another member (its enthalpy, its vapour fraction) fixed in its place,
// whether the element's own T and P or those it is tied to are the
// unknowns, and whatever start the user gave them (restart.cpp).
bool ConditionMoved(SteadyStateSystem& system, const std::string& element,
                    const std::vector<double>& before);

// The unknowns' bounds (bounds.cpp). How far v lies past the bounds b,
// relative to max(1, |bound|): 0 within them, NaN for NaN. A value past
// them by at most kRoundingPast is at its bound but for the rounding of
// the step's own arithmetic: a step that takes an unknown there is one
// that stops at the bound. The rounding a factorised Newton step carries
// may be far larger (hundreds or thousands of ulps where the Jacobian is
// ill-conditioned): it is measured where that matters (StepRounding).
double PastBound(const CompiledSystem::Bounds& b, double v);
constexpr double kRoundingPast = 64.0 * std::numeric_limits<double>::epsilon();
// The first unknown whose bounds cross,
// named with them and what to write instead; empty when none does.
std::string CrossedBounds(SteadyStateSystem& system);
// Every unknown brought within its bounds before Newton, so that a start
// outside them gives the verdict a start within them gives.
void StartWithinBounds(SteadyStateSystem& system);
// The rounding the Newton step dx from x carries, measured where the
// solve stalls (never on every iteration): the change one step of
// iterative refinement makes, `rounding` solving J rounding = -(r + J dx)
// with the factors held, which must be those of `derivatives` (the
// Jacobian at x, r the residuals there). Per unknown it is what the
// factorised solve left wrong in its component, so that dx + rounding is
// the step to the rounding of the refinement's own. False (rounding
// empty) when the solve fails.
bool StepRounding(const CompiledSystem& c, const std::vector<double>& derivatives,
                  const std::vector<double>& r, const std::vector<double>& dx,
                  std::vector<double>& rounding);
// Each unknown the step dx takes past a bound by more than 64 ulps but
// by no more than the rounding of its component (`rounding` measured,
// the step refined by it) stopped at that bound; true when any was: the
// line search may go on along that step, no bound holding those.
bool TrimRounding(const CompiledSystem& c, const std::vector<double>& x,
                  const std::vector<double>& rounding, std::vector<double>& dx);
// Of the unknowns at a bound that the Newton step dx from x, refined by
// its measured `rounding` (none: empty), takes past it by more than the
// rounding of its component (64 ulps at least), the one it takes
// furthest beyond that (relative to max(1, |bound|)), named with where
// the refined step takes it and the bound; empty when none: the bound is
// then not what stops the step.
std::string HeldAtBound(SteadyStateSystem& system, const std::vector<double>& x,
                        const std::vector<double>& dx, const std::vector<double>& rounding);
// The same for the Newton step at x from the residuals r and their
// derivatives (dx takes it), or the one dx holds when `stepReady` (the
// factors held then of `derivatives`), its rounding measured.
std::string HeldAtBound(SteadyStateSystem& system, const std::vector<double>& x,
                        const std::vector<double>& r, const std::vector<double>& derivatives,
                        bool stepReady, std::vector<double>& dx);
// Of a converged answer's unknowns, those at a bound within 1 of 0 but not
// 0 that the Newton step at the answer takes beyond that bound by more
// than `tolerance` of it (SolveReport::held); the factors are released.
std::vector<SolveReport::Held> HeldPastBounds(SteadyStateSystem& system, double tolerance);

// Where a solve with a procedure element fails in a form its basis cannot
// hold (T and P both fixed on ProcedurePV/ProcedureTV, VFR or H at a
// binary's three-phase temperature on Procedure, H outside the two-phase
// range on ProcedurePV/ProcedureTV), the line saying what to write in its
// place; "" where none (form_hint.cpp).
std::string VapourFractionFormHint(Problem& problem, SteadyStateSystem& system,
                                   const InitialiseReport& started);

// A ProcedurePH element whose T the problem fixes where its routine's T
// jumps past it, so that no enthalpy gives it (InitialiseReport::
// unreached): the line that ends the solve at its start, and what to
// write; false where the start found none (form_hint.cpp).
bool TemperatureUnreached(Problem& problem, const InitialiseReport& started, std::string& message,
                          std::string& hint);

// Where a solve with an element on an equation basis fails with its
// K-values held at their lower bound, the equations asking for less (a
// member all but absent from a phase, far below its boiling point), the
// line saying so and what holds such a state; "" where none (form_hint.cpp).
std::string KValuesBelowBoundHint(Problem& problem, SteadyStateSystem& system, double tolerance);

}  // namespace detail

// What a rank check found, told: the unknowns the equations leave free,
// one for each dependency (fixing them makes the Jacobian regular), the
// equations that hold them and, where a fixed variable leaves one free
// that another would set (kFixInstead), what to fix in its place.
//
// A dependency's unknown is one that moves in it alone, so that the
// unknowns named stay independent (its pivotless column always does): a
// member kFixInstead knows, else the one that moves most, relative to
// max(1, |x|), along its null vector.
struct FreeUnknowns {
  std::string names;                   // "S.PFLASH2(1).VFACTOR"
  std::vector<std::string> moving;     // the other unknowns that move with them
  std::vector<std::string> equations;  // that hold them, or the hint's
  std::string hint;                    // "fix S.VFR in place of S.VF: ..."
};
FreeUnknowns Tell(const Problem& problem, SteadyStateSystem& system, const std::vector<double>& x,
                  const std::vector<detail::SparseLU::Dependency>& dependencies);
// Whether the variable at `path` is fixed, itself or a variable matched
// with it; false for no variable.
bool FixedInProblem(const Problem& problem, const std::string& path);
// Whether the problem gives the variable at `path` its value: fixed, or
// taking it through a connection from another block. A group of matched
// variables is formed from the one that gives the value (a connection's
// source, `connect S1.H S2.H`: S1.H), its representative; the others take
// it (S2.H, and S3.H of a `connect S2.H S3.H` after). The source's own
// value is what its block's equations set, not given to it.
bool GivenInProblem(const Problem& problem, const std::string& path);

// The line search's test of a part of the step (line_search.cpp).
bool Contracts(const detail::SparseLU& lu, const std::vector<double>& x,
               const std::vector<double>& dx, double alpha, const std::vector<double>& rt,
               std::vector<double>& bar);

// The point at the part alpha of the step dx from x, each value within
// its bounds; true when a bound held one (a value past its bound by no
// more than rounding is put at the bound and not counted held).
bool PlaceStep(const CompiledSystem& c, const std::vector<double>& x, const std::vector<double>& dx,
               double alpha, std::vector<double>& trial);
// What the line search found: the sum of squares at the start, the best
// reached and its part of the step, whether that part was accepted and
// whether `trial` holds its point.
struct LineSearchResult {
  double f0 = 0.0;
  double bestF = std::numeric_limits<double>::infinity();
  double bestFraction = 0.0;
  bool accepted = false;
  bool trialBest = false;
};
// A `stretch` above 1 is tried first, a part of the step beyond the
// whole, and taken where it reduces the sum of squares to `target` or
// below without a bound holding any unknown.
LineSearchResult LineSearch(SystemState& s, const std::vector<double>& x,
                            const std::vector<double>& dx, const std::vector<double>& scales,
                            std::vector<double>& r, std::vector<double>& rt,
                            std::vector<double>& trial, double stretch = 0.0, double target = 0.0);

// The settle test at small residuals (convergence.cpp).
bool Settled(SteadyStateSystem& system, const std::vector<double>& x, const std::vector<double>& r,
             const std::vector<double>& derivatives, double tolerance, std::vector<double>& dx,
             bool& factorsHere, std::string& unsettled);

// Of the dependencies a rank check found, those along which the equations
// leave the unknowns free; the unknowns back at x.
void FreeOnly(SystemState& s, const std::vector<double>& x, const std::vector<double>& r,
              const std::vector<double>& scales,
              std::vector<detail::SparseLU::Dependency>& dependencies);
// The rank check at small residuals (convergence.cpp).
bool RankCheck(SteadyStateSystem& system, const std::vector<double>& x,
               const std::vector<double>& r, const std::vector<double>& scales,
               const std::vector<double>& derivatives, bool factorsHere, std::vector<double>& dx,
               std::vector<double>& trial, std::vector<detail::SparseLU::Dependency>& free);

// The residuals' measures: the largest scaled one (NaN when any is) and
// the sum of their squares (infinite when any is NaN).
double LargestScaled(const std::vector<double>& r, const std::vector<double>& scales);
double SumOfSquares(const std::vector<double>& r, const std::vector<double>& scales);
// The `count` largest residuals into the report.
void Largest(const SteadyStateSystem& system, const std::vector<double>& r,
             const std::vector<double>& scales, int count, SolveReport& report);

namespace detail {
bool OneSided(SteadyStateSystem& system, const std::vector<double>& x, const std::vector<double>& r,
              const std::vector<double>& derivatives, std::vector<double>& probed);
// The pieces of the piecewise functions at the current unknowns, and per
// entry its row when `rows` is given.
void Pieces(SteadyStateSystem& system, std::vector<double>& pieces, std::vector<int>* rows);
}  // namespace detail

}  // namespace zebexp
