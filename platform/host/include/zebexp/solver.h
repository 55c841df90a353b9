// The host's steady-state solver: the equations a built problem registered
// (zebexp/problem.h), its unknowns, the degrees-of-freedom check, and
// Newton's method on a sparse LU factorisation. For the command-line host,
// tests and benchmarks; not for plug-in code.
//
// The system. Its equations are the active equations of every model of the
// problem (zebexp::ActiveEquations: in each run-time block the branch whose
// condition holds at the current values), token equations and procedure
// equations alike. Its unknowns are the real variables that appear in at
// least one of them and whose specification is not Fixed (Free, Initial
// and RateInitial all count as free in a steady state); variables matched
// through connections are one unknown, fixed when any of them is. Fixed
// variables, parameters and time derivatives are constants. The unknowns
// are chosen once, at the current values; a block that changes its branch
// while Newton runs changes which unknowns its equation holds, not the set.
// A block whose branches hold different numbers of equations stands as the
// model registered it (the equations after it at the indices its ELSE
// branch leaves): the rows are those of the branch in force when the
// system compiles, and an evaluation after a switch to the other branch
// fails at that point (a row without its equation, or an equation without
// a row); the next solution compiles the system anew.
//
// Steady state: every time derivative in the equations reads 0 (its value
// is set to 0.0); an equation of one state's derivatives alone then holds
// identically and has no row, and the state, when its specification is
// Initial, is no unknown but keeps its value (StructureReport::held); OpTime reads the problem's
// time (Problem::Time, 0 unless set; zebexp::SetSimulationTime) and OpDelay gives its first
// operand.
//
// Procedure calls without variable inputs (the solution mode, a deviate of
// a constant time) have outputs their routines fix: the system starts them
// at the routines' values, before the branches are chosen, so a block whose
// condition reads such an output starts on the branch it will keep.
//
// A residual that is not finite (an equation that divides by zero) ends the
// solution as a failure that names the equation.
//
// The compiled system. The first solution of a problem compiles its system
// and the problem keeps it (Problem::Workspace) for the next: every token
// equation flattened once into a program over one dense array of the
// unknowns' and the other operands' values, the Jacobian's pattern (the
// unknowns of every equation a row may hold, both branches of run-time
// blocks alike) and the sparse LU's analysis of that pattern, so that each
// Newton iteration only evaluates and factorises numerically. A solution
// reads the values afresh (the user's new values, fixed values included)
// and takes the kept system while the structure stands; it compiles anew
// when any of the problem's models registered differently since, when a
// specification of a variable its equations read or a bound of an unknown
// reads differently, when an operand holds a value of another kind (a
// number, a text, a set), or when a run-time block starts on the other
// branch. Each problem keeps its own system: building, changing and
// solving another problem leaves it standing.
// Within a solution, variables take the unknowns' values before a
// procedure call is evaluated and when the solution ends; a routine's write
// back into an input is not seen by the token equations of that same
// evaluation.
//
// Residuals: a token equation's residual is its expression at the current
// values (zebexp::Evaluate); a procedure equation's is the one its adapter
// gives (QZ_ProcedureType::Residuals, once per call for all its equations:
// output variable minus routine value). Derivatives: a token equation's
// are exact, from its tokens, with the conventions of zebexp/evaluate.h
// where an operator is not smooth (int, code 17, comparisons, logic and
// time are flat; abs takes sign(a) and 0 at 0; max, min and the list
// maxima and minima follow the operand chosen; a power's derivative by its
// exponent is 0 unless its base is positive); a procedure equation's come
// from its adapter (QZ_ProcedureType::Jacobian: 1 for the output, then one
// per solver-variable input, from the routine or by finite differences),
// entries of one variable summed.
//
// Scaling. Each equation's residual is divided by its scale, the largest of
// 1 and the sizes |x dr/dx| of its variable terms at the current point (an
// equation A - 1e6 = 0 at A = 1e6 has scale 1e6). The solution is reached
// when the largest scaled residual is at most the tolerance, the Newton
// step there moves no unknown by more than the tolerance of max(1, |x|)
// (an equation whose terms all lie far below 1, K - exp(LNK) at K near
// 1e-14, reads small long before it holds: Newton takes the step and goes
// on), and the equations determine every unknown there: a rank check of
// the Jacobian at that point (the LU passing over columns without a pivot)
// finds the unknowns they leave free, and the solution ends unsolved,
// naming one for each dependency (fixing those makes the Jacobian regular:
// a member the table of what to fix instead knows, else the one that moves
// most) with the others that move with it, the equations that hold them,
// and, where a fixed variable leaves one free that another would set (a
// flash at VF 0 leaves its vapour's phase factor free: VFR), what to fix
// in its place (SolveReport::hint). Where a routine's derivatives differ
// from the forward differences of its rows at that point (a corner of its
// function), the check takes the differences (each moved unknown evaluates
// again only the rows of the calls it is an input of, and of the run-time
// blocks whose conditions read it). A dependency counts only where the
// equations hold along it to first order on one side of the point or the
// other: at a corner that the equations pin (a phase factor and its
// fraction both 0 at a bubble point with VFR fixed) the one-sided slopes
// make the Jacobian singular, but the corner's residual grows along the
// dependency both ways, and the point is a solution.
// A problem whose models register no equation has nothing to solve: the
// report says so (SolveReport::nothingToSolve) and is not converged.
//
// Newton: at every iteration the residuals and the Jacobian are evaluated,
// the Jacobian is factorised (sparse LU with a fill-reducing column
// ordering) and the step solves J dx = -r. A line search halves the step
// (down to 2^-10) until the sum of squared scaled residuals falls by a
// sufficient amount, or until the Newton correction at a trial point that
// no bound held, with this iteration's factors, J^-1 r(trial), is at most
// 1 - fraction / 4 of dx (each unknown relative to max(1, |x|)): the step
// then brings the unknowns nearer the solution though the sum rose, as
// where a small move of a fixed temperature runs through the bilinear
// equations of a long chain of streams; when none does, the step with the
// least sum is taken
// if it is smaller than now, else the solution stops (naming the equations
// a run-time condition switches where the full step crosses one). Every trial point is
// kept within the variables' bounds (each value is clipped to its LOWER
// and UPPER; bounds that cross are ignored). A procedure call that fails at a trial point counts as
// an infinitely large residual there; at the current point it stops the solution.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "zebexp/api.h"
#include "zebexp/problem.h"

