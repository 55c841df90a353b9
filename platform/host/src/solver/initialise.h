// The initialisation step: its state (what the user gave, what is known,
// the rows that hold each unknown, the flash elements' members) and its
// parts over that state. The generic start stands in initialise.cpp, the
// flash elements' starts in flash_start.cpp (their members, read by role
// through flash_members.h), their splits in split_liquids.cpp and
// split_phases.cpp, the search for a condition a fixed vapour fraction
// asks for in condition_search.cpp (routine_condition.cpp on a procedure
// basis) and the walk that finds a second liquid
// in trial_liquid.cpp.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "solver/flash_members.h"
#include "solver/system_state.h"

namespace zebexp {

// A variable's path cut at its last member: "S.PFLASH2(1).X(\"A\")" gives the
// owner "S.PFLASH2(1)", the member "X" and the index "(\"A\")".
struct MemberPath {
  std::string owner, member, index;
};
MemberPath CutPath(const std::string& path);

// An element's phases as a split of its liquid leaves them.
struct Phases {
  std::vector<double> y, x1, x2;
  double vf = 0.0, lf1 = 0.0, lf2 = 0.0;
};

// What a compiled system's flash elements are, found once for it (the
// stability check of every solve reads it): the rows whose equations hold
// each unknown (every row of a model with run-time blocks in `changing`),
// and the elements' members, an external-variable element's with those it
// takes from its holder. Kept with the compiled system: only what its
// readers read, compactly (the members in `store`).
struct FlashLayout {
  // Each unknown's column by its representative: found while the layout
  // is built (empty in a compiled system's, which no reader asks).
  NumberIndex columnOf;
  std::vector<int> rowStart, rowList;
  std::vector<int> changing;
  std::shared_ptr<const flash::Store> store;
  flash::Elements owners;
  // Each element's members by role, in the owners' order.
  std::vector<flash::Roles> roles;
  // The columns of every element's members, each once (the ones a reading
  // starts known where the user gave them).
  std::vector<int> memberColumns;
  // Whether an element has two liquids (X1 and X2): none has where not.
  bool twoLiquids = false;
  // The columns of the elements' holders' variables, which follow the
  // elements' phases.
  flash::HolderColumns around;
  // Per element, found by the stability check at its first test of it: 1
  // where the K-values its relation gives do not follow the trial liquid
  // (its routines say so), so that one evaluation serves every trial; 0
  // where they may; -1 not yet found.
  std::vector<signed char> fixedK;
  // Per element, its FLASHBASIS parameter (null: it has none), found on the
  // first request for it (FlashBases, form_lines.cpp); empty until then.
  std::vector<const QZ_VarParam*> basis;
};

struct InitialiseStep {
  explicit InitialiseStep(SteadyStateSystem& system);

  SystemState& s;
  const CompiledSystem& c;
  Problem& problem;
  InitialiseReport report;
  // The columns, the rows of each and the flash elements: built by
  // Known, Index and CollectFlashElements, or read (ReadLayout).
  std::shared_ptr<FlashLayout> layout = std::make_shared<FlashLayout>();
  const void* unknownOf(int col) const { return c.unknown[static_cast<std::size_t>(col)]; }
  int columnOf(const QZ_Variable* v) const;
  std::vector<char> known;  // per column
  std::vector<char> user;   // per column: given by the user
  std::vector<char> given;  // per column: known before the flash elements split
  std::vector<int> columns;
  std::vector<std::size_t> candidates;
  // ratio()'s rows: those of y, and those that hold both y and x.
  std::vector<std::size_t> rowsOfY, rowsOfBoth;
  // ratio()'s slopes asked of a row, and their values.
  std::vector<int> slopesAsked;
  std::vector<double> slopesOf;

  // The flash elements: per owner, its members' variables by index (laid
  // in `store`). The initialisation's own, which its starts complete; the
  // readers of a converged answer read the layout's (elements()).
  std::map<std::string, flash::Members> owners;
  std::shared_ptr<flash::Store> store;
  const flash::Elements& elements() const { return layout->owners; }
  std::vector<std::pair<int, double>> userStarts;
  // The start a solve without the user's start values makes, every value
  // given set aside (Initialise's `ordinary`).
  bool ordinary = false;
  bool split = false;
  std::set<std::string> splitApart;

