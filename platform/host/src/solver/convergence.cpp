// The convergence test: residual measures, the pieces the unknowns select
// and the one-sided probes of a routine's corners.

#include <algorithm>
#include <cmath>
#include <cstdio>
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

#include "equation_state.h"
#include "solver/steps.h"
#include "solver/system_state.h"
#include "zebexp/procedures.h"
#include "zebexp/testing.h"

namespace zebexp {

double LargestScaled(const std::vector<double>& r, const std::vector<double>& scales) {
  double largest = 0.0;
  for (std::size_t i = 0; i < r.size(); ++i) {
    const double x = std::fabs(r[i]) / scales[i];
    if (std::isnan(x)) return x;
    largest = std::max(largest, x);
  }
  return largest;
}

double SumOfSquares(const std::vector<double>& r, const std::vector<double>& scales) {
  double sum = 0.0;
  for (std::size_t i = 0; i < r.size(); ++i) {
    const double x = r[i] / scales[i];
    sum += x * x;
  }
  return std::isnan(sum) ? kInfinity : sum;
}

void Largest(const SteadyStateSystem& system, const std::vector<double>& r,
             const std::vector<double>& scales, int count, SolveReport& report) {
  std::vector<std::size_t> order;
  for (std::size_t i = 0; i < r.size(); ++i)
    if (r[i] != 0.0) order.push_back(i);
  auto size = [&](std::size_t i) {
    const double x = std::fabs(r[i]) / (i < scales.size() ? scales[i] : 1.0);
    return std::isnan(x) ? kInfinity : x;
  };
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return size(a) > size(b); });
  if (order.size() > static_cast<std::size_t>(std::max(count, 0)))
    order.resize(static_cast<std::size_t>(std::max(count, 0)));
  for (std::size_t i : order)
    report.largest.push_back({system.EquationName(static_cast<int>(i)), r[i],
                              r[i] / (i < scales.size() ? scales[i] : 1.0)});
}

// Small residuals are a solution only where the unknowns have settled:
// the Newton step there (into dx, from the factors of `derivatives`,
// `factorsHere` whether they factorised) moves no unknown by more than
// `tolerance` of max(1, |x|). False, naming the unknown that would move
// most in `unsettled`, where one would move more.
bool Settled(SteadyStateSystem& system, const std::vector<double>& x, const std::vector<double>& r,
             const std::vector<double>& derivatives, double tolerance, std::vector<double>& dx,
             bool& factorsHere, std::string& unsettled) {
  const CompiledSystem& c = detail::SystemAccess::Of(system).C();
  bool stepReady = false;
  {
    dx.resize(r.size());
    for (std::size_t i = 0; i < r.size(); ++i) dx[i] = -r[i];
    std::string singular;
    factorsHere = c.lu.Factorise(derivatives.data(), &singular);
    if (factorsHere && c.lu.Solve(dx)) {
      std::size_t moving = x.size();
      double most = 0.0;
      for (std::size_t col = 0; col < x.size(); ++col) {
        const double relative = std::fabs(dx[col]) / std::max(1.0, std::fabs(x[col]));
        if (relative > most) {
          most = relative;
          moving = col;
        }
      }
      if (most > tolerance) {
        stepReady = true;
        unsettled =
            system.UnknownName(static_cast<int>(moving)) + " would move by " + Short(dx[moving]);
      }
    }
  }
  return !stepReady;
}