class QZ_Variable;
class QZ_EquationType;

namespace zebexp {

// A read-only list of names (a report's equations or variables): the names
// back to back in one store that every copy of the list shares, so that a
// list copies in constant time and a large check's tens of thousands of
// names cost their characters and four bytes each, however often reports
// are copied. A name is any text (a zero byte included); the names of one
// list may hold 4 GiB at most (Builder::Add refuses more). Names read as
// std::string_view, valid while a list that shares the store lives.
class ZEBEXP_API NameList {
  struct Store {
    std::string text;                 // the names back to back
    std::vector<std::uint32_t> ends;  // per name, where it ends in `text`
  };

 public:
  class const_iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = std::string_view;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = std::string_view;

    const_iterator() = default;
    std::string_view operator*() const { return (*m_list)[m_index]; }
    const_iterator& operator++() {
      ++m_index;
      return *this;
    }
    const_iterator operator++(int) {
      const_iterator before = *this;
      ++m_index;
      return before;
    }
    bool operator==(const const_iterator& o) const { return m_index == o.m_index; }
    bool operator!=(const const_iterator& o) const { return m_index != o.m_index; }

   private:
    friend class NameList;
    const_iterator(const NameList* list, std::size_t index) : m_list(list), m_index(index) {}
    const NameList* m_list = nullptr;
    std::size_t m_index = 0;
  };
  using iterator = const_iterator;
  using value_type = std::string_view;
  using size_type = std::size_t;

  NameList() = default;
  NameList(std::initializer_list<std::string_view> names);
  explicit NameList(const std::vector<std::string>& names);

  std::size_t size() const { return m_store == nullptr ? 0 : m_store->ends.size(); }
  bool empty() const { return size() == 0; }
  std::string_view operator[](std::size_t i) const {
    const std::size_t begin = i == 0 ? 0 : m_store->ends[i - 1];
    return std::string_view(m_store->text.data() + begin, m_store->ends[i] - begin);
  }
  const_iterator begin() const { return const_iterator(this, 0); }
  const_iterator end() const { return const_iterator(this, size()); }
  // This list empty; copies keep their names.
  void clear() { m_store.reset(); }
  // The names as strings, for code that keeps them past the list.
  std::vector<std::string> Strings() const { return std::vector<std::string>(begin(), end()); }