  // The unknowns the user gave (with a matched variable's value) known.
  void Known();
  // The columns of the flash elements (the owners with a feed and a phase
  // fraction) and of every variable their holders hold (the path before
  // the element's last member; a bare element's own), from `owners`.
  std::vector<int> HolderColumns();
  // The ordinary start is a first solve's: every start value the user
  // gave is set aside (none known or given) and every unknown stands where
  // it stood as the solve began; an element's and its holder's unknowns
  // are set anew (in a kept system's later solution, from their type's
  // default).
  void SetAsideStarts();
  // An element's T and P (which its holder's equations give it, or its
  // specification) and its parameter set (its routine's) start where they
  // do, whatever the user gave them: their user's values are set aside.
  void SetAsideConditions();
  // Whether the user gave a value of some element's or its holder's
  // unknown (Known and CollectFlashElements run: fresh_start.cpp).
  bool GivenAround();
  // Whether the user gave unknown `col` (or a variable matched with it).
  bool userGave(int col) const;
  // Elements set anew at some of their phases (`placed`, per column):
  // their other unknowns and their holders' (its properties at its phases:
  // the routines' outputs, the sums over its phases) anew from their
  // equations there, where one equation gives one; the user's values
  // stand.
  void StartAround(const std::vector<std::string>& elements, const std::vector<char>& placed);
  // The compiled system's flash layout, found on its first request (the
  // step's elements moved into it), and the flash elements' columns the
  // user gave known (the others open): what the stability check reads,
  // the elements by reference (elements()).
  void ReadLayout();
  // The layout alone, found on its first request as above, the user's
  // columns not read (known, user and given untouched).
  void AttachLayout();
  // The rows whose equations hold each unknown.
  void Index();

