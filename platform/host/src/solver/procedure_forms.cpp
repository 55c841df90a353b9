// The starts of a procedure basis held in another form than its routine's:
// ProcedurePH with T fixed and its vapour fraction fixed, P free (its
// routine takes P and H and gives T), and ProcedureTV with P fixed and T
// free (its routine takes T and VF and gives P), its vapour fraction or
// its enthalpy fixed. The routine's own output is then a value the
// problem knows, and its inputs are found where the routine meets it.

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "solver/flash_members.h"
#include "solver/flash_split.h"
#include "solver/initialise.h"

namespace zebexp {

using namespace flash;

bool InitialiseStep::routineInputFor(int in, const Member& output, double step) {
  int out = -1;
  const int row = in >= 0 ? routineRow(output, in, out) : -1;
  if (row < 0) return false;
  // The step the routine's row asks of the known output at a trial input:
  // the routine's value less the known one.
  // The trials nearest the root either side, whose secant is the slope
  // the next search of this pair starts from.
  double below[2] = {kNaN, kNaN}, above[2] = {kNaN, kNaN};
  auto offset = [&](double u, double& e) {
    if (u != s.x[static_cast<std::size_t>(in)]) s.Set(in, u);
    if (!outputStep(static_cast<std::size_t>(row), out, e)) return false;
    double(&side)[2] = e < 0.0 ? below : above;
    if (std::isnan(side[1]) || std::fabs(e) < std::fabs(side[1])) {
      side[0] = u;
      side[1] = e;
    }
    return true;
  };
  const CompiledSystem::Bounds& b = c.BoundsOf(static_cast<std::size_t>(in));
  const double from = s.x[static_cast<std::size_t>(in)];
  // A search after the first of the same pair (a search inside another's
  // trials) steps first by what the slope the last one found asks, twice
  // over (the step brackets the root where the slope holds), at most
  // `step`: near the last root a few calls settle it.
  const auto pair = std::make_pair(in, out);
  const auto known = inputSlopes.find(pair);
  double first = step, e0 = 0.0, start = from;
  bool answers = offset(from, e0);
  // Where the routine gives no answer at the start (a fraction its answer
  // jumps past there), the search starts from the nearest input either
  // side, a step apart, where it answers.
  for (int k = 1; !answers && k <= 16; ++k)
    for (const double side : {1.0, -1.0}) {
      const double u = from + side * k * step;
      if (!(u >= b.lower && u <= b.upper)) continue;
      if ((answers = offset(u, e0))) {
        start = u;
        break;
      }
    }
  if (!answers) return false;
  if (known != inputSlopes.end() && e0 != 0.0)
    first = std::min(step, std::max(2.0 * std::fabs(e0) / known->second,
                                    1e-12 * std::max(1.0, std::fabs(start))));
  // Where the last search ended at a jump of the output (the slope then
  // says nothing of where the next one lies), the jump moves with the
  // trials of the search outside: by about as far as it moved last time.
  const auto jumped = inputJumps.find(pair);
  if (jumped != inputJumps.end())
    first = std::min(first, std::max(2.0 * jumped->second, 1e-8 * std::max(1.0, std::fabs(start))));
  double root = 0.0;
  bool jump = false;
  if (!detail::MonotoneRoot(offset, start, first, true, b.lower, b.upper, root, &jump))
    return false;
  // Where the routine's output jumps (it changes its answer) the trials
  // either side of it tell nothing of the slope.
  if (jump)
    inputJumps[pair] = std::fabs(root - start);
  else
    inputJumps.erase(pair);
  if (!jump && !std::isnan(below[1]) && !std::isnan(above[1]) && above[0] != below[0]) {
    const double slope = (above[1] - below[1]) / (above[0] - below[0]);
    if (slope > 0.0 && std::isfinite(slope)) inputSlopes[pair] = slope;
    // The search closes its bracket to 1e-12 of the input, which leaves
    // the known output's row that much times the slope (a nK of T at an
    // enthalpy of 1e-3 GJ/kmol): one secant step across the trials
    // nearest either side brings the row to rounding, so that the start
    // is the answer, not a point Newton steps on from (past a bubble
    // point's edge, where the routine's fraction stands at 0).
    const double secant = below[0] - below[1] / slope;
    double e = 0.0, there = 0.0;
    if (slope > 0.0 && std::isfinite(secant) && offset(root, there) && offset(secant, e) &&
        std::fabs(e) < std::fabs(there))
      root = secant;
  }
  if (root != s.x[static_cast<std::size_t>(in)]) s.Set(in, root);
  return true;
}

namespace {

// The element's enthalpy variable (an electrolyte flash's HT).
QZ_Variable* EnthalpyOf(Problem& problem, const std::string& owner, const char* name) {
  return dynamic_cast<QZ_Variable*>(problem.Find((owner + "." + name).c_str()));
}

}  // namespace

bool InitialiseStep::pressureForFraction(Members& members, const std::string& owner,
                                         double target) {
  if (!Has(members, kTemperature) || !Has(members, kPressure) || !Has(members, kVapour))
    return false;
  const Member& t = Of(members, kTemperature);
  const Member& p = Of(members, kPressure);
  const Member& vf = Of(members, kVapourFraction);
  if (t.column.size() != 1 || t.column[0] < 0 || !isKnown(t) || routineRow(t.column[0]) < 0 ||
      p.column.size() != 1 || p.column[0] < 0 || !isOpen(p) || vf.column.size() != 1 ||
      vf.column[0] < 0 || routineRow(vf.column[0]) < 0 || !std::isfinite(target))
    return false;
  // Beyond 0 to 1 the fraction continues through the incipient phases'
  // (a liquid below its bubble point, a vapour above its dew point), as
  // with T free; above 1 an element of two liquids asks for a vapour above
  // both their dew points, which its routine's answer does not carry.
  if (target > 1.0 && Has(members, kLiquid2Factor)) return false;
  QZ_Variable* h = EnthalpyOf(problem, owner, "H");
  if (h == nullptr) h = EnthalpyOf(problem, owner, "HT");
  const int hCol = h != nullptr ? columnOf(h) : -1;
  if (hCol < 0 || known[static_cast<std::size_t>(hCol)] || routineRow(hCol) >= 0) return false;
  std::vector<std::pair<std::size_t, int>> steps;
  if (isKnown(vf))
    steps.emplace_back(static_cast<std::size_t>(routineRow(vf.column[0])), vf.column[0]);
  for (const auto& step : routineSteps(members)) steps.push_back(step);
  // The routine's vapour fraction at the trial P, its H where it gives the
  // element's T there; run on past 0 and 1 through the incipient phases'
  // fractions as enthalpyForFraction runs it, so that it falls with P
  // through the bubble and dew points too.
  auto extended = [&](double& e) {
    if (!routineInputFor(hCol, t, 0.01)) return false;
    if (!solveSteps(steps)) return false;
    e = routineFraction(members);
    if (std::fabs(e - target) <= 1e-14) e = target;
    return std::isfinite(e);
  };
  std::vector<std::pair<int, double>> before = {{hCol, s.x[static_cast<std::size_t>(hCol)]},
                                                {p.column[0], value(p, 0)}};
  for (const auto& step : steps)
    before.emplace_back(step.second, s.x[static_cast<std::size_t>(step.second)]);
  const bool found = searchCondition(p, false, target, std::log(2.0), extended);
  // The fraction may be met at other P too, where the routine's liquid is
  // another: the one the house rule picks.
  if (found) {
    auto measure = [&](double& e) {
      if (!extended(e)) return false;
      e -= target;
      return true;
    };
    const std::size_t pCol = static_cast<std::size_t>(p.column[0]);
    double w = pressureByRule(members, owner, pCol, std::log(value(p, 0)), target, measure,
                              "ProcedurePH", "from P and H by its TP flash", 1e-9);
    // A bubble (dew) point's from within the liquid region above it (the
    // vapour region below), as enthalpyForFraction's.
    auto beyond = [&](double u) {
      double e = 0.0;
      put(p, 0, std::exp(u));
      return extended(e) && std::fabs(value(vf, 0) - target) <= 1e-12;
    };
    double edge = w;
    if ((target == 0.0 || target == 1.0) &&
        detail::RegionEdge(beyond, w, target == 0.0 ? 1.0 : -1.0, edge))
      w = edge;
    put(p, 0, std::exp(w));
  }
  double at = value(p, 0), enthalpy = 0.0;
  // H where the routine gives T at the P found.
  const bool held = found && routineInputFor(hCol, t, 0.01);
  enthalpy = s.x[static_cast<std::size_t>(hCol)];
  for (const auto& [col, v] : before) {
    s.x[static_cast<std::size_t>(col)] = v;
    s.Touch(col);
  }
  if (!held) {
    s.Flush();
    return false;
  }
  set(p, 0, at);
  s.Set(hCol, enthalpy);
  known[static_cast<std::size_t>(hCol)] = 1;
  split = true;
  s.Flush();
  report.splits.push_back(owner + ": " + conditionText(false, at) + "H " + Short(enthalpy) +
                          " from its temperature and vapour fraction");
  return true;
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
  for (const auto& [col, v] : before) {
    s.x[static_cast<std::size_t>(col)] = v;
    s.Touch(col);
  }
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

bool InitialiseStep::fractionForEnthalpyAtPressure(Members& members, const std::string& owner,
                                                   double target) {
  if (!pressureGivesTemperature(members, true)) return false;
  const Member& t = Of(members, kTemperature);
  const Member& p = Of(members, kPressure);
  const Member& vf = Of(members, kVapourFraction);
  const bool three = Has(members, kLiquid1);
  QZ_Variable* hv = EnthalpyOf(problem, owner, "HV");
  QZ_Variable* hl = EnthalpyOf(problem, owner, three ? "HL1" : "HL");
  QZ_Variable* hl2 = three ? EnthalpyOf(problem, owner, "HL2") : nullptr;
  const int phaseH[] = {hv != nullptr ? columnOf(hv) : -1, hl != nullptr ? columnOf(hl) : -1,
                        hl2 != nullptr ? columnOf(hl2) : -1};
  if (phaseH[0] < 0 || phaseH[1] < 0 || routineRow(phaseH[0]) < 0 || routineRow(phaseH[1]) < 0)
    return false;
  const bool second = phaseH[2] >= 0 && routineRow(phaseH[2]) >= 0;
  const int tCol = t.column[0];
  const std::vector<std::pair<std::size_t, int>> steps = routineSteps(members);
  const Role l1 = three ? kLiquid1Fraction : kLiquidFraction;
  auto fromSteps = [&](Role r) {
    if (!Has(members, r) || Of(members, r).column.size() != 1) return false;
    const int col = Of(members, r).column[0];
    return std::any_of(steps.begin(), steps.end(),
                       [&](const auto& st) { return st.second == col; });
  };
  const bool l1Given = fromSteps(l1), l2Given = second && fromSteps(kLiquid2Fraction);
  std::vector<std::pair<int, double>> before = {{tCol, s.x[static_cast<std::size_t>(tCol)]},
                                                {vf.column[0], value(vf, 0)}};
  for (int col : phaseH)
    if (col >= 0) before.emplace_back(col, s.x[static_cast<std::size_t>(col)]);
  for (const auto& step : steps)
    before.emplace_back(step.second, s.x[static_cast<std::size_t>(step.second)]);
  // The enthalpy of the routine's phases at a trial VF, T where the
  // routine gives the known P there: it rises with VF.
  int trials = 0;
  auto enthalpy = [&](double& e) {
    if (!routineInputFor(tCol, p, 10.0)) return false;
    if (!solveSteps(steps)) return false;
    const double v = value(vf, 0);
    double w[3] = {v, 0.0, l2Given ? value(Of(members, kLiquid2Fraction), 0) : 0.0};
    w[1] = l1Given ? value(Of(members, l1), 0) : 1.0 - w[0] - w[2];
    e = 0.0;
    for (int k = 0; k < 3; ++k) {
      if (w[k] == 0.0) continue;
      if (phaseH[k] < 0 || !solveAlone(static_cast<std::size_t>(routineRow(phaseH[k])), phaseH[k]))
        return false;
      e += w[k] * s.x[static_cast<std::size_t>(phaseH[k])];
    }
    // Newton finishes what the start leaves (as StartFromEnthalpy's).
    if (std::fabs(e - target) <= 1e-12 || ++trials >= 40) e = target;
    return std::isfinite(e);
  };
  put(vf, 0, std::min(std::max(value(vf, 0), 0.0), 1.0));
  // The fraction's trials lie in [0, 1], the routine's range.
  bool found = searchCondition(vf, true, target, 0.25, enthalpy);
  if (!found)
    noteEnthalpyBeyond(vf, owner, target, [&](double& e) {
      trials = 0;
      return enthalpy(e);
    });
  // The enthalpy may be met at other fractions too, where the routine's
  // liquid is another: the one the house rule picks, over [0, 1].
  if (found) {
    const std::size_t vfCol = static_cast<std::size_t>(vf.column[0]);
    put(vf, 0,
        steadiestRoot(
            members, vfCol, value(vf, 0),
            [&](double& e) {
              trials = 0;
              if (!(s.x[vfCol] >= 0.0 && s.x[vfCol] <= 1.0) || !enthalpy(e)) return false;
              e -= target;
              return true;
            },
            false, nullptr, nullptr, 1.0, 0.04));
  }
  const double fraction = value(vf, 0);
  found = found && fraction >= 0.0 && fraction <= 1.0 && routineInputFor(tCol, p, 10.0);
  const double at = s.x[static_cast<std::size_t>(tCol)];
  for (const auto& [col, v] : before) {
    s.x[static_cast<std::size_t>(col)] = v;
    s.Touch(col);
  }
  if (!found) {
    s.Flush();
    return false;
  }
  set(vf, 0, fraction);
  set(t, 0, at);
  enthalpyAsked[owner] = target;
  split = true;
  s.Flush();
  report.splits.push_back(owner + ": " + conditionText(true, at) + Name(kVapourFraction) + " " +
                          Short(fraction) + " from its enthalpy");
  return true;
}

}  // namespace zebexp
