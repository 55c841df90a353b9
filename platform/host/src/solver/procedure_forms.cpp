// The starts of a procedure basis held in another form than its routine's:
// ProcedurePH with T fixed and its vapour fraction fixed, P free (its
// routine takes P and H and gives T), and ProcedureTV with P fixed and T
// free (its routine takes T and VF and gives P), its vapour fraction or
// its enthalpy fixed. The routine's own output is then a value the
// problem knows, and its inputs are found where the routine meets it.

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "solver/flash_members.h"
#include "solver/flash_split.h"
#include "solver/initialise.h"

namespace zebexp {

using namespace flash;

namespace {

// A search of routineInputFor: the step the routine's row asks of the
// known output at a trial input (the routine's value less the known one),
// and the trials nearest the root either side, whose secant is the slope
// the next search of this pair starts from.
struct InputWalk {
  InputWalk(InitialiseStep& step, int in, std::size_t row, int out)
      : step(step), in(in), row(row), out(out) {}

  bool Offset(double u, double& e) {
    if (u != step.s.x[static_cast<std::size_t>(in)]) step.s.Set(in, u);
    if (!step.outputStep(row, out, e)) return false;
    double(&side)[2] = e < 0.0 ? below : above;
    if (std::isnan(side[1]) || std::fabs(e) < std::fabs(side[1])) {
      side[0] = u;
      side[1] = e;
    }
    return true;
  }
  bool Start(double from, double stride, const CompiledSystem::Bounds& b, double& start,
             double& e0);
  void Settle(std::map<std::pair<int, int>, double>& slopes, const std::pair<int, int>& pair,
              double& root);