  double value(const Member& m, std::size_t i);
  // The feed's fractions, each at least 0, over their sum; empty where
  // they sum to none.
  std::vector<double> normalisedFeed(const Member& z);
  // The free water's component: the one whose fraction in x2 the
  // equations left open (the others' are 0 by the free-water rule);
  // `open` counts the open ones, x2's size where none is.
  std::size_t openWater(const Member& x2, int& open);
  bool isKnown(const Member& m);
  bool isOpen(const Member& m);
  void set(const Member& m, std::size_t i, double v);
  const std::vector<std::size_t>& rowsOf(int col);
  // An unknown a routine gives, from the call's row at the current values.
  bool fromRoutine(const Member& m);
  // The ratio y/x the equilibrium relation of a component holds at the
  // current values (K, or (1 + lock) K with its efficiency): -dr/dx over
  // dr/dy of the row that holds both and no other phase fraction; 0 when
  // none does.
  // A row that moves with `foreign` (the other members of y's phase, the
  // phase fractions: a sum or a balance) is no relation of the pair.
  double ratio(int colY, int colX, const std::vector<int>& others, const std::vector<int>& foreign);
  // An external-variable flash element (a holder's member whose phase
  // variables are references to the holder's) owns its feed, K-values,
  // locks and factors, the holder the phase fractions, compositions, T and
  // P: an element without VF and Y of its own, or without X1 and X2 (two
  // liquids), takes those of its holder (the path before its last member)
  // that it lacks, where the holder has them; a holder's vapour in no
  // equation (a test holder's phases the element does not bind) is not its.
  static bool inSystem(const Member& m);
  // The row of the routine whose call gives unknown `col` (its row's first
  // operand); -1 when none does.
  int routineRow(int col);
  // The same of a member of one value, fixed or not: its slot (its column,
  // or its fixed value's slot, found among the rows of unknown `via` the
  // routine reads) and the routine's row that gives it; -1 when none does.
  int routineRow(const Member& m, int via, int& slot);
  // The rows from which the element's routines give its phases'
  // compositions and fractions the step does not know yet, with those
  // unknowns, compositions first (a procedure basis's phases at a trial T).
  std::vector<std::pair<std::size_t, int>> routineSteps(flash::Members& members);
  // The row of an equation that gives unknown `col` from one other unknown
  // (a local form's K1W = K1("WATER")); -1 when none does.
  int copyRow(int col);
  bool refresh(const Member& m);
  // Per column: the name of a local parameter set whose element fits it
  // without damping, so that a fit at the same values gives the same set
  // (MarkUndampedSets in flash_start.cpp).
  std::vector<char> undampedSet;
  // Per call: the routine that fits such a set, whose outputs (its name,
  // the locks) are names and switches: their rows are flat in every
  // input, as the routine's derivatives give them.
  std::vector<char> undampedFit;
  // Unknown `col` solved from row r alone (the system's SolveAlone). Such
  // a name its routine already gives at the current values (the row's
  // residual exactly 0, its slope by the name 1 by construction) is taken
  // as it stands: SolveAlone would only fit the same set once more for the
  // slope and return there.
  bool solveAlone(std::size_t r, int col);
  // The step row r asks of unknown `col` at the current values where the
  // row is a routine's and `col` its output alone (its row's first operand
  // and no input of the call): the routine's value less the unknown's,
  // -f / slope, the slope (constant: the row is the output less the
  // routine's value) read once per call from its derivatives, so that each
  // trial costs one call of the routine and no finite differences. False
  // where the row is no such row or the routine refuses the values.
  bool outputStep(std::size_t r, int col, double& step);
  // As outputStep where the row is such a row; else -f / slope from the
  // row's residual and its slope by `col` at the current values.
  bool routineOffset(std::size_t r, int col, double& step);
  // Per call: the slope of each of its rows by its own output (NaN where
  // not yet read).
  std::map<int, std::vector<double>> outputSlopes;
  // Each step's unknown solved from its row alone, in order: the outputs
  // of one call read from a single call of its routine before any is set
  // (setting one calls the routine anew), a step whose row reads an
  // output not yet set solved after those are. False where a step fails.
  bool solveSteps(const std::vector<std::pair<std::size_t, int>>& steps);
  bool withinBounds(std::size_t col, double v, double& to) const;
  bool settledOutput(std::size_t col, double step) const;
  // A trial value of an unknown the step may start (none given).
  void put(const Member& m, std::size_t i, double v);
  void settle(const Member& m);
  // A trial value of an element's unknown, whoever gave it: the trial's
  // end puts every value back.
  void trial(const Member& m, std::size_t i, double v);
  // A member its routine gives, anew at the current values (the columns
  // the user did not give): true without the member, false where a column
  // has no routine or it fails. `settled` marks the columns started.
  bool anew(flash::Members& members, flash::Role r, bool settled);

  // The flash elements' starts (flash_start.cpp): their members, read
  // before the generic start; their splits after it, true when they
  // started anything the equations then follow.
  void CollectFlashElements();
  void MarkUndampedSets();
  bool StartFlashElements();
  // Whether what fixes an element's state is known: its feed, and its T
  // and P, or one of them free with its vapour fraction fixed, or T free
  // with its enthalpy known. An element without a feed, T and P is.
  bool determined(const std::string& owner, flash::Members& members);
  // One stage of the starts: the elements in `owners` from their
  // enthalpy, then split.
  void StartStage();
  void TakeFromHolders();
  // A SmoothEquation element's phase fractions and factors, from the
  // split's, moved to where its smoothed relations hold.
  void SmoothedStarts();
  // A local form's parameter set (DSID, the output of the routine that fits
  // it), fitted anew at the current compositions: true without one.
  bool refit(flash::Members& members);
  // The unknowns of an element's phase compositions, and the columns a
  // relation between two of its phases does not hold: the other members
  // of the first phase and the phase fractions.
  std::vector<int> phaseColumnsOf(flash::Members& members);
  std::vector<int> foreignOf(flash::Members& members, flash::Role first);
  // The mass density of a liquid at the current values, as its routines
  // give it (RHOML, or the molar density RHOL times MWL).
  bool massDensity(flash::Members& members, const flash::Density& liquid, double& rho);
  // The index texts of the element's key components where it tells its
  // liquids apart by them ("(\"BENZENE\")"); empty for the density rule.
  std::vector<std::string> keyComponents(const std::string& owner);
  // An absent phase's factor, set: what its fractions (summing to `sum`)
  // lack of 1.
  void setFactor(flash::Members& members, flash::Role r, double sum);