  // The same names in the same order.
  friend bool operator==(const NameList& a, const NameList& b) {
    return a.m_store == b.m_store || a.Equals(b);
  }
  friend bool operator==(const NameList& a, const std::vector<std::string>& b) {
    return a.Equals(b);
  }
  friend bool operator==(const std::vector<std::string>& a, const NameList& b) { return b == a; }
  friend bool operator!=(const NameList& a, const NameList& b) { return !(a == b); }
  friend bool operator!=(const NameList& a, const std::vector<std::string>& b) { return !(a == b); }
  friend bool operator!=(const std::vector<std::string>& a, const NameList& b) { return !(b == a); }

  // Collects names in order and makes the list of them in one store.
  class ZEBEXP_API Builder {
   public:
    // Throws std::length_error when the names would pass 4 GiB.
    void Add(std::string_view name);
    std::size_t size() const { return m_ends.size(); }
    // The names added; the builder starts empty again.
    NameList Build();

   private:
    std::string m_text;
    std::vector<std::uint32_t> m_ends;
  };

 private:
  template <typename Names>
  bool Equals(const Names& other) const {
    if (size() != other.size()) return false;
    std::size_t i = 0;
    for (const auto& name : other)
      if ((*this)[i++] != name) return false;
    return true;
  }
  std::shared_ptr<const Store> m_store;  // null: no names
};

// The degrees-of-freedom check: the counts, and the variables that make the
// system not square or structurally singular, found by a Dulmage-Mendelsohn
// decomposition of the incidence of unknowns in equations (a maximum
// matching; the over-determined part is what alternating paths reach from
// unmatched equations, the under-determined part what they reach from
// unmatched unknowns).
struct ZEBEXP_API StructureReport {
  // The system's equations, and one for each fix of a group of matched
  // variables after its first (a connection whose ends are both fixed).
  int equations = 0;
  int unknowns = 0;
  // Free variables of the problem that appear in no equation: no unknowns.
  NameList unused;
  // States a steady state holds at their values (`heldValues`, when
  // checked): an equation of a state's time derivative alone ($X = 0) holds
  // identically there and leaves the system, and a state of specification
  // Initial keeps its value in place of the unknown it would have been.
  NameList held;
  std::vector<double> heldValues;
  // The over-determined part: its equations, and its variables (its
  // unknowns and the fixed variables of its equations); a group of matched
  // variables fixed more than once is over-determined too. `overBy`: how
  // many equations too many.
  NameList overEquations;
  NameList overVariables;
  int overBy = 0;
  // The fixed variables of the over-determined part's equations and the
  // groups of matched variables fixed more than once, a group by all its
  // members ("A = B", freed by either), each once; `overFixes`: how many
  // equations too many freeing each one removes (its fixes: 1 but for a
  // group fixed more than once).
  NameList overFixed;
  std::vector<int> overFixes;
  // The under-determined part: its unknowns, of which `underBy` must be
  // fixed, and its equations.
  NameList underVariables;
  NameList underEquations;
  int underBy = 0;
  // Run-time blocks whose two branches hold different numbers of equations
  // and whose branch in force leaves an under-determined unknown without
  // the equation the other branch would give it: "S1.QZ_If31: THEN in
  // force with 2 equations, ELSE with 3 equations".
  NameList shortBranches;
  // Where the under-determined part comes of an option no value fixed
  // makes up for (a stream's TRUECOMPS "Yes" on a form of plain
  // components): why, and what to write in place of fixing; "" otherwise.
  std::string underCause;

  bool ok() const { return overEquations.empty() && underVariables.empty(); }
  // "12 equations, 12 unknowns: square" and a line for each list: which
  // variables to free ("over-specified by 1: free 1 of S.T, S.P, S.VF
  // (equations ...)"; where their fixes add up to fewer than `overBy`,
  // the part's equations and variables), which to fix (or the cause,
  // where one is found, and the unknowns it leaves free).
  std::string Text() const;
};

// What the initialisation step started (see Solve): the unknowns started
// from an equation in which every other unknown was known, and the flash
// elements whose phases were split.
struct ZEBEXP_API InitialiseReport {
  int started = 0;
  std::vector<std::string> splits;  // "S.PFLASH2(1): VF 0.494042" and the like
  // Some flash element's phases started from the user's values.
  bool givenPhases = false;
  // The ordinary start: the user's start values around the flash elements
  // set aside (tried where Newton from them failed).
  bool ordinary = false;
  // An element whose procedure basis cannot hold the state its fixed
  // vapour fraction asks for (P free): why, and what to write; the solve
  // that converges there is refused with them.
  std::string refused, refusedHint;
  // A procedure element that gives T from the enthalpy, its T fixed,
  // whose routine's T jumps past that T: the element and where ("its T
  // jumps from 61.0895 C to 61.7419 C at H -0.00816 GJ/kmol"). No
  // enthalpy gives that T on its basis.
  std::vector<std::pair<std::string, std::string>> unreached;
  // The elements of a form that takes the vapour fraction (ProcedurePV,
  // ProcedureTV) with P and H known whose enthalpy lies beyond the bubble
  // point's or the dew point's at that P, as their routines give them.
  std::vector<std::string> beyondTwoPhase;
  // "started 12 unknowns; split S.PFLASH2(1): VF 0.494042" (one line: the
  // first three splits, then "and N more elements").
  std::string Text() const;
};