  InitialiseStep& step;
  const int in;
  const std::size_t row;
  const int out;
  double below[2] = {kNaN, kNaN}, above[2] = {kNaN, kNaN};
};

// The input the search starts from, with its step `e0`: `from`, or where
// the routine gives no answer there (a fraction its answer jumps past
// there), the nearest input either side, `stride` apart, where it
// answers. False where none within 16 strides does.
bool InputWalk::Start(double from, double stride, const CompiledSystem::Bounds& b, double& start,
                      double& e0) {
  bool answers = Offset(from, e0);
  for (int k = 1; !answers && k <= 16; ++k)
    for (const double side : {1.0, -1.0}) {
      const double u = from + side * k * stride;
      if (!(u >= b.lower && u <= b.upper)) continue;
      if ((answers = Offset(u, e0))) {
        start = u;
        break;
      }
    }
  return answers;
}

// The slope across the trials nearest the root either side, kept for the
// pair's next search where it rises, and the root moved by one secant step
// across them where that brings the row nearer 0.
void InputWalk::Settle(std::map<std::pair<int, int>, double>& slopes,
                       const std::pair<int, int>& pair, double& root) {
  if (std::isnan(below[1]) || std::isnan(above[1]) || above[0] == below[0]) return;
  const double slope = (above[1] - below[1]) / (above[0] - below[0]);
  if (slope > 0.0 && std::isfinite(slope)) slopes[pair] = slope;
  // The search closes its bracket to 1e-12 of the input, which leaves
  // the known output's row that much times the slope (a nK of T at an
  // enthalpy of 1e-3 GJ/kmol): one secant step across the trials
  // nearest either side brings the row to rounding, so that the start
  // is the answer, not a point Newton steps on from (past a bubble
  // point's edge, where the routine's fraction stands at 0).
  const double secant = below[0] - below[1] / slope;
  double e = 0.0, there = 0.0;
  if (slope > 0.0 && std::isfinite(secant) && Offset(root, there) && Offset(secant, e) &&
      std::fabs(e) < std::fabs(there))
    root = secant;
}

// The first step of the search from `start` (its step `e0`), at most
// `step`. A search after the first of the same pair (a search inside
// another's trials) steps first by what the slope the last one found
// asks, twice over (the step brackets the root where the slope holds):
// near the last root a few calls settle it. Where the last search ended
// at a jump of the output (the slope then says nothing of where the next
// one lies), the jump moves with the trials of the search outside: by
// about as far as it moved last time.
double FirstStep(const std::map<std::pair<int, int>, double>& slopes,
                 const std::map<std::pair<int, int>, double>& jumps,
                 const std::pair<int, int>& pair, double step, double e0, double start) {
  double first = step;
  const auto known = slopes.find(pair);
  if (known != slopes.end() && e0 != 0.0)
    first = std::min(step, std::max(2.0 * std::fabs(e0) / known->second,
                                    1e-12 * std::max(1.0, std::fabs(start))));
  const auto jumped = jumps.find(pair);
  if (jumped != jumps.end())
    first = std::min(first, std::max(2.0 * jumped->second, 1e-8 * std::max(1.0, std::fabs(start))));
  return first;
}

}  // namespace

bool InitialiseStep::routineInputFor(int in, const Member& output, double step) {
  int out = -1;
  const int row = in >= 0 ? routineRow(output, in, out) : -1;
  if (row < 0) return false;
  InputWalk walk(*this, in, static_cast<std::size_t>(row), out);
  const CompiledSystem::Bounds& b = c.BoundsOf(static_cast<std::size_t>(in));
  const double from = s.x[static_cast<std::size_t>(in)];
  double e0 = 0.0, start = from;
  if (!walk.Start(from, step, b, start, e0)) return false;
  const auto pair = std::make_pair(in, out);
  const double first = FirstStep(inputSlopes, inputJumps, pair, step, e0, start);
  const auto offset = [&walk](double u, double& e) { return walk.Offset(u, e); };
  double root = 0.0;
  bool jump = false;
  if (!detail::MonotoneRoot(offset, start, first, true, b.lower, b.upper, root, &jump))
    return false;
  // Where the routine's output jumps (it changes its answer) the trials
  // either side of it tell nothing of the slope.
  if (jump) {
    inputJumps[pair] = std::fabs(root - start);
  } else {
    inputJumps.erase(pair);
    walk.Settle(inputSlopes, pair, root);
  }
  if (root != s.x[static_cast<std::size_t>(in)]) s.Set(in, root);
  return true;
}

namespace {

// The element's enthalpy variable (an electrolyte flash's HT).
QZ_Variable* EnthalpyOf(Problem& problem, const std::string& owner, const char* name) {
  return dynamic_cast<QZ_Variable*>(problem.Find((owner + "." + name).c_str()));
}

// Each column of `before` put back at its value there.
void PutBack(SystemState& s, const std::vector<std::pair<int, double>>& before) {
  for (const auto& [col, v] : before) {
    s.x[static_cast<std::size_t>(col)] = v;
    s.Touch(col);
  }
}

// The column of the enthalpy that pressureForFraction starts: the
// element's T known and its routine's output, P open, its VF a routine's
// output and H free and no routine's output; -1 where it stands in no
// such form.
int FreeEnthalpyOfTvForm(InitialiseStep& st, Members& members, const std::string& owner,
                         double target) {
  if (!Has(members, kTemperature) || !Has(members, kPressure) || !Has(members, kVapour)) return -1;
  const Member& t = Of(members, kTemperature);
  const Member& p = Of(members, kPressure);
  const Member& vf = Of(members, kVapourFraction);
  if (t.column.size() != 1 || t.column[0] < 0 || !st.isKnown(t) || st.routineRow(t.column[0]) < 0 ||
      p.column.size() != 1 || p.column[0] < 0 || !st.isOpen(p) || vf.column.size() != 1 ||
      vf.column[0] < 0 || st.routineRow(vf.column[0]) < 0 || !std::isfinite(target))
    return -1;
  // Beyond 0 to 1 the fraction continues through the incipient phases'
  // (a liquid below its bubble point, a vapour above its dew point), as
  // with T free; above 1 an element of two liquids asks for a vapour above
  // both their dew points, which its routine's answer does not carry.
  if (target > 1.0 && Has(members, kLiquid2Factor)) return -1;
  QZ_Variable* h = EnthalpyOf(st.problem, owner, "H");
  if (h == nullptr) h = EnthalpyOf(st.problem, owner, "HT");
  const int hCol = h != nullptr ? st.columnOf(h) : -1;
  if (hCol < 0 || st.known[static_cast<std::size_t>(hCol)] || st.routineRow(hCol) >= 0) return -1;
  return hCol;
}

// pressureForFraction's search of P: the routine's steps at a trial P, and
// the values they move as they were before it.
struct PressureWalk {
  PressureWalk(InitialiseStep& step, Members& members, int hCol, double target);
  bool Extended(double& e);
  void PlaceByRule(const std::string& owner);
  bool Keep(const std::string& owner, bool found);