  // The splits of the elements with two liquids (split_liquids.cpp), one
  // function a family: a liquid beside free water, a vapour and an organic
  // liquid beside free water, and two liquids related by X2 = K X1. A
  // family's split that fails leaves `scope`'s values as they were.
  struct LiquidFeed;
  // A vapour, an organic liquid and free water at the current T and P:
  // the vapour holds water at y_w = K2W, the organic liquid x1_w = K2W /
  // K1W (held at 1/2: `capped`), the organics split on the dry basis by
  // Rachford-Rice at K1 (1 - x1_w) / (1 - K2W), the K-values (and a local
  // set) anew at each pass's split, from the dry feed, until no fraction
  // moves by more than 1e-12 (`change` the last pass's move) or `passes`
  // end. `dry` the organic liquid's fractions on the dry basis, `y` the
  // vapour's. False where a K-value fails, or K2W is not in (0, 1).
  struct FreeWaterSplit {
    std::vector<double> dry, y;
    double x1w = 0.0, kw = 0.0, psi = 0.5, change = 0.0;
    bool capped = false;
  };
  bool freeWaterSplit(flash::Members& members, const std::vector<double>& zs, std::size_t water,
                      int passes, FreeWaterSplit& out);
  void SplitLiquids();
  void LiquidBesideFreeWater(const LiquidFeed& feed, TrialScope& scope);
  void VapourBesideFreeWater(const LiquidFeed& feed, TrialScope& scope);
  void TwoLiquids(const LiquidFeed& feed);
  // The split of the elements with a vapour (split_phases.cpp): the T or P
  // a fixed vapour fraction asks for, and the split at the K-values their
  // relations hold.
  void SplitPhases();
  // Its steps, over one element's split (VapourSplit), the search of its
  // free T or P (ConditionSearch) and its split at its T and P
  // (StateSplit).
  struct VapourSplit;
  struct ConditionSearch;
  struct StateSplit;
  bool startFromRoutine(VapourSplit& e);
  void searchFreeCondition(VapourSplit& e);
  void beginConditionSearch(VapourSplit& e, ConditionSearch& cs);
  bool extendedFraction(VapourSplit& e, ConditionSearch& cs, double& ext);
  void searchPasses(VapourSplit& e, ConditionSearch& cs);
  void pickStableLiquid(VapourSplit& e, ConditionSearch& cs);
  double liquidDepth(VapourSplit& e, ConditionSearch& cs, std::vector<double>& x);
  bool passesFrom(VapourSplit& e, ConditionSearch& cs, double at, const std::vector<double>& w);
  void searchThreePhase(VapourSplit& e, ConditionSearch& cs);
  void splitAtState(VapourSplit& e);
  void splitFromCompositions(VapourSplit& e);
  bool kValuesAtState(VapourSplit& e, StateSplit& k);
  void organicLiquidAlone(VapourSplit& e, StateSplit& k);
  void settlePhases(VapourSplit& e, StateSplit& k);
  bool splitTwoLiquids(VapourSplit& e, StateSplit& k);
  void setOneLiquid(VapourSplit& e, StateSplit& k);
  bool organicDrop(VapourSplit& e, const std::function<bool(std::vector<double>&)>& ratios,
                   std::vector<double>& zs, std::vector<double>& ks);