struct ZEBEXP_API SolveOptions {
  // The most Newton iterations of the whole solve: every Newton run (a
  // restart, a trial from a kept answer, the ordinary start after a given
  // one) counts against it.
  int maxIterations = 50;
  double tolerance = 1e-9;  // on the largest scaled residual
  // The initialisation step before Newton (see Solve); off unless asked.
  bool initialise = false;
  // Called with what the initialisation step started, before the first
  // iteration.
  std::function<void(const InitialiseReport&)> initialised;
  // Called once per iteration, after the residuals were evaluated.
  struct Progress {
    int iteration;         // the solve's iterations so far (every Newton run's)
    double residual;       // the largest scaled residual
    double step;           // the largest step taken, relative to max(1, |x|); 0 at a run's start
    double fraction;       // the part of the Newton step taken; 0 at a run's start
    double measure;        // the sum of squared scaled residuals, which the line search reduces
    std::string equation;  // the equation of the largest scaled residual
  };
  std::function<void(const Progress&)> progress;
  // Called with the degrees-of-freedom check, before the first iteration.
  std::function<void(const StructureReport&)> checked;
  // How many of the largest residuals a report that did not converge names.
  int largest = 5;
  // How many times a converged answer with an unstable flash element (a
  // trial phase would lower its Gibbs energy) is solved again from that
  // phase; an answer still unstable then is no solution. 0: refused at once.
  int stabilityRestarts = 3;
  // Whether a converged answer's flash elements are tested at all (and
  // their liquids labelled by their rule). Off only to measure what the
  // test costs: an untested answer may be no solution.
  bool stabilityCheck = true;
  // Called with a line each time a converged answer's flash element is
  // started again from the phase that would form, and where the first
  // answer is kept after all.
  std::function<void(const std::string&)> restarted;
};

struct ZEBEXP_API SolveReport {
  StructureReport structure;
  // The system was compiled for this solution (false: the one the problem
  // kept from its last solution served).
  bool compiled = false;
  InitialiseReport initialisation;
  bool converged = false;
  // The Newton iterations of every run of the solve; when converged, those
  // that reached the answer: a trial's whose answer was put back counts
  // against maxIterations all the same, but not here (its line says how
  // many it took).
  int iterations = 0;
  bool limited = false;   // the iteration limit ended it
  double residual = 0.0;  // the largest scaled residual at the end
  std::string message;    // why there is no solution; "" when converged
  // Where the message names unknowns the equations leave free because a
  // variable is fixed where another should be (a flash at VF 0 leaves its
  // vapour's phase factor free): what to fix in its place, one line
  // ("fix S.VFR in place of S.VF: ..."); "" otherwise.
  std::string hint;
  // The equations the message or the hint names (those the free unknowns
  // stand in, or the one the hint's variable would set them through), for
  // a caller to show their text.
  std::vector<std::string> named;
  // The problem registers no equation: there is nothing to solve, and
  // nothing was (not converged either).
  bool nothingToSolve = false;
  // The problem asks what no state holds (a variable's bounds cross, a
  // vapour fraction fixed beyond what its flash's form reaches), found
  // before Newton: nothing was solved, the values are the starts.
  bool refusedAtStart = false;
  struct Residual {
    std::string equation;
    double residual;
    double scaled;
  };
  // When not converged: the largest scaled residuals, largest first.
  std::vector<Residual> largest;
  // When converged: the unknowns held at a bound that stands for 0 (one
  // within 1 of it but not 0: a K-value's 1e-14, a pressure's 1e-30) while
  // the Newton step from the answer, its own equation's, takes them beyond
  // it by more than the tolerance of the bound. The answer meets every
  // equation to the tolerance with them there, but the value shown for
  // them is the bound, not the one their equations give. An absent
  // phase's fraction at 0 is no such case.
  struct Held {
    std::string unknown;
    double bound;
    bool lower;  // the equation asks for less (else for more)
  };
  std::vector<Held> held;
  // "converged in 2 iterations: largest scaled residual 0" (and a line
  // naming those held at a bound), "nothing to
  // solve: the problem registers no equation", or "not converged: " and
  // the message, the hint on a line of its own and the largest residuals,
  // one per line (six significant digits).
  std::string Text() const;
};