// Of the dependencies a rank check found where the residuals vanish,
// those along which the equations leave the unknowns free: on one side
// of x or the other, a move along the null vector changes no scaled
// residual to first order (at twice the move, each change at most
// rounding or more than 3 times the first). A corner of a piecewise
// function can make the checked Jacobian singular where its pieces
// determine every unknown: the one-sided slopes of a phase factor
// complementarity at VF = VFACTOR = 0 (a bubble point), both 0, fit no
// piece. Along such a dependency the corner's residual grows in
// proportion on both sides, and it is no dependency of the equations.
// The move: 1e-5 of max(1, |x|) on the unknown that moves most.
void FreeOnly(SystemState& s, const std::vector<double>& x, const std::vector<double>& r,
              const std::vector<double>& scales,
              std::vector<detail::SparseLU::Dependency>& dependencies) {
  std::vector<double> moved, near, far;
  auto freeAlong = [&](const detail::SparseLU::Dependency& d) {
    double most = 0.0;
    for (std::size_t k = 0; k < d.columns.size(); ++k)
      most =
          std::max(most, std::fabs(d.coefficients[k]) /
                             std::max(1.0, std::fabs(x[static_cast<std::size_t>(d.columns[k])])));
    if (!(most > 0.0) || !std::isfinite(most)) return true;
    const double h = 1e-5 / most;
    auto at = [&](double t, std::vector<double>& rt) {
      moved = x;
      for (std::size_t k = 0; k < d.columns.size(); ++k)
        moved[static_cast<std::size_t>(d.columns[k])] += t * d.coefficients[k];
      s.SetUnknowns(moved.data(), moved.size());
      return s.Residuals(rt, nullptr);
    };
    for (const double side : {h, -h}) {
      if (!at(side, near) || !at(2.0 * side, far)) continue;
      bool first = false;
      for (std::size_t i = 0; i < r.size() && !first; ++i) {
        const double dNear = std::fabs(near[i] - r[i]) / scales[i];
        const double dFar = std::fabs(far[i] - r[i]) / scales[i];
        if (!std::isfinite(dNear) || !std::isfinite(dFar))
          first = true;
        else if (std::max(dNear, dFar) > 1e-12 && dFar < 3.0 * dNear)
          first = true;
      }
      if (!first) return true;
    }
    return false;
  };
  dependencies.erase(
      std::remove_if(dependencies.begin(), dependencies.end(),
                     [&](const detail::SparseLU::Dependency& d) { return !freeAlong(d); }),
      dependencies.end());
  s.SetUnknowns(x.data(), x.size());
}

// Small residuals are not a solution when the equations leave some
// unknowns free there (a phase factor at its kink, say): the rank check at
// the point names them in `free`. A Jacobian whose factors show it far
// from singular (`factorsHere`: the factors held are of `derivatives`)
// has none to name, and is spared the check's own elimination. The
// one-sided derivatives are checked the same way. False when a derivative
// is not finite; dx and trial serve as room.
bool RankCheck(SteadyStateSystem& system, const std::vector<double>& x,
               const std::vector<double>& r, const std::vector<double>& scales,
               const std::vector<double>& derivatives, bool factorsHere, std::vector<double>& dx,
               std::vector<double>& trial, std::vector<detail::SparseLU::Dependency>& free) {
  SystemState& s = detail::SystemAccess::Of(system);
  const CompiledSystem& c = s.C();
  bool checked = true;
  // (dx and trial serve no more: the estimate's room.)
  if (!factorsHere || !c.lu.ClearlyRegular(derivatives.data(), dx, trial)) {
    checked = c.lu.Dependencies(derivatives.data(), &free);
    FreeOnly(s, x, r, scales, free);
  }
  // The one-sided derivatives are checked the same way: factorised
  // afresh (the factors at the point give their room to the probes
  // first), and the rank check only when that leaves doubt.
  c.lu.ReleaseFactors();
  std::vector<double> probed;
  if (checked && free.empty() && detail::OneSided(system, x, r, derivatives, probed)) {
    std::string singular;
    if (!c.lu.Factorise(probed.data(), &singular) ||
        !c.lu.ClearlyRegular(probed.data(), dx, trial)) {
      checked = c.lu.Dependencies(probed.data(), &free);
      FreeOnly(s, x, r, scales, free);
    }
  }
  return checked;
}

namespace detail {
// ProbeWholeSystemAtCorners (zebexp/testing.h).
bool g_probeWholeSystem = false;
}  // namespace detail

void ProbeWholeSystemAtCorners(bool on) { detail::g_probeWholeSystem = on; }