  // The trial-liquid walk (trial_liquid.cpp).
  // The split of a vapour and one liquid whose K-values follow the
  // liquid's activity, settled by substitution from `liquid` (the feed,
  // as the two-phase flash routine settles it) in at most `passes`.
  bool settleSplit(flash::Members& members, const Member& xs, const Member& y,
                   const std::vector<double>& zs, std::vector<double> liquid, bool withVapour,
                   int passes, std::vector<double>& ks, double& v, std::vector<double>& xi,
                   std::vector<double>& yi);
  // Two liquids apart where the element's liquid splits, `out` their
  // phases: false where it does not.
  bool liquidsApart(flash::Members& members, bool vapour, const std::vector<double>& zs,
                    const std::vector<double>& liquid, Phases& out,
                    const std::vector<std::string>& keys);
  // liquidsApart's walk (LiquidPair) and its splits (LiquidSplit).
  struct LiquidPair;
  struct LiquidSplit;
  bool liquidRatios(LiquidPair& w, const std::vector<double>& a, const std::vector<double>& b,
                    std::vector<double>& k);
  bool settleLiquids(LiquidPair& w, std::vector<double> a, std::vector<double> b, LiquidSplit& out);
  void liquidStarts(LiquidPair& w, const std::vector<double>& liquid);
  bool leastGibbsSplit(LiquidPair& w, LiquidSplit& best);
  void labelLiquids(LiquidPair& w, const LiquidSplit& best, const std::vector<std::string>& keys,
                    Phases& out);
  // An element's two liquids (and vapour) set from `phases`, each phase's
  // factor what its fractions lack of 1, and its parameter set, locks and
  // K-values anew there.
  void setLiquids(flash::Members& members, const Phases& phases);
  // setLiquids' steps: the phases set, and an absent liquid's incipient
  // fractions placed and settled.
  void setPhases(flash::Members& members, const Phases& phases);
  void placeIncipient(flash::Members& members, const Phases& phases, int l);
  void setAgain(const Member& m, std::size_t i, double v);
  void settleIncipient(flash::Members& members, const Member& m, flash::Role factor);
  // The condition a fixed vapour fraction asks for (condition_search.cpp).
  // The vapour fraction an element fixes while its T or P is free: VF
  // known, or VFR known where VF and VFACTOR are free (VFR = VF - VFACTOR
  // + the liquids' factor term, VF itself wherever the fraction lies in
  // [0, 1]); false outside [0, 1], but for a one-liquid element's VFR,
  // whose extension beyond it the searches follow.
  bool fixedSplit(flash::Members& members, double& target);
  // The element's free one of T and P (the other known): T, or P where T
  // is known; null when neither or both are free.
  const Member* freeCondition(flash::Members& members);
  // The temperature (or pressure) at which the element's extended vapour
  // fraction, `extended` at the trial values, takes `target`: it rises
  // with T through the K-values, and falls with P, searched on ln P. From
  // the unknown's value, by steps of `step` (kelvin, or ln P). The unknown
  // at the root (a trial value, not yet known); false, the unknown moved,
  // when no trial brackets the root. With `pastJumps`, a value met past a
  // jump of one liquid's fraction (RootPastJumps); else the jump's edge
  // (a three-phase temperature's plateau, where its states stand).
  bool searchCondition(const Member& u, bool byT, double target, double step,
                       const std::function<bool(double&)>& extended, bool pastJumps = false);
  // The T (P) of an element whose phases a flash routine gives (a
  // procedure basis): where the routine's phases meet the row of the fixed
  // VFR. The unknown at the root (a trial value); false, the values as
  // they were, where the element has no such routine or no trial brackets
  // the root.
  bool routineCondition(flash::Members& members, const std::string& owner, const Member& u,
                        bool byT, double target);
  // The least deep state of one liquid whose vapour fraction is `target`
  // at the element's T, P free, from the TV routine's starts
  // (routine_condition.cpp, with routineCondition and pressureByRule).
  bool fractionElsewhere(flash::Members& members, std::size_t pCol, double target, double from,
                         double& lnP, double& depth);
  // With P free (column `pCol`), of the ln P where a procedure basis's
  // routine meets the fixed vapour fraction `target` (`root`, `measure`
  // its step there, the phases left at its answer), the one the house
  // rule picks (steadiestRoot); where a liquid its routine does not give
  // holds the fraction nearer to stable (fractionElsewhere), that state,
  // or, where the routine does not hold it there, the element refused
  // with a line naming the bases that do (`basis` the element's, `how`
  // what its routine takes). `reach` (ln P) as steadiestRoot's, where
  // above 0: a routine whose every trial is a search of its own input
  // reads only the root's depth and the state elsewhere. The state left
  // at the ln P returned.
  double pressureByRule(flash::Members& members, const std::string& owner, std::size_t pCol,
                        double root, double target, const std::function<bool(double&)>& measure,
                        const char* basis, const char* how, double reach = 0.0);
  // The T (P) of a three-phase element, searched from the one-liquid
  // search's root with the three-phase split at each trial (where that
  // root's split holds one liquid, it gives about the fraction the root
  // was found for, and the search settles the root with that split);
  // false, the unknown as it was, where that split fails.
  // Where its relations are smoothed (tol above 0) and its VFR fixed, by
  // the VFR row at each trial split smoothed.
  bool threePhaseCondition(flash::Members& members, const Member& u, bool byT, double target,
                           double tol, const std::vector<double>& zs,
                           const std::vector<double>& liquid, const std::vector<std::string>& keys);
  // The row of an element's fixed VFR (no call, holding VF and VFACTOR);
  // -1 where it has none.
  int askedRow(flash::Members& members);
  // The extended vapour fraction that row reads at the current values.
  bool askedValue(flash::Members& members, int row, double target, double& e);
  // The condition a search found, as a split's report names it: "T 350, ".
  static std::string conditionText(bool byT, double value);
  // The K-values an element's relations hold at the trial values: the
  // columns `trial` (its K-values and locks) anew from their routines,
  // then the ratio y / x (of liquid 1 where `three`) of each component;
  // false where one is not finite and positive.
  bool trialRatios(flash::Members& members, bool three, const std::vector<int>& trial,
                   const std::vector<int>& phaseColumns, const std::vector<int>& foreign,
                   std::vector<double>& ks);
  // The columns a search of an element's T or P moves (not known): those
  // each trial gives anew (its K-values and locks) into `trial`, every one
  // with its value into `before`, which a failed search puts back.
  void searchColumns(flash::Members& members, bool three, std::vector<int>& trial,
                     std::vector<std::pair<int, double>>& before);
  // An element whose enthalpy is known (fixed, or from its holder) while
  // its T is free, its P and feed known and no vapour fraction fixed: T
  // starts where the split holds that enthalpy, the phases' amounts times
  // their enthalpies rising with T: a procedure basis's routine split, or
  // the vapour beside one liquid at its K-values, then beside both
  // liquids (or the organic liquid and free water) where the liquid
  // splits; the element's splits then run there as at a fixed T.
  void StartFromEnthalpy();
  // Its steps (enthalpy_start.cpp), over one element's EnthalpyStart.
  struct EnthalpyStart;
  bool readEnthalpyStart(EnthalpyStart& el);
  bool phasesEnthalpy(EnthalpyStart& el, const double (&w)[3], double& e);
  void fractionFromEnthalpy(EnthalpyStart& el);
  bool temperatureFromRoutine(EnthalpyStart& el);
  void temperatureFromSplits(EnthalpyStart& el);
  bool oneLiquidEnthalpy(EnthalpyStart& el, double& e);
  void oneLiquidTemperature(EnthalpyStart& el);
  void twoLiquidsTemperature(EnthalpyStart& el);
  bool rootWithoutFreeWater(EnthalpyStart& el, std::size_t water);
  void freeWaterTemperature(EnthalpyStart& el, std::size_t water);
  bool freeWaterEnthalpy(EnthalpyStart& el, std::size_t water, const std::vector<double>& liquid,
                         const std::vector<double>& vapour, double& e);
  void placeTemperature(EnthalpyStart& el);
  // liquidsFromEnthalpy's steps, over one element's TwoLiquidsStart.
  struct TwoLiquidsStart;
  bool readTwoLiquidsStart(TwoLiquidsStart& ls);
  bool liquidsSplitAt(TwoLiquidsStart& ls, double w[2]);
  bool liquidsEnthalpy(TwoLiquidsStart& ls, double& e);
  // An element of two liquids (without a vapour: two liquids related by
  // X2 = K X1, or a liquid beside free water) whose enthalpy is known while
  // its T is free, its P and feed known: T starts where its split (as
  // SplitLiquids splits it at a T, one liquid where it does not split)
  // holds that enthalpy, LF1 HL1 + LF2 HL2 rising with T. True where it
  // found that T (set, and the split then runs there).
  // A procedure basis beside free water or of one liquid: of the T (ln P)
  // where its routine's enthalpy (or vapour fraction) is met, the one
  // whose answer is stable against every liquid (enthalpy_start.cpp).
  // `trialDepth`, where given, reads that distance at the phases the
  // measure left in place of the K-value routine's walk (a relation
  // whose K-values the routine does not give alone). `reach` and `grid`,
  // where above 0, the span searched either side of the root and its
  // step (another unknown than T or ln P: a vapour fraction).
  double steadiestRoot(flash::Members& members, std::size_t tCol, double root,
                       const std::function<bool(double&)>& measure, bool byPressure = false,
                       double* depthAt = nullptr,
                       const std::function<double()>* trialDepth = nullptr, double reach = 0.0,
                       double grid = 0.0);
  double leastDepth(const Member& x, const Member& k, const Member& y, std::size_t water);
  // leastDepth with the liquid `x` and the vapour `y` placed at `xs` and
  // `ys` first (a local form's set fitted there); 0 where it cannot fit.
  double depthWith(flash::Members& members, const Member& x, const Member& k, const Member& y,
                   const std::vector<double>& xs, const std::vector<double>& ys, std::size_t water);
  // Whether the vapour `ys` beside the one liquid `xs` stands without free
  // water (component `water`, pure water's ratio `kw`): the vapour's water
  // below pure water's vapour pressure (y_w < K2W), the liquid no free water
  // holding traces (under kFreeWaterShare water), and no trial liquid lower
  // (depthWith at least -1e-6).
  bool standsWithoutFreeWater(flash::Members& members, const Member& x, const Member& k,
                              const Member& y, const std::vector<double>& xs,
                              const std::vector<double>& ys, std::size_t water, double kw);
  bool liquidsFromEnthalpy(const std::string& owner, flash::Members& members);
  // A procedure basis that gives T and the phases from the enthalpy (the
  // PH form) with its vapour fraction fixed (`target`) and its enthalpy
  // free: H starts where the routine's vapour fraction takes the target,
  // run on past 0 as the sum of the incipient vapour's fractions less 1
  // and past 1 as 1 plus what the incipient liquid's lack of 1 (just
  // below 0, or above 1, where the routine normalises them), so that
  // bubble and dew points are roots too. False (the values as they were)
  // where the element is no such form or no trial brackets the target.
  bool enthalpyForFraction(flash::Members& members, const std::string& owner, double target);
  // A procedure basis that gives T and the phases from the enthalpy (the
  // PH form) with its T known (fixed, or carried from its holder's) and
  // its enthalpy free: H starts where the routine gives that T, searched
  // outward from its value (a default far in the vapour, where the
  // routine's T is flat in no direction Newton alone would leave). False
  // (the values as they were) where the element is no such form or no
  // trial brackets the T.
  bool enthalpyForTemperature(flash::Members& members, const std::string& owner);
  // A procedure basis that gives T (P) from the vapour fraction (the PV
  // and TV forms) with its T and P both known and its VF free: VF starts
  // where the routine gives the known T (P), the TP flash's fraction
  // there (condition_search.cpp). False (the values as they were) where
  // the element is no such form or no fraction from 0 to 1 gives that T.
  bool fractionForCondition(flash::Members& members, const std::string& owner);
  // Such a form with one of T and P free (`u`) and the other known, its
  // vapour fraction fixed (`target`): a TV routine with T free (a PV one
  // with P free) gives the known condition. VF starts at the fraction
  // asked and `u` where the routine gives the known P (T) there.
  bool conditionForFraction(flash::Members& members, const std::string& owner, const Member& u,
                            double target);
  // What the search of such an element's VF finds, the values as they
  // were after it: `kind` kNone where the element is no such form or the
  // routine answers no fraction; kHeld, the fraction `vf`; kOutside, every
  // fraction's T (P) on one side of the known one (a liquid below its
  // bubble point, a vapour above its dew point), `vf` the fraction of the
  // nearest; kJump, the routine's T (P) jumps past the known one at
  // fraction `vf`, from `below` to `above` (where the fraction is met at
  // several T, the routine gives one of them). `byT`: the routine gives T
  // (PV), else P (TV).
  struct FractionSearch {
    enum Kind { kNone, kHeld, kOutside, kJump } kind = kNone;
    bool byT = true;
    double vf = 0.0, below = 0.0, above = 0.0;
  };
  FractionSearch searchFraction(flash::Members& members);
  // A procedure basis whose routine gives a member the problem knows (its
  // output held: ProcedureTV's P, ProcedurePH's T) from an input it leaves
  // free (ProcedureTV's T, ProcedurePH's H): the input where the routine's
  // output meets the known value (it rises with the input), searched from
  // its value by steps of `step`; the input at the root (a trial value).
  // The output is a member of one value, an unknown or a fixed value (a
  // bare flash's P). False where no trial brackets it (procedure_forms.cpp).
  bool routineInputFor(int in, const Member& output, double step);
  // Per (input, output) of routineInputFor: the slope its last search
  // found near its root.
  std::map<std::pair<int, int>, double> inputSlopes;
  // Per pair, where its last search ended at a jump of the routine's
  // output: how far that jump lay from the search's start.
  std::map<std::pair<int, int>, double> inputJumps;
  // ProcedurePH with T known and its vapour fraction fixed, P free (the TV
  // form): P where the routine, its H at each trial P where it gives that
  // T, gives the fraction; H starts there too.
  bool pressureForFraction(flash::Members& members, const std::string& owner, double target);
  // ProcedureTV with P known and its vapour fraction fixed, T free (the PV
  // form): VF at the fraction asked and T where the routine gives P there.
  bool temperatureForPressure(flash::Members& members, const std::string& owner, double target);
  // A procedure element's vapour fraction as its routine gave it at the
  // current values, run on past 0 as the incipient vapour's fractions less
  // 1 and past 1 as 2 less the largest incipient liquid's, so that it
  // falls with P (rises with T) through the bubble and dew points too.
  double routineFraction(flash::Members& members);
  // ProcedureTV with P and H known, T and VF free (the PH form): VF where
  // the routine's phases, T at each trial VF where it gives P, hold the
  // enthalpy `target`; T starts there too.
  bool fractionForEnthalpyAtPressure(flash::Members& members, const std::string& owner,
                                     double target);
  // Whether a ProcedureTV element stands in a form its routine does not
  // take: T open and no routine's output, P known (an unknown or a fixed
  // value) and the routine's output, its vapour fraction no routine's
  // output (and open, with `vfOpen`).
  bool pressureGivesTemperature(flash::Members& members, bool vfOpen);
  // Where a PV or TV form's search over its vapour fraction meets no
  // `target` of `enthalpy` (its phases' at a trial fraction): the element
  // noted in report.beyondTwoPhase where the enthalpy lies below the
  // bubble point's (VF 0) or above the dew point's (VF 1).
  void noteEnthalpyBeyond(const Member& vf, const std::string& owner, double target,
                          const std::function<bool(double&)>& enthalpy);
  // The enthalpy each element's T started from (StartFromEnthalpy), by
  // owner.
  std::map<std::string, double> enthalpyAsked;
  // The liquid of the one-liquid split whose enthalpy gave an element's T,
  // by owner: the split at that T starts from it (from the feed it may
  // settle another liquid, whose enthalpy is another).
  std::map<std::string, std::vector<double>> enthalpyLiquid;
  // The elements beside free water whose enthalpy gave T at a root of one
  // liquid standing without free water (its vapour's water below pure
  // water's vapour pressure): their split at that T is the one liquid's.
  std::set<std::string> withoutFreeWater;
  // A three-phase split at the T an element's enthalpy gave, whose three
  // compositions do not fix the amounts (a binary's three-phase
  // temperature, where the vapour fraction spans an interval): the amounts
  // that balance the feed and hold that enthalpy at the phases' own
  // enthalpies, the compositions as they are. False (the split as it was)
  // where the element's enthalpy did not give its T, a phase stands off
  // its verge (its fractions' sum off 1 by more than 1e-3), an amount would
  // fall below 0, or the balance or the enthalpy misses by more than 1e-6.
  bool holdEnthalpy(flash::Members& members, const std::string& owner,
                    const std::vector<double>& zs, Phases& phases);
  // The fraction of a split whose phases are alike (detail::FlatSplit):
  // `asked` where it lies in [0, 1] (a fixed vapour fraction's), else the
  // one whose phases hold the enthalpy the element's T was searched for,
  // else `v`. The liquid is liquid 1 where `three`.
  double flatFraction(flash::Members& members, const std::string& owner, bool three, double asked,
                      const std::vector<double>& zs, double v);
};

}  // namespace zebexp