namespace detail {
struct SystemAccess;
}

// The equations and unknowns of a built problem, at its current values.
class ZEBEXP_API SteadyStateSystem {
 public:
  // Chooses the equations and unknowns (see the head of this file) and sets
  // time derivatives to 0 and the simulation time to the problem's. The problem is built
  // first if it was not.
  explicit SteadyStateSystem(Problem& problem);
  ~SteadyStateSystem();
  SteadyStateSystem(const SteadyStateSystem&) = delete;
  SteadyStateSystem& operator=(const SteadyStateSystem&) = delete;

  // Why there is no system (the problem did not build); "" when there is.
  const std::string& Error() const;
  // Whether this system compiled the problem's system anew (false: it took
  // the one the problem kept; see the head of this file).
  bool Compiled() const;

  int EquationCount() const;
  int UnknownCount() const;
  std::string EquationName(int row) const;
  std::string UnknownName(int column) const;  // the group of matched variables
  QZ_Variable* Unknown(int column) const;     // its representative

  StructureReport Structure() const;

  // The unknowns' current values, and new ones (each group of matched
  // variables takes its value at once); at the start every group takes the
  // value of its fixed member, or of its representative.
  std::vector<double> Values() const;
  void SetValues(const std::vector<double>& values);
  // Each unknown's bounds (the tightest of its group).
  std::vector<double> Lower() const;
  std::vector<double> Upper() const;

  // At the current values. Residuals: one per equation; false, with `why`,
  // when a procedure call failed (its residuals then read NaN).
  bool Residuals(std::vector<double>& residuals, std::string* why = nullptr);
  // The Jacobian by unknowns as (row, column, value) entries, one for each
  // unknown of the equation a row holds now (a derivative that reads 0
  // included), repeats summed, and each equation's scale; false, with
  // `why`, when a procedure call failed.
  struct Entry {
    int row;
    int column;
    double value;
  };
  bool Jacobian(std::vector<Entry>& entries, std::vector<double>& scales,
                std::string* why = nullptr);

 private:
  friend struct detail::SystemAccess;
  struct State;
  std::unique_ptr<State> m_state;
};

// The degrees-of-freedom check of a problem, at its current values.
ZEBEXP_API StructureReport AnalyseStructure(Problem& problem);

// Solves the problem for its unknowns, from their current values; the
// values reached stay in the variables. A problem whose check finds it
// not square or structurally singular is not solved.
//
// The initialisation step (SolveOptions::initialise) starts, before Newton,
// the unknowns the user gave no value (Problem::ValueGiven) from what the
// problem fixes, in dependency order: (1) an equation in which every
// unknown but one is known (fixed, given by the user or started before)
// starts that one, solved alone by Newton on it (a sub-model's T, P and
// composition from its holder's, a routine's outputs from its inputs, the
// window of time data from the time); an equation it does not solve
// leaves its unknown as it was. (2) A flash element (a model with VF and
// arrays X, Y, Z and K over its components; a three-phase one with X1 and
// X2 and the liquid-liquid locks LOCK1 and LOCK2) whose T, P and Z are
// known takes its K-values from its routine and the Rachford-Rice split
// of Z: VF (LF, LF1) and phase compositions X = Z / (1 + VF (K - 1)),
// Y = K X, so that its phases start apart; a three-phase element's second
// liquid starts as the first liquid's, halved, with the locks (0, 1), the
// second liquid lying idle as the routines' stability rule puts it for a
// mixture without a second liquid. Where the user gave the phase
// compositions, the element's fractions and phase factors start from them
// (a phase whose fractions sum below 1 absent, its factor what they lack;
// the present phases' fractions by least squares of the component balance).
// An external-variable element takes the phase variables it lacks from its
// holder. Then (1) again, until nothing more starts. Whether or not the
// step runs, a pre-call procedure's output (a local parameter set's name)
// starts at its routine's answer.
ZEBEXP_API SolveReport Solve(Problem& problem, const SolveOptions& options = SolveOptions());

}  // namespace zebexp