  InitialiseStep& step;
  Members& members;
  const Member& t;
  const Member& p;
  const Member& vf;
  const int hCol;
  const double target;
  std::vector<std::pair<std::size_t, int>> steps;
  std::vector<std::pair<int, double>> before;
};

PressureWalk::PressureWalk(InitialiseStep& step, Members& members, int hCol, double target)
    : step(step),
      members(members),
      t(Of(members, kTemperature)),
      p(Of(members, kPressure)),
      vf(Of(members, kVapourFraction)),
      hCol(hCol),
      target(target) {
  SystemState& s = step.s;
  if (step.isKnown(vf))
    steps.emplace_back(static_cast<std::size_t>(step.routineRow(vf.column[0])), vf.column[0]);
  for (const auto& st : step.routineSteps(members)) steps.push_back(st);
  before = {{hCol, s.x[static_cast<std::size_t>(hCol)]}, {p.column[0], step.value(p, 0)}};
  for (const auto& st : steps)
    before.emplace_back(st.second, s.x[static_cast<std::size_t>(st.second)]);
}

// The routine's vapour fraction at the trial P, its H where it gives the
// element's T there; run on past 0 and 1 through the incipient phases'
// fractions as enthalpyForFraction runs it, so that it falls with P
// through the bubble and dew points too.
bool PressureWalk::Extended(double& e) {
  if (!step.routineInputFor(hCol, t, 0.01)) return false;
  if (!step.solveSteps(steps)) return false;
  e = step.routineFraction(members);
  if (std::fabs(e - target) <= 1e-14) e = target;
  return std::isfinite(e);
}

// The fraction may be met at other P too, where the routine's liquid is
// another: P moved to the one the house rule picks.
void PressureWalk::PlaceByRule(const std::string& owner) {
  auto measure = [this](double& e) {
    if (!Extended(e)) return false;
    e -= target;
    return true;
  };
  const std::size_t pCol = static_cast<std::size_t>(p.column[0]);
  double w = step.pressureByRule(members, owner, pCol, std::log(step.value(p, 0)), target, measure,
                                 "ProcedurePH", "from P and H by its TP flash", 1e-9);
  // A bubble (dew) point's from within the liquid region above it (the
  // vapour region below), as enthalpyForFraction's.
  auto beyond = [this](double u) {
    double e = 0.0;
    step.put(p, 0, std::exp(u));
    return Extended(e) && std::fabs(step.value(vf, 0) - target) <= 1e-12;
  };
  double edge = w;
  if ((target == 0.0 || target == 1.0) &&
      detail::RegionEdge(beyond, w, target == 0.0 ? 1.0 : -1.0, edge))
    w = edge;
  step.put(p, 0, std::exp(w));
}

// The P found (`found`) and H where the routine gives T there kept, the
// other values the search moved put back, with the split's line; false
// (every value put back) where no P was found or the routine gives no H.
bool PressureWalk::Keep(const std::string& owner, bool found) {
  SystemState& s = step.s;
  double at = step.value(p, 0), enthalpy = 0.0;
  // H where the routine gives T at the P found.
  const bool held = found && step.routineInputFor(hCol, t, 0.01);
  enthalpy = s.x[static_cast<std::size_t>(hCol)];
  PutBack(s, before);
  if (!held) {
    s.Flush();
    return false;
  }
  step.set(p, 0, at);
  s.Set(hCol, enthalpy);
  step.known[static_cast<std::size_t>(hCol)] = 1;
  step.split = true;
  s.Flush();
  step.report.splits.push_back(owner + ": " + InitialiseStep::conditionText(false, at) + "H " +
                               Short(enthalpy) + " from its temperature and vapour fraction");
  return true;
}

}  // namespace

bool InitialiseStep::pressureForFraction(Members& members, const std::string& owner,
                                         double target) {
  const int hCol = FreeEnthalpyOfTvForm(*this, members, owner, target);
  if (hCol < 0) return false;
  PressureWalk walk(*this, members, hCol, target);
  const bool found = searchCondition(walk.p, false, target, std::log(2.0),
                                     [&walk](double& e) { return walk.Extended(e); });
  if (found) walk.PlaceByRule(owner);
  return walk.Keep(owner, found);
}

bool InitialiseStep::pressureGivesTemperature(Members& members, bool vfOpen) {
  if (!Has(members, kTemperature) || !Has(members, kPressure) || !Has(members, kVapourFraction))
    return false;
  const Member& t = Of(members, kTemperature);
  const Member& p = Of(members, kPressure);
  const Member& vf = Of(members, kVapourFraction);
  // P an unknown the problem knows, or a fixed value (a bare flash's P).
  int pSlot = -1;
  return t.column.size() == 1 && t.column[0] >= 0 && isOpen(t) && routineRow(t.column[0]) < 0 &&
         isKnown(p) && routineRow(p, t.column[0], pSlot) >= 0 && vf.column.size() == 1 &&
         vf.column[0] >= 0 && (!vfOpen || isOpen(vf)) && routineRow(vf.column[0]) < 0;
}

void InitialiseStep::noteEnthalpyBeyond(const Member& vf, const std::string& owner, double target,
                                        const std::function<bool(double&)>& enthalpy) {
  double e = 0.0;
  put(vf, 0, 0.0);
  const bool below = enthalpy(e) && e > target;
  put(vf, 0, 1.0);
  const bool above = !below && enthalpy(e) && e < target;
  if (below || above) report.beyondTwoPhase.push_back(owner);
}

bool InitialiseStep::temperatureForPressure(Members& members, const std::string& owner,
                                            double target) {
  if (!pressureGivesTemperature(members, false) || !(target >= 0.0 && target <= 1.0)) return false;
  const Member& t = Of(members, kTemperature);
  const Member& p = Of(members, kPressure);
  const Member& vf = Of(members, kVapourFraction);
  const int tCol = t.column[0], vfCol = vf.column[0];
  const std::vector<std::pair<int, double>> before = {
      {tCol, s.x[static_cast<std::size_t>(tCol)]}, {vfCol, s.x[static_cast<std::size_t>(vfCol)]}};
  put(vf, 0, target);
  const bool found = routineInputFor(tCol, p, 10.0);
  const double at = s.x[static_cast<std::size_t>(tCol)];
  PutBack(s, before);
  if (!found) {
    s.Flush();
    return false;
  }
  set(t, 0, at);
  set(vf, 0, target);
  split = true;
  s.Flush();
  report.splits.push_back(owner + ": " + conditionText(true, at) + Name(kVapourFraction) + " " +
                          Short(target) + " (the fraction asked, the routine's P)");
  return true;
}

namespace {

// fractionForEnthalpyAtPressure's search of VF: the columns of the
// routine's phases' enthalpies (the vapour's, the first liquid's, the
// second's of three phases), the routine's steps at a trial VF, and the
// values they move as they were before it.
struct EnthalpyWalk {
  EnthalpyWalk(InitialiseStep& step, Members& members, double target)
      : step(step),
        members(members),
        t(Of(members, kTemperature)),
        p(Of(members, kPressure)),
        vf(Of(members, kVapourFraction)),
        tCol(t.column[0]),
        target(target) {}
  bool ReadPhases(const std::string& owner);
  void ReadSteps();
  bool Enthalpy(double& e);
  void PlaceByRule();
  bool Keep(const std::string& owner, bool found);