namespace detail {

// A routine's derivatives can hide a corner of its function: where the
// function has one, the routine gives one slope of it (the phase factor
// 1 + a + b - sqrt(a^2 + b^2) at a = b = 0 gives 1 - 1/sqrt(2) for both),
// and the Jacobian looks regular where the equations leave an unknown free.
// Forward differences of the procedure calls' rows at the solution give the
// slopes on the side of growing unknowns; `probed` is the Jacobian with them
// wherever they differ from the routine's (a difference below 1e-6 of the
// routine's slope reads 0). False when none differs: the routine's
// derivatives stand. Leaves the unknowns at `x`.
bool OneSided(SteadyStateSystem& system, const std::vector<double>& x, const std::vector<double>& r,
              const std::vector<double>& derivatives, std::vector<double>& probed) {
  SystemState& s = detail::SystemAccess::Of(system);
  const CompiledSystem& c = s.C();
  const std::size_t n = x.size();
  const auto at = [](int i) { return static_cast<std::size_t>(i); };
  s.SetUnknowns(x.data(), n);
  std::vector<double> rt;
  // Every call evaluated at `x` first, so that each probe's pre-call
  // steps run at the probe's point.
  if (!s.Residuals(rt, nullptr)) return false;
  // Per unknown: the entries of the call rows it enters, with their rows
  // (each pair once, in row order), in one block: unknown i's from
  // useStart[i] to useEnd[i]. Counted first, then filled.
  struct Use {
    std::uint32_t row;
    int entry;
  };
  auto eachUse = [&](auto&& visit) {
    for (std::size_t row = 0; row < c.Rows(); ++row) {
      const CompiledSystem::Equation* e = s.Held(row, nullptr);
      if (e == nullptr || e->Call() < 0) continue;
      for (int k = 0; k < e->operandCount; ++k) {
        const int slot = c.operandSlot[at(e->operands + k)];
        const int entry = c.operandEntry[at(e->operands + k)];
        if (entry < 0 || slot < 0 || static_cast<std::size_t>(slot) >= n) continue;
        visit(at(slot), static_cast<std::uint32_t>(row), entry);
      }
    }
  };
  std::vector<std::uint32_t> useStart(n + 1, 0);
  eachUse([&](std::size_t slot, std::uint32_t, int) { ++useStart[slot + 1]; });
  for (std::size_t i = 0; i < n; ++i) useStart[i + 1] += useStart[i];
  std::vector<std::uint32_t> useEnd(useStart.begin(), useStart.end() - 1);
  std::vector<Use> uses(useStart[n]);
  eachUse([&](std::size_t slot, std::uint32_t row, int entry) {
    // A pair repeats only within its row, whose pairs come last.
    for (std::uint32_t p = useEnd[slot]; p > useStart[slot] && uses[p - 1].row == row; --p)
      if (uses[p - 1].entry == entry) return;
    uses[useEnd[slot]++] = Use{row, entry};
  });
  probed = derivatives;
  bool differs = false;
  // The slope of each use of a moved unknown against the routine's.
  auto compare = [&](std::size_t col, double h) {
    for (std::uint32_t p = useStart[col]; p < useEnd[col]; ++p) {
      const std::size_t row = uses[p].row;
      const int entry = uses[p].entry;
      const double slope = (rt[row] - r[row]) / h;
      const double given = derivatives[static_cast<std::size_t>(entry)];
      if (!std::isfinite(slope) ||
          !(std::fabs(slope - given) > 0.1 * std::max(std::fabs(slope), std::fabs(given))))
        continue;
      probed[static_cast<std::size_t>(entry)] =
          std::fabs(slope) < 1e-6 * std::max(1.0, std::fabs(given)) ? 0.0 : slope;
      differs = true;
    }
  };
  auto step = [&](std::size_t col) {
    double h = 1e-7 * std::max(1.0, std::fabs(x[col]));
    const CompiledSystem::Bounds& b = c.BoundsOf(col);
    if (b.lower <= b.upper && x[col] + h > b.upper) h = -h;
    return h;
  };

  if (g_probeWholeSystem) {
    // Every row evaluated at every probe.
    std::vector<double> moved = x;
    for (std::size_t col = 0; col < n; ++col) {
      if (useStart[col] == useEnd[col]) continue;
      const double h = step(col);
      moved[col] = x[col] + h;
      s.SetUnknowns(moved.data(), n);
      const bool ok = s.Residuals(rt, nullptr);
      moved[col] = x[col];
      if (ok) compare(col, h);
    }
    s.SetUnknowns(x.data(), n);
    return differs;
  }

  // Only what a moved unknown reaches is evaluated again: the rows of the
  // calls it is an input of, and the rows of a model whose run-time
  // conditions read it when its branches change (a row without its
  // equation, or a call that fails there, fails the probe as a failure
  // anywhere would). Other rows and calls read what they read at `x`.
  // Per unknown: the models whose conditions read it (each once,
  // ascending), in one block like the uses: unknown i's from blockStart[i]
  // to blockEnd[i]; none without such models.
  std::vector<std::uint32_t> blockStart, blockEnd;
  std::vector<int> blocks;
  auto eachReader = [&](auto&& visit) {
    for (std::size_t d = 0; d < c.dynamic.size(); ++d) {
      const CompiledSystem::Dynamic& dyn = c.dynamic[d];
      for (int i = dyn.items; i < dyn.items + dyn.itemCount; ++i) {
        const CompiledSystem::Item& item = c.items[at(i)];
        if (item.kind != PatternItem::kBlock) continue;
        const CompiledSystem::Equation& e = c.equations[at(item.value)];
        for (int k = e.operands; k < e.operands + e.operandCount; ++k) {
          const int slot = c.operandSlot[at(k)];
          if (slot < 0 || static_cast<std::size_t>(slot) >= n) continue;
          visit(at(slot), static_cast<int>(d));
        }
      }
    }
  };
  if (!c.dynamic.empty()) {
    // Counted with blockEnd holding each unknown's last model + 1.
    blockStart.assign(n + 1, 0);
    blockEnd.assign(n, 0);
    eachReader([&](std::size_t slot, int d) {
      if (blockEnd[slot] == static_cast<std::uint32_t>(d) + 1) return;
      blockEnd[slot] = static_cast<std::uint32_t>(d) + 1;
      ++blockStart[slot + 1];
    });
    for (std::size_t i = 0; i < n; ++i) blockStart[i + 1] += blockStart[i];
    blockEnd.assign(blockStart.begin(), blockStart.end() - 1);
    blocks.resize(blockStart[n]);
    eachReader([&](std::size_t slot, int d) {
      if (blockEnd[slot] > blockStart[slot] && blocks[blockEnd[slot] - 1] == d) return;
      blocks[blockEnd[slot]++] = d;
    });
  }
  // The models whose conditions read unknown col.
  auto readers = [&](std::size_t col) {
    return blocks.empty() ? std::pair<const int*, const int*>{nullptr, nullptr}
                          : std::pair<const int*, const int*>{blocks.data() + blockStart[col],
                                                              blocks.data() + blockEnd[col]};
  };
  const std::vector<int> chosen = s.current;  // at x
  std::vector<char> unrowedIn(c.dynamic.size(), 0);
  int unrowed = 0;
  for (std::size_t d = 0; d < c.dynamic.size(); ++d) {
    unrowedIn[d] = s.ChooseIn(c.dynamic[d]) ? 1 : 0;
    unrowed += unrowedIn[d];
  }
  const Groups& groups = s.workspace->groups;
  // The unknown and every variable of its group at `value` (a change of
  // the unknowns, told as Touch tells one).
  auto place = [&](std::size_t col, double value) {
    s.x[col] = value;
    ++s.generation;
    const int g = c.unknownGroup[col];
    if (g < 0) {
      c.unknown[col]->SetCurrentValue(value);
    } else {
      for (auto m = groups.Begin(g); m != groups.End(g); ++m) (*m)->SetCurrentValue(value);
    }
  };
  auto choose = [&](std::size_t col) {
    for (auto [d, end] = readers(col); d != end; ++d) {
      const char now = s.ChooseIn(c.dynamic[at(*d)]) ? 1 : 0;
      unrowed += now - unrowedIn[at(*d)];
      unrowedIn[at(*d)] = now;
    }
  };
  std::vector<int> rows, calls;
  std::vector<std::uint32_t> seen(c.calls.size(), 0);
  // The calls that need no evaluation back at x after a probe: a
  // repeatable routine without a pre-call step leaves nothing behind that
  // another call or the next probe reads (each probe evaluates its own
  // calls anew), and a call at x again would only repeat one made there.
  std::vector<char> stateless(c.calls.size(), 0);
  for (std::size_t i = 0; i < c.calls.size(); ++i)
    stateless[i] = s.Repeatable(static_cast<int>(i)) ? 1 : 0;
  std::uint32_t probe = 0;
  // The rows' residuals into rt after their calls' pre-call steps; false
  // when one fails.
  auto evaluate = [&]() {
    ++probe;
    calls.clear();
    for (std::size_t row : rows) {
      const CompiledSystem::Equation* e = s.Held(row, nullptr);
      if (e == nullptr || e->Call() < 0 || seen[at(e->Call())] == probe) continue;
      seen[at(e->Call())] = probe;
      calls.push_back(e->Call());
    }
    std::sort(calls.begin(), calls.end());
    for (int call : calls) {
      s.residualStatus[at(call)] = SystemState::kNotCalled;
      s.jacobianStatus[at(call)] = SystemState::kNotCalled;
      c.calls[at(call)]->Precall(true);
      if (c.calls[at(call)]->LastCall(QZ_ProcedureType::CallTypePrecall)) stateless[at(call)] = 0;
    }
    bool ok = unrowed == 0;
    for (std::size_t row : rows) {
      rt[row] = kNaN;
      const CompiledSystem::Equation* e = s.Held(row, nullptr);
      if (e == nullptr) {
        ok = false;
      } else if (e->Call() < 0) {
        rt[row] = s.Run(*e);
      } else if (const std::vector<double>* values = s.CallResiduals(e->Call(), nullptr)) {
        if (e->extra >= 0 && static_cast<std::size_t>(e->extra) < values->size())
          rt[row] = (*values)[static_cast<std::size_t>(e->extra)];
      } else {
        ok = false;
      }
    }
    return ok;
  };
  s.Flush();
  for (std::size_t col = 0; col < n; ++col) {
    if (useStart[col] == useEnd[col]) continue;
    const double h = step(col);
    place(col, x[col] + h);
    choose(col);
    rows.clear();
    for (std::uint32_t p = useStart[col]; p < useEnd[col]; ++p) rows.push_back(uses[p].row);
    for (auto [d, end] = readers(col); d != end; ++d) {
      const CompiledSystem::Dynamic& dyn = c.dynamic[at(*d)];
      for (int k = dyn.rows; k < dyn.rows + dyn.rowCount; ++k) {
        const std::size_t row = at(c.dynamicRows[at(k)]);
        if (s.current[row] != chosen[row]) rows.push_back(row);
      }
    }
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    if (evaluate()) compare(col, h);
    // Back at x: the branches, and the calls that may have left something
    // behind evaluated there again.
    place(col, x[col]);
    choose(col);
    for (int call : calls) {
      s.residualStatus[at(call)] = SystemState::kNotCalled;
      s.jacobianStatus[at(call)] = SystemState::kNotCalled;
      if (stateless[at(call)]) continue;
      c.calls[at(call)]->Precall(true);
      s.CallResiduals(call, nullptr);
    }
  }
  s.ForgetCalls();
  s.SetUnknowns(x.data(), n);
  return differs;
}

// The pieces of the piecewise functions that the unknowns' values select:
// per row, the equation a run-time condition holds, and in its expression
// the value of each operator whose value steps (truncation, rounding,
// comparison, logic: each such node's subtree is a program of its own). `rows`, when given,
// gets per entry the row it belongs to.
void Pieces(SteadyStateSystem& system, std::vector<double>& pieces, std::vector<int>* rows) {
  SystemState& s = detail::SystemAccess::Of(system);
  const CompiledSystem& c = s.C();
  s.Begin(nullptr);
  pieces.clear();
  if (rows != nullptr) rows->clear();
  auto add = [&](std::size_t r, double v) {
    pieces.push_back(v);
    if (rows != nullptr) rows->push_back(static_cast<int>(r));
  };
  for (std::size_t r = 0; r < c.Rows(); ++r) {
    add(r, s.current[r]);
    const CompiledSystem::Equation* e = s.Held(r, nullptr);
    if (e == nullptr || e->Call() >= 0) continue;
    const int root = e->Root();
    const int count = static_cast<int>(c.programs.nodes[static_cast<std::size_t>(root)].size);
    for (int i = 0; i < count; ++i) {
      const detail::ProgramNode& node = c.programs.nodes[static_cast<std::size_t>(root + i)];
      if (detail::PieceKindOf(node.op) == detail::PieceKind::kSTEP)
        add(r, s.runner.Value(c.programs, root + i, static_cast<int>(node.size), s.OperandsOf(*e)));
    }
  }
}

}  // namespace detail

}  // namespace zebexp