  InitialiseStep& step;
  Members& members;
  const Member& t;
  const Member& p;
  const Member& vf;
  const int tCol;
  const double target;
  int phaseH[3] = {-1, -1, -1};
  bool second = false;
  Role l1 = kLiquidFraction;
  bool l1Given = false, l2Given = false;
  std::vector<std::pair<std::size_t, int>> steps;
  std::vector<std::pair<int, double>> before;
  // The enthalpy's calls since the last search began.
  int trials = 0;
};

// The phases' enthalpy columns (HV, HL or HL1, HL2); false where the
// vapour's or the first liquid's is no routine's output.
bool EnthalpyWalk::ReadPhases(const std::string& owner) {
  const bool three = Has(members, kLiquid1);
  QZ_Variable* hv = EnthalpyOf(step.problem, owner, "HV");
  QZ_Variable* hl = EnthalpyOf(step.problem, owner, three ? "HL1" : "HL");
  QZ_Variable* hl2 = three ? EnthalpyOf(step.problem, owner, "HL2") : nullptr;
  phaseH[0] = hv != nullptr ? step.columnOf(hv) : -1;
  phaseH[1] = hl != nullptr ? step.columnOf(hl) : -1;
  phaseH[2] = hl2 != nullptr ? step.columnOf(hl2) : -1;
  if (phaseH[0] < 0 || phaseH[1] < 0 || step.routineRow(phaseH[0]) < 0 ||
      step.routineRow(phaseH[1]) < 0)
    return false;
  second = phaseH[2] >= 0 && step.routineRow(phaseH[2]) >= 0;
  l1 = three ? kLiquid1Fraction : kLiquidFraction;
  return true;
}

// The routine's steps, which of the liquids' fractions they give (the
// first's, where they do not, what the others leave of 1), and every
// value the search moves as it stands.
void EnthalpyWalk::ReadSteps() {
  SystemState& s = step.s;
  steps = step.routineSteps(members);
  auto fromSteps = [&](Role r) {
    if (!Has(members, r) || Of(members, r).column.size() != 1) return false;
    const int col = Of(members, r).column[0];
    return std::any_of(steps.begin(), steps.end(),
                       [&](const auto& st) { return st.second == col; });
  };
  l1Given = fromSteps(l1);
  l2Given = second && fromSteps(kLiquid2Fraction);
  before = {{tCol, s.x[static_cast<std::size_t>(tCol)]}, {vf.column[0], step.value(vf, 0)}};
  for (int col : phaseH)
    if (col >= 0) before.emplace_back(col, s.x[static_cast<std::size_t>(col)]);
  for (const auto& st : steps)
    before.emplace_back(st.second, s.x[static_cast<std::size_t>(st.second)]);
}

// The enthalpy of the routine's phases at a trial VF, T where the
// routine gives the known P there: it rises with VF.
bool EnthalpyWalk::Enthalpy(double& e) {
  SystemState& s = step.s;
  if (!step.routineInputFor(tCol, p, 10.0)) return false;
  if (!step.solveSteps(steps)) return false;
  const double v = step.value(vf, 0);
  double w[3] = {v, 0.0, l2Given ? step.value(Of(members, kLiquid2Fraction), 0) : 0.0};
  w[1] = l1Given ? step.value(Of(members, l1), 0) : 1.0 - w[0] - w[2];
  e = 0.0;
  for (int k = 0; k < 3; ++k) {
    if (w[k] == 0.0) continue;
    if (phaseH[k] < 0 ||
        !step.solveAlone(static_cast<std::size_t>(step.routineRow(phaseH[k])), phaseH[k]))
      return false;
    e += w[k] * s.x[static_cast<std::size_t>(phaseH[k])];
  }
  // Newton finishes what the start leaves (as StartFromEnthalpy's).
  if (std::fabs(e - target) <= 1e-12 || ++trials >= 40) e = target;
  return std::isfinite(e);
}

// The enthalpy may be met at other fractions too, where the routine's
// liquid is another: VF moved to the one the house rule picks, over
// [0, 1].
void EnthalpyWalk::PlaceByRule() {
  SystemState& s = step.s;
  const std::size_t vfCol = static_cast<std::size_t>(vf.column[0]);
  step.put(vf, 0,
           step.steadiestRoot(
               members, vfCol, step.value(vf, 0),
               [&](double& e) {
                 trials = 0;
                 if (!(s.x[vfCol] >= 0.0 && s.x[vfCol] <= 1.0) || !Enthalpy(e)) return false;
                 e -= target;
                 return true;
               },
               false, nullptr, nullptr, 1.0, 0.04));
}

// The fraction found (`found`) within [0, 1] and T where the routine gives
// P there kept, the other values the search moved put back, with the
// split's line; false (every value put back) where none was.
bool EnthalpyWalk::Keep(const std::string& owner, bool found) {
  SystemState& s = step.s;
  const double fraction = step.value(vf, 0);
  found = found && fraction >= 0.0 && fraction <= 1.0 && step.routineInputFor(tCol, p, 10.0);
  const double at = s.x[static_cast<std::size_t>(tCol)];
  PutBack(s, before);
  if (!found) {
    s.Flush();
    return false;
  }
  step.set(vf, 0, fraction);
  step.set(t, 0, at);
  step.enthalpyAsked[owner] = target;
  step.split = true;
  s.Flush();
  step.report.splits.push_back(owner + ": " + InitialiseStep::conditionText(true, at) +
                               Name(kVapourFraction) + " " + Short(fraction) +
                               " from its enthalpy");
  return true;
}

}  // namespace

bool InitialiseStep::fractionForEnthalpyAtPressure(Members& members, const std::string& owner,
                                                   double target) {
  if (!pressureGivesTemperature(members, true)) return false;
  EnthalpyWalk walk(*this, members, target);
  if (!walk.ReadPhases(owner)) return false;
  walk.ReadSteps();
  put(walk.vf, 0, std::min(std::max(value(walk.vf, 0), 0.0), 1.0));
  // The fraction's trials lie in [0, 1], the routine's range.
  const bool found =
      searchCondition(walk.vf, true, target, 0.25, [&walk](double& e) { return walk.Enthalpy(e); });
  if (!found)
    noteEnthalpyBeyond(walk.vf, owner, target, [&walk](double& e) {
      walk.trials = 0;
      return walk.Enthalpy(e);
    });
  if (found) walk.PlaceByRule();
  return walk.Keep(owner, found);
}

}  // namespace zebexp
